// The cash-overlay page's videos: an order's receipt and video (through
// the store's till binding), the camera tiles of the top stores and the
// playback they open. A tile or row keeps its camera as store, device id
// and channel, looked up again when used: a reload of the device list
// frees the entries.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <memory>

#include "base/notify_boxes.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/text_convert.h"
#include "cash/overlay/cash_camera_tags.h"
#include "cash/overlay/cash_overlay_page.h"
#include "cash/overlay/cash_overlay_parts.h"
#include "cash/overlay/cash_pic_ui.h"
#include "ui/controls/cash_scale_ui.h"
#include "ui/lang_text.h"

// The purpose numbers match the wParam values OnPosBinding tells apart: 2 leads to the receipt, 3
// to the video.
void CCashOverlay_AppPage::OnReceiptClick(DirectUICore::TNotifyUI& msg) { OnOrderClick(msg.sender, 2); }
void CCashOverlay_AppPage::OnVideoClick(DirectUICore::TNotifyUI& msg) { OnOrderClick(msg.sender, 3); }

// The button carries its order: the trade id as user data, the store id as tag. Nothing opens
// here; tradeId_ has to be set before the binding is requested, because OnPosBinding and
// OpenTradeVideo find their trade through it.
void CCashOverlay_AppPage::OnOrderClick(DirectUICore::CControlUI* button, int purpose) {
  if (!button) return;
  char id[32] = {};
  CStringToUtf8(button->GetUserData(), id, sizeof(id));
  tradeId_ = id;
  const std::string store = std::to_string(static_cast<int32_t>(button->GetTag()));
  if (HubletDevice* devices = GetDevicePtr()) devices->GetStoresPosBind(store.c_str(), purpose);
}

// The trade is looked up among the page's own list first (the player
// module's look-up goes by trade number), then by the module.
bool CCashOverlay_AppPage::FindKeptTrade(TradeInfo* out) const {
  // An empty id would otherwise match a listed trade whose own id field is empty.
  if (tradeId_.empty()) return false;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return false;
  std::vector<TradeInfo> trades;
  player->GetWindowTrades(m_pOwner ? m_pOwner->GetHWND() : nullptr, &trades);
  // The output record is written only on a match, so callers may read it only after true.
  for (const TradeInfo& trade : trades) {
    if (vexbase::FieldText(trade.achTradeId, sizeof(trade.achTradeId)) == tradeId_) {
      *out = trade;
      return true;
    }
  }
  return false;
}

// Values outside 1 to 3 leave handled as it came. 1 refills the camera rows of the visible
// sections, 3 opens the trade's video and 2 falls through to its receipt.
LRESULT CCashOverlay_AppPage::OnPosBinding(WPARAM wParam, LPARAM, bool& handled) {
  if (wParam < 1 || wParam > 3) return 0;
  handled = true;
  if (wParam == 1) {
    const std::pair<const wchar_t*, const wchar_t*> sections[] = {{L"MaxCashVt", L"MaxCashPicHt"},
                                                                  {L"MinCashVt", L"MinCashPicHt"}};
    for (const auto& [section, row] : sections) {
      DirectUICore::CControlUI* box = Find(section);
      // The section's tag holds the store id its row is filled for; a hidden section is skipped
      // and keeps its old tiles.
      if (box && box->IsVisible()) FillStorePictures(static_cast<int>(box->GetTag()), row);
    }
    return 0;
  }
  if (wParam == 3) {
    OpenTradeVideo();
    return 0;
  }
  auto trade = std::make_unique<TradeInfo>();
  if (FindKeptTrade(trade.get())) OpenReceipt(*trade);
  return 0;
}

void CCashOverlay_AppPage::FillStorePictures(int storeId, const wchar_t* rowName) {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(Find(rowName));
  if (!row) return;
  // Each fill starts from an empty row; without this a repeated answer would append the same
  // cameras again.
  row->RemoveAll();
  std::vector<std::pair<int, int>> cameras;
  if (HubletDevice* devices = GetDevicePtr()) devices->GetPosMachineIds(storeId, &cameras, 0);
  for (const auto& [deviceId, channelId] : cameras) {
    CDeviceItem* device = OrgTreeCache::GetInstance()->FindStoreDevice(storeId, deviceId, channelId);
    // A camera the device list doesn't hold gets no tile, so the row can end up shorter than the
    // list of pairs.
    if (!device) continue;
    auto* tile = new DirectUICore::CVerticalLayoutUI();
    tile->SetFixedWidth(100);
    tile->SetFixedHeight(90);
    auto* picture = new CCashPicUI();
    picture->SetName(cash_overlay_parts::kCameraTileName);
    std::string key;
    CStringToAnsiString(device->serial, key);
    if (key.size() > 127) key.resize(127);
    picture->SetPicture(key);
    SetCashCameraTags(picture, device->storeId, device->deviceId, device->channelId);
    auto* name = new DirectUICore::CLabelUI();
    name->SetFixedHeight(32);
    name->SetText(device->name);
    name->SetToolTip(device->name);
    name->SetAttribute(L"endellipsis", L"true");
    tile->Add(picture);
    tile->Add(name);
    row->Add(tile);
  }
}

