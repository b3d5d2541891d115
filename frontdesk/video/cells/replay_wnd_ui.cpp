/*
 * Runs a playback cell: it turns play-state codes into what the cell shows and user input into
 * player calls or notifications to the page. ShowPlayState is the centre; it records the code,
 * ends the wait strip and then shows the loading, ready, no-record or streaming look, or empties
 * the cell through StopToEmpty. Window messages enter through HandleMessage, timers through
 * OnTimer, and button and menu clicks through Notify; what they leave alone goes on to the base
 * class or back to the caller. InitWindow must have run first, because it finds the controls that
 * the other methods show and hide.
 */
#include "video/cells/replay_wnd_ui.h"

#include <apigate/cash_records.h>
#include <apigate/store_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/animation.h>
#include <vexor/directui/button.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/label.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/windows.h>


#include "video/overlays/cash_info_cache.h"
#include "video/overlays/dlg_cash_info.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "base/stores/keliu_logic.h"
#include "base/online_check_dialog.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "base/helpers/text_convert.h"
#include "video/cells/video_cell_tools.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// ReceiptStep shows one receipt a step, so queued receipts follow each other at least about a
// second apart.
constexpr UINT kReplayReceiptStepMs = 1000;
// OnLButtonDown compares the picture's image with this text, so it must stay identical to the one
// ShowPlayState passes for kReplayReady. If they differ, a click on the ready picture only selects
// the cell.
constexpr wchar_t kReadyPictureOk[] = L"file='VideoShowOkPic.png'";

// The tool windows of a playback cell and the layouts they are built from.
constexpr CellToolLayout kReplayToolLayouts[] = {
    {L"BtnWnd", L"BTN_WND.xml"},
    {L"BtnCollectionWnd", L"BTN_COLLECTION_WND.xml"},
    {L"BtnRecordWnd", L"BTN_RECORD_WND.xml"},
    {L"BtnTymbrWnd", L"BTN_TYMBR_WND.xml"},
    {L"LbName", L"LABEL_WND.xml"},
    {L"WaitTipWnd", L"WAIT_TIP_WND.xml"},
    {nullptr, nullptr},
};

bool ReplaySynchronousMode() {
  AppContext* context = GetAppContext();
  return context && context->nReplaySource == 1;
}

// Puts the name in place of the first %s by plain replacement, not by formatting, so a percent
// sign inside a name does no harm. "%s closed" with "Door" becomes "Door closed"; a text without
// the mark comes back unchanged.
std::wstring ReplayTextWithName(const char* key, const std::string& name) {
  std::wstring text = LangText(key);
  const size_t mark = text.find(L"%s");
  if (mark != std::wstring::npos) text.replace(mark, 2, Utf8ToCString(name.c_str()));
  return text;
}

}  // namespace

std::vector<CellMenuItem> ReplayCellMenuItems(const CellMenuFacts& facts) {
  if (facts.playState == 1) return LiveCellMenuItems(facts);
  // A playback window has no play/pause, sound or recording items: the
  // live list without them is a virtual device's.
  CellMenuFacts playback = facts;
  // Set on a copy, since the facts belong to the caller. With 1 here the live list is built as for
  // a playing cell, whatever state the playback window reported.
  playback.playState = 1;
  playback.virtualDevice = true;
  return LiveCellMenuItems(playback);
}

CReplayWndUI::CReplayWndUI() { SetSkinXml(L"REPLAY_VIDEO_WND.xml"); }

// MoveToMonitor leaves this window's handle in the monitor's entry, so the entry has to be given
// up when the cell goes.
CReplayWndUI::~CReplayWndUI() { FreeMonitorOf(GetHWND()); }

// Tells whether t lies within 43200 of nPlayTime on either side, both ends included. With
// nPlayTime at 100000, 143200 is covered and 143201 is not. A play time of zero means nothing is
// listed, and the answer is false.
bool CReplayWndUI::ListsCover(int64_t t) const {
  constexpr int64_t kListedHalfSpan = 43200;
  const int64_t fromListed = t - nPlayTime;
  return nPlayTime > 0 && fromListed >= -kListedHalfSpan && fromListed <= kListedHalfSpan;
}

void* CReplayWndUI::GetInterface(LPCWSTR name) {
  // The pointer leaves as void*, so a caller must cast it back to CReplayWndUI* and to no other
  // class.
  if (std::wstring(name) == L"ReplayWnd") return this;
  return CReplayWndImp::GetInterface(name);
}

DirectUICore::CControlUI* CReplayWndUI::CreateControl(LPCWSTR className) {
  if (std::wstring(className) == L"ControlWnd") return new CCellToolWndUI(this, kReplayToolLayouts);
  return nullptr;
}

