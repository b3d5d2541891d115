/*
 * Runs a live video cell: its tool windows over the picture, the loading and waiting notices,
 * dragging, zooming, full screen, the one-minute replay bar and the receipt and customer-flow
 * pop-ups. HandleMessage is the entry for window messages and Notify for the controls, including
 * those in the tool windows. Both read the play record from the player when they need it, while
 * playStateCode and replayIdle_ hold what the cell itself remembers. Choices that concern the
 * whole grid are sent to the page as notifications. InitWindow must run first, since it fills the
 * control pointers that the other methods use.
 */
#include "video/cells/video_wnd_ui.h"

#include <apigate/cash_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/animation.h>
#include <vexor/directui/button.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/label.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/progress.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cstring>

#include "video/overlays/flow_today_dlg.h"
#include "base/stores/keliu_logic.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "video/overlays/dlg_cash_info.h"
#include "base/online_check_dialog.h"
#include "video/cells/cell_receipt.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/cells/video_cell_tools.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_imp.h"

namespace {

// The one-minute replay bar's height (its layout's window).
constexpr int kShortcutBarHeight = 26;

// The tool windows of a cell and the layouts they are built from.
constexpr CellToolLayout kCellToolLayouts[] = {
    {L"BtnWnd", L"BTN_WND.xml"},
    {L"BtnCollectionWnd", L"BTN_COLLECTION_WND.xml"},
    {L"BtnPlaySpeedWnd", L"BTN_PLAYSPEED_WND.xml"},
    {L"BtnRecordWnd", L"BTN_RECORD_WND.xml"},
    {L"BtnShortcutWnd", L"BTN_SHORTCUT_WND.xml"},
    {L"LbName", L"LABEL_WND.xml"},
    {L"WaitTipWnd", L"WAIT_TIP_WND.xml"},
    {nullptr, nullptr},
};

}  // namespace

CVideoWndUI::CVideoWndUI() { SetSkinXml(L"VIDEO_WND.xml"); }

// Gives back a monitor the cell was moved to, so that its entry does not keep the handle of a
// destroyed window.
CVideoWndUI::~CVideoWndUI() { FreeMonitorOf(GetHWND()); }

void* CVideoWndUI::GetInterface(LPCWSTR name) {
  if (std::wstring(name) == L"VideoWnd") return this;
  return CControlWndUI::GetInterface(name);
}

// A "ControlWnd" element of the layout becomes a tool window that passes its controls'
// notifications on to this cell's Notify.
DirectUICore::CControlUI* CVideoWndUI::CreateControl(LPCWSTR className) {
  if (std::wstring(className) == L"ControlWnd") return new CCellToolWndUI(this, kCellToolLayouts);
  return nullptr;
}

// The tool windows have control trees of their own, so a search of the cell alone would miss the
// buttons and labels inside them.
DirectUICore::CControlUI* CVideoWndUI::FindControl(const wchar_t* name) const {
  return FindCellControl(*this, {nameWnd_, closeWnd_, collectionWnd_, speedWnd_, shortcutWnd_, recordWnd_, waitWnd_},
                         name);
}

void CVideoWndUI::InitWindow() {
  // The tool windows first: the controls of their layouts are found
  // through them.
  nameWnd_ = FindWindowControl(L"LbName");
  closeWnd_ = FindWindowControl(L"BtnWnd");
  collectionWnd_ = FindWindowControl(L"BtnCollectionWnd");
  speedWnd_ = FindWindowControl(L"BtnPlaySpeedWnd");
  shortcutWnd_ = FindWindowControl(L"BtnShortcutWnd");
  recordWnd_ = FindWindowControl(L"BtnRecordWnd");
  waitWnd_ = FindWindowControl(L"WaitTipWnd");
  tipLabel_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"TipText"));
  anim_ = dynamic_cast<DirectUICore::CAnimationUI*>(FindControl(L"Anim"));
  animRow_ = FindControl(L"HtAnim");
  nameText_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbShowName"));
  waitText_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbWaitTip"));
  speedButton_ = dynamic_cast<DirectUICore::CButtonUI*>(FindControl(L"BtnPlaySpeed"));
  flushOption_ = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnVideoFlush"));
  playOption_ = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnVideoPlay"));
  slider_ = dynamic_cast<DirectUICore::CSliderUI*>(FindControl(L"MinPlayVolumnSlider"));
  recordClock_.Bind(recordWnd_, dynamic_cast<DirectUICore::CAnimationUI*>(FindControl(L"RecordAnim")),
                    dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LbRecordTime")));
  // All tool windows start hidden; mouse moves, the waiting notice and recording bring them up.
  // The slider stays disabled until a replay reports that it has started.
  for (DirectUICore::CControlUI* tool :
       {nameWnd_, closeWnd_, collectionWnd_, speedWnd_, shortcutWnd_, recordWnd_, waitWnd_})
    ShowCellTool(tool, false);
  if (slider_) slider_->SetEnabled(false);
  ApplyAttributeList(L"bordersize=\"2\" bordercolor=\"#FFD7D7D7\"");
}

