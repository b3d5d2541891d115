#pragma once
// A shell back end for tests: it records every request as a line
// ("launch xdg-open https://x", "pick-folder <title> <start>", "clipboard
// <text>", "tray-add <window> <id> <message>", "tray-remove <window> <id>")
// and answers the pickers from scripted answers (none: cancelled).
#include <deque>
#include <map>
#include <mutex>

#include "vexor/shell/shell_backend.h"

namespace vexshell {

class VEXSHELL_API RecordingShell : public IShellBackend {
 public:
  bool Launch(const std::vector<std::string>& argv) override;
  bool HasPickers() override;
  std::optional<std::string> PickFolder(const std::string& title, const std::string& start) override;
  std::vector<std::string> PickFiles(const std::string& title, const std::string& folder,
                                     const std::vector<std::string>& patterns, bool multiple) override;
  bool SetClipboardText(const std::string& text) override;
  std::optional<std::string> GetClipboardText() override;
  bool AddTrayIcon(const TrayIcon& icon) override;
  bool RemoveTrayIcon(uint32_t window, uint32_t id) override;

  void AnswerFolder(std::optional<std::string> folder);
  void AnswerFiles(std::vector<std::string> files);
  std::vector<std::string> Calls() const;
  std::vector<TrayIcon> TrayIcons() const;

 private:
  void Record(std::string line);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::deque<std::optional<std::string>> folders_;
  std::deque<std::vector<std::string>> files_;
  std::optional<std::string> clipboard_;
  std::map<std::pair<uint32_t, uint32_t>, TrayIcon> tray_;
};

}  // namespace vexshell
