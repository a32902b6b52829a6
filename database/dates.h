// Dates as MM-DD-YYYY texts and their day numbers.
#pragma once

#include <string>
#include <string_view>

float date2number(std::string_view date);
std::string nextdatedown(const std::string& date);
// Today's date from the DOS clock.
std::string TodayText();
