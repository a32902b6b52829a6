// Holding a program started in the background at a point of its script, to
// run something else while it stands there: the script's "snapshot NAME"
// writes NAME.png and then NAME.txt, and both are FIFOs here. The test
// reads the picture (so it knows the program got there) and opens the text
// only to let the program go on: until then it waits in its open.
#pragma once

#include <string>

namespace testing_support {

// Makes the two FIFOs of the snapshot NAME in the snapshot folder.
void MakeHold(const std::string& folder, const std::string& name);
// Waits until the program has reached the snapshot and written its picture;
// false when it did not within the time.
bool AwaitHold(const std::string& folder, const std::string& name, int timeoutSeconds = 60);
// Lets it go on; returns the snapshot's text (its screen at the hold).
std::string ReleaseHold(const std::string& folder, const std::string& name);

}  // namespace testing_support
