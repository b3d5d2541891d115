#include "folder_lookup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "vexor/base/text.h"

namespace langsel {
namespace {

namespace fs = std::filesystem;

// The entry of `parent` called `name`: the exact spelling when it exists,
// else the first (in byte order) that matches without regard to case.
fs::path FindEntry(const fs::path& parent, const std::string& name, bool wantFolder) {
  std::error_code error;
  const fs::path exact = parent / name;
  if (wantFolder ? fs::is_directory(exact, error) : fs::is_regular_file(exact, error)) return exact;
  std::vector<fs::path> matches;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    const bool kindFits = wantFolder ? it->is_directory(error) : it->is_regular_file(error);
    if (kindFits && vexbase::EqualsIgnoreAsciiCase(it->path().filename().string(), name)) {
      matches.push_back(it->path());
    }
  }
  if (matches.empty()) return {};
  return *std::min_element(matches.begin(), matches.end());
}

fs::path FindFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return fs::path(".");
  std::error_code error;
  const fs::path path(folder);
  if (fs::is_directory(path, error)) return path;
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return FindEntry(parent, path.filename().string(), true);
}

}  // namespace

std::string FindLanguageFile(const std::string& folder, const std::string& name) {
  // The name must stay one file inside the folder.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
      name.find('\0') != std::string::npos) {
    return {};
  }
  const fs::path dir = FindFolder(folder);
  if (dir.empty()) return {};
  return FindEntry(dir, name + ".lang", false).string();
}

}  // namespace langsel
