// Numbered files 1..15: OPEN and CLOSE, random records, sequential text and
// binary access. Writes go straight to the host file (no buffer of our own
// to lose, and the disk sees them in the order the program made them);
// reads go through a buffer: large blocks of records, or read-ahead text.
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_synced.h"
#include "platform/dos/drives.h"
#include "platform/dos/fault_injection.h"

namespace dos {
namespace {

constexpr char kCtrlZ = 26;
constexpr int kEnd = -1;    // end of the file (or a Ctrl-Z)
constexpr int kError = -2;  // a read error, already reported
constexpr std::int64_t kBlockBytes = 1 << 20;  // records are read a block of about 1 MiB at a time

struct FileSlot {
  int fd = -1;
  OpenMode mode = OpenMode::Input;
  int recordLength = 128;
  bool readOnly = false;
  int readOnlyCause = 0;  // the host's refusal of writing, for a file opened read-only because of it
  std::string name;  // the DOS name, for the fault log
  // Sequential input: bytes read ahead and how far they are used.
  std::string ahead;
  size_t used = 0;
  bool hostEnd = false;  // the host file has no more bytes
  bool stopped = false;  // a Ctrl-Z was met: nothing more is read
  // Random and binary access: where the last access ended.
  std::int64_t position = 0;
  // Random access: one block of records as read from the file (and as
  // changed since by PutRecord). It holds the whole block, or everything up
  // to the end of the file when `toEnd` is set.
  std::string block;
  std::int64_t blockStart = 0;
  bool blockValid = false;
  bool toEnd = false;
  bool synced = false;  // committed, and not written since
};

FileSlot slots[kMaxFiles + 1];

bool Fail(int code) {
  RaiseError(code);
  return false;
}

bool FailErrno(int err) { return Fail(ErrorFromErrno(err)); }

// No descriptor: reports the error, returns -1.
int NoFile(int code) {
  RaiseError(code);
  return -1;
}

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
    slot.ahead.assign(buffer, size_t(n));
    slot.used = 0;
  }
  unsigned char c = static_cast<unsigned char>(slot.ahead[slot.used]);
  if (c == kCtrlZ) {
    slot.stopped = true;
    return kEnd;
  }
  return c;
}

int Next(FileSlot& slot) {
  int c = Peek(slot);
  if (c >= 0) ++slot.used;
  return c;
}

// Takes a line end (CR LF, LF, or a CR at the end of the file) if one is next.
bool TakeLineEnd(FileSlot& slot) {
  int c = Peek(slot);
  if (c == '\n') {
    Next(slot);
    return true;
  }
  if (c != '\r') return false;
  if (slot.used + 1 < slot.ahead.size()) {
    if (slot.ahead[slot.used + 1] != '\n') return false;
    slot.used += 2;
    return true;
  }
  // The CR is the last byte read ahead: look at the next buffer.
  Next(slot);
  int after = Peek(slot);
  if (after == '\n') Next(slot);
  else if (after >= 0) slot.ahead.insert(slot.used, 1, '\r');  // a lone CR: give it back
  return after == '\n' || after == kEnd;
}

// The error of a write to a file opened read-only, with the host's cause.
int ReadOnlyError(const FileSlot& slot) {
  return slot.readOnlyCause != 0 ? ErrorFromErrno(slot.readOnlyCause) : kPermissionDenied;
}

bool SequentialInput(FileSlot& slot) {
  if (slot.mode != OpenMode::Input) return Fail(kBadFileMode);
  return true;
}

bool Writable(FileSlot& slot, bool sequential) {
  bool sequentialWriter = slot.mode == OpenMode::Output || slot.mode == OpenMode::Append ||
                          slot.mode == OpenMode::Create;
  if (sequential ? !sequentialWriter : slot.mode == OpenMode::Input || sequentialWriter)
    return Fail(kBadFileMode);
  if (slot.readOnly) return Fail(ReadOnlyError(slot));
  return true;
}

bool Injected(std::string_view what, std::string_view name) {
  int code = fault::BeforeDiskChange(what, name);
  if (code != 0) return !Fail(code);
  return false;
}

}  // namespace

