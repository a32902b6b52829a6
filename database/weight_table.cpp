/*
 * Holds the shared weight table and its counters, user name and goal.
 */
#include "database/database.h"

std::vector<float> weights(1);
std::vector<float> dayNumbers(1);
int recordCount = 0;
int lastRecordNumber = 0;
float goalWeight = 0;
std::string userName;
int graphStartIndex = 1;
int exampleDatabase = 0;
