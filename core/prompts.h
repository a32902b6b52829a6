// Text entry field, button choices and the file probe.
#pragma once

#include <string>

// The underscore field. Returns the entered text; `key` holds Enter or the
// extended key that ended the input. The last three options serve the table
// editor only: the initial key is handled first, any extended key then ends
// the input, and the field may finish as soon as it is full.
std::string EditField(int row, int column, int maxLength, int foreground, int background,
                      int digitsOnly, int initialKeyFlag = 0, const std::string& initialKey = "",
                      int finishWhenFull = 0);

enum class ChoiceInstance { DailyQuestion, ProfileConfirmation, RemoveMark, DriveChoice };
// Returns the chosen letter in upper case ("Y", "N", "L", "A", "B") or Esc.
std::string ChoicePrompt(ChoiceInstance instance);

// 1 when the file can be opened for reading, else 0. Closes all files.
int FileExists(const std::string& name);
