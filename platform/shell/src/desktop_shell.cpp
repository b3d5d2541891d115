// The desktop back end: xdg-open for addresses and folders, zenity for the
// pickers, xclip for the clipboard. The tray needs a status-notifier host
// this back end does not speak; adding an icon reports failure.
#include <sstream>

#include "process_runner.h"
#include "vexor/shell/shell_backend.h"

namespace vexshell {

namespace {

constexpr const char* kPicker = "zenity";

std::vector<std::string> Lines(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, separator)) {
    if (!item.empty() && item.back() == '\n') item.pop_back();
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

class DesktopShell : public IShellBackend {
 public:
  bool Launch(const std::vector<std::string>& argv) override { return detail::StartDetached(argv); }

  bool HasPickers() override { return detail::OnPath(kPicker); }

  std::optional<std::string> PickFolder(const std::string& title, const std::string& start) override {
    std::vector<std::string> argv{kPicker, "--file-selection", "--directory", "--title=" + title};
    if (!start.empty()) argv.push_back("--filename=" + start + "/");
    const std::optional<std::string> out = detail::RunCaptured(argv);
    if (!out) return std::nullopt;
    const std::vector<std::string> lines = Lines(*out, '\n');
    if (lines.empty()) return std::nullopt;
    return lines.front();
  }

  std::vector<std::string> PickFiles(const std::string& title, const std::string& folder,
                                     const std::vector<std::string>& patterns, bool multiple) override {
    std::vector<std::string> argv{kPicker, "--file-selection", "--title=" + title, "--separator=\n"};
    if (multiple) argv.push_back("--multiple");
    if (!folder.empty()) argv.push_back("--filename=" + folder + "/");
    if (!patterns.empty()) {
      std::string filter = "--file-filter=";
      for (const std::string& p : patterns) filter += p + " ";
      argv.push_back(filter);
    }
    const std::optional<std::string> out = detail::RunCaptured(argv);
    return out ? Lines(*out, '\n') : std::vector<std::string>{};
  }

  bool SetClipboardText(const std::string& text) override {
    // xclip stays behind as the clipboard's owner until another program
    // takes it: waiting for its output would wait for that.
    return detail::RunFed({"xclip", "-selection", "clipboard", "-i"}, text);
  }

  std::optional<std::string> GetClipboardText() override {
    return detail::RunCaptured({"xclip", "-selection", "clipboard", "-o"});
  }

  bool AddTrayIcon(const TrayIcon&) override { return false; }
  bool RemoveTrayIcon(uint32_t, uint32_t) override { return false; }
};

}  // namespace

std::unique_ptr<IShellBackend> MakeDesktopShell() { return std::make_unique<DesktopShell>(); }

}  // namespace vexshell
