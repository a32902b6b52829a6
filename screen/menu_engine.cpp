// The menu screen: title bar, control box, buttons, menu bar and pull-down
// menus, driven by the keyboard and the mouse until a choice is made.
#include <algorithm>
#include <array>
#include <string>

#include "platform/control.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

namespace {

// Runs the menu screen until the user picks something and hands the pick back in menuFlags, where
// a single cell is left at 1. RunMenuEngine draws the layout, opens menu 4 and then polls: keys go
// to HandleKey, clicks to HandleClick, and a true result from either ends the loop. The pointer
// position doubles as the cursor: Up and Down only move it by 16-pixel rows, and the loop derives
// the highlighted item from its y. The state of a run sits in `engine`, whose button columns
// DrawLayout must fill before a button is drawn or hit.
const std::string kControlItem = "Exit SCALEPAD";
constexpr int kMenuCount = 4;

// The lines of the F1 panel; the last three stay blank, under the prompt.
const std::array<const char*, 21> kInstructions = {
    "Options that cannot be used right now are shown in low contrast grey",
    "on white.  For example, after today's weight has been entered, the",
    "option \"enter today's weight\" is shown in grey and cannot be chosen.",
    " ",
    "While a menu is pulled down, the arrow keys highlight its options;",
    "\"Enter\" or any mouse button selects the highlighted option.",
    " ",
    "A menu or button with an underlined letter is highlighted and",
    "activated by pressing that letter (or \"Alt\" and that letter).",
    " ",
    "Every option of SCALEPAD can be reached from the pull-down menus",
    "\"File\", \"Weights\", \"Graphs\" and \"Help\".",
    " ",
    "Three options that are used often are also push buttons at the top",
    "of the screen: \"Today's Weight\", \"Display Graph\" and \"New Goal",
    "Weight\".  Select them with the mouse or by their underlined letters.",
    " ",
    "\"Esc\" ends SCALEPAD at once.",
    " ",
    " ",
    " ",
};

struct Engine {
  int openMenu = 0;
  bool controlOpen = false;
  int itemCount = 0;
  // Pixel edges of the open pull-down. They are all 0 while none is open, so a click below the
  // menu bar then counts as outside.
  int boxLeft = 0, boxRight = 0, boxBottom = 0;
  int highlighted = 1;
  // While this is 1 the loop ignores a pressed button; seeing the button up clears it.
  int clickLatch = 1;
  int itemWidth = 0;
  std::array<int, 4> buttonColumn{};
  std::array<int, 4> buttonHitLeft{}, buttonHitRight{};
  std::array<std::string, 21> drawnItems;
};

Engine engine;

// Without a mouse driver the keyboard moves a pointer position of our own.
int ownX = 320, ownY = 84;

void GetPointer(int& x, int& y) {
  if (mousePresent == 1) {
    GetMousePosition(x, y);
  } else {
    x = ownX;
    y = ownY;
  }
}

// Clamps to the 640 x 480 screen. The own position is updated even with a driver, though
// GetPointer reads it only without one.
void SetPointer(int x, int y) {
  ownX = std::clamp(x, 0, 639);
  ownY = std::clamp(y, 0, 479);
  if (mousePresent == 1) SetMousePosition(ownX, ownY);
}

// S(m): the width in characters of the menu bar before title m.
int TitleOffset(int m) {
  // Each title counts with one blank on either side. With "File" and "Weights" in front, menu 3
  // starts at (4 + 2) + (7 + 2) = 15.
  int s = 0;
  for (int t = 1; t < m; ++t) s += static_cast<int>(menuText[t][0].size()) + 2;
  return s;
}

std::string MenuBarText() {
  std::string bar = " ";
  for (int m = 1; m <= kMenuCount; ++m) {
    if (m > 1) bar += "  ";
    bar += menuText[m][0];
  }
  return bar + " ";
}

// Repaints the whole bar in its plain colours, which also removes the inverted title of an open
// menu.
void DrawMenuBar() {
  const std::string bar = MenuBarText();
  PutTextAt(1, 5, bar, 0, 15);
  vga::Rectangle(0, 63, 8 * static_cast<int>(bar.size()), 80, 0);
  for (int m = 1; m <= kMenuCount; ++m) {
    const int s = TitleOffset(m);
    vga::Line(8 * s + 5, 78, 8 * s + 16, 78, 0);
  }
}

void SetMenuPalette() {
  SetPalettes({{1, 0}, {2, 7}, {4, 48}, {5, 63}, {6, 35}, {8, 56}, {0, 0}, {15, 63}}, 0);
}

// A panel on the menu's face, without an edge or frame.
PanelParameters MenuPanel(int row, int column, int textColour, int lightColour) {
  PanelParameters p;
  p.boxRow = row;
  p.boxColumn = column;
  p.textColour = textColour;
  p.faceColour = kMenuColours.face;
  p.edgeColour = 0;
  p.lightColour = lightColour;
  p.darkColour = 4;
  p.frameWidth = 0;
  return p;
}

void DrawButton(int b) {
  const bool enabled = menuFlags[b][0] == 1;
  PanelParameters p = MenuPanel(3, engine.buttonColumn[b], enabled ? kMenuColours.text : 15, 5);
  MessageLines lines;
  lines[1] = buttonText[b];
  ShowPanelBox(p, lines);
}

void DrawButtonUnderline(int b) {
  const int c = engine.buttonColumn[b];
  vga::Line(8 * (c + 1) - 2, 46, 8 * (c + 2) + 1, 46, menuFlags[b][0] == 1 ? 0 : 15);
}

void DrawLayout() {
  vga::FillRectangle(0, 8, 639, 479, 8);
  vga::FillRectangle(0, 0, 14, 15, 2);
  vga::FillRectangle(2, 7, 12, 9, 0);
  vga::Line(3, 8, 11, 8, 15);
  vga::Line(16, 0, 16, 16, 0);
  vga::FillRectangle(16, 0, 639, 15, 1);
  vga::Line(0, 16, 639, 16, 0);
  vga::FillRectangle(0, 17, 639, 80, 6);
  vga::FillRectangle(0, 81, 639, 479, 8);
  const std::string title = menuText[0][0];
  PutTextAt(41 - static_cast<int>(title.size()) / 2, 1, title, 15, 1);
  PutTextAt(19, 30, "press \"F1\" for instructions, \"Esc\" to quit", 6, 8);
  int labelsBefore = 0;
  for (int b = 1; b <= 3; ++b) {
    // The columns follow from the label lengths: 4 + 13 = 17 for the first button, 17 + 6 + 14 =
    // 37 for the second, 17 + 12 + 27 = 56 for the third. The hit range starts at the bevel's left
    // edge, 12 pixels before the box.
    const int c = 4 + static_cast<int>(kControlItem.size()) + 6 * (b - 1) + labelsBefore;
    engine.buttonColumn[b] = c;
    engine.buttonHitLeft[b] = 8 * c - 12;
    engine.buttonHitRight[b] = 8 * c + 8 * static_cast<int>(buttonText[b].size()) + 32;
    labelsBefore += static_cast<int>(buttonText[b].size());
    DrawButton(b);
  }
  DrawMenuBar();
  vga::Line(0, 80, 639, 80, 0);
  for (int b = 1; b <= 3; ++b) DrawButtonUnderline(b);
}

// Needs openMenu and the padded drawnItems. Item k sits on text row 5 + k, so item 1 covers y 80
// to 95, which is what y / 16 - 4 turns back into 1. A disabled item can be highlighted too, but
// in grey instead of black.
void DrawItem(int k, bool highlight) {
  const int m = engine.openMenu;
  const bool enabled = menuFlags[m][k] == 1;
  int foreground = enabled ? 0 : 2;
  int background = 15;
  if (highlight) {
    foreground = 15;
    background = enabled ? 0 : 2;
  }
  PutTextAt(1 + TitleOffset(m), 5 + k, engine.drawnItems[k], foreground, background);
}

// Must follow the drawing of items, because the cell of item 1 begins at y 80 and paints over the
// top line.
void DrawBoxOutline() {
  const int top = 80;
  vga::Line(engine.boxLeft, engine.boxBottom, engine.boxLeft, 64, 0);
  vga::Line(engine.boxRight, top, engine.boxRight, engine.boxBottom, 0);
  vga::Line(engine.boxLeft, top, engine.boxRight, top, 0);
  vga::Line(engine.boxLeft, engine.boxBottom, engine.boxRight, engine.boxBottom, 0);
}

void CloseControlMenu() {
  if (!engine.controlOpen) return;
  // The strip is 8 * (13 + 2) = 120 pixels wide and so ends before the first button, whose edge is
  // at x 123.
  vga::FillRectangle(0, 17, 8 * (static_cast<int>(kControlItem.size()) + 2), 31, 6);
  engine.controlOpen = false;
}

// Leaves the pointer at y 88, inside item 1, so that the loop's own calculation agrees with the
// item highlighted here. x is kept.
void OpenMenu(int m) {
  CloseControlMenu();
  engine.openMenu = m;
  HideMousePointer();
  int x, y;
  GetPointer(x, y);
  SetPointer(x, 72);
  int n = 0;
  for (int k = 1; k <= 20; ++k) engine.drawnItems[k] = menuText[m][k];
  while (n < 20 && !engine.drawnItems[n + 1].empty()) ++n;
  engine.itemCount = n;
  DrawMenuBar();
  const int s = TitleOffset(m);
  PutTextAt(1 + s, 5, " " + menuText[m][0] + " ", 15, 0);
  // Stops at y 463 to keep the hint line on text row 30, which starts at y 464.
  vga::FillRectangle(0, 81, 639, 463, 8);
  int w = 0;
  for (int k = 1; k <= n; ++k) {
    engine.drawnItems[k] = "  " + engine.drawnItems[k] + " ";
    w = std::max(w, static_cast<int>(engine.drawnItems[k].size()));
  }
  // Equal widths make the highlight bar span the whole box. In the File menu the longest text has
  // 38 characters, so w is 41 and boxRight 328.
  for (int k = 1; k <= n; ++k) engine.drawnItems[k].resize(w, ' ');
  engine.itemWidth = w;
  for (int k = 1; k <= n; ++k) DrawItem(k, k == 1);
  engine.highlighted = 1;
  engine.boxLeft = 8 * s - 1;
  engine.boxRight = 8 * (s + w);
  engine.boxBottom = 16 * (n + 5);
  SetPointer(x, 72 + 16);
  // The click that opened the menu must be released before another one can select an item.
  engine.clickLatch = 1;
  ShowMousePointer();
  DrawBoxOutline();
}

void ClosePullDown() {
  if (engine.openMenu == 0) return;
  HideMousePointer();
  vga::FillRectangle(0, 81, 639, 463, 8);
  DrawMenuBar();
  CloseControlMenu();
  engine.openMenu = 0;
  engine.boxLeft = engine.boxRight = engine.boxBottom = 0;
  ShowMousePointer();
}

void OpenControlMenu() {
  if (engine.controlOpen) return;
  ClosePullDown();
  // Set only after ClosePullDown, which calls CloseControlMenu and would clear it again.
  engine.controlOpen = true;
  HideMousePointer();
  PutTextAt(1, 2, " " + kControlItem + " ", 15, 0);
  ShowMousePointer();
}

void MoveHighlight(int from, int to) {
  const int n = engine.itemCount;
  if (n < 1) return;
  // The loop stores rows outside the menu unclamped. With 4 items, a move to row 7 leaves item 4
  // lit; on the way back to row 3, `from` is clamped from 7 to 4, the item that is really
  // highlighted.
  from = std::clamp(from, 1, n);
  to = std::clamp(to, 1, n);
  if (from == to) return;
  HideMousePointer();
  DrawItem(from, false);
  DrawItem(to, true);
  DrawBoxOutline();
  ShowMousePointer();
}

// Overwrites the enabled flags with the answer: Dispatch takes the one cell still at 1 as the
// choice.
void Choose(int m, int item) {
  for (auto& menu : menuFlags) menu.fill(0);
  menuFlags[m][item] = 1;
}

// Turns a pointer row into a choice. The range test comes first because r indexes the arrays and
// can be negative or past 20; disabled items and rows below the last item give false, and the menu
// stays.
bool SelectItem(int r) {
  const int m = engine.openMenu;
  if (m == 0 || r < 1 || r > 20) return false;
  if (menuFlags[m][r] != 1 || engine.drawnItems[r].empty() || r > engine.itemCount) return false;
  Choose(m, r);
  return true;
}

bool ActivateButton(int b) {
  // The press is shown for a disabled button as well; only the flag test below decides whether it
  // counts.
  PressButton(2, engine.buttonColumn[b], buttonText[b], 4, 5);
  ReleaseButton(2, engine.buttonColumn[b], buttonText[b], 4, 5);
  if (menuFlags[b][0] != 1) return false;
  Choose(b, 0);
  return true;
}

void ShowInstructions() {
  HideMousePointer();
  ScreenImage image;
  SaveScreenImage(image);
  PanelParameters p = MenuPanel(9, 0, kMenuColours.text, 15);
  MessageLines lines;
  for (size_t i = 0; i < kInstructions.size(); ++i) lines[i + 1] = kInstructions[i];
  ShowTextBox(p, lines);
  // ShowTextBox has emptied `lines`, so this makes a one-line panel. The instructions fill rows 9
  // to 29, and row 28 is the middle one of their three blank rows.
  lines[1] = "press any key to return to menu";
  p.boxRow = 28;
  ShowPanelBox(p, lines);
  // The keys that waited were discarded when F1 was read; a click does not
  // close the panel.
  std::string k;
  do {
    k = PollKey();
  } while (k.empty());
  RestoreScreenImage(image);
  ShowMousePointer();
}

// Expects k already upper-cased, as the loop passes it; the label's first letter is upper-cased
// here.
bool IsHotKey(const std::string& k, const std::string& label) {
  if (label.empty()) return false;
  const char letter = UpperKey(label.substr(0, 1))[0];
  return k == std::string(1, letter) || k == AltKey(letter);
}

// One click at (x, y) while no latch holds; true when it made the choice.
bool HandleClick(int x, int y) {
  if (y < 16 && x < 15) OpenControlMenu();
  // Tested before the bands below, since the control item's y range of 16 to 30 overlaps two of
  // them. The click that opens the control menu has y below 16 and cannot also choose its item.
  if (engine.controlOpen && y > 15 && y < 31 &&
      x < 8 * (static_cast<int>(kControlItem.size()) + 2)) {
    Choose(0, 0);
    return true;
  }
  if (y < 17) {
    ClosePullDown();
    return false;
  }
  if (y < 62) {
    for (int b = 1; b <= 3; ++b)
      if (x >= engine.buttonHitLeft[b] && x <= engine.buttonHitRight[b]) return ActivateButton(b);
    ClosePullDown();
    return false;
  }
  if (y < 81) {
    for (int m = 1; m <= kMenuCount; ++m) {
      const int s = TitleOffset(m);
      const int left = m == 1 ? 1 : 8 * s;
      // The ranges join without gaps: "File" ends at 8 * (0 + 4 + 2) - 1 = 47 and "Weights" starts
      // at 48.
      const int right = 8 * (s + static_cast<int>(menuText[m][0].size()) + 2) - 1;
      if (x >= left && x <= right) {
        if (engine.openMenu != m) OpenMenu(m);
        return false;
      }
    }
    ClosePullDown();
    return false;
  }
  if (x > engine.boxRight || x < engine.boxLeft || y > engine.boxBottom) {
    ClosePullDown();
    return false;
  }
  return SelectItem(y / 16 - 4);
}

// One key; true when it made the choice.
bool HandleKey(const std::string& k) {
  if (k == kEsc) control::EndProgram(0);
  if (k == kF1) {
    ShowInstructions();
    return false;
  }
  for (int b = 1; b <= 3; ++b) {
    // Waiting keys were discarded when this one was read.
    if (IsHotKey(k, buttonText[b])) return ActivateButton(b);
  }
  for (int m = 1; m <= kMenuCount; ++m) {
    if (m != engine.openMenu && IsHotKey(k, menuText[m][0])) {
      OpenMenu(m);
      return false;
    }
  }
  int x, y;
  const int n = engine.itemCount;
  if (k == kEnter) {
    if (engine.openMenu == 0) return false;
    GetPointer(x, y);
    // Only y matters here; the pointer may stand left or right of the box.
    return SelectItem(y / 16 - 4);
  }
  if (k == kDown) {
    GetPointer(x, y);
    // Wraps from the last item to the first. With 4 items the limit is 128, the top of item 4:
    // from y 136 the pointer goes to 72 and, 16 further, to 88 in item 1.
    if (y + 1 > 16 * (4 + n)) y = 72;
    if (y < 72) y = engine.openMenu == 0 ? 56 : 72;
    if (y < 463) {
      y += 16;
      SetPointer(x, y);
    }
    return false;
  }
  if (k == kUp) {
    GetPointer(x, y);
    // Wraps from item 1 to the last. With 4 items y becomes 152 and, after the step up, 136, which
    // is in item 4.
    if (y < 96) y = 16 * (5 + n) + 8;
    if (y > 16 * (5 + n)) y = 16 * (5 + n) + 8;
    if (y > 15) {
      y -= 16;
      SetPointer(x, y);
    }
    return false;
  }
  if ((k == kRight || k == kLeft) && engine.openMenu != 0) {
    GetPointer(x, y);
    SetPointer(x, 72);
    // Both ways wrap round: right from 4 gives 4 % 4 + 1 = 1, left from 1 gives (1 + 4 - 2) % 4 +
    // 1 = 4.
    const int next = k == kRight ? engine.openMenu % kMenuCount + 1
                                 : (engine.openMenu + kMenuCount - 2) % kMenuCount + 1;
    OpenMenu(next);
  }
  return false;
}

}  // namespace

