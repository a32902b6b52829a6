// PostScript level 2 and PDF 1.4 pages: the picture as filled rectangles,
// one for each run of pixels of one ink (runs of equal rows joined), on the
// paper where the driver puts it, and the footer line under it in Helvetica.
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/printer/printer_kit_internal.h"

namespace printkit::internal {
namespace {

// Where an image lands on the paper, in points from the paper's bottom left.
struct Placement {
  double x, y, width, height;
};

Placement Place(const Page& page, const PlacedImage& image) {
  const PrinterDriver& d = page.driver;
  double dot = 72.0 / d.xDpi;
  Placement p;
  p.width = image.width * dot;
  p.height = image.height * dot;
  p.x = d.left * dot;
  double fromTop = d.top * 72.0 / d.yDpi + image.down * dot;
  p.y = d.pageHeight - fromTop - p.height;
  return p;
}

// A rectangle of picture pixels, counted from the picture's top left.
struct Mark {
  int x, y, width, height;
};

// The picture's ink as rectangles, by ink number: each run of one ink in a
// row, extended downwards while the rows below have the same run.
std::map<int, std::vector<Mark>> Marks(const Bitmap& picture) {
  std::map<int, std::vector<Mark>> marks;
  // Runs still growing, by (x, width, ink): the mark they extend.
  std::map<std::tuple<int, int, int>, std::size_t> open, next;
  std::vector<std::pair<int, Mark>> all;
  for (int y = 0; y < picture.height; ++y) {
    next.clear();
    for (int x = 0; x < picture.width;) {
      int ink = picture.Ink(x, y);
      int end = x + 1;
      while (end < picture.width && picture.Ink(end, y) == ink) ++end;
      if (ink != 0) {
        auto key = std::make_tuple(x, end - x, ink);
        auto it = open.find(key);
        if (it != open.end()) {
          ++all[it->second].second.height;
          next[key] = it->second;
        } else {
          next[key] = all.size();
          all.push_back({ink, Mark{x, y, end - x, 1}});
        }
      }
      x = end;
    }
    open.swap(next);
  }
  for (const auto& [ink, mark] : all) marks[ink].push_back(mark);
  return marks;
}

std::string ColourOf(const Rgb& c) {
  return Decimal(c.red / 255.0) + " " + Decimal(c.green / 255.0) + " " + Decimal(c.blue / 255.0);
}

// The footer as a string literal of PostScript and PDF alike, Latin-1.
std::string StringLiteral(const std::string& cp437) {
  std::string out = "(";
  for (unsigned char c : Latin1(cp437)) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

constexpr double kFooterSize = 8;         // points
constexpr double kFooterGap = 72 * 4 / 25.4;  // baseline 4 mm below the picture

// The footer's baseline start: under the lowest picture, at its left edge.
bool FooterAt(const Page& page, double& x, double& y) {
  if (page.footer.empty() || page.images.empty()) return false;
  Placement last = Place(page, page.images.back());
  x = last.x;
  y = last.y - kFooterGap;
  return true;
}

}  // namespace

std::string EncodePostScript(const Page& page) {
  const PrinterDriver& d = page.driver;
  std::string w = std::to_string(d.pageWidth), h = std::to_string(d.pageHeight);
  std::string out;
  out += "%!PS-Adobe-3.0\n";
  out += "%%Creator: SCALEPAD printer kit\n";
  out += "%%Title: SCALEPAD graph\n";
  out += "%%LanguageLevel: 2\n";
  out += "%%Pages: 1\n";
  out += "%%DocumentMedia: Plain " + w + " " + h + " 0 () ()\n";
  out += "%%EndComments\n";
  out += "%%BeginProlog\n";
  // x y width height r: a rectangle added to the path.
  out += "/r { 4 2 roll moveto exch dup 0 rlineto exch 0 exch rlineto neg 0 rlineto closepath } bind def\n";
  out += "%%EndProlog\n";
  out += "%%BeginSetup\n";
  out += "<< /PageSize [" + w + " " + h + "] >> setpagedevice\n";
  out += "%%EndSetup\n";
  out += "%%Page: 1 1\n";
  for (const PlacedImage& image : page.images) {
    Placement p = Place(page, image);
    out += "gsave\n";
    // Picture pixels, top down.
    out += Decimal(p.x) + " " + Decimal(p.y + p.height) + " translate\n";
    out += Decimal(p.width / image.picture.width) + " " + Decimal(-p.height / image.picture.height) + " scale\n";
    for (const auto& [ink, marks] : Marks(image.picture)) {
      out += ColourOf(page.inks[static_cast<std::size_t>(ink)]) + " setrgbcolor\n";
      // Paths are filled in parts that any printer's path can hold.
      for (std::size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        out += std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.width) + " " +
               std::to_string(m.height) + " r";
        bool last = i + 1 == marks.size() || (i + 1) % 300 == 0;
        out += last ? "\nfill\n" : (i + 1) % 8 == 0 ? "\n" : " ";
      }
    }
    out += "grestore\n";
  }
  double x = 0, y = 0;
  if (FooterAt(page, x, y)) {
    out += "/Helvetica findfont dup length dict begin\n";
    out += "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n";
    // ISO Latin-1 as PostScript has it, but with a hyphen (not a minus) for "-".
    out += "  /Encoding ISOLatin1Encoding 256 array copy dup 45 /hyphen put def currentdict end\n";
    out += "/Helvetica-Latin1 exch definefont " + Decimal(kFooterSize) + " scalefont setfont\n";
    out += "0 setgray " + Decimal(x) + " " + Decimal(y) + " moveto " + StringLiteral(page.footer) + " show\n";
  }
  out += "showpage\n";
  out += "%%Trailer\n";
  out += "%%EOF\n";
  return out;
}

std::string EncodePdf(const Page& page) {
  const PrinterDriver& d = page.driver;
  // Objects: 1 catalog, 2 page tree, 3 page, 4 contents, 5 the font.
  std::string content;
  for (const PlacedImage& image : page.images) {
    Placement p = Place(page, image);
    // Picture pixels, top down; one path a colour, so that touching
    // rectangles show no seam where a viewer smooths edges.
    content += "q " + Decimal(p.width / image.picture.width) + " 0 0 " +
               Decimal(-p.height / image.picture.height) + " " + Decimal(p.x) + " " + Decimal(p.y + p.height) +
               " cm\n";
    for (const auto& [ink, marks] : Marks(image.picture)) {
      content += ColourOf(page.inks[static_cast<std::size_t>(ink)]) + " rg\n";
      for (std::size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        content += std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.width) + " " +
                   std::to_string(m.height) + " re";
        content += (i + 1) % 8 == 0 ? "\n" : " ";
      }
      content += "f\n";
    }
    content += "Q\n";
  }
  double x = 0, y = 0;
  if (FooterAt(page, x, y))
    content += "BT 0 g /F1 " + Decimal(kFooterSize) + " Tf " + Decimal(x) + " " + Decimal(y) + " Td " +
               StringLiteral(page.footer) + " Tj ET\n";
  std::string data = Deflate(content);
  std::string filter = " /Filter /FlateDecode";
  if (data.empty()) {
    data = content;
    filter.clear();
  }

  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(d.pageWidth) + " " +
                    std::to_string(d.pageHeight) + "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  objects.push_back("<<" + filter + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                    "\nendstream");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\n";
  out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace printkit::internal
