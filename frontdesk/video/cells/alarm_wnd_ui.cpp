/*
 * Translates mouse, key and menu events of an alarm cell into requests. Selecting, enlarging and
 * leaving full screen are sent as notifications through the paint manager, and the cell's flags
 * change only when SetSelected, EnterFullScreen, ExitFullScreen or outside code sets them. Pause,
 * mute and stop go straight to the player, addressed by the cell's window handle. What the toolbar
 * and the menu offer depends on the play record, which is read afresh at each event.
 */
#include "video/cells/alarm_wnd_ui.h"

#include <hublet/hublet.h>
#include <vexor/directui/menu.h>

#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/cells/video_cell_tools.h"

namespace {

constexpr int kAlarmMenuItemHeight = 32;
constexpr int kAlarmAudioFunction = 5;
constexpr const wchar_t* kAlarmCellGreyBorder = L"bordersize=\"2\" bordercolor=\"#FFD7D7D7\"";
constexpr const wchar_t* kAlarmCellOrangeBorder = L"bordersize=\"2\" bordercolor=\"#FFF9911B\"";

}  // namespace

CAlarmWndUI::CAlarmWndUI() { SetSkinXml(L"Interview_Alarm/VIDEO_ALARM_ITEM.xml"); }

void CAlarmWndUI::InitWindow() {
  CVideoWndImp::InitWindow();
  // Looked up once, after the base has set up the window; the toolbar methods accept a null result
  // and then do nothing.
  closeWnd_ = FindWindowControl(L"BtnWnd");
  ShowToolbar(false);
}

void CAlarmWndUI::SetSelected(bool on) {
  // Attributes are applied on a change only. Since `selected` starts false, a first
  // SetSelected(false) leaves the border as the skin drew it.
  if (selected == on) return;
  selected = on;
  ApplyAttributeList(on ? kAlarmCellOrangeBorder : kAlarmCellGreyBorder);
}

void CAlarmWndUI::ShowToolbar(bool show) {
  if (closeWnd_ && closeWnd_->IsVisible() != show) closeWnd_->SetVisible(show);
}

bool CAlarmWndUI::ToolbarShown() const { return closeWnd_ && closeWnd_->IsVisible(); }

void CAlarmWndUI::ShowPlayState(const PlayWndInfo& record, int code) {
  CVideoWndImp::ShowPlayState(record, code);
  // Set after the base call, so that the loading text is the one that remains.
  if (code == kCellReplayLoading) SetTipText(LangText("STRING_VIDEO_STREAM_LOADING"));
}

// Both calls work in screen coordinates. The right and bottom edges are outside: a cell from 100
// to 300 contains x = 100 to 299.
bool CAlarmWndUI::CursorInside() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT rc{};
  GetWindowRect(GetHWND(), &rc);
  return cursor.x >= rc.left && cursor.x < rc.right && cursor.y >= rc.top && cursor.y < rc.bottom;
}

void CAlarmWndUI::SendToDialog(LPCWSTR type) {
  if (GetManager()) GetManager()->SendNotify(this, type);
}

LRESULT CAlarmWndUI::OnLButtonDown(UINT, WPARAM, LPARAM lParam, bool& handled) {
  // The toolkit also sees the press: it clicks the close button.
  handled = false;
  // Only asks for the selection; `selected` stays false until SetSelected is called, so further
  // presses ask again.
  if (!selected) SendToDialog(L"VideoSelect");
  pressed_ = true;
  pressPoint_ = CellPointOf(lParam);
  return 0;
}

LRESULT CAlarmWndUI::OnLButtonUp(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  pressed_ = false;
  return 0;
}

LRESULT CAlarmWndUI::OnRButtonDown(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  if (!selected) SendToDialog(L"VideoSelect");
  return 0;
}

LRESULT CAlarmWndUI::OnRButtonUp(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = false;
  ShowContextMenu(ScreenPointOf(GetHWND(), lParam));
  return 0;
}

void CAlarmWndUI::OnMouseMove() {
  // The window system here sends WM_MOUSELEAVE to every window the mouse
  // left; the flag only tells that the cell has seen the mouse.
  tracking_ = true;
  // In full screen the toolbar stays hidden wherever the mouse goes.
  if (fullScreen) return;
  const PlayWndInfo record = PlayRecord();
  if ((record.emState == em_RVC || record.emState == em_Playback) && CursorInside()) ShowToolbar(true);
}

void CAlarmWndUI::OnMouseLeave() {
  tracking_ = false;
  // A leave message that arrives while the cursor is still within the cell's rectangle must not
  // hide the close button under it.
  if (!CursorInside()) ShowToolbar(false);
}