// Searches the tool windows as well as the cell itself, since the tools' labels and buttons come
// from layouts of their own.
DirectUICore::CControlUI* CReplayWndUI::FindControl(const wchar_t* name) const {
  return FindCellControl(*this, {nameWnd_, closeWnd_, collectionWnd_, recordWnd_, listenWnd_, waitWnd_}, name);
}

void CReplayWndUI::InitWindow() {
  CReplayWndImp::InitWindow();
  nameWnd_ = FindWindowControl(L"LbName");
  closeWnd_ = FindWindowControl(L"BtnWnd");
  collectionWnd_ = FindWindowControl(L"BtnCollectionWnd");
  recordWnd_ = FindWindowControl(L"BtnRecordWnd");
  listenWnd_ = FindWindowControl(L"BtnTymbrWnd");
  waitWnd_ = FindWindowControl(L"WaitTipWnd");
  readyPicture_ = FindWindowControl(L"REVideoShowPic");
  animRow_ = FindWindowControl(L"HtAnim");
  // FindControl searches the tool windows stored just above, so these lookups have to follow them.
  // The casts give null when a layout lacks the control or has another type there, which is why
  // the users of these members test them first.
  nameText_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbShowName"));
  recordClock_.Bind(recordWnd_, dynamic_cast<DirectUICore::CAnimationUI*>(FindControl(L"RecordAnim")),
                    dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbRecordTime")));
  listenButton_ = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnTymbr"));
  waitText_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbWaitTip"));
  for (DirectUICore::CControlUI* tool : {nameWnd_, closeWnd_, collectionWnd_, recordWnd_, listenWnd_, waitWnd_})
    ShowCellTool(tool, false);
}

// The page sees the cell itself as the sender. Before the cell has a manager the notification is
// dropped.
void CReplayWndUI::NotifyPage(const wchar_t* type, WPARAM wParam) {
  if (GetManager()) GetManager()->SendNotify(this, type, wParam);
}

// The early return keeps repeated selection from refreshing the device tree each time. An empty
// cell changes only its border, as it has no device to mark.
void CReplayWndUI::SetSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  ApplyAttributeList(selected ? L"bordersize=\"2\" bordercolor=\"#FFF9911B\"" : L"bordersize=\"2\" bordercolor=\"#FFD7D7D7\"");
  const PlayWndInfo record = PlayRecord();
  if (record.hWnd == 0) return;
  const std::wstring serial = vexbase::Utf8ToWide(vexbase::FieldText(record.achDeviceSn));
  OrgTreeCache::GetInstance()->RefreshDevice(record.nStoreId, serial, selected ? CDeviceItem::kSelectedCell : CDeviceItem::kShown);
}

// --- play states

void CReplayWndUI::StartLoadingState(bool replay) {
  HWND window = GetHWND();
  // A stall check or a tip-hiding timer left from the previous play would otherwise fire into the
  // new loading notice.
  KillTimer(window, kCellStallTimer);
  KillTimer(window, kCellHideTipTimer);
  PaintRootBlack();
  SetTipText(LangFormat("STRING_STREAM_LOAD_VDP", percentage_));
  SetTimer(window, kCellLoadingTimer, kCellLoadingMs, nullptr);
  if (replay) ShowCellTool(readyPicture_, false);
  if (anim_) {
    anim_->SetVisible(true);
    anim_->PlayAnimation();
  }
  ShowCellTool(animRow_, true);
}

