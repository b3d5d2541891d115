/*
 * Ties the playback dialog to its window: finds the controls, routes clicks and player messages to
 * handlers, and keeps the one open instance. Init sets the starting order: the cell and scale are
 * bound, the camera and day are put on the scale, and only then are trades and records asked for.
 * From there messages drive it, the arrival of trades starting a clip and a clip's end or a stop
 * handing over to the trade chain. The message handlers unpack their parameters and leave the work
 * to methods shared with that chain.
 */
#include "cash/overlay/cash_over_play_dlg.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "cash/overlay/single_play_dialog.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/cells/video_wnd_imp.h"

namespace {

SinglePlayDialog<CCashOverPlayDlg> cashOverPlay;

// A plain function, so that the constructor can hand it to the base dialog as a callback.
void ForgetCashOverPlay(HWND window) { cashOverPlay.ForgetWindow(window); }

}  // namespace

UI_BEGIN_EVENT_TABLE(CCashOverPlayDlg, CCashPlayDialog)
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
    : CCashPlayDialog(kLayout, ForgetCashOverPlay), query_(query), current_(std::make_unique<TradeInfo>()) {}

CCashOverPlayDlg::CCashOverPlayDlg(const SdkTradeListParam& query, const TradeInfo& trade)
    : CCashOverPlayDlg(query) {
  *current_ = trade;
  // The delegated constructor leaves mode_ at its default of 1, device-day, so trade mode has to
  // be set after it.
  mode_ = 0;
}

void CCashOverPlayDlg::Init() {
  BindCellAndScale(kDefaultAdvanceSeconds);
  cameraRow_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"htCashVideo"));
  searchEdit_ = FindControl(L"EditPosSearch");
  searchButton_ = FindControl(L"BtnPosSearch");
  playButton_ = FindControl(L"BtnCashPlay");
  loopButton_ = FindControl(L"BtnCashLoop");
  storeGroup_ = FindControl(L"VtCashStore");
  tradeGroup_ = FindControl(L"HtCashDevice");
  orderLabel_ = FindControl(L"LbCashOrderNum");
  timeLabel_ = FindControl(L"LbCashTime");
  if (searchEdit_) searchEdit_->SetText(LangKey("STRING_CASH_SEARCH_TIP"));
  if (storeGroup_) storeGroup_->SetVisible(DeviceDayMode());
  if (tradeGroup_) tradeGroup_->SetVisible(!DeviceDayMode());
  ShowTradeLabels();
  TellAppContext(true);
  // Must come before the queries: it gives the scale the camera's serial and the start time, which
  // they read back from it.
  ShowStoreAndCameras();
  QueryTrades(0);
  QueryDeviceRecords(static_cast<uint32_t>(QueryTime(query_)));
}

bool CCashOverPlayDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (FollowTimeTip(msg)) return true;
  if (msg.type == L"scale_timechangedfinish" || msg.type == L"scale_dbclick_seek") {
    // A double click carries its time in wParam, and the scale is moved there first because both
    // queries below start from its centre time.
    if (msg.type == L"scale_dbclick_seek" && scale_) scale_->SetDayTime(static_cast<uint32_t>(msg.wParam));
    QueryTrades(1);
    QueryDeviceRecords(scale_ ? scale_->GetCentreTime() : 0);
    return true;
  }
  return CAppWindow::Notify(msg);
}

// --- play notifications of the cell

LRESULT CCashOverPlayDlg::OnPlayStartResult(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (ShowCellStarting(wParam)) QueryDeviceRecords(scale_ ? scale_->GetCentreTime() : 0);
  return 0;
}

LRESULT CCashOverPlayDlg::OnPlayerLoadingMsg(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  OnPlayerLoading(wParam);
  return 0;
}

void CCashOverPlayDlg::OnPlayerLoading(WPARAM window) {
  if (!cell_) return;
  ShowCellPlaying(window);
  // The receipt shown is the one in current_, so the chain sets current_ before it asks for a
  // clip.
  cell_->ShowTrade(*current_);
}

LRESULT CCashOverPlayDlg::OnPlayerLoaded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  ShowCellStopped(wParam);
  return 0;
}

LRESULT CCashOverPlayDlg::OnPlayFailedMsg(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  PlayWndInfo record{};
  // With a null wParam the record stays zeroed and the kind in lParam still counts: kind 1 moves
  // the chain on without reading the record.
  if (wParam) record = *reinterpret_cast<const PlayWndInfo*>(wParam);
  OnPlayStopped(record, static_cast<int>(lParam));
  return 0;
}

LRESULT CCashOverPlayDlg::OnClipEndMsg(WPARAM, LPARAM, bool& handled) {
  handled = true;
  // A clip end that arrives once the dialog is closed must not start another trade.
  if (!closed_) OnClipEnd();
  return 0;
}

LRESULT CCashOverPlayDlg::OnTradesReadyMsg(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  OnTradesReady(wParam);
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
