// End-to-end cases kept as data: each folder of tests/cases is replayed
// headless with the real programs and its screens and drives compared
// exactly with the ones recorded there (the folder's README.md tells its
// layout). On a difference the actual output is written to the build tree;
// SCALEPAD_REBASELINE=1 records the actual output as the new expectation.
// The runner is strict: a setting it does not know fails the case, and a
// picture that differs is named by its first differing pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kCases = SCALEPAD_CASES;
const fs::path kActual = SCALEPAD_CASES_ACTUAL;

std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \n"));
  s.erase(s.find_last_not_of(" \n") + 1);
  return s;
}

using Tree = FileTree;

void WriteTree(const fs::path& root, const Tree& tree) {
  fs::remove_all(root);
  fs::create_directories(root);
  for (const auto& [name, bytes] : tree) {
    fs::create_directories((root / name).parent_path());
    WriteFile((root / name).string(), bytes);
  }
}

// What a run leaves, in the layout of a case's expected folder.
struct Outcome {
  Tree screens;  // NAME.txt of every snapshot, NAME.png of the pictures asked for
  Tree drives;   // every file on the drives but the distribution copied in
  Tree printed;  // the files printed into
  std::string status;
  std::string errors;  // what the programs wrote to standard error, the run's folder written as WORK
  bool Same(const Outcome& o) const {
    return screens == o.screens && drives == o.drives && printed == o.printed && status == o.status &&
           errors == o.errors;
  }
};

Outcome Replay(const fs::path& folder, const std::map<std::string, std::string>& settings) {
  TempDir work;
  const ProgramRun run = PrepareCase(folder.string(), settings, work.path());
  RunResult result = RunHeadless(run, 60);

  const fs::path shots = run.snapshots, printed = fs::path(work.path()) / "printed";
  Outcome outcome;
  for (const auto& entry : fs::directory_iterator(shots))
    if (entry.path().extension() == ".txt")
      outcome.screens[entry.path().filename().string()] = ReadFile(entry.path().string());
  for (const std::string& name : CasePictures(settings)) {
    const std::string png = (shots / (name + ".png")).string();
    outcome.screens[name + ".png"] = FileExists(png) ? ReadFile(png) : "";
  }
  outcome.drives = CaseDrivesLeft((fs::path(work.path()) / "drives").string(), settings);
  outcome.printed = ReadFileTree(printed.string());
  outcome.status = std::to_string(result.status) + "\n";
  // The run's temporary folder differs from run to run: it is named WORK.
  outcome.errors = result.standardError;
  for (std::size_t at; (at = outcome.errors.find(work.path())) != std::string::npos;)
    outcome.errors.replace(at, work.path().size(), "WORK");
  return outcome;
}

Outcome Read(const fs::path& folder) {
  return {ReadFileTree((folder / "screens").string()), ReadFileTree((folder / "drives").string()),
          ReadFileTree((folder / "printed").string()),
          FileExists((folder / "status.txt").string()) ? ReadFile((folder / "status.txt").string()) : "",
          FileExists((folder / "errors.txt").string()) ? ReadFile((folder / "errors.txt").string()) : ""};
}

void Write(const fs::path& folder, const Outcome& outcome) {
  fs::remove_all(folder);
  WriteTree(folder / "screens", outcome.screens);
  WriteTree(folder / "drives", outcome.drives);
  if (!outcome.printed.empty()) WriteTree(folder / "printed", outcome.printed);
  WriteFile((folder / "status.txt").string(), outcome.status);
  if (!outcome.errors.empty()) WriteFile((folder / "errors.txt").string(), outcome.errors);
}

// A PNG's pixels as 0xRRGGBB, row by row; nothing when it cannot be read.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

