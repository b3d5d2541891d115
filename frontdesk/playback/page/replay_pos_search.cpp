// The point-of-sale search region of the playback page's side panel (for
// users with the cash-overlay right): the order-number search, yesterday's
// overlay statistics, the choice among the cameras bound to the tills of
// the trades found, and playing a trade from its lead time.
//
// The part's message map comes first: the page hands it every notification
// and window message before its own.
#include <apigate/cash_records.h>
#include <apigate/pos_records.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <vector>

#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/page/replay_pos_search.h"
#include "base/notify_boxes.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "base/helpers/formats.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_cell_tools.h"

// The Enter key in the order field and the search button share one handler. A message handler that
// leaves `handled` false has done its work but lets the page's own table see the message as well.
UI_BEGIN_EVENT_TABLE(CReplayPosSearch, DirectUICore::CNotifyUIImpl)
UI_ON_NOTIFY(L"click", L"BtnPosSearch", OnPosSearchButton)
UI_ON_NOTIFY(L"return", L"EditPosSearch", OnPosSearchButton)
UI_ON_NOTIFY(L"setfocus", L"EditPosSearch", OnPosSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditPosSearch", OnPosSearchBlur)
UI_ON_NOTIFY(L"click", L"BtnCashMore", OnCashMore)
UI_ON_NOTIFY(L"click", L"BtnCashSelectClose", OnCashSelectClose)
UI_ON_NOTIFY(L"click", L"BtnCashVideoV", OnCashVideoButton)
UI_ON_MESSAGE(WM_UI_POS_QUERY_FAILED, OnPosQueryFailed)
UI_ON_MESSAGE(WM_UI_POS_DATA, OnPosData)
UI_ON_MESSAGE(WM_UI_CASH_STATISTICS, OnCashStatistics)
UI_END_EVENT_TABLE()

namespace {

constexpr int kPosRightCashOverlay = 70;
constexpr int kPosUsageSearch = 6000016;
constexpr int kPosUsageOpenApp = 6000017;
constexpr WPARAM kPosCashOverlayApp = 11;
constexpr const char* kPosPlaceholderKey = "STRING_CASH_SEARCH_TIP";
// The player module keeps the trades of an order-number search under key 1.
const HWND kPosSearchKey = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
// The order number as the service takes it: 49 bytes and a terminator.
constexpr size_t kPosOrderField = 50;
// The player module's trade id field.
constexpr size_t kPosTradeNumberField = 32;

// Text made of blanks alone gives an empty string. For "  A12 " the first other character is at 2
// and the last at 4, so three characters from 2 are kept: "A12".
std::wstring PosTrimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return std::wstring();
  const size_t last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The trade carries its till's id as text, so it is turned into a number first; text that does not
// start with a number gives 0. Without the device module the list is empty, which callers treat
// like a trade with no camera.
std::vector<PosBindInfo> PosCamerasOf(const TradeInfo& trade, bool distinct) {
  std::vector<PosBindInfo> cameras;
  HubletDevice* devices = GetDevicePtr();
  const int machine = std::atoi(vexbase::FieldText(trade.achDeviceAutoId, sizeof(trade.achDeviceAutoId)).c_str());
  if (devices) devices->GetPosMachines(trade.nStoreId, &cameras, machine, distinct);
  return cameras;
}

// The trades stay in the player module and are read afresh on each call. FindTradeVideo and
// FillTradeDeviceList therefore each work on what the module holds at that moment, and on an empty
// list when there is no module.
std::vector<TradeInfo> PosSearchTrades() {
  std::vector<TradeInfo> trades;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetWindowTrades(kPosSearchKey, &trades);
  return trades;
}

}  // namespace

// The order number the search sends: the field's text as UTF-8, cut to 49
// bytes on a character boundary.
std::string CReplayPosSearch::PosOrderNumber(const std::wstring& text) {
  // Twenty characters of three bytes each make 60 bytes; 16 whole characters, 48 bytes, are kept,
  // because a 17th would end at byte 51.
  char field[kPosOrderField] = {};
  vexbase::CopyToField(vexbase::WideToUtf8(text), field, sizeof(field));
  return vexbase::FieldText(field, sizeof(field));
}

// When the right, the side panel or the paint manager is missing, the control pointers stay null.
// The handlers test them before use, so the rest of the class works without the region.
void CReplayPosSearch::InitPosRegion() {
  DirectUICore::CContainerUI* side = page_.SidePanel();
  DirectUICore::CPaintManagerUI* paintManager = page_.PaintManager();
  if (!CellHasRight(kPosRightCashOverlay) || !side || !paintManager) return;
  DirectUICore::CDialogBuilder builder;
  auto* region = dynamic_cast<DirectUICore::CContainerUI*>(builder.Create(kPosRegionLayout, nullptr, paintManager));
  if (!region) return;
  // The region has to join the side panel before the lookups below, because page_.FindControl
  // searches the page's own tree and finds nothing in a region outside it.
  side->Add(region);
  pEditPosSearch = dynamic_cast<DirectUICore::CEditUI*>(page_.FindControl(L"EditPosSearch"));
  pBtnPosSearch = page_.FindControl(L"BtnPosSearch");
  pLbYesterdayCashNum = page_.FindControl(L"LbYesterdayCashNum");
  pLbYesterdayCashStore = page_.FindControl(L"LbYesterdayCashStore");
  pVtYesterCash = dynamic_cast<DirectUICore::CContainerUI*>(page_.FindControl(L"VtYesterCash"));
  pVtCashDevSelect = dynamic_cast<DirectUICore::CContainerUI*>(page_.FindControl(L"VtCashDevSelect"));
  pVtCashDevList = dynamic_cast<DirectUICore::CContainerUI*>(page_.FindControl(L"VtCashDevList"));
}

// The camera choice and yesterday's statistics take turns. This switches back to the statistics;
// OnPosData makes the opposite switch when there are several cameras to choose from.
void CReplayPosSearch::ShowYesterdayBlock() {
  if (pVtCashDevSelect) pVtCashDevSelect->SetVisible(false);
  if (pVtYesterCash) pVtYesterCash->SetVisible(true);
}

// False means only that there was no order number to send. True also covers a missing field or
// player module, where nothing is sent. The usage event and the return to yesterday's block come
// before the text is looked at, so they happen for an empty search too.
bool CReplayPosSearch::SearchOrder() {
  ReportStatisticsEvent(kPosUsageSearch);
  ShowYesterdayBlock();
  if (!pEditPosSearch) return true;
  const std::wstring text = pEditPosSearch->GetText();
  // The placeholder is ordinary text in the field, so it has to be told apart from an order number
  // by comparing it.
  if (text.empty() || text == LangText(kPosPlaceholderKey)) return false;
  HubletQzSdk* player = GetQzSdkPtr();
  if (player) player->SendQueryTradeList(PosOrderNumber(text));
  return true;
}

void CReplayPosSearch::OnPosSearchButton(DirectUICore::TNotifyUI&) { SearchOrder(); }

void CReplayPosSearch::OnPosSearchFocus(DirectUICore::TNotifyUI&) {
  // The placeholder is removed when the user enters the field, or the typed number would be mixed
  // with it. Any other text is left as it was.
  if (pEditPosSearch && PosTrimmed(pEditPosSearch->GetText()) == LangText(kPosPlaceholderKey)) {
    pEditPosSearch->SetText(L"");
  }
}

void CReplayPosSearch::OnPosSearchBlur(DirectUICore::TNotifyUI&) {
  if (pEditPosSearch && PosTrimmed(pEditPosSearch->GetText()).empty()) {
    pEditPosSearch->SetText(vexbase::Utf8ToWide(kPosPlaceholderKey));
  }
}

void CReplayPosSearch::OnCashMore(DirectUICore::TNotifyUI&) {
  ReportStatisticsEvent(kPosUsageOpenApp);
  if (const HWND main = page_.MainWindow()) SendMessageW(main, WM_UI_OPEN_APP, kPosCashOverlayApp, 0);
}

void CReplayPosSearch::OnCashSelectClose(DirectUICore::TNotifyUI&) { ShowYesterdayBlock(); }

void CReplayPosSearch::OnCashVideoButton(DirectUICore::TNotifyUI& msg) {
  // The button carries what FillTradeDeviceList stored on it: the device item as its tag and the
  // trade id as its user data. A device that was not found there leaves a null tag, and the click
  // then does nothing.
  const auto* camera = msg.sender ? reinterpret_cast<const CDeviceItem*>(msg.sender->GetTag()) : nullptr;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!camera || !player) return;
  char number[kPosTradeNumberField] = {};
  vexbase::CopyToField(vexbase::WideToUtf8(msg.sender->GetUserData()), number, sizeof(number));
  TradeInfo trade{};
  player->GetTradeInfo(number, &trade);
  const int32_t tradeTime = StringToTime(vexbase::FieldText(trade.achTradeTime, sizeof(trade.achTradeTime)).c_str());
  PlayTrade(trade.nStoreId, camera->deviceId, camera->channelId, tradeTime, trade);
}

