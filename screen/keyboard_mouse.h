// Keyboard and mouse services of both programs, and the waits built on them.
#pragma once

#include <functional>
#include <string>

#include "platform/input/keys.h"

// Key strings the programs compare against.
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kF1 = keys::Extended(keys::kF1);
inline const std::string kHome = keys::Extended(keys::kHome);
inline const std::string kUp = keys::Extended(keys::kUp);
inline const std::string kPgUp = keys::Extended(keys::kPgUp);
inline const std::string kLeft = keys::Extended(keys::kLeft);
inline const std::string kRight = keys::Extended(keys::kRight);
inline const std::string kEnd = keys::Extended(keys::kEnd);
inline const std::string kDown = keys::Extended(keys::kDown);
inline const std::string kPgDn = keys::Extended(keys::kPgDn);
inline const std::string kDel = keys::Extended(keys::kDel);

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
// Waits (as WaitKey) for "Y" or "N" in either case and returns it in upper
// case; `key` holds the key as typed. Any other key first calls `otherKey`
// when one is given (to show a hint), then the wait goes on.
std::string WaitYesNo(const std::function<void()>& otherKey = {});

void DetectMouse();
void ShowMousePointer();
void HideMousePointer();
void GetMousePosition(int& x, int& y);
void GetMouseButtons(int& state);
void SetMousePosition(int x, int y);

// Upper-cases a key string (extended keys stay as they are).
std::string UpperKey(const std::string& k);
