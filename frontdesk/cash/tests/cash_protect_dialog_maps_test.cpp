// The message maps of the loss-prevention dialogs, one table each: every
// (event, control) or message entry reaches its operation on a spy of the
// dialog, and the map holds no entry the table does not name.
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cash/protect/cash_protect_list_dlg.h"
#include "cash/protect/cash_protect_play_dlg.h"
#include "cash/protect/dlg_cash_protect_info.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "cash/tests/message_map_spy.h"
#include "tests/north_store.h"

namespace {

// Replaces the handlers of the playback dialog with spied ones, so a test sees which operation an
// entry reaches. The names given to the macros are the strings the test's table expects. A new
// entry in the dialog's map needs a line here and one in that table.
class SpyProtectPlayDlg : public CCashProtectPlayDlg {
 public:
  // Device 8 and channel 2 are the ids of the camera that the test puts into the store tree.
  // Change them in both places together.
  SpyProtectPlayDlg() : CCashProtectPlayDlg(SdkCashUnusualInfo{}, 8, 2) {}
  std::vector<std::string> operations;
  // The notify form is for handlers of control events, the message form further down for handlers
  // of window messages. Both kinds appear in the one table.
  MAP_SPY_NOTIFY(OnClose)
  MAP_SPY_NOTIFY(OnPauseClick)
  MAP_SPY_NOTIFY(OnSpeakClick)
  MAP_SPY_NOTIFY(OnVolumeChanged)
  MAP_SPY_NOTIFY(OnEventClick)
  MAP_SPY_NOTIFY(OnTimer)
  MAP_SPY_MESSAGE(OnPlayStartResult)
  MAP_SPY_MESSAGE(OnPlayerLoading)
  MAP_SPY_MESSAGE(OnNetworkDataFailed)
  MAP_SPY_MESSAGE(OnPlayerLoaded)
  MAP_SPY_MESSAGE(OnPlayFailed)
  MAP_SPY_MESSAGE(OnOverlayPicture)
  MAP_SPY_MESSAGE(OnDeviceToken)
  MAP_SPY_MESSAGE(OnPlayRequest)
  MAP_SPY_MESSAGE(OnCashInfo)
  MAP_SPY_MESSAGE(OnTalkState)
  MAP_SPY_MESSAGE(OnEventCreated)
  MAP_SPY_MESSAGE(OnCloudClip)
  MAP_SPY_MESSAGE(OnWidgetState)
  MAP_SPY_MESSAGE(OnCashUnusual)
};

// Spies on the cash view in the same way. The trade comes in by reference and is handed on to the
// base class, so the caller keeps it alive as long as the dialog.
class SpyProtectInfoDlg : public CDlgCashProtectInfo {
 public:
  SpyProtectInfoDlg(const TradeInfo& trade) : CDlgCashProtectInfo(trade, SdkCashUnusualInfo{}, nullptr) {}
  std::vector<std::string> operations;
  MAP_SPY_NOTIFY(OnClose)
  MAP_SPY_NOTIFY(OnBtnVideo)
  MAP_SPY_MESSAGE(OnPosBind)
};

// Spies on the trade list dialog, which has several controls leading to one handler; one spied
// name then answers for several lines of the table.
class SpyProtectListDlg : public CCashProtectListDlg {
 public:
  explicit SpyProtectListDlg(const SdkCashExceptItem& entry) : CCashProtectListDlg(entry) {}
  std::vector<std::string> operations;
  MAP_SPY_NOTIFY(OnClose)
  MAP_SPY_NOTIFY(OnTabPrevious)
  MAP_SPY_NOTIFY(OnTabClick)
  MAP_SPY_NOTIFY(OnTabNext)
  MAP_SPY_NOTIFY(OnSubKindSelect)
  MAP_SPY_NOTIFY(OnSkuSelect)
  MAP_SPY_NOTIFY(OnRowInfo)
  MAP_SPY_NOTIFY(OnPager)
  MAP_SPY_MESSAGE(OnViewList)
  MAP_SPY_MESSAGE(OnSkus)
  MAP_SPY_MESSAGE(OnCashInfo)
  MAP_SPY_MESSAGE(OnDeviceSelected)
};

// The dialogs are opened directly, without the page around them, so these tests need just the
// plain UI fixture and a cleared store tree.
class FrontdeskCashProtectDialogMaps : public FrontdeskUiTest {
 protected:
  void TearDown() override {
    // The cache is a singleton and outlives the test. Without this, the camera seeded for one test
    // would still be there for the next.
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
};

TEST_F(FrontdeskCashProtectDialogMaps, ThePlaybackDialog) {
  SdkChannelInfo camera{};
  camera.nStoreId = 101;
  camera.nDeviceAutoId = 8;
  camera.nChannelId = 2;
  vexbase::CopyToField("CAM-8", camera.achSerial, sizeof(camera.achSerial));
  // Seeded before the dialog is created, so that device 8 with channel 2 already exists when the
  // window opens.
  SeedNorthStore({camera});
  auto* dialog = new SpyProtectPlayDlg();  // frees itself with its window
  ASSERT_TRUE(dialog->Create(nullptr, L"", WS_POPUP, 0));
  ui().Pump();
  // The handle is kept apart from the dialog object, because the object goes away together with
  // its window.
  const HWND window = dialog->GetHWND();
  // A line names either an event with a control and message 0, or two nulls with a message id.
  // Both timers lead to OnTimer, so that handler has to tell its two controls apart.
  CheckSpyMap(*dialog, {
                               {L"click", L"BtnTitleClose", 0, "OnClose"},
                               {L"click", L"btnCashVideoPause", 0, "OnPauseClick"},
                               {L"click", L"BtnSpeak", 0, "OnSpeakClick"},
                               {L"valuechanged", L"VolumnSlider", 0, "OnVolumeChanged"},
                               {L"click", L"btnCashEvent", 0, "OnEventClick"},
                               {L"timer", L"HtCashDevice", 0, "OnTimer"},
                               {L"timer", L"htCashProtect", 0, "OnTimer"},
                               {nullptr, nullptr, WM_UI_PLAY_START_RESULT, "OnPlayStartResult"},
                               {nullptr, nullptr, WM_UI_PLAYER_LOADING, "OnPlayerLoading"},
                               {nullptr, nullptr, WM_UI_NETWORK_DATA_FAILED, "OnNetworkDataFailed"},
                               {nullptr, nullptr, WM_UI_PLAYER_LOADED, "OnPlayerLoaded"},
                               {nullptr, nullptr, WM_UI_PLAY_FAILED, "OnPlayFailed"},
                               {nullptr, nullptr, WM_UI_OVERLAY_PICTURE, "OnOverlayPicture"},
                               {nullptr, nullptr, WM_UI_DEVICE_TOKEN, "OnDeviceToken"},
                               {nullptr, nullptr, WM_UI_PLAY_REQUEST, "OnPlayRequest"},
                               {nullptr, nullptr, WM_UI_CASH_INFO, "OnCashInfo"},
                               {nullptr, nullptr, WM_UI_TALK_STATE, "OnTalkState"},
                               {nullptr, nullptr, WM_UI_EVENT_CREATED, "OnEventCreated"},
                               {nullptr, nullptr, WM_UI_CASH_REPLAY_LIST, "OnCloudClip"},
                               {nullptr, nullptr, WM_UI_WIDGET_STATE_CASH, "OnWidgetState"},
                               {nullptr, nullptr, WM_UI_CASH_UNUSUAL, "OnCashUnusual"},
                           }, true);
  // After this call and the pump the dialog pointer must not be used any more. The check that
  // follows reads the application context instead.
  DestroyWindow(window);
  ui().Pump();
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, nullptr) << "a destroyed dialog is forgotten";
}

TEST_F(FrontdeskCashProtectDialogMaps, TheCashView) {
  // Declared before the dialog, so it is destroyed after it and the reference given to the dialog
  // stays valid to the end.
  auto trade = std::make_unique<TradeInfo>();
  // Unlike the other two dialogs, this one is a local object: it must not free itself with its
  // window, and its destructor runs at the end of the test.
  SpyProtectInfoDlg dialog(*trade);
  ASSERT_TRUE(dialog.Create(nullptr, L"", WS_POPUP, 0));
  ui().Pump();
  CheckSpyMap(dialog, {
                              {L"click", L"BtnTitleClose", 0, "OnClose"},
                              {L"click", L"btnVideo", 0, "OnBtnVideo"},
                              {nullptr, nullptr, WM_UI_NO_BOUND_DEVICE, "OnPosBind"},
                          }, true);
  // The window goes first, while the dialog object that handles its last messages still exists.
  DestroyWindow(dialog.GetHWND());
}

TEST_F(FrontdeskCashProtectDialogMaps, TheTradeList) {
  SdkCashExceptItem entry{};
  // A single zeroed sub-trade is enough, since the test looks at where the entries lead and not at
  // what the list shows.
  entry.nSubTradeCount = 1;
  auto* dialog = new SpyProtectListDlg(entry);  // frees itself with its window
  ASSERT_TRUE(dialog->Create(nullptr, L"", WS_POPUP, 0));
  ui().Pump();
  // Enter in the page box and the four paging buttons all reach OnPager, which therefore has to
  // work out from the sender which page is wanted. The same handler name stands in five lines on
  // purpose.
  CheckSpyMap(*dialog, {
                               {L"click", L"BtnCashpListPre", 0, "OnTabPrevious"},
                               {L"click", L"BtnCashpList", 0, "OnTabClick"},
                               {L"click", L"BtnCashpListNext", 0, "OnTabNext"},
                               {L"click", L"BtnTitleClose", 0, "OnClose"},
                               {L"itemselect", L"cbCashpSub", 0, "OnSubKindSelect"},
                               {L"itemselect", L"cbCashpSku", 0, "OnSkuSelect"},
                               {L"click", L"btnCashInfo", 0, "OnRowInfo"},
                               {L"return", L"edCashpNum", 0, "OnPager"},
                               {L"click", L"btnCashpBegin", 0, "OnPager"},
                               {L"click", L"btnCashpPre", 0, "OnPager"},
                               {L"click", L"btnCashpNext", 0, "OnPager"},
                               {L"click", L"btnCashpEnd", 0, "OnPager"},
                               {nullptr, nullptr, WM_UI_CASH_VIEW_LIST, "OnViewList"},
                               {nullptr, nullptr, WM_UI_CASH_SKU, "OnSkus"},
                               {nullptr, nullptr, WM_UI_CASH_INFO, "OnCashInfo"},
                               {nullptr, nullptr, WM_UI_CASH_DEVICE_SELECTED, "OnDeviceSelected"},
                           }, true);
  // The dialog frees itself here, so the handle is taken from it before the call and the pointer
  // isn't touched afterwards.
  DestroyWindow(dialog->GetHWND());
  ui().Pump();
}

}  // namespace
