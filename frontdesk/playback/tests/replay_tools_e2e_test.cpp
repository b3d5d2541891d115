// End to end: the playback page's local recording and its point-of-sale
// search over hublet, apigate and the media stack against the simulator's
// demonstration world (every user also holding the recording right). A
// cloud record playing in cell 1 is recorded from the side panel into an
// MP4 that ffprobe reads; an order number typed into the search region
// finds the world's trade; of the cameras bound to its till the one chosen
// plays in the selected cell from the lead time before the trade.
#include <apigate/cash_records.h>
#include <apigate/pos_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <json/json.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/color.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "video/overlays/hot_area_dlg.h"
#include "cloudsim/services.h"
#include "video/overlays/cash_info_cache.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "video/overlays/dlg_cash_info.h"
#include "base/helpers/local_date.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "shell/main_wnd/main_wnd.h"
#include "tests/e2e_texts.h"
#include "testkit/real_time_pump.h"
#include "base/helpers/formats.h"
#include "ui/lang_text.h"
#include "video/cells/replay_wnd_ui.h"
#include "tests/video_world_fixture.h"

namespace {

constexpr int kToolsWaitMs = 20000;
// The widget id of the local recording right.
constexpr uintmax_t kToolsRecordedBytes = 20000;
// The demonstration world's trade and the camera bound to its till.
const char* const kToolsTradeNo = "HC1-000101";
const char* const kToolsTradeId = "D-2001-1";
const char* const kToolsTradeTime = "2026-01-05 09:30:00";
constexpr int kToolsTradeStore = 2001;
constexpr int kToolsTill = 80001;
constexpr int kToolsTillCamera = 50001;
constexpr int kToolsTillChannel = 1;
// The seconds of the trade's video before and after its time.
constexpr int kToolsTradeRecordedSeconds = 120;

// ffprobe's codec type and name of the file's first video stream and its
// container's name; empty when ffprobe cannot read it.
std::string ProbeRecordedVideo(const std::string& path) {
  const std::string command = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_type,codec_name "
                              "-show_entries format=format_name -of default=nw=1 '" + path + "' 2>/dev/null";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[256];
  while (std::fgets(line, sizeof(line), pipe)) out += line;
  pclose(pipe);
  return out;
}

class FrontdeskReplayToolsE2eTest : public VideoWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WriteDemoWorldWithRecordingRight("replay_tools", &worldFile_));
    ASSERT_NO_FATAL_FAILURE(RecordTheTradeOnItsCameras());
    ASSERT_NO_FATAL_FAILURE(StartWorld(worldFile_));
  }
  // The searched trade's minutes are on the cards of its till's cameras,
  // so its video plays.
  void RecordTheTradeOnItsCameras() {
    Json::Value world;
    {
      std::ifstream in(worldFile_);
      Json::CharReaderBuilder reader;
      std::string error;
      ASSERT_TRUE(Json::parseFromStream(reader, in, &world, &error)) << error;
    }
    bool found = false;
    for (Json::Value& trade : world["cash"]["trades"]) {
      if (trade["trade_id"].asString() != kToolsTradeId) continue;
      trade["recorded_seconds"] = kToolsTradeRecordedSeconds;
      found = true;
    }
    ASSERT_TRUE(found) << kToolsTradeId;
    std::ofstream out(worldFile_);
    out << Json::writeString(Json::StreamWriterBuilder(), world);
    ASSERT_TRUE(out.good());
  }
  void TearDown() override {
    VideoWorldTest::TearDown();
    std::error_code error;
    std::filesystem::remove(worldFile_, error);
  }
  // The device tree's shown row at or after `from` whose `part` label
  // starts with `text`; its index, or -1 when none shows.
  int TreeRowIndex(const wchar_t* part, const std::wstring& text, int from = 0) {
    auto* tree = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"GroupDeviceList"));
    for (int i = from; tree && i < tree->GetCount(); ++i) {
      auto* row = dynamic_cast<DirectUICore::CContainerUI*>(tree->GetItemAt(i));
      DirectUICore::CControlUI* label = row && row->IsVisible() ? row->FindSubControl(part) : nullptr;
      if (label && label->IsVisible() && label->GetText().rfind(text, 0) == 0) return i;
    }
    return -1;
  }
  DirectUICore::CControlUI* TreeRow(int index) {
    auto* tree = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"GroupDeviceList"));
    return tree && index >= 0 ? tree->GetItemAt(index) : nullptr;
  }
  // The user opens the device tree from its top group down to the
  // channel's store, a click on each closed group's row, and double-clicks
  // the channel's row, which opens it in the selected playback cell; false
  // when a row did not show.
  bool OpenChannelFromTree(const SdkChannelInfo& channel) {
    const std::wstring serial = vexbase::Utf8ToWide(channel.achSerial);
    if (!PumpUntilRealTime([&] { return OrgTreeCache::GetInstance()->FindDeviceBySn(channel.nStoreId, serial); },
                           kToolsWaitMs)) {
      return false;
    }
    std::vector<std::wstring> path;
    for (CGroup* node = OrgTreeCache::GetInstance()->FindStore(channel.nStoreId); node;
         node = OrgTreeCache::GetInstance()->FindNode(node->parentId)) {
      path.insert(path.begin(), node->name + L"   ");
      if (node->id == node->parentId) break;
    }
    for (size_t step = 0; step < path.size(); ++step) {
      if (!PumpUntilRealTime([&] { return TreeRowIndex(L"GroupName", path[step]) >= 0; }, kToolsWaitMs)) return false;
      const bool open = step + 1 < path.size() && TreeRowIndex(L"GroupName", path[step + 1]) >= 0;
      if (open) continue;
      if (!ClickControl(TreeRow(TreeRowIndex(L"GroupName", path[step])))) return false;
      ui().Pump();
    }
    const std::wstring name = OrgTreeCache::GetInstance()->FindDeviceBySn(channel.nStoreId, serial)->name;
    int row = -1;
    if (!PumpUntilRealTime(
            [&] { return (row = TreeRowIndex(L"employee", name, TreeRowIndex(L"GroupName", path.back()))) >= 0; },
            kToolsWaitMs)) {
      return false;
    }
    return DoubleClickControl(TreeRow(row));
  }
  static PlayWndInfo RecordOf(CReplayWndUI* cell) {
    PlayWndInfo record{};
    GetQzSdkPtr()->GetHwndPlayState(cell->GetHWND(), &record);
    return record;
  }
  std::string worldFile_;
};

