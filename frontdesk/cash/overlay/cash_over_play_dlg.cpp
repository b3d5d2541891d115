#include "cash/overlay/cash_over_play_dlg.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include "cash/overlay/cash_controls.h"
#include "cash/overlay/cash_play_cell.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "video/overlays/dlg_cash_info.h"
#include "cash/overlay/single_play_dialog.h"
#include "playback/scale_time_tip_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/cells/video_wnd_imp.h"

namespace {

SinglePlayDialog<CCashOverPlayDlg> cashOverPlay;

}  // namespace

UI_BEGIN_EVENT_TABLE(CCashOverPlayDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_ON_NOTIFY(L"click", L"LookCashVideo", OnCameraClick)
UI_ON_NOTIFY(L"click", L"BtnPosSearch", OnPosSearch)
UI_ON_NOTIFY(L"return", L"EditPosSearch", OnPosSearch)
UI_ON_NOTIFY(L"setfocus", L"EditPosSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditPosSearch", OnSearchBlur)
UI_ON_NOTIFY(L"click", L"BtnCashPlay", OnPlayClick)
UI_ON_NOTIFY(L"click", L"BtnCashLoop", OnLoopClick)
UI_ON_MESSAGE(WM_UI_PLAY_START_RESULT, OnPlayStartResult)
UI_ON_MESSAGE(WM_UI_PLAYER_LOADING, OnPlayerLoadingMsg)
UI_ON_MESSAGE(WM_UI_NETWORK_DATA_FAILED, OnNetworkDataFailed)
UI_ON_MESSAGE(WM_UI_PLAYER_LOADED, OnPlayerLoaded)
UI_ON_MESSAGE(WM_UI_PLAY_FAILED, OnPlayFailedMsg)
UI_ON_MESSAGE(WM_UI_OVERLAY_PICTURE, OnClipEndMsg)
UI_ON_MESSAGE(WM_UI_PLAY_REQUEST, OnTradesReadyMsg)
UI_END_EVENT_TABLE()

CCashOverPlayDlg::CCashOverPlayDlg(const SdkTradeListParam& query)
    : CAppWindow(kLayout, 255, true), query_(query), current_(std::make_unique<TradeInfo>()) {}

CCashOverPlayDlg::CCashOverPlayDlg(const SdkTradeListParam& query, const TradeInfo& trade)
    : CCashOverPlayDlg(query) {
  *current_ = trade;
  mode_ = 0;
}

// A window destroyed without a close message (its owner went first) still
// leaves nothing behind that names it.
CCashOverPlayDlg::~CCashOverPlayDlg() {
  if (!closed_) TellAppContext(false);
  if (timeTip_) {
    if (timeTip_->GetHWND() && ::IsWindow(timeTip_->GetHWND())) ::DestroyWindow(timeTip_->GetHWND());
    delete timeTip_;
  }
}

DirectUICore::CControlUI* CCashOverPlayDlg::CreateControl(LPCWSTR className) {
  if (DirectUICore::CControlUI* control = CreateCashPlaybackControl(className)) return control;
  if (DirectUICore::CControlUI* control = CreateCashControl(className)) return control;
  return CAppWindow::CreateControl(className);
}

void CCashOverPlayDlg::Init() {
  scale_ = dynamic_cast<CCashScaleUI*>(FindControl(L"scaleCash"));
  if (scale_) scale_->SetWindowNumber(1);
  SdkCashOverlaySetting setting{};
  setting.nAdvanceTime = kDefaultAdvanceSeconds;
  setting.nDisplayTime = kDefaultDisplaySeconds;
  if (HubletMain* main = GetMainPtr()) main->GetCashOverlaySetting(&setting);
  advanceSeconds_ = setting.nAdvanceTime >= 0 ? setting.nAdvanceTime : kDefaultAdvanceSeconds;
  displaySeconds_ = setting.nDisplayTime >= 1 ? setting.nDisplayTime : kDefaultDisplaySeconds;
  if (scale_) {
    scale_->advanceSeconds = advanceSeconds_;
    scale_->displaySeconds = displaySeconds_;
  }
  cell_ = dynamic_cast<CCashWndUI*>(FindControl(L"videoWnd"));
  if (cell_) {
    cell_->cashScale = scale_;
    cell_->receiptMode = 1;
  }
  timeTip_ = new CScaleTimeTipDlg();
  if (!timeTip_->Create(GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete timeTip_;
    timeTip_ = nullptr;
  }
  cameraRow_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htCashVideo"));
  searchEdit_ = FindControl(L"EditPosSearch");
  searchButton_ = FindControl(L"BtnPosSearch");
  playButton_ = FindControl(L"BtnCashPlay");
  loopButton_ = FindControl(L"BtnCashLoop");
  storeGroup_ = FindControl(L"VtCashStore");
  tradeGroup_ = FindControl(L"HtCashDevice");
  orderLabel_ = FindControl(L"LbCashOrderNum");
  timeLabel_ = FindControl(L"LbCashTime");
  if (searchEdit_) searchEdit_->SetText(LangText("STRING_CASH_SEARCH_TIP"));
  if (storeGroup_) storeGroup_->SetVisible(DeviceDayMode());
  if (tradeGroup_) tradeGroup_->SetVisible(!DeviceDayMode());
  ShowTradeLabels();
  TellAppContext(true);
  ShowStoreAndCameras();
  QueryTrades(0);
  QueryDeviceRecords(static_cast<uint32_t>(QueryTime(query_)));
}

void CCashOverPlayDlg::TellAppContext(bool open) {
  if (open) {
    window_ = GetHWND();
    cellWindow_ = cell_ ? cell_->GetHWND() : nullptr;
    ClaimCashPlayContext(window_, cellWindow_);
    return;
  }
  ReleaseCashPlayContext(window_);
  cashOverPlay.ForgetWindow(window_);
}

bool CCashOverPlayDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (FollowScaleTimeTip(msg, GetHWND(), timeTip_)) return true;
  if (msg.type == L"scale_timechangedfinish" || msg.type == L"scale_dbclick_seek") {
    if (msg.type == L"scale_dbclick_seek" && scale_) scale_->SetDayTime(static_cast<uint32_t>(msg.wParam));
    QueryTrades(1);
    QueryDeviceRecords(scale_ ? scale_->GetCentreTime() : 0);
    return true;
  }
  return CAppWindow::Notify(msg);
}

LRESULT CCashOverPlayDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOVE && cell_) cell_->PlaceReceiptWindow();
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