PlayWndInfo CVideoWndUI::PlayRecord() const {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(GetHWND(), &record);
  return record;
}

// The pointer returned leads into channelKey_, so it is valid only until the next call on this
// cell. Use it at once and do not keep it. The const_cast lets this const method refill that
// buffer.
const char* CVideoWndUI::ChannelKey(const PlayWndInfo& record) const {
  const_cast<CVideoWndUI*>(this)->channelKey_ = vexbase::FieldText(record.achDeviceSn);
  return channelKey_.c_str();
}

// The name label and the two pop-ups lie over the cell, yet a pointer on them counts as gone. The
// other tool windows do not count, so their buttons stay while the pointer is on them.
bool CVideoWndUI::LeftForGood(POINT cursor) const {
  if (!CellCursorInside(GetHWND(), cursor) || PointOnCellTool(nameWnd_, cursor)) return true;
  if (flowDlg_ && PointOnShownWindow(flowDlg_->GetHWND(), cursor)) return true;
  return cashDlg_ && PointOnShownWindow(cashDlg_->GetHWND(), cursor);
}

// The pointer went over the cell's own tool windows (they lie over the
// video) or away: the close button stays for a click while the pointer is
// still over the cell.
void CVideoWndUI::OnMouseLeave() {
  POINT cursor{};
  GetCursorPos(&cursor);
  // Over the replay bar the close button gives way to the bar; anywhere else the bar is the one
  // that goes.
  if (PointOnCellTool(shortcutWnd_, cursor)) {
    ShowCellTool(closeWnd_, false);
  } else {
    ShowCellTool(shortcutWnd_, false);
  }
  if (LeftForGood(cursor)) {
    ShowCellTool(speedWnd_, false);
    ShowCellTool(closeWnd_, false);
    ShowCellTool(collectionWnd_, false);
  }
  tracking_ = 0;
}

// The page receives the type with this cell as the sender. Without a manager nothing is sent.
void CVideoWndUI::NotifyPage(const wchar_t* type) {
  if (GetManager()) GetManager()->SendNotify(this, type);
}

// Does nothing when the state is unchanged, which spares the stores below a repeated report.
void CVideoWndUI::SetSelected(bool selected) {
  if (selected_ == (selected ? 1 : 0)) return;
  selected_ = selected ? 1 : 0;
  ApplyAttributeList(selected ? L"bordersize=\"2\" bordercolor=\"#FFF9911B\"" : L"bordersize=\"2\" bordercolor=\"#FFD7D7D7\"");
  // The border follows the selection in any state, but the device tree and the poll store hear of
  // it only while a stream is shown and the record names a device.
  if (playStateCode != kCellStreamShown) return;
  const PlayWndInfo record = PlayRecord();
  if (record.achDeviceSn[0] == '\0') return;
  const std::wstring serial = vexbase::Utf8ToWide(vexbase::FieldText(record.achDeviceSn));
  OrgTreeCache::GetInstance()->RefreshDevice(record.nStoreId, serial, selected ? CDeviceItem::kSelectedCell : CDeviceItem::kShown);
  // A group tour reports to both poll store calls and a rotating tour only to the second, with 3
  // for a selected cell and 2 for one merely shown.
  if (record.emState == em_GroupTour) PollGroupStore::GetInstance()->NotifyChannelState(serial, selected ? 3 : 2);
  if (record.emState == em_GroupTour || record.emState == em_RotateTour)
    PollGroupStore::GetInstance()->NotifyChannelInfo(serial, selected ? 3 : 2);
}

void CVideoWndUI::SetTipText(const std::wstring& text) {
  if (!tipLabel_) return;
  tipLabel_->SetText(text);
  tipLabel_->SetToolTip(text);
  tipLabel_->SetVisible(!text.empty());
}

