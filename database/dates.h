// Dates as MM-DD-YYYY texts and their day numbers.
#pragma once

#include <string>

float date2number(const std::string& date);
std::string nextdatedown(const std::string& date);
// Today's date from the DOS clock.
std::string TodayText();
