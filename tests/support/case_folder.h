// A folder of tests/cases: its settings read strictly, and a run of its
// script on a copy of its drives, as the case runner and the window tier
// replay it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

// The folders under `cases` that hold a case.txt, sorted by name.
std::vector<std::string> CaseNames(const std::string& cases);

// case.txt: "key = value" lines; blank lines and lines starting with # are
// skipped. Every line that is not a known setting with an allowed value is a
// problem naming the file and its line, so a misspelt setting is never ignored.
struct CaseSettings {
  std::map<std::string, std::string> values;
  std::vector<std::string> problems;
};
CaseSettings ReadCaseSettings(const std::string& caseTxt);

// Every file under `root` by its path relative to it, with its bytes
// (nothing when there is no such folder).
using FileTree = std::map<std::string, std::string>;
FileTree ReadFileTree(const std::string& root);

// The snapshots whose pictures the case compares (its `pictures` setting).
std::vector<std::string> CasePictures(const std::map<std::string, std::string>& settings);

// Every file a run left under its drives' root, but the distribution that
// "install = dist" copied into C:\BRODMARK\SCALEPAD.
FileTree CaseDrivesLeft(const std::string& drives, const std::map<std::string, std::string>& settings);

// The case's drives copied to WORK/drives (with the distribution when asked),
// and the run of its script on them: snapshots into WORK/shots, a setting
// "@NAME" the file NAME in WORK/printed.
ProgramRun PrepareCase(const std::string& folder, const std::map<std::string, std::string>& settings,
                       const std::string& work);

}  // namespace testing_support
