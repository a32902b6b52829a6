// Numbered files 1..15: OPEN and CLOSE, random records, sequential text and
// binary access. Writes go straight to the host file (no buffer of our own
// to lose); reads of sequential files go through a small buffer.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/drives.h"
#include "platform/fault_injection.h"

namespace dos {
namespace {

constexpr char kCtrlZ = 26;
// Both marks are negative, so `c >= 0` tells a real byte (0..255) from either.
constexpr int kEnd = -1;    // end of the file (or a Ctrl-Z)
constexpr int kError = -2;  // a read error, already reported

// One numbered file. A negative fd marks the number as free, and assigning a fresh FileSlot resets
// everything at once. Sequential input works with the read-ahead fields, random and binary access
// with `position`.
struct FileSlot {
  int fd = -1;
  OpenMode mode = OpenMode::Input;
  int recordLength = 128;
  bool readOnly = false;
  std::string name;  // the DOS name, for the fault log
  // Sequential input: bytes read ahead and how far they are used.
  std::string ahead;
  // Index of the next byte in `ahead`; when it equals the size, Peek must refill.
  size_t used = 0;
  bool hostEnd = false;  // the host file has no more bytes
  bool stopped = false;  // a Ctrl-Z was met: nothing more is read
  // Random and binary access: where the last access ended.
  std::int64_t position = 0;
};

// Indexed by file number directly; element 0 is not used.
FileSlot slots[kMaxFiles + 1];

// RaiseError can return to its caller, so this hands back false for the calling function to return
// in turn.
bool Fail(int code) {
  RaiseError(code);
  return false;
}

bool FailErrno(int err) { return Fail(ErrorFromErrno(err)); }

// Gives null without raising an error, for a number out of range as well as a closed one, which is
// what IsOpen and Close need.
FileSlot* Slot(int fileNumber) {
  if (fileNumber < 1 || fileNumber > kMaxFiles || slots[fileNumber].fd < 0) return nullptr;
  return &slots[fileNumber];
}

// The slot of an open file, or nothing after reporting error 52.
FileSlot* OpenSlot(int fileNumber) {
  FileSlot* slot = Slot(fileNumber);
  if (slot == nullptr) RaiseError(kBadFileNameOrNumber);
  return slot;
}

// When positioned, pwrite leaves the handle's own offset alone; otherwise `offset` is ignored and
// the bytes go where the handle stands, or to the end in append mode. After a short write the loop
// goes on with the rest.
bool WriteAll(int fd, std::string_view bytes, std::int64_t offset, bool positioned) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = positioned ? pwrite(fd, bytes.data() + done, bytes.size() - done, offset + done)
                           : write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailErrno(errno);
    if (n == 0) return Fail(kDiskFull);  // a write that takes nothing: the disk is full
    done += size_t(n);
  }
  return true;
}

// Reaching the end of the file is no error: `out` is just shorter. Asking for 128 bytes at offset
// 256 of a 300-byte file gives 44.
bool ReadAt(int fd, std::int64_t offset, size_t count, std::string& out) {
  out.assign(count, '\0');
  size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd, out.data() + done, count - done, offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return FailErrno(errno);
    }
    if (n == 0) break;
    done += size_t(n);
  }
  out.resize(done);
  return true;
}

// The next byte of a sequential input file, or kEnd / kError.
int Peek(FileSlot& slot) {
  // Once set, this holds until the file is opened again, so bytes behind a Ctrl-Z are not
  // delivered.
  if (slot.stopped) return kEnd;
  if (slot.used == slot.ahead.size()) {
    if (slot.hostEnd) return kEnd;
    char buffer[4096];
    ssize_t n;
    do n = read(slot.fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      RaiseError(ErrorFromErrno(errno));
      return kError;
    }
    if (n == 0) {
      slot.hostEnd = true;
      return kEnd;
    }
    // Replacing the buffer loses nothing, because this point is reached only when every byte in it
    // has been used.
    slot.ahead.assign(buffer, size_t(n));
    slot.used = 0;
  }
  // Without the unsigned step a byte above 127 could turn negative and pass for kEnd or kError.
  unsigned char c = static_cast<unsigned char>(slot.ahead[slot.used]);
  if (c == kCtrlZ) {
    slot.stopped = true;
    return kEnd;
  }
  return c;
}