namespace {

int OpenFlags(OpenMode mode, bool exists) {
  // Never through a link, never waiting on a FIFO or a device.
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  // A name that was not there must be new when it is made.
  int create = exists ? 0 : O_CREAT | O_EXCL;
  switch (mode) {
    case OpenMode::Input:
    case OpenMode::RandomRead: return flags | O_RDONLY;
    case OpenMode::Output: return flags | O_WRONLY | O_TRUNC | create;
    case OpenMode::Create: return flags | O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::Append: return flags | O_WRONLY | O_APPEND | create;
    case OpenMode::Random:
    case OpenMode::Binary: break;
  }
  return flags | O_RDWR | create;
}

// Opens the located entry as a plain file: anything else (a FIFO, socket,
// device or directory, or an entry swapped since it was found) is not a
// file DOS can use. Returns the descriptor, or -1 after reporting the error.
int OpenPlainFile(const drives::Located& at, std::string_view dosPath, OpenMode mode, bool& readOnly,
                  int& readOnlyCause) {
  const drives::Resolved& where = at.where;
  if (where.exists && !S_ISREG(at.entry.st_mode)) return NoFile(kPathFileAccessError);
  // A database the program starts is the user's alone; other new files
  // follow the umask as they are.
  mode_t created = mode == OpenMode::Random ? 0600 : 0666;
  int fd = -1;
  if (int injected = fault::OpenErrno(dosPath); injected != 0) errno = injected;
  else fd = openat(at.folder, at.leaf.c_str(), OpenFlags(mode, where.exists), created);
  readOnly = mode == OpenMode::RandomRead;
  if (fd < 0 && (mode == OpenMode::Random || mode == OpenMode::Binary) && where.exists &&
      (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // A read-only file or medium: readable, and every write fails with 70.
    readOnlyCause = errno;
    fd = openat(at.folder, at.leaf.c_str(), OpenFlags(OpenMode::Input, true));
    readOnly = fd >= 0;
    if (fd < 0) errno = EACCES;
  }
  if (fd < 0) {
    // A link or a name taken meanwhile is no file to use; ENXIO is one too
    // when the entry has become a FIFO or device, else it is a medium that
    // is not there (a drive not ready), as ENOMEDIUM is.
    int error = errno;
    bool unusable = error == ELOOP || (error == EEXIST && mode != OpenMode::Create) ||
                    (error == ENXIO && drives::NowOddEntry(at));
    return NoFile(unusable ? kPathFileAccessError : ErrorFromErrno(error));
  }
  struct stat st;
  bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
               (!where.exists || (st.st_dev == at.entry.st_dev && st.st_ino == at.entry.st_ino));
  int flags = plain ? fcntl(fd, F_GETFL) : -1;
  if (!plain || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return NoFile(kPathFileAccessError);
  }
  return fd;
}

}  // namespace

bool Open(int fileNumber, std::string_view dosPath, OpenMode mode, int recordLength) {
  const bool reading = mode == OpenMode::Input || mode == OpenMode::RandomRead;
  FileOperation operation(dosPath, reading ? "read" : "open");
  if (fileNumber < 1 || fileNumber > kMaxFiles) return Fail(kBadFileNameOrNumber);
  if (slots[fileNumber].fd >= 0) return Fail(kFileAlreadyOpen);
  bool records = mode == OpenMode::Random || mode == OpenMode::RandomRead;
  if (records && (recordLength < 1 || recordLength > 32767)) return Fail(kBadRecordLength);
  drives::Located at = drives::Locate(dosPath);
  const drives::Resolved& where = at.where;
  int error = where.error;
  if (error == 0 && where.parts.empty()) error = kBadFileName;  // the name of a drive's root
  if (error == 0 && mode == OpenMode::Create && where.exists) error = kFileAlreadyExists;
  if (error == 0 && where.isDirectory) error = kPathFileAccessError;
  if (error == 0 && reading && !where.exists) error = kFileNotFound;
  if (error == 0 && !reading) error = fault::BeforeDiskChange("open", dosPath);
  bool readOnly = false;
  int readOnlyCause = 0;
  int fd = -1;
  if (error != 0) Fail(error);
  else fd = OpenPlainFile(at, dosPath, mode, readOnly, readOnlyCause);
  drives::Release(at);
  if (fd < 0) return false;
  FileSlot& slot = slots[fileNumber];
  slot = FileSlot();
  slot.fd = fd;
  slot.mode = mode;
  slot.recordLength = records ? recordLength : 1;
  slot.readOnly = readOnly;
  slot.readOnlyCause = readOnlyCause;
  slot.name = std::string(dosPath);
  return true;
}

bool IsOpen(int fileNumber) { return Slot(fileNumber) != nullptr; }

void Close(int fileNumber) {
  FileSlot* slot = Slot(fileNumber);
  if (slot == nullptr) return;
  if (slot->synced) NoteSynced(slot->fd);
  close(slot->fd);
  *slot = FileSlot();
}

void CloseAll() {
  for (int n = 1; n <= kMaxFiles; ++n) Close(n);
}

namespace {

// Bytes per block: a whole number of records, so that none is split.
std::int64_t BlockBytes(const FileSlot& slot) {
  return std::max<std::int64_t>(1, kBlockBytes / slot.recordLength) * slot.recordLength;
}

bool InBlock(const FileSlot& slot, std::int64_t offset) {
  return slot.blockValid && offset >= slot.blockStart && offset < slot.blockStart + BlockBytes(slot);
}

// Makes the block that holds `offset` the one in memory.
bool LoadBlock(FileSlot& slot, std::int64_t offset) {
  if (InBlock(slot, offset)) return true;
  std::int64_t size = BlockBytes(slot);
  std::int64_t start = offset / size * size;
  slot.blockValid = false;
  // Only the bytes the file holds are asked for: a short file is not read
  // into a whole block's worth of memory.
  std::int64_t wanted = size;
  struct stat st {};
  if (fstat(slot.fd, &st) == 0 && S_ISREG(st.st_mode))
    wanted = std::clamp<std::int64_t>(std::int64_t(st.st_size) - start, 0, size);
  if (!ReadAt(slot.fd, start, size_t(wanted), slot.block)) return false;
  slot.blockStart = start;
  slot.toEnd = std::int64_t(slot.block.size()) < size;
  slot.blockValid = true;
  return true;
}

// Keeps the block in step with bytes just written at `offset`.
void UpdateBlock(FileSlot& slot, std::int64_t offset, std::string_view bytes) {
  if (!InBlock(slot, offset)) return;
  size_t at = size_t(offset - slot.blockStart);
  if (slot.block.size() < at + bytes.size()) {
    if (!slot.toEnd) {
      slot.blockValid = false;  // cannot happen with whole records; be safe
      return;
    }
    slot.block.resize(at + bytes.size(), '\0');  // a gap left by the write reads as zeros
  }
  slot.block.replace(at, bytes.size(), bytes);
}

}  // namespace

bool GetRecord(int fileNumber, long record, std::string& buffer) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  FileOperation operation(slot->name, "read");
  if (slot->mode != OpenMode::Random && slot->mode != OpenMode::RandomRead)
    return Fail(kBadFileMode);
  if (record < 1) return Fail(kBadRecordNumber);
  std::int64_t offset = std::int64_t(record - 1) * slot->recordLength;
  if (!LoadBlock(*slot, offset)) return false;
  size_t at = size_t(offset - slot->blockStart);
  std::string bytes = at < slot->block.size() ? slot->block.substr(at, size_t(slot->recordLength)) : "";
  bytes.resize(size_t(slot->recordLength), ' ');  // past the end: blanks
  buffer = std::move(bytes);
  slot->position = offset + slot->recordLength;
  return true;
}

