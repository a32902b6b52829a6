// The flat grooved text box and the raised 3-D panel box.
#include <algorithm>
#include <sstream>

#include "platform/video/vga.h"
#include "screen/panels.h"

namespace {

// Draws a box sized to its message. Both box functions measure the lines, paint the optional
// frame, the face and the edges, and finally write the text, so each layer covers the one before.
// They then empty the lines and reset the placement in the caller's own objects, so text and
// column must be set again for each box. The versions without arguments do this to sharedPanel and
// messageLines.
struct BoxGeometry {
  int lineCount = 0;
  int longest = 0;
  int half = 0;
  int anchor = 0;
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

BoxGeometry MeasureBox(const PanelParameters& p, const MessageLines& lines) {
  BoxGeometry g;
  // Lines count from index 1 up to the first empty one; the size test stops a full array at its
  // last element.
  while (g.lineCount + 1 < static_cast<int>(lines.size()) && !lines[g.lineCount + 1].empty()) {
    ++g.lineCount;
    g.longest = std::max(g.longest, static_cast<int>(lines[g.lineCount].size()));
  }
  g.half = g.longest / 2;
  // Column 0 means centred. With a longest line of 20, the box runs from 8 * 29 = 232 to 8 * 51 =
  // 408: the text and one blank on either side.
  if (p.boxColumn == 0) {
    g.x1 = 8 * (39 - g.half);
    g.x2 = 8 * (41 + g.half);
    g.anchor = 41;
  } else {
    g.x1 = 8 * p.boxColumn;
    g.x2 = 8 * (p.boxColumn + g.longest + 2);
    g.anchor = p.boxColumn + g.half + 2;
  }
  g.y1 = 16 * (p.boxRow - 1);
  g.y2 = 16 * (p.boxRow + g.lineCount - 1);
  return g;
}

void DrawFrame(const PanelParameters& p, const BoxGeometry& g) {
  if (p.frameWidth == 0) return;
  // The panel box reaches 13 pixels beyond its text area, so the frame shows for frameWidth pixels
  // around it.
  const int d = 13 + p.frameWidth;
  vga::FillRectangle(g.x1 - d, g.y1 - d, g.x2 + d, g.y2 + d, p.frameColour);
}

// Draws the lines, then empties them and resets the placement, so the next
// panel is centred unless its caller places it again.
void DrawLinesAndReset(PanelParameters& p, MessageLines& lines, const BoxGeometry& g) {
  for (int i = 1; i <= g.lineCount; ++i) {
    const int length = static_cast<int>(lines[i].size());
    // Uncentred lines share one left edge. With anchor 41 and half 10 that is column 31, while a
    // centred line of 6 characters starts at 38.
    int column = p.centreLines != 0 ? g.anchor - length / 2 : g.anchor - g.half;
    PutText(column, p.boxRow + i - 1, lines[i], p.textColour, p.faceColour);
  }
  for (int i = 1; i <= g.lineCount; ++i) lines[i].clear();
  p.centreLines = 0;
  p.boxColumn = 0;
}

}  // namespace

void ShowTextBox(PanelParameters& p, MessageLines& lines) {
  const BoxGeometry g = MeasureBox(p, lines);
  DrawFrame(p, g);
  vga::FillRectangle(g.x1 - 12, g.y1 - 12, g.x2 + 12, g.y2 + 12, p.faceColour);
  // Two rectangles one pixel apart, light and dark, give the groove.
  vga::Rectangle(g.x1 - 8, g.y1 - 8, g.x2 + 9, g.y2 + 9, p.lightColour);
  vga::Rectangle(g.x1 - 9, g.y1 - 9, g.x2 + 8, g.y2 + 8, p.darkColour);
  DrawLinesAndReset(p, lines, g);
}

void ShowPanelBox(PanelParameters& p, MessageLines& lines) {
  const BoxGeometry g = MeasureBox(p, lines);
  const int x1 = g.x1, x2 = g.x2, y1 = g.y1, y2 = g.y2;
  DrawFrame(p, g);
  vga::FillRectangle(x1 - 8, y1 - 8, x2 + 8, y2 + 8, p.faceColour);
  // Light bevel: left and top.
  vga::FillRectangle(x1 - 12, y1 - 12, x1 - 9, y2 + 12, p.lightColour);
  vga::FillRectangle(x1 - 8, y1 - 12, x2 + 12, y1 - 9, p.lightColour);
  vga::Line(x1 - 12, y1 - 12, x1 - 8, y1 - 8, p.faceColour);
  // Dark bevel: bottom and right.
  vga::FillRectangle(x1 - 8, y2 + 9, x2 + 12, y2 + 12, p.darkColour);
  vga::FillRectangle(x2 + 9, y1 - 8, x2 + 12, y2 + 8, p.darkColour);
  // Outline.
  vga::Line(x1 - 13, y1 - 12, x1 - 13, y2 + 12, p.edgeColour);
  vga::Line(x2 + 13, y1 - 12, x2 + 13, y2 + 12, p.edgeColour);
  vga::Line(x1 - 12, y1 - 13, x2 + 12, y1 - 13, p.edgeColour);
  vga::Line(x1 - 12, y2 + 13, x2 + 12, y2 + 13, p.edgeColour);
  // Corner steps where the two bevels meet.
  vga::Line(x1 - 11, y2 + 12, x1 - 8, y2 + 12, p.darkColour);
  vga::Line(x1 - 10, y2 + 11, x1 - 8, y2 + 11, p.darkColour);
  vga::PutPixel(x1 - 9, y2 + 10, p.darkColour);
  vga::Line(x2 + 12, y1 - 11, x2 + 12, y1 - 8, p.darkColour);
  vga::Line(x2 + 11, y1 - 10, x2 + 11, y1 - 8, p.darkColour);
  vga::PutPixel(x2 + 10, y1 - 9, p.darkColour);
  DrawLinesAndReset(p, lines, g);
}

void SetMessageLines(std::initializer_list<std::string> lines) {
  int i = 1;
  for (const std::string& line : lines) {
    // Keeps the last element free for the closing empty line; lines that do not fit are dropped.
    if (i >= static_cast<int>(messageLines.size()) - 1) break;
    messageLines[i++] = line;
  }
  // Ends the message here even if older, longer text still stands behind it.
  messageLines[i] = "";
}

std::vector<std::string> WrappedPanelLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    // Allows 52 characters before the indent: 48 plus a blank and a word of 3 just fit, a word of
    // 4 starts a new line. A longer word than 52 is not split but gets its own line.
    if (!line.empty() && line.size() + 1 + word.size() > 52) {
      lines.push_back("   " + line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back("   " + line);
  return lines;
}

void ShowTextBox() { ShowTextBox(sharedPanel, messageLines); }
void ShowPanelBox() { ShowPanelBox(sharedPanel, messageLines); }
