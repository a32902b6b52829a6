// Writes the print program's two data files: PRINTERS.TXT, the list of
// printer models and their drivers, and PRINTDRV.LIB, the driver library
// (its format is described in platform/printer/printer_kit.h).
//   make_printer_files PRINTERS.TXT PRINTDRV.LIB
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Aggregate filled by position in Families, so the order of the fields matters. The colour flag
// drives just the C or BW column of the list; the driver itself learns of colour from a COLOUR=1
// line in body, so a colour driver needs both.
struct Driver {
  // At most 12 characters, the room WriteLibrary leaves before the offset in a directory entry.
  // PNGC1280.PRD fills it exactly, with no zero byte after it.
  const char* file;        // driver file name
  // Up to 14 characters fit between the resolution and colour columns; Line overwrites what runs
  // past them.
  const char* resolution;  // as the list shows it
  std::string body;        // the .PRD file
  bool colour = false;
};

// Builds the driver text as KEY=value lines ending in CR LF. Optional keys are left out at their
// default, so a caller that wants a late argument must pass the earlier defaults by hand.
std::string Body(const char* language, int xDpi, int yDpi, int width, int height, int left, int top,
                 int pageWidth = 0, int pageHeight = 0, int mode = -1, int compression = -1) {
  std::string b = "PRD=1\r\nLANGUAGE=" + std::string(language) + "\r\n";
  b += "XDPI=" + std::to_string(xDpi) + "\r\nYDPI=" + std::to_string(yDpi) + "\r\n";
  b += "WIDTH=" + std::to_string(width) + "\r\nHEIGHT=" + std::to_string(height) + "\r\n";
  b += "LEFT=" + std::to_string(left) + "\r\nTOP=" + std::to_string(top) + "\r\n";
  // Width and height of the page go out as a pair, decided by the width alone; zero means no page
  // size.
  if (pageWidth) b += "PAGEW=" + std::to_string(pageWidth) + "\r\nPAGEH=" + std::to_string(pageHeight) + "\r\n";
  // The default is -1 and not 0 because 0 is a real mode: EP9LO.PRD passes it and gets MODE=0.
  if (mode >= 0) b += "MODE=" + std::to_string(mode) + "\r\n";
  if (compression >= 0) b += "COMPRESSION=" + std::to_string(compression) + "\r\n";
  return b;
}

// A landscape page of PAGEW x PAGEH points on the nominal 300 dpi grid: the
// picture, at the print area's proportions (40 by 29), as large as fits
// inside 10 mm margins above a 5 mm band for the footer line, centred.
std::string LandscapePage(const char* language, int pageWidth, int pageHeight, bool colour) {
  // In dots of the 300 dpi grid the margin is about 118.1 and the footer band about 59.1. They
  // stay fractional here, and rounding waits for the final figures.
  constexpr double kDpi = 300, kMargin = 10 / 25.4 * kDpi, kFooter = 5 / 25.4 * kDpi;
  // Points are 1/72 inch, so an A4 page of 842 x 595 becomes about 3508.3 x 2479.2 dots, and
  // Letter, 792 x 612, becomes 3300 x 2550.
  double paperWidth = pageWidth / 72.0 * kDpi, paperHeight = pageHeight / 72.0 * kDpi;
  double roomWidth = paperWidth - 2 * kMargin, roomHeight = paperHeight - 2 * kMargin - kFooter;
  // The tighter side decides. On A4 the room is about 3272.1 x 2183.9, and the height allows
  // 3012.3, so width is 3012. On Letter the height would allow 3110.0 but the room is 3063.8 wide,
  // so width is 3063. Truncating keeps the picture from growing past the room sideways.
  int width = static_cast<int>(std::min(roomWidth, roomHeight * 40 / 29));
  // Height follows from the truncated width, to hold the 40 by 29 shape: 3012 gives 2183.7,
  // rounded to 2184, and 3063 gives 2221. Rounding up can pass the room by a fraction of a dot, as
  // it does on A4.
  int height = static_cast<int>(std::lround(29.0 * width / 40));
  int left = static_cast<int>(std::lround((paperWidth - width) / 2));
  // Centres within the room above the footer band, not on the whole sheet, so the picture sits a
  // little high: top is 118 on A4 and 135 on Letter.
  int top = static_cast<int>(std::lround(kMargin + (roomHeight - height) / 2));
  std::string b = Body(language, 300, 300, width, height, left, top, pageWidth, pageHeight);
  if (colour) b += "COLOUR=1\r\n";
  return b;
}