bool PutRecord(int fileNumber, long record, std::string_view buffer) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  FileOperation operation(slot->name, "write");
  if (slot->mode != OpenMode::Random && slot->mode != OpenMode::RandomRead)
    return Fail(kBadFileMode);
  if (record < 1) return Fail(kBadRecordNumber);
  if (slot->readOnly) return Fail(ReadOnlyError(*slot));
  if (Injected("put", slot->name)) return false;
  std::string bytes(buffer.substr(0, size_t(slot->recordLength)));
  bytes.resize(size_t(slot->recordLength), ' ');
  std::int64_t offset = std::int64_t(record - 1) * slot->recordLength;
  slot->synced = false;
  bool written = WriteAll(slot->fd, bytes, offset, true);
  // A failed write may have left part of the record: read it again when needed.
  if (written) UpdateBlock(*slot, offset, bytes);
  else slot->blockValid = false;
  if (!written) return false;
  slot->position = offset + slot->recordLength;
  return true;
}

bool ReadLine(int fileNumber, std::string& line) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr || !SequentialInput(*slot)) return false;
  int c = Peek(*slot);
  if (c == kError) return false;
  if (c == kEnd) return Fail(kInputPastEnd);
  std::string text;
  while (!TakeLineEnd(*slot)) {
    c = Next(*slot);
    if (c == kError) return false;
    if (c == kEnd) break;
    text += char(c);
  }
  line = std::move(text);
  return true;
}

