// The driver library PRINTDRV.LIB: reading its directory and loading the
// .PRD drivers it holds (the format is described in printer_kit.h).
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "platform/dos/dos_files.h"
#include "platform/dos/drives.h"
#include "platform/printer/printer_kit.h"

namespace printkit {
namespace {

// Keeps one driver library in memory and turns its text entries into checked driver settings.
// OpenDriverLibrary reads the whole file, checks its directory and stores each driver body under
// its upper-case name. LoadDriver then works from that store alone, parsing the body anew on each
// call, so a library must have been opened first. A failed open leaves no library open, not even
// the one before it.
constexpr std::string_view kMagic = "SCALEPAD PRDLIB1";
constexpr int kMaxDrivers = 512;
constexpr std::uint32_t kMaxBody = 4096;
constexpr std::size_t kMaxLibrary = 4 * 1024 * 1024;

// Driver bodies by upper-case file name, as read when the library was opened.
std::map<std::string, std::string> library;
// Lets LoadDriver tell a library that was never opened from a name the open one lacks.
bool libraryOpen = false;

// Reads an integer stored low byte first, so the bytes 34 12 (hex) give 0x1234. It checks no
// bounds: the caller must know that `count` bytes exist at `at`.
std::uint32_t Little(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool ReadWhole(const std::string& hostPath, std::string& bytes) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  // A failed tellg gives -1, which must be caught before the cast makes it a huge size. The limit
  // is tested before any memory is taken.
  if (size < 0 || static_cast<std::size_t>(size) > kMaxLibrary) return false;
  in.seekg(0);
  bytes.assign(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), size);
  return static_cast<bool>(in);
}

// A whole number from a driver line, within its range.
std::optional<int> Number(const std::map<std::string, std::string>& keys, const char* name, int low, int high) {
  auto it = keys.find(name);
  // Six digits at most keep the sum below from overflowing an int. A missing key and an empty
  // value fail alike.
  if (it == keys.end() || it->second.empty() || it->second.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : it->second) {
    // Digits only: a sign, a space or a decimal point makes the whole value invalid.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Fills the driver field by field and may return false halfway, so the caller must discard it on
// failure. Unknown keys are ignored.
bool ParseDriver(const std::string& body, PrinterDriver& driver) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(body);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Split at the first "=", so a value may hold further ones. When a key is repeated, the last
    // line wins.
    keys[drives::UpperName(line.substr(0, eq))] = drives::UpperName(line.substr(eq + 1));
  }
  // A missing key reads as an empty string here, so a body without PRD is refused too.
  if (keys["PRD"] != "1") return false;
  static const std::map<std::string, Language> kLanguages = {
      {"POSTSCRIPT", Language::PostScript}, {"PDF", Language::Pdf}, {"PCL", Language::Pcl},
      {"ESCP9", Language::EscP9},           {"ESCP24", Language::EscP24},
      {"PNG", Language::Png}};
  auto language = kLanguages.find(keys["LANGUAGE"]);
  if (language == kLanguages.end()) return false;
  auto xDpi = Number(keys, "XDPI", 36, 1200), yDpi = Number(keys, "YDPI", 36, 1200);
  auto width = Number(keys, "WIDTH", 40, 20000), height = Number(keys, "HEIGHT", 29, 20000);
  auto left = Number(keys, "LEFT", 0, 20000), top = Number(keys, "TOP", 0, 20000);
  if (!xDpi || !yDpi || !width || !height || !left || !top) return false;
  driver.language = language->second;
  driver.xDpi = *xDpi;
  driver.yDpi = *yDpi;
  driver.width = *width;
  driver.height = *height;
  driver.left = *left;
  driver.top = *top;
  driver.pageWidth = driver.pageHeight = 0;
  driver.mode = 0;
  driver.compression = 0;
  driver.colour = 0;
  // Optional: without the key the driver stays black and white. A 1 is accepted just for the
  // languages whose encoders write colours.
  if (keys.count("COLOUR")) {
    auto colour = Number(keys, "COLOUR", 0, 1);
    if (!colour || (*colour == 1 && driver.language != Language::PostScript && driver.language != Language::Pdf &&
                    driver.language != Language::Png))
      return false;
    driver.colour = *colour;
  }
  // These encoders measure from the paper's bottom edge, so they need the paper size in points
  // besides the printable area.
  if (driver.language == Language::PostScript || driver.language == Language::Pdf) {
    auto pageWidth = Number(keys, "PAGEW", 72, 14400), pageHeight = Number(keys, "PAGEH", 72, 14400);
    if (!pageWidth || !pageHeight) return false;
    driver.pageWidth = *pageWidth;
    driver.pageHeight = *pageHeight;
  }
  // PCL raster resolution is one number for both directions.
  if (driver.language == Language::Pcl &&
      (driver.xDpi != driver.yDpi || (driver.xDpi != 75 && driver.xDpi != 100 && driver.xDpi != 150 &&
                                      driver.xDpi != 300 && driver.xDpi != 600)))
    return false;
  if (driver.language == Language::Pcl && keys.count("COMPRESSION")) {
    auto compression = Number(keys, "COMPRESSION", 0, 3);
    // Leaves 0, 2 and 3, the values EncodePcl tells apart. Without the key, rows go out as they
    // are.
    if (!compression || *compression == 1) return false;
    driver.compression = *compression;
  }
  // A picture is square dots.
  if (driver.language == Language::Png && driver.xDpi != driver.yDpi) return false;
  if (driver.language == Language::EscP9 || driver.language == Language::EscP24) {
    // EncodeEscP sends this number as a single byte of its bit-image command.
    auto mode = Number(keys, "MODE", 0, 72);
    if (!mode) return false;
    // Bit-image columns are counted in two bytes.
    if (driver.width > 65535) return false;
    driver.mode = *mode;
  }
  return true;
}

}  // namespace

