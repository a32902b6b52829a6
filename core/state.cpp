/*
 * Holds the flags and texts that startup and error handling share.
 */
#include "core/state.h"

int menuMode = 0;
int documentationOnly = 0;
int todayRecorded = 0;
int databaseFound = 0;
int firstRun = 0;
std::string savedDirectory;
std::string commandLine;
std::string driveLetter;
