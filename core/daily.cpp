/*
 * Decides whether today still needs a weight, asks for it and stores the answer, with a weight of
 * 0 marking a day without one. DailyCheck compares the last record's date with today,
 * DailyQuestion offers yes, no or later, and WeightEntry leaves the typed number in enteredWeight,
 * from which SaveEnteredWeight appends today's record. The steps hand data to each other and to
 * the screen code through globals such as userName, menuMode and boxRow, so the message lines and
 * boxRow are set before each ShowTextBox. Several paths end the program instead of returning.
 */
#include "core/daily.h"

#include "core/error_handler.h"
#include "core/prompts.h"
#include "core/startup.h"
#include "core/state.h"
#include "database/database.h"
#include "database/dates.h"
#include "database/number_text.h"
#include "graphs/graph_screens.h"
#include "platform/video/bios_text.h"
#include "platform/control.h"
#include "platform/dos/dos_files.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/menu.h"
#include "screen/panels.h"

// Today's answer, held between entry and saving; 0 means that no weight was given.
float enteredWeight = 0;

namespace {

std::string RecordDate(const std::string& record) { return std::string(DateField(record)); }

float RecordWeight(const std::string& record) {
  return static_cast<float>(ParseNumber(WeightField(record)));
}

[[noreturn]] void AlreadyRecordedNotice() {
  // Record 3 holds the user's name. It is read here because the files are closed before the wait
  // for a key.
  userName = Trim(ReadRecord(3).substr(0, kRecordLength));
  TitleBox();
  SetMessageLines({"You have already entered your weight today " + userName + "!!! ",
                   "(or have indicated that you won't enter a weight today)", " ",
                   "to run the SCALEPAD program today, enter:", " ",
                   "   \"SCALEPAD G\" - to show a graph of all your weights to date",
                   "   \"SCALEPAD M\" - to run SCALEPAD from a menu",
                   "   \"SCALEPAD ?\" - to view the SCALEPAD documentation", " ",
                   "You can eliminate this screen by changing the line in your",
                   "\"AUTOEXEC.BAT\" file that reads \"SCALEPAD\" to \"SCALEPAD 0\""});
  boxRow = 11;
  ShowTextBox();
  dos::CloseAll();
  PressAnyKeyPanel(26, "press any key to leave SCALEPAD");
  control::EndProgram();
}

[[noreturn]] void CalendarBehind(const std::string& lastDate, const std::string& today) {
  TitleBox();
  SetMessageLines({"Your computer calendar has been set to a date earlier than the",
                   "date that SCALEPAD was last run!!!", " ",
                   "SCALEPAD can't run until that is straightened out.", " ",
                   "SCALEPAD last run " + lastDate + ".  Computer calendar set to " + today +
                       "."});
  boxRow = 12;
  ShowTextBox();
  PressAnyKeyPanel(23);
  vga::SetMode(3);
  control::EndProgram();
}

// Drops yesterday's (or older) no-weight mark while it is the last record, so
// marks never pile up in the history. A record 1 that had to be guessed is
// not rewritten by this automatic step.
void DropOldMark(int n, bool trusted) {
  // The first three records are not weights, so n = 3 means an empty history with no mark to drop.
  if (n <= 3 || !trusted) return;
  if (RecordWeight(ReadRecord(n)) != 0) return;
  // Only the end number in record 1 moves back: with n = 10 it becomes 9, and record 10 stays in
  // the file beyond the logical end.
  WriteRecord(1, NumberText(n - 1));
}

[[noreturn]] void SampleGraphThenMenu() {
  ShowSampleGraph();
  ShowMenuIntro();
  MenuStart();
}

}  // namespace

// When the last record is today's, menu mode just sets todayRecorded, a 0 on the command line ends
// the program without a notice, and otherwise the notice is shown. An old mark is dropped only
// when the last record is not today's, so today's own mark survives a second start.
void DailyCheck() {
  OpenDatabase();
  bool trusted = true;
  int n = ReadLogicalEnd(&trusted);
  std::string today = TodayText();
  if (RecordDate(ReadRecord(n)) == today) {
    if (menuMode) {
      todayRecorded = 1;
    } else if (commandLine.find('0') != std::string::npos) {
      control::EndProgram();
    } else {
      AlreadyRecordedNotice();
    }
  } else {
    DropOldMark(n, trusted);
  }
  // Read again because DropOldMark may have moved the end back by one; the date compared below
  // must be that of the last record still counted.
  n = ReadLogicalEnd();
  std::string lastDate = RecordDate(ReadRecord(n));
  if (n > 3 && date2number(lastDate) > date2number(today)) CalendarBehind(lastDate, today);
  dos::CloseAll();
}