TEST_F(FrontdeskReplayToolsE2eTest, APlayingCloudRecordIsRecordedToAnMp4AndAnOrderSearchPlaysItsTradeFromTheLeadTime) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(GetLoginPtr()->HasRight(14), 1) << "the world grants the recording right";
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  PumpUntilRealTime([] { return false; }, 50);
  CVideoReplayPage& page = *main->replayPage();
  CReplayWndUI* cell = page.Cell(1);
  playback::CReplayScaleUI* timeline = page.Scale(1);
  ASSERT_TRUE(cell && timeline);

  // An online channel opened in cell 1 binds its timeline, which gets the
  // channel's cloud records; one of them plays.
  const std::string key = OnlineChannelKey();
  ASSERT_FALSE(key.empty());
  SdkChannelInfo channel{};
  ASSERT_NE(GetDevicePtr()->GetDeviceInfoBySn(key.c_str(), &channel), 0);
  ASSERT_TRUE(OpenChannelFromTree(channel)) << "the channel's row in the device tree";
  ASSERT_TRUE(PumpUntilRealTime([&] { return timeline->GetCloudState() == playback::CReplayScaleUI::kHasRecords; },
                                kToolsWaitMs))
      << "the simulator's cloud records";
  const uint32_t now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  // The timeline moved so that a recorded time lies under its middle,
  // where the user double-clicks.
  main->GetPaintManager().UpdateLayout();
  const RECT box = timeline->GetPos();
  uint32_t recorded = 0;
  for (uint32_t t = now - 1800; t > now - 7200 && recorded == 0; t -= 20) {
    timeline->SetDayTime(t);
    const uint32_t under = timeline->TimeAtX((box.left + box.right) / 2);
    if (timeline->IsTimeInRecord(under, CVideoReplayPage::kSourceCloud)) recorded = under;
  }
  ASSERT_NE(recorded, 0u);
  main->GetPaintManager().UpdateLayout();
  ASSERT_TRUE(ui().DoubleClick(L"scale1"));
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        const PlayWndInfo record = RecordOf(cell);
        return record.emState == em_Playback && record.nPosition != 0 && record.llPlayTime + 60 >= recorded &&
               record.llPlayTime <= static_cast<int64_t>(recorded) + 60;
      },
      kToolsWaitMs))
      << "a picture of the record at the clicked time";

  const std::string folder = GetConfigPtr()->GetRecordSavePath();
  ASSERT_TRUE(vexbase::EnsureFolder(folder));
  ASSERT_TRUE(ui().Click(L"BtnReRecord"));
  const std::string path = vexbase::WideToUtf8(page.recording().RecordFile());
  ASSERT_EQ(path.rfind(folder, 0), 0u) << path;
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"LbReRecordVideo") == LangText("STRING_STOP_RECORD_VDP"); },
                                kToolsWaitMs))
      << "the recording started";
  EXPECT_EQ(GetQzSdkPtr()->GetRecordMp4Wnd(), cell->GetHWND());
  EXPECT_GE(cell->RecordingSeconds(), 0) << "the cell's recording clock";
  PumpUntilRealTime([&] { return E2eFileSize(path) > kToolsRecordedBytes; }, kToolsWaitMs);
  ASSERT_TRUE(ui().Click(L"BtnReRecord"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return GetAppContext()->hRecordSusDlg != nullptr; }, kToolsWaitMs))
      << "the saved-file box opens on the written file";
  EXPECT_EQ(ui().Text(L"LbReRecordVideo"), LangText("STRING_RECORD_VDP"));
  EXPECT_EQ(cell->RecordingSeconds(), -1);
  EXPECT_TRUE(page.recording().RecordFile().empty());
  const std::string probed = ProbeRecordedVideo(path);
  EXPECT_NE(probed.find("codec_type=video"), std::string::npos) << probed;
  EXPECT_NE(probed.find("mp4"), std::string::npos) << probed;
  GetQzSdkPtr()->StopAllPlayer(0);
  ASSERT_TRUE(PumpUntilRealTime([&] { return RecordOf(cell).emState == em_NoPlay; }, kToolsWaitMs));

  // The order search: the till's bindings are known first, as after the
  // cash pages asked them.
  GetDevicePtr()->RequestPosBind(kToolsTradeStore);
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        std::vector<PosBindInfo> cameras;
        GetDevicePtr()->GetPosMachines(kToolsTradeStore, &cameras, kToolsTill, true);
        return !cameras.empty();
      },
      kToolsWaitMs))
      << "the store's POS bindings";
  ASSERT_TRUE(ui().Type(L"EditPosSearch", vexbase::Utf8ToWide(kToolsTradeNo)))
      << "the demonstration account holds the cash-overlay right";
  ASSERT_TRUE(ui().Click(L"BtnPosSearch"));
  // The till has several cameras: the page lists them, one is chosen.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"VtCashDevSelect"); }, kToolsWaitMs))
      << "the camera choice of the trade's till";
  EXPECT_FALSE(ui().Visible(L"VtYesterCash"));
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"VtCashDevList"));
  ASSERT_NE(list, nullptr);
  DirectUICore::CControlUI* chosen = nullptr;
  int cameras = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    DirectUICore::CControlUI* button = item ? item->FindSubControl(L"BtnCashVideoV") : nullptr;
    if (!button) continue;
    ++cameras;
    EXPECT_EQ(button->GetUserData(), vexbase::Utf8ToWide(kToolsTradeId));
    const auto* device = reinterpret_cast<const CDeviceItem*>(button->GetTag());
    if (device && device->deviceId == kToolsTillCamera && device->channelId == kToolsTillChannel) chosen = button;
  }
  EXPECT_GT(cameras, 1);
  ASSERT_NE(chosen, nullptr) << "the world's binding of the till to camera 50001";
  ASSERT_TRUE(ClickControl(chosen)) << "the camera's row is in view";
  SdkCashOverlaySetting setting{};
  GetMainPtr()->GetCashOverlaySetting(&setting);
  const int64_t start = StringToTime(kToolsTradeTime) - setting.nAdvanceTime;
  ASSERT_TRUE(PumpUntilRealTime([&] { return RecordOf(cell).emState == em_Playback; }, kToolsWaitMs))
      << "the trade's video starts in the selected cell";
  const PlayWndInfo record = RecordOf(cell);
  SdkChannelInfo camera{};
  ASSERT_NE(GetDevicePtr()->GetDeviceInfo(kToolsTradeStore, kToolsTillCamera, kToolsTillChannel, &camera), 0);
  EXPECT_EQ(vexbase::FieldText(record.achDeviceSn), vexbase::FieldText(camera.achSerial)) << "the till's camera";
  EXPECT_EQ(record.llPlayTime, start) << "the lead time before the trade";
  // Kept for the cell that loads the trade's video, then on that cell's overlay.
  if (const TradeInfo* kept = page.CurrentTrade())
    EXPECT_STREQ(kept->achTradeNo, kToolsTradeNo);
  else
    EXPECT_GT(cell->OverlayCount(), 0u) << "the trade on the overlay of the cell that loaded it";
  EXPECT_EQ(ui().Text(L"BtnReplayTime").size(), 8u);
  GetQzSdkPtr()->StopAllPlayer(0);
}

