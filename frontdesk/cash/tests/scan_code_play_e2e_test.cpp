// End to end: a goods scan of the scan-code overlay page plays through the
// real hublet, apigate and media stack against the simulator. The
// demonstration world is given two scans of store 2001 in the last minutes,
// each with JPEG photos served by the simulator's storage, and its scanning
// camera (50002, channel 1) recording over them. The earlier scan's video
// opens the playback dialog, whose cell plays the camera from 10 s before
// that scan with both scans marked on the cell's timeline; the scan's
// detail dialog shows its photos downloaded from loopback.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <json/json.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/picture.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/windows.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cash/scan_code/scan_code_over_play_dlg.h"
#include "cash/scan_code/scan_code_overlay_page.h"
#include "cash/scan_code/scan_scale_ui.h"
#include "cash/scan_code/scan_tip_dlg.h"
#include "cash/scan_code/scan_wnd_ui.h"
#include "cloudsim/services.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_load_queue.h"
#include "cash/tests/scan_page_host.h"
#include "tests/video_world_fixture.h"
#include "tests/store_picker_answer.h"

namespace {

constexpr int kScanPlayWaitMs = 20000;
constexpr int64_t kScanStore = 2001;
constexpr int64_t kScanCamera = 50002;  // channel 1 scans (the world's scan setting)
constexpr uint32_t kScanMarkPixel = 0xFFF8A499;
// Two scans, 300 and 200 seconds ago.
constexpr int64_t kFirstScanAgo = 300;
constexpr int64_t kSecondScanAgo = 200;

std::string ScanPlayWorldTime(int64_t t) {
  const time_t seconds = static_cast<time_t>(t);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::string ScanPlayJpeg(const std::string& name, uint32_t colour) {
  const std::string path = vexbase::DataFolder() + "scan_play_e2e_" + name;
  if (!vexgfx::Picture(64, 48, colour).SaveJpeg(path)) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string ScanPlayFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The demonstration world with the camera recording over the last hour,
// written next to the test's data.
std::string WriteScanPlayWorld(const std::string& path) {
  Json::Value world;
  std::ifstream in(cloudsim::testing::WorldFile("demo"));
  Json::CharReaderBuilder reader;
  std::string errors;
  if (!Json::parseFromStream(reader, in, &world, &errors)) return std::string();
  for (Json::Value& device : world["devices"]) {
    if (device["device_auto_id"].asInt64() != kScanCamera) continue;
    Json::Value period;
    period["start"] = -3600;
    period["end"] = -60;
    device["records"] = Json::Value(Json::arrayValue);
    device["records"].append(period);
  }
  std::ofstream out(path);
  out << Json::writeString(Json::StreamWriterBuilder(), world);
  return out ? path : std::string();
}

class FrontdeskScanCodePlayE2eTest : public VideoWorldTest {
 protected:
  void SetUp() override {
    worldPath_ = RunningTestWorldPath("scan_play");
    ASSERT_FALSE(WriteScanPlayWorld(worldPath_).empty());
    ASSERT_NO_FATAL_FAILURE(StartWorld(worldPath_));
  }
  void TearDown() override {
    // Closing the dialog stops its cells, as the user's close does.
    if (CScanCodeOverPlayDlg* dialog = GetScanCodePlayDlg(); dialog && dialog->GetHWND())
      SendMessageW(dialog->GetHWND(), WM_CLOSE, 0, 0);
    if (GetQzSdkPtr()) GetQzSdkPtr()->StopAllPlayer(0);
    ReleaseScanCodePlayDlg();
    if (host_) {
      UnhostPage(page_, host_->GetPaintManager());
      DestroyWindow(host_->GetHWND());
      host_.reset();
    }
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    VideoWorldTest::TearDown();
    std::error_code gone;
    std::filesystem::remove(worldPath_, gone);
  }
  // The two scans with two photos each at the simulator's storage.
  void LayTheScans() {
    const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
    firstScan_ = now - kFirstScanAgo;
    secondScan_ = now - kSecondScanAgo;
    const std::string base = sim_->BaseUrl(cloudsim::kStorageService) + "/vexor-sim/scan/";
    uint32_t colour = 0xFF204060;
    sim_->EditWorld([&](cloudsim::World& world) {
      world.scan.records.clear();
      for (const auto& [id, at] : {std::pair<int64_t, int64_t>{901, firstScan_}, {902, secondScan_}}) {
        cloudsim::ScanRecord record;
        record.id = id;
        record.storeId = kScanStore;
        // Each its own goods: the detail is asked by store and goods id.
        record.commodityId = world.scan.commodities[id == 901 ? 0 : 1].id;
        record.createTime = ScanPlayWorldTime(at);
        record.couldDestroy = true;
        for (const char* side : {"a", "b"}) {
          const std::string name = std::to_string(id) + side + ".jpg";
          record.images.push_back(base + name);
          photos_.push_back({"/vexor-sim/scan/" + name, ScanPlayJpeg(name, colour)});
          colour += 0x00102010;
        }
        world.scan.records.push_back(record);
      }
    });
    for (const auto& [path, bytes] : photos_) {
      ASSERT_FALSE(bytes.empty());
      sim_->Script({cloudsim::kStorageService, "GET", path}, cloudsim::Answer::Text(200, bytes, "image/jpeg"));
    }
  }
  void HostThePage() {
    host_ = std::make_unique<ScanPageHostWindow>(page_);
    ASSERT_NE(host_->Create(nullptr, L"scan code", WS_POPUP, 0, 0, 0, 1400, 900), nullptr);
    host_->ShowWindow(true);
    ui().Pump();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"ScanCodeOverlayPage"));
    ASSERT_NE(root, nullptr);
    HostPage(page_, root, host_.get(), host_->GetPaintManager());
    GetAppContext()->hMainWnd = host_->GetHWND();
    page_.OnShow();
  }
  void Click(DirectUICore::CControlUI* sender) {
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(ClickControl(sender));
  }
  DirectUICore::CListUI* List(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(name));
  }
  DirectUICore::CControlUI* RowControl(const wchar_t* list, int row, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(List(list)->GetItemAt(row), name);
  }
  // Columns of the scan-mark colour on the cell's timeline, drawn at one
  // second a pixel around `t`.
  static int MarkedColumnsAround(CScanScaleUI& scale, int64_t t, int* first) {
    scale.SetZoomLevel(4);
    scale.SetCentreTime(static_cast<uint32_t>(t));
    const int width = scale.GetWidth();
    vexgfx::Surface surface(width, 30);
    surface.Clear(0xFF000000);
    vexgfx::DrawContext dc(surface);
    const RECT place = scale.GetPos();
    scale.SetPos(RECT{0, 0, width, 30});
    scale.DoPaint(dc, RECT{0, 0, width, 30});
    scale.SetPos(place);
    int count = 0;
    *first = -1;
    for (int x = 0; x < width; ++x) {
      if (surface.GetPixel(x, 10) != kScanMarkPixel) continue;
      if (*first < 0) *first = x;
      ++count;
    }
    return count;
  }

