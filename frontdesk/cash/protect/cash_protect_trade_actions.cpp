// The receipt, playback and download actions of a loss-prevention trade:
// the chosen tile, row or entry becomes the current trade, and its
// receipt or the cameras bound to its till are asked of the business
// layer. Each request keeps its own trade until its answer (the chains),
// and the answers open the cash view, the trade list, the camera choice or
// the playback, or hand a download to the record client.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cash/protect/cash_protect_list_dlg.h"
#include "cash/protect/cash_protect_page.h"
#include "cash/protect/cash_protect_play_dlg.h"
#include "cash/protect/cash_protect_receipt_overlay.h"
#include "cash/protect/cash_protect_record_query.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/protect/dlg_cash_protect_info.h"
#include "cash/overlay/dlg_cash_select_dev.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "playback/downloads/download_record_init.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {

constexpr int kPlaybackRight = 15;
constexpr int kDownloadRight = 16;
constexpr int kPlaybackPurpose = 5;
constexpr int kDownloadPurpose = 6;
constexpr int32_t kGb28181Device = 28181;
constexpr size_t kTaskKeyLimit = 383;

std::vector<SdkCashExceptItem> ActionExceptEntries() {
  std::vector<SdkCashExceptItem> entries;
  SdkCashPageInfo paging{};
  if (HubletMain* main = GetMainPtr()) main->GetCashExceptListData(&paging, &entries);
  return entries;
}

std::vector<SdkCashHouseItem> ActionHouseRows() {
  std::vector<SdkCashHouseItem> rows;
  SdkCashPageInfo paging{};
  if (HubletMain* main = GetMainPtr()) main->GetCashHouseListData(&paging, &rows);
  return rows;
}

// The entry or row a button's tag names; null outside the list.
template <class Record>
const Record* ActionRecordAt(const std::vector<Record>& records, const DirectUICore::CControlUI* button) {
  const auto index = static_cast<size_t>(button->GetTag());
  return index < records.size() ? &records[index] : nullptr;
}

}  // namespace

HWND CCashProtect_AppPage::OwnerWindow() const { return m_pOwner ? m_pOwner->GetHWND() : nullptr; }

void CCashProtect_AppPage::RequestReceipt(const SdkCashUnusualInfo& head, const char* originalTicket) {
  currentTrade_ = head;
  chains_.AddReceipt(head, originalTicket ? originalTicket : "");
  SdkTradeInfoParam query{};
  vexbase::CopyToField(vexbase::FieldText(head.achTradeId, sizeof(head.achTradeId)), query.achTradeId,
                       sizeof(query.achTradeId));
  if (originalTicket) vexbase::CopyToField(originalTicket, query.achOriginalTradeNo, sizeof(query.achOriginalTradeNo));
  if (HubletMain* main = GetMainPtr()) main->GetTradeInfo(&query);
}

void CCashProtect_AppPage::RequestBindings(const SdkCashUnusualInfo& head, int right, const char* missingText,
                                           int purpose) {
  HubletLogin* login = GetLoginPtr();
  if (!login || !login->HasRight(right)) {
    ShowNotifyMsg(LangText(missingText), OwnerWindow());
    return;
  }
  currentTrade_ = head;
  chains_.AddBinding(purpose, head);
  if (HubletDevice* device = GetDevicePtr()) device->GetStoresPosBind(std::to_string(head.nStoreId).c_str(), purpose);
}

void CCashProtect_AppPage::OnTileReceipt(DirectUICore::TNotifyUI& msg) {
  const std::vector<SdkCashExceptItem> entries = ActionExceptEntries();
  const SdkCashExceptItem* entry = ActionRecordAt(entries, msg.sender);
  if (!entry) return;
  const int kind = entry->stHead.nType;
  // Several flagged trades, or one of the kinds whose trades come in sets,
  // are listed by the exception's trade list rather than one receipt.
  const bool listed = entry->nUnusualSubTradeCount > 1 ||
                      (entry->nUnusualSubTradeCount == 1 && (kind == 1 || kind == 5 || kind == 7));
  if (listed) {
    const SdkCashExceptItem copy = *entry;
    OpenCashProtectListDlg(OwnerWindow(), copy);
    return;
  }
  RequestReceipt(entry->stHead, nullptr);
}

void CCashProtect_AppPage::OnPendingReceipt(DirectUICore::TNotifyUI& msg) {
  const std::vector<SdkCashExceptItem> entries = ActionExceptEntries();
  if (const SdkCashExceptItem* entry = ActionRecordAt(entries, msg.sender)) RequestReceipt(entry->stHead, nullptr);
}

void CCashProtect_AppPage::OnHouseReceipt(DirectUICore::TNotifyUI& msg) {
  HideHouseChooser();
  const std::vector<SdkCashHouseItem> rows = ActionHouseRows();
  const SdkCashHouseItem* row = ActionRecordAt(rows, msg.sender);
  if (!row) return;
  const std::wstring name = msg.sender->GetName();
  if (name == L"btnCashHInfo") {
    RequestReceipt(row->stHead, nullptr);
    return;
  }
  const std::string original = vexbase::FieldText(row->achOriginalTradeNo, sizeof(row->achOriginalTradeNo));
  if (!original.empty()) RequestReceipt(row->stHead, original.c_str());
}

