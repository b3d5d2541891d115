#pragma once
// What the shell services need of the desktop: starting a helper program
// detached, the two pickers, the clipboard and the tray. The desktop back
// end uses xdg-open, zenity and xclip; tests install a RecordingShell.
// Requests are checked before they reach a back end (shell.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define VEXSHELL_API __attribute__((visibility("default")))

namespace vexshell {

struct TrayIcon {
  uint32_t window = 0;  // the window handle value that gets the callbacks
  uint32_t id = 0;
  uint32_t callbackMessage = 0;
  std::string iconPath;
  std::string tip;
};

class VEXSHELL_API IShellBackend {
 public:
  virtual ~IShellBackend() = default;
  // Starts argv[0] (looked up on PATH) detached; false when it cannot run.
  virtual bool Launch(const std::vector<std::string>& argv) = 0;
  // False when the pickers cannot be shown at all (their program is
  // missing), so that a caller can say so instead of reading a cancel.
  virtual bool HasPickers() = 0;
  // The chosen folder, or nothing when cancelled.
  virtual std::optional<std::string> PickFolder(const std::string& title, const std::string& start) = 0;
  // The chosen files (empty when cancelled); `patterns` like "*.jpg".
  virtual std::vector<std::string> PickFiles(const std::string& title, const std::string& folder,
                                             const std::vector<std::string>& patterns, bool multiple) = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
  virtual std::optional<std::string> GetClipboardText() = 0;
  virtual bool AddTrayIcon(const TrayIcon& icon) = 0;
  virtual bool RemoveTrayIcon(uint32_t window, uint32_t id) = 0;
};

// Installs the back end for the process; null restores the desktop one.
VEXSHELL_API void SetShellBackend(std::unique_ptr<IShellBackend> backend);
VEXSHELL_API IShellBackend& ShellBackend();
VEXSHELL_API std::unique_ptr<IShellBackend> MakeDesktopShell();

}  // namespace vexshell
