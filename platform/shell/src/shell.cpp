/*
 * Checks each request to open something and passes what is accepted to the installed back end;
 * pickers, clipboard and tray calls go through unchecked. Web addresses are judged by their text,
 * folders and files by what is on disk. ShellExecuteW turns its wide strings into UTF-8 and ends
 * in the same OpenUrl, OpenFolder and RevealFile, so their checks hold for it too. The back end is
 * one shared object, created on first use.
 */
#include "vexor/shell/shell.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <mutex>

#include "vexor/base/debug_output.h"
#include "vexor/base/text.h"

namespace vexshell {

namespace {

std::mutex& BackendMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hold BackendMutex while using the returned reference.
std::unique_ptr<IShellBackend>& Installed() {
  static std::unique_ptr<IShellBackend> backend;
  return backend;
}

// stat follows links, so a link to a folder counts as one.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsWebAddress(const std::string& url) {
  const auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
  if (!starts("http://") && !starts("https://")) return false;
  // The unsigned type matters: as signed char, UTF-8 bytes from 0x80 up would be negative and fail
  // the first comparison.
  for (const unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;  // no spaces or control characters
  }
  return true;
}

// A path handed to the opener must not read as an option.
std::string Absolute(const std::string& path) {
  // A relative "-x" becomes "./-x".
  if (path.empty() || path[0] == '/') return path;
  return "./" + path;
}

std::string Unquoted(std::string text) {
  // Strips one pair of quotes; the size check keeps a lone quote from counting as both ends.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The path with every link and "." or ".." resolved; empty when it does
// not exist.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return !path.empty() && realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool HasExtension(const std::string& path, const std::vector<std::string>& extensions) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/file" has no extension. Otherwise the
  // last dot counts, so "x.tar.gz" gives ".gz".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string extension = Lower(path.substr(dot));
  for (const std::string& allowed : extensions) {
    if (!allowed.empty() && extension == Lower(allowed)) return true;
  }
  return false;
}

}  // namespace

// Destroys the previous back end, so references obtained from ShellBackend before this call must
// no longer be in use.
void SetShellBackend(std::unique_ptr<IShellBackend> backend) {
  std::lock_guard lock(BackendMutex());
  Installed() = std::move(backend);
}

// The lock covers only the lookup, not the call made on the result, so an open picker does not
// hold up other callers. The reference lasts until the next SetShellBackend.
IShellBackend& ShellBackend() {
  std::lock_guard lock(BackendMutex());
  if (!Installed()) Installed() = MakeDesktopShell();
  return *Installed();
}

bool OpenUrl(const std::string& url) {
  if (!IsWebAddress(url)) {
    vexbase::OutputDebugText("shell: refused to open a non-web address\n");
    return false;
  }
  return ShellBackend().Launch({"xdg-open", url});
}

bool OpenFolder(const std::string& path) {
  if (!IsFolder(path)) return false;
  return ShellBackend().Launch({"xdg-open", Absolute(path)});
}

bool RevealFile(const std::string& path) {
  if (!IsFile(path)) return false;
  const size_t slash = path.rfind('/');
  // "/a/b.mp4" opens "/a", "/b.mp4" opens "/", and a bare name opens the current folder.
  return OpenFolder(slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash)));
}

bool OpenOwnFile(const std::string& path, const std::string& folder, const std::vector<std::string>& extensions) {
  const std::string file = RealPath(path);
  const std::string root = RealPath(folder);
  // A matching prefix is not enough: with root "/rec", "/recordings/a.mp4" matches too, but its
  // next character is 'o' and not '/'. The root "/" already ends in the slash. The size check
  // comes before the index and also rules out the folder itself.
  const bool inside = !file.empty() && !root.empty() && IsFolder(root) &&
                      file.compare(0, root.size(), root) == 0 && file.size() > root.size() &&
                      (root == "/" || file[root.size()] == '/');
  if (!inside || !IsFile(file) || !HasExtension(file, extensions)) {
    vexbase::OutputDebugText("shell: refused to open a file outside the client's own folder\n");
    return false;
  }
  // Passes on the resolved path that was checked, not the caller's; it is absolute, so it cannot
  // read as an option.
  return ShellBackend().Launch({"xdg-open", file});
}

bool PickersAvailable() { return ShellBackend().HasPickers(); }

std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& start) {
  return ShellBackend().PickFolder(title, start);
}

std::vector<std::string> OpenFilesDialog(const std::string& title, const std::string& folder,
                                         const std::vector<std::string>& patterns, bool multiple) {
  return ShellBackend().PickFiles(title, folder, patterns, multiple);
}

bool SetClipboardText(const std::string& text) { return ShellBackend().SetClipboardText(text); }

std::optional<std::string> GetClipboardText() { return ShellBackend().GetClipboardText(); }

bool AddTrayIcon(const TrayIcon& icon) { return ShellBackend().AddTrayIcon(icon); }

bool RemoveTrayIcon(uint32_t window, uint32_t id) { return ShellBackend().RemoveTrayIcon(window, id); }

namespace {

// What the client's "open" calls mean here.
bool ExecuteOpen(const std::string& verb, const std::string& file, const std::string& parameters) {
  // An empty verb means open; "explore" is taken the same way.
  if (!verb.empty() && Lower(verb) != "open" && Lower(verb) != "explore") return false;
  const std::string target = Unquoted(file);
  if (Lower(target) == "explorer.exe" || Lower(target) == "explorer") {
    const std::string select = "/select,";
    // "/select," must come first in the parameters; the rest may be quoted. Without it they are
    // taken as a folder, and empty ones are refused.
    if (parameters.rfind(select, 0) == 0) return RevealFile(Unquoted(parameters.substr(select.size())));
    return OpenFolder(Unquoted(parameters));
  }
  if (IsWebAddress(target)) return OpenUrl(target);
  // Also the end for plain files, which OpenFolder refuses because they are no folder.
  return OpenFolder(target);
}

}  // namespace
}  // namespace vexshell

extern "C" HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, int) {
  const auto utf8 = [](LPCWSTR text) { return text ? vexbase::WideToUtf8(text) : std::string(); };
  constexpr intptr_t kDone = 42, kNotFound = 2;
  // A null file fails before anything is converted; a null verb or null parameters become empty
  // strings.
  const bool ok = file && vexshell::ExecuteOpen(utf8(verb), utf8(file), utf8(parameters));
  return reinterpret_cast<HINSTANCE>(ok ? kDone : kNotFound);
}