void CReplayWndUI::ShowPlayState(const PlayWndInfo& record, int code) {
  HWND window = GetHWND();
  // Ends the strip before the new look is drawn, whatever the code, so the name label that
  // ShowWaiting hid is back before the state decides about it.
  EndWaitStrip();
  lastState_ = code;
  stateCode_ = code;
  switch (code) {
    case kCellChecking:
    case kCellPlayInfo: CReplayWndImp::ShowPlayState(record, code); return;
    case kCellLoading:
      StartLoadingState(false);
      // A live window looks up its channel's counting and cash areas.
      if (record.emState == em_RVC) {
        // Asked at loading time so that the answers can be there when the stream starts;
        // kCellStreamStarting reads the cash cache through HasChannel.
        CKeliuLogic::GetInstance()->QueryAreas(record.nStoreId, record.nDeviceAutoId, record.nChannelIndex);
        CashInfoCache::GetInstance()->QueryAreas(
            CashAreaOf(static_cast<uint32_t>(record.nStoreId), record.nDeviceAutoId, record.nChannelIndex));
      }
      return;
    case kCellReplayLoading: {
      StartLoadingState(true);
      // A playback window looks up the cash areas of its first request.
      std::vector<PlayRequest> requests;
      // Without a player module, or with no request for this window, the list stays empty and no
      // area is looked up.
      if (HubletQzSdk* player = GetQzSdkPtr()) player->GetPlayRequests(&requests, window);
      if (!requests.empty()) {
        const SdkChannelInfo& channel = requests.front().stChannel;
        CashInfoCache::GetInstance()->QueryAreas(
            CashAreaOf(static_cast<uint32_t>(channel.nStoreId), channel.nDeviceAutoId, channel.nChannelId));
      }
      return;
    }
    case kCellStreamStarting: {
      ShowStoreName(record);
      std::vector<PlayRequest> requests;
      if (HubletQzSdk* player = GetQzSdkPtr()) player->GetPlayRequests(&requests, window);
      // The receipt step runs only for a channel whose receipt overlay is on.
      if (!requests.empty()) {
        const SdkChannelInfo& channel = requests.front().stChannel;
        if (CashInfoCache::GetInstance()->HasChannel(static_cast<uint32_t>(channel.nStoreId), channel.nDeviceAutoId,
                                                     channel.nChannelId))
          SetTimer(window, kReplayReceiptTimer, kReplayReceiptStepMs, nullptr);
      }
      KillTimer(window, kCellStallTimer);
      return;
    }
    case kCellStreamShown:
      SetTipText(std::wstring());
      KillTimer(window, kCellLoadingTimer);
      // The count starts from zero again, so the next loading does not begin at the percentage
      // this one reached.
      ticks_ = 0;
      percentage_ = 0;
      ShowCellTool(readyPicture_, false);
      ShowCellTool(animRow_, false);
      StopLoadingAnimation();
      ShowCellTool(listenWnd_, record.nAudioState == 1);
      ApplyListenLook(record);
      return;
    case kReplayQuerying:
      ShowCellTool(animRow_, false);
      StopLoadingAnimation();
      ShowCellTool(readyPicture_, false);
      SetTipText(LangText("STRING_RECORD_QUERY_VDP"));
      return;
    case kReplayReady:
      ShowReadyPicture("file='VideoShowOkPic.png'", "STRING_DEV_READY_VDP", "STRING_READY_VDP");
      return;
    case kReplayNoRecord:
      // Nothing will load: the loading count would overwrite the notice
      // and end as a time-out.
      KillTimer(window, kCellLoadingTimer);
      ticks_ = 0;
      percentage_ = 0;
      ShowReadyPicture("file='VideoShowErrPic.png'", "STRING_DEV_NO_RECORD_VDP", "STRING_NONE_RECORD_VDP");
      return;
    // Every code not named above empties the cell, among them the time-out, the view limit and the
    // quiet close; StopToEmpty picks the text by the code.
    default: StopToEmpty(record, code); return;
  }
}

// No loading count runs while the token is asked again: its end would say
// the play timed out.
void CReplayWndUI::ShowWaiting(const std::wstring& text) {
  KillTimer(GetHWND(), kCellLoadingTimer);
  ticks_ = 0;
  percentage_ = 0;
  ShowCellTool(readyPicture_, false);
  ShowCellTool(animRow_, false);
  StopLoadingAnimation();
  // StopWaiting acts only while lastState_ holds this value, so any later ShowPlayState takes the
  // cell out of its reach.
  lastState_ = kCellWaiting;
  stateCode_ = kCellWaiting;
  // A strip of its own: the player draws the last picture of a play that
  // stopped over the cell's own text.
  SetTipText(std::wstring());
  // The cell counts as waiting even if the layout has no strip to show.
  if (!waitWnd_ || !waitText_) return;
  // The strip names the camera: the name label would lie over it.
  if (nameWnd_ && nameWnd_->IsVisible()) nameBehindWait_ = true;
  // The flag above is only ever set here, not cleared. When ShowWaiting runs a second time the
  // label is already hidden, and EndWaitStrip must still know to bring it back.
  ShowCellTool(nameWnd_, false);
  ShowCellWaitStrip(GetHWND(), waitWnd_, waitText_, text);
}

// Harmless when no strip is up: the name label returns only if ShowWaiting hid it, and the flag is
// then used up.
void CReplayWndUI::EndWaitStrip() {
  ShowCellTool(waitWnd_, false);
  if (nameBehindWait_) ShowCellTool(nameWnd_, true);
  nameBehindWait_ = false;
}

// Does nothing once another state has replaced the wait, so a late call cannot wipe the look of a
// play that has started. It goes back to an empty tip without StopToEmpty, which leaves queued
// receipts and the floating windows alone.
void CReplayWndUI::StopWaiting() {
  if (lastState_ != kCellWaiting) return;
  EndWaitStrip();
  lastState_ = kCellClosedQuiet;
  stateCode_ = kCellClosedQuiet;
  SetTipText(std::wstring());
}

