// The window's place kept from one run to the next.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backends/sdl/window_state.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Checks that a window's place survives a round trip as text and as a file. The first test stays
// in memory: a Place goes through Text and FromText, then FromText gets damaged lines. The second
// goes to disk through Save and Load, with XDG_STATE_HOME set first so that the file lands in a
// temporary folder. In both, the known flag tells a usable place from none.
TEST(WindowState, ALineReadsBackAndADamagedOneReadsAsNoPlace) {
  windowstate::Place p{true, -20, 35, 981, 736, true, false};
  windowstate::Place back = windowstate::FromText(windowstate::Text(p));
  EXPECT_TRUE(back.known);
  EXPECT_EQ(back.x, -20);
  EXPECT_EQ(back.y, 35);
  EXPECT_EQ(back.width, 981);
  EXPECT_EQ(back.height, 736);
  EXPECT_TRUE(back.maximized);
  EXPECT_FALSE(back.fullscreen);
  const char* damaged[] = {
      "",
      "place 1 2 size 640 480 maximized 0",
      "place 1 2 size 0 480 maximized 0 fullscreen 0",
      "place 1 2 size 640 -480 maximized 0 fullscreen 0",
      "place 1 2 size 640 480 maximized 2 fullscreen 0",
      "place 999999 2 size 640 480 maximized 0 fullscreen 0",
      "place 1 2 size 640 480 maximized 0 fullscreen 0 more",
      "size 640 480 place 1 2 maximized 0 fullscreen 0",
  };
  for (const char* line : damaged) EXPECT_FALSE(windowstate::FromText(line).known) << line;
}

TEST(WindowState, SavedUnderTheStateFolderWholeAndPrivate) {
  TempDir root;
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  // Only the state folder is made here; the scalepad folder below it is left for Save to create.
  fs::create_directories(root / "state");
  EXPECT_FALSE(windowstate::Load().known);  // no file yet
  windowstate::Place p{true, 10, 20, 1280, 960, false, true};
  ASSERT_TRUE(windowstate::Save(p));
  const fs::path file = fs::path(root / "state/scalepad/window");
  EXPECT_EQ(windowstate::FilePath(), file.string());
  windowstate::Place back = windowstate::Load();
  EXPECT_TRUE(back.known);
  EXPECT_EQ(back.width, 1280);
  EXPECT_TRUE(back.fullscreen);
  struct stat info{};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Saved again: the one file, no temporary left beside it.
  p.width = 700;
  ASSERT_TRUE(windowstate::Save(p));
  EXPECT_EQ(windowstate::Load().width, 700);
  int files = 0;
  // Counts every entry in the folder, so a temporary left behind would make it 2.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file.parent_path())) ++files;
  EXPECT_EQ(files, 1);
  // A damaged file gives no place (the window then opens as on a first run).
  std::ofstream(file) << "place 10 20 size 1280";
  EXPECT_FALSE(windowstate::Load().known);
  // The environment belongs to the whole process, so tests run later would otherwise inherit this
  // folder.
  unsetenv("XDG_STATE_HOME");
}

}  // namespace
