// End to end: a playback cell over hublet's player module against the
// simulator's demonstration world: the channel's cloud record plays in the
// cell's window, and the cloud record list reaches the timeline through the
// relay and the cell.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/record_segment_info.h>
#include <vexor/base/clock.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "ui/controls/replay_scale_ui.h"
#include "testkit/real_time_pump.h"
#include "video/cells/replay_wnd_ui.h"
#include "base/wm_ui_ids.h"
#include "video/cells/video_wnd_lists.h"
#include "tests/replay_cell_world_fixture.h"

namespace {

constexpr int kReplayWaitMs = 30000;

// The playback page's place: one playback cell.
class ReplayE2ePage : public DirectUICore::CAppWindow {
 public:
  ReplayE2ePage()
      : CAppWindow(L"<Window size=\"640,360\"><HorizontalLayout><ReplayWnd name=\"ReplayWnd1\"/></HorizontalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::wstring(className) == L"ReplayWnd") return new CReplayWndUI();
    return nullptr;
  }
  CReplayWndUI* cell() { return static_cast<CReplayWndUI*>(FindControl(L"ReplayWnd1")); }
};

class FrontdeskReplayCellE2eTest : public ReplayCellWorldTest<ReplayE2ePage> {};

TEST_F(FrontdeskReplayCellE2eTest, ACloudRecordPlaysInTheCellAndItsRecordListReachesTheTimeline) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  page_ = std::make_unique<ReplayE2ePage>();
  ASSERT_NE(page_->Create(nullptr, L"replay", WS_POPUP, 0, 0, 0, 640, 360), nullptr);
  ShowAndLayOut(*page_);
  GetAppContext()->hMainWnd = page_->GetHWND();
  CReplayWndUI* cell = page_->cell();
  ASSERT_NE(cell, nullptr);
  HWND window = cell->GetHWND();
  ReplayWndList::GetInstance()->windows = {window};

  const cloudsim::Device* device = nullptr;
  SdkChannelInfo channel{};
  ASSERT_NO_FATAL_FAILURE(FindOnlineWorldChannel(&device, &channel));
  const std::string key = channel.achSerial;
  playback::CReplayScaleUI timeline;
  timeline.SetDeviceSn(key);
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  timeline.SetCentreTime(static_cast<uint32_t>(now - 300));
  cell->AttachScale(&timeline);

  // The cloud record plays in the cell's window.
  const uint32_t before = CentrePixelOf(window);
  cell->UpdatePlayState(PlayWndInfo{}, kCellReplayLoading);
  GetQzSdkPtr()->SeekAndPlayInSource(key, window, now - 300, 2, 0);
  PlayWndInfo record{};
  EXPECT_TRUE(PumpUntilPlayingBack(window, &record, kReplayWaitMs))
      << "a playback window";
  EXPECT_TRUE(PumpUntilRealTime([&] { return CentrePixelOf(window) != before; }, kReplayWaitMs)) << "the player drew";
  // The cloud list around the play time (the device token came with the
  // play): the answer comes back through the relay to this cell, which sets
  // the timeline's cloud availability.
  GetQzSdkPtr()->GetCloudStorageContent(key, 1, static_cast<int>(now - 600), 1200);
  ASSERT_TRUE(PumpUntilRealTime([&] { return timeline.RedrawCount() > 0; }, kReplayWaitMs)) << "the record list answer";
  EXPECT_NE(timeline.GetCloudState(), playback::CReplayScaleUI::kUnknown);
  RecordSegmentInfo info;
  ASSERT_TRUE(GetQzSdkPtr()->GetRecordSegments(key, &info));
  EXPECT_FALSE(info.cloudSpans.empty()) << "the simulator's cloud record";
  bool cloudNow = false;
  timeline.GetSegmentInfo(&cloudNow, nullptr, nullptr);
  EXPECT_EQ(timeline.GetCloudState(),
            cloudNow ? playback::CReplayScaleUI::kHasRecords : playback::CReplayScaleUI::kNoRecords);
  SendMessageW(window, WM_UI_CLOUD_RECORD_LIST, 1, reinterpret_cast<LPARAM>(L"another-device"));
  EXPECT_EQ(timeline.RedrawCount(), 1) << "another device's answer is not this cell's";

  GetQzSdkPtr()->StopAllPlayer(0);
}

}  // namespace