// The picture takes the loading notice's place: the loading steps end, or
// their next tick would write the percentage over the picture's text.
void CReplayWndUI::ShowReadyPicture(const char* image, const char* deviceKey, const char* namedKey) {
  KillTimer(GetHWND(), kCellLoadingTimer);
  ticks_ = 0;
  percentage_ = 0;
  ShowCellTool(animRow_, true);
  if (readyPicture_) {
    readyPicture_->SetBkImage(vexbase::Utf8ToWide(image));
    ShowCellTool(readyPicture_, true);
  }
  StopLoadingAnimation();
  std::wstring name;
  // The name comes from the organisation cache by the timeline's device serial. With no serial or
  // an unknown device it stays empty, and the text without a name is used.
  const std::string serial = GetScaleDeviceSn();
  if (!serial.empty()) {
    CDeviceItem* device = OrgTreeCache::GetInstance()->FindDeviceBySn(0, vexbase::Utf8ToWide(serial));
    if (device) name = device->name;
  }
  SetTipText(name.empty() ? LangText(namedKey) : ReplayTextWithName(deviceKey, vexbase::WideToUtf8(name)));
}

// Takes the cell back to nothing playing: floating windows hidden, timers stopped, queued receipts
// dropped and the tip chosen by the code. The close button is not touched here; it follows the
// mouse.
void CReplayWndUI::StopToEmpty(const PlayWndInfo& record, int code) {
  HWND window = GetHWND();
  if (receiptWnd_) {
    receiptWnd_->ClearInfo();
    receiptWnd_->ShowNoActivate(false);
  }
  if (hotAreaDlg_) {
    // Cleared so that a later WM_SHOWWINDOW does not bring the heat area back. The object itself
    // stays, so the pointer OpenHotArea gave out is still valid.
    hotAreaDlg_->open = false;
    hotAreaDlg_->Show(false);
  }
  CDlgTodayFlow::Hide(flowWnd_.get());
  flowShown_ = false;
  ticks_ = 0;
  percentage_ = 0;
  KillTimer(window, kCellLoadingTimer);
  KillTimer(window, kCellStallTimer);
  // Stopped together with the queue below, or the next step would go on with the receipts of the
  // play that ended.
  KillTimer(window, kReplayReceiptTimer);
  overlayItems_.clear();
  receiptDueTime_ = 0;
  replaceMode_ = false;
  receiptShown_ = false;
  ShowCellTool(animRow_, false);
  ShowCellTool(readyPicture_, false);
  StopLoadingAnimation();
  PaintRootBlack();
  Invalidate();
  for (DirectUICore::CControlUI* tool : {nameWnd_, collectionWnd_, recordWnd_, listenWnd_}) ShowCellTool(tool, false);
  const std::string name = vexbase::FieldText(record.achAlias);
  // The time-out text is used even when the camera has no alias. Otherwise an alias is needed for
  // the closing text: a quiet close or a nameless record leaves the tip blank.
  if (code == kCellTimedOut) {
    SetTipText(ReplayTextWithName("STRING_DEV_CLOSE_TIMEOUT_VDP", name));
  } else if (code == kCellViewLimit) {
    SetTipText(LangText("STRING_DEV_LIMIT_CHECK_TIP_VDP"));
  } else if (code != kCellClosedQuiet && !name.empty()) {
    SetTipText(ReplayTextWithName("STRING_DEV_CLOSE_VDP", name));
  } else {
    SetTipText(std::wstring());
  }
}

void CReplayWndUI::ShowStoreName(const PlayWndInfo& record) {
  HubletMain* main = GetMainPtr();
  HubletCfg* config = GetConfigPtr();
  std::vector<PlayRequest> requests;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetPlayRequests(&requests, GetHWND());
  // The store of the window's own first request goes before the one in the record; the record
  // serves only when no request exists.
  const int storeId = requests.empty() ? record.nStoreId : requests.front().stChannel.nStoreId;
  SdkStoreInfo store{};
  // Without store data, or with names switched off in the settings, the label is left as it is; it
  // is not hidden here.
  if (!main || !config || main->GetStoreInfo(storeId, &store) == 0 || config->GetVideoNameShow() == 0) return;
  const std::wstring name = vexbase::Utf8ToWide(vexbase::FieldText(store.achStoreName)) + L"-" +
                            vexbase::Utf8ToWide(vexbase::FieldText(record.achAlias));
  // An unchanged name skips the layout work. Store "North" and camera "Till 2" give "North-Till
  // 2", which is also the tool tip for when the caption is too narrow.
  if (nameText_ && nameText_->GetText() != name) {
    nameText_->SetText(name);
    nameText_->SetToolTip(name);
    LayoutNameLabel();
  }
  ShowCellTool(nameWnd_, true);
}

