// End to end: a playback cell and its timeline over hublet's player module
// against the simulator's demonstration world. The cloud record list of a
// world channel reaches the timeline through the relay and the cell, and the
// timeline drawn in the window (written as PNG and read back) shows the
// simulator's uploads with its gaps: every third group of four 20-s slots
// is missing, so 160 s recorded, 80 s not, over and over.
#include <hublet/hublet.h>
#include <hublet/record_segment_info.h>
#include <vexor/base/clock.h>
#include <vexor/directui/app_window.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ui/controls/replay_scale_ui.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"
#include "tests/replay_cell_world_fixture.h"

namespace {

constexpr int kScaleE2eWaitMs = 30000;
constexpr int kScaleE2eWidth = 640;
constexpr int kScaleE2eCellHeight = 300;
constexpr int kScaleE2eHeight = 30;
constexpr int kScaleE2eBox = 24;
constexpr uint32_t kScaleE2eScheduled = 0xFFFFE8D2;
constexpr uint32_t kScaleE2eBackground = 0xFFF1F2F8;
// The simulator's upload pattern.
constexpr uint32_t kUploadPeriod = 240;
constexpr uint32_t kUploadRecorded = 160;

// The playback page's place: a cell and its timeline under it.
class ReplayScaleE2ePage : public DirectUICore::CAppWindow {
 public:
  ReplayScaleE2ePage()
      : CAppWindow(L"<Window size=\"640,330\"><VerticalLayout><ReplayWnd name=\"ReplayWnd1\" height=\"300\"/>"
                   L"<ReplayScale name=\"ReplayScale1\" height=\"30\"/></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::wstring(className) == L"ReplayWnd") return new CReplayWndUI();
    if (std::wstring(className) == L"ReplayScale") return new playback::CReplayScaleUI();
    return nullptr;
  }
  CReplayWndUI* cell() { return static_cast<CReplayWndUI*>(FindControl(L"ReplayWnd1")); }
  playback::CReplayScaleUI* scale() { return static_cast<playback::CReplayScaleUI*>(FindControl(L"ReplayScale1")); }
};

class FrontdeskReplayScaleE2eTest : public ReplayCellWorldTest<ReplayScaleE2ePage> {};

TEST_F(FrontdeskReplayScaleE2eTest, TheCloudRecordsOfAWorldChannelAreDrawnWithTheirGaps) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  page_ = std::make_unique<ReplayScaleE2ePage>();
  ASSERT_NE(page_->Create(nullptr, L"replay", WS_POPUP, 0, 0, 0, kScaleE2eWidth, kScaleE2eCellHeight + kScaleE2eHeight),
            nullptr);
  ShowAndLayOut(*page_);
  CReplayWndUI* cell = page_->cell();
  playback::CReplayScaleUI* scale = page_->scale();
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(scale, nullptr);
  HWND window = cell->GetHWND();
  ReplayWndList::GetInstance()->windows = {window};

  const cloudsim::Device* device = nullptr;
  SdkChannelInfo channel{};
  ASSERT_NO_FATAL_FAILURE(FindOnlineWorldChannel(&device, &channel));
  const std::string key = channel.achSerial;
  scale->SetWindowNumber(1);
  scale->SetZoomLevel(3);  // one hour across the scale
  cell->AttachScale(scale);
  cell->SetScaleDeviceSn(key);

  // The channel's token, then its cloud list of the hour that ended ten
  // minutes ago; the answer comes back through the relay to the cell, which
  // marks the timeline's cloud list.
  HubletQzSdk* player = GetQzSdkPtr();
  player->GetDeviceToken(key.c_str(), reinterpret_cast<void*>(window), false, nullptr);
  DeviceTokenInfo token{};
  ASSERT_TRUE(PumpUntilRealTime(
      [&] { return player->GetDeviceTokenInfo(channel.nDeviceAutoId, channel.nChannelId, &token) != 0; },
      kScaleE2eWaitMs))
      << "the channel's token";
  const uint32_t now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  const uint32_t centre = now - 2400;
  const uint32_t asked = centre - 1800;  // the list's first second
  player->GetCloudStorageContent(key, 1, static_cast<int>(centre), 3600);
  ASSERT_TRUE(PumpUntilRealTime([&] { return scale->GetCloudState() == playback::CReplayScaleUI::kHasRecords; },
                                kScaleE2eWaitMs))
      << "the cloud list reached the timeline";
  RecordSegmentInfo info;
  ASSERT_TRUE(player->GetRecordSegments(key, &info));
  ASSERT_FALSE(info.cloudSpans.empty());

  // The hour drawn in the window.
  scale->SetCentreTime(centre);
  scale->ResetDC();
  const std::string path = (std::filesystem::path(testing::TempDir()) / "replay_scale_e2e.png").string();
  ASSERT_TRUE(ui().SavePng(page_->GetHWND(), path));
  const std::optional<vexgfx::Surface> png = vexgfx::LoadImageFile(path);
  ASSERT_TRUE(png.has_value());
  const RECT placed = scale->GetPos();
  const int row = placed.top + 10;
  const int width = scale->ScaleWidth();
  ASSERT_GT(width, 500);
  auto pixelAt = [&](uint32_t t) {
    const int x = placed.left + kScaleE2eBox + static_cast<int>(uint64_t(t - scale->WindowStart()) * width / 3600);
    return png->GetPixel(x, row) | 0xFF000000u;
  };
  // Each period: recorded in the middle of its 160 s, a gap in the middle of
  // its last 80 s (13 px wide at this width).
  int periods = 0;
  for (uint32_t start = asked; start + kUploadPeriod <= centre + 1800; start += kUploadPeriod, ++periods) {
    SCOPED_TRACE(testing::Message() << "period " << periods);
    EXPECT_EQ(pixelAt(start + kUploadRecorded / 2), kScaleE2eScheduled);
    EXPECT_EQ(pixelAt(start + kUploadRecorded + (kUploadPeriod - kUploadRecorded) / 2), kScaleE2eBackground);
  }
  EXPECT_EQ(periods, 15);
}

}  // namespace