// Steps on only past a real byte, so the end and errors can be met again by the next call.
int Next(FileSlot& slot) {
  int c = Peek(slot);
  if (c >= 0) ++slot.used;
  return c;
}

// Takes a line end (CR LF, LF, or a CR at the end of the file) if one is next.
bool TakeLineEnd(FileSlot& slot) {
  // At the end of the file this returns false without taking anything, so callers must test for
  // kEnd themselves.
  int c = Peek(slot);
  if (c == '\n') {
    Next(slot);
    return true;
  }
  if (c != '\r') return false;
  if (slot.used + 1 < slot.ahead.size()) {
    // A CR followed by another byte is data and stays unread for the caller.
    if (slot.ahead[slot.used + 1] != '\n') return false;
    slot.used += 2;
    return true;
  }
  // The CR is the last byte read ahead: look at the next buffer.
  Next(slot);
  int after = Peek(slot);
  // Peek has just refilled the buffer, so the CR goes in front of the new bytes. The next call
  // then finds CR and its follower side by side and takes the branch above.
  if (after == '\n') Next(slot);
  else if (after >= 0) slot.ahead.insert(slot.used, 1, '\r');  // a lone CR: give it back
  return after == '\n' || after == kEnd;
}

bool SequentialInput(FileSlot& slot) {
  if (slot.mode != OpenMode::Input) return Fail(kBadFileMode);
  return true;
}

// With `sequential` the file must be open for Output or Append, without it for Random or Binary.
// The mode is tested before readOnly, so a wrong mode gives kBadFileMode even on a read-only file.
bool Writable(FileSlot& slot, bool sequential) {
  bool sequentialWriter = slot.mode == OpenMode::Output || slot.mode == OpenMode::Append;
  if (sequential ? !sequentialWriter : slot.mode == OpenMode::Input || sequentialWriter)
    return Fail(kBadFileMode);
  if (slot.readOnly) return Fail(kPermissionDenied);
  return true;
}

// True means the operation must not go ahead and its error has been raised already; Fail returns
// false, hence the negation.
bool Injected(std::string_view what, std::string_view name) {
  int code = fault::BeforeDiskChange(what, name);
  if (code != 0) return !Fail(code);
  return false;
}

}  // namespace

// The checks run before the host file is touched, and the slot is filled only after the last of
// them, so a refused open leaves the number free.
bool Open(int fileNumber, std::string_view dosPath, OpenMode mode, int recordLength) {
  if (fileNumber < 1 || fileNumber > kMaxFiles) return Fail(kBadFileNameOrNumber);
  if (slots[fileNumber].fd >= 0) return Fail(kFileAlreadyOpen);
  if (mode == OpenMode::Random && (recordLength < 1 || recordLength > 32767))
    return Fail(kBadRecordLength);
  drives::Resolved where = drives::Resolve(dosPath);
  if (where.error != 0) return Fail(where.error);
  if (where.parts.empty()) return Fail(kBadFileName);  // the name of a drive's root
  if (where.isDirectory) return Fail(kPathFileAccessError);
  if (mode == OpenMode::Input && !where.exists) return Fail(kFileNotFound);
  // Must come before the host open, since O_TRUNC would already have emptied the file. Input
  // changes nothing on the disk and is not counted.
  if (mode != OpenMode::Input && Injected("open", dosPath)) return false;

  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Input: flags |= O_RDONLY; break;
    case OpenMode::Output: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    // No O_TRUNC here: existing records stay, and a missing file is created.
    case OpenMode::Random:
    case OpenMode::Binary: flags |= O_RDWR | O_CREAT; break;
  }
  bool readOnly = false;
  int fd = open(where.host.c_str(), flags, 0666);
  if (fd < 0 && (mode == OpenMode::Random || mode == OpenMode::Binary) && where.exists &&
      (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // A read-only file or medium: readable, and every write fails with 70.
    fd = open(where.host.c_str(), O_RDONLY | O_CLOEXEC);
    readOnly = fd >= 0;
    // Whatever stopped the second open, the program sees kPermissionDenied.
    if (fd < 0) errno = EACCES;
  }
  if (fd < 0) return FailErrno(errno);
  struct stat st;
  // Asks the opened handle, because the entry may have changed since Resolve looked at it.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return Fail(kPathFileAccessError);
  }
  FileSlot& slot = slots[fileNumber];
  slot = FileSlot();
  slot.fd = fd;
  slot.mode = mode;
  // The length given by the caller counts only for Random; other modes store 1.
  slot.recordLength = mode == OpenMode::Random ? recordLength : 1;
  slot.readOnly = readOnly;
  slot.name = std::string(dosPath);
  return true;
}