std::optional<Picture> DecodePicture(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  Picture picture{image.width, image.height, {}};
  picture.pixels.reserve(std::size_t(image.width) * image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    picture.pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  return picture;
}

std::string ColourName(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", unsigned(rgb & 0xFFFFFF));
  return text;
}

// Where two pictures first part: the pixel and its two colours, or their
// sizes, or which one is not a picture.
std::string PictureDifference(const std::string& actualBytes, const std::string& expectedBytes) {
  const std::optional<Picture> actual = DecodePicture(actualBytes), expected = DecodePicture(expectedBytes);
  if (!expected) return "the expected picture is not a readable PNG";
  if (!actual) return actualBytes.empty() ? "the picture was not taken" : "the picture taken is not a readable PNG";
  if (actual->width != expected->width || actual->height != expected->height)
    return "the picture is " + std::to_string(actual->width) + "x" + std::to_string(actual->height) + ", expected " +
           std::to_string(expected->width) + "x" + std::to_string(expected->height);
  for (std::size_t i = 0; i < actual->pixels.size(); ++i)
    if (actual->pixels[i] != expected->pixels[i])
      return "first differing pixel (" + std::to_string(i % actual->width) + ", " + std::to_string(i / actual->width) +
             "): expected " + ColourName(expected->pixels[i]) + ", now " + ColourName(actual->pixels[i]);
  return "the files differ but their pixels are the same";
}

// Names every file that is missing, extra or different; a picture that
// differs is named by its first differing pixel, and both pictures are
// written to `pictures` as NAME.expected.png and NAME.actual.png.
void CompareTrees(const char* what, const Tree& actual, const Tree& want, const fs::path& pictures,
                  std::vector<std::string>& problems) {
  for (const auto& [name, bytes] : want) {
    auto it = actual.find(name);
    if (it == actual.end()) {
      problems.push_back(std::string(what) + " " + name + " is missing");
    } else if (it->second != bytes && name.ends_with(".png")) {
      const std::string stem = name.substr(0, name.size() - 4);
      fs::create_directories(pictures);
      WriteFile((pictures / (stem + ".expected.png")).string(), bytes);
      WriteFile((pictures / (stem + ".actual.png")).string(), it->second);
      problems.push_back(std::string(what) + " " + name + " differs: " + PictureDifference(it->second, bytes) +
                         "; both pictures are in " + pictures.string());
    } else if (it->second != bytes) {
      problems.push_back(std::string(what) + " " + name + " differs" +
                         (name.ends_with(".txt") ? ", now:\n" + it->second : ""));
    }
  }
  for (const auto& entry : actual)
    if (want.count(entry.first) == 0) problems.push_back(std::string(what) + " " + entry.first + " was not expected");
}

// Replays the case in `folder` and compares it with its expected folder;
// what differs is written to `actualFolder`. Gives every problem found, none
// when the case passes. A case whose settings have a problem is not run.
std::vector<std::string> PlayCase(const fs::path& folder, const fs::path& actualFolder) {
  const CaseSettings settings = ReadCaseSettings((folder / "case.txt").string());
  if (!settings.problems.empty()) return settings.problems;
  const Outcome actual = Replay(folder, settings.values), expected = Read(folder / "expected");
  std::vector<std::string> problems;
  fs::remove_all(actualFolder);
  const bool same = actual.Same(expected);
  if (!same) Write(actualFolder, actual);
  if (actual.status != expected.status)
    problems.push_back("exit status " + Trim(actual.status) + ", expected " + Trim(expected.status) + "\n" +
                       actual.errors);
  if (actual.errors != expected.errors)
    problems.push_back("standard error differs, now:\n" + actual.errors + "expected:\n" + expected.errors);
  CompareTrees("screen", actual.screens, expected.screens, actualFolder / "pictures", problems);
  CompareTrees("file", actual.drives, expected.drives, actualFolder / "pictures", problems);
  CompareTrees("print", actual.printed, expected.printed, actualFolder / "pictures", problems);
  if (!same) problems.push_back("the actual output is in " + actualFolder.string());
  return problems;
}

bool Rebaselining() {
  const char* setting = std::getenv("SCALEPAD_REBASELINE");
  return setting != nullptr && std::string(setting) == "1";
}

class Case : public ::testing::TestWithParam<std::string> {};

TEST_P(Case, ReplaysAsRecorded) {
  const fs::path folder = kCases / GetParam();
  if (Rebaselining()) {
    const CaseSettings settings = ReadCaseSettings((folder / "case.txt").string());
    for (const std::string& problem : settings.problems) ADD_FAILURE() << problem;
    if (!settings.problems.empty()) return;
    Write(folder / "expected", Replay(folder, settings.values));
    GTEST_SKIP() << "recorded the run as the expectation in " << folder / "expected";
  }
  for (const std::string& problem : PlayCase(folder, kActual / GetParam())) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(Cases, Case, ::testing::ValuesIn(CaseNames(kCases.string())),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The runner's own strictness, on small cases made here in a temporary folder.

// A case folder: its settings, its script, and an empty drive C.
void MakeCase(const fs::path& folder, const std::string& settings, const std::string& script) {
  fs::create_directories(folder / "drives" / "C");
  WriteFile((folder / "case.txt").string(), settings);
  WriteFile((folder / "script.txt").string(), script);
}

bool AnyContains(const std::vector<std::string>& problems, const std::string& text) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

TEST(CaseRunner, ASettingItDoesNotTakeFailsTheCaseNamingItsLine) {
  struct Row {
    std::string line, named;
  };
  const std::vector<Row> rows = {
      {"picturs = intro", "line 3: unknown setting \"picturs\""},
      {"Date = 06-16-1995", "line 3: unknown setting \"Date\""},
      {"mouse = off", "line 3: setting \"mouse\" takes only \"none\", not \"off\""},
      {"install = yes", "line 3: setting \"install\" takes only \"dist\""},
      {"window = yes", "line 3: setting \"window\" takes only \"no\", not \"yes\""},
      {"directory = C:\\", "line 3: setting \"directory\" given twice"},
      {"pictures intro", "line 3: not a setting: pictures intro"},
  };
  for (const Row& row : rows) {
    TempDir work;
    const fs::path folder = fs::path(work.path()) / "case";
    MakeCase(folder, "# a case\ndirectory = C:\\USER\n" + row.line + "\n", "snapshot intro\n");
    const std::vector<std::string> problems = PlayCase(folder, fs::path(work.path()) / "actual");
    EXPECT_TRUE(AnyContains(problems, (folder / "case.txt").string() + " " + row.named))
        << row.line << ": " << ::testing::PrintToString(problems);
  }
}

TEST(CaseRunner, StandardErrorIsComparedAsRecorded) {
  TempDir work;
  const fs::path folder = fs::path(work.path()) / "case", actualFolder = fs::path(work.path()) / "actual";
  // The script runs out at the first screen, which the program reports on
  // standard error. A missing errors.txt means nothing was written there.
  MakeCase(folder, "directory = C:\\USER\ndate = 06-16-1995\nmouse = none\n", "snapshot intro\n");
  Write(folder / "expected", Replay(folder, ReadCaseSettings((folder / "case.txt").string()).values));
  const fs::path errors = folder / "expected" / "errors.txt";
  ASSERT_TRUE(FileExists(errors.string())) << "the run wrote nothing to standard error";
  ASSERT_EQ(PlayCase(folder, actualFolder), std::vector<std::string>{}) << "the recorded case replays as recorded";

  for (const std::string& recorded : {std::string(), std::string("something else\n")}) {
    if (recorded.empty()) fs::remove(errors);
    else WriteFile(errors.string(), recorded);
    EXPECT_TRUE(AnyContains(PlayCase(folder, actualFolder), "standard error differs"))
        << "recorded: \"" << recorded << "\"";
  }
}

TEST(CaseRunner, OneChangedPixelIsNamedAndBothPicturesAreWritten) {
  TempDir work;
  const fs::path folder = fs::path(work.path()) / "case", actualFolder = fs::path(work.path()) / "actual";
  MakeCase(folder, "directory = C:\\USER\ndate = 06-16-1995\nmouse = none\npictures = intro\n",
           "snapshot intro\n");
  Write(folder / "expected", Replay(folder, ReadCaseSettings((folder / "case.txt").string()).values));
  ASSERT_EQ(PlayCase(folder, actualFolder), std::vector<std::string>{}) << "the recorded case replays as recorded";

  const fs::path png = folder / "expected" / "screens" / "intro.png";
  const std::string taken = ReadFile(png.string());
  std::optional<Picture> picture = DecodePicture(taken);
  ASSERT_TRUE(picture && picture->width == 640) << "the snapshot is a 640-wide picture";
  // Two pixels changed: the one on the higher row is the first, though it
  // lies further right.
  const std::uint32_t was = picture->pixels[45 * 640 + 123];
  picture->pixels[45 * 640 + 123] ^= 0xFFFFFF;
  picture->pixels[300 * 640 + 10] ^= 0xFFFFFF;
  std::vector<unsigned char> rgb;
  for (std::uint32_t p : picture->pixels)
    rgb.insert(rgb.end(), {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture->width;
  image.height = picture->height;
  image.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&image, png.string().c_str(), 0, rgb.data(), 0, nullptr));
  const std::string changed = ReadFile(png.string());

  const std::vector<std::string> problems = PlayCase(folder, actualFolder);
  const fs::path pictures = actualFolder / "pictures";
  EXPECT_TRUE(AnyContains(problems, "screen intro.png differs: first differing pixel (123, 45): expected " +
                                        ColourName(was ^ 0xFFFFFF) + ", now " + ColourName(was) +
                                        "; both pictures are in " + pictures.string()))
      << ::testing::PrintToString(problems);
  EXPECT_EQ(ReadFile((pictures / "intro.expected.png").string()), changed);
  EXPECT_EQ(ReadFile((pictures / "intro.actual.png").string()), taken);
}

}  // namespace