LRESULT CReplayPosSearch::OnPosQueryFailed(WPARAM wParam, LPARAM, bool& handled) {
  // Only the failure of an order-number search, marked by 1, is told here; any other value stays
  // unhandled for whoever asked.
  if (wParam != 1) return 0;
  ShowNotifyMsg(LangText("STRING_QUERY_FAIL_VEP"), page_.MainWindow());
  handled = true;
  return 0;
}

LRESULT CReplayPosSearch::OnPosData(WPARAM wParam, LPARAM, bool&) {
  // FindTradeVideo does more than count: with no camera it tells the user, and with one it starts
  // playing. Only a result above 1 needs the list. The wParam test must stay first, or the data of
  // another query would start a video.
  if (wParam != 1 || FindTradeVideo() <= 1) return 0;
  if (pVtYesterCash) pVtYesterCash->SetVisible(false);
  if (pVtCashDevSelect) pVtCashDevSelect->SetVisible(true);
  FillTradeDeviceList();
  return 0;
}

LRESULT CReplayPosSearch::OnCashStatistics(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  // Both parameters carry pointers, the result in wParam and the values in lParam. A failed
  // result, or one not marked 1, is passed on unhandled. The values must hold at least two
  // numbers, since both labels read from the same array.
  if (!result || result->nCode != 0 || result->nExtra != 1) return 0;
  if (const auto* values = reinterpret_cast<const int32_t*>(lParam)) {
    if (pLbYesterdayCashNum) pLbYesterdayCashNum->SetText(LangFormat("STRING_CASH_PRESENT_NUM_SY", values[0]));
    if (pLbYesterdayCashStore) pLbYesterdayCashStore->SetText(LangFormat("STRING_CASH_PRESENT_STORE_SY", values[1]));
  }
  handled = true;
  return 0;
}

