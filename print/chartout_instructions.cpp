// F1 in the driver list: two pages of instructions in the graphics mode,
// then back to the list exactly as it was.
#include <array>
#include <initializer_list>
#include <span>
#include <string>

#include "platform/video/bios_text.h"
#include "platform/video/vga.h"
#include "print/chartout_state.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

// Shows two pages of help over the driver list and then puts the list back. ShowDriverInstructions
// saves the text cells and the foreground colour, switches to the graphics screen and runs the
// pages in turn; both go through ShowInstructionPage, which passes its text through the shared
// messageLines and boxRow. Only the key that ends the second page matters: Esc leaves for the main
// program, and any other key returns to the list.
const std::string q = "\"";

// One page on a fresh panel screen: the text, the prompt below it, one key.
std::string ShowInstructionPage(std::span<const std::string> lines, int textRow,
                                std::initializer_list<std::string> prompt, int promptRow) {
  SetPanelColours();
  FillBackground();
  frameWidth = 0;
  int i = 1;
  // Lines are stored from index 1, and the first page fills 22 of them. The text box must be shown
  // before SetMessageLines puts the prompt in the same array.
  for (const std::string& line : lines) messageLines[i++] = line;
  boxRow = textRow;
  ShowTextBox();
  SetMessageLines(prompt);
  boxRow = promptRow;
  centreLines = 1;
  ShowPanelBox();
  DisplayOn();
  return NextKey();
}

void ShowWhatADriverIs() {
  const std::string lines[] = {
      "What the heck is a printer driver?",
      " ",
      "     A printer driver converts general commands from a",
      "program into the exact sequence of commands required for",
      "your printer.  Although many printers use different",
      "commands, a very large number use the same ones.  Therefore,",
      "when you look at the printer driver names, you will note that",
      "many different printers use the same driver.",
      " ",
      "     Please also note that, for most printers, you can print",
      "at several different resolutions.  Of course, the best",
      "quality output is obtained from the highest resolution.",
      "However, the higher resolution drivers require more time to",
      "print and the output of the lower resolution drivers is",
      "surprisingly good.  We suggest that you experiment with both",
      "the high and the low resolution printer drivers.",
      " ",
      "     To select a printer driver, first find the manufacturer",
      "of your printer (ex " + q + "Hewlett Packard" + q + ").  Then find the model",
      "of your printer.  For example, if you have a Hewlett Packard",
      "LaserJet Series III printer, you will find the driver listed",
      "under " + q + "LaserJet/DesketJet - All Models" + q + ".",
  };
  // The returned key is dropped, so even Esc here only leads on to the second page.
  ShowInstructionPage(lines, 3, {"press any key to continue"}, 28);
}

std::string ShowHowToChoose() {
  const std::string lines[] = {
      " Instructions for Choosing a Printer Driver ",
      " ",
      "     to highlight a printer driver -",
      "          use the up and down arrow keys",
      "          (or " + q + "PageUp" + q + " and " + q + "PageDown" + q + ")",
      " ",
      "     to select a highlighted printer driver -",
      "          press the " + q + "Enter" + q + " key",
      " ",
      "     to exit without printing your graph -",
      "          press the " + q + "Esc" + q + " key",
  };
  return ShowInstructionPage(lines, 8,
                             {"press " + q + "Esc" + q + " to return to the SCALEPAD Menu",
                              "press any other key to select a printer driver"},
                             23);
}

}  // namespace

void ShowDriverInstructions() {
  // The copy must be taken before InitGraphicsScreen, since the change of mode does not keep the
  // text. ChooseDriver has already repainted row 8 in plain colours, so the copy holds no
  // highlighted record; ShowHighlight adds it again afterwards.
  std::array<vga::TextCell, vga::kTextColumns * vga::kTextModeRows> saved;
  auto cells = vga::TextCells();
  std::copy(cells.begin(), cells.end(), saved.begin());
  int foreground = bios::ForegroundColour();

  DisplayOff();
  InitGraphicsScreen();
  SetPanelPalette();
  ShowWhatADriverIs();
  // RestartMainProgram does not return, so after Esc the saved list is never put back.
  if (ShowHowToChoose() == kEsc) RestartMainProgram(sampleFlag);

  vga::SetMode(3);
  bios::ShowCursor(false);
  // The cells are asked for again once text mode is set, and the copy goes back into them.
  auto restored = vga::TextCells();
  std::copy(saved.begin(), saved.end(), restored.begin());
  // Only the foreground was saved; the background is 1, which ChooseDriver sets before it handles
  // a key.
  bios::SetColour(foreground, 1);
}
