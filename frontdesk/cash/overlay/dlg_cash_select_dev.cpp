/*
 * Lets the user pick one camera of an order's till and posts the choice as plain ids. Both open
 * functions copy their record into a CashSelectOrder, and the constructor they use decides where
 * the answer goes: the main window or the owner. Init reads the till's bindings and AddDeviceRow
 * builds a row for each camera it can look up, storing the ids as tags on the buttons. The click
 * handlers read those tags back, close the dialog and post. One flag, shared by both open
 * functions, keeps a second choice from opening.
 */
#include "cash/overlay/dlg_cash_select_dev.h"

#include <apigate/pos_records.h>
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "cash/overlay/cash_camera_tags.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "base/helpers/text_convert.h"

namespace {
bool cashSelectDevOpen = false;
}  // namespace

UI_BEGIN_EVENT_TABLE(CDlgCashSelectDev, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnCashVideo", OnLookVideo)
UI_ON_NOTIFY(L"click", L"BtnDlVideo", OnDownloadVideo)
UI_ON_NOTIFY(L"click", L"BtnDlOverlayVideo", OnDownloadOverlayVideo)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_END_EVENT_TABLE()

CDlgCashSelectDev::CDlgCashSelectDev(CashSelectOrder order)
    : CAppWindow(kLayout, 255, false), order_(std::move(order)) {}

// Sends the answers to the owner instead of the main window. The other constructor leaves the code
// at 0, which also selects the play row layout.
CDlgCashSelectDev::CDlgCashSelectDev(CashSelectOrder order, HWND owner, int32_t downloadCode)
    : CAppWindow(kLayout, 255, false),
      order_(std::move(order)),
      answerToMain_(false),
      owner_(owner),
      downloadCode_(downloadCode) {}

void CDlgCashSelectDev::Init() {
  devices_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"cashDevices"));
  if (DirectUICore::CControlUI* number = FindControl(L"LbOrderNo")) number->SetText(Utf8ToCString(order_.tradeNo.c_str()));
  if (DirectUICore::CControlUI* time = FindControl(L"lbOrderTime")) time->SetText(Utf8ToCString(order_.tradeTime.c_str()));
  std::vector<PosBindInfo> bindings;
  if (HubletDevice* devices = GetDevicePtr()) devices->GetPosMachines(order_.storeId, &bindings, order_.posDeviceId, false);
  // Bindings of (7, 1), (7, 2) and (7, 1) again give two rows, in the order of first appearance.
  std::set<std::pair<int32_t, int32_t>> seen;
  for (const PosBindInfo& binding : bindings) {
    if (!seen.insert({binding.nCameraDeviceId, binding.nChannelId}).second) continue;
    AddDeviceRow(binding.nCameraDeviceId, binding.nChannelId);
  }
}

void CDlgCashSelectDev::AddDeviceRow(int32_t deviceId, int32_t channelId) {
  SdkChannelInfo channel{};
  HubletDevice* devices = GetDevicePtr();
  // A camera whose lookup does not return 1 gets no row, so the list can be shorter than the
  // bindings.
  if (!devices_ || !devices || devices->GetDeviceInfo(order_.storeId, deviceId, channelId, &channel) != 1) return;
  // Looked up only when the order came without a store name, and kept in order_ so that later rows
  // need not ask again.
  if (order_.storeName.empty()) {
    SdkStoreInfo store{};
    HubletMain* main = GetMainPtr();
    if (main && main->GetStoreInfo(order_.storeId, &store) == 1)
      order_.storeName = vexbase::FieldText(store.achStoreName, sizeof(store.achStoreName));
  }
  // The gap goes in before a row and only if something is already there, so the list does not
  // start with one.
  if (devices_->GetCount() > 0) {
    auto* spacer = new DirectUICore::CControlUI();
    spacer->SetFixedHeight(10);
    devices_->Add(spacer);
  }
  // One builder serves all the rows, since the download code that picks the layout stays the same
  // for the dialog's life. The layout is named until a first row succeeds.
  DirectUICore::CControlUI* row =
      rowLayoutRead_ ? rowBuilder_.Create(this, &pm_, devices_)
                     : rowBuilder_.Create(downloadCode_ == 0 ? kPlayRowLayout : kDownloadRowLayout, this, &pm_, devices_);
  if (!row) return;
  rowLayoutRead_ = true;
  const std::wstring store = Utf8ToCString(order_.storeName.c_str());
  const std::wstring camera = Utf8ToCString(vexbase::FieldText(channel.achAlias, sizeof(channel.achAlias)).c_str());
  if (DirectUICore::CControlUI* label = pm_.FindSubControlByName(row, L"LbCashStoreName")) {
    label->SetText(store);
    label->SetToolTip(store);
  }
  if (DirectUICore::CControlUI* label = pm_.FindSubControlByName(row, L"LbCashDeviceName")) {
    label->SetText(camera);
    label->SetToolTip(camera);
  }
  const CDeviceItem* entry = OrgTreeCache::GetInstance()->FindStoreDevice(order_.storeId, deviceId, channelId);
  // A camera missing from the cache counts as not GB28181, so its buttons stay enabled.
  const bool gb28181 = entry && entry->deviceType == kGb28181DeviceType;
  for (const wchar_t* name : {L"BtnCashVideo", L"BtnDlVideo", L"BtnDlOverlayVideo"}) {
    DirectUICore::CControlUI* button = pm_.FindSubControlByName(row, name);
    // A row layout need not hold all three buttons; absent ones are passed over.
    if (!button) continue;
    // The click handlers depend on the tag order: 0 is the store, 1 the device and 2 the channel.
    SetCashCameraTags(button, order_.storeId, deviceId, channelId);
    // A GB28181 camera's records are not downloaded.
    if (downloadCode_ != 0 && gb28181) button->SetEnabled(false);
  }
}