// The heat picture of a world heat camera asked for cell 1: its overlay
// opens over the cell, its areas and background size come from the
// simulator, the day's flow is asked, and the overlay draws the areas.
TEST_F(FrontdeskReplayToolsE2eTest, AHeatPictureForACellOpensItsOverlayWhichDrawsTheWorldsAreas) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  PumpUntilRealTime([] { return false; }, 50);
  CVideoReplayPage& page = *main->replayPage();
  CReplayWndUI* cell = page.Cell(1);
  ASSERT_NE(cell, nullptr);
  const std::string sn = "HEAT 301 \"A\" & \xe4\xb8\x9c";
  SdkHotPicParam request{};
  vexbase::CopyToField(sn, request.sn, sizeof(request.sn));
  request.start_time = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  request.tag = static_cast<int32_t>(VexHandleValue(cell->GetHWND()));
  ASSERT_NE(GetMainPtr()->GetHotPic(&request), -1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return cell->HotAreaDialog() && cell->HotAreaDialog()->Overlay(); }, kToolsWaitMs))
      << "the cell's overlay";
  CDlgHotArea* overlay = cell->HotAreaDialog()->Overlay();
  EXPECT_EQ(vexbase::FieldText(overlay->Record().sn), sn);
  ASSERT_TRUE(PumpUntilRealTime([&] { return cell->HotAreaDialog()->redraws > 0; }, kToolsWaitMs))
      << "the areas arrived and the overlay was redrawn";
  ASSERT_TRUE(PumpUntilRealTime([&] { return IsWindowVisible(overlay->GetHWND()) != 0; }, kToolsWaitMs))
      << "shown by its picture timer";
  EXPECT_EQ(cell->HotAreaDialog()->Overlay(), overlay) << "the areas' answer redraws the same overlay";
  EXPECT_FALSE(sim_->JournalFor(cloudsim::kWebsiteService, "/hotarea/setting/getpointarea").empty());
  EXPECT_TRUE(PumpUntilRealTime(
      [&] { return !sim_->JournalFor(cloudsim::kWebsiteService, "/hotarea/analyze/getpeoplecount").empty(); },
      kToolsWaitMs))
      << "the day's flow";
  SdkHotBkInfo picture{};
  GetMainPtr()->GetHotPicData(sn.c_str(), &picture);
  ASSERT_EQ(picture.back_img_width, 1920);
  ASSERT_EQ(picture.back_img_height, 720);

  // "Entrance" is the triangle (10,20) (300,20) (300,200) of the picture.
  PumpUntilRealTime([] { return false; }, 200);
  RECT place{};
  GetWindowRect(overlay->GetHWND(), &place);
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  ASSERT_GT(width, 100);
  const std::string png = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png";
  ASSERT_TRUE(ui().SavePng(overlay->GetHWND(), png));
  const std::optional<vexgfx::Surface> saved = vexgfx::LoadImageFile(png);
  ASSERT_TRUE(saved.has_value());
  const uint32_t inside = saved->GetPixel(width * 280 / 1920, 30 * height / 720) | 0xFF000000u;
  const uint32_t outside = saved->GetPixel(width * 1500 / 1920, 600 * height / 720) | 0xFF000000u;
  EXPECT_NE(inside, outside) << "the area is drawn over the picture";
  EXPECT_GE(vexgfx::RedOf(inside), 0x3Cu);
  EXPECT_GT(int(vexgfx::RedOf(outside)) + int(vexgfx::BlueOf(outside)), 0x60)
      << "the simulator's heat picture lies under the areas";
  const std::optional<vexgfx::Surface> heat = vexgfx::LoadImageFile(vexbase::WideToUtf8(overlay->PicturePath()));
  ASSERT_TRUE(heat.has_value()) << "the heat picture was downloaded";
  EXPECT_EQ(heat->Width(), 1920);
  EXPECT_EQ(heat->Height(), 720);
  std::filesystem::remove(png);
  GetQzSdkPtr()->StopAllPlayer(0);
}