// Families of drivers a model can use, in the order the list shows them.
std::map<std::string, std::vector<Driver>> Families() {
  // The keys are the names that Makers joins with '+'. The order inside a vector is the order of a
  // model's lines in the list, while the map's sorted keys set the order of the drivers in the
  // library.
  std::map<std::string, std::vector<Driver>> f;
  // PostScript and PDF: landscape pages (A4 842 x 595, Letter 792 x 612
  // points) that the picture fills; the PDFC drivers print in colour.
  f["PS"] = {{"PSLTR.PRD", "Letter page", LandscapePage("POSTSCRIPT", 792, 612, false)},
             {"PSA4.PRD", "A4 page", LandscapePage("POSTSCRIPT", 842, 595, false)}};
  f["PDF"] = {{"PDFLTR.PRD", "Letter page", LandscapePage("PDF", 792, 612, false)},
              {"PDFA4.PRD", "A4 page", LandscapePage("PDF", 842, 595, false)}};
  f["PDFC"] = {{"PDFCLTR.PRD", "Letter page", LandscapePage("PDF", 792, 612, true), true},
               {"PDFCA4.PRD", "A4 page", LandscapePage("PDF", 842, 595, true), true}};
  // PCL: 7.8 inches, the logical page width of A4, so Letter and A4 both
  // fit. The PCL drivers send plain rows, which every LaserJet reads (and
  // what a choice stored before the compact drivers came still gets); the
  // PCLC drivers, listed for PCL 5 printers, send each row in PackBits runs
  // or as a delta row, whichever is shorter.
  f["PCL"] = {{"PCL75.PRD", "75 x 75", Body("PCL", 75, 75, 585, 750, 0, 37)},
              {"PCL100.PRD", "100 x 100", Body("PCL", 100, 100, 780, 1000, 0, 50)},
              {"PCL150.PRD", "150 x 150", Body("PCL", 150, 150, 1170, 1500, 0, 75)},
              {"PCL300.PRD", "300 x 300", Body("PCL", 300, 300, 2340, 3000, 0, 150)}};
  // Same geometry as the PCL family. The two zeros and the -1 skip page size and mode so that the
  // final 3 lands in compression; COMPRESSION=3 is the sole difference between the bodies. At 300
  // dpi, 7.8 inches make 2340 dots.
  f["PCLC"] = {{"PCLC75.PRD", "75 x 75", Body("PCL", 75, 75, 585, 750, 0, 37, 0, 0, -1, 3)},
               {"PCLC100.PRD", "100 x 100", Body("PCL", 100, 100, 780, 1000, 0, 50, 0, 0, -1, 3)},
               {"PCLC150.PRD", "150 x 150", Body("PCL", 150, 150, 1170, 1500, 0, 75, 0, 0, -1, 3)},
               {"PCLC300.PRD", "300 x 300", Body("PCL", 300, 300, 2340, 3000, 0, 150, 0, 0, -1, 3)}};
  // Pictures at the print area's proportions (40 by 29), noted as 96 and
  // 192 pixels an inch.
  f["PNG"] = {{"PNG1280.PRD", "1280 x 928", Body("PNG", 96, 96, 1280, 928, 0, 0)},
              {"PNG2560.PRD", "2560 x 1856", Body("PNG", 192, 192, 2560, 1856, 0, 0)}};
  // Body has no colour argument, so the COLOUR line is appended here, as LandscapePage does for
  // PDFC, and the flag after it is set to match.
  f["PNGC"] = {{"PNGC1280.PRD", "1280 x 928", Body("PNG", 96, 96, 1280, 928, 0, 0) + "COLOUR=1\r\n", true}};
  // ESC/P: an 8 inch line; 9-pin bands of 8/72 inch, 24-pin of 24/180 inch.
  f["ESCP9"] = {{"EP9LO.PRD", "60 x 72", Body("ESCP9", 60, 72, 480, 600, 0, 0, 0, 0, 0)},
                {"EP9MED.PRD", "120 x 72", Body("ESCP9", 120, 72, 960, 1200, 0, 0, 0, 0, 1)},
                {"EP9HI.PRD", "240 x 72", Body("ESCP9", 240, 72, 1920, 2400, 0, 0, 0, 0, 3)}};
  // Width is the 8 inch line times the horizontal dpi: 8 x 90 = 720, 8 x 180 = 1440, 8 x 360 =
  // 2880. The last argument is the mode, after two zeros that leave the page size out.
  f["ESCP24"] = {{"EP24LO.PRD", "90 x 180", Body("ESCP24", 90, 180, 720, 900, 0, 0, 0, 0, 38)},
                 {"EP24MED.PRD", "180 x 180", Body("ESCP24", 180, 180, 1440, 1800, 0, 0, 0, 0, 39)},
                 {"EP24HI.PRD", "360 x 180", Body("ESCP24", 360, 180, 2880, 3600, 0, 0, 0, 0, 40)}};
  return f;
}

