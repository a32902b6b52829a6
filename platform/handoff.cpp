/*
 * Carries a three-part state from one process to another through a file that is taken once. Write
 * picks a random path and token and passes them to WriteAt, which lays out the header and the
 * parts; the receiver must present the same path and token to Take. Take checks the file's owner,
 * mode and size before reading it, then its header and fields, and deletes it once everything has
 * passed. The Put and Get functions are the shared encoding, also usable for building the contents
 * of a part, and fields must be read in the order they were written.
 */
#include "platform/handoff.h"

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

namespace handoff {
namespace {

// File layout: magic, version, total size, token, then the three parts as
// length-prefixed fields.
constexpr char kMagic[8] = {'S', 'C', 'P', 'D', 'H', 'O', 'F', 'F'};
constexpr std::uint32_t kVersion = 1;
constexpr size_t kTokenLength = 32;
// 8 + 4 + 8 + 32 = 52 bytes. Take reads the same layout by fixed offsets: version at 8, total size
// at 12, token at 20, so a change here must be made there too.
constexpr size_t kHeaderSize = sizeof kMagic + 4 + 8 + kTokenLength;
// 16 MiB; Take checks it before sizing its buffer from the file's length.
constexpr std::uint64_t kMaxSize = 16u << 20;

// Lowest byte first, whatever the machine's own order: 52 in 4 bytes becomes 34 00 00 00 in hex.
// GetInt reverses this, and its caller must make sure that enough bytes are there.
void PutInt(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t GetInt(std::string_view in, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

// lstat does not follow a link at the path, so a link to a folder fails S_ISDIR. Any group or
// other permission bit also refuses the folder.
bool PrivateFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// Each of the 16 random bytes gives two hex digits, 0xA7 becoming "a7", which makes kTokenLength
// characters. An empty result means that the random source failed.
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
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

void PutField(std::string& out, std::string_view field) {
  PutInt(out, field.size(), 8);
  out.append(field);
}

bool GetField(std::string_view& in, std::string& field) {
  if (in.size() < 8) return false;
  std::uint64_t size = GetInt(in, 8);
  // Comparing with what is left, rather than adding 8 to size, keeps a huge length from wrapping
  // round. On failure neither the view nor the field has changed.
  if (size > in.size() - 8) return false;
  field.assign(in.substr(8, size));
  in.remove_prefix(8 + size);
  return true;
}

void PutNumber(std::string& out, double value) {
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  // With no precision given, to_chars writes the shortest text that reads back as the same double.
  // A failed conversion leaves an empty field, which GetNumber refuses.
  PutField(out, std::string_view(text, ec == std::errc() ? end - text : 0));
}

bool GetNumber(std::string_view& in, double& value) {
  std::string text;
  if (!GetField(in, text) || text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be used up, so "12x" is refused. The field has left the view by then,
  // even when this fails.
  return ec == std::errc() && end == text.data() + text.size();
}

std::string StateFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' &&
                                                            PrivateFolder(runtime))
    return runtime;
  std::string folder = "/tmp/scalepad-" + std::to_string(geteuid());
  // A folder left from an earlier run is accepted here, but only the PrivateFolder check below
  // decides whether it is used.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return PrivateFolder(folder) ? folder : "";
}

bool NewStateName(std::string& path, std::string& token, std::string& error) {
  std::string folder = StateFolder();
  token = RandomToken();
  std::string name = RandomToken();
  if (folder.empty() || token.empty() || name.empty()) {
    error = "no private folder for the hand-off state";
    return false;
  }
  path = folder + "/handoff-" + name.substr(0, 16);
  return true;
}

bool Write(const Parts& parts, std::string& path, std::string& token, std::string& error) {
  // The name must come first, since it fills in the path and token that WriteAt uses.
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
  PutInt(file, kHeaderSize + body.size(), 8);
  file += token;
  file += body;

  // O_EXCL makes an existing path an error, so no earlier file is overwritten.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  // The umask can take bits away from the mode given to open, while Take insists on exactly 0600.
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, file);
  // close stands first so that it runs even after a failed write; its own failure counts too.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    error = "cannot write " + path;
    unlink(path.c_str());
  }
  return ok;
}

bool Take(const std::string& path, const std::string& token, Parts& parts, std::string& why) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open it";
    return false;
  }
  struct stat st {};
  std::string file;
  // The checks use the open descriptor, so they apply to the very file that is read, even if the
  // path is replaced meanwhile.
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
  // The size recorded by WriteAt covers header and body, so a cut or lengthened file is caught
  // before its fields are parsed.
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
  // Bytes left after the third field also make the file malformed.
  if (!GetField(in, read.vga) || !GetField(in, read.backend) || !GetField(in, read.dos) || !in.empty()) {
    why = "it is malformed";
    return false;
  }
  // Only an accepted file is removed; a refused one stays, and the caller's parts are untouched.
  unlink(path.c_str());
  parts = std::move(read);
  return true;
}

}  // namespace handoff
