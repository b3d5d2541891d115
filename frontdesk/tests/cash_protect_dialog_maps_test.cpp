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

#include "cash/cash_protect_list_dlg.h"
#include "cash/cash_protect_play_dlg.h"
#include "cash/dlg_cash_protect_info.h"
#include "devices/org_tree_cache.h"
#include "shell/app_context.h"
#include "shell/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "tests/north_store.h"

namespace {

// One row of a table. A non-null `type` makes it a notification from `control` and leaves
// `message` at 0; a null `type` makes it a window message, and `control` is then null too.
struct ProtectMapCase {
  const wchar_t* type;     // a notification, or null for a message
  const wchar_t* control;  // the control that sends it
  // Zero in notification rows, which is also how the entries of the map itself tell the two sorts
  // apart.
  UINT message;
  const char* operation;
};

// Replaces a handler by one that only notes its own name, so nothing of the real work runs when
// the map is tried. The text comes from the method name, so the tables must spell operations
// exactly like the methods, and `override` stops the build if a handler is renamed.
#define PROTECT_SPY_NOTIFY(op) \
  void op(DirectUICore::TNotifyUI&) override { operations.push_back(#op); }
// Marks the message as handled, so it goes no further after the spy has seen it. The parameters
// are not looked at, which is why the test may send zeros for them.
#define PROTECT_SPY_MESSAGE(op)                        \
  LRESULT op(WPARAM, LPARAM, bool& handled) override { \
    handled = true;                                    \
    operations.push_back(#op);                         \
    return 0;                                          \
  }

// Overrides each handler that the table of the playback test names; one left out would run the
// dialog's real code instead.
class SpyProtectPlayDlg : public CCashProtectPlayDlg {
 public:
  // The 8 and 2 are the device and channel numbers of the camera that the playback test puts into
  // the store tree before creating the dialog.
  SpyProtectPlayDlg() : CCashProtectPlayDlg(SdkCashUnusualInfo{}, 8, 2) {}
  // The names of the handlers reached, in order. Messages that arrive while the dialog is being
  // created are noted as well, so the check empties the list before each case.
  std::vector<std::string> operations;
  PROTECT_SPY_NOTIFY(OnClose)
  PROTECT_SPY_NOTIFY(OnPauseClick)
  PROTECT_SPY_NOTIFY(OnSpeakClick)
  PROTECT_SPY_NOTIFY(OnVolumeChanged)
  PROTECT_SPY_NOTIFY(OnEventClick)
  PROTECT_SPY_NOTIFY(OnTimer)
  PROTECT_SPY_MESSAGE(OnPlayStartResult)
  PROTECT_SPY_MESSAGE(OnPlayerLoading)
  PROTECT_SPY_MESSAGE(OnNetworkDataFailed)
  PROTECT_SPY_MESSAGE(OnPlayerLoaded)
  PROTECT_SPY_MESSAGE(OnPlayFailed)
  PROTECT_SPY_MESSAGE(OnOverlayPicture)
  PROTECT_SPY_MESSAGE(OnDeviceToken)
  PROTECT_SPY_MESSAGE(OnPlayRequest)
  PROTECT_SPY_MESSAGE(OnCashInfo)
  PROTECT_SPY_MESSAGE(OnTalkState)
  PROTECT_SPY_MESSAGE(OnEventCreated)
  PROTECT_SPY_MESSAGE(OnCloudClip)
  PROTECT_SPY_MESSAGE(OnWidgetState)
  PROTECT_SPY_MESSAGE(OnCashUnusual)
};

class SpyProtectInfoDlg : public CDlgCashProtectInfo {
 public:
  // Takes the trade by reference, so the test declares it before the dialog and thereby keeps it
  // alive longer.
  SpyProtectInfoDlg(const TradeInfo& trade) : CDlgCashProtectInfo(trade, SdkCashUnusualInfo{}, nullptr) {}
  std::vector<std::string> operations;
  PROTECT_SPY_NOTIFY(OnClose)
  PROTECT_SPY_NOTIFY(OnBtnVideo)
  PROTECT_SPY_MESSAGE(OnPosBind)
};

class SpyProtectListDlg : public CCashProtectListDlg {
 public:
  explicit SpyProtectListDlg(const SdkCashExceptItem& entry) : CCashProtectListDlg(entry) {}
  std::vector<std::string> operations;
  PROTECT_SPY_NOTIFY(OnClose)
  PROTECT_SPY_NOTIFY(OnTabPrevious)
  PROTECT_SPY_NOTIFY(OnTabClick)
  PROTECT_SPY_NOTIFY(OnTabNext)
  PROTECT_SPY_NOTIFY(OnSubKindSelect)
  PROTECT_SPY_NOTIFY(OnSkuSelect)
  PROTECT_SPY_NOTIFY(OnRowInfo)
  PROTECT_SPY_NOTIFY(OnPager)
  PROTECT_SPY_MESSAGE(OnViewList)
  PROTECT_SPY_MESSAGE(OnSkus)
  PROTECT_SPY_MESSAGE(OnCashInfo)
  PROTECT_SPY_MESSAGE(OnDeviceSelected)
};

#undef PROTECT_SPY_NOTIFY
#undef PROTECT_SPY_MESSAGE

// Shared by the three dialogs: each test creates one as a popup window and hands it to
// CheckProtectMap with its table.
class FrontdeskCashProtectDialogMaps : public FrontdeskUiTest {
 protected:
  // The tree cache is a singleton, so the store seeded by one test would otherwise still be there
  // for the next.
  void TearDown() override {
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
  // Sends each case (a notification from its control found by name, a
  // stand-in control of that name where the control is built per row, or a
  // window message) and checks the operation it reached; then that the map
  // has exactly the table's entries.
  template <class Spy>
  void CheckProtectMap(Spy& window, const std::vector<ProtectMapCase>& table) {
    DirectUICore::CPaintManagerUI& pm = window.GetPaintManager();
    // Owns the substitute controls until the whole check is over, because the paint manager has
    // been given their addresses by then.
    std::vector<std::unique_ptr<DirectUICore::CControlUI>> standIns;
    for (const ProtectMapCase& c : table) {
      SCOPED_TRACE(c.operation);
      window.operations.clear();
      if (c.type) {
        // The first control of that name in the dialog is used. Where there is none, a bare
        // control with the right name is enough, since the map matches on event type and control
        // name.
        DirectUICore::CControlUI* control = pm.FindSubControlByName(pm.GetRoot(), c.control);
        if (!control) {
          standIns.push_back(std::make_unique<DirectUICore::CControlUI>());
          control = standIns.back().get();
          control->SetName(c.control);
          control->SetManager(&pm, nullptr, false);
        }
        pm.SendNotify(control, c.type);
      } else {
        // Sent and not posted, so the handler has run by the time the next line compares.
        SendMessageW(window.GetHWND(), c.message, 0, 0);
      }
      // Compares the whole list, so a case fails when its handler is not reached, when another one
      // is, or when two are.
      EXPECT_EQ(window.operations, std::vector<std::string>{c.operation});
    }
    // Both sides are written as the same kind of key: a notification as type and control, such as
    // click/BtnSpeak, and a message as its number.
    std::set<std::string> named;
    for (const ProtectMapCase& c : table)
      named.insert(c.type ? vexbase::WideToUtf8(std::wstring(c.type) + L"/" + c.control) : std::to_string(c.message));
    std::set<std::string> mapped;
    size_t entries = 0;
    // The map ends with an entry whose signature is End; the loop stops there and does not count
    // it.
    for (const DirectUICore::UIEventEntry* e = window.GetMessageMap()->entries;
         e->signature != DirectUICore::UISignature::End; ++e, ++entries)
      mapped.insert(e->message ? std::to_string(e->message)
                               : vexbase::WideToUtf8(std::wstring(e->type) + L"/" + e->control));
    EXPECT_EQ(mapped, named);
    // Sets swallow duplicates, so an entry listed twice in the map would pass the comparison
    // above. Counting the entries catches it.
    EXPECT_EQ(entries, table.size()) << "one entry per case";
  }
};

TEST_F(FrontdeskCashProtectDialogMaps, ThePlaybackDialog) {
  SdkChannelInfo camera{};
  camera.nStoreId = 101;
  camera.nDeviceAutoId = 8;
  camera.nChannelId = 2;
  vexbase::CopyToField("CAM-8", camera.achSerial, sizeof(camera.achSerial));
  // Seeded before the dialog is made, so that its camera can already be found in the tree when the
  // dialog starts.
  SeedNorthStore({camera});
  auto* dialog = new SpyProtectPlayDlg();  // frees itself with its window
  ASSERT_TRUE(dialog->Create(nullptr, L"", WS_POPUP, 0));
  ui().Pump();
  // Kept aside because the dialog frees itself together with its window and should not be asked
  // for the handle later.
  const HWND window = dialog->GetHWND();
  // Two timers, on HtCashDevice and htCashProtect, share OnTimer, so they need a row each. The
  // close button does not end the dialog here, since the spy only notes the call.
  CheckProtectMap(*dialog, {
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
                           });
  // The pump lets the destruction finish before the context is checked for the forgotten handle.
  DestroyWindow(window);
  ui().Pump();
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, nullptr) << "a destroyed dialog is forgotten";
}

TEST_F(FrontdeskCashProtectDialogMaps, TheCashView) {
  auto trade = std::make_unique<TradeInfo>();
  // This dialog lives on the stack, unlike the other two, and is freed at the end of the test
  // after its window has been destroyed.
  SpyProtectInfoDlg dialog(*trade);
  ASSERT_TRUE(dialog.Create(nullptr, L"", WS_POPUP, 0));
  ui().Pump();
  CheckProtectMap(dialog, {
                              {L"click", L"BtnTitleClose", 0, "OnClose"},
                              {L"click", L"btnVideo", 0, "OnBtnVideo"},
                              {nullptr, nullptr, WM_UI_NO_BOUND_DEVICE, "OnPosBind"},
                          });
  DestroyWindow(dialog.GetHWND());
}

TEST_F(FrontdeskCashProtectDialogMaps, TheTradeList) {
  SdkCashExceptItem entry{};
  // Gives the entry a single kind of trade to list; its other fields stay zero.
  entry.nSubTradeCount = 1;
  auto* dialog = new SpyProtectListDlg(entry);  // frees itself with its window
  ASSERT_TRUE(dialog->Create(nullptr, L"", WS_POPUP, 0));
  ui().Pump();
  // Five controls lead to OnPager: the return key in the page box and the begin, previous, next
  // and end buttons. Each has its own row, because the map holds one entry per control.
  CheckProtectMap(*dialog, {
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
                           });
  // Destroying the window also frees the dialog, so the pointer must not be used after this line.
  DestroyWindow(dialog->GetHWND());
  ui().Pump();
}

}  // namespace