bool CVideoWndUI::ShowsTip() const { return tipLabel_ && tipLabel_->IsVisible() && !tipLabel_->GetText().empty(); }

// The monitor is the one under the pointer, which need not be the one the cell lies on. Its entry
// is marked with state 2, which sets it apart from state 1, the mark of a cell moved by
// MoveToMonitor.
void CVideoWndUI::SetFullScreen(bool on) {
  HWND window = GetHWND();
  if (on) {
    // The rectangle has to be read before the window is detached, as it changes then.
    GetWindowRect(window, &savedRect_);
    POINT cursor{};
    GetCursorPos(&cursor);
    HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
    for (MonitorEntry& entry : MonitorList()) {
      if (entry.monitor == monitor) {
        entry.state = 2;
        entry.window = window;
      }
    }
    DetachToMonitor(monitor);
    SetForegroundWindow(window);
    ShowCellTool(closeWnd_, false);
    return;
  }
  for (MonitorEntry& entry : MonitorList()) {
    // Only a state 2 entry is freed here, so a monitor taken through MoveToMonitor keeps its mark.
    if (entry.window == window && entry.state == 2) {
      entry.state = 0;
      entry.window = nullptr;
    }
  }
  Reattach();
  if (GetManager() && GetManager()->GetRoot()) GetManager()->GetRoot()->Invalidate();
}

void CVideoWndUI::StartRecordBadge() { recordClock_.Start(GetHWND()); }

void CVideoWndUI::StopRecordBadge() { recordClock_.Stop(GetHWND()); }

// The font is chosen first because the caption is measured in it. A cell 1200 pixels wide still
// uses font 0, one of 1201 uses font 1.
void CVideoWndUI::LayoutNameLabel() {
  if (!nameText_ || !nameWnd_) return;
  RECT rc{};
  GetWindowRect(GetHWND(), &rc);
  nameText_->SetFont(rc.right - rc.left > 1200 ? 1 : 0);
  FitCellCaption(*nameWnd_, *nameText_, rc.right - rc.left);
}

// Starts the count from 0 even if an earlier loading was still running, and the timer set here
// replaces the earlier one. From now on OnLoadingTimer moves the percentage.
void CVideoWndUI::StartLoading() {
  ShowCellTool(waitWnd_, false);
  ticks_ = 0;
  percentage_ = 0;
  playStateCode = kCellLoading;
  // A new stream may be another store's: the flow shows again with its
  // next record.
  flowShown_ = false;
  CDlgTodayFlow::Hide(flowDlg_.get());
  if (DirectUICore::CControlUI* root = GetWindowManager().GetRoot()) root->SetBkColor(0xFF000000);
  ShowCellTool(animRow_, true);
  if (anim_) anim_->PlayAnimation();
  SetTipText(LangFormat("STRING_STREAM_LOAD_VDP", 0));
  SetTimer(GetHWND(), kCellLoadingTimer, kCellLoadingMs, nullptr);
}

// Clears every trace of loading and waiting but leaves playStateCode alone; the caller sets the
// code that fits.
void CVideoWndUI::EndLoading() {
  ShowCellTool(waitWnd_, false);
  ticks_ = 0;
  percentage_ = 0;
  KillTimer(GetHWND(), kCellLoadingTimer);
  ShowCellTool(animRow_, false);
  if (anim_) anim_->StopAnimation();
  SetTipText(std::wstring());
}

// EndLoading comes first because it also hides the strip that is shown at the end. The play state
// code is not changed by waiting.
void CVideoWndUI::ShowWaiting(const std::wstring& text) {
  EndLoading();
  // A strip of its own: the player draws the last picture over the cell's
  // own text.
  SetTipText(std::wstring());
  if (!waitText_ || !waitWnd_) return;
  // The strip names the camera: the name label would lie over it.
  ShowCellTool(nameWnd_, false);
  ShowCellWaitStrip(GetHWND(), waitWnd_, waitText_, text);
}

// ShowStream hides the strip, so the name label can return to its place. It returns only if it has
// a text.
void CVideoWndUI::EndWaiting() {
  ShowStream();
  ShowCellTool(nameWnd_, nameText_ && !nameText_->GetText().empty());
}

