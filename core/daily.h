// The once-a-day weight entry.
#pragma once

extern float enteredWeight;  // today's answer for SaveEnteredWeight: a weight, or 0 for none

void DailyCheck();
void DailyQuestion();
void WeightEntry();
void RecordNoWeight();
// Appends today's record with enteredWeight; a disk error's message then
// says that the weight (or the no-weight answer) was not saved.
void SaveEnteredWeight();
