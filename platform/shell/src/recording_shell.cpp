/*
 * Stands in for the desktop in tests: requests change only memory and are noted as text lines. A
 * test queues picker answers beforehand, runs the code that asks, then reads the lines and the
 * tray icons back. One mutex guards all of this state, so the calls may come from different
 * threads.
 */
#include "vexor/shell/recording_shell.h"

namespace vexshell {

// Takes no lock: the caller must hold mutex_, which is not recursive, so locking here would
// deadlock.
void RecordingShell::Record(std::string line) { calls_.push_back(std::move(line)); }

bool RecordingShell::Launch(const std::vector<std::string>& argv) {
  std::lock_guard lock(mutex_);
  std::string line = "launch";
  // Arguments are joined by blanks, so {"a b"} and {"a", "b"} leave the same line.
  for (const std::string& a : argv) line += " " + a;
  Record(line);
  return true;
}

bool RecordingShell::HasPickers() { return true; }

std::optional<std::string> RecordingShell::PickFolder(const std::string& title, const std::string& start) {
  std::lock_guard lock(mutex_);
  Record("pick-folder " + title + " " + start);
  // Answers are used up in the order they were queued. A queued nullopt also reads as a cancel,
  // but takes its turn, so a test can cancel first and choose later.
  if (folders_.empty()) return std::nullopt;
  std::optional<std::string> answer = folders_.front();
  folders_.pop_front();
  return answer;
}

std::vector<std::string> RecordingShell::PickFiles(const std::string& title, const std::string& folder,
                                                   const std::vector<std::string>& patterns, bool multiple) {
  std::lock_guard lock(mutex_);
  std::string line = "pick-files " + title + " " + folder + (multiple ? " multiple" : " single");
  for (const std::string& p : patterns) line += " " + p;
  Record(line);
  if (files_.empty()) return {};
  std::vector<std::string> answer = files_.front();
  files_.pop_front();
  // A single choice keeps only the first file of a longer scripted answer, which is used up whole.
  if (!multiple && answer.size() > 1) answer.resize(1);
  return answer;
}

bool RecordingShell::SetClipboardText(const std::string& text) {
  std::lock_guard lock(mutex_);
  Record("clipboard " + text);
  clipboard_ = text;
  return true;
}

// Leaves no line in the record; empty until a text has been set.
std::optional<std::string> RecordingShell::GetClipboardText() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

bool RecordingShell::AddTrayIcon(const TrayIcon& icon) {
  std::lock_guard lock(mutex_);
  Record("tray-add " + std::to_string(icon.window) + " " + std::to_string(icon.id) + " " +
         std::to_string(icon.callbackMessage));
  // Adding the same window and id again replaces the icon, though both calls are recorded. Path
  // and tip are not in the line and are seen through TrayIcons.
  tray_[{icon.window, icon.id}] = icon;
  return true;
}

bool RecordingShell::RemoveTrayIcon(uint32_t window, uint32_t id) {
  std::lock_guard lock(mutex_);
  Record("tray-remove " + std::to_string(window) + " " + std::to_string(id));
  // False for an icon that is not there; the request is recorded all the same.
  return tray_.erase({window, id}) == 1;
}

void RecordingShell::AnswerFolder(std::optional<std::string> folder) {
  std::lock_guard lock(mutex_);
  folders_.push_back(std::move(folder));
}

void RecordingShell::AnswerFiles(std::vector<std::string> files) {
  std::lock_guard lock(mutex_);
  files_.push_back(std::move(files));
}

std::vector<std::string> RecordingShell::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// Ordered by window, then id, not by when they were added.
std::vector<TrayIcon> RecordingShell::TrayIcons() const {
  std::lock_guard lock(mutex_);
  std::vector<TrayIcon> out;
  for (const auto& [key, icon] : tray_) out.push_back(icon);
  return out;
}

}  // namespace vexshell
