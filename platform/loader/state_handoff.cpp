/*
 * Carries the display, backend and DOS state from one program to the next through a private file
 * that is used once. The writing side picks a folder, draws a random file name and a token, and
 * stores the three parts behind a fixed header. Take, in the loaded program, checks owner, mode,
 * size, version and token before it hands out the parts and removes the file. PutField and
 * GetField define the shared field format, so both sides must change together. Files that were
 * never taken are swept by RemoveStaleStates, at most about once an hour when a private folder can
 * hold the stamp.
 */
#include "platform/loader/state_handoff.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace handoff {
namespace {

// File layout: magic, version, total size, token, then the three parts as
// length-prefixed fields.
constexpr char kMagic[8] = {'S', 'C', 'P', 'D', 'H', 'O', 'F', 'F'};
constexpr std::uint32_t kVersion = 1;
constexpr size_t kTokenLength = 32;
// 8 + 4 + 8 + 32 = 52 bytes: version at offset 8, total size at 12, token at 20, fields from 52.
// Take reads by these offsets, so a layout change needs a new kVersion.
constexpr size_t kHeaderSize = sizeof kMagic + 4 + 8 + kTokenLength;
// 16 MiB; it bounds the buffer Take allocates from the file's size.
constexpr std::uint64_t kMaxSize = 16u << 20;
// State files older than this were left by a program killed mid-hand-off.
constexpr time_t kStaleSeconds = 24 * 60 * 60;
constexpr time_t kSweepEverySeconds = 60 * 60;
constexpr const char* kSweepStamp = "handoff-swept";

// Lowest byte first, whatever the host's order: 0x0102 in 4 bytes is 02 01 00 00.
void PutInt(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller makes sure that `in` holds at least `bytes` bytes. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended.
std::uint64_t GetInt(std::string_view in, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

// 16 random bytes become 32 hexadecimal digits, byte 0x3F giving "3f". "" means that no random
// bytes could be had, which NewStateName treats as a failure.
std::string RandomToken() {
  unsigned char bytes[kTokenLength / 2];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return "";
    }
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  return token;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes; the rest goes in the next round.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The temporary folder the fallback state folders live in: $TMPDIR, or /tmp.
std::string TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, as it would name another folder after a change of the working
  // directory.
  return base && *base == '/' ? base : "/tmp";
}

std::string FixedFolder() { return TemporaryBase() + "/scalepad-" + std::to_string(geteuid()); }

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime == '/' && PrivateFolder(runtime) ? runtime : "";
}

// The fresh folders made when the fixed one was taken: "scalepad-UID-XXXXXX"
// beside it, private and ours.
std::vector<std::string> FreshFolders() {
  std::vector<std::string> folders;
  std::string prefix = "scalepad-" + std::to_string(geteuid()) + "-";
  DIR* dir = opendir(TemporaryBase().c_str());
  if (dir == nullptr) return folders;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    // mkdtemp fills in exactly six characters. For user 1000 the prefix has 14, so only names of
    // 20 are considered.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string path = TemporaryBase() + "/" + name;
    if (PrivateFolder(path)) folders.push_back(path);
  }
  closedir(dir);
  return folders;
}

bool FreshFolder(const std::string& folder) {
  for (const std::string& fresh : FreshFolders())
    if (fresh == folder) return true;
  return false;
}

// "handoff-" and 16 hexadecimal digits: the names Write gives.
bool StateFileName(const std::string& name) {
  // 8 characters of prefix and 16 digits make 24.
  if (name.size() != 24 || name.compare(0, 8, "handoff-") != 0) return false;
  return name.find_first_not_of("0123456789abcdef", 8) == std::string::npos;
}

