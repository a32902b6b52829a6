// The underscore input field, the button choices and the file probe.
#include "core/prompts.h"

#include <array>
#include <string>

#include "core/state.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

bool IsExtendedKey(const std::string& k) { return k.size() == 2 && k[0] == '\0'; }

void DrawUnderscore(int row, int column, int foreground, int background) {
  PutTextAt(column, row, "_", foreground, background);
}

}  // namespace

std::string EditField(int row, int column, int maxLength, int foreground, int background,
                      int digitsOnly, int initialKeyFlag, const std::string& initialKey,
                      int finishWhenFull) {
  std::string result;
  PutTextAt(column, row, std::string(maxLength > 0 ? maxLength : 0, '_'), foreground, background);
  bool useInitialKey = initialKeyFlag == 1;
  while (true) {
    const int length = static_cast<int>(result.size());
    if (length < maxLength) DrawUnderscore(row, column + length, foreground, background);
    if (useInitialKey) {
      key = initialKey;
      useInitialKey = false;
    } else {
      WaitKey(key);
    }
    std::string k = key;
    if (initialKeyFlag == 1 && IsExtendedKey(k)) k = kEnter;  // the table editor moves on
    if (k == kLeft) k = kBackspace;
    if (k == kRight) k = " ";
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
    if (digitsOnly != 0 && (code < '0' || code > '9')) continue;
    if (length >= maxLength) continue;
    if (code < 32 || code > 126) continue;
    result += k;
    PutTextAt(column, row, result, foreground, background);
    if (finishWhenFull == 1 && static_cast<int>(result.size()) >= maxLength) return result;
  }
}

namespace {

struct ChoiceButton {
  const char* label;
  int boxRow, boxColumn;
  int underlineX1, underlineX2, underlineY;
  int hitX1, hitX2, hitY1, hitY2;  // strict bounds
  const char* choice;
  int pressRow, pressColumn;
};

struct ChoiceLayout {
  std::array<ChoiceButton, 3> buttons;
  int buttonCount;
  bool nudge;
  int nudgeRow, nudgeColumn;
  const char* nudgeLabel;
  const char* hint;
  int hintColumn;
};

const ChoiceLayout& Layout(ChoiceInstance instance) {
  static const ChoiceLayout kDaily = {
      {{{" Yes ", 13, 19, 167, 175, 206, 139, 221, 181, 221, "Y", 12, 19},
        {"  No ", 16, 19, 171, 179, 254, 139, 221, 228, 269, "N", 15, 19},
        {"Later", 19, 19, 159, 167, 302, 139, 221, 275, 317, "L", 18, 19}}},
      3, true, 16, 19, "  No ",
      " please click on a button or press \"Y\", \"N\", or \"L\" ", 15};
  static const ChoiceLayout kProfile = {
      {{{"Yes", 18, 31, 255, 263, 286, 235, 301, 259, 301, "Y", 17, 31},
        {" No", 18, 44, 363, 371, 286, 339, 403, 259, 301, "N", 17, 44},
        {}}},
      2, true, 18, 43, " No",
      " please click on a button or press \"Y\" or \"N\" ", 18};
  static const ChoiceLayout kRemove = {
      {{{"Yes", 19, 31, 255, 263, 302, 235, 301, 275, 317, "Y", 18, 31},
        {" No", 19, 44, 363, 371, 302, 339, 403, 275, 317, "N", 18, 44},
        {}}},
      2, true, 19, 43, " No",
      " please click on a button or press \"Y\" or \"N\" ", 18};
  static const ChoiceLayout kDrive = {
      {{{" A ", 25, 23, 199, 207, 398, 171, 237, 371, 413, "A", 24, 23},
        {" B ", 25, 37, 311, 319, 398, 283, 349, 371, 413, "B", 24, 37},
        {"Esc", 25, 51, 415, 439, 398, 395, 461, 371, 413, "\x1b", 24, 51}}},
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

// The buttons use a parameter set of their own, so the caller's panel
// settings (frame, row) stay as they were.
void DrawChoiceButton(const ChoiceButton& b) {
  PanelParameters p;
  p.boxRow = b.boxRow;
  p.boxColumn = b.boxColumn;
  MessageLines lines;
  lines[1] = b.label;
  ShowPanelBox(p, lines);
}

}  // namespace

std::string ChoicePrompt(ChoiceInstance instance) {
  const ChoiceLayout& layout = Layout(instance);
  for (int i = 0; i < layout.buttonCount; ++i) DrawChoiceButton(layout.buttons[i]);
  if (layout.nudge) NudgeLabel(layout.nudgeRow, layout.nudgeColumn, layout.nudgeLabel);
  ShowMousePointer();
  for (int i = 0; i < layout.buttonCount; ++i) {
    const ChoiceButton& b = layout.buttons[i];
    vga::Line(b.underlineX1, b.underlineY, b.underlineX2, b.underlineY, 2);
  }
  const ChoiceButton* chosen = nullptr;
  while (chosen == nullptr) {
    std::string choice = UpperKey(PollKey());
    if (instance == ChoiceInstance::DriveChoice && choice == "E") choice = kEsc;
    if (mousePresent == 1) {
      int state = 0;
      GetMouseButtons(state);
      if (state != 0) {
        int x = 0, y = 0;
        GetMousePosition(x, y);
        choice = " ";
        for (int i = 0; i < layout.buttonCount; ++i) {
          const ChoiceButton& b = layout.buttons[i];
          if (x > b.hitX1 && x < b.hitX2 && y > b.hitY1 && y < b.hitY2) choice = b.choice;
        }
      }
    }
    if (choice.empty()) continue;
    for (int i = 0; i < layout.buttonCount; ++i)
      if (choice == layout.buttons[i].choice) chosen = &layout.buttons[i];
    if (chosen == nullptr) PutTextAt(layout.hintColumn, 30, layout.hint, 4, 1);
  }
  PressButton(chosen->pressRow, chosen->pressColumn, chosen->label, 11, 4);
  ReleaseButton(chosen->pressRow, chosen->pressColumn, chosen->label, 11, 4);
  HideMousePointer();
  return chosen->choice;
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
