#pragma once
// Command line and settings file of the cloudsim program.
#include "cloudsim/simulator.h"

#include <string>
#include <vector>

namespace cloudsim {

struct ProgramSettings {
  Options options;
  std::string readyFile;  // empty: <run folder>/ready.json
  std::string mediaFolder;  // the device media; empty: <run folder>/media
  // The folder a start keeps its state in and a later start takes it back
  // from (the run folder then); empty: nothing outlives the run.
  std::string stateFolder;
  bool showHelp = false;
  // The world's automatic tours run at no time of day: a client's tours then
  // start only by hand, whenever a run begins (tests and benchmarks).
  bool noAutoTours = false;
  // Holds the state folder's ports instead of serving (the service down
  // between two starts on it).
  bool holdPorts = false;
};

// Reads the arguments (argv without the program name). A settings file
// (--settings) is an INI file whose [simulator] section may set app_key,
// clock_skew_seconds, token_lifetime_seconds, max_login_failures and
// lock_seconds; options given on the command line win.
bool ParseProgramArguments(const std::vector<std::string>& args, ProgramSettings* out,
                           std::string* error);

extern const char kProgramUsage[];

}  // namespace cloudsim
