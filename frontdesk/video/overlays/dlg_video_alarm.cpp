/*
 * Runs a grid of up to six cells that play queued alarms. WM_UI_ALARM_PLAY starts a one-second
 * timer whose AlarmStep offers a free cell to the player module while alarms wait, and stops once
 * none do; WM_UI_PLAY_REQUEST starts a given channel at once. Progress messages name a window,
 * which CellOf turns into the cell to update. LayoutGrid and LayoutSingle are the two
 * arrangements, told apart by expandedCell_, and notifications from the cells switch between them.
 */
#include "video/overlays/dlg_video_alarm.h"

#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/cells/alarm_wnd_ui.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

constexpr const wchar_t* kAlarmCellBorder = L"bordersize=\"2\" bordercolor=\"#FFD7D7D7\"";
constexpr const wchar_t* kAlarmCellSelectedBorder = L"bordersize=\"2\" bordercolor=\"#FFF9911B\"";

// Without a player module the record stays zeroed.
PlayWndInfo AlarmRecordOf(HWND window) {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(window, &record);
  return record;
}

}  // namespace

CDlgVedioAlarm::CDlgVedioAlarm() : CAppWindow(L"DLG_ALARM_VEDIO.xml", 255, false) {}

DirectUICore::CControlUI* CDlgVedioAlarm::CreateControl(LPCWSTR className) {
  // Lowercasing makes the match independent of the case used in the layout; a null class name
  // becomes empty and matches nothing.
  std::wstring name = className ? className : L"";
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  if (name == L"alarmwnd") return new CAlarmWndUI();
  return nullptr;
}

void CDlgVedioAlarm::Init() {
  layout_ = dynamic_cast<DirectUICore::CTileLayoutUI*>(FindControl(L"VideoAlarmLayout"));
  btnMax_ = FindControl(L"BtnMax");
  btnRestore_ = FindControl(L"BtnRestore");
  std::vector<HWND> windows;
  for (int i = 0; i < kAlarmCellCount; ++i) {
    // Control names count from 1 and the array from 0. A name that is not found leaves a null
    // entry, which is why the loops over cells_ test each pointer.
    cells_[static_cast<size_t>(i)] =
        dynamic_cast<CAlarmWndUI*>(FindControl(L"AlarmWnd" + std::to_wstring(i + 1)));
    if (cells_[static_cast<size_t>(i)]) windows.push_back(cells_[static_cast<size_t>(i)]->GetHWND());
  }
  // This makes the first cell current without touching its flag or border. Select tests the flag,
  // not selected_, so choosing this cell can still draw its border.
  selected_ = cells_[0];
  AlarmWndList::GetInstance()->windows = windows;
  LayoutGrid(visibleCount_);
}

// Laying out the grid also ends an enlarged view, so a newly started alarm brings the other cells
// back. For n = 3 there are two columns and four cells; for n = 5, three columns and six cells.
void CDlgVedioAlarm::LayoutGrid(int n) {
  if (!layout_) return;
  if (expandedCell_) {
    expandedCell_->expanded = false;
    expandedCell_ = nullptr;
  }
  // Columns and height follow n as asked; the shown count keeps to one to
  // six cells, one outside that range.
  layout_->SetColumns(n > 4 ? 3 : n < 2 ? 1 : 2);
  const int height = layout_->GetHeight();
  // Two rows share the height less one gap: 610 with a padding of 10 gives 300 each.
  const int cellHeight = n > 2 ? (height - layout_->GetChildPadding()) / 2 : height;
  const int count = n < 1 || n > kAlarmCellCount ? 1 : n;
  const int shown = count == 3 ? 4 : count == 5 ? 6 : count;
  // The rounded count is kept, so it is 1, 2, 4 or 6, and a later relayout passes it back in.
  visibleCount_ = shown;
  for (int i = 0; i < kAlarmCellCount; ++i) {
    CAlarmWndUI* cell = cells_[static_cast<size_t>(i)];
    if (!cell) continue;
    cell->SetFixedHeight(cellHeight);
    cell->SetVisible(i < shown);
  }
  layout_->NeedUpdate();
}

