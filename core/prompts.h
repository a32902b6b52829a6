// Text entry field, button choices and the file probe.
#pragma once

#include <string>

// How the underscore field reads its keys, combined with |. The last two
// serve the table editor's cells.
enum FieldFlags : unsigned {
  kAnyText = 0,
  kDigitsOnly = 1,  // any other character is ignored
  // `initialKey` is handled before the first key typed, and any extended key
  // (an arrow, F1 ...) also ends the input, so that the editor moves on.
  kStartWithKey = 2,
  kFinishWhenFull = 4,  // the input ends once the field is full
};

// The underscore field. Returns the entered text; `key` holds Enter or the
// extended key that ended the input.
std::string EditField(int row, int column, int maxLength, int foreground, int background,
                      unsigned flags = kAnyText, const std::string& initialKey = "");

enum class ChoiceInstance { DailyQuestion, ProfileConfirmation, RemoveMark, DriveChoice };
// Returns the chosen letter in upper case ("Y", "N", "L", "A", "B") or Esc.
std::string ChoicePrompt(ChoiceInstance instance);

// 1 when the file can be opened for reading, else 0. Closes all files.
int FileExists(const std::string& name);