void CCashProtect_AppPage::OnTileVideo(DirectUICore::TNotifyUI& msg) {
  const std::vector<SdkCashExceptItem> entries = ActionExceptEntries();
  if (const SdkCashExceptItem* entry = ActionRecordAt(entries, msg.sender))
    RequestBindings(entry->stHead, kPlaybackRight, "STRING_PLAYBACK_RIGHT_TIP_VEP", kPlaybackPurpose);
}

void CCashProtect_AppPage::OnHouseVideo(DirectUICore::TNotifyUI& msg) {
  HideHouseChooser();
  const std::vector<SdkCashHouseItem> rows = ActionHouseRows();
  const SdkCashHouseItem* row = ActionRecordAt(rows, msg.sender);
  if (!row) return;
  if (msg.sender->GetName() == L"btnCashHDownload")
    RequestBindings(row->stHead, kDownloadRight, "STRING_DOWNLOAD_RIGHT_TIP_VEP", kDownloadPurpose);
  else
    RequestBindings(row->stHead, kPlaybackRight, "STRING_PLAYBACK_RIGHT_TIP_VEP", kPlaybackPurpose);
}

LRESULT CCashProtect_AppPage::OnTradeInfo(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* answer = wParam == 0 ? reinterpret_cast<const TradeInfo*>(lParam) : nullptr;
  // The receipt of a download with the receipt laid over opens nothing. It
  // is drawn whether the page shows or not: the download's start shows the
  // downloads tab, which hides the page before the receipt comes.
  if (answer && LayReceiptOverDownload(*answer)) {
    handled = true;
    return 0;
  }
  if (!RootShown()) return 0;
  const std::optional<SdkCashUnusualInfo> waiting = chains_.TakeReceipt(answer);
  // A receipt no request of the page waits for is another's.
  if (!waiting) return 0;
  handled = true;
  if (!answer) {
    ShowNotifyMsg(LangText("STRING_CASHP_INFO_FAIL"), OwnerWindow());
    return 0;
  }
  SdkCashUnusualInfo trade = *waiting;
  // An original ticket's receipt makes that trade the one shown (the
  // request's original number comes back as the answer's case text).
  if (!vexbase::FieldText(answer->achCaseText, sizeof(answer->achCaseText)).empty()) {
    trade.nType = 1;
    vexbase::CopyToField(vexbase::FieldText(answer->achTradeNo, sizeof(answer->achTradeNo)), trade.achTradeNo,
                         sizeof(trade.achTradeNo));
    vexbase::CopyToField(vexbase::FieldText(answer->achTradeId, sizeof(answer->achTradeId)), trade.achTradeId,
                         sizeof(trade.achTradeId));
  }
  currentTrade_ = trade;
  // The dialog copies the answer, which lasts only while it is sent.
  ShowCashProtectInfoDlg(*answer, OwnerWindow(), trade);
  return 0;
}

void CCashProtect_AppPage::ChooseCamera(const SdkCashUnusualInfo& trade, int code) {
  if (choosingCamera_) return;
  choosingCamera_ = true;
  chains_.SetChoice(trade);
  OpenCashSelectDevDlgForCase(OwnerWindow(), trade, code);
  choosingCamera_ = false;
}

LRESULT CCashProtect_AppPage::OnBoundDevices(WPARAM wParam, LPARAM, bool& handled) {
  // Only the page's own purposes: a window handle's value is no purpose.
  if (!RootShown() || (wParam != kPlaybackPurpose && wParam != kDownloadPurpose)) return 0;
  handled = true;
  const int purpose = static_cast<int>(wParam);
  const std::optional<SdkCashUnusualInfo> waiting = chains_.TakeBinding(purpose);
  if (!waiting) return 0;
  const SdkCashUnusualInfo trade = *waiting;
  currentTrade_ = trade;
  std::vector<std::pair<int, int>> cameras;
  if (HubletDevice* device = GetDevicePtr()) device->GetPosMachineIds(trade.nStoreId, &cameras, trade.nDeviceAutoId);
  if (cameras.empty()) {
    ShowNotifyMsg(LangText("STRING_NO_BIND_DEV_MRP"), OwnerWindow());
    return 0;
  }
  if (purpose == kDownloadPurpose) {
    ChooseCamera(trade, 1);
    return 0;
  }
  if (cameras.size() > 1) {
    ChooseCamera(trade, 0);
    return 0;
  }
  if (CDeviceItem* camera = OrgTreeCache::GetInstance()->FindStoreDevice(trade.nStoreId, cameras[0].first,
                                                                         cameras[0].second))
    OpenCashProtectPlayDlg(OwnerWindow(), trade, camera->deviceId, camera->channelId);
  return 0;
}

