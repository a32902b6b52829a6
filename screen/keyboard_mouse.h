// Keyboard and mouse services of both programs, and the waits built on them.
#pragma once

#include <string>

// Key strings the programs compare against.
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kF1 = std::string("\0\x3b", 2);
inline const std::string kHome = std::string("\0\x47", 2);
inline const std::string kUp = std::string("\0\x48", 2);
inline const std::string kPgUp = std::string("\0\x49", 2);
inline const std::string kLeft = std::string("\0\x4b", 2);
inline const std::string kRight = std::string("\0\x4d", 2);
inline const std::string kEnd = std::string("\0\x4f", 2);
inline const std::string kDown = std::string("\0\x50", 2);
inline const std::string kPgDn = std::string("\0\x51", 2);
inline const std::string kDel = std::string("\0\x53", 2);

extern int mousePresent;  // 1 once DetectMouse found a driver
extern std::string key;   // the last key read by WaitKey or WaitKeyOrClick

// Scan codes of Alt + letter, indexed by the upper-case letter.
int AltLetterScanCode(char upperLetter);
std::string AltKey(char upperLetter);  // NUL + the scan code

std::string PollKey();
void FlushKeys();  // discards every key already typed
// Discards typed-ahead keys, then waits for one key; the mouse is not read.
void WaitKey(std::string& result);
// Waits for a key or a mouse click (a click gives Enter); result in `key`.
void WaitKeyOrClick();

void DetectMouse();
void ShowMousePointer();
void HideMousePointer();
void GetMousePosition(int& x, int& y);
void GetMouseButtons(int& state);
void SetMousePosition(int x, int y);

// The current drive: 0 = A:, 1 = B:, 2 = C: ...
int CurrentDrive();

// Upper-cases a key string (extended keys stay as they are).
std::string UpperKey(const std::string& k);
