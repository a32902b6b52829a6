// Program-wide state of the main program. Everything starts at zero or empty.
#pragma once

#include <string>

extern int menuMode;           // the menu has been entered; steps return to it
extern int documentationOnly;  // "?": the menu offers only the documentation
extern int todayRecorded;      // menu mode: the last record is dated today
extern int databaseFound;      // cleared by the error handler on file-not-found
extern int firstRun;           // the database is being created
extern std::string savedDirectory;  // the user's directory while the sample is loaded
extern std::string commandLine;     // the command tail, upper-cased
extern std::string driveLetter;     // last drive chosen in a dialog, for "not ready"