bool IsOpen(int fileNumber) { return Slot(fileNumber) != nullptr; }

// Closing a number that is not open does nothing, which lets CloseAll run over all of them. There
// is no sync here; Commit does that.
void Close(int fileNumber) {
  FileSlot* slot = Slot(fileNumber);
  if (slot == nullptr) return;
  close(slot->fd);
  *slot = FileSlot();
}

void CloseAll() {
  for (int n = 1; n <= kMaxFiles; ++n) Close(n);
}

bool GetRecord(int fileNumber, long record, std::string& buffer) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  if (slot->mode != OpenMode::Random) return Fail(kBadFileMode);
  if (record < 1) return Fail(kBadRecordNumber);
  // Records count from 1: record 3 of length 128 starts at 2 * 128 = 256. The product is formed in
  // 64 bits.
  std::int64_t offset = std::int64_t(record - 1) * slot->recordLength;
  std::string bytes;
  if (!ReadAt(slot->fd, offset, size_t(slot->recordLength), bytes)) return false;
  // A record partly or wholly past the end is still a success with full length, so callers need
  // AtEnd or Length to notice the end.
  bytes.resize(size_t(slot->recordLength), ' ');  // past the end: blanks
  buffer = std::move(bytes);
  slot->position = offset + slot->recordLength;
  return true;
}

bool PutRecord(int fileNumber, long record, std::string_view buffer) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  if (slot->mode != OpenMode::Random) return Fail(kBadFileMode);
  if (record < 1) return Fail(kBadRecordNumber);
  // Refusals come before the fault hook, so a put that was never possible does not use up an
  // operation number.
  if (slot->readOnly) return Fail(kPermissionDenied);
  if (Injected("put", slot->name)) return false;
  std::string bytes(buffer.substr(0, size_t(slot->recordLength)));
  // Cut or padded to exactly one record, so the next record is not touched: "AB" with length 4 is
  // stored as "AB" and two blanks.
  bytes.resize(size_t(slot->recordLength), ' ');
  std::int64_t offset = std::int64_t(record - 1) * slot->recordLength;
  if (!WriteAll(slot->fd, bytes, offset, true)) return false;
  slot->position = offset + slot->recordLength;
  return true;
}

bool ReadLine(int fileNumber, std::string& line) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr || !SequentialInput(*slot)) return false;
  // Looks ahead first, to tell an empty line, which succeeds with "", from the end of the file,
  // which is an error.
  int c = Peek(*slot);
  if (c == kError) return false;
  if (c == kEnd) return Fail(kInputPastEnd);
  std::string text;
  while (!TakeLineEnd(*slot)) {
    c = Next(*slot);
    if (c == kError) return false;
    // A last line without a line end is still returned; the next call then reports kInputPastEnd.
    if (c == kEnd) break;
    text += char(c);
  }
  line = std::move(text);
  return true;
}