namespace internal {
void ForgetLibrary() {
  library.clear();
  libraryOpen = false;
}
}  // namespace internal

// The file starts with the 16-byte signature and a two-byte driver count; 32-byte directory
// entries follow from byte 18. Old contents are dropped before the arguments are even checked.
int OpenDriverLibrary(std::string_view dosPath, int libraryType, int reserved1, int reserved2) {
  internal::ForgetLibrary();
  if (libraryType != 1 || reserved1 != 0 || reserved2 != 0) return kBadArgument;
  auto hostPath = dos::HostPath(dosPath);
  std::string bytes;
  if (!hostPath || !ReadWhole(*hostPath, bytes)) return kLibraryMissing;
  if (bytes.size() < kMagic.size() + 2 || bytes.compare(0, kMagic.size(), kMagic) != 0) return kLibraryDamaged;
  std::uint32_t count = Little(bytes, 16, 2);
  // The count is limited before it is multiplied. Two drivers, for example, need at least 18 + 64
  // = 82 bytes.
  if (count < 1 || count > kMaxDrivers || bytes.size() < 18 + 32 * count) return kLibraryDamaged;
  std::map<std::string, std::string> found;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t entry = 18 + 32 * i;
    std::string name = bytes.substr(entry, 12);
    // Shorter names end at a zero byte; one of the full 12 characters has none and is kept whole.
    name = name.substr(0, name.find('\0'));
    std::uint32_t offset = Little(bytes, entry + 12, 4), length = Little(bytes, entry + 16, 4);
    // The offset is tested first so that the subtraction cannot wrap below zero. A body may end
    // exactly at the end of the file.
    if (name.empty() || length > kMaxBody || offset > bytes.size() || length > bytes.size() - offset)
      return kLibraryDamaged;
    found[drives::UpperName(name)] = bytes.substr(offset, length);
  }
  // Stored only once every entry has passed, so a damaged directory never leaves part of a library
  // behind.
  library = std::move(found);
  libraryOpen = true;
  return kOk;
}

// The caller's driver is reset first and filled only on success, so after any error it holds
// default values, not the previous driver.
int LoadDriver(std::string_view fileName, PrinterDriver& driver) {
  driver = PrinterDriver{};
  if (!libraryOpen) return kLibraryMissing;
  // Only a name of the library's directory is looked up; nothing is opened.
  auto it = library.find(drives::UpperName(fileName));
  if (fileName.empty() || fileName.size() > 12 || it == library.end()) return kDriverNotInLibrary;
  PrinterDriver loaded;
  if (!ParseDriver(it->second, loaded)) return kDriverDamaged;
  // Takes the directory's upper-case name, not the caller's spelling.
  loaded.fileName = it->first;
  loaded.loaded = 1;
  driver = loaded;
  return kOk;
}

}  // namespace printkit
