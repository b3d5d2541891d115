// The message maps of the cash-overlay windows, one table each: every
// (event, control) or message entry reaches its operation on a spy of the
// window, and the map holds no entry the table does not name.
#include <apigate/pos_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cash/overlay/cash_over_play_dlg.h"
#include "cash/overlay/cash_overlay_page.h"
#include "cash/overlay/dlg_cash_overlay_info.h"
#include "cash/overlay/dlg_cash_select_dev.h"
#include "cash/overlay/dlg_cash_store.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "cash/tests/message_map_spy.h"
#include "tests/north_store.h"

namespace {

// Stands in for the playback dialog with its handlers replaced by spies, so sending an entry of
// the map notes which operation was reached instead of playing, searching or closing anything.
class SpyOverPlayDlg : public CCashOverPlayDlg {
 public:
  explicit SpyOverPlayDlg(const SdkTradeListParam& query) : CCashOverPlayDlg(query) {}
  // Holds the names of the operations reached, which the map check compares with the last column
  // of its table.
  std::vector<std::string> operations;
  MAP_SPY_NOTIFY(OnClose)
  MAP_SPY_NOTIFY(OnCameraClick)
  MAP_SPY_NOTIFY(OnPosSearch)
  MAP_SPY_NOTIFY(OnSearchFocus)
  MAP_SPY_NOTIFY(OnSearchBlur)
  MAP_SPY_NOTIFY(OnPlayClick)
  MAP_SPY_NOTIFY(OnLoopClick)
  MAP_SPY_MESSAGE(OnPlayStartResult)
  MAP_SPY_MESSAGE(OnPlayerLoadingMsg)
  MAP_SPY_MESSAGE(OnNetworkDataFailed)
  MAP_SPY_MESSAGE(OnPlayerLoaded)
  MAP_SPY_MESSAGE(OnPlayFailedMsg)
  MAP_SPY_MESSAGE(OnClipEndMsg)
  MAP_SPY_MESSAGE(OnTradesReadyMsg)
};

// Spies on the device choice. OnClose is replaced as well, so checking the close button does not
// end the window while other entries are still to be sent.
class SpySelectDevDlg : public CDlgCashSelectDev {
 public:
  // The caller gives only the order. With the fixed arguments the dialog fills its list with
  // download rows, which is why the test has to add a play row itself.
  explicit SpySelectDevDlg(CashSelectOrder order) : CDlgCashSelectDev(std::move(order), nullptr, 3) {}
  std::vector<std::string> operations;
  MAP_SPY_NOTIFY(OnClose)
  MAP_SPY_NOTIFY(OnLookVideo)
  MAP_SPY_NOTIFY(OnDownloadVideo)
  MAP_SPY_NOTIFY(OnDownloadOverlayVideo)
};

// A handful of operations serves a longer table here: both closing buttons reach OnClose, a button
// and two edits reach OnSearch, and the four paging buttons share OnPage.
class SpyStoreDlg : public CDlgCashStore {
 public:
  std::vector<std::string> operations;
  MAP_SPY_NOTIFY(OnClose)
  MAP_SPY_NOTIFY(OnSearch)
  MAP_SPY_NOTIFY(OnSearchFocus)
  MAP_SPY_NOTIFY(OnSearchBlur)
  MAP_SPY_NOTIFY(OnPage)
};

class SpyOverlayInfoDlg : public CDlgCashOverlayInfo {
 public:
  std::vector<std::string> operations;
  MAP_SPY_NOTIFY(OnClose)
  MAP_SPY_NOTIFY(OnLookVideo)
};

// Spies on a page, which is not a window of its own: it needs MapsPageHost to supply the window
// and the paint manager through which its entries are sent.
class SpyOverlayPage : public CCashOverlay_AppPage {
 public:
  std::vector<std::string> operations;
  MAP_SPY_NOTIFY(OnStoreCountClick)
  MAP_SPY_NOTIFY(OnDayButtonClick)
  MAP_SPY_NOTIFY(OnDateSelect)
  MAP_SPY_NOTIFY(OnQueryClick)
  MAP_SPY_NOTIFY(OnPageClick)
  MAP_SPY_NOTIFY(OnReceiptClick)
  MAP_SPY_NOTIFY(OnVideoClick)
  MAP_SPY_NOTIFY(OnCameraPicClick)
  MAP_SPY_NOTIFY(OnSelectStoresClick)
  MAP_SPY_NOTIFY(OnMoreVideoClick)
  MAP_SPY_MESSAGE(OnPosBinding)
  MAP_SPY_MESSAGE(OnStoreStatistics)
  MAP_SPY_MESSAGE(OnStatistics)
  MAP_SPY_MESSAGE(OnAnalysis)
  MAP_SPY_MESSAGE(OnTradeVideoAsked)
  MAP_SPY_MESSAGE(OnDeviceChosen)
  MAP_SPY_MESSAGE(OnOrdersFailed)
  MAP_SPY_MESSAGE(OnOrdersDone)
};

// Gives the page a real window built from the page's own layout. The page is a member, so it lives
// exactly as long as its host.
class MapsPageHost : public DirectUICore::CAppWindow {
 public:
  MapsPageHost() : CAppWindow(CCashOverlay_AppPage::kLayout, 255, false) {}
  // Passes control classes named in the layout on to the page, which knows how to make them. The
  // page is constructed after the base class, so this may only be called once the host is
  // complete, as Create does.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return page.CreateControl(className); }
  SpyOverlayPage page;
};

class FrontdeskCashOverlayMapsTest : public FrontdeskUiTest {};

TEST_F(FrontdeskCashOverlayMapsTest, ThePlaybackDialogsMap) {
  // Store 101, device 8 and channel 2 have to agree in three places: the seeded camera, the
  // store's POS binding and the query's caller values. Changing one alone would leave the dialog
  // asking for a camera that is not bound.
  SdkChannelInfo camera{};
  camera.nStoreId = 101;
  camera.nDeviceAutoId = 8;
  camera.nChannelId = 2;
  vexbase::CopyToField("CAM-8", camera.achSerial, sizeof(camera.achSerial));
  SeedNorthStore({camera});
  hub().device().posBindings[101] = {{8, 2}};
  SdkTradeListParam query{};
  query.nStoreId = 101;
  query.anCallerValues[0] = 8;
  query.anCallerValues[1] = 2;
  auto* dialog = new SpyOverPlayDlg(query);  // frees itself with its window
  ASSERT_TRUE(dialog->Create(nullptr, L"", WS_POPUP, 0));
  ui().Pump();
  // Each entry has one of two forms: a control event gives the event and control names with
  // message 0, and a window message gives two nulls and its id. Several entries may share an
  // operation: Return in EditPosSearch reaches OnPosSearch just as a click on BtnPosSearch does.
  // The message names do not always match their operations, for example WM_UI_OVERLAY_PICTURE
  // reaches OnClipEndMsg, so go by the table when changing the map.
  CheckSpyMap(*dialog, {
                        {L"click", L"BtnTitleClose", 0, "OnClose"},
                        {L"click", L"LookCashVideo", 0, "OnCameraClick"},
                        {L"click", L"BtnPosSearch", 0, "OnPosSearch"},
                        {L"return", L"EditPosSearch", 0, "OnPosSearch"},
                        {L"setfocus", L"EditPosSearch", 0, "OnSearchFocus"},
                        {L"killfocus", L"EditPosSearch", 0, "OnSearchBlur"},
                        {L"click", L"BtnCashPlay", 0, "OnPlayClick"},
                        {L"click", L"BtnCashLoop", 0, "OnLoopClick"},
                        {nullptr, nullptr, WM_UI_PLAY_START_RESULT, "OnPlayStartResult"},
                        {nullptr, nullptr, WM_UI_PLAYER_LOADING, "OnPlayerLoadingMsg"},
                        {nullptr, nullptr, WM_UI_NETWORK_DATA_FAILED, "OnNetworkDataFailed"},
                        {nullptr, nullptr, WM_UI_PLAYER_LOADED, "OnPlayerLoaded"},
                        {nullptr, nullptr, WM_UI_PLAY_FAILED, "OnPlayFailedMsg"},
                        {nullptr, nullptr, WM_UI_OVERLAY_PICTURE, "OnClipEndMsg"},
                        {nullptr, nullptr, WM_UI_PLAY_REQUEST, "OnTradesReadyMsg"},
                    });
  // The dialog deletes itself along with its window, so the pointer must not be used from here on.
  // What follows looks only at the shared context.
  DestroyWindow(dialog->GetHWND());
  ui().Pump();
  EXPECT_EQ(GetAppContext()->hCashPlayDlg, nullptr) << "a destroyed dialog is forgotten";
  // The cache is a singleton that outlives the test, so anything left in it would be seen by the
  // tests that run next.
  OrgTreeCache::GetInstance()->Clear();
}

TEST_F(FrontdeskCashOverlayMapsTest, TheDeviceChoiceStoreListAndReceiptMaps) {
  // The ids form a chain that ends in a row of the list: the order names store 101 and machine 11,
  // the binding leads from that machine to camera 7, channel 1, and the channel with those ids is
  // filed under its serial SN-Door.
  PosBindInfo binding{};
  binding.nStoreId = 101;
  binding.nPosDeviceId = 11;
  binding.nCameraDeviceId = 7;
  binding.nChannelId = 1;
  hub().device().posMachines[101] = {binding};
  SdkChannelInfo door{};
  door.nStoreId = 101;
  door.nDeviceAutoId = 7;
  door.nChannelId = 1;
  vexbase::CopyToField("SN-Door", door.achSerial, sizeof(door.achSerial));
  hub().device().channels["SN-Door"] = door;
  CashSelectOrder order;
  order.storeId = 101;
  order.posDeviceId = 11;
  {
    // Unlike the playback dialog, this one lives on the stack. Its window is destroyed by hand
    // before the block ends, so the object outlives the window and no dialog is open when the next
    // one starts.
    SpySelectDevDlg choice(order);
    ASSERT_TRUE(choice.Create(nullptr, L"", WS_POPUP, 0));
    ui().Pump();
    auto* rows = dynamic_cast<DirectUICore::CContainerUI*>(choice.FindControl(L"cashDevices"));
    ASSERT_NE(rows, nullptr);
    // An empty list would hold no download buttons, and their entries in the table could not be
    // tried.
    ASSERT_GT(rows->GetCount(), 0);
    // Opened for a download, the rows hold the download buttons; one row of
    // the overlay page's layout, built into the list, brings the play button.
    DirectUICore::CDialogBuilder builder;
    // The dialog is passed as the maker of controls and the list as the parent, so the new row
    // belongs to the same window and its button can be found by name like those of the other rows.
    DirectUICore::CControlUI* playRow = builder.Create(CDlgCashSelectDev::kPlayRowLayout, &choice, &choice.GetPaintManager(), rows);
    ASSERT_NE(playRow, nullptr);
    // One table covers both kinds of row: BtnCashVideo comes from the row just built, the two
    // download buttons from the rows the dialog filled in.
    CheckSpyMap(choice,
             {{L"click", L"BtnCashVideo", 0, "OnLookVideo"},
              {L"click", L"BtnDlVideo", 0, "OnDownloadVideo"},
              {L"click", L"BtnDlOverlayVideo", 0, "OnDownloadOverlayVideo"},
              {L"click", L"BtnTitleClose", 0, "OnClose"}});
    DestroyWindow(choice.GetHWND());
  }
  {
    SpyStoreDlg stores;
    ASSERT_TRUE(stores.Create(nullptr, L"", WS_POPUP, 0));
    ui().Pump();
    // Return in the page number box EditNum runs OnSearch, not OnPage, which only the four paging
    // buttons reach.
    CheckSpyMap(stores, {{L"click", L"BtnTitleClose", 0, "OnClose"},
                      {L"click", L"BtnCashOk", 0, "OnClose"},
                      {L"click", L"BtnSearch", 0, "OnSearch"},
                      {L"return", L"EditSearch", 0, "OnSearch"},
                      {L"return", L"EditNum", 0, "OnSearch"},
                      {L"setfocus", L"EditSearch", 0, "OnSearchFocus"},
                      {L"killfocus", L"EditSearch", 0, "OnSearchBlur"},
                      {L"click", L"BtnBegin", 0, "OnPage"},
                      {L"click", L"BtnPre", 0, "OnPage"},
                      {L"click", L"BtnNext", 0, "OnPage"},
                      {L"click", L"BtnEnd", 0, "OnPage"}});
    DestroyWindow(stores.GetHWND());
  }
  {
    // No trade is filled in, since only the routing of the two buttons is checked. What the
    // receipt shows is covered by the dialog's own test.
    SpyOverlayInfoDlg receipt;
    ASSERT_TRUE(receipt.Create(nullptr, L"", WS_POPUP, 0));
    ui().Pump();
    CheckSpyMap(receipt, {{L"click", L"BtnCashVideo", 0, "OnLookVideo"}, {L"click", L"BtnTitleClose", 0, "OnClose"}});
    DestroyWindow(receipt.GetHWND());
  }
}

TEST_F(FrontdeskCashOverlayMapsTest, ThePagesMap) {
  MapsPageHost host;
  ASSERT_TRUE(host.Create(nullptr, L"cash overlay", WS_POPUP, 0, 0, 0, 1400, 900));
  host.ShowWindow(true);
  ui().Pump();
  auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host.FindControl(L"CashOverlayPage"));
  ASSERT_NE(root, nullptr);
  // The page can be attached only after Create, because its root container comes out of the host's
  // layout.
  HostPage(host.page, root, &host, host.GetPaintManager());
  // An order row brings the row buttons.
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(host.FindControl(L"overlayList"));
  ASSERT_NE(list, nullptr);
  DirectUICore::CDialogBuilder builder;
  // Without this row the list has no order in it, and the entries for the row buttons would have
  // no control to come from.
  ASSERT_NE(builder.Create(CCashOverlay_AppPage::kRowLayout, &host.page, &host.GetPaintManager(), list), nullptr);
  // The page and its window are separate objects here, so the parts are passed one by one: the
  // paint manager and handle come from the host, the map and the recorded names from the page, and
  // the root comes last. Several controls share an operation: the three store buttons at the top
  // reach OnStoreCountClick, today and yesterday reach OnDayButtonClick, and Return in
  // EditCashQueryNum reaches OnPageClick along with the four paging buttons.
  CheckMessageMap(host.GetPaintManager(), host.GetHWND(), *host.page.GetMessageMap(), host.page.operations,
             {
                 {L"click", L"btnOpenCashStore", 0, "OnStoreCountClick"},
                 {L"click", L"btnNoneCashStore", 0, "OnStoreCountClick"},
                 {L"click", L"btnCloseCashStore", 0, "OnStoreCountClick"},
                 {L"click", L"BtnOverlayToday", 0, "OnDayButtonClick"},
                 {L"click", L"BtnOverlayYester", 0, "OnDayButtonClick"},
                 {L"itemselect", L"btnOverlayCustom", 0, "OnDateSelect"},
                 {L"click", L"btnQueryCash", 0, "OnQueryClick"},
                 {L"click", L"btnCashStore", 0, "OnSelectStoresClick"},
                 {L"click", L"BtnMoreCashVideo", 0, "OnMoreVideoClick"},
                 {L"return", L"EditCashQueryNum", 0, "OnPageClick"},
                 {L"click", L"BtnCashQueryBegin", 0, "OnPageClick"},
                 {L"click", L"BtnCashQueryPre", 0, "OnPageClick"},
                 {L"click", L"BtnCashQueryNext", 0, "OnPageClick"},
                 {L"click", L"BtnCashQueryEnd", 0, "OnPageClick"},
                 {L"click", L"BtnCashInfo", 0, "OnReceiptClick"},
                 {L"click", L"BtnCashVideo", 0, "OnVideoClick"},
                 {nullptr, nullptr, WM_UI_NO_BOUND_DEVICE, "OnPosBinding"},
                 {nullptr, nullptr, WM_UI_CASH_STORE_STATISTICS, "OnStoreStatistics"},
                 {nullptr, nullptr, WM_UI_CASH_STATISTICS, "OnStatistics"},
                 {nullptr, nullptr, WM_UI_CASH_ANALYSIS, "OnAnalysis"},
                 {nullptr, nullptr, WM_UI_CASH_OVERLAY_INFO, "OnTradeVideoAsked"},
                 {nullptr, nullptr, WM_UI_CASH_SELECT_DEVICE, "OnDeviceChosen"},
                 {nullptr, nullptr, WM_UI_POS_QUERY_FAILED, "OnOrdersFailed"},
                 {nullptr, nullptr, WM_UI_POS_DATA, "OnOrdersDone"},
             },
             root);
  // The page is detached while the window and its paint manager still exist. Destroying the window
  // first would leave the page attached to a window that is gone.
  UnhostPage(host.page, host.GetPaintManager());
  DestroyWindow(host.GetHWND());
}

}  // namespace
