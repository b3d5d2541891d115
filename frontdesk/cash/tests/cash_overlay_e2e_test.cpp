// End to end: a channel with the cash overlay on plays live in a cash cell
// over hublet's player module against the simulator's demonstration world.
// On a manual clock the cache asks the channel's trades every 10 s; the
// world's trades come back through apigate, hublet and the relay, go up in
// the receipt popup over the cell with the service's settings, leave after
// the display time, and are marked on the cell's timeline at their times.
#include <hublet/hublet.h>
#include <json/json.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/container.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "video/overlays/cash_info_cache.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "video/overlays/dlg_cash_info.h"
#include "cloudsim/services.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/nudged_manual_clock.h"
#include "video/cells/video_wnd_lists.h"
#include "tests/video_world_fixture.h"

namespace {

constexpr int kCashWaitMs = 15000;
constexpr uint32_t kCashStore = 2001;  // the world's POS machine 80001 is bound to camera 50001, channel 1
constexpr int32_t kCashCamera = 50001;
constexpr int32_t kCashChannel = 1;
const char* const kTradePath = "/pos/trade/store/cursor";
const char* const kBindingPath = "/store/device/binding/all";

class CashE2eDialog : public DirectUICore::CAppWindow {
 public:
  CashE2eDialog()
      : CAppWindow(L"<Window size=\"640,400\"><VerticalLayout><CashVideoWnd name=\"CashVideoWnd\"/>"
                   L"<CashScale name=\"CashScale\" height=\"30\"/></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return CreateCashPlaybackControl(className); }
  CCashWndUI* cell() { return static_cast<CCashWndUI*>(FindControl(L"CashVideoWnd")); }
  CCashScaleUI* scale() { return static_cast<CCashScaleUI*>(FindControl(L"CashScale")); }
};

class FrontdeskCashOverlayE2eTest : public VideoWorldTest {
 protected:
  // The demonstration world whose accounts do not administer devices: with
  // that role (101) the business-account answer reaches the main window,
  // which goes back to its live page and default list and so ends this
  // test's live cash cell.
  void SetUp() override {
    std::ifstream in(cloudsim::testing::WorldFile("demo"));
    Json::Value world;
    Json::CharReaderBuilder reader;
    std::string error;
    ASSERT_TRUE(Json::parseFromStream(reader, in, &world, &error)) << error;
    for (Json::Value& account : world["accounts"]) {
      Json::Value kept(Json::arrayValue);
      for (const Json::Value& role : account["roles"])
        if (role["role_id"].asInt() != kCashDeviceAdminRole) kept.append(role);
      account["roles"] = kept;
    }
    worldPath_ = RunningTestWorldPath("cash_overlay");
    std::ofstream out(worldPath_);
    out << Json::writeString(Json::StreamWriterBuilder(), world);
    ASSERT_TRUE(out.good());
    out.close();
    ASSERT_NO_FATAL_FAILURE(StartWorld(worldPath_));
  }
  void TearDown() override {
    if (!worldPath_.empty()) std::filesystem::remove(worldPath_);
    if (GetQzSdkPtr()) GetQzSdkPtr()->StopAllPlayer(0);
    ResetCashInfoCache();
    ReplayWndList::GetInstance()->windows.clear();
    if (dialog_ && IsWindow(dialog_->GetHWND())) DestroyWindow(dialog_->GetHWND());
    dialog_.reset();
    TearDownWithClock(clock_);
  }
  // A manual clock from now on, nudged along while workers sleep on it.
  vexbase::ManualClock& InstallManualClock() {
    clock_.emplace(vexbase::Clock().MonotonicMs(), vexbase::Clock().WallTimeMs());
    return **clock_;
  }
  void Advance(vexbase::ManualClock& clock, uint64_t ms, uint64_t step = 500) {
    for (uint64_t done = 0; done < ms; done += step) {
      clock.AdvanceMs(std::min(step, ms - done));
      PumpUntilRealTime([] { return false; }, 20);
    }
  }
  size_t TradeRequests() const { return sim_->JournalFor(cloudsim::kStandardService, kTradePath).size(); }
  size_t BindingRequests() const { return sim_->JournalFor(cloudsim::kPosService, kBindingPath).size(); }
  bool ReceiptNames(const char* number) {
    const CDlgCashInfo* receipt = dialog_->cell()->ReceiptWindow();
    if (!receipt || !receipt->HasReceipt()) return false;
    for (DirectUICore::CContainerUI* row : receipt->Rows()) {
      DirectUICore::CControlUI* value = row->FindSubControl(L"KeyFive");
      if (value && value->IsVisible() && value->GetText() == vexbase::Utf8ToWide(number)) return true;
    }
    return false;
  }
  int RowsLabelled(const std::wstring& label) { return RowsWhere([&](const std::wstring& text) { return text == label; }); }
  int RowsStarting(const std::wstring& prefix) {
    return RowsWhere([&](const std::wstring& text) { return text.rfind(prefix, 0) == 0; });
  }
  template <class Match>
  int RowsWhere(Match match) {
    int count = 0;
    for (DirectUICore::CContainerUI* row : dialog_->cell()->ReceiptWindow()->Rows()) {
      DirectUICore::CControlUI* label = row->FindSubControl(L"KeyOne");
      count += label && match(label->GetText()) ? 1 : 0;
    }
    return count;
  }
  // The scale's pixel columns in the trade-mark colour around a local time.
  int MarkedColumnsAround(const char* localTime, int* first) {
    CCashScaleUI* scale = dialog_->scale();
    scale->SetZoomLevel(4);
    scale->SetCentreTime(CashLocalTextSeconds(localTime));
    const int width = scale->GetWidth();
    vexgfx::Surface surface(width, 30);
    surface.Clear(0xFF000000);
    vexgfx::DrawContext dc(surface);
    const RECT place = scale->GetPos();
    scale->SetPos(RECT{0, 0, width, 30});
    scale->DoPaint(dc, RECT{0, 0, width, 30});
    scale->SetPos(place);
    int count = 0;
    *first = -1;
    for (int x = 0; x < width; ++x) {
      if (surface.GetPixel(x, 10) != CCashScaleUI::kTradeMarkColour) continue;
      if (*first < 0) *first = x;
      ++count;
    }
    return count;
  }

