// scalepad-data: the launcher's commands that work on the installed database
// from the host side, without the window:
//   scalepad-data --import FILE [--kg|--lb] [--mdy|--dmy] [--name NAME --goal LBS]
//   scalepad-data --export-csv FILE
#include <cstdio>
#include <filesystem>
#include <string>

#include "launcher/data_commands.h"

namespace {

// The commands change the working directory with the DOS drive, so the
// user's file names are taken as absolute paths first.
std::string Absolute(const char* path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

int Usage() {
  std::fprintf(stderr,
               "usage: scalepad --import FILE [--kg|--lb] [--mdy|--dmy] [--name NAME --goal LBS]\n"
               "       scalepad --export-csv FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "--export-csv") return argc == 3 ? ExportDatedCsv(Absolute(argv[2])) : Usage();
  if (command != "--import") return Usage();
  ImportRequest request;
  request.file = Absolute(argv[2]);
  for (int i = 3; i < argc; ++i) {
    std::string option = argv[i];
    if ((option == "--kg" || option == "--lb") && request.unit == WeightUnit::Unknown)
      request.unit = option == "--kg" ? WeightUnit::Kilograms : WeightUnit::Pounds;
    else if ((option == "--mdy" || option == "--dmy") && request.dateOrder == 0)
      request.dateOrder = option == "--mdy" ? 'M' : 'D';
    else if (option == "--name" && i + 1 < argc)
      request.name = argv[++i];
    else if (option == "--goal" && i + 1 < argc)
      request.goal = argv[++i];
    else
      return Usage();
  }
  if (request.name.empty() != request.goal.empty()) {
    std::fprintf(stderr, "scalepad: --name and --goal go together\n");
    return 2;
  }
  return ImportWeightLog(request);
}
