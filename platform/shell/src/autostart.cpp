/*
 * Turns start at login on and off by writing or removing a .desktop file in the user's autostart
 * folder. The entry's path is worked out anew from the name on each call, so the same name must be
 * used to set, query and remove it. The file itself is the only state.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "vexor/base/folders.h"
#include "vexor/shell/shell.h"

namespace vexshell {

namespace {

// Relative values count as unset; an empty result means there is no usable folder, and the callers
// then fail.
std::string AutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/autostart";
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + "/.config/autostart" : std::string();
}

std::string EntryPath(const std::string& name) {
  const std::string folder = AutostartFolder();
  const std::string safe = vexbase::MakeSafeComponent(name);
  if (folder.empty() || safe.empty()) return {};
  return folder + "/" + safe + ".desktop";
}

}  // namespace

bool AppendExecArgument(const std::string& arg, std::string* out) {
  // '%' is missing here because doubling it is enough without quotes: 50% becomes 50%%, while a $b
  // becomes "a \$b".
  constexpr char kReserved[] = " \t\"'\\><~|&;$*?#()`";
  if (arg.find_first_of("\n\r", 0, 2) != std::string::npos || arg.find('\0') != std::string::npos) return false;
  // An empty argument must take the quoted way and come out as "", or it would vanish from the
  // line.
  if (!arg.empty() && arg.find_first_of(kReserved) == std::string::npos) {
    for (const char c : arg) {
      if (c == '%') *out += '%';
      *out += c;
    }
    return true;
  }
  *out += '"';
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') *out += '\\';
    if (c == '%') *out += '%';
    *out += c;
  }
  *out += '"';
  return true;
}

bool SetStartAtLogin(const std::string& name, const std::vector<std::string>& command, bool on) {
  const std::string path = EntryPath(name);
  if (path.empty()) return false;
  // Removing an entry that does not exist counts as success, since the wanted state is already
  // reached.
  if (!on) return std::remove(path.c_str()) == 0 || !IsStartAtLogin(name);
  if (command.empty()) return false;
  std::string exec;
  for (const std::string& arg : command) {
    if (!exec.empty()) exec += ' ';
    if (!AppendExecArgument(arg, &exec)) return false;
  }
  // The name is written raw on its own line, so a line break in it would start another key.
  for (const char c : name) {
    if (c == '\n' || c == '\r') return false;
  }
  if (!vexbase::EnsureFolder(AutostartFolder())) return false;
  // Written beside the entry and renamed over it, so a failed write leaves an existing entry as it
  // was. The inner scope closes the file before the rename.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec
        << "\nX-GNOME-Autostart-enabled=true\n";
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool IsStartAtLogin(const std::string& name) {
  const std::string path = EntryPath(name);
  if (path.empty()) return false;
  std::ifstream in(path);
  return in.good();
}

}  // namespace vexshell