// Needed after a new text and after a new cell size, since the caption is fitted to the width of
// the client area.
void CReplayWndUI::LayoutNameLabel() {
  if (!nameText_ || !nameWnd_ || nameText_->GetText().empty()) return;
  RECT rc{};
  GetClientRect(GetHWND(), &rc);
  FitCellCaption(*nameWnd_, *nameText_, rc.right - rc.left);
}

void CReplayWndUI::ApplyListenLook(const PlayWndInfo& record) {
  if (!listenButton_) return;
  // Both looks set the border as well as the image, so going back from playing to idle also
  // removes the coloured frame. OnListen uses the same limit: an audio state above 1 counts as
  // playing.
  listenButton_->ApplyAttributeList(
      record.nAudioState < 2
          ? L"bordersize=\"0\" bkimage=\"file='tymbr_noplay.png' dest='3,3,33,33'\""
          : L"bordersize=\"2\" bordercolor=\"#FFFF860D\" bkimage=\"file='tymbr_playing.png' dest='3,3,33,33'\"");
}

// --- recording clock

void CReplayWndUI::ShowTimeLabel() { recordClock_.Start(GetHWND()); }

void CReplayWndUI::StopTimeLabel() { recordClock_.Stop(GetHWND()); }

// Handles the recording clock and the receipt step; the loading, stall and tip timers set in this
// class are left to the base class.
LRESULT CReplayWndUI::OnTimer(UINT msg, WPARAM timerId, LPARAM lParam, bool& handled) {
  if (timerId == kCellRecordTimer) {
    recordClock_.Tick(GetHWND());
    return 1;
  }
  if (timerId == kReplayReceiptTimer) {
    ReceiptStep();
    return 1;
  }
  return CReplayWndImp::OnTimer(msg, timerId, lParam, handled);
}

LRESULT CReplayWndUI::OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // The base class goes first, so the floating windows and the caption are fitted to the finished
  // size.
  const LRESULT result = CReplayWndImp::OnSize(msg, wParam, lParam, handled);
  ShowCashInfo();
  LayoutNameLabel();
  return result;
}

// --- mouse and keyboard

LRESULT CReplayWndUI::OnLButtonDown(UINT, WPARAM, LPARAM lParam, bool& handled) {
  downPoint_ = CellPointOf(lParam);
  bool startsSynchronous = false;
  // In synchronous mode the ready picture works as a start button, but only while it is visible
  // and shows the ready image; the no-record picture in the same place does not start anything.
  if (ReplaySynchronousMode() && readyPicture_ && readyPicture_->IsVisible() &&
      readyPicture_->GetBkImage() == kReadyPictureOk) {
    const RECT picture = readyPicture_->GetPos();
    // The left and top edges belong to the picture, the right and bottom ones do not: with left 10
    // and right 50, x from 10 to 49 hits.
    startsSynchronous = downPoint_.x >= picture.left && downPoint_.x < picture.right && downPoint_.y >= picture.top &&
                        downPoint_.y < picture.bottom;
  }
  // The page gets one notification or the other, so a click that starts playback does not also
  // send a selection.
  if (startsSynchronous) {
    NotifyPage(L"StartSynPlayback", 0);
  } else {
    NotifyPage(L"VideoSelect", 1);
  }
  if (ReplayWndList::GetInstance()->zoomMode) {
    // Zoom mode sends scale 1.0 at the press and 2.0 from OnMouseMove while the button is held.
    if (HubletQzSdk* player = GetQzSdkPtr()) player->SetWindowScale(GetHWND(), downPoint_.x, downPoint_.y, 1.0f);
  }
  leftDown_ = true;
  handled = true;
  return 0;
}

LRESULT CReplayWndUI::OnLButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
  // A point of -1,-1 stands for no press.
  downPoint_ = POINT{-1, -1};
  leftDown_ = false;
  handled = true;
  return 0;
}

LRESULT CReplayWndUI::OnRButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  NotifyPage(L"VideoSelect", 1);
  handled = true;
  return 0;
}

LRESULT CReplayWndUI::OnRButtonUp(UINT, WPARAM, LPARAM lParam, bool& handled) {
  const POINT click = ScreenPointOf(GetHWND(), lParam);
  // The menu opens only if the button is also released inside the cell. The press has already
  // selected the cell, so the menu concerns the selected one.
  if (CellCursorInside(GetHWND(), click)) ShowContextMenu(click);
  handled = true;
  return 0;
}

