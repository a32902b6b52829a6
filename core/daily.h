// The once-a-day weight entry.
#pragma once

extern float enteredWeight;

void DailyCheck();
void DailyQuestion();
void WeightEntry();
void RecordNoWeight();