  std::string worldPath_;
  int64_t firstScan_ = 0;
  int64_t secondScan_ = 0;
  std::vector<std::pair<std::string, std::string>> photos_;
  CScanCodeOverlay_AppPage page_;
  std::unique_ptr<ScanPageHostWindow> host_;
};

TEST_F(FrontdeskScanCodePlayE2eTest, AScansPhotosComeFromTheStorageAndItsVideoPlaysFromTenSecondsBeforeWithTheScansMarked) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ASSERT_NO_FATAL_FAILURE(LayTheScans());
  ASSERT_TRUE(vexbase::EnsureFolder(CKeepPicUI::PictureFolder()));
  ASSERT_NO_FATAL_FAILURE(HostThePage());

  // The store's week, then its scans.
  TickStoresInPicker(ui(), {static_cast<int>(kScanStore)});
  ASSERT_TRUE(ui().Click(L"BtnSelect"));
  Click(host_->FindControl(L"BtnSevenDays"));
  Click(host_->FindControl(L"BtnSearch"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return List(L"scanList")->GetCount() == 1 && ui().Enabled(L"BtnSearch"); },
                                kScanPlayWaitMs))
      << "the store's statistics";
  Click(RowControl(L"scanList", 0, L"BtnViewDetail"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return List(L"detailList")->GetCount() == 2; }, kScanPlayWaitMs))
      << "the store's two scans";
  int firstRow = -1;
  for (int row = 0; row < 2; ++row) {
    const std::wstring shown = RowControl(L"detailList", row, L"LbSubmitTime")->GetText();
    if (shown == vexbase::Utf8ToWide(scancode::LocalScanTime(firstScan_))) firstRow = row;
  }
  ASSERT_GE(firstRow, 0) << "the earlier scan's row";

  // The earlier scan's video: the day from that scan and the store's
  // scanning cameras go to the playback dialog.
  Click(RowControl(L"detailList", firstRow, L"BtnScanVideo"));
  // The playback dialog plays the camera from 10 s before the scan.
  ASSERT_TRUE(PumpUntilRealTime(
      [] {
        CScanCodeOverPlayDlg* dialog = GetScanCodePlayDlg();
        return dialog && dialog->GetHWND() && ::IsWindowVisible(dialog->GetHWND()) && !dialog->Records().empty();
      },
      kScanPlayWaitMs))
      << "the playback dialog with the scans of the day; lists "
      << sim_->JournalFor(12, "/scan/commodity/cursor").size() << " devices "
      << sim_->JournalFor(cloudsim::kBaseService, "/device/store_devices_with_settings").size() << " dialog "
      << (GetScanCodePlayDlg() && GetScanCodePlayDlg()->GetHWND()) << " visible "
      << (GetScanCodePlayDlg() && ::IsWindowVisible(GetScanCodePlayDlg()->GetHWND())) << " records "
      << (GetScanCodePlayDlg() ? GetScanCodePlayDlg()->Records().size() : 99) << " asked "
      << (sim_->JournalFor(12, "/scan/commodity/cursor").empty() ? std::string("none")
                                                                  : sim_->JournalFor(12, "/scan/commodity/cursor")[0].request.target);
  CScanCodeOverPlayDlg* dialog = GetScanCodePlayDlg();
  ASSERT_EQ(dialog->Records().size(), 2u) << "the scans from the earlier one on";
  const HWND cell = dialog->Cell(0)->GetHWND();
  SdkChannelInfo camera{};
  ASSERT_NE(GetDevicePtr()->GetDeviceInfo(static_cast<int>(kScanStore), static_cast<int>(kScanCamera), 1, &camera), 0);
  PlayWndInfo playing{};
  ASSERT_TRUE(PumpUntilPlayingBack(cell, &playing, kScanPlayWaitMs))
      << "the scan's recording plays in the first cell; state " << playing.emState;
  EXPECT_EQ(playing.llPlayTime, firstScan_ - 10) << "from 10 s before the earlier scan, the list's first in time";
  EXPECT_EQ(vexbase::FieldText(playing.achDeviceSn), vexbase::FieldText(camera.achSerial)) << "the scanning camera";

  // Both scans are marked, 20 s each, on the cell's timeline.
  CScanScaleUI* scale = dialog->Scale(0);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->BoundVideoWindow(), cell);
  const int width = scale->GetWidth();
  const int centre = width / 2;
  // Drawn a minute off the play line, which the scale paints over.
  int first = -1;
  ASSERT_GT(centre, 60) << "both scans in view";
  EXPECT_EQ(MarkedColumnsAround(*scale, firstScan_ + 60, &first), 40) << "both scans marked, 20 s each";
  EXPECT_EQ(first, centre - 70) << "from 10 s before the earlier scan";
  ::ShowWindow(dialog->GetHWND(), SW_HIDE);

  // The scan's detail dialog shows its photos from the storage.
  bool answered = false;
  bool photosShown = false;
  std::string keptFirst;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* info = dynamic_cast<CDlgScanCodeOverlayInfo*>(&window);
    if (!info) return;
    answered = true;
    photosShown = PumpUntilRealTime(
        [&] {
          info->GetPaintManager().GetRoot()->Invalidate();
          ::UpdateWindow(info->GetHWND());
          for (const wchar_t* name : {L"ScanPic1", L"ScanPic2"}) {
            auto* tile = dynamic_cast<CKeepPicUI*>(info->FindControl(name));
            if (!tile || !tile->IsEnabled()) return false;
          }
          return true;
        },
        kScanPlayWaitMs);
    keptFirst = ScanPlayFileBytes(CKeepPicUI::PictureFolder() + "901a.jpg");
    EXPECT_TRUE(ClickControl(info->FindControl(L"BtnTitleClose")));
  });
  Click(RowControl(L"detailList", firstRow, L"BtnScanInfo"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return answered && CDlgScanCodeOverlayInfo::Open() == nullptr; },
                                kScanPlayWaitMs))
      << "the scan's detail dialog";
  EXPECT_TRUE(photosShown) << "both photos drawn in the detail dialog";
  EXPECT_EQ(keptFirst, photos_[0].second) << "the storage's photo kept unchanged";
  EXPECT_FALSE(sim_->JournalFor(cloudsim::kStorageService, photos_[1].first).empty()) << "the second photo asked";

}

}  // namespace