// One heading in the list with the models under it.
struct Maker {
  const char* name;
  // The second string names one or more keys of Families joined by '+', without spaces. Each model
  // takes one list line per driver of those families, so "PCLC+PS" costs 4 + 2 = 6 lines of the
  // limited room.
  std::vector<std::pair<const char*, const char*>> models;  // model, families ("PCLC+PS")
};

// The choices for this computer, at the top of the list: files to keep,
// send or paste, and any printer CUPS knows (PDF and PostScript).
const std::vector<std::pair<const char*, const char*>> kDesktop = {
    {"PDF document (A4)", "PDFA4.PRD"},
    {"PDF document (Letter)", "PDFLTR.PRD"},
    {"PDF document in colour (A4)", "PDFCA4.PRD"},
    {"PDF document in colour (Letter)", "PDFCLTR.PRD"},
    {"PostScript document (A4)", "PSA4.PRD"},
    {"PostScript document (Letter)", "PSLTR.PRD"},
    {"PNG picture of the graph", "PNG1280.PRD"},
    {"PNG picture, large", "PNG2560.PRD"},
    {"PNG picture in colour", "PNGC1280.PRD"}};

// The table is built on the first call and returned by reference. Its order is the order of the
// list, and each new model counts against kLastSelectable.
const std::vector<Maker>& Makers() {
  static const std::vector<Maker> kMakers = {
      {"Hewlett Packard",
       {{"LaserJet/DesketJet - All Models", "PCL"}, {"LaserJet Series II", "PCL"}, {"LaserJet IIP", "PCL"},
        {"LaserJet III", "PCLC"}, {"LaserJet IIID", "PCLC"}, {"LaserJet IIIP", "PCLC"},
        {"LaserJet IIISi", "PCLC+PS"}, {"LaserJet 4", "PCLC"}, {"LaserJet 4L", "PCLC"}, {"LaserJet 4P", "PCLC"},
        {"LaserJet 4M", "PCLC+PS"}, {"LaserJet 4Si MX", "PCLC+PS"}, {"LaserJet 5", "PCLC"},
        {"LaserJet 5L", "PCLC"}, {"LaserJet 5M", "PCLC+PS"}, {"LaserJet 6P", "PCLC"}, {"LaserJet 2100", "PCLC"},
        {"DeskJet 500", "PCLC"}, {"DeskJet 510", "PCLC"}, {"DeskJet 520", "PCLC"}, {"DeskJet 550C", "PCLC"},
        {"DeskJet 560C", "PCLC"}, {"DeskJet 660C", "PCLC"}, {"DeskJet 690C", "PCLC"}, {"DeskJet 850C", "PCLC"}}},
      {"Epson",
       {{"FX-80", "ESCP9"}, {"FX-85", "ESCP9"}, {"FX-86e", "ESCP9"}, {"FX-286e", "ESCP9"}, {"FX-850", "ESCP9"},
        {"FX-870", "ESCP9"}, {"FX-1050", "ESCP9"}, {"FX-1170", "ESCP9"}, {"LX-80", "ESCP9"}, {"LX-86", "ESCP9"},
        {"LX-300", "ESCP9"}, {"LX-800", "ESCP9"}, {"LX-810", "ESCP9"}, {"MX-80", "ESCP9"}, {"RX-80", "ESCP9"},
        {"LQ-500", "ESCP24"}, {"LQ-510", "ESCP24"}, {"LQ-550", "ESCP24"}, {"LQ-570", "ESCP24"},
        {"LQ-800", "ESCP24"}, {"LQ-850", "ESCP24"}, {"LQ-870", "ESCP24"}, {"LQ-1050", "ESCP24"},
        {"LQ-1170", "ESCP24"}, {"LQ-2550", "ESCP24"}, {"ActionPrinter 5000", "ESCP24"},
        {"ActionLaser 1000", "PCLC"}, {"EPL-5200", "PCLC"}}},
      {"Apple", {{"LaserWriter Plus", "PS"}, {"LaserWriter II NT", "PS"}, {"LaserWriter II NTX", "PS"},
                 {"Personal LaserWriter NTR", "PS"}, {"LaserWriter Pro 630", "PS"}, {"LaserWriter 16/600 PS", "PS"}}},
      {"Brother",
       {{"HL-4", "PCLC"}, {"HL-6", "PCLC"}, {"HL-8", "PCLC"}, {"HL-10h", "PCLC+PS"}, {"HL-630", "PCLC"},
        {"HL-660", "PCLC"}, {"HL-720", "PCLC"}, {"HL-760", "PCLC"}, {"M-1309", "ESCP9"}, {"M-1324", "ESCP24"},
        {"M-1724L", "ESCP24"}, {"M-1824L", "ESCP24"}}},
      {"Canon", {{"BJ-10e", "ESCP24"}, {"BJ-200", "ESCP24"}, {"BJ-300", "ESCP24"}, {"BJ-330", "ESCP24"},
                 {"LBP-4", "PCLC"}, {"LBP-8 II", "PCL"}, {"LBP-8 III", "PCLC"}, {"LBP-4 Plus", "PCLC"}}},
      {"Citizen", {{"120D", "ESCP9"}, {"180D", "ESCP9"}, {"200GX", "ESCP9"}, {"Swift 9", "ESCP9"},
                   {"Swift 24", "ESCP24"}, {"Swift 24e", "ESCP24"}, {"Swift 200", "ESCP24"},
                   {"GSX-140", "ESCP24"}, {"GSX-145", "ESCP24"}}},
      {"Digital Equipment", {{"DEClaser 1150", "PS"}, {"DEClaser 2150", "PS"}, {"DEClaser 3250", "PS"}}},
      {"Fujitsu", {{"DL-1100", "ESCP24"}, {"DL-1150", "ESCP24"}, {"DL-3400", "ESCP24"}, {"DL-3600", "ESCP24"},
                   {"DL-4400", "ESCP24"}, {"DL-4600", "ESCP24"}}},
      {"IBM", {{"LaserPrinter 4019", "PCLC+PS"}, {"LaserPrinter 4029", "PCLC+PS"}, {"LaserPrinter 4039", "PCLC"}}},
      {"Kyocera", {{"F-800", "PCLC"}, {"F-1000", "PCLC"}, {"FS-400", "PCLC"}, {"FS-600", "PCLC"}, {"FS-800", "PCLC"},
                   {"FS-1000", "PCLC"}, {"FS-1600", "PCLC+PS"}, {"FS-1700", "PCLC+PS"}, {"FS-3400", "PCLC"}}},
      {"Lexmark", {{"Optra E", "PCLC"}, {"Optra R", "PCLC+PS"}, {"Optra S", "PCLC+PS"}, {"Optra Lx", "PCLC+PS"}}},
      {"Mannesmann Tally", {{"MT-81", "ESCP9"}, {"MT-82", "ESCP9"}, {"MT-130/24", "ESCP24"}, {"MT-150/24", "ESCP24"}}},
      {"NEC", {{"Pinwriter P2200", "ESCP24"}, {"Pinwriter P3200", "ESCP24"}, {"Pinwriter P5200", "ESCP24"},
               {"Pinwriter P6200", "ESCP24"}, {"Pinwriter P7200", "ESCP24"}, {"Silentwriter 95", "PS"},
               {"Silentwriter2 90", "PS"}, {"SuperScript 610", "PCLC"}}},
      {"Okidata", {{"Microline 182", "ESCP9"}, {"Microline 183", "ESCP9"}, {"Microline 192", "ESCP9"},
                   {"Microline 193", "ESCP9"}, {"Microline 320", "ESCP9"}, {"Microline 321", "ESCP9"},
                   {"Microline 390", "ESCP24"}, {"Microline 391", "ESCP24"}, {"Microline 590", "ESCP24"},
                   {"OL400", "PCLC"}, {"OL400e", "PCLC"}, {"OL810", "PCLC"}, {"OL830", "PS"}}},
      {"Panasonic", {{"KX-P1080i", "ESCP9"}, {"KX-P1091i", "ESCP9"}, {"KX-P1180", "ESCP9"},
                     {"KX-P1191", "ESCP9"}, {"KX-P1592", "ESCP9"}, {"KX-P1123", "ESCP24"},
                     {"KX-P1124", "ESCP24"}, {"KX-P1124i", "ESCP24"}, {"KX-P1624", "ESCP24"},
                     {"KX-P2123", "ESCP24"}, {"KX-P2180", "ESCP24"}, {"KX-P4410", "PCLC"}, {"KX-P4420", "PCLC"},
                     {"KX-P4430", "PCLC"}, {"KX-P4450i", "PCLC"}}},
      {"PDF document", {{"PDF file or PDF printer", "PDF+PDFC"}}},
      {"QMS", {{"PS-410", "PS"}, {"PS-810", "PS"}, {"PS-820", "PS"}, {"PS-2000", "PS"}, {"860", "PS"}}},
      {"Seikosha", {{"SP-1000", "ESCP9"}, {"SP-2000", "ESCP9"}, {"SL-80", "ESCP24"}, {"SL-90", "ESCP24"}}},
      {"Sharp", {{"JX-9500", "PCLC"}}},
      {"Star Micronics", {{"Gemini 10X", "ESCP9"}, {"SG-10", "ESCP9"}, {"SG-15", "ESCP9"}, {"NX-1000", "ESCP9"},
                          {"NX-1001", "ESCP9"}, {"NX-1020", "ESCP9"}, {"NX-2410", "ESCP24"},
                          {"NX-2420", "ESCP24"}, {"NX-2430", "ESCP24"}, {"NX-2480", "ESCP24"},
                          {"XB-2410", "ESCP24"}, {"LaserPrinter 4", "PCLC"}}},
      {"Texas Instruments", {{"microLaser PS17", "PS"}, {"microLaser PS35", "PS"},
                             {"microLaser Pro 600", "PCLC+PS"}}},
      {"Toshiba", {{"P321SL", "ESCP24"}, {"P341SL", "ESCP24"}, {"P351SX", "ESCP24"}, {"PageLaser 6", "PCLC"}}},
      {"Xerox", {{"4045", "PCLC"}, {"DocuPrint 4508", "PCLC+PS"}}},
      {"Compatible printers",
       {{"any PCL 5 laser or ink jet", "PCLC"}, {"any PostScript printer", "PS"},
        {"any Epson compatible 9-pin", "ESCP9"}, {"any Epson compatible 24-pin", "ESCP24"}}},
  };
  return kMakers;
}

