#include "desktop_entries.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/shell/shell.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::string EntryHomeFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return std::string(value) + "/";
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + underHome : std::string();
}

bool EntryTextClean(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

std::string ApplicationsFolder() {
  const std::string data = EntryHomeFolder("XDG_DATA_HOME", "/.local/share/");
  return data.empty() ? data : data + "applications/";
}

std::string DesktopFolder() {
  const std::string folder = EntryHomeFolder("XDG_DESKTOP_DIR", "/Desktop/");
  struct stat info{};
  return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : std::string();
}

std::string ClientEntryText(const std::string& name, const std::string& program, const std::string& folder) {
  std::string exec;
  if (!EntryTextClean(name) || !EntryTextClean(folder) || !vexshell::QuoteExecArgument(program, &exec)) return {};
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + name + "\nExec=" + exec + "\nPath=" + folder +
         "\nTerminal=false\nCategories=Video;AudioVideo;\n";
}

std::string UrlHandlerEntryText(const std::string& program) {
  std::string exec;
  if (!vexshell::QuoteExecArgument(program, &exec)) return {};
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=VexordProtocol\nExec=" + exec +
         " %u\nNoDisplay=true\nTerminal=false\nMimeType=x-scheme-handler/vexord;\n";
}

bool WriteDesktopEntry(const std::string& folder, const std::string& name, const std::string& text, bool executable) {
  if (folder.empty() || text.empty() || !vexbase::EnsureFolder(folder)) return false;
  const std::string path = folder + name;
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
    out << text;
    if (!out.flush()) return false;
  }
  if (executable) ::chmod(temporary.c_str(), 0755);
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void RemoveProductEntries(const std::string& folder) {
  if (folder.empty()) return;
  for (const char* name : {kClientEntryName, kUrlEntryName}) ::unlink((folder + name).c_str());
}