// --- trade video

void CReplayPosSearch::PlayTrade(int storeId, int deviceId, int channelId, int64_t tradeTime, const TradeInfo& trade) {
  HubletQzSdk* player = GetQzSdkPtr();
  CReplayWndUI* cell = page_.CurrentCell();
  if (!player || !cell) return;
  SdkCashOverlaySetting setting{};
  if (HubletMain* hub = GetMainPtr()) hub->GetCashOverlaySetting(&setting);
  // The video starts ahead of the trade: with an advance of 10 seconds, a trade at 50000 plays
  // from 49990. The setting starts out zeroed, so without the main module the video starts at the
  // trade itself.
  const int64_t t = tradeTime - setting.nAdvanceTime;
  const HWND window = cell->GetHWND();
  // The player module knows a trade by its id.
  player->SendPosTradePlay(storeId, deviceId, channelId, window, static_cast<int>(t),
                           vexbase::FieldText(trade.achTradeId, sizeof(trade.achTradeId)).c_str());
  // The cell that loads this window's video at that time shows the trade.
  page_.SetCurrentTrade(trade, window, t);
  // The day strip gets the start time directly, while 0 asks for the play time at the centre of
  // the cell's timeline.
  page_.ShowCellDay(static_cast<uint32_t>(t));
  page_.ShowPlayTime(0);
}

// The number returned is exact only for 0 and 1. Counting stops once it passes 1, so trades with
// 1, 2 and 5 cameras give 3: the second trade ends the loop and the third is not looked at.
int CReplayPosSearch::FindTradeVideo() {
  const std::vector<TradeInfo> trades = PosSearchTrades();
  if (trades.empty()) {
    ShowNotifyMsg(LangText("STRING_NONE_RECORD_ORDER_VEP"), page_.MainWindow());
    return 0;
  }
  size_t total = 0;
  const TradeInfo* last = nullptr;
  for (const TradeInfo& trade : trades) {
    last = &trade;
    total += PosCamerasOf(trade, true).size();
    if (total > 1) break;
  }
  if (total == 0) {
    // Reaching a total of 0 means the loop ran to its end, so `last` is the final trade and not
    // null. The bindings of that trade's store alone are requested.
    if (HubletDevice* devices = GetDevicePtr()) devices->RequestPosBind(last->nStoreId);
    ShowNotifyMsg(LangText("STRING_NO_BIND_DEV_MRP"), page_.MainWindow());
    return 0;
  }
  if (total > 1) return static_cast<int>(total);
  // Exactly one camera was counted, so trades without one are skipped and the first that has one
  // is played.
  for (const TradeInfo& trade : trades) {
    const std::vector<PosBindInfo> cameras = PosCamerasOf(trade, false);
    if (cameras.empty()) continue;
    const int32_t tradeTime = StringToTime(vexbase::FieldText(trade.achTradeTime, sizeof(trade.achTradeTime)).c_str());
    PlayTrade(trade.nStoreId, cameras.front().nCameraDeviceId, cameras.front().nChannelId, tradeTime, trade);
    break;
  }
  return 1;
}