// The caller sets expandedCell_ first; without it nothing changes. visibleCount_ is not touched,
// so leaving the enlarged view can restore the former grid.
void CDlgVedioAlarm::LayoutSingle() {
  if (!layout_ || !expandedCell_) return;
  layout_->SetColumns(1);
  for (CAlarmWndUI* cell : cells_) {
    if (!cell) continue;
    cell->SetVisible(cell == expandedCell_);
    if (cell == expandedCell_) cell->SetFixedHeight(layout_->GetHeight());
  }
  layout_->NeedUpdate();
}

void CDlgVedioAlarm::RelayoutOnSize() {
  // The cells' heights come from the layout's new height.
  pm_.UpdateLayout();
  // An enlarged cell needs its own branch, since LayoutGrid would end the enlargement on every
  // resize.
  if (expandedCell_) {
    LayoutSingle();
  } else {
    LayoutGrid(visibleCount_);
  }
}

CAlarmWndUI* CDlgVedioAlarm::CellOf(HWND window) const {
  for (CAlarmWndUI* cell : cells_) {
    // The test of `window` keeps a null handle from matching a cell that has no window.
    if (cell && window && cell->GetHWND() == window) return cell;
  }
  return nullptr;
}

void CDlgVedioAlarm::Select(CAlarmWndUI* cell) {
  if (!cell) return;
  if (selected_ && selected_ != cell) {
    selected_->selected = false;
    selected_->ApplyAttributeList(kAlarmCellBorder);
  }
  // The border is applied only when the flag changes, so selecting the same cell again does no
  // work.
  if (!cell->selected) {
    cell->selected = true;
    cell->ApplyAttributeList(kAlarmCellSelectedBorder);
  }
  selected_ = cell;
}

void CDlgVedioAlarm::OnCloseClick() {
  VideoPlayController::GetInstance()->QueueCommand(VideoCommand{kVideoCmdStopAlarms, nullptr, 0});
  // The step timer goes off before the queue is emptied and the window is only hidden; with
  // timerOn_ false, the next WM_UI_ALARM_PLAY can start the timer again.
  timerOn_ = false;
  if (layout_) pm_.KillTimer(layout_, kAlarmStepTimer);
  if (HubletQzSdk* player = GetQzSdkPtr()) player->ClearAlarmPlayList();
  ShowWindow(false, false);
}

void CDlgVedioAlarm::AlarmStep() {
  AlarmWndList* list = AlarmWndList::GetInstance();
  HWND idle = list->FindIdleWindow();
  if (!idle) return;  // all six play: the queued alarms wait for a free cell
  HubletQzSdk* player = GetQzSdkPtr();
  // One alarm starts per step, so three waiting alarms need three ticks. With two cells playing,
  // the grid is laid out for three and shows four. When nothing waits, or there is no player
  // module, the timer stops below.
  if (player && player->GetAlarmPlayCount() >= 1) {
    LayoutGrid(list->CountPlaying() + 1);
    player->StartAlartPlayer(idle);
    return;
  }
  timerOn_ = false;
  if (layout_) pm_.KillTimer(layout_, kAlarmStepTimer);
}

// The grid grows by one cell for the request; with every cell busy it asks
// for a seventh, and the player module is handed no window, which it
// refuses.
void CDlgVedioAlarm::OnPlayRequest(const void* channelRecord) {
  AlarmWndList* list = AlarmWndList::GetInstance();
  LayoutGrid(list->CountPlaying() + 1);
  const auto* channel = static_cast<const SdkChannelInfo*>(channelRecord);
  HWND idle = list->FindIdleWindow();
  // A request without a channel record goes out with an empty serial.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StartPlayWindow(channel ? channel->achSerial : "", idle, 1, 0, 0);
}

void CDlgVedioAlarm::OnPlayFailed(const PlayWndInfo& record, int kind) {
  CAlarmWndUI* cell = CellOf(VexHandleFromValue(record.hWnd));
  if (!cell) return;
  const int code = PlayFailureState(kind);
  cell->ShowPlayState(record, code);
}