void CAlarmWndUI::OnDoubleClick() {
  // Full screen is tested first because `expanded` may be set at the same time; such a cell leaves
  // full screen first.
  if (fullScreen) SendToDialog(L"CancelFullScreen");
  else if (expanded) SendToDialog(L"CancelExpandScreen");
  else SendToDialog(L"ExpandScreen");
}

LRESULT CAlarmWndUI::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Moves and leaves still go on to the base class, while a double click and Escape end here.
    case WM_MOUSEMOVE: OnMouseMove(); break;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick();
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        if (HWND main = CellMainWindow()) SendMessageW(main, WM_UI_CELL_DBLCLICK, 0, 0);
        return 0;
      }
      break;
    default: break;
  }
  return CVideoWndImp::HandleMessage(msg, wParam, lParam);
}

int CAlarmWndUI::GetMonitorCount() { return static_cast<int>(MonitorList().size()); }

void CAlarmWndUI::ShowContextMenu(POINT click) {
  const PlayWndInfo record = PlayRecord();
  // Together with the check below, only a full-screen cell in em_Playback with rate 0 gets a menu:
  // an em_RVC cell passes here but returns there, and a playback cell in the grid returns here.
  if (!(fullScreen || record.emState == em_RVC) || !CellCursorInside(GetHWND(), click)) return;
  if (fullScreen) DirectUICore::CMenuWnd::CloseCurrent();
  // Only an ordinary playback has items; no empty menu is shown.
  if (record.emState != em_Playback || record.nRate != 0) return;
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", &GetWindowManager());
  // A menu whose window was not created is deleted here; once created it is left to live beyond
  // this method.
  if (!menu->CreateMenu(GetHWND())) {
    delete menu;
    return;
  }
  // The labels name what a click will do, not the present state: a paused cell offers
  // STRING_PLAY_VDP.
  menu->AddItem(L"menu_play_pause", LangText(record.nPaused ? "STRING_PLAY_VDP" : "STRING_PAUSE_VDP"),
                kAlarmMenuItemHeight);
  menu->AddItem(L"menu_change_sound", LangText(record.nMute ? "STRING_OPEN_VOLUMN_VDP" : "STRING_SPEAK_VDP"),
                kAlarmMenuItemHeight);
  if (GetMonitorCount() != 1)
    FillMonitorSubMenu(menu->AddItem(L"menu_more_screen", LangText("STRING_MULI_SCREEN_VDP"), kAlarmMenuItemHeight),
                       kAlarmMenuItemHeight);
  menu->ShowAt(click);
}

void CAlarmWndUI::OnMenuItem(const std::wstring& name) {
  HubletQzSdk* player = GetQzSdkPtr();
  const PlayWndInfo record = PlayRecord();
  // The record is read again because playback may have ended while the menu was open.
  if (!player || record.emState != em_Playback) return;
  HWND window = GetHWND();
  if (name == L"menu_play_pause") {
    // Passes the opposite of the present state: with nPaused 0 the argument is true and playback
    // pauses.
    player->SetPausePlay(window, record.nPaused == 0, 0);
  } else if (name == L"menu_change_sound") {
    if (player->CheckDeviceFunction(kAlarmAudioFunction, window))
      player->SetMuteSpeaker(window, record.nMute == 0);
    else
      ShowNotifyMsg(LangText("STRING_DEV_NO_SUP_AUDIO_VCP"), window);
  }
}

void CAlarmWndUI::EnterFullScreen(HMONITOR monitor) {
  // Taken before the cell is detached, while its rectangle is still the one in the grid.
  GetWindowRect(GetHWND(), &savedRect_);
  fullScreen = true;
  ShowToolbar(false);
  DetachToMonitor(monitor);
}

void CAlarmWndUI::ExitFullScreen() {
  fullScreen = false;
  if (IsDetached()) Reattach();
}

bool CAlarmWndUI::Notify(DirectUICore::TNotifyUI& msg) {
  // The name is read from the sender, so a notification without one goes to the base at once.
  if (!msg.sender) return CVideoWndImp::Notify(msg);
  const std::wstring name = msg.sender->GetName();
  if (msg.type == L"click" && name == L"BtnVideoClose") {
    if (HubletQzSdk* player = GetQzSdkPtr()) player->StopAlartPlayer(GetHWND());
    ShowToolbar(false);
    return true;
  }
  // Other menu items, such as those of the monitor submenu, are left to the base class.
  if (msg.type == L"itemclick" && (name == L"menu_play_pause" || name == L"menu_change_sound")) {
    OnMenuItem(name);
    return true;
  }
  return CVideoWndImp::Notify(msg);
}