void RemoveStaleFiles(const std::string& folder, time_t cutoff) {
  // The files are examined and removed relative to this descriptor, so they all belong to the
  // folder opened here, even if its path is renamed meanwhile.
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // On success the stream owns `fd` and closedir closes it; only on failure must it be closed by
  // hand.
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return;
  }
  const uid_t me = geteuid();
  while (dirent* entry = readdir(dir)) {
    struct stat st {};
    if (!StateFileName(entry->d_name) || fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == me && st.st_mtime < cutoff) unlinkat(fd, entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

// lstat does not follow a link, so a link to a folder is refused. Any right for group or others
// also refuses it: 0700 passes, 0750 leaves 050 and fails.
bool PrivateFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// "abc" takes 11 bytes: the length 3 in eight bytes, then the text. The field may hold any bytes,
// zeros included.
void PutField(std::string& out, std::string_view field) {
  PutInt(out, field.size(), 8);
  out.append(field);
}

bool GetField(std::string_view& in, std::string& field) {
  if (in.size() < 8) return false;
  std::uint64_t size = GetInt(in, 8);
  // Compared with what remains rather than by adding 8 to `size`, which could overflow for a huge
  // length. `in` moves on only when the field is whole.
  if (size > in.size() - 8) return false;
  field.assign(in.substr(8, size));
  in.remove_prefix(8 + size);
  return true;
}

void PutNumber(std::string& out, double value) {
  char text[64];
  // to_chars gives the shortest text that reads back as the same double, whatever the locale. A
  // failure would store an empty field, which GetNumber refuses.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  PutField(out, std::string_view(text, ec == std::errc() ? end - text : 0));
}

bool GetNumber(std::string_view& in, double& value) {
  std::string text;
  if (!GetField(in, text) || text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "1.5x" is refused.
  return ec == std::errc() && end == text.data() + text.size();
}

std::string TemporaryFolder() {
  std::string folder = FixedFolder();
  // EEXIST says nothing about who owns the name or whether it is a folder, so the result is
  // checked in either case.
  if ((mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) && PrivateFolder(folder)) return folder;
  return "";
}

std::string UserFolder() {
  if (std::string runtime = RuntimeFolder(); !runtime.empty()) return runtime;
  return TemporaryFolder();
}

std::string StateFolder() {
  if (std::string folder = UserFolder(); !folder.empty()) return folder;
  std::string folder = FixedFolder();
  // Someone else's folder or file has the name: a fresh private folder that
  // nobody can have taken, made once for this process. The loaded program
  // finds the state file by its full path.
  static std::string fresh;
  // Later calls reuse the folder as long as it is still private.
  if (!fresh.empty() && PrivateFolder(fresh)) return fresh;
  std::string pattern = folder + "-XXXXXX";
  // mkdtemp replaces the X's in `pattern` itself and creates the folder with mode 0700.
  if (mkdtemp(pattern.data()) == nullptr) return "";
  fresh = pattern;
  return fresh;
}

// Tells whether a sweep is due and, if so, renews the stamp at once, so other starts within the
// hour skip it. A folder that cannot be opened counts as due.
bool SweepDue(const std::string& folder, const char* stamp) {
  const time_t now = time(nullptr);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return true;
  struct stat st {};
  // A stamp more than a minute in the future also counts as due; otherwise a clock set back would
  // stop the sweeps until that time came.
  bool due = fstatat(dir, stamp, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
             st.st_uid != geteuid() || st.st_mtime <= now - kSweepEverySeconds || st.st_mtime > now + 60;
  if (due) {
    int fd = openat(dir, stamp, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // Opening an existing file does not change its time, so it is set to now explicitly.
      futimens(fd, nullptr);
      close(fd);
    }
  }
  close(dir);
  return due;
}

void RemoveStaleStates() {
  const time_t now = time(nullptr), cutoff = now - kStaleSeconds;
  std::vector<std::string> folders;
  // The runtime folder goes first because the stamp is kept in the front one.
  if (std::string runtime = RuntimeFolder(); !runtime.empty()) folders.push_back(runtime);
  std::string fixed = FixedFolder();
  if (PrivateFolder(fixed)) folders.push_back(fixed);
  // The stamp lives in the user's own private folder; without one (the
  // fixed name taken by someone else) every start sweeps.
  if (!folders.empty() && !SweepDue(folders.front(), kSweepStamp)) return;
  std::vector<std::string> fresh = FreshFolders();
  folders.insert(folders.end(), fresh.begin(), fresh.end());
  // A fresh folder untouched for a day was left by a program killed
  // mid-hand-off: it goes once its stale files are gone (the removal itself
  // makes its time new, so the time is taken first).
  std::vector<std::string> abandoned;
  for (const std::string& folder : fresh) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0 && st.st_mtime < cutoff) abandoned.push_back(folder);
  }
  // The sweep touches only files a day old, which nothing else of the
  // program uses: it runs beside the start, so a folder full of them does not
  // hold the program up, and the program waits for it before it ends.
  static std::thread sweep;
  static bool joinAtEnd = false;
  // Assigning to a thread that is still joinable would terminate the program, so an earlier sweep
  // is waited for.
  if (sweep.joinable()) sweep.join();
  // Registered after `sweep` is constructed, so the join runs before its destructor, which would
  // terminate the program on a joinable thread.
  if (!joinAtEnd) std::atexit([] {
    if (sweep.joinable()) sweep.join();
  });
  joinAtEnd = true;
  // The lists are captured by copy, as the thread outlives this call.
  sweep = std::thread([folders, abandoned, cutoff] {
    for (const std::string& folder : folders) RemoveStaleFiles(folder, cutoff);
    // rmdir refuses a folder that is not empty, so one that still holds a newer file stays.
    for (const std::string& folder : abandoned) rmdir(folder.c_str());
  });
}

bool NewStateName(std::string& path, std::string& token, std::string& error) {
  std::string folder = StateFolder();
  token = RandomToken();
  std::string name = RandomToken();
  if (folder.empty() || token.empty() || name.empty()) {
    error = "no private folder for the hand-off state";
    return false;
  }
  // 16 of the 32 digits are used, the form StateFileName recognises. The token is drawn
  // separately, so the file name does not reveal it.
  path = folder + "/handoff-" + name.substr(0, 16);
  return true;
}

bool Write(const Parts& parts, std::string& path, std::string& token, std::string& error) {
  return NewStateName(path, token, error) && WriteAt(parts, path, token, error);
}

bool WriteAt(const Parts& parts, const std::string& path, const std::string& token, std::string& error) {
  if (token.size() != kTokenLength) {
    error = "the hand-off token is malformed";
    return false;
  }
  std::string body;
  PutField(body, parts.vga);
  PutField(body, parts.backend);
  PutField(body, parts.dos);
  std::string file(kMagic, sizeof kMagic);
  PutInt(file, kVersion, 4);
  // The total counts the header too: three empty parts give 52 + 24 = 76.
  PutInt(file, kHeaderSize + body.size(), 8);
  file += token;
  file += body;

  // O_EXCL makes an existing name an error, so nothing already there is overwritten.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // The umask may have removed bits from the mode given to open, and Take accepts exactly 0600.
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, file);
  // close stands first so that it runs even after a failed write; its own error counts as well.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    error = "cannot write " + path;
    unlink(path.c_str());
  }
  return ok;
}