// Reads one comma-separated item. Blanks and line ends in front are skipped, so empty lines yield
// no items, but A,,B gives "A", "" and "B". `item` is changed only on success.
bool ReadItem(int fileNumber, std::string& item) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr || !SequentialInput(*slot)) return false;
  int c;
  while ((c = Peek(*slot)) == ' ' || c == '\t' || c == '\r' || c == '\n') Next(*slot);
  if (c == kError) return false;
  if (c == kEnd) return Fail(kInputPastEnd);
  std::string text;
  // Inside quotes commas and blanks are kept: "A,B" is one item. A missing closing quote ends the
  // item at the line end, and a doubled quote is not treated as an escape.
  if (c == '"') {
    Next(*slot);
    while ((c = Peek(*slot)) >= 0 && c != '"' && c != '\r' && c != '\n') text += char(Next(*slot));
    if (c == '"') Next(*slot);
    while ((c = Peek(*slot)) == ' ' || c == '\t') Next(*slot);
  } else {
    while ((c = Peek(*slot)) >= 0 && c != ',' && c != '\r' && c != '\n') text += char(Next(*slot));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  }
  if (c == kError) return false;
  // Takes one separator at most. Other text after a closing quote stays and begins the next item.
  if (c == ',') Next(*slot);
  else TakeLineEnd(*slot);
  item = std::move(text);
  return true;
}

// One call counts as one operation, however many host writes it takes. The text goes out as given,
// with no line end added.
bool Write(int fileNumber, std::string_view text) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr || !Writable(*slot, true)) return false;
  if (Injected("write", slot->name)) return false;
  return WriteAll(slot->fd, text, 0, false);
}

// A file that is not open counts as ended, after its error is raised, so a loop reading until the
// end stops.
bool AtEnd(int fileNumber) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return true;
  switch (slot->mode) {
    // kError is negative too, so a read error also ends such a loop.
    case OpenMode::Input: return Peek(*slot) < 0;
    case OpenMode::Output:
    case OpenMode::Append: return true;
    // Length gives -1 when it fails, which makes this true as well. After reading record 3 of
    // length 128 in a 300-byte file, the position 384 is past the end.
    default: return slot->position >= Length(fileNumber);
  }
}

// Allowed on Input files too: pread does not move the handle's offset, so sequential reading goes
// on undisturbed.
bool ReadBytes(int fileNumber, std::int64_t offset, std::size_t count, std::string& out) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  if (slot->mode == OpenMode::Output || slot->mode == OpenMode::Append) return Fail(kBadFileMode);
  if (offset < 0) return Fail(kBadRecordNumber);
  if (!ReadAt(slot->fd, offset, count, out)) return false;
  // Moves by the bytes obtained, not by `count`, so a short read leaves the position at the end of
  // the file.
  slot->position = offset + std::int64_t(out.size());
  return true;
}

// Works on Random files as well as Binary ones, with `offset` in bytes from 0, not in records.
bool WriteBytes(int fileNumber, std::int64_t offset, std::string_view bytes) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr || !Writable(*slot, false)) return false;
  if (offset < 0) return Fail(kBadRecordNumber);
  if (Injected("write", slot->name)) return false;
  if (!WriteAll(slot->fd, bytes, offset, true)) return false;
  slot->position = offset + std::int64_t(bytes.size());
  return true;
}

// Asks the host on each call, so bytes just written are included. -1 means failure, with the error
// already raised.
std::int64_t Length(int fileNumber) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return -1;
  struct stat st;
  if (fstat(slot->fd, &st) != 0) {
    FailErrno(errno);
    return -1;
  }
  return std::int64_t(st.st_size);
}

bool Commit(int fileNumber) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  if (slot->mode == OpenMode::Input || slot->readOnly) return true;  // nothing written
  if (Injected("commit", slot->name)) return false;
  // Writes reach the host file at once but may still sit in the system's cache; this waits until
  // they are passed on to the disk.
  if (fsync(slot->fd) != 0) return FailErrno(errno);
  return true;
}

}  // namespace dos