// The order search's trade by its effect: the chosen camera of the trade's
// till plays from the lead time before the trade, its time shows as the
// play time, its picture moves, and once the video reaches the trade the
// cell shows the trade's receipt with its ticket number.
TEST_F(FrontdeskReplayToolsE2eTest, AnOrderSearchPlaysTheTradesMomentAndShowsItsReceipt) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  CMainWnd* main = CMainWnd::Current();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  PumpUntilRealTime([] { return false; }, 50);
  CVideoReplayPage& page = *main->replayPage();
  CReplayWndUI* cell = page.Cell(1);
  ASSERT_NE(cell, nullptr);
  GetDevicePtr()->RequestPosBind(kToolsTradeStore);
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        std::vector<PosBindInfo> cameras;
        GetDevicePtr()->GetPosMachines(kToolsTradeStore, &cameras, kToolsTill, true);
        return !cameras.empty();
      },
      kToolsWaitMs))
      << "the store's POS bindings";
  // The till's camera has its receipt overlay on, as after the device
  // configuration's receipt switch was ticked.
  DeviceAreaInfo area{};
  area.dwStoreId = kToolsTradeStore;
  area.dwDeviceAutoId = kToolsTillCamera;
  area.dwChannelId = kToolsTillChannel;
  CashInfoCache::GetInstance()->AddArea(area);
  ASSERT_TRUE(CashInfoCache::GetInstance()->HasChannel(kToolsTradeStore, kToolsTillCamera, kToolsTillChannel));
  ASSERT_TRUE(ui().Type(L"EditPosSearch", vexbase::Utf8ToWide(kToolsTradeNo)));
  ASSERT_TRUE(ui().Click(L"BtnPosSearch"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"VtCashDevSelect"); }, kToolsWaitMs));
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"VtCashDevList"));
  ASSERT_NE(list, nullptr);
  DirectUICore::CControlUI* chosen = nullptr;
  for (int i = 0; i < list->GetCount() && !chosen; ++i) {
    auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    DirectUICore::CControlUI* button = item ? item->FindSubControl(L"BtnCashVideoV") : nullptr;
    const auto* device = button ? reinterpret_cast<const CDeviceItem*>(button->GetTag()) : nullptr;
    if (device && device->deviceId == kToolsTillCamera && device->channelId == kToolsTillChannel) chosen = button;
  }
  ASSERT_NE(chosen, nullptr) << "the till's camera 50001";
  ASSERT_TRUE(ClickControl(chosen)) << "the camera's row is in view";
  SdkCashOverlaySetting setting{};
  GetMainPtr()->GetCashOverlaySetting(&setting);
  const int64_t trade = StringToTime(kToolsTradeTime);
  const int64_t start = trade - setting.nAdvanceTime;
  ASSERT_TRUE(PumpUntilRealTime([&] { return RecordOf(cell).emState == em_Playback && cell->LastState() == 8; },
                                kToolsWaitMs))
      << "the trade's video loads in the selected cell; its state is " << cell->LastState();
  EXPECT_EQ(RecordOf(cell).llPlayTime, start) << "from the lead time before the trade";
  // The play time shown is the trade's moment, give or take the lead.
  LocalSystemTime at{};
  UnixTimeToLocalTime(static_cast<uint32_t>(start), &at);
  wchar_t hour[8];
  std::swprintf(hour, 8, L"%.2d:", at.wHour);
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"BtnReplayTime").rfind(hour, 0) == 0; }, kToolsWaitMs))
      << "the play time shows the trade's hour: " << vexbase::WideToUtf8(ui().Text(L"BtnReplayTime"));
  // The receipt shows once the video has reached the trade.
  const auto receiptShows = [&] {
    const CDlgCashInfo* receipt = cell->ReceiptWindow();
    if (!receipt || !receipt->IsShown() || !receipt->HasReceipt()) return false;
    for (DirectUICore::CContainerUI* row : receipt->Rows()) {
      for (int i = 0; row && i < row->GetCount(); ++i) {
        if (row->GetItemAt(i)->GetText().find(vexbase::Utf8ToWide(kToolsTradeNo)) != std::wstring::npos) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(PumpUntilRealTime(receiptShows, kToolsWaitMs + 1000 * (trade - start)))
      << "the trade's receipt over the cell";
  GetQzSdkPtr()->StopAllPlayer(0);
}

}  // namespace