// `parts` is set only on success, and a refused file stays where it is, for the sweep to remove if
// its name and age fit.
bool Take(const std::string& path, const std::string& token, Parts& parts, std::string& why) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open it";
    return false;
  }
  struct stat st {};
  std::string file;
  // The checks use the open descriptor, so they concern the very file that is read below.
  bool ok = fstat(fd, &st) == 0;
  if (ok && (!S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
    why = "it is not a file of this user";
    ok = false;
  } else if (ok && (st.st_mode & 07777) != 0600) {
    why = "its mode is not 0600";
    ok = false;
  } else if (ok && (st.st_size < static_cast<off_t>(kHeaderSize) ||
                    static_cast<std::uint64_t>(st.st_size) > kMaxSize)) {
    why = "its size is wrong";
    ok = false;
  }
  if (ok) {
    file.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < file.size()) {
      ssize_t n = read(fd, file.data() + got, file.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // An end of file here means that the file shrank after its size was taken.
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != file.size()) {
      why = "it cannot be read";
      ok = false;
    }
  }
  close(fd);
  if (!ok) return false;

  std::string_view in = file;
  if (in.compare(0, sizeof kMagic, std::string_view(kMagic, sizeof kMagic)) != 0 ||
      GetInt(in.substr(8), 4) != kVersion) {
    why = "it is not a hand-off state of this version";
    return false;
  }
  // The size recorded by the writer exposes a file that was cut short or extended.
  if (GetInt(in.substr(12), 8) != file.size()) {
    why = "its size is wrong";
    return false;
  }
  if (token.size() != kTokenLength || in.substr(20, kTokenLength) != token) {
    why = "its token does not match";
    return false;
  }
  in.remove_prefix(kHeaderSize);
  Parts read;
  // Bytes left over after the third field make the file malformed too.
  if (!GetField(in, read.vga) || !GetField(in, read.backend) || !GetField(in, read.dos) || !in.empty()) {
    why = "it is malformed";
    return false;
  }
  unlink(path.c_str());
  // A fresh folder made for this one hand-off goes with its file.
  std::string folder = path.substr(0, path.rfind('/'));
  // The runtime and fixed folders are shared by later hand-offs and stay.
  if (FreshFolder(folder)) rmdir(folder.c_str());
  parts = std::move(read);
  return true;
}

}  // namespace handoff
