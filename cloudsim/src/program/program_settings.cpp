/*
 * Turns the argument list into one ProgramSettings. The arguments are walked once into a local
 * copy; only then is the settings file read over it, and an application key from the command line
 * is put in last, so that it wins wherever it stood among the arguments. The checks that need the
 * final values, the key's form and the folder of --hold-ports, come after that. The first failure
 * stops the parse with its reason in *error and leaves *out untouched.
 */
#include "program/program_settings.h"

#include <charconv>
#include <fstream>
#include <map>

namespace cloudsim {

// The extern declaration in the header gives this array external linkage; a const at namespace
// scope would otherwise be visible in this file only.
const char kProgramUsage[] =
    "usage: cloudsim [--world FILE] [--run-dir DIR] [--ready-file FILE] [--plain]\n"
    "                [--app-key KEY] [--settings FILE] [--media-dir DIR]\n"
    "                [--no-auto-tours] [--state-dir DIR]\n"
    "       cloudsim --hold-ports --state-dir DIR [--ready-file FILE]\n"
    "Starts the service simulator on 127.0.0.1 and runs until Ctrl-C or a\n"
    "POST to its control endpoint's /shutdown. With --hold-ports it holds the\n"
    "ports a start on DIR listened on, bound without listening (connections\n"
    "are refused, no other program takes them), until Ctrl-C or SIGTERM; a\n"
    "start again on DIR meanwhile listens on them.\n";

namespace {

// Carriage returns are stripped too, as getline leaves one at the end of a line that ends in CR
// LF. Text of nothing but these characters gives an empty string.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Collects the pairs of the [simulator] section without judging them; ApplySettings does that. A
// key given twice keeps its last value, and a line without "=" is passed over silently.
bool ReadSimulatorSection(const std::string& path, std::map<std::string, std::string>* values,
                          std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read settings file " + path;
    return false;
  }
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      // The comparison is exact: "[Simulator]" or "[ simulator ]" ends the section instead of
      // opening it. The section may be opened again further down.
      inSection = line == "[simulator]";
      continue;
    }
    // Splits at the first "=", so a value may hold more of them: "a = b=c" gives key "a" and value
    // "b=c".
    const size_t eq = line.find('=');
    if (inSection && eq != std::string::npos) {
      (*values)[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
  }
  return true;
}

// from_chars takes neither leading blanks nor a plus sign, and it stops at the first character
// that is no digit; hence the test that it reached the end. "12x", "+5", "-3" and 2147483648 (out
// of range for a 32-bit int) are all refused. *out may have been written even when the result is
// false.
bool ToInt(const std::string& text, int* out) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *out);
  return !text.empty() && ec == std::errc() && stop == end && *out >= 0;
}

bool IsAppKey(const std::string& key) {
  if (key.size() != 32) return false;
  for (const char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool ApplySettings(const std::map<std::string, std::string>& values, Options* options,
                   std::string* error) {
  // Pairs each setting's name with the field it fills, so ToInt writes straight into the options.
  // A new numeric setting needs only a row here.
  const std::pair<const char*, int*> numbers[] = {
      {"clock_skew_seconds", &options->clockSkewSeconds},
      {"token_lifetime_seconds", &options->tokenLifetimeSeconds},
      {"max_login_failures", &options->maxLoginFailures},
      {"lock_seconds", &options->lockSeconds},
  };
  for (const auto& [key, value] : values) {
    if (key == "app_key") {
      // Not checked here: ParseProgramArguments checks the key that is finally chosen, which may
      // be the command line's.
      options->appKey = value;
      continue;
    }
    bool known = false;
    for (const auto& [name, target] : numbers) {
      if (key != name) continue;
      known = true;
      if (!ToInt(value, target)) {
        *error = "setting " + key + " is not a number: " + value;
        return false;
      }
    }
    if (!known) {
      *error = "unknown setting " + key;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseProgramArguments(const std::vector<std::string>& args, ProgramSettings* out,
                           std::string* error) {
  ProgramSettings settings;
  // The program serves real clients: the inspection details' pictures are
  // the storage's, which makes them, never a host that does not exist.
  settings.options.examPicturesInStorage = true;
  std::string settingsFile;
  std::string appKey;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves the loop's own index past the value, so the next round does not read it as an option.
    // The value is taken whatever it looks like: "--world --plain" names a world file "--plain".
    const auto value = [&](std::string* target) {
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      *target = args[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      // Does not end the parse, so a bad argument beside --help still fails.
      settings.showHelp = true;
    } else if (arg == "--hold-ports") {
      settings.holdPorts = true;
    } else if (arg == "--no-auto-tours") {
      settings.noAutoTours = true;
    } else if (arg == "--plain") {
      settings.options.tls = false;
    } else if (arg == "--world") {
      if (!value(&settings.options.worldFile)) return false;
    } else if (arg == "--run-dir") {
      if (!value(&settings.options.runFolder)) return false;
    } else if (arg == "--ready-file") {
      if (!value(&settings.readyFile)) return false;
    } else if (arg == "--state-dir") {
      if (!value(&settings.stateFolder)) return false;
    } else if (arg == "--media-dir") {
      if (!value(&settings.mediaFolder)) return false;
    } else if (arg == "--app-key") {
      if (!value(&appKey)) return false;
    } else if (arg == "--settings") {
      if (!value(&settingsFile)) return false;
    } else {
      *error = "unknown argument " + arg;
      return false;
    }
  }
  if (!settingsFile.empty()) {
    std::map<std::string, std::string> values;
    if (!ReadSimulatorSection(settingsFile, &values, error) ||
        !ApplySettings(values, &settings.options, error)) {
      return false;
    }
  }
  if (!appKey.empty()) settings.options.appKey = appKey;
  // The state folder is the run folder, whatever --run-dir says.
  if (!settings.stateFolder.empty()) settings.options.runFolder = settings.stateFolder;
  // Having no key is allowed; only a key that was given must have the right form.
  if (!settings.options.appKey.empty() && !IsAppKey(settings.options.appKey)) {
    *error = "the application key must be 32 lower-case hexadecimal digits";
    return false;
  }
  if (settings.holdPorts && settings.stateFolder.empty()) {
    *error = "--hold-ports needs the --state-dir whose ports it holds";
    return false;
  }
  *out = settings;
  return true;
}

}  // namespace cloudsim
