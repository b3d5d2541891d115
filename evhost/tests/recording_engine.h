#pragma once
// A web engine for the event host's tests: it loads nothing and records
// what it was asked, in memory and, when $EVHOST_RECORD_FILE is set, as
// lines "<pid> load <url>", "<pid> stop", "<pid> reload", "<pid> language <tag>"
// in that file.
#include <string>
#include <vector>

#include "web_view.h"

class RecordingEngine final : public IWebEngine {
 public:
  void Load(const std::string& url) override { Record("load " + url); }
  void Stop() override { Record("stop"); }
  void Reload() override { Record("reload"); }
  void SetLanguage(const std::string& tag) override { Record("language " + tag); }
  // Acts as a page asking for a new window.
  void AskNewWindow(const std::string& url) {
    if (newWindow_) newWindow_(url);
  }
  // Acts as an engine that lost its page.
  void Lose(const PageTrouble& trouble) {
    if (trouble_) trouble_(trouble);
  }
  const std::vector<std::string>& Events() const { return events_; }

 private:
  void Record(const std::string& event);
  std::vector<std::string> events_;
};
