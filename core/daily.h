// The once-a-day weight entry.
#pragma once

extern float enteredWeight;

void DailyCheck();
void DailyQuestion();
void WeightEntry();
void RecordNoWeight();
// Appends today's record with enteredWeight; a disk error's message then
// says that the weight (or the no-weight answer) was not saved.
void SaveEnteredWeight();
