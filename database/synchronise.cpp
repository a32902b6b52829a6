// Merging the database on a diskette into the local one, by date.
#include "database/synchronise.h"

#include <algorithm>
#include <vector>

#include "core/prompts.h"
#include "core/replace_failure.h"
#include "core/state.h"
#include "database/database.h"
#include "database/dates.h"
#include "database/number_text.h"
#include "database/safe_replace.h"
#include "platform/dos/dos_file_identity.h"
#include "platform/dos/dos_files.h"
#include "platform/desktop/folder_chooser.h"
#include "platform/video/vga.h"
#include "screen/keyboard_mouse.h"
#include "screen/panels.h"

namespace {

const char* const kDatabaseFile = kDatabaseName;
const char* const kBackupFile = kMergeBackupName;
const char* const kTemporaryFile = kMergeTemporaryName;

// The local database must be number 1, the number that OpenDatabase and the shared record routines
// work with.
constexpr int kLocalFile = 1;
constexpr int kOtherFile = 2;

// The result is 15 bytes long whatever the read delivered, with blanks for what is missing, so
// fields can be cut from it by position.
std::string Record(int file, int number) {
  std::string buffer;
  dos::GetRecord(file, number, buffer);
  buffer.resize(kRecordLength, ' ');
  return buffer;
}

// Weight records to merge: all of them but a trailing no-weight mark. A
// record 1 that points past the end of the file counts only the records the
// file holds, so a damaged count cannot merge blanks.
int RecordsToMerge(int file) {
  int last = int(ParseNumber(Record(file, 1)));
  // Whole records only: the division drops a last record that was cut short.
  std::int64_t held = dos::Length(file) / kRecordLength;
  if (last > held) last = int(held);
  // Records 1 to 3 are the header. A last record of 10 gives 7 weights, or 6 when record 10 is a
  // mark. With no weights the last record is 3, and the test below looks at the name record, so
  // the count can come out as -1; callers treat that as none.
  int count = last - 3;
  if (ParseNumber(WeightField(Record(file, last))) == 0) count = last - 4;
  return count;
}

void ShowError(int row, const std::vector<std::string>& lines, int promptRow) {
  boxRow = row;
  SetColours(kWarningColours);
  // Message lines are numbered from 1, hence the shift.
  for (std::size_t i = 0; i < lines.size(); ++i) messageLines[i + 1] = lines[i];
  ShowTextBox();
  PressAnyKeyPanel(promptRow);
  SetPanelColours();
}

// Records 1 .. 3 + `weights` of an open file in one read, for RecordAt.
std::string LeadingRecords(int file, int weights) {
  // A count of 0 or -1 reads nothing and gives an empty string.
  return weights > 0 ? ReadLeadingRecords(file, 3 + weights) : std::string();
}

// The merged file's bytes; counts the records taken from the other database.
std::string MergeRecords(int& outNext, int& addedCount) {
  // Walks both databases in step, taking the earlier date each time, so each must already be in
  // ascending date order. Local days 5 and 7 with other days 5 and 6 give 5 (local), 6 (other), 7
  // (local): addedCount is 1 and outNext ends at 7. Both files must be open; all output is built
  // in memory and neither file is written.
  int localLeft = RecordsToMerge(kLocalFile);
  int otherLeft = RecordsToMerge(kOtherFile);
  const std::string localBytes = LeadingRecords(kLocalFile, localLeft);
  const std::string otherBytes = LeadingRecords(kOtherFile, otherLeft);
  int localNext = 4, otherNext = 4;
  outNext = 4;
  addedCount = 0;
  // Record 1 is held open with blanks until the final count is known. The goal, the printer choice
  // and the name come from the local database.
  std::string out = PaddedRecord("") + Record(kLocalFile, 2) + PaddedRecord(Trim(Record(kLocalFile, 3)));
  // The max keeps a count of -1 from becoming a huge size when converted to size_t.
  out.reserve(out.size() + std::size_t(std::max(localLeft, 0) + std::max(otherLeft, 0)) * kRecordLength);

  boxRow = 12;
  messageLines[1] = "working on record     ";
  ShowTextBox();
  // The counter is drawn for every 64th record and for the last one: the
  // screen ends as if it had been drawn for each, at a fraction of the cost.
  int due = 0, shown = 0;
  auto show = [&due, &shown]() {
    PutTextAt(47, 12, NumberText(due), textColour, faceColour);
    shown = due;
  };
  auto progress = [&]() {
    // outNext is the record about to be written, so the first weight, record 4, counts as 1. The
    // counter is drawn at 1, 65, 129 and so on.
    due = outNext - 3;
    if (due % 64 == 1) show();
  };
  auto take = [&out, &outNext](const std::string& record) {
    out += record;
    ++outNext;
  };

  while (localLeft > 0 && otherLeft > 0) {
    progress();
    std::string local = RecordAt(localBytes, localNext);
    std::string other = RecordAt(otherBytes, otherNext);
    float d1 = date2number(DateField(local));
    float d2 = date2number(DateField(other));
    // Both sides advance, so the other database's weight for that day is dropped and not counted
    // as added.
    if (d2 == d1) {  // the same day on both: the local weight stands
      take(local);
      ++localNext, ++otherNext;
      --localLeft, --otherLeft;
    } else if (d2 > d1) {
      take(local);
      ++localNext;
      --localLeft;
    } else {
      take(other);
      ++otherNext;
      --otherLeft;
      ++addedCount;
    }
  }
  // At most one of the two loops below has anything to do, since the merge above stops when one
  // side runs out. What is left is later than everything taken, so it is copied without comparing
  // dates.
  for (; localLeft > 0; --localLeft) {
    progress();
    take(RecordAt(localBytes, localNext++));
  }
  for (; otherLeft > 0; --otherLeft) {
    progress();
    take(RecordAt(otherBytes, otherNext++));
    ++addedCount;
  }
  // Draws the final number if the last step skipped it: 70 records show 1, 65 and then 70. With no
  // records both values are 0 and nothing is drawn.
  if (due != shown) show();
  // Record 1 holds the number of the last record, one less than the next free one. The replacement
  // has the same length, so no later record moves.
  out.replace(0, kRecordLength, PaddedRecord(NumberText(outNext - 1)));
  return out;
}

// The chosen drive names no folder here: says how to map it, and offers the
// desktop's folder chooser to map it for this run. True once it is mapped.
bool MapUnmappedDrive() {
  // driveLetter is expected to hold the single letter just chosen; it names the setting and, less
  // 'A', gives the drive number.
  const std::string setting = "SCALEPAD_DRIVE_" + driveLetter;
  const std::string drive = Quoted(driveLetter);
  FillBackground(112);
  boxRow = 11;
  SetColours(kWarningColours);
  SetMessageLines({"Drive " + drive + " is not mapped to a folder on this computer.",
                   "To map it for good, set " + setting + " to the folder that holds",
                   "the other SCALEPAD.DTA (a USB stick, a shared folder) and start",
                   "SCALEPAD again.", " ",
                   "Or choose the folder now: it stands for drive " + drive + " until SCALEPAD ends."});
  ShowTextBox();
  SetPanelColours();
  PressAnyKeyPanel(20, "press " + Quoted("F") + " to choose the folder, any other key to go back");
  if (UpperKey(key) != "F") return false;
  host::FolderChoice choice = host::ChooseFolder("SCALEPAD: the folder for drive " + driveLetter + ":");
  if (choice.answer == host::ChooserAnswer::Missing) {
    FillBackground(112);
    ShowError(12, {"There is no folder chooser (zenity) on this computer:",
                   "set " + setting + " to the folder instead."}, 19);
    return false;
  }
  // The folder is mapped only after a real choice. Closing the chooser without one, or a mapping
  // that fails, returns false, and the caller goes back to the drive question.
  return choice.answer == host::ChooserAnswer::Chosen && dos::MapDrive(driveLetter[0] - 'A', choice.folder);
}

void ShowExplanation() {
  boxRow = 9;
  messageLines[1] = "     You may inadvertently create " + Quoted("out of synch") + " databases if";
  messageLines[2] = "you run SCALEPAD on more than one computer.  This routine";
  messageLines[3] = "will combine (synchronize) the data in two SCALEPAD databases";
  messageLines[4] = "into a single, up to date database.  SCALEPAD names its";
  messageLines[5] = "databases " + Quoted("SCALEPAD.DTA") + ".  Please put one of your SCALEPAD";
  messageLines[6] = "databases on a floppy in drive " + Quoted("A") + " or drive " + Quoted("B") + ".";
  ShowTextBox();
  boxRow = 21;
  centreLines = 1;
  messageLines[1] = "Is the data to synchronize on drive " + Quoted("A") + " or drive " + Quoted("B") + "? ";
  messageLines[2] = "(press " + Quoted("Esc") + " to exit)";
  for (int i = 3; i <= 6; ++i) messageLines[i] = " ";
  ShowTextBox();
}

}  // namespace