  std::unique_ptr<CashE2eDialog> dialog_;
  std::optional<NudgedManualClock> clock_;
  static constexpr int kCashDeviceAdminRole = 101;
  std::string worldPath_;
};

TEST_F(FrontdeskCashOverlayE2eTest, TheWorldsTradesComeUpOverTheCellEveryTenSecondsAndAreMarked) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  ASSERT_TRUE(GetLoginPtr()->HasRight(CashInfoCache::kCashOverlayRight)) << "the demonstration account";
  dialog_ = std::make_unique<CashE2eDialog>();
  ASSERT_NE(dialog_->Create(nullptr, L"cash", WS_POPUP, 0, 0, 0, 640, 400), nullptr);
  dialog_->ShowWindow(true, false);
  PumpUntilRealTime([] { return false; }, 50);
  dialog_->GetPaintManager().UpdateLayout();
  CCashWndUI* cell = dialog_->cell();
  ASSERT_NE(cell, nullptr);
  const HWND window = cell->GetHWND();
  cell->cashScale = dialog_->scale();
  GetAppContext()->hCashPlayDlg = dialog_->GetHWND();
  ReplayWndList::GetInstance()->windows = {window};

  SdkChannelInfo channel{};
  ASSERT_NE(GetDevicePtr()->GetDeviceInfo(kCashStore, kCashCamera, kCashChannel, &channel), 0);
  dialog_->scale()->SetDeviceSn(channel.achSerial);
  SdkCashOverlaySetting setting{};
  GetMainPtr()->GetCashOverlaySetting(&setting);
  dialog_->scale()->advanceSeconds = setting.nAdvanceTime;
  dialog_->scale()->displaySeconds = setting.nDisplayTime;
  GetQzSdkPtr()->StartPlayWindow(channel.achSerial, window, em_RVC, 0, 0);
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        PlayWndInfo record{};
        GetQzSdkPtr()->GetHwndPlayState(window, &record);
        return record.emState == em_RVC;
      },
      kCashWaitMs))
      << "the channel plays live in the cash cell";

  // The overlay is switched on for the channel as the device configuration
  // does; from then on the main window's timer asks every 10 s.
  vexbase::ManualClock& clock = InstallManualClock();
  DeviceAreaInfo area{};
  area.dwStoreId = kCashStore;
  area.dwDeviceAutoId = kCashCamera;
  area.dwChannelId = kCashChannel;
  CashInfoCache::GetInstance()->Load();
  CashInfoCache::GetInstance()->AddArea(area);
  const size_t before = TradeRequests();
  const size_t bindingsBefore = BindingRequests();
  Advance(clock, 9500);
  PumpUntilRealTime([] { return false; }, 200);
  EXPECT_EQ(TradeRequests(), before) << "nothing asked before the first 10 s";
  EXPECT_EQ(BindingRequests(), bindingsBefore);
  Advance(clock, 500);
  // The first tick finds no POS machine known for the window yet and asks
  // the store's bindings; every later tick asks the trades.
  ASSERT_TRUE(PumpUntilRealTime([&] { return TradeRequests() + BindingRequests() > before + bindingsBefore; },
                                kCashWaitMs))
      << "the first tick";
  PumpUntilRealTime([] { return false; }, 300);
  const size_t firstTickTrades = TradeRequests();
  Advance(clock, 10000);
  ASSERT_TRUE(PumpUntilRealTime([&] { return TradeRequests() == firstTickTrades + 1; }, kCashWaitMs))
      << "the next tick asks the trades";
  ASSERT_TRUE(PumpUntilRealTime([&] { return ReceiptNames("HC1-000102"); }, kCashWaitMs))
      << "the store's last trade in the popup";
  const CDlgCashInfo* receipt = cell->ReceiptWindow();
  EXPECT_TRUE(receipt->IsShown());
  EXPECT_EQ(receipt->DisplaySeconds(), setting.nDisplayTime) << "the service's display time";
  EXPECT_EQ(RowsLabelled(L"Ticket:"), 1) << "the service's title of the trade number";
  EXPECT_EQ(RowsLabelled(L"Cash register no.:"), 0) << "the register number is hidden by the service";
  Advance(clock, 10000);
  ASSERT_TRUE(PumpUntilRealTime([&] { return TradeRequests() == firstTickTrades + 2; }, kCashWaitMs))
      << "and the one after";
  // The store's next page holds the trade of 120 goods, whose ticket number
  // another store shares: its receipt holds the 100 goods a trade carries.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ReceiptNames("HC2-000201"); }, kCashWaitMs)) << "the trade of 120 goods";
  EXPECT_EQ(RowsStarting(L"Item "), kTradeGoodsRows);

  // The trades the player module holds for the window (its latest page)
  // are marked where the world put them: one second a pixel, the trade time
  // in the middle, the mark from the advance before it for the display time
  // (a pixel either way for the truncation of the mapping).
  std::vector<TradeInfo> held;
  GetQzSdkPtr()->GetWindowTrades(window, &held);
  ASSERT_FALSE(held.empty());
  bool largeHeld = false;
  for (const TradeInfo& trade : held) {
    const std::string time = vexbase::FieldText(trade.achTradeTime);
    SCOPED_TRACE(time);
    largeHeld = largeHeld || time == "2026-01-05 12:40:00";
    int first = -1;
    EXPECT_NEAR(MarkedColumnsAround(time.c_str(), &first), setting.nDisplayTime, 1);
    EXPECT_NEAR(first, dialog_->scale()->GetWidth() / 2 - setting.nAdvanceTime, 1);
  }
  EXPECT_TRUE(largeHeld) << "the trade of 120 goods at 12:40";
  int first = -1;
  EXPECT_EQ(MarkedColumnsAround("2026-01-05 14:20:00", &first), 0) << "another store's trade of the same number";

  // With the overlay off nothing more is asked; the receipt leaves after
  // its display time.
  CashInfoCache::GetInstance()->UpdateArea(area);
  PumpUntilRealTime([] { return false; }, 300);
  const size_t asked = TradeRequests();
  Advance(clock, static_cast<uint64_t>(setting.nDisplayTime) * 1000 + 1000);
  EXPECT_FALSE(receipt->HasReceipt());
  EXPECT_FALSE(receipt->IsShown());
  EXPECT_EQ(TradeRequests(), asked);

  // Trade requests posted back to back (as one tick does for several
  // windows) all reach the service: the web client never merges a pending
  // trade list into a later one.
  const size_t queued = TradeRequests();
  GetQzSdkPtr()->SendTradeInfo(window);
  GetQzSdkPtr()->SendTradeInfo(window);
  GetQzSdkPtr()->SendTradeInfo(window);
  EXPECT_TRUE(PumpUntilRealTime([&] { return TradeRequests() == queued + 3; }, kCashWaitMs));
}

}  // namespace
