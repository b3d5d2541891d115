// The player module's own bookkeeping: its registry, and the tour streams
// that the periodic timer stops and reports to the client's relay window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vexor/base/clock.h>

#include "hub/hublet_manager.h"
#include "hub_test_support.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kModuleWnd = 0x10000;

class QzSdkModuleTest : public ::testing::Test {
 protected:
  // Clock and relay window are hooked into objects that outlive the fixture, so both need undoing
  // in TearDown.
  void SetUp() override {
    vexbase::SetClock(&clock_);
    ASSERT_NE(GetMainManager(), nullptr);
    GetMainManager()->SetNotifyWindow(0, relay_.hwnd());
    // The record is valid only during the send: read it there.
    relay_.onMessage = [this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
      if (msg == WM_HUB_PLAY_STOPPED || msg == WM_HUB_PLAY_WINDOW_INFO) {
        told_.push_back(std::to_string(msg) + " " + reinterpret_cast<const PlayWndInfo*>(wParam)->achDeviceSn);
      }
      return 0;
    };
  }
  // The relay window and the clock are members here and die with the fixture; left registered,
  // they would be reached through dangling pointers by whatever runs next.
  void TearDown() override {
    GetMainManager()->SetNotifyWindow(0, nullptr);
    vexbase::SetClock(nullptr);
  }

  vexbase::ManualClock clock_;
  hubtest::RelayWindow relay_;
  std::vector<std::string> told_;
  // Declared last, so it is destroyed first, while the relay window and the clock still exist.
  CQzSdk module_;
};

TEST_F(QzSdkModuleTest, TheTourTimerStopsLeftBehindStreamsAndTellsTheClient) {
  module_.Registry().AddPlayWnd(playertest::Window(kModuleWnd, "shown"));
  // Each touch reports its stream as stopped at once, before any timer event, which gives the two
  // messages checked below in touch order.
  module_.TourLists().TouchRecentPlay(kModuleWnd, playertest::Window(kModuleWnd, "left"));
  module_.TourLists().TouchRecentPlay(kModuleWnd, playertest::Window(kModuleWnd, "shown"));
  const std::string stopped = std::to_string(WM_HUB_PLAY_STOPPED);
  EXPECT_EQ(told_, (std::vector<std::string>{stopped + " left", stopped + " shown"}));
  told_.clear();

  // The poll acts once 5000 ms have passed since the touches: at 4999 nothing is told, and one
  // more millisecond lets both entries be handled.
  clock_.AdvanceMs(4999);
  EXPECT_EQ(module_.OnEvent(TIMER_GROUP_POLL, nullptr, nullptr), 1);
  EXPECT_TRUE(told_.empty());
  clock_.AdvanceMs(1);
  module_.OnEvent(TIMER_GROUP_POLL, nullptr, nullptr);
  // "left" is reported stopped again, while "shown" matches the record registered for the window
  // and is answered with that record instead.
  EXPECT_EQ(told_, (std::vector<std::string>{stopped + " left", std::to_string(WM_HUB_PLAY_WINDOW_INFO) + " shown"}))
      << "the window's own stream stays; the client gets the window's record";
  EXPECT_EQ(module_.TourLists().RecentPlays(kModuleWnd).size(), 1u);
}

TEST_F(QzSdkModuleTest, AWindowWithoutPlayHasAZeroedRecord) {
  // A caller recognises a window without play by the zero handle in the record, so no separate
  // found flag is needed.
  EXPECT_EQ(module_.PlayRecordOf(kModuleWnd).hWnd, 0u);
  module_.Registry().AddPlayWnd(playertest::Window(kModuleWnd, "sn"));
  EXPECT_STREQ(module_.PlayRecordOf(kModuleWnd).achDeviceSn, "sn");
}

}  // namespace
