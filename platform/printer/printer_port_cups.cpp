// The CUPS spooler behind a port: the default destination (LPT1's default
// when there is one), a destination's status, and the "lp" command line a
// job is piped into.
#include <optional>
#include <string>
#include <vector>

#include "platform/printer/printer_port_internal.h"

namespace ports::internal {
namespace {

bool destinationAsked = false;
std::string defaultDestination;

}  // namespace

// The CUPS default destination, asked once per process.
std::string DefaultDestination() {
  if (destinationAsked) return defaultDestination;
  destinationAsked = true;
  std::string& destination = defaultDestination;
  if (FindProgram("lp").empty()) return destination;
  std::optional<std::string> out = RunAndRead({"lpstat", "-d"});
  const std::string marker = "system default destination: ";
  size_t at = out ? out->find(marker) : std::string::npos;
  if (at == std::string::npos) return destination;
  size_t start = at + marker.size();
  size_t end = out->find_first_of(" \t\r\n", start);
  destination = out->substr(start, end == std::string::npos ? std::string::npos : end - start);
  return destination;
}

void ForgetDestination() {
  destinationAsked = false;
  defaultDestination.clear();
}

int CupsStatus(PortState& p) {
  if (Now() - p.cupsAsked < 2.0) return p.cupsStatus;  // polled often: ask the spooler seldom
  std::optional<std::string> printer = RunAndRead({"lpstat", "-p", p.map.destination});
  std::optional<std::string> accepting = RunAndRead({"lpstat", "-a", p.map.destination});
  bool enabled = printer && printer->find("printer " + p.map.destination) != std::string::npos &&
                 printer->find(" disabled") == std::string::npos &&
                 (printer->find(" enabled") != std::string::npos ||
                  printer->find(" is idle") != std::string::npos ||
                  printer->find(" now printing") != std::string::npos);
  bool accepts = accepting && accepting->find(p.map.destination + " accepting requests") !=
                                  std::string::npos;
  p.cupsStatus = enabled && accepts ? kReady : kNotReady;
  p.cupsAsked = Now();
  return p.cupsStatus;
}

// The command line of the spooler or program a job is piped into.
std::vector<std::string> JobCommand(const PortState& p) {
  std::vector<std::string> argv;
  if (p.map.kind == Kind::Cups) {
    argv = {"lp", "-s", "-d", p.map.destination};
  } else {
    argv = p.map.argv;
  }
  if (BaseName(argv[0]) != "lp") return argv;
  if (p.type == JobType::Pcl || p.type == JobType::EscP) {
    argv.insert(argv.begin() + 1, {"-o", "raw"});
  } else if (p.type != JobType::Text) {
    argv.insert(argv.begin() + 1, {"-t", "SCALEPAD graph"});
  }
  return argv;
}

// The queue a "|lp -d NAME ..." port prints on, or "".
std::string QueueOf(const std::vector<std::string>& argv) {
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "-d" && i + 1 < argv.size()) return argv[i + 1];
    if (argv[i].rfind("-d", 0) == 0 && argv[i].size() > 2) return argv[i].substr(2);
  }
  return "";
}

}  // namespace ports::internal