void CReplayWndUI::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  const POINT point = CellPointOf(lParam);
  POINT screen = point;
  ClientToScreen(GetHWND(), &screen);
  HubletQzSdk* player = GetQzSdkPtr();
  // Zooming comes before dragging and returns even when the cursor is outside, so no cell drag can
  // begin in zoom mode.
  if (leftDown_ && ReplayWndList::GetInstance()->zoomMode) {
    if (player && CellCursorInside(GetHWND(), screen)) player->SetWindowScale(GetHWND(), point.x, point.y, 2.0f);
    return;
  }
  if ((wParam & MK_LBUTTON) && leftDown_ && !standAlone) {
    const int dx = point.x - downPoint_.x;
    const int dy = point.y - downPoint_.y;
    // Either axis alone is enough, in either direction, so the small shake of an ordinary click
    // does not start a drag.
    const bool far = dx >= kDragStartPx || -dx >= kDragStartPx || dy >= kDragStartPx || -dy >= kDragStartPx;
    RECT client{};
    GetClientRect(GetHWND(), &client);
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
    if (!far || !inside) return;
    downPoint_ = POINT{-1, -1};
    ++dragsStarted_;
    // The drag carries the cell's index, not a pointer to the cell.
    const int32_t index = cellIndex;
    DirectUICore::DoDragDropProc(DirectUICore::DRAG_FORMAT_VIDEO_CELL, &index, sizeof(index), GetHWND());
    return;
  }
  // While the cell records, fills the screen or sits on another monitor, moving the mouse brings
  // up no tools.
  if (recordClock_.Running() || fullScreen_ || onMonitor_) return;
  const PlayWndInfo record = PlayRecord();
  // The test for zero keeps a record without a store from matching when no inspection is under
  // way.
  if (record.nStoreId != 0 && record.nStoreId == InspectionInProgressStoreId()) ShowCellTool(collectionWnd_, true);
  // Both ends of the range count as playing; the close button is offered for these states only.
  if (record.emState < em_RVC || record.emState > em_GroupTour) return;
  if (!HotAreaOpen()) ShowCellTool(closeWnd_, true);
}

// The cursor left the cell, or went over its name label or one of its
// floating windows (which lie over the video).
bool CReplayWndUI::LeftForGood() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  // The close and collection tools are left out on purpose: moving onto one of them must not count
  // as leaving, or the button would vanish from under the cursor.
  if (!CellCursorInside(GetHWND(), cursor) || PointOnCellTool(nameWnd_, cursor)) return true;
  if (flowWnd_ && PointOnShownWindow(flowWnd_->GetHWND(), cursor)) return true;
  return receiptWnd_ && PointOnShownWindow(receiptWnd_->GetHWND(), cursor);
}

void CReplayWndUI::OnDoubleClick() {
  // The order matters when several hold: a cell that is both full screen and expanded leaves full
  // screen first, and the next double click takes back the expansion.
  if (fullScreen_) {
    NotifyPage(L"CancelFullScreen", 1);
  } else if (expanded) {
    NotifyPage(L"CancelExpandScreen", 1);
  } else if (onMonitor_) {
    // Sent, not posted, so ComeBackFromMonitor has finished before the monitor's entry is
    // released.
    SendMessageW(GetHWND(), WM_UI_CELL_REFRESH, 0, 0);
    FreeMonitorOf(GetHWND());
  } else {
    NotifyPage(L"ExpandScreen", 1);
  }
}

// --- context menu

CellMenuFacts CReplayWndUI::MenuFacts(const PlayWndInfo& record) const {
  ReplayWndList* list = ReplayWndList::GetInstance();
  // GetHWND is not const, hence the cast; nothing in the cell is changed by it.
  return CellMenuFactsOf(const_cast<CReplayWndUI*>(this)->GetHWND(), record, list->cellFullScreen || list->pageFullScreen,
                         list->zoomMode != 0);
}

void CReplayWndUI::ShowContextMenu(POINT click) {
  ReplayWndList* list = ReplayWndList::GetInstance();
  const PlayWndInfo record = PlayRecord();
  // An empty cell has no menu, except in full screen, where the user may need it to get out.
  if (record.hWnd == 0 && !list->cellFullScreen && !list->pageFullScreen) return;
  if (list->cellFullScreen) DirectUICore::CMenuWnd::CloseCurrent();
  ShowCellMenu(GetHWND(), GetWindowManager(), ReplayCellMenuItems(MenuFacts(record)), 32, 6, click);
  HWND window = GetHWND();
  list->current = window;
  if (HWND main = CellMainWindow()) {
    // The main window is asked about pausing only outside synchronous mode; the talk state is
    // asked for in both.
    if (!ReplaySynchronousMode()) PostMessageW(main, WM_UI_PAUSE_STATE, reinterpret_cast<WPARAM>(window), 0);
    PostMessageW(main, WM_UI_TALK_STATE, reinterpret_cast<WPARAM>(window), 0);
  }
}