// Returns to the caller in menu mode, where nothing is asked, or after the answer Y. The other
// answers end the program or, when the history is empty, go on to the sample graph and the menu.
// The name is loaded before the menu mode test, so userName is set either way.
void DailyQuestion() {
  TitleBox();
  OpenDatabase();
  userName = Trim(ReadRecord(3));
  if (menuMode) return;
  SetMessageLines({"Did you weigh yourself today " + userName + "?", " ", " ",
                   "            I weighed myself today", " ", " ",
                   "            I did not weigh myself today", " ", " ",
                   "            I will weigh myself later today ", " "});
  boxRow = 10;
  ShowTextBox();
  std::string answer = ChoicePrompt(ChoiceInstance::DailyQuestion);
  FillBackground(112);
  if (answer == "Y") return;
  if (answer == "N") {
    RecordNoWeight();
    control::EndProgram();
  }
  SetMessageLines({"The SCALEPAD program will ask for your weight if run again today."});
  boxRow = 14;
  ShowTextBox();
  // Needed before recordCount is tested: the count decides both the text of the panel and whether
  // the sample graph follows.
  LoadDatabase();
  PressAnyKeyPanel(20, recordCount == 0 ? "press any key to review a sample graph"
                                       : "press any key to leave the SCALEPAD program");
  if (recordCount == 0) SampleGraphThenMenu();
  control::EndProgram();
}

void RecordNoWeight() {
  LoadDatabase();
  // Taken before today's mark is appended, so the wording and the sample graph depend on the
  // history as it was before this answer.
  int countBefore = recordCount;
  if (countBefore == 0)
    SetMessageLines({"SCALEPAD recorded that you did not weigh yourself today.",
                     "SCALEPAD will not request a weight again today!!!", " ",
                     "Your database has been initialized."});
  else
    SetMessageLines({"SCALEPAD recorded that you did not weigh yourself today.",
                     "SCALEPAD will not request a weight again today!!!"});
  boxRow = 13;
  ShowTextBox();
  enteredWeight = 0;
  SaveEnteredWeight();
  std::string name = Trim(userName);
  PressAnyKeyPanel(23, countBefore > 0 ? "please press any key to continue " + name
                                      : "press any key to see a sample graph " + name);
  // With an empty history this does not return, so the EndProgram that follows in DailyQuestion is
  // reached only when earlier records exist.
  if (countBefore == 0) SampleGraphThenMenu();
}

// The note is registered before the write and cleared after it. If AppendTodayRecord leaves
// through an error, ClearUnsavedWork is not reached and the note still describes what was lost.
void SaveEnteredWeight() {
  if (enteredWeight == 0)
    NoteUnsavedWork({"Your answer that you did not weigh yourself today was NOT saved:",
                     "SCALEPAD asks again at its next start."});
  else
    NoteUnsavedWork({"The weight you just entered, " + PlainNumberText(enteredWeight) +
                         " lbs, was NOT saved.",
                     "Enter it again once the file can be written: SCALEPAD asks again",
                     "while today has no weight."});
  AppendTodayRecord(enteredWeight);
  ClearUnsavedWork();
}

void WeightEntry() {
  enteredWeight = 0;
  // Row 30 exists only on the 640x480 screen: without it, start one.
  bool newScreen = !bios::SetCursor(30, 1);
  if (newScreen) NewPanelScreen();
  // The 0 set at the start has to count as out of range, or the question would never be shown. By
  // the message below, 75 brings the question back and 150 ends the loop.
  while (!WeightInRange(enteredWeight)) {
    SetMessageLines({"How much do you weigh today? ___"});
    boxRow = 11;
    frameWidth = 10;
    ShowPanelBox();
    // Comes after the box is drawn, and only for a screen started here; one that was already in
    // use is left as it is.
    if (newScreen) DisplayOn();
    // The field is three characters wide, like the blanks in the question, and takes digits only,
    // so the weight is entered in whole pounds.
    std::string text = EditField(11, 54, 3, textColour, faceColour, kDigitsOnly);
    enteredWeight = static_cast<float>(ParseNumber(text));
    if (!WeightInRange(enteredWeight)) {
      SetMessageLines({"You must enter your real weight!!!",
                       "I assume you weigh between 90 and 500 lbs."});
      boxRow = 17;
      frameWidth = 10;
      ShowTextBox();
    }
  }
}
