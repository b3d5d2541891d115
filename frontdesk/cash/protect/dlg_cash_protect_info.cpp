/*
 * Shows one trade's receipt and picture in a modal window and starts playback from it.
 * ShowCashProtectInfoDlg copies the trade and its head into the dialog and runs it; Init finds the
 * controls, sets up the picture or shrinks the window, and builds the receipt row by row. The
 * playback button only sends a request for the bound cameras. The answer arrives later as a window
 * message, and OnPosBind closes the dialog and opens what follows over the owner window.
 */
#include "cash/protect/dlg_cash_protect_info.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <string>
#include <utility>
#include <vector>

#include "cash/protect/cash_protect_play_dlg.h"
#include "cash/protect/cash_protect_rules.h"
#include "cash/overlay/dlg_cash_select_dev.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"

namespace {
// Set for as long as ShowCashProtectInfoDlg runs; it is what keeps a second view from opening on
// top of the first.
bool cashProtectInfoOpen = false;
}  // namespace

UI_BEGIN_EVENT_TABLE(CDlgCashProtectInfo, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_ON_NOTIFY(L"click", L"btnVideo", OnBtnVideo)
UI_ON_MESSAGE(WM_UI_NO_BOUND_DEVICE, OnPosBind)
UI_END_EVENT_TABLE()

CDlgCashProtectInfo::CDlgCashProtectInfo(const TradeInfo& trade, const SdkCashUnusualInfo& head, HWND owner)
    : CAppWindow(kLayout, 255, false), trade_(std::make_unique<TradeInfo>(trade)), head_(head), owner_(owner) {}

CDlgCashProtectInfo::~CDlgCashProtectInfo() = default;

// Picture tiles are tried first, because Init expects the picture control to be a CDownLoadPicUI;
// other class names go to the base class.
DirectUICore::CControlUI* CDlgCashProtectInfo::CreateControl(LPCWSTR className) {
  if (DirectUICore::CControlUI* control = CreatePictureTile(className)) return control;
  return CAppWindow::CreateControl(className);
}

void CDlgCashProtectInfo::Init() {
  receipt_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CashInfoExpend"));
  picture_ = FindControl(L"picCash");
  aiMark_ = FindControl(L"ctlCashInfoAi");
  const std::string url = vexbase::FieldText(head_.achImgUrl, sizeof(head_.achImgUrl));
  if (!url.empty()) {
    if (auto* tile = dynamic_cast<CDownLoadPicUI*>(picture_)) {
      HubletCfg* config = GetConfigPtr();
      const std::string folder = config ? config->GetCashPicPath() : std::string();
      // The trade id comes from the service: it names the file only made safe.
      tile->SetUrl(url);
      // The address and the target file are both set before the download is queued.
      tile->SetLocalFile(
          folder + cash_protect::ExceptPictureName(vexbase::FieldText(head_.achTradeId, sizeof(head_.achTradeId)),
                                                   head_.nType));
      tile->QueueDownload();
    }
    if (aiMark_) aiMark_->SetVisible(head_.nType == 6);
  } else {
    if (picture_) picture_->SetVisible(false);
    // The layout fixes its size; without the picture the window is smaller.
    pm_.SetMinInfo(kNoPictureWidth, kNoPictureHeight);
    pm_.SetMaxInfo(kNoPictureWidth, kNoPictureHeight);
    ResizeClient(kNoPictureWidth, kNoPictureHeight);
  }
  ShowCashInfo();
}

// The first row reads the layout file, and later rows are built from what the builder already
// holds. The flag is set only once a row has been built, so a failed first read is tried again
// with the file name. The result is null without a receipt area or when the layout's root is not a
// Row.
CashContainerInfoImp::Row* CDlgCashProtectInfo::NewRow() {
  if (!receipt_) return nullptr;
  DirectUICore::CControlUI* built = rowLayoutRead_ ? rowBuilder_.Create(this, &pm_, receipt_)
                                                   : rowBuilder_.Create(kDialogRowLayout, this, &pm_, receipt_);
  rowLayoutRead_ = rowLayoutRead_ || built != nullptr;
  return dynamic_cast<Row*>(built);
}

void CDlgCashProtectInfo::ShowCashInfo() {
  if (!receipt_) return;
  CashReceiptOptions options;
  options.titleLine = false;
  options.storeNameLine = true;
  options.separators = true;
  options.paymentRows = true;
  options.welcomeLine = false;
  options.receiptWidth = kReceiptWidth;
  options.font = 0;
  // ComposeReceipt asks for rows through the callback, so this dialog decides where they are
  // created.
  ComposeReceipt(*trade_, options, [this] { return NewRow(); });
}

void CDlgCashProtectInfo::OnClose(DirectUICore::TNotifyUI&) { Close(1); }

void CDlgCashProtectInfo::OnBtnVideo(DirectUICore::TNotifyUI&) {
  HubletLogin* login = GetLoginPtr();
  // A missing login counts as a missing right. The notice is shown over the owner, since this
  // dialog closes straight after.
  if (!login || !login->HasRight(kPlaybackRight)) {
    ShowNotifyMsg(LangText("STRING_PLAYBACK_RIGHT_TIP_VEP"), owner_);
    Close(1);
    return;
  }
  // The dialog's own window is the answer's target: the relay sends it the
  // bindings' notice because the value lies in the window handles' range.
  if (HubletDevice* device = GetDevicePtr())
    device->GetStoresPosBind(std::to_string(head_.nStoreId).c_str(), static_cast<int>(VexHandleValue(GetHWND())));
}

LRESULT CDlgCashProtectInfo::OnPosBind(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // Only the answer to this dialog's own request: a purpose code sent to the
  // main window is never a window handle.
  if (static_cast<uint32_t>(wParam) != VexHandleValue(GetHWND())) return 0;
  // The dialog closes before anything else opens, so the player or chooser belongs to the owner
  // window. Its members can still be read below, because ShowCashProtectInfoDlg holds the object
  // until the modal loop has returned.
  Close(1);
  std::vector<std::pair<int, int>> cameras;
  // Without a device layer the list stays empty, which ends in the same notice as a till with no
  // camera bound.
  if (HubletDevice* device = GetDevicePtr()) device->GetPosMachineIds(head_.nStoreId, &cameras, head_.nDeviceAutoId);
  if (cameras.size() == 1) {
    if (CDeviceItem* camera =
            OrgTreeCache::GetInstance()->FindStoreDevice(head_.nStoreId, cameras[0].first, cameras[0].second))
      OpenCashProtectPlayDlg(owner_, head_, camera->deviceId, camera->channelId);
    return 0;
  }
  if (cameras.size() > 1) {
    OpenCashSelectDevDlgForCase(owner_, head_, 0);
    return 0;
  }
  ShowNotifyMsg(LangText("STRING_NO_BIND_DEV_MRP"), owner_);
  return 0;
}

bool CashProtectInfoDlgOpen() { return cashProtectInfoOpen; }

// A result of 0 also stands for a window that could not be created. The flag is cleared on that
// path too, so the next call can try again.
int ShowCashProtectInfoDlg(const TradeInfo& trade, HWND owner, const SdkCashUnusualInfo& head) {
  if (cashProtectInfoOpen) return 0;
  cashProtectInfoOpen = true;
  auto dialog = std::make_unique<CDlgCashProtectInfo>(trade, head, owner);
  int result = 0;
  if (dialog->Create(owner, L"", WS_POPUP, 0)) {
    dialog->CenterWindow();
    result = static_cast<int>(dialog->ShowModal());
  }
  cashProtectInfoOpen = false;
  return result;
}
