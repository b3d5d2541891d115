// The viewer-count refresher on the fake business layer and the manual
// clock: what it sends, when, and from which thread.
#include <vexor/win32/windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "devices/device_view.h"
#include "testkit/fake_fixture.h"

namespace {

class FrontdeskDeviceViewTest : public FrontdeskUiTest {
 protected:
  // `live` is copied into the callback, but `this` is captured too, so a view built from these
  // sources must be gone before the fixture is.
  CDeviceView::Sources Capturing(std::vector<int32_t> live) {
    CDeviceView::Sources sources;
    sources.liveDeviceIds = [this, live] {
      readThread_ = std::this_thread::get_id();
      return live;
    };
    sources.sendViewing = [this](const std::string& text) {
      // Runs on the refresher's own thread while the test thread polls SentCount, so both take the
      // mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      sent_.push_back(text);
      sendThread_ = std::this_thread::get_id();
    };
    return sources;
  }

  // Pumps the GUI thread (bounded in real time) until `done` holds.
  template <class Done>
  bool PumpViewUntil(Done done) {
    // Waits by dispatching messages instead of blocking, because the refresher needs the GUI
    // thread to read its ids. The deadline uses the real clock, as the manual one stands still
    // here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      MSG msg{};
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  size_t SentCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_.size();
  }

  std::mutex mutex_;
  std::vector<std::string> sent_;
  std::thread::id readThread_;
  std::thread::id sendThread_;
};

// The ids sort as numbers, not as text, which would put "12" before "3". No ids give an empty
// text.
TEST(FrontdeskDeviceViewText, IdsAreSortedUniqueAndJoinedByCommas) {
  struct Case {
    std::vector<int32_t> ids;
    std::string text;
  } cases[] = {
      {{7, 3, 7, 12}, "3,7,12"}, {{5, 5, 5, 5}, "5"}, {{}, ""}, {{42}, "42"}, {{-1, 2}, "-1,2"},
  };
  for (const Case& c : cases) EXPECT_EQ(CDeviceView::ViewingText(c.ids), c.text);
}

TEST_F(FrontdeskDeviceViewTest, EveryPeriodSendsTheLiveIdsFromItsOwnThreadAfterReadingThemOnTheGuiThread) {
  hub().Script("HubletLogin.HasRight", 1);
  CDeviceView view(Capturing({12, 7, 3, 7}));
  EXPECT_EQ(SentCount(), 0u) << "nothing before the first period";
  clock().AdvanceMs(CDeviceView::kPeriodMs);
  // Waits for the first request before the clock moves on, so that two periods can't merge into
  // one.
  ASSERT_TRUE(PumpViewUntil([&] { return SentCount() == 1; }));
  clock().AdvanceMs(CDeviceView::kPeriodMs);
  ASSERT_TRUE(PumpViewUntil([&] { return SentCount() == 2; }));
  // Declared after `view`, so the lock is released before the view is destroyed.
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(sent_, (std::vector<std::string>{"3,7,12", "3,7,12"}));
  EXPECT_EQ(readThread_, std::this_thread::get_id()) << "rights and windows are read on the GUI thread";
  EXPECT_NE(sendThread_, std::this_thread::get_id()) << "the request leaves from the refresher";
  EXPECT_EQ(hub().CallCount("HubletLogin.HasRight"), 2);
}

TEST_F(FrontdeskDeviceViewTest, WithoutTheDeviceViewRightOrWithoutLiveWindowsNothingIsSent) {
  for (const bool mayView : {false, true}) {
    // Also clears the call counts, so each round counts its passes from 1 again.
    hub().Reset();
    hub().Script("HubletLogin.HasRight", mayView ? 1 : 0);
    std::atomic<int> reads{0};
    CDeviceView::Sources sources = Capturing({});
    sources.liveDeviceIds = [&] {
      ++reads;
      return std::vector<int32_t>{};
    };
    CDeviceView view(sources);
    for (int pass = 1; pass <= 3; ++pass) {
      clock().AdvanceMs(CDeviceView::kPeriodMs);
      // Nothing is sent in this test, so the rights check, made once per period, is the sign that
      // a pass has run.
      ASSERT_TRUE(PumpViewUntil([&] { return hub().CallCount("HubletLogin.HasRight") == pass; }));
    }
    // With the right, the list is read in all three passes but is empty, and an empty list sends
    // no request, not even an empty one.
    EXPECT_EQ(reads.load(), mayView ? 3 : 0) << "live windows are asked for only with the right";
    EXPECT_EQ(SentCount(), 0u);
  }
}

}  // namespace