// One 69-character line of the list: model from character 1, driver name
// from 39, resolution from 54, black and white or colour from 68.
std::string Line(const std::string& model, const std::string& driver = "", const std::string& resolution = "",
                 const std::string& colour = "") {
  // Starts from 69 blanks and overwrites fields in place, so a short field keeps its padding. The
  // model is cut to 37 characters to leave a blank before the driver column.
  std::string line(69, ' ');
  line.replace(0, std::min<std::size_t>(model.size(), 37), model.substr(0, 37));
  line.replace(38, driver.size(), driver);
  line.replace(53, resolution.size(), resolution);
  line.replace(67, colour.size(), colour);
  // A colour text longer than the two columns left makes the line grow: the heading "B&W/C" brings
  // it to 72 characters. This cut restores the fixed width.
  return line.substr(0, 69);
}

// A line of free text, not selectable.
std::string Text(const std::string& text) {
  // Cuts long text and pads short text, so the result has 69 characters like those from Line.
  std::string line = text.substr(0, 69);
  line.resize(69, ' ');
  return line;
}

// Total of records, the end marker included. Each is 69 characters plus CR LF, 71 bytes, so the
// file is 922 x 71 = 65462 bytes long and record n starts at byte (n - 1) x 71.
constexpr int kRecords = 922;
// No maker's block may reach past this record. Records 908 to 921 are therefore blank, and 922
// holds the end marker.
constexpr int kLastSelectable = 907;