void CCashOverlay_AppPage::OnCameraPicClick(DirectUICore::TNotifyUI& msg) { PlayDeviceDay(CashCameraOfTags(msg.sender)); }

LRESULT CCashOverlay_AppPage::OnTradeVideoAsked(WPARAM, LPARAM, bool& handled) {
  handled = true;
  OpenTradeVideo();
  return 0;
}

// The number of cameras found for the trade's till decides: none shows a notice, a single pair
// such as (7, 1) plays device 7 channel 1 at once, and two or more open the choice, whose answer
// arrives in OnDeviceChosen.
void CCashOverlay_AppPage::OpenTradeVideo() {
  auto trade = std::make_unique<TradeInfo>();
  if (!FindKeptTrade(trade.get())) return;
  // atoi gives 0 for an empty or non-numeric field, the same value FillStorePictures passes.
  const int posDevice = std::atoi(vexbase::FieldText(trade->achDeviceAutoId, sizeof(trade->achDeviceAutoId)).c_str());
  std::vector<std::pair<int, int>> cameras;
  if (HubletDevice* devices = GetDevicePtr()) devices->GetPosMachineIds(trade->nStoreId, &cameras, posDevice);
  if (cameras.empty()) {
    ShowNotifyMsg(LangText("STRING_NO_BIND_DEV_MRP"), m_pOwner ? m_pOwner->GetHWND() : nullptr, 0, 0);
  } else if (cameras.size() == 1) {
    CDeviceItem* device =
        OrgTreeCache::GetInstance()->FindStoreDevice(trade->nStoreId, cameras[0].first, cameras[0].second);
    if (device) PlayTradeOnDevice(*trade, *device);
  } else {
    OpenDeviceChoice(*trade);
  }
}

// The choice comes as store (wParam) and device id and channel (lParam:
// device id in the high and channel in the low 32 bits); the camera is
// looked up again here.
LRESULT CCashOverlay_AppPage::OnDeviceChosen(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Unsigned, so that the shift brings in zeros: 0x0000000700000002 splits into device 7 and
  // channel 2.
  const auto bits = static_cast<uint64_t>(lParam);
  CDeviceItem* device = OrgTreeCache::GetInstance()->FindStoreDevice(
      static_cast<int32_t>(wParam), static_cast<int32_t>(bits >> 32), static_cast<int32_t>(bits & 0xffffffffu));
  auto trade = std::make_unique<TradeInfo>();
  // The choice is dropped silently when the camera or the trade can no longer be found.
  if (device && FindKeptTrade(trade.get())) PlayTradeOnDevice(*trade, *device);
  return 0;
}

void CCashOverlay_AppPage::PlayTradeOnDevice(const TradeInfo& trade, const CDeviceItem& device) {
  const uint32_t tradeTime = CashTradeSeconds(trade);
  // Zero means no usable trade time; stopping here also keeps the time below from becoming -1.
  if (tradeTime == 0) return;
  SdkTradeListParam query{};
  query.nStoreId = device.storeId;
  query.nMode = 2;
  query.nPage = 1;
  query.nCount = 20;
  query.anCallerValues[0] = device.deviceId;
  query.anCallerValues[1] = device.channelId;
  // The time handed over is one second before the trade: 1700000000 becomes 1699999999.
  query.anCallerValues[2] = static_cast<int32_t>(tradeTime) - 1;
  OpenPlayback(query, &trade);
}

void CCashOverlay_AppPage::PlayDeviceDay(const CDeviceItem* device) {
  if (!device) return;
  SdkTradeListParam query{};
  query.nStoreId = device->storeId;
  query.nMode = 2;
  query.nPage = 1;
  query.nCount = 20;
  query.anCallerValues[0] = device->deviceId;
  query.anCallerValues[1] = device->channelId;
  // The slots are those of PlayTradeOnDevice, but the time is local midnight of the queried day
  // and no trade is passed along.
  query.anCallerValues[2] = static_cast<int32_t>(cash_overlay_parts::LocalMidnight(queryTime_));
  // The trade count comes from the first summary row of the store; a store absent from the summary
  // leaves the zero set by the initialiser.
  for (const SdkCashAnalysisStoreRow& row : summary_.stores) {
    if (row.nStoreId != device->storeId) continue;
    query.nCallerValue = row.nTradeCount;
    break;
  }
  OpenPlayback(query, nullptr);
}