// The flow figures are asked for with the store, device and channel of the record as it stands
// now.
void CVideoWndUI::ShowStream() {
  playStateCode = kCellStreamShown;
  EndLoading();
  // A channel whose customer flow is shown asks today's figures at once.
  const PlayWndInfo record = PlayRecord();
  CKeliuLogic::GetInstance()->QueryAreas(record.nStoreId, record.nDeviceAutoId, record.nChannelIndex);
}

void CVideoWndUI::OnLoadingTimer() {
  // A play that went while the cell loaded it (a start whose play token
  // was refused names no window when it fails) leaves nothing to load.
  if (PlayRecord().emState == em_NoPlay) {
    StopLoadingWithoutPlay();
    return;
  }
  AdvanceLoading(&ticks_, &percentage_);
  if (percentage_ < 100) {
    SetTipText(LangFormat("STRING_STREAM_LOAD_VDP", percentage_));
    return;
  }
  ticks_ = 0;
  percentage_ = 0;
  // The timer is stopped before the restart, and only an em_RVC stream is restarted, with the flag
  // from its own record.
  KillTimer(GetHWND(), kCellLoadingTimer);
  const PlayWndInfo record = PlayRecord();
  if (record.emState == em_RVC) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->ReStartPlay(GetHWND(), record.nRestartFlag);
  }
}

// The code set here is not kCellStreamShown, so receipts are ignored and the replay bar stays away
// until a stream is shown again.
void CVideoWndUI::StopLoadingWithoutPlay() {
  EndLoading();
  playStateCode = kCellClosedQuiet;
}

// A paused stream keeps the timer, so the question is asked again at its next tick. A running one
// is restarted once, as the timer is killed before the call.
void CVideoWndUI::OnStallTimer() {
  const PlayWndInfo record = PlayRecord();
  if (record.emState != em_RVC) {
    KillTimer(GetHWND(), kCellStallTimer);
  } else if (record.nPaused == 0) {
    KillTimer(GetHWND(), kCellStallTimer);
    if (HubletQzSdk* player = GetQzSdkPtr()) player->ReStartPlay(GetHWND(), 1);
  }
}

// The cases are tried in order and the first that applies ends the move: zooming with the button
// down, dragging the cell, recording, full screen or another monitor. Only a plain move over a
// cell in the grid reaches the tool windows at the end.
void CVideoWndUI::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  tracking_ = 1;
  VideoPlayController* controller = VideoPlayController::GetInstance();
  const POINT point = CellPointOf(lParam);
  POINT screen = point;
  ClientToScreen(GetHWND(), &screen);
  HubletQzSdk* player = GetQzSdkPtr();
  if (pressed_ && controller->windowScale) {
    if (player && CellCursorInside(GetHWND(), screen)) player->SetWindowScale(GetHWND(), point.x, point.y, 2.0f);
    return;
  }
  if ((wParam & MK_LBUTTON) && pressed_) {
    // A cell can be dragged only within a grid of two or more, and not while one cell is expanded
    // or in the full-screen change mode.
    if (changeFullScreenMode || expandedMode || gridCells < 2) return;
    const int dx = point.x - press_.x;
    const int dy = point.y - press_.y;
    // Reaching kDragStartPx along either axis, in either direction, is enough; a shorter move
    // remains a click.
    const bool far = dx >= kDragStartPx || -dx >= kDragStartPx || dy >= kDragStartPx || -dy >= kDragStartPx;
    if (!far || !CellCursorInside(GetHWND(), screen)) return;
    // Cleared before the drag begins, so that a move arriving during it cannot start a second one.
    pressed_ = false;
    ++dragsStarted_;
    // The drag carries the cell's grid index, by which the drop target can tell which cell was
    // taken.
    const int32_t index = gridIndex;
    DirectUICore::DoDragDropProc(DirectUICore::DRAG_FORMAT_VIDEO_CELL, &index, sizeof(index), GetHWND());
    return;
  }
  // While recording runs, only the close button is offered.
  if (recordClock_.Running()) {
    ShowCellTool(shortcutWnd_, false);
    ShowCellTool(speedWnd_, false);
    ShowCellTool(closeWnd_, true);
    return;
  }
  if (fullScreenMode || onMonitor_) return;
  const PlayWndInfo record = PlayRecord();
  // The collection button needs a store that is the one under inspection right now; the test for 0
  // keeps a record without a store from matching when no inspection is running.
  ShowCellTool(collectionWnd_, record.nPosition != 0 && record.nStoreId != 0 && record.nStoreId == InspectionInProgressStoreId());
  // This range test relies on the order of the play state values: those from em_RVC to
  // em_GroupTour count as playing.
  ShowCellTool(closeWnd_, record.emState >= em_RVC && record.emState <= em_GroupTour);
  if (record.emState == em_RVC && playStateCode == kCellStreamShown) {
    RECT rc{};
    GetWindowRect(GetHWND(), &rc);
    const bool paused = player && player->GetPausePlay(GetHWND()) != 0;
    // The bar needs a cell of at least 290 pixels: at 289 it stays hidden. It is also hidden while
    // the stream is paused or the zoom mode is on.
    ShowCellTool(shortcutWnd_, !paused && !controller->windowScale && !controller->GetCellFlag() && rc.right - rc.left >= 290);
    // The speed button belongs to a running replay, so it shows only while replayIdle_ is 0.
    ShowCellTool(speedWnd_, !replayIdle_ && !controller->GetCellFlag());
  }
}

