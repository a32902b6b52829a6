/*
 * Asks for the user's name and goal weight and stores them in the database header. The globals
 * userName and goalWeight serve as both the current values and the loop conditions: an empty name
 * or a goal out of range means "ask again". The full dialog saves both together once they are
 * confirmed, while the two change screens each open the database, write one record and close it.
 */
#include "database/profile.h"

#include "core/prompts.h"
#include "core/startup.h"
#include "core/state.h"
#include "database/database.h"
#include "database/number_text.h"
#include "install/install.h"
#include "platform/dos/dos_files.h"
#include "platform/input/input.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {


void ClearBelowTitle() { FillBackground(128); }

void Hint(int column, const std::string& text) {
  ShowHint(column, text);
  timer::Beep();
}

// Record 2 keeps its last 11 bytes (the print program's printer choice).
void WriteGoalRecord() {
  // Needs the database open. The old record is read first because the write covers all 15 bytes: 4
  // new goal bytes, then bytes 4 to 14 as they were.
  std::string record = ReadRecord(2);
  WriteRecord(2, GoalFieldText(goalWeight) + record.substr(kGoalLength, kRecordLength - kGoalLength));
}

// Records 1 to 3 are read and written as one 45-byte block, so an
// interrupted save leaves the old header or the new one on the disk, never
// the new goal beside the old name.
void SaveProfile() {
  constexpr int kHeaderLength = 3 * kRecordLength;
  if (dos::IsOpen(1)) dos::Close(1);
  // Opened with a record length of 45, so record 1 here spans the database's records 1 to 3.
  dos::Open(1, DatabaseName(), dos::OpenMode::Random, kHeaderLength);
  std::string header;
  // A failed read leaves 45 blanks, which gives the replacements below valid positions to write
  // to.
  if (!dos::GetRecord(1, 1, header)) header.assign(kHeaderLength, ' ');
  if (firstRun) {
    // A new database has no weights yet. Should the file hold records after
    // all (it exists, but could not be probed), its record 1 is kept.
    if (dos::Length(1) <= kRecordLength) header.replace(0, kRecordLength, PaddedRecord("3"));
    // Cleared so that a later save in the same run keeps record 1 and the weights it counts.
    firstRun = 0;
  }
  // The goal takes bytes 15 to 18 of the block; bytes 19 to 29, the rest of record 2, pass through
  // unchanged.
  header.replace(kRecordLength + kGoalOffset, kGoalLength, GoalFieldText(goalWeight));
  header.replace(2 * kRecordLength, kRecordLength, PaddedRecord(userName));
  if (dos::PutRecord(1, 1, header)) dos::Commit(1);
  dos::CloseAll();
}

// The field's 15 characters match both the underscores in the message and the length of record 3,
// so a name typed here is not cut when stored.
std::string AskName(int row) {
  std::string name;
  SetMessageLines({"Please enter your name.  _______________"});
  boxRow = row;
  ShowPanelBox();
  name = EditField(row, 46, 15, textColour, faceColour, kAnyText);
  return name;
}

}  // namespace

void FirstRunIntroduction() {
  TitleBox();
  SetMessageLines({"I did not find your SCALEPAD database file and assume that",
                   "you are running SCALEPAD for the first time.", " ",
                   "Let me tell you a little bit about SCALEPAD...", " ",
                   "SCALEPAD provides a convenient way for you to record your",
                   "weights and chart your progress toward your weight goal.",
                   "SCALEPAD can show your progress on various displayed or",
                   "printed graphs.  You can enter up to one weight a day."});
  boxRow = 12;
  ShowTextBox();
  PressAnyKeyPanel(26);
  // Drive numbers count from 0 for A, so only a start from A or B leads to the installation.
  if (dos::CurrentDrive() < 2) {
    FillBackground();
    SelfInstall();
  }
}

// A name or goal that is already valid is not asked for again but goes straight to the
// confirmation. Any answer but Y clears both, so the next pass asks for both. Nothing is written
// before the Y.
void ProfileDialog() {
  for (;;) {
    if (Trim(userName).empty()) ClearBelowTitle();
    userName = Trim(userName);
    while (userName.empty()) {
      userName = Trim(AskName(14));
      if (userName.empty()) Hint(28, " Please enter your name! ");
    }
    std::string quoted = userName + "\"";
    if (quoted.size() < 6) quoted.resize(6, ' ');
    SetMessageLines({"Your name has been recorded as:  \"" + quoted});
    boxRow = 14;
    frameWidth = 1;
    frameColour = 3;
    ShowTextBox();
    frameWidth = 0;
    FillBackground(463);
    while (!WeightInRange(goalWeight)) {
      SetMessageLines({"Please enter your weight goal.  ___ lbs"});
      boxRow = 20;
      ShowPanelBox();
      // An empty entry parses as 0, which is out of range and so brings the hint and another try.
      goalWeight = static_cast<float>(ParseNumber(EditField(20, 54, 3, textColour, faceColour, kDigitsOnly)));
      if (!WeightInRange(goalWeight)) Hint(18, " Please enter a value between 90 and 500 lbs! ");
    }
    ClearBelowTitle();
    SetMessageLines({"Your name is " + Trim(userName) + ".",
                     "Your weight goal is" + NumberText(goalWeight) + " lbs.", " ",
                     "Is this correct?", " ", " ", " ", " "});
    boxRow = 12;
    ShowTextBox();
    if (ChoicePrompt(ChoiceInstance::ProfileConfirmation) == "Y") break;
    userName = "";
    goalWeight = 0;
  }
  SaveProfile();
}

void ChangeName() {
  NewPanelScreen();
  std::string oldName = Trim(userName);
  SetMessageLines({"Your name is currently recorded as:  \"" + oldName + "\""});
  boxRow = 13;
  ShowTextBox();
  DisplayOn();
  userName = "";
  while (userName.empty()) {
    std::string entered = AskName(19);
    // An empty entry keeps the old name. One made of blanks is trimmed to nothing and asked again.
    if (entered.empty()) entered = oldName;
    userName = Trim(entered);
    if (userName.empty()) Hint(28, " Please enter your name! ");
  }
  OpenDatabase();
  WriteRecord(3, userName);
  dos::CloseAll();
}

void ChangeGoal() {
  NewPanelScreen();
  float oldGoal = goalWeight;
  // Zero is out of range, so the loop runs at least once even when the present goal is valid.
  goalWeight = 0;
  bool shown = false;
  while (!WeightInRange(goalWeight)) {
    SetMessageLines({"Your current weight goal is: " + NumberText(oldGoal) + " lbs."});
    boxRow = 10;
    ShowTextBox();
    SetMessageLines({"Please enter your weight goal.  ___ lbs."});
    boxRow = 16;
    ShowPanelBox();
    // Only the first pass turns the display on, after both boxes are drawn.
    if (!shown) DisplayOn();
    shown = true;
    std::string entered = EditField(16, 53, 3, textColour, faceColour, kDigitsOnly);
    // An empty entry restores the old goal, which must still pass the range check to end the loop.
    goalWeight = entered.empty() ? oldGoal : static_cast<float>(ParseNumber(entered));
    if (!WeightInRange(goalWeight)) Hint(18, " Please enter a value between 90 and 500 lbs! ");
  }
  OpenDatabase();
  WriteGoalRecord();
  dos::CloseAll();
}