// --- play notifications of the cell

bool CCashOverPlayDlg::IsCellRecord(const PlayWndInfo& record) const {
  return cell_ && cell_->GetHWND() && VexHandleFromValue(record.hWnd) == cell_->GetHWND();
}

PlayWndInfo CCashOverPlayDlg::CellRecord() const {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && cell_) player->GetHwndPlayState(cell_->GetHWND(), &record);
  return record;
}

LRESULT CCashOverPlayDlg::OnPlayStartResult(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!wParam) return 0;
  const PlayWndInfo record = *reinterpret_cast<const PlayWndInfo*>(wParam);
  if (!IsCellRecord(record)) return 0;
  cell_->ShowPlayState(record, kCellReplayLoading);
  if (scale_) scale_->SetDeviceSn(vexbase::FieldText(record.achDeviceSn));
  QueryDeviceRecords(scale_ ? scale_->GetCentreTime() : 0);
  return 0;
}

LRESULT CCashOverPlayDlg::OnPlayerLoadingMsg(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  OnPlayerLoading(wParam);
  return 0;
}

void CCashOverPlayDlg::OnPlayerLoading(WPARAM window) {
  if (!cell_) return;
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && player->GetHwndPlayState(VexHandleFromValue(window), &record) == 0 && IsCellRecord(record))
    cell_->ShowPlayState(record, kCellPlaying);
  cell_->ShowTrade(*current_);
}

LRESULT CCashOverPlayDlg::OnNetworkDataFailed(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!wParam) return 0;
  const PlayWndInfo record = *reinterpret_cast<const PlayWndInfo*>(wParam);
  if (IsCellRecord(record)) cell_->ShowPlayState(record, kCellPlayInfo);
  return 0;
}

LRESULT CCashOverPlayDlg::OnPlayerLoaded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && player->GetHwndPlayState(VexHandleFromValue(wParam), &record) == 0 && IsCellRecord(record))
    cell_->ShowPlayState(record, kCellStopped);
  return 0;
}

LRESULT CCashOverPlayDlg::OnPlayFailedMsg(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  PlayWndInfo record{};
  if (wParam) record = *reinterpret_cast<const PlayWndInfo*>(wParam);
  OnPlayStopped(record, static_cast<int>(lParam));
  return 0;
}

LRESULT CCashOverPlayDlg::OnClipEndMsg(WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (!closed_) OnClipEnd();
  return 0;
}

LRESULT CCashOverPlayDlg::OnTradesReadyMsg(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  OnTradesReady(wParam);
  return 0;
}

// --- closing

void CCashOverPlayDlg::StopAndForget() {
  if (closed_) return;
  closed_ = true;
  StopCashCell(cell_);
  TellAppContext(false);
}

void CCashOverPlayDlg::OnClose(DirectUICore::TNotifyUI&) {
  StopAndForget();
  Close(1);
}

LRESULT CCashOverPlayDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  StopAndForget();
  handled = false;
  return 0;
}

// --- opening

HWND OpenCashOverPlayWindow() { return cashOverPlay.Window(); }

CCashOverPlayDlg* OpenCashOverPlayDialog() { return cashOverPlay.Open(); }

CCashOverPlayDlg* OpenCashOverPlayDlg(HWND owner, const SdkTradeListParam& query) {
  return cashOverPlay.Show(owner, std::make_unique<CCashOverPlayDlg>(query));
}

CCashOverPlayDlg* OpenCashOverPlayDlg(HWND owner, const SdkTradeListParam& query, const TradeInfo& trade) {
  return cashOverPlay.Show(owner, std::make_unique<CCashOverPlayDlg>(query, trade));
}