// Selects the cell through the page and keeps the press point, from which OnMouseMove measures the
// drag distance.
void CVideoWndUI::OnLButtonDown(LPARAM lParam) {
  if (!selected_) NotifyPage(L"VideoSelect");
  press_ = CellPointOf(lParam);
  if (VideoPlayController::GetInstance()->windowScale) {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->SetWindowScale(GetHWND(), press_.x, press_.y, 1.0f);
  }
  pressed_ = true;
}

// A cell on a monitor of its own comes back first, whatever the other modes say. After that the
// modes are tested in order and the page is told which one to enter or leave.
void CVideoWndUI::OnDoubleClick() {
  if (onMonitor_) {
    // SendMessage returns only when ComeBackFromMonitor has run, so the window is back in its page
    // before the monitor's entry is freed.
    SendMessageW(GetHWND(), WM_UI_CELL_REFRESH, 0, 0);
    FreeMonitorOf(GetHWND());
    return;
  }
  if (changeFullScreenMode) {
    NotifyPage(L"ChangeFullScreen");
  } else if (fullScreenMode) {
    NotifyPage(L"CancelFullScreen");
  } else if (expandedMode) {
    NotifyPage(L"CancelExpandScreen");
  } else {
    NotifyPage(L"ExpandScreen");
  }
}

CellMenuFacts CVideoWndUI::MenuFacts(const PlayWndInfo& record) const {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  return CellMenuFactsOf(GetHWND(), record, controller->fullScreen || controller->fullScreen2, controller->windowScale != 0);
}

DirectUICore::CMenuWnd* CVideoWndUI::OpenMenu() const { return DirectUICore::CMenuWnd::GetCurrent(); }

// An empty cell has a menu only in full screen, where the user needs it to get out. The cell
// becomes the controller's selected window once the menu has been requested.
void CVideoWndUI::ShowContextMenu(POINT click) {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  const PlayWndInfo record = PlayRecord();
  if (record.hWnd == 0 && !controller->fullScreen && !controller->fullScreen2) return;
  if (fullScreenMode) DirectUICore::CMenuWnd::CloseCurrent();
  ShowCellMenu(GetHWND(), GetWindowManager(), LiveCellMenuItems(MenuFacts(record)), 28, 0, click);
  controller->SetSelectedWnd(GetHWND());
}

// An unknown number changes nothing. Otherwise the label shows the number in place of the camera
// name, and the entry is marked with state 1 so that FreeMonitorOf can find it by this window.
void CVideoWndUI::MoveToMonitor(int number) {
  MonitorEntry* entry = MonitorByNumber(number);
  if (!entry) return;
  if (nameText_) nameText_->SetText(std::to_wstring(number));
  onMonitor_ = 1;
  DetachToMonitor(entry->monitor);
  SetForegroundWindow(GetHWND());
  ShowCellTool(closeWnd_, false);
  entry->state = 1;
  entry->window = GetHWND();
}

// Undoes MoveToMonitor except for the monitor's entry, which the caller frees, as OnDoubleClick
// does. Setting the position again puts the window back into the rectangle its layout gives it.
void CVideoWndUI::ComeBackFromMonitor() {
  if (nameText_) nameText_->SetText(L"");
  onMonitor_ = 0;
  Reattach();
  if (IsVisible()) SetPos(GetPos());
}

