// DOS drives, directories and numbered files, over host folders.
//
// Drive letters A: to E: map to host folders (settings SCALEPAD_DRIVE_A ..
// SCALEPAD_DRIVE_E). DOS names resolve case-insensitively, with "\" or "/",
// and never outside the drive's root nor through a symbolic link. Only
// plain files are files: a FIFO, socket, device or link where a file is
// named is refused with error 75, and nothing waits on one. Every failure is reported through
// dos::RaiseError with the language's error number and the operation returns
// false (or an empty result); see dos_errors.h.
//
// Files are numbered 1..15 as in the language: OPEN, CLOSE, GET/PUT for
// random-access files with a fixed record length, LINE INPUT/PRINT for
// sequential text, and binary reads and writes at an offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

constexpr int kMaxFiles = 15;

// Drives are numbered 0 = A:, 1 = B:, 2 = C: ...
int CurrentDrive();
bool SetCurrentDrive(int drive);
// The current directory of a drive, as DOS shows it: "\" or "\BRODMARK\SCALEPAD".
std::string CurrentDirectory(int drive);
bool ChangeDirectory(std::string_view dosPath);  // CHDIR; may name a drive ("C:\X")
bool MakeDirectory(std::string_view dosPath);    // MKDIR
bool DriveMapped(int drive);
// Maps an unmapped drive to a host folder for the rest of the run (and for
// the programs loaded in place of this one); false when it names none.
bool MapDrive(int drive, const std::string& hostFolder);

// The host path a DOS path names (the file need not exist), or nothing when
// it names no mapped drive or would leave the drive's root.
std::optional<std::string> HostPath(std::string_view dosPath);
// A full DOS path ("C:\BRODMARK\SCALEPAD\X.DTA") for a DOS path.
std::string FullDosPath(std::string_view dosPath);

// What a DOS name holds, the name itself not followed.
enum class FileKind {
  Missing,      // nothing by that name
  File,         // a plain file
  Folder,
  Link,         // a symbolic link (in the name or on the way to it)
  Device,       // a character or block device
  Socket,
  Fifo,
  Unreachable,  // the name cannot be looked at (no drive, bad name, no access)
};
FileKind KindOf(std::string_view dosPath);

enum class OpenMode {
  Input,   // sequential read; error 53 when missing
  Output,  // sequential write, created or emptied
  Append,  // sequential write at the end, created when missing
  Create,  // sequential write to a new file; error 58 when the name exists
  Random,  // records of a fixed length, read and write, created when missing
           // (as a database: mode 0600 under the umask; other new files 0666 under it)
  RandomRead,  // records of a fixed length, read only; error 53 when missing
  Binary,  // bytes at an offset, read and write, created when missing
};

bool Open(int fileNumber, std::string_view dosPath, OpenMode mode, int recordLength = 128);
bool IsOpen(int fileNumber);
void Close(int fileNumber);
void CloseAll();

// Random-access records, numbered from 1. Reading past the end of the file
// gives blanks; writing past it extends the file. The buffer is padded with
// blanks or cut to the record length.
bool GetRecord(int fileNumber, long record, std::string& buffer);
bool PutRecord(int fileNumber, long record, std::string_view buffer);

// Sequential text. ReadLine takes a whole line without its CR LF (a Ctrl-Z
// ends the file); error 62 past the end. ReadItem takes one item as INPUT #
// does (up to a comma or the line end, quotes stripped). Write writes the
// text as it stands; the caller adds "\r\n".
bool ReadLine(int fileNumber, std::string& line);
bool ReadItem(int fileNumber, std::string& item);
bool Write(int fileNumber, std::string_view text);
bool AtEnd(int fileNumber);

// Binary access at a byte offset from 0.
bool ReadBytes(int fileNumber, std::int64_t offset, std::size_t count, std::string& out);
bool WriteBytes(int fileNumber, std::int64_t offset, std::string_view bytes);

std::int64_t Length(int fileNumber);  // LOF; -1 on error
// Forces what was written to the file onto the disk (fsync).
bool Commit(int fileNumber);

bool Delete(std::string_view dosPath);  // KILL
// Moves `from` over `to` in one atomic step (replacing it) and makes the
// change durable; at every instant `to` is either the old or the new file.
// With durable false only the name moves: neither the file nor the folder
// is forced to the disk (the caller forces the file, and the folder with a
// later Replace in the same folder). The new file keeps the permissions
// of the one it replaces.
bool Replace(std::string_view from, std::string_view to, bool durable = true);
// Gives the plain file `existing` a second name `newName` in the same folder
// (a hard link: no byte is copied); error 58 when the name exists, error 73
// when the file system has no such links.
bool Link(std::string_view existing, std::string_view newName);

}  // namespace dos
