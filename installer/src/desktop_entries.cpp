/*
 * Builds the text of XDG desktop entries, puts them in place by writing a temporary neighbour and
 * renaming it, and edits the user's mimeapps.list so that a URL scheme opens a given entry. An
 * empty string means "no usable folder" or "text refused" throughout, and WriteDesktopEntry
 * returns false on either, so callers can pass results straight on. The handler list is read
 * whole, changed in memory as lines and written back by the same temporary-and-rename way.
 */
#include "desktop_entries.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/shell/shell.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Only an absolute value of the variable counts; an unset, empty or relative one falls back to
// HOME, which must be absolute too. HOME=/home/u with "/Desktop/" gives "/home/u/Desktop/", so
// `underHome` has to start and end with '/'.
std::string EntryHomeFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return std::string(value) + "/";
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(home) + underHome : std::string();
}

// A line break inside a value would end its line and let the rest be read as another key, so such
// text is refused rather than escaped.
bool EntryTextClean(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

std::string ApplicationsFolder() {
  const std::string data = EntryHomeFolder("XDG_DATA_HOME", "/.local/share/");
  return data.empty() ? data : data + "applications/";
}

std::string DesktopFolder() {
  const std::string folder = EntryHomeFolder("XDG_DESKTOP_DIR", "/Desktop/");
  struct stat info{};
  // stat follows links, so a link to a folder counts as a desktop folder.
  return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : std::string();
}

namespace {

// The product's icon in the installation `folder` (ending with '/').
std::string EntryIconLine(const std::string& folder) { return "Icon=" + folder + "ResCfg/APP_ICON_VEXOR.png\n"; }

}  // namespace

std::string ClientEntryText(const std::string& program, const std::string& folder) {
  std::string exec;
  // The program is put into Exec= by AppendExecArgument, which may refuse it; the folder goes
  // unquoted into Path= and Icon=, hence its own check for line breaks.
  if (!EntryTextClean(folder) || !vexshell::AppendExecArgument(program, &exec)) return {};
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=VEXOR\nName[zh_CN]=霁川\nExec=" + exec +
         "\nPath=" + folder + "\n" + EntryIconLine(folder) + "Terminal=false\nCategories=Video;AudioVideo;\n";
}

std::string UninstallEntryText(const std::string& program, const std::string& folder) {
  std::string exec;
  if (!EntryTextClean(folder) || !vexshell::AppendExecArgument(program, &exec)) return {};
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Uninstall\nName[zh_CN]=卸载 霁川\nExec=" + exec + "\n" +
         EntryIconLine(folder) + "Terminal=false\nCategories=Settings;\n";
}

std::string UrlHandlerEntryText(const std::string& program) {
  std::string exec;
  if (!vexshell::AppendExecArgument(program, &exec)) return {};
  // The desktop replaces %u with the one URL being opened, so it stands outside the program's
  // argument.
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
    // Flushing here shows a failed write, such as a full disk, before the rename, so an existing
    // entry keeps its old content.
    if (!out.flush()) return false;
  }
  // The mode is set before the rename, so the entry appears under its final name with it already
  // in place.
  if (executable) ::chmod(temporary.c_str(), 0755);
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void RemoveProductEntries(const std::string& folder) {
  if (folder.empty()) return;
  for (const char* name : {kClientEntryName, kUrlEntryName, kUninstallEntryName}) ::unlink((folder + name).c_str());
}

namespace {

std::string MimeAppsPath() {
  const std::string folder = EntryHomeFolder("XDG_CONFIG_HOME", "/.config/");
  return folder.empty() ? folder : folder + "mimeapps.list";
}

std::vector<std::string> ReadEntryLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WriteEntryLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ostringstream text;
  for (const std::string& line : lines) text << line << '\n';
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::trunc | std::ios::binary);
    file << text.str();
    if (!file.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

bool RemoveDefaultSchemeHandler(const std::string& scheme, const std::string& entryName) {
  const std::string path = MimeAppsPath();
  if (path.empty() || !EntryTextClean(scheme + entryName)) return false;
  // Compared with whole lines: a line that lists a second handler, or lacks the final ';', is
  // kept.
  const std::string ours = "x-scheme-handler/" + scheme + "=" + entryName + ";";
  const std::vector<std::string> lines = ReadEntryLines(path);
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line != ours) kept.push_back(line);
  }
  if (kept.size() == lines.size()) return true;
  // A section header with nothing under it before the next one goes.
  std::vector<std::string> out;
  for (size_t i = 0; i < kept.size(); ++i) {
    const bool header = !kept[i].empty() && kept[i].front() == '[';
    // A blank line counts as content: the header goes when it is the last line or the next line
    // starts with '['.
    const bool emptyBelow = i + 1 == kept.size() || (!kept[i + 1].empty() && kept[i + 1].front() == '[');
    if (!(header && kept[i] == "[Default Applications]" && emptyBelow)) out.push_back(kept[i]);
  }
  if (out.empty()) return ::unlink(path.c_str()) == 0;
  return WriteEntryLines(path, out);
}

bool SetDefaultSchemeHandler(const std::string& scheme, const std::string& entryName) {
  const std::string path = MimeAppsPath();
  // With an empty path find_last_of gives npos, and npos + 1 is 0, so this is just an empty
  // string; the next line then returns.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  if (path.empty() || !EntryTextClean(scheme + entryName) || !vexbase::EnsureFolder(folder)) return false;
  const std::string key = "x-scheme-handler/" + scheme;
  const std::string wanted = key + "=" + entryName + ";";
  const std::vector<std::string> lines = ReadEntryLines(path);
  bool inDefaults = false;
  bool written = false;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (!line.empty() && line.front() == '[') {
      // The section ends without a line for this scheme, so the wanted one goes in before the next
      // header.
      if (inDefaults && !written) out.push_back(wanted), written = true;
      inDefaults = line == "[Default Applications]";
    } else if (inDefaults && line.compare(0, key.size() + 1, key + "=") == 0) {
      // The first line for the scheme is replaced where it stands; later ones in the section are
      // dropped, leaving one.
      if (!written) out.push_back(wanted), written = true;
      continue;
    }
    out.push_back(line);
  }
  // Reached when the file ended inside the section, or had none; only the second case needs the
  // header.
  if (!written) {
    if (!inDefaults) out.push_back("[Default Applications]");
    out.push_back(wanted);
  }
  return WriteEntryLines(path, out);
}