// Repeats the drive question until a readable database is found or Esc is pressed, then checks the
// names, merges in memory and replaces the local file. Until that replacement, each way out leaves
// the local database's records as they were.
void SynchroniseDatabases() {
  std::string other;
  for (;;) {
    FillBackground();
    int drive = dos::CurrentDrive();
    // Drive 2 becomes "C". The letter is set to the current drive here only for the message below;
    // the user's choice overwrites it.
    driveLetter = std::string(1, char('A' + drive));
    if (drive == 0 || drive == 1) {
      boxRow = 12;
      messageLines[1] =
          "Your database file " + Quoted("SCALEPAD.DTA") + " is on drive " + Quoted(driveLetter) + "!!!";
      messageLines[2] = "This part of the SCALEPAD program will only work when";
      messageLines[3] = "the database file is on your hard disk.";
      ShowTextBox();
      PressAnyKeyPanel(20);
      return;
    }
    ShowExplanation();
    std::string choice = ChoicePrompt(ChoiceInstance::DriveChoice);
    if (choice == kEsc) return;
    driveLetter = choice;
    // If the drive stays unmapped, the loop starts again with the explanation and the question.
    if (!dos::DriveMapped(driveLetter[0] - 'A') && !MapUnmappedDrive()) continue;
    FillBackground(112);
    boxRow = 12;
    messageLines[1] = "checking files ... ";
    ShowTextBox();
    other = driveLetter + ":" + kDatabaseFile;
    if (FileExists(other) != 0) break;
    ShowError(12,
              {"Cannot read " + Quoted(other),
               "  Is " + Quoted("SCALEPAD.DTA") + " on the disk?",
               "  Is the disk in drive " + Quoted(driveLetter) + "?"},
              19);
  }

  OpenDatabase();
  // The file the merge reads: only that file is replaced by the result.
  const dos::FileIdentity readAs = dos::IdentityOf(kDatabaseFile);
  // The other database is opened for reading only. If that fails, the local file opened above must
  // be closed before leaving.
  if (!dos::Open(kOtherFile, other, dos::OpenMode::RandomRead, kRecordLength)) {
    dos::CloseAll();
    return;
  }
  // Trimmed, so that the blanks padding a stored name do not count as a difference.
  std::string localName = Trim(Record(kLocalFile, 3));
  std::string otherName = Trim(Record(kOtherFile, 3));
  if (localName != otherName) {
    ShowError(12,
              {"The name of the person weighed does not match in the 2 databases!!!!",
               "One is " + Quoted(localName) + " while the other is " + Quoted(otherName) + ".",
               "This difference must be corrected before the databases can be ", "synchronized."},
              20);
    dos::CloseAll();
    return;
  }

  int outNext = 4, addedCount = 0;
  std::string merged = MergeRecords(outNext, addedCount);
  // The merged bytes are complete in memory, so neither source file is needed from here on.
  dos::CloseAll();
  // Passing the identity taken before the merge makes the replacement refuse a local database that
  // has changed since, which would otherwise lose the newer entries.
  ReplaceResult result = ReplaceKeepingBackup(kDatabaseFile, kTemporaryFile, kBackupFile, merged, &readAs);
  if (result.outcome != ReplaceOutcome::Replaced) {
    ShowReplaceFailure(result, kDatabaseFile, kBackupFile);
    return;
  }

  boxRow = 18;
  messageLines[1] = "Synchronization Completed!";
  messageLines[2] = "    " + NumberText(addedCount) + " records were added to your database";
  // outNext starts at 4, so the difference is the number of weight records written: 7 gives 3.
  messageLines[3] = "    " + NumberText(outNext - 4) + " weight recordings are now in your database";
  messageLines[4] = "     your old database has been stored as " + Quoted("SCALEPAD.BKK");
  messageLines[5] = " ";
  messageLines[6] = "                  press any key to continue";
  ShowPanelBox();
  WaitKeyOrClick();
}
