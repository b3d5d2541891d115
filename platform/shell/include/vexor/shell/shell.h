#pragma once
// Shell services of the client: opening a web address or a folder,
// revealing a file in its folder, the folder and file pickers, clipboard
// text, the tray icon and starting at login.
//
// Only web addresses (http, https) are handed to the desktop's opener, and
// only existing folders; a file is never opened by a name alone (a name
// that came from outside could start anything): it can be revealed (its
// folder opens), and a file the client wrote itself into one of its own
// folders can be opened (OpenOwnFile). Everything goes through the
// installed back end (shell_backend.h).
#include <optional>
#include <string>
#include <vector>

#include "vexor/shell/shell_backend.h"
#include "vexor/win32/win_types.h"

namespace vexshell {

VEXSHELL_API bool OpenUrl(const std::string& url);
VEXSHELL_API bool OpenFolder(const std::string& path);
// Opens the folder holding an existing file.
VEXSHELL_API bool RevealFile(const std::string& path);
// Opens a file the client wrote itself (a download, a recording) with the
// desktop's opener: only a regular file whose real path (links resolved)
// lies inside the real path of `folder` and whose extension is one of
// `extensions` (".mp4"; compared without case), which the client chose.
// False, and nothing started, for anything else.
VEXSHELL_API bool OpenOwnFile(const std::string& path, const std::string& folder,
                              const std::vector<std::string>& extensions);

// False when the desktop has no picker program: the pickers below would
// only read as cancelled.
VEXSHELL_API bool PickersAvailable();
VEXSHELL_API std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& start);
VEXSHELL_API std::vector<std::string> OpenFilesDialog(const std::string& title, const std::string& folder,
                                                      const std::vector<std::string>& patterns, bool multiple);

VEXSHELL_API bool SetClipboardText(const std::string& text);
VEXSHELL_API std::optional<std::string> GetClipboardText();

VEXSHELL_API bool AddTrayIcon(const TrayIcon& icon);
VEXSHELL_API bool RemoveTrayIcon(uint32_t window, uint32_t id);

// Start at login through an autostart entry "<name>.desktop" in
// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart). The name is made
// a safe file name; the command is written as one quoted program path and
// its arguments.
VEXSHELL_API bool SetStartAtLogin(const std::string& name, const std::vector<std::string>& command, bool on);
VEXSHELL_API bool IsStartAtLogin(const std::string& name);
// Appends one argument of a .desktop entry's Exec line as the Desktop Entry
// format wants it: a plain path as it is ('%' doubled), an argument with a
// reserved character (blank, quote, '$', '~' ...) or an empty one quoted with
// '"', '`', '$' and '\\' escaped; false for text no entry can carry (line
// breaks, NUL). Launchers that split the line at blanks (xdg-open without a
// desktop) take a quoted program for its quotes' name.
VEXSHELL_API bool AppendExecArgument(const std::string& arg, std::string* out);

}  // namespace vexshell

// The shell's "open" action as the client calls it. Verb "open" (or none)
// with a web address opens it; with an existing folder (quotes around it
// allowed) opens the folder; file "explorer.exe" with "/select,<path>"
// reveals that file. Anything else is refused. Returns a value above 32 on
// success, else 2 (missing or refused).
extern "C" VEXSHELL_API HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                                LPCWSTR directory, int showCommand);