LRESULT CDlgVedioAlarm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The play messages come in two forms: some carry a PlayWndInfo pointer in wParam, which is
  // copied before use, others just the window's value, for which AlarmRecordOf asks the player
  // module.
  switch (msg) {
    case WM_UI_PLAY_START_RESULT:
      if (wParam) {
        const PlayWndInfo record = *reinterpret_cast<const PlayWndInfo*>(wParam);
        if (CAlarmWndUI* cell = CellOf(VexHandleFromValue(record.hWnd))) {
          cell->ShowPlayState(record, kCellReplayLoading);
          cell->SetTipText(LangText("STRING_VIDEO_STREAM_LOADING"));
        }
      }
      return 0;
    case WM_UI_PLAYER_LOADING:
      if (CAlarmWndUI* cell = CellOf(VexHandleFromValue(wParam))) cell->ShowPlayState(AlarmRecordOf(cell->GetHWND()), kCellStreamStarting);
      return 0;
    case WM_UI_NETWORK_DATA_FAILED:
      if (wParam) {
        const PlayWndInfo record = *reinterpret_cast<const PlayWndInfo*>(wParam);
        if (CAlarmWndUI* cell = CellOf(VexHandleFromValue(record.hWnd))) cell->ShowPlayState(record, kCellPlayInfo);
      }
      return 0;
    case WM_UI_PLAYER_LOADED:
      if (CAlarmWndUI* cell = CellOf(VexHandleFromValue(wParam))) cell->ShowPlayState(AlarmRecordOf(cell->GetHWND()), kCellStreamShown);
      return 0;
    case WM_UI_PLAY_FAILED:
      if (wParam) OnPlayFailed(PlayWndInfo(*reinterpret_cast<const PlayWndInfo*>(wParam)), static_cast<int>(lParam));
      return 0;
    case WM_UI_ALARM_PLAY:
      // timerOn_ lets only the first of several alarm messages set the timer; the first step
      // follows a second later.
      if (!timerOn_ && layout_) {
        timerOn_ = true;
        pm_.SetTimer(layout_, kAlarmStepTimer, kAlarmStepMs);
      }
      return 0;
    case WM_UI_PLAY_REQUEST:
      OnPlayRequest(reinterpret_cast<const void*>(wParam));
      return 0;
    case WM_SIZE: {
      const bool maximised = wParam == SIZE_MAXIMIZED;
      // Minimising is neither case, so the buttons keep the state they had.
      if ((maximised || wParam == SIZE_RESTORED) && btnMax_ && btnRestore_) {
        btnMax_->SetVisible(!maximised);
        btnRestore_->SetVisible(maximised);
      }
      // The toolkit takes in the new size first, because RelayoutOnSize measures the layout
      // afterwards.
      const LRESULT result = CAppWindow::HandleMessage(msg, wParam, lParam);
      RelayoutOnSize();
      return result;
    }
    default: break;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

bool CDlgVedioAlarm::Notify(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  if (msg.type == L"click") {
    if (name == L"BtnClose") {
      OnCloseClick();
      return true;
    }
    // Any other button yields 0 and falls through to the toolkit's own handling at the end.
    const UINT command = name == L"BtnMax" ? SC_MAXIMIZE : name == L"BtnRestore" ? SC_RESTORE : name == L"BtnMin" ? SC_MINIMIZE : 0;
    if (command) {
      SendMessageW(GetHWND(), WM_SYSCOMMAND, command, 0);
      return true;
    }
  } else if (msg.type == L"timer" && msg.sender == layout_ && layout_) {
    if (msg.wParam != kAlarmStepTimer) return false;
    AlarmStep();
    return true;
  } else if (auto* cell = dynamic_cast<CAlarmWndUI*>(msg.sender)) {
    if (msg.type == L"VideoSelect") {
      Select(cell);
      return true;
    }
    if (msg.type == L"ExpandScreen") {
      // This has to be set before LayoutSingle, which returns at once without it.
      expandedCell_ = cell;
      LayoutSingle();
      cell->expanded = true;
      return true;
    }
    if (msg.type == L"CancelExpandScreen") {
      // LayoutGrid also resets the cell's expanded flag and expandedCell_.
      LayoutGrid(visibleCount_);
      return true;
    }
    if (msg.type == L"CancelFullScreen") {
      if (fullScreenCell_) fullScreenCell_->ExitFullScreen();
      fullScreenCell_ = nullptr;
      return true;
    }
  }
  return CAppWindow::Notify(msg);
}