// Each helper returns false for an item that is not its own, so the name is passed along until one
// takes it. The tag holds the monitor number for the monitor items.
void CVideoWndUI::OnMenuItem(const std::wstring& name, uint64_t tag) {
  HWND window = GetHWND();
  HubletQzSdk* player = GetQzSdkPtr();
  VideoPlayController* controller = VideoPlayController::GetInstance();
  const PlayWndInfo record = PlayRecord();
  if (!player) return;
  if (RunCommonCellMenuItem(name, window, record)) return;
  if (RunRecordMenuItem(name, window, [this] { NotifyPage(L"VideoRecord"); })) return;
  if (RunMonitorMenuItem(name, static_cast<int>(tag), [this](int number) { MoveToMonitor(number); })) {
    return;
  } else {
    // `lift` stays empty unless the cell may go full screen by itself; an empty one makes the
    // helper go through the main window.
    std::function<void()> lift;
    if (changeFullScreenMode) lift = [this] { SetFullScreen(true); };
    RunFullScreenMenuItem(name, CellFullScreenFlags{&controller->fullScreen, controller->fullScreen2, 0}, lift);
  }
}

// Menu choices are handled before the player is tested, because OnMenuItem makes that test itself.
// An unknown button returns false, which marks the message as not handled.
bool CVideoWndUI::Notify(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return false;
  const std::wstring name = msg.sender->GetName();
  HubletQzSdk* player = GetQzSdkPtr();
  HWND window = GetHWND();
  if (msg.type == L"itemclick") {
    OnMenuItem(name, msg.sender->GetTag());
    return true;
  }
  if (!player) return false;
  const PlayWndInfo record = PlayRecord();
  const bool live = record.emState == em_RVC;
  if (msg.type == L"click") {
    if (name == L"BtnVideoClose") {
      VideoPlayController::GetInstance()->CloseWnd(window);
      ShowCellTool(closeWnd_, false);
    } else if (name == L"BtnCollection") {
      OpenCollectionDialogAt(collectionWnd_, record.nDeviceAutoId, record.nChannelIndex);
      if (CellMainWindow()) SendMessageW(CellMainWindow(), WM_UI_CREATE_EVENT, reinterpret_cast<WPARAM>(window), 0);
    } else if (name == L"BtnVideoFlush" && live) {
      replayIdle_ = 1;
      player->SetPlayMinStop(ChannelKey(record), window);
    } else if (name == L"BtnVideoPlay" && live) {
      // One button both pauses and starts. While replayIdle_ is 0 a click pauses, otherwise it
      // starts. A non-zero result from the player leaves replayIdle_ as it was and sets the button
      // back to match it: selected for running, unselected for idle.
      if (!replayIdle_) {
        if (player->SetPlayMinPause(ChannelKey(record), window) != 0) {
          if (playOption_) playOption_->Selected(true, false);
        } else {
          replayIdle_ = 1;
        }
      } else if (player->SetPlayMinStart(ChannelKey(record), window) != 0) {
        if (playOption_) playOption_->Selected(false, false);
      } else {
        replayIdle_ = 0;
      }
    } else if (name == L"BtnVideoTop" || name == L"BtnVideoBottom") {
      // The two jump buttons use the same call as the slider, with the fixed values 100 and 1.
      player->SetPlayMinTop(ChannelKey(record), window, name == L"BtnVideoTop" ? 100 : 1);
    } else if (name == L"BtnVideoFast" || name == L"BtnVideoBack") {
      player->SetPlayMinSpeed(ChannelKey(record), window, name == L"BtnVideoFast" ? 1 : 0);
    } else {
      return false;
    }
    return true;
  }
  if (msg.type == L"valuechanged" && name == L"MinPlayVolumnSlider" && slider_) {
    player->SetPlayMinTop(ChannelKey(record), window, slider_->GetValue());
    return true;
  }
  return false;
}