// Collects the whole list in memory before opening the file, so a list that does not fit leaves an
// existing file untouched.
bool WriteList(const char* path, const std::map<std::string, std::vector<Driver>>& families) {
  std::vector<std::string> lines;
  // Records 1 to 6 lie under the list's own title and headings.
  lines.push_back(Text("SCALEPAD printer drivers"));
  lines.push_back(Line(""));
  lines.push_back(Text("            Please select the appropriate driver for your printer"));
  lines.push_back(Line(""));
  lines.push_back(Line("Printer Model", "Driver Name", "Resolution", "B&W/C"));
  lines.push_back(Line(""));
  // Record 7 heads the list's window; record 8, the first line highlighted,
  // is the first desktop choice.
  lines.push_back(Line("This computer"));
  // Looks each file name up through the families to get its resolution and colour. The names must
  // be unique across families, or a choice would appear twice; a name found nowhere adds no line.
  // The nine choices fill records 8 to 16, so adding one moves every maker down.
  for (const auto& [what, file] : kDesktop)
    for (const auto& [name, family] : families)
      for (const Driver& d : family)
        if (std::string(d.file) == file)
          lines.push_back(Line(std::string("  ") + what, d.file, d.resolution, d.colour ? "C" : "BW"));
  lines.push_back(Line(""));
  for (const Maker& maker : Makers()) {
    // Each maker is gathered apart first, so that its heading, models and closing blank line are
    // tested for room as one piece.
    std::vector<std::string> block = {Line(maker.name)};
    for (const auto& [model, familyNames] : maker.models) {
      std::string names = familyNames;
      std::size_t start = 0;
      // Splits the family names at '+'. For "PCLC+PS" the first pass takes 4 characters from 0,
      // the next starts at 5, finds no '+' and takes the rest, then leaves the loop.
      while (start <= names.size()) {
        std::size_t plus = names.find('+', start);
        std::string family = names.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        // A misspelt family makes at() throw std::out_of_range, which nothing here catches, so a
        // bad table stops the program instead of losing lines.
        for (const Driver& d : families.at(family))
          block.push_back(Line(std::string("  ") + model, d.file, d.resolution, d.colour ? "C" : "BW"));
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    }
    block.push_back(Line(""));
    // Ending exactly on record 907 is still allowed.
    if (lines.size() + block.size() > kLastSelectable) {
      std::fprintf(stderr, "the list of %s does not fit\n", maker.name);
      return false;
    }
    lines.insert(lines.end(), block.begin(), block.end());
  }
  while (lines.size() < kRecords - 1) lines.push_back(Line(""));
  lines.push_back(Text("                            -- end of the list --"));

  // Binary mode keeps the line ends as written; text mode on Windows would add another CR and
  // break the 71-byte records.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
  return static_cast<bool>(out);
}

// Stores the low count bytes of value, lowest first: 0x0123 with count 2 gives 23 01. It
// overwrites bytes that must already exist, since the index is not checked, and count may be at
// most 4 for a 32-bit value.
void PutLittle(std::string& out, std::size_t at, unsigned value, int count) {
  for (int i = 0; i < count; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Layout: a 16-byte signature, a 2-byte count, one 32-byte entry per driver, then the bodies end
// to end. With the present 23 drivers the directory ends at 18 + 32 x 23 = 754, where the first
// body starts.
bool WriteLibrary(const char* path, const std::map<std::string, std::vector<Driver>>& families) {
  // These point into the caller's map, which has to stay unchanged while they are in use.
  std::vector<const Driver*> drivers;
  for (const auto& [name, family] : families)
    for (const Driver& d : family) drivers.push_back(&d);
  std::string out = "SCALEPAD PRDLIB1";
  // Reserves the whole directory before any body is added, so offsets are final when written. The
  // zero fill also pads short names and the last 12 bytes of each entry.
  out.resize(18 + 32 * drivers.size(), '\0');
  PutLittle(out, 16, static_cast<unsigned>(drivers.size()), 2);
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    std::size_t entry = 18 + 32 * i;
    std::string name = drivers[i]->file;
    // Replaces as many characters as it inserts, so nothing behind the name shifts.
    out.replace(entry, name.size(), name);
    // Must come before the body is appended: the current size is the place where the body will
    // begin, counted from the start of the file.
    PutLittle(out, entry + 12, static_cast<unsigned>(out.size()), 4);
    PutLittle(out, entry + 16, static_cast<unsigned>(drivers[i]->body.size()), 4);
    out += drivers[i]->body;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // Writes the string by its length, so the zero bytes in the directory do not end the output
  // early.
  file << out;
  return static_cast<bool>(file);
}

}  // namespace

// Exit codes are 2 for wrong usage, 1 when a file could not be made and 0 on success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_printer_files PRINTERS.TXT PRINTDRV.LIB\n");
    return 2;
  }
  // Both files are made from this one map, which keeps the driver names in the list in step with
  // those in the library.
  auto families = Families();
  // The list goes first, and if it fails the library is not attempted. If the library fails, the
  // new list is already on disk.
  if (!WriteList(argv[1], families) || !WriteLibrary(argv[2], families)) {
    std::fprintf(stderr, "make_printer_files: could not write the files\n");
    return 1;
  }
  return 0;
}