void CDlgCashSelectDev::OnClose(DirectUICore::TNotifyUI&) { Close(1); }

void CDlgCashSelectDev::OnLookVideo(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  if (!answerToMain_) {
    // Code 0 tells the owner to play.
    AnswerOwner(msg.sender, downloadCode_);
    return;
  }
  // The tags are read before Close, so nothing is taken from the button once the dialog is
  // closing. Device 7 with channel 2 packs into 7 * 2^32 + 2 = 30064771074.
  const WPARAM store = static_cast<WPARAM>(static_cast<int32_t>(msg.sender->GetTagAt(0)));
  const LPARAM camera =
      CameraParam(static_cast<int32_t>(msg.sender->GetTagAt(1)), static_cast<int32_t>(msg.sender->GetTagAt(2)));
  Close(1);
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd) ::PostMessageW(context->hMainWnd, WM_UI_CASH_SELECT_DEVICE, store, camera);
}

void CDlgCashSelectDev::OnDownloadVideo(DirectUICore::TNotifyUI& msg) {
  if (msg.sender) AnswerOwner(msg.sender, downloadCode_);
}

void CDlgCashSelectDev::OnDownloadOverlayVideo(DirectUICore::TNotifyUI& msg) {
  // A caller that passed 1 gets 1 for the plain video and 2 for the overlay one, so it must keep
  // the code after its own free for this.
  if (msg.sender) AnswerOwner(msg.sender, downloadCode_ + 1);
}

// The store is not part of the answer, as the message has room only for the camera and the code.
// Without an owner the dialog just closes.
void CDlgCashSelectDev::AnswerOwner(const DirectUICore::CControlUI* button, int32_t code) {
  const WPARAM camera = static_cast<WPARAM>(
      CameraParam(static_cast<int32_t>(button->GetTagAt(1)), static_cast<int32_t>(button->GetTagAt(2))));
  Close(1);
  if (owner_) ::PostMessageW(owner_, WM_UI_CASH_DEVICE_SELECTED, camera, static_cast<LPARAM>(code));
}

namespace {

// The callers test the flag before they build the order; here it is set for the modal run and
// cleared even if the window could not be created. The dialog lives on the caller's stack, which
// works because ShowModal returns only when the run is over.
void RunCashSelectDev(CDlgCashSelectDev& dialog, HWND owner) {
  cashSelectDevOpen = true;
  if (dialog.Create(owner, L"", WS_POPUP, 0)) {
    dialog.CenterWindow();
    dialog.ShowModal();
  }
  cashSelectDevOpen = false;
}

}  // namespace

void OpenCashSelectDevDlgForCase(HWND owner, const SdkCashUnusualInfo& head, int32_t downloadCode) {
  if (cashSelectDevOpen) return;
  CashSelectOrder order;
  order.tradeId = vexbase::FieldText(head.achTradeId);
  order.storeId = head.nStoreId;
  order.storeName = vexbase::FieldText(head.achStoreName);
  order.tradeNo = vexbase::FieldText(head.achTradeNo);
  order.tradeTime = vexbase::FieldText(head.achTradeTime);
  order.posDeviceId = head.nDeviceAutoId;
  CDlgCashSelectDev dialog(std::move(order), owner, downloadCode);
  RunCashSelectDev(dialog, owner);
}

void OpenCashSelectDevDlg(HWND owner, const TradeInfo& trade) {
  if (cashSelectDevOpen) return;
  CashSelectOrder order;
  order.tradeId = vexbase::FieldText(trade.achTradeId, sizeof(trade.achTradeId));
  order.storeId = trade.nStoreId;
  order.storeName = vexbase::FieldText(trade.achStoreName, sizeof(trade.achStoreName));
  order.tradeNo = vexbase::FieldText(trade.achTradeNo, sizeof(trade.achTradeNo));
  order.tradeTime = vexbase::FieldText(trade.achTradeTime, sizeof(trade.achTradeTime));
  // This record holds the till's id as text, where the case head has a number. "12" gives 12;
  // empty or non-numeric text gives 0.
  order.posDeviceId = std::atoi(vexbase::FieldText(trade.achDeviceAutoId, sizeof(trade.achDeviceAutoId)).c_str());
  // Here the owner is just the parent window; the choice goes to the main window.
  CDlgCashSelectDev dialog(std::move(order));
  RunCashSelectDev(dialog, owner);
}