bool ReadItem(int fileNumber, std::string& item) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr || !SequentialInput(*slot)) return false;
  int c;
  while ((c = Peek(*slot)) == ' ' || c == '\t' || c == '\r' || c == '\n') Next(*slot);
  if (c == kError) return false;
  if (c == kEnd) return Fail(kInputPastEnd);
  std::string text;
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
  if (c == ',') Next(*slot);
  else TakeLineEnd(*slot);
  item = std::move(text);
  return true;
}

bool Write(int fileNumber, std::string_view text) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  FileOperation operation(slot->name, "write");
  if (!Writable(*slot, true)) return false;
  if (Injected("write", slot->name)) return false;
  slot->synced = false;
  return WriteAll(slot->fd, text, 0, false);
}

bool AtEnd(int fileNumber) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return true;
  switch (slot->mode) {
    case OpenMode::Input: return Peek(*slot) < 0;
    case OpenMode::Output:
    case OpenMode::Append:
    case OpenMode::Create: return true;
    default: return slot->position >= Length(fileNumber);
  }
}

bool ReadBytes(int fileNumber, std::int64_t offset, std::size_t count, std::string& out) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  if (slot->mode == OpenMode::Output || slot->mode == OpenMode::Append ||
      slot->mode == OpenMode::Create)
    return Fail(kBadFileMode);
  if (offset < 0) return Fail(kBadRecordNumber);
  if (!ReadAt(slot->fd, offset, count, out)) return false;
  slot->position = offset + std::int64_t(out.size());
  return true;
}

bool WriteBytes(int fileNumber, std::int64_t offset, std::string_view bytes) {
  FileSlot* slot = OpenSlot(fileNumber);
  if (slot == nullptr) return false;
  FileOperation operation(slot->name, "write");
  if (!Writable(*slot, false)) return false;
  if (offset < 0) return Fail(kBadRecordNumber);
  if (Injected("write", slot->name)) return false;
  slot->blockValid = false;
  slot->synced = false;
  if (!WriteAll(slot->fd, bytes, offset, true)) return false;
  slot->position = offset + std::int64_t(bytes.size());
  return true;
}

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
  FileOperation operation(slot->name, "write");
  if (Injected("commit", slot->name)) return false;
  if (fsync(slot->fd) != 0) return FailErrno(errno);
  slot->synced = true;
  return true;
}

namespace {

// The last few files noted as on the disk.
struct SyncedFile {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{}, changed{};
};
SyncedFile syncedFiles[4];
int nextSynced = 0;

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

void NoteSynced(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  syncedFiles[nextSynced] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  nextSynced = (nextSynced + 1) % 4;
}

bool StillSynced(const struct stat& st) {
  for (const SyncedFile& f : syncedFiles)
    if (f.size >= 0 && f.device == st.st_dev && f.inode == st.st_ino && f.size == st.st_size &&
        Same(f.modified, st.st_mtim) && Same(f.changed, st.st_ctim))
      return true;
  return false;
}

}  // namespace dos