// The caller must pass a whole TradeInfo. Of the number at most 31 bytes are read, bytes 156 to
// 186, so the zeroed last byte always ends the text.
void CVideoWndUI::OnPosData(const void* trade) {
  if (!trade) return;
  // The trade number is the text at byte 156 of the receipt record.
  char number[32] = {};
  std::memcpy(number, static_cast<const char*>(trade) + 156, sizeof(number) - 1);
  // A repeated number is dropped, so one receipt is not shown twice in a row. A receipt that comes
  // while no stream is shown is dropped without being remembered, and can still be shown if it is
  // sent again.
  if (std::strncmp(number, lastReceipt_, sizeof(lastReceipt_)) == 0 || playStateCode != kCellStreamShown) return;
  std::memcpy(lastReceipt_, number, sizeof(lastReceipt_));
  cashShown_ = true;
  cashHasData_ = true;
  // The receipt window is made on the first receipt and then reused.
  if (!cashDlg_) {
    cashDlg_ = std::make_unique<CDlgCashInfo>();
    cashDlg_->CreatePopup(GetHWND());
  }
  // The receipt window may copy the store name into the trade: it gets its
  // own copy.
  auto copy = std::make_unique<TradeInfo>(*static_cast<const TradeInfo*>(trade));
  cashDlg_->ShowCashInfo(*copy);
  PlaceReceiptOverCell(*cashDlg_, GetHWND(), ReceiptMargin::kAlways);
  // The window is placed before it is shown, and only if the cell itself is visible. It does not
  // take the focus from what the user is doing.
  cashDlg_->ShowNoActivate(IsWindowVisible(GetHWND()) && cashDlg_->HasReceipt());
}

void CVideoWndUI::OnDrawArea(const void* area) {
  if (!area) return;
  const PlayWndInfo record = PlayRecord();
  // flowShown_ records whether the flow belongs on this cell, even while the cell is hidden;
  // visibility is added only for this one call.
  flowShown_ = record.nPosition != 0;
  CDlgTodayFlow::ShowFor(flowDlg_, GetHWND(), *static_cast<const SdkKeliuDailyInfo*>(area), flowShown_ && IsVisible());
}

// The replay bar is centred at the bottom: beside the name label when both
// fit in half the cell's width, above it otherwise. It floats in its row,
// placed from the cell's bottom edge: a gap kept as padding inside its
// 26-pixel row squeezed the bar to nothing once the gap passed the row's
// height (a four-cell page at 1280x800 showed no bar at all).
void CVideoWndUI::PlaceToolWindows() {
  if (!shortcutWnd_ || !nameWnd_) return;
  RECT rc{};
  GetClientRect(GetHWND(), &rc);
  const int width = rc.right - rc.left;
  // In a cell 800 pixels wide a bar of 200 and a label of 150 make 350, which fits within 400, so
  // the gap is 6. With a label of 250 the sum is 450 and the gap becomes 32.
  const bool fits = shortcutWnd_->GetFixedWidth() + nameWnd_->GetFixedWidth() <= width / 2;
  const int barGap = fits ? 6 : 32;
  if (DirectUICore::CControlUI* row = shortcutWnd_->GetParent()) {
    const RECT rowRect = row->GetPos();
    const int barWidth = shortcutWnd_->GetFixedWidth();
    // The float position is relative to the row, hence the subtraction of the row's corner. With
    // the cell's bottom at 600 and the row's top at 560, a gap of 6 gives a top of 8 and a gap of
    // 32 gives -18, which is above the row and intended.
    const int left = (width - barWidth) / 2 - rowRect.left;
    const int top = rc.bottom - barGap - kShortcutBarHeight - rowRect.top;
    const RECT place{left, top, left + barWidth, top + kShortcutBarHeight};
    // Only a change re-lays the cell out (and paints it again).
    const RECT now = shortcutWnd_->GetFloatPos();
    if (!shortcutWnd_->IsFloat() || !EqualRect(&now, &place)) shortcutWnd_->SetFloatPos(place);
  }
  if (nameWnd_->GetPadding().bottom != 6) nameWnd_->SetPadding(RECT{0, 0, 0, 6});
}

