#pragma once
// End-to-end fixture of the store-duty and human-alarm requests: the widget
// fixture's simulator and session, with the simulator's client settings
// file as the process's service settings (the plan service's address is
// only there), and a helper that runs one request to its last notice.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "widgets/widget_fixture.h"

class DutyFixture : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    setenv("VEXOR_SERVICE_INI", sim_->ClientSettingsFile().c_str(), 1);
  }

  void TearDown() override {
    WidgetFixture::TearDown();
    unsetenv("VEXOR_SERVICE_INI");
  }

  // Posts, waits for `count` more notices of `lastId` and for the pool to
  // run dry, and returns every notice that arrived meanwhile.
  std::vector<RecordedNotice> Run(const std::function<int()>& post, int lastId, size_t count = 1) {
    const size_t before = host_.Notices().size();
    const size_t seen = OfId(host_.Notices(), lastId).size();
    EXPECT_EQ(post(), 0);
    WaitFor(lastId, seen + count);
    Drain();
    return Since(before);
  }

  static std::vector<int> Ids(const std::vector<RecordedNotice>& notices) {
    std::vector<int> ids;
    for (const RecordedNotice& n : notices) ids.push_back(n.msgId);
    return ids;
  }

  // The decoded value of `key` in the last request to a path (query, then
  // form body).
  std::string SentValue(int service, const char* path, const char* key) {
    const auto sent = Sent(service, path);
    EXPECT_FALSE(sent.empty()) << "nothing sent to " << path;
    return sent.empty() ? std::string() : sent.back().request.Value(key);
  }
};
