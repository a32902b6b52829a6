// PostScript level 2 and PDF 1.4 pages: the picture as a 1-bit DeviceGray
// image at its own pixel grid, scaled onto the paper by the page's matrix;
// run-length and base-85 coded in PostScript, deflated in PDF.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/printer_kit_internal.h"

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

// Image rows packed 8 pixels a byte, bit 7 first, 1 = paper (DeviceGray
// with the default decode), each row padded to whole bytes with paper.
std::string PackedRows(const Bitmap& picture) {
  int rowBytes = (picture.width + 7) / 8;
  std::string out(static_cast<std::size_t>(rowBytes) * picture.height, '\0');
  for (int y = 0; y < picture.height; ++y)
    for (int b = 0; b < rowBytes; ++b) {
      unsigned value = 0;
      for (int bit = 0; bit < 8; ++bit) {
        int x = b * 8 + bit;
        bool white = x >= picture.width || !picture.At(x, y);
        value = value << 1 | (white ? 1u : 0u);
      }
      out[static_cast<std::size_t>(y) * rowBytes + b] = static_cast<char>(value);
    }
  return out;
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
  out += "%%BeginSetup\n";
  out += "<< /PageSize [" + w + " " + h + "] >> setpagedevice\n";
  out += "%%EndSetup\n";
  out += "%%Page: 1 1\n";
  for (const PlacedImage& image : page.images) {
    Placement p = Place(page, image);
    std::string iw = std::to_string(image.picture.width), ih = std::to_string(image.picture.height);
    out += "gsave\n";
    out += "/ImageData currentfile /ASCII85Decode filter def\n";
    out += Decimal(p.x) + " " + Decimal(p.y) + " translate\n";
    out += Decimal(p.width) + " " + Decimal(p.height) + " scale\n";
    out += "/DeviceGray setcolorspace\n";
    out += "<< /ImageType 1 /Width " + iw + " /Height " + ih + " /BitsPerComponent 1\n";
    out += "   /Decode [0 1] /ImageMatrix [" + iw + " 0 0 -" + ih + " 0 " + ih + "]\n";
    // The procedure reads the data that follows it and then the rest of the
    // filter up to "~>", so that the interpreter goes on after the data.
    out += "   /DataSource ImageData /RunLengthDecode filter >>\n";
    out += "{ image ImageData flushfile } exec\n";
    out += Ascii85(PackBits(PackedRows(image.picture)) + '\x80');
    out += "\ngrestore\n";
  }
  out += "showpage\n";
  out += "%%Trailer\n";
  out += "%%EOF\n";
  return out;
}

std::string EncodePdf(const Page& page) {
  const PrinterDriver& d = page.driver;
  // Objects: 1 catalog, 2 page tree, 3 page, 4 contents, 5.. one per image.
  std::vector<std::string> objects;
  std::string content, xobjects;
  std::vector<std::string> images;
  for (std::size_t i = 0; i < page.images.size(); ++i) {
    const PlacedImage& image = page.images[i];
    Placement p = Place(page, image);
    std::string name = "/Im" + std::to_string(i);
    content += "q " + Decimal(p.width) + " 0 0 " + Decimal(p.height) + " " + Decimal(p.x) + " " +
               Decimal(p.y) + " cm " + name + " Do Q\n";
    xobjects += name + " " + std::to_string(5 + i) + " 0 R ";
    std::string data = Deflate(PackedRows(image.picture));
    std::string filter = " /Filter /FlateDecode";
    if (data.empty()) {
      data = PackedRows(image.picture);
      filter.clear();
    }
    images.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.picture.width) +
                     " /Height " + std::to_string(image.picture.height) +
                     " /ColorSpace /DeviceGray /BitsPerComponent 1" + filter + " /Length " +
                     std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  }
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(d.pageWidth) + " " +
                    std::to_string(d.pageHeight) + "] /Resources << /XObject << " + xobjects +
                    ">> >> /Contents 4 0 R >>");
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  for (auto& image : images) objects.push_back(std::move(image));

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