// Needs menuText and menuFlags filled beforehand, as the drawing reads both.
void RunMenuEngine() {
  InitGraphicsScreen();
  SetMenuPalette();
  HideMousePointer();
  // Has to come before DrawLayout, which stores the button columns in it.
  engine = Engine();
  DrawLayout();
  OpenMenu(4);
  if (mousePresent == 0) DetectMouse();
  engine.clickLatch = 1;
  SetPointer(320, 84);
  engine.highlighted = 1;
  // Screens left dark by the step before still show the menu.
  DisplayOn();
  while (true) {
    ShowMousePointer();
    const std::string k = UpperKey(PollKey());
    if (!k.empty()) {
      // Drops what was typed ahead, so a held arrow key does not run on after its release.
      FlushKeys();
      if (HandleKey(k)) return;
      continue;
    }
    int x, y;
    GetPointer(x, y);
    // The row under the pointer, whether the mouse or an arrow key moved it; above the items it is
    // 0 or negative.
    const int r = y / 16 - 4;
    if (r != engine.highlighted && engine.openMenu != 0) {
      MoveHighlight(engine.highlighted, r);
      engine.highlighted = r;
    }
    int state = 0;
    if (mousePresent == 1) GetMouseButtons(state);
    if (state == 0) engine.clickLatch = 0;
    // A click acts while the button is down, provided it was seen up since the latch was last set.
    if (state == 0 || engine.clickLatch == 1) continue;
    if (HandleClick(x, y)) return;
  }
}
