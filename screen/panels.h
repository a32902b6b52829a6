// Screen set-up, colours, coloured text, message panels, push buttons and the
// screen image copy, shared by both programs.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Lines 1..25 of a panel (entry 0 unused); a panel shows the entries up to
// the first empty one.
using MessageLines = std::array<std::string, 26>;

struct PanelParameters {
  int boxRow = 1;
  int boxColumn = 0;     // 0 centres the panel
  int centreLines = 0;   // nonzero centres each line
  int textColour = 2;
  int faceColour = 6;
  int edgeColour = 2;
  int lightColour = 4;
  int darkColour = 11;
  int frameColour = 3;
  int frameWidth = 0;    // 0 = no frame
};

// The shared line list and panel parameters.
extern MessageLines messageLines;
extern PanelParameters sharedPanel;
inline int& boxRow = sharedPanel.boxRow;
inline int& boxColumn = sharedPanel.boxColumn;
inline int& centreLines = sharedPanel.centreLines;
inline int& textColour = sharedPanel.textColour;
inline int& faceColour = sharedPanel.faceColour;
inline int& edgeColour = sharedPanel.edgeColour;
inline int& lightColour = sharedPanel.lightColour;
inline int& darkColour = sharedPanel.darkColour;
inline int& frameColour = sharedPanel.frameColour;
inline int& frameWidth = sharedPanel.frameWidth;

// Fills messageLines 1.. with the lines and ends the list after them.
void SetMessageLines(std::initializer_list<std::string> lines);
// The words of a sentence (a reason, a hint) as panel lines of at most 52
// characters, each indented by three blanks.
std::vector<std::string> WrappedPanelLines(const std::string& text);

// The attribute behind the panels, and the fill of the screen with it from a
// pixel row down to the bottom.
constexpr int kPanelBackground = 3;
void FillBackground(int top = 0);

// A panel's text and face colours: the standard panel, the warning and the
// menu's own.
struct ColourPair {
  int text, face;
};
constexpr ColourPair kNormalColours = {2, 6};
constexpr ColourPair kWarningColours = {4, 1};
constexpr ColourPair kMenuColours = {0, 2};
// Sets the shared panel's text and face colours.
void SetColours(ColourPair colours);

void InitGraphicsScreen();
void DisplayOff();
void DisplayOn();
// Loads palette registers in the listed order, then the border colour.
struct PaletteEntry {
  int attribute, colourValue;
};
void SetPalettes(std::initializer_list<PaletteEntry> entries, int border);
void SetPanelPalette();
void SetPanelColours();
void NewPanelScreen();

// Draws text at a text cell; column advances by the text's length.
void PutText(int& column, int row, std::string_view text, int foreground, int background);
// Convenience for callers that do not need the advanced column.
void PutTextAt(int column, int row, std::string_view text, int foreground, int background);

// The two panel styles over the shared parameters and lines...
void ShowTextBox();
void ShowPanelBox();
// ...and over a parameter set and line list of the caller's own.
void ShowTextBox(PanelParameters& parameters, MessageLines& lines);
void ShowPanelBox(PanelParameters& parameters, MessageLines& lines);

// The one-line raised panel at a row that asks for a key, then the wait for a
// key or a click. The display is switched on before the wait.
void PressAnyKeyPanel(int row, const std::string& text = "press any key to continue");

void PressButton(int row, int column, std::string_view label, int dark, int light);
void ReleaseButton(int row, int column, std::string_view label, int dark, int light);
void NudgeLabel(int row, int column, std::string_view label);

// The whole screen image: planes 0..3 bytes 0..31999, then bytes
// 32000..39999 of all four planes in the fifth string.
struct ScreenImage {
  std::array<std::string, 5> parts;
};
void SaveScreenImage(ScreenImage& image);
void RestoreScreenImage(ScreenImage& image);

// A hint on the bottom row, in the warning colours.
void ShowHint(int column, std::string_view text);

// A text between double quotes, as the screens name a key, a file or a
// choice: Quoted("Y") is "\"Y\"".
inline std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The language's text output in a colour, at a cell (LOCATE, COLOR, PRINT;
// no line feed). In the graphics mode the cells get attribute 0 behind them.
void PrintAt(int row, int column, std::string_view text);
void SetTextColour(int foreground);