// The choice carries the camera packed (device id high, channel low) and
// the code: 0 plays, 1 downloads, 2 downloads with the receipt laid over.
LRESULT CCashProtect_AppPage::OnDeviceSelected(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (wParam == 0 || !RootShown()) return 0;
  handled = true;
  const auto packed = static_cast<uint64_t>(wParam);
  const auto deviceId = static_cast<int32_t>(packed >> 32);
  const auto channelId = static_cast<int32_t>(packed & 0xFFFFFFFFu);
  const SdkCashUnusualInfo trade = chains_.Choice() ? *chains_.Choice() : currentTrade_;
  if (lParam == 0) {
    OpenCashProtectPlayDlg(OwnerWindow(), trade, deviceId, channelId);
    return 0;
  }
  if (lParam != 1 && lParam != 2) return 0;
  downloadKind_ = static_cast<int>(lParam);
  CDeviceItem* camera = OrgTreeCache::GetInstance()->FindStoreDevice(trade.nStoreId, deviceId, channelId);
  if (!camera || camera->deviceType == kGb28181Device) return 0;
  CashDownloadChain chain;
  chain.trade = trade;
  chain.kind = downloadKind_;
  chain.deviceId = deviceId;
  chain.channelId = channelId;
  const int32_t tag = chains_.AddDownload(chain);
  const std::string serial = cash_protect::CutUtf8(vexbase::WideToUtf8(camera->serial), 127);
  if (HubletQzSdk* player = GetQzSdkPtr())
    player->GetDeviceToken(serial.c_str(), nullptr, true, reinterpret_cast<void*>(static_cast<intptr_t>(tag)));
  return 0;
}

LRESULT CCashProtect_AppPage::OnDeviceToken(WPARAM, LPARAM lParam, bool& handled) {
  // Only the answers to this page's own token requests.
  if (!chains_.HasDownload(static_cast<int64_t>(lParam))) return 0;
  const CashDownloadChain chain = *chains_.TakeDownload(static_cast<int64_t>(lParam));
  HubletQzSdk* player = GetQzSdkPtr();
  DeviceTokenInfo token{};
  if (!player || player->GetDeviceTokenInfo(chain.deviceId, chain.channelId, &token) == 0) return 0;
  handled = true;
  const SdkCashUnusualInfo& trade = chain.trade;
  const int64_t t = CashLocalTextSeconds(vexbase::FieldText(trade.achTradeTime, sizeof(trade.achTradeTime)));
  std::string key = vexbase::FieldText(token.achSerial, sizeof(token.achSerial)) + "#" +
                    vexbase::FieldText(trade.achTradeNo, sizeof(trade.achTradeNo)) + "#" + std::to_string(t) +
                    (chain.kind == 2 ? "#overlay" : "");
  key = cash_protect::CutUtf8(key, kTaskKeyLimit);
  // An existing task is shown or resumed, never doubled; one in the
  // dustbin makes way for a new one.
  RecordTaskView task;
  HubletAVStream* stream = GetStreamPtr();
  const HWND mainWindow = GetAppContext() ? GetAppContext()->hMainWnd : nullptr;
  if (stream && FindRecordTask(vexbase::Utf8ToWide(key), &task)) {
    switch (task.state) {
      case 4:
        SendMessageW(mainWindow, WM_UI_SHOW_DOWNLOAD_TAB, 2, 0);
        return 0;
      case 2:
        SendMessageW(mainWindow, WM_UI_SHOW_DOWNLOAD_TAB, 1, 0);
        return 0;
      case 1:
      case 3:
        stream->StartDownloadRecord(key.c_str(), false);
        SendMessageW(mainWindow, WM_UI_SHOW_DOWNLOAD_TAB, 1, 0);
        return 0;
      case 5:
        stream->RemoveDownloadRecord(key.c_str());
        break;
      default:
        break;
    }
  }
  QueryTradeRecords(token, chain, t);
  return 0;
}

void CCashProtect_AppPage::QueryTradeRecords(const DeviceTokenInfo& token, const CashDownloadChain& chain,
                                             int64_t tradeTime) {
  CashTradeRecordQuery query;
  query.serial = vexbase::FieldText(token.achSerial, sizeof(token.achSerial));
  // A camera on a recorder is read through the recorder.
  const bool recorder = token.nPlaybackDeviceAutoId != 0;
  query.secondText = recorder ? vexbase::FieldText(token.achPlaybackDeviceId, sizeof(token.achPlaybackDeviceId))
                              : vexbase::FieldText(token.achLiveDeviceId, sizeof(token.achLiveDeviceId));
  query.deviceId = static_cast<uint32_t>(recorder ? token.nPlaybackDeviceAutoId : token.nDeviceAutoId);
  // The record server counts channels from 0; the token from 1.
  query.channel = static_cast<uint32_t>(std::max(0, (recorder ? token.nPlaybackChannelId : token.nLiveChannelId) - 1));
  query.withReceipt = chain.kind == 2;
  query.ticket = vexbase::FieldText(chain.trade.achTradeNo, sizeof(chain.trade.achTradeNo));
  query.tradeId = vexbase::FieldText(chain.trade.achTradeId, sizeof(chain.trade.achTradeId));
  query.tradeTime = tradeTime;
  QueryCashTradeRecords(query);
}