// Builds the choice from nothing each time: for each trade with a camera a line with the overlay
// time, a separator, and then one row per camera. Old rows are removed first, or a second search
// would add to the first one's.
void CReplayPosSearch::FillTradeDeviceList() {
  DirectUICore::CPaintManagerUI* paintManager = page_.PaintManager();
  if (!pVtCashDevList || !paintManager) return;
  if (pVtCashDevList->GetCount() > 0) pVtCashDevList->RemoveAll();
  if (!tradeItemBuilder_) tradeItemBuilder_ = std::make_shared<DirectUICore::CDialogBuilder>();
  HubletDevice* devices = GetDevicePtr();
  for (const TradeInfo& trade : PosSearchTrades()) {
    const std::vector<PosBindInfo> cameras = PosCamerasOf(trade, true);
    if (cameras.empty()) continue;
    auto* overlayTime = new DirectUICore::CLabelUI();
    overlayTime->SetText(LangText("STRING_OVERLAYTIME_SY") +
                         Utf8ToCString(vexbase::FieldText(trade.achUploadTime, sizeof(trade.achUploadTime)).c_str()));
    overlayTime->SetTextColor(0xFF999999);
    overlayTime->SetFixedHeight(34);
    overlayTime->SetPadding(RECT{11, 0, 0, 0});
    pVtCashDevList->Add(overlayTime);
    auto* separator = new DirectUICore::CControlUI();
    separator->SetFixedHeight(1);
    separator->SetBkColor(0xFFE3E3E3);
    pVtCashDevList->Add(separator);
    std::wstring storeName = Utf8ToCString(vexbase::FieldText(trade.achStoreName, sizeof(trade.achStoreName)).c_str());
    // The trade's own store name comes first; the main module is asked only when the trade has
    // none.
    if (storeName.empty()) {
      SdkStoreInfo store{};
      if (HubletMain* hub = GetMainPtr()) hub->GetStoreInfo(trade.nStoreId, &store);
      storeName = Utf8ToCString(vexbase::FieldText(store.achStoreName, sizeof(store.achStoreName)).c_str());
    }
    for (const PosBindInfo& camera : cameras) {
      SdkChannelInfo channel{};
      // A camera the device module has no information on gets no row.
      if (!devices || devices->GetDeviceInfo(trade.nStoreId, camera.nCameraDeviceId, camera.nChannelId, &channel) == 0) {
        continue;
      }
      auto* item = dynamic_cast<DirectUICore::CContainerUI*>(
          tradeItemBuilt_ ? tradeItemBuilder_->Create(nullptr, paintManager)
                          : tradeItemBuilder_->Create(kPosDeviceItemLayout, nullptr, paintManager));
      // The builder is given the layout's name until one row has been built, and afterwards null
      // to reuse what it has loaded. The flag is set only by a success, so a failed first row is
      // tried again with the name.
      tradeItemBuilt_ = tradeItemBuilt_ || item;
      if (!item) continue;
      pVtCashDevList->Add(item);
      if (auto* label = item->FindSubControl(L"LbCashStoreV")) label->SetText(storeName);
      if (auto* label = item->FindSubControl(L"LbCashDeviceV")) {
        label->SetText(Utf8ToCString(vexbase::FieldText(channel.achAlias, sizeof(channel.achAlias)).c_str()));
      }
      if (auto* button = item->FindSubControl(L"BtnCashVideoV")) {
        // These two values are all OnCashVideoButton has to go by. The tag is a bare pointer to an
        // item found through OrgTreeCache, not a copy, so it must stay valid as long as the row
        // can be clicked.
        button->SetTag(reinterpret_cast<uint64_t>(
            OrgTreeCache::GetInstance()->FindStoreDevice(trade.nStoreId, camera.nCameraDeviceId, camera.nChannelId)));
        button->SetUserData(Utf8ToCString(vexbase::FieldText(trade.achTradeId, sizeof(trade.achTradeId)).c_str()));
      }
    }
  }
}