void CReplayWndUI::OnMenuItem(const std::wstring& name, uint64_t tag) {
  HWND window = GetHWND();
  HubletQzSdk* player = GetQzSdkPtr();
  ReplayWndList* list = ReplayWndList::GetInstance();
  const PlayWndInfo record = PlayRecord();
  const int number = static_cast<int>(tag);
  if (!player) return;
  // The helpers are tried in turn, and the first one that knows the name ends the search. Full
  // screen comes last and takes whatever is left.
  if (RunCommonCellMenuItem(name, window, record)) return;
  if (RunRecordMenuItem(name, window, [this] { NotifyPage(L"ReVideoRecord", 0); })) return;
  if (RunMonitorMenuItem(name, number, [this](int monitor) { MoveToMonitor(monitor); })) {
    return;
  } else {
    std::function<void()> lift;
    // Only a stand-alone cell goes to full screen by itself; for the others the function stays
    // empty.
    if (standAlone) lift = [this] { SetFullScreen(true); };
    RunFullScreenMenuItem(name, CellFullScreenFlags{&list->cellFullScreen, list->pageFullScreen, 1}, lift);
  }
}

// --- full screen and monitors

void CReplayWndUI::SetFloatingTopmost(bool on) {
  if (receiptWnd_) receiptWnd_->SetTopmost(on);
  CDlgTodayFlow::SetTopmost(flowWnd_.get(), on);
}

void CReplayWndUI::SetFullScreen(bool on) {
  HWND window = GetHWND();
  if (on) {
    // Taken before DetachToMonitor changes the window, or the old rectangle would be lost.
    GetWindowRect(window, &savedRect_);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The monitor under the cursor is chosen, not the one the cell lies on; if the cursor is on
    // none, the primary monitor is used.
    HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
    fullScreen_ = true;
    DetachToMonitor(monitor);
    // The receipt and flow windows are windows of their own, so they have to be raised along with
    // the detached cell and lowered again after it.
    SetFloatingTopmost(true);
    SetForegroundWindow(window);
    ShowCellTool(closeWnd_, false);
    return;
  }
  fullScreen_ = false;
  Reattach();
  SetFloatingTopmost(false);
  if (GetManager() && GetManager()->GetRoot()) GetManager()->GetRoot()->Invalidate();
}

void CReplayWndUI::MoveToMonitor(int number) {
  MonitorEntry* entry = MonitorByNumber(number);
  if (!entry) return;
  // The name label carries the monitor's number meanwhile. ComeBackFromMonitor clears it, so
  // ShowStoreName later finds a different text and writes the name again.
  if (nameText_) nameText_->SetText(std::to_wstring(number));
  onMonitor_ = true;
  DetachToMonitor(entry->monitor);
  SetFloatingTopmost(true);
  SetForegroundWindow(GetHWND());
  ShowCellTool(closeWnd_, false);
  entry->state = 1;
  // Records which cell holds the monitor; the destructor and OnDoubleClick release it through
  // FreeMonitorOf.
  entry->window = GetHWND();
}

// Restores only the cell. The monitor's entry is not released here, so a caller who wants it free
// must do that as well.
void CReplayWndUI::ComeBackFromMonitor() {
  if (nameText_) nameText_->SetText(L"");
  onMonitor_ = false;
  Reattach();
  SetFloatingTopmost(false);
  // Setting the same position again makes the layout put the reattached window back in its place.
  if (IsVisible()) SetPos(GetPos());
}

// --- buttons

void CReplayWndUI::OnListen() {
  const PlayWndInfo record = PlayRecord();
  // Listening works for playback only, and not for a shared device; each refusal tells the user
  // why.
  if (record.emState != em_Playback) {
    ShowNotifyMsg(LangText("STRING_SEL_NO_RT_WND_VCP"), CellMainWindow());
    return;
  }
  if (record.nShareFlag != 0) {
    ShowNotifyMsg(ReplayTextWithName("STRING_DEV_NO_SUP_AUDIO_TIP_VCP", vexbase::FieldText(record.achAlias)),
                  CellMainWindow());
    return;
  }
  // Toggles by the present state: at audio state 2 the sound is on and the call mutes it, at 1 the
  // call passes false and it is heard.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SetMixMuteSpeaker(GetHWND(), record.nAudioState > 1);
}

