// The underscore input field, the button choices and the file probe.
#include "core/prompts.h"

#include <array>
#include <string>

#include "core/state.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/choice.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

bool IsExtendedKey(const std::string& k) { return k.size() == 2 && k[0] == '\0'; }

// The field's reading of a key: the arrows edit, and for the table editor any
// extended key ends the input so that the editor moves on.
std::string FieldKey(const std::string& k, bool endOnExtended) {
  if (endOnExtended && IsExtendedKey(k)) return kEnter;
  if (k == kLeft) return kBackspace;
  if (k == kRight) return " ";
  return k;
}

void DrawUnderscore(int row, int column, int foreground, int background) {
  PutTextAt(column, row, "_", foreground, background);
}

}  // namespace

std::string EditField(int row, int column, int maxLength, int foreground, int background,
                      unsigned flags, const std::string& initialKey) {
  std::string result;
  PutTextAt(column, row, std::string(maxLength > 0 ? maxLength : 0, '_'), foreground, background);
  const bool endOnExtended = (flags & kStartWithKey) != 0;
  bool useInitialKey = endOnExtended;
  while (true) {
    const int length = static_cast<int>(result.size());
    if (length < maxLength) DrawUnderscore(row, column + length, foreground, background);
    if (useInitialKey) {
      key = initialKey;
      useInitialKey = false;
    } else {
      WaitKey(key);
    }
    const std::string k = FieldKey(key, endOnExtended);
    if (k == kEnter) {
      if (length < maxLength) DrawUnderscore(row, column + length, foreground, background);
      return result;
    }
    if (k == kBackspace) {
      if (!result.empty()) {
        if (length < maxLength) DrawUnderscore(row, column + length, foreground, background);
        result.pop_back();
      }
      continue;
    }
    if (k.size() != 1) continue;
    const unsigned char code = static_cast<unsigned char>(k[0]);
    if ((flags & kDigitsOnly) != 0 && (code < '0' || code > '9')) continue;
    if (length >= maxLength) continue;
    // Printable ASCII, and the code page's letters and signs typed as text
    // (é, ë, ß ...); control codes, DEL and the no-break space are no text.
    if (code < 32 || code == 127 || code == 255) continue;
    result += k;
    PutTextAt(column, row, result, foreground, background);
    if ((flags & kFinishWhenFull) != 0 && static_cast<int>(result.size()) >= maxLength) return result;
  }
}

namespace {

// A choice screen: its buttons, the underline under each button's letter, the
// label nudged on the default button, and the hint.
struct Underline {
  int x1, x2, y;
};

struct ChoiceScreen {
  std::array<ChoiceButton, 3> buttons;
  std::array<Underline, 3> underlines;
  int buttonCount;
  bool nudge;
  int nudgeRow, nudgeColumn;
  const char* nudgeLabel;
  const char* hint;
  int hintColumn;
};

// Yes and No side by side, pressed at `row`; No is the default.
constexpr ChoiceScreen YesNoScreen(int row) {
  const int top = 16 * row - 13, bottom = 16 * row + 29, underline = 16 * row + 14;
  return {{{{"Y", "Yes", row, 31, 235, 301, top, bottom}, {"N", " No", row, 44, 339, 403, top, bottom}, {}}},
          {{{255, 263, underline}, {363, 371, underline}, {}}},
          2, true, row + 1, 43, " No",
          " please click on a button or press \"Y\" or \"N\" ", 18};
}

const ChoiceScreen& Screen(ChoiceInstance instance) {
  static const ChoiceScreen kDaily = {
      {{{"Y", " Yes ", 12, 19, 139, 221, 181, 221},
        {"N", "  No ", 15, 19, 139, 221, 228, 269},
        {"L", "Later", 18, 19, 139, 221, 275, 317}}},
      {{{167, 175, 206}, {171, 179, 254}, {159, 167, 302}}},
      3, true, 16, 19, "  No ",
      " please click on a button or press \"Y\", \"N\", or \"L\" ", 15};
  static const ChoiceScreen kProfile = YesNoScreen(17);
  static const ChoiceScreen kRemove = YesNoScreen(18);
  static const ChoiceScreen kDrive = {
      {{{"A", " A ", 24, 23, 171, 237, 371, 413},
        {"B", " B ", 24, 37, 283, 349, 371, 413},
        {"\x1b", "Esc", 24, 51, 395, 461, 371, 413}}},
      {{{199, 207, 398}, {311, 319, 398}, {415, 439, 398}}},
      3, false, 0, 0, "",
      " please click on a button or press \"A\", \"B\", or \"Esc\" ", 14};
  switch (instance) {
    case ChoiceInstance::DailyQuestion: return kDaily;
    case ChoiceInstance::ProfileConfirmation: return kProfile;
    case ChoiceInstance::RemoveMark: return kRemove;
    case ChoiceInstance::DriveChoice: return kDrive;
  }
  return kDaily;
}


}  // namespace

std::string ChoicePrompt(ChoiceInstance instance) {
  const ChoiceScreen& screen = Screen(instance);
  // The buttons use a parameter set of their own, so the caller's panel
  // settings (frame, row) stay as they were.
  for (int i = 0; i < screen.buttonCount; ++i) {
    PanelParameters panel;
    MessageLines lines;
    ShowChoiceButton(screen.buttons[i], panel, lines);
  }
  if (screen.nudge) NudgeLabel(screen.nudgeRow, screen.nudgeColumn, screen.nudgeLabel);
  ShowMousePointer();
  for (int i = 0; i < screen.buttonCount; ++i) {
    const Underline& u = screen.underlines[i];
    vga::Line(u.x1, u.y, u.x2, u.y, 2);
  }
  const ChoiceLayout layout = {
      std::span(screen.buttons.data(), static_cast<std::size_t>(screen.buttonCount)), screen.hint,
      screen.hintColumn, instance == ChoiceInstance::DriveChoice, 11, 4};
  return screen.buttons[ChooseButton(layout)].choice;
}

int FileExists(const std::string& name) {
  int result = 1;
  dos::CloseAll();
  {
    // The probe handles its own failure: a missing file is an answer here,
    // not an error for the global handler.
    dos::ErrorTrap trap;
    if (!dos::Open(1, name, dos::OpenMode::Input) || trap.code != 0) result = 0;
    dos::CloseAll();
  }
  return result;
}