// A case that breaks lets the base class handle the message as well; one that returns keeps it for
// the cell alone. The WM_UI messages up to the replay's stop are of the second kind.
LRESULT CVideoWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND window = GetHWND();
  HubletQzSdk* player = GetQzSdkPtr();
  switch (msg) {
    case WM_SIZE:
      PostMessageW(window, WM_PAINT, 0, 0);
      if (player) player->ResetWindowScale(static_cast<int>(VexHandleValue(window)), HIWORD(lParam), LOWORD(lParam));
      // The caption's limit is the cell's width, so each new size has to fit it again.
      LayoutNameLabel();
      break;
    case WM_TIMER:
      if (wParam == kCellRecordTimer) recordClock_.Tick(GetHWND());
      if (wParam == kCellLoadingTimer) OnLoadingTimer();
      if (wParam == kCellHideTipTimer) {
        KillTimer(window, kCellHideTipTimer);
        SetTipText(std::wstring());
      }
      if (wParam == kCellStallTimer) OnStallTimer();
      break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_LBUTTONDOWN: OnLButtonDown(lParam); break;
    case WM_LBUTTONUP:
      press_ = POINT{-1, -1};
      pressed_ = false;
      break;
    case WM_LBUTTONDBLCLK: OnDoubleClick(); break;
    // The right press only selects the cell. The menu waits for the release, and opens only if
    // that point is still inside the cell.
    case WM_RBUTTONDOWN:
      if (!selected_) NotifyPage(L"VideoSelect");
      break;
    case WM_RBUTTONUP: {
      const POINT click = ScreenPointOf(window, lParam);
      if (CellCursorInside(window, click)) ShowContextMenu(click);
      break;
    }
    case WM_MOUSEWHEEL:
      if (ZoomCellOnWheel(window, VideoPlayController::GetInstance()->windowScale != 0, wParam, lParam)) return 0;
      break;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_KEYDOWN:
      // The play record is asked for only when the key is the space bar, as the first test fails
      // for any other key.
      ForwardCellKey(wParam, wParam == VK_SPACE && PlayRecord().hWnd != 0, WM_UI_CELL_CLOSED);
      break;
    case WM_UI_CELL_REFRESH: ComeBackFromMonitor(); return 0;
    case WM_UI_CELL_POS_DATA: OnPosData(reinterpret_cast<const void*>(wParam)); return 0;
    case WM_UI_CELL_OVERLAY_MODE:
      cashShown_ = false;
      // Forgetting the last number allows the same receipt to be shown again after the mode has
      // changed.
      std::memset(lastReceipt_, 0, sizeof(lastReceipt_));
      if (cashDlg_) cashDlg_->ShowNoActivate(false);
      return 0;
    case WM_UI_CELL_DRAW_AREA: OnDrawArea(reinterpret_cast<const void*>(wParam)); return 0;
    case WM_UI_CELL_CLEAR_AREA:
      flowShown_ = false;
      CDlgTodayFlow::Hide(flowDlg_.get());
      return 0;
    // A started replay unlocks the slider and the stop button, and the play button now offers to
    // pause.
    case WM_UI_MINUTE_PLAY_STARTED:
      if (slider_) slider_->SetEnabled(true);
      if (flushOption_) {
        flushOption_->Selected(true, false);
        flushOption_->SetEnabled(true);
      }
      if (playOption_) {
        playOption_->Selected(true, false);
        playOption_->SetToolTip(LangText("STRING_PAUSE_VDP"));
      }
      return 0;
    case WM_UI_MINUTE_PLAY_PAUSED:
      if (playOption_) playOption_->SetToolTip(LangText("STRING_PLAY_VDP"));
      return 0;
    // Puts the whole bar back to its idle look. With replayIdle_ at 1 the next click on the play
    // button starts a replay, and the speed text returns to 1X.
    case WM_UI_MINUTE_PLAY_STOPPED:
      if (flushOption_) {
        flushOption_->Selected(false, false);
        flushOption_->SetEnabled(false);
      }
      if (slider_) {
        slider_->SetEnabled(false);
        slider_->SetValue(0);
      }
      if (playOption_) {
        playOption_->Selected(false, false);
        playOption_->SetEnabled(true);
        playOption_->SetToolTip(LangText("STRING_PLAY_VDP"));
      }
      replayIdle_ = 1;
      if (speedButton_) speedButton_->SetText(L"1X");
      return 0;
    case WM_UI_MINUTE_PLAY_STATE:
      // A position report that arrives after the stop finds the slider disabled and is ignored, so
      // the slider stays at 0.
      if (slider_ && slider_->IsEnabled()) slider_->SetValue(static_cast<int>(lParam));
      break;
    case WM_UI_MINUTE_PLAY_SPEED:
      if (speedButton_) speedButton_->SetText(std::to_wstring(static_cast<int>(lParam)) + L"X");
      break;
    default: break;
  }
  const LRESULT result = CControlWndUI::HandleMessage(msg, wParam, lParam);
  // The order matters: the base class paints the controls, the player then draws its picture, and
  // the tool windows are placed last. PlaceToolWindows changes a position only if it differs, or
  // each paint would bring on the next.
  if (msg == WM_PAINT) {
    if (player) player->RefreshPlayWnd(window);
    PlaceToolWindows();
  }
  return result;
}