void CReplayWndUI::OnCollect() {
  const PlayWndInfo record = PlayRecord();
  int first = record.nDeviceAutoId;
  int second = 1;
  // Picks the pair for the dialog. A play time of zero gives the device and its channel index.
  // With a play time, nRate 2, playback device 40 and playback channel 3 the pair is 40 and 3;
  // with nRate 0 it is the record's own device and 1.
  if (record.llPlayTime == 0) {
    second = record.nChannelIndex;
  } else if ((record.nRate == 1 || record.nRate == 2) && record.nPlaybackDeviceAutoId != 0) {
    first = record.nPlaybackDeviceAutoId;
    second = record.nPlaybackChannelId;
  }
  OpenCollectionDialogAt(collectionWnd_, first, second);
  if (CellMainWindow())
    SendMessageW(CellMainWindow(), WM_UI_CREATE_EVENT, reinterpret_cast<WPARAM>(GetHWND()), 0);
}

// True means the click was used up here. Menu entries arrive as itemclick with their name and tag,
// while closing is left to the page, which gets the cell's index.
bool CReplayWndUI::Notify(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return false;
  const std::wstring name = msg.sender->GetName();
  if (msg.type == L"itemclick") {
    OnMenuItem(name, msg.sender->GetTag());
    return true;
  }
  if (msg.type != L"click") return false;
  if (name == L"BtnVideoClose") {
    NotifyPage(L"closevideo", static_cast<WPARAM>(cellIndex));
  } else if (name == L"BtnCollection") {
    OnCollect();
  } else if (name == L"BtnTymbr") {
    OnListen();
  } else {
    return false;
  }
  return true;
}

// Cases that break also reach the base class; those that return 0 end here.
LRESULT CReplayWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND window = GetHWND();
  switch (msg) {
    // The floating windows do not move with the cell by themselves, so each move places them
    // again.
    case WM_MOVE: ShowCashInfo(); break;
    case WM_SHOWWINDOW: {
      // The message comes before the window's visibility changes, so wParam is used and not
      // IsWindowVisible. The shown flags are left alone, which is how the windows return when the
      // cell does.
      const bool showing = wParam != 0;
      if (!HotAreaOpen()) {
        CDlgTodayFlow::Show(flowWnd_.get(), flowShown_ && showing);
        if (receiptWnd_) receiptWnd_->ShowNoActivate(receiptShown_ && receiptWnd_->HasReceipt() && showing);
      }
      if (hotAreaDlg_) hotAreaDlg_->Show(showing && hotAreaDlg_->open);
      break;
    }
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_LBUTTONDBLCLK: OnDoubleClick(); break;
    case WM_MOUSELEAVE:
      if (!HotAreaOpen() && LeftForGood()) {
        ShowCellTool(closeWnd_, false);
        ShowCellTool(collectionWnd_, false);
      }
      break;
    case WM_MOUSEWHEEL:
      if (ZoomCellOnWheel(window, ReplayWndList::GetInstance()->zoomMode != 0, wParam, lParam)) return 0;
      break;
    case WM_APP + 1:
      if (HubletQzSdk* player = GetQzSdkPtr()) player->SetPausePlay(window, true, 0);
      return 0;
    case WM_KEYDOWN:
      ForwardCellKey(wParam, wParam == VK_SPACE && PlayRecord().hWnd != 0, WM_UI_REPLAY_CELL_CLOSED);
      break;
    case WM_UI_CELL_REFRESH: ComeBackFromMonitor(); return 0;
    // The pointer is read only during the call, as OnPosData keeps a copy; the sender must keep
    // the record alive until then.
    case WM_UI_CELL_POS_DATA: OnPosData(reinterpret_cast<const TradeInfo*>(wParam)); return 0;
    case WM_UI_CELL_OVERLAY_MODE:
      // Hides the current receipt but leaves the queue, so the next one that falls due is shown as
      // usual.
      receiptShown_ = false;
      if (receiptWnd_ && !HotAreaOpen()) receiptWnd_->ShowNoActivate(false);
      return 0;
    case WM_UI_CELL_DRAW_AREA: OnDrawArea(reinterpret_cast<const void*>(wParam)); return 0;
    case WM_UI_CELL_CLEAR_AREA:
      flowShown_ = false;
      CDlgTodayFlow::Hide(flowWnd_.get());
      return 0;
    case WM_UI_CLOUD_RECORD_LIST:
    case WM_UI_RECORD_LIST:
    case WM_UI_RECORD_LIST_DONE:
    case WM_UI_AUDIO_LIST: {
      // These numbers are the ones OnRecordList works with: 2 to 4 name a record source and 0 the
      // audio list.
      const int kind = msg == WM_UI_CLOUD_RECORD_LIST ? 2 : msg == WM_UI_RECORD_LIST ? 3 : msg == WM_UI_RECORD_LIST_DONE ? 4 : 0;
      bool handled = false;
      const LRESULT result = RecordListFor(wParam, lParam, kind, handled);
      if (handled) return result;
      break;
    }
    default: break;
  }
  return CReplayWndImp::HandleMessage(msg, wParam, lParam);
}
