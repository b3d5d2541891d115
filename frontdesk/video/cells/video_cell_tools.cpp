/*
 * Gives video cells their shared menu handling, tool-window sizing and mouse and key handling.
 * Before a menu opens, CellMenuFactsOf gathers the cell's state from the player, device and login
 * services, and ShowCellMenu builds the popup from the resulting items. A chosen item comes back
 * by its control name to the Run... functions, each of which returns false for a name it does not
 * know, so a caller can try them in turn. The monitor list is shared state: the sub-menu shows its
 * entries, and the monitor functions change them. Services are fetched on each call and may be
 * null.
 */
#include "video/cells/video_cell_tools.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>

#include <algorithm>
#include <cstdio>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/demonstration_login.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/cells/video_cell_menu.h"

// The window's name picks its skin from layouts_, a table that ends at the entry with a null
// window. The table must therefore be set before the name attribute arrives, or no skin is chosen.
void CCellToolWndUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  CControlWndUI::SetAttribute(name, value);
  if (std::wstring(name) != L"name") return;
  for (const CellToolLayout* tool = layouts_; tool && tool->window; ++tool) {
    if (std::wstring(value) == tool->window) SetSkinXml(tool->layout);
  }
}

HWND CellMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

bool CellHasRight(int right) {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(right);
}

// The result points into the shared list, so changes made through it are seen by the next menu.
// Don't keep it across changes to the list.
MonitorEntry* MonitorByNumber(int number) {
  for (MonitorEntry& entry : MonitorList()) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

// Only entries in state 1 are released; one in state 2 keeps its window and state. The null test
// keeps a null argument from matching entries that have no window.
void FreeMonitorOf(HWND window) {
  for (MonitorEntry& entry : MonitorList()) {
    if (entry.window && entry.window == window && entry.state == 1) {
      entry.state = 0;
      entry.window = nullptr;
    }
  }
}

// Each item carries the monitor number as its tag, which RunMonitorMenuItem uses to find the entry
// again. The primary monitor is left out, and an item that is no menu element gets nothing.
void FillMonitorSubMenu(DirectUICore::CControlUI* item, int itemHeight) {
  auto* element = dynamic_cast<DirectUICore::CMenuElementUI*>(item);
  if (!element) return;
  for (const MonitorEntry& entry : MonitorList()) {
    if (entry.primary) continue;
    std::wstring text = LangFormat("STRING_SOME_SCREEN_VDP", entry.number) + L" ";
    if (entry.state == 2) {
      element->AddSubItem(L"menu_monitor_full", text + LangText("STRING_FULL_SCREENED_VDP"), itemHeight, entry.number);
    } else if (entry.state == 0) {
      element->AddSubItem(L"menu_monitor", text + LangText("STRING_AVAILABLE_VDP"), itemHeight, entry.number);
    } else {
      // Any state other than 0 or 2 counts as taken, and the item then opens a further level to
      // replace or close what is shown there.
      DirectUICore::CMenuElementUI* taken =
          element->AddSubItem(L"menu_monitor_token", text + LangText("STRING_TOKEN_VDP"), itemHeight, entry.number);
      taken->AddSubItem(L"menu_change_screen", LangText("STRING_REPLACE_SCREEN_VDP"), itemHeight, entry.number);
      taken->AddSubItem(L"menu_close_screen", LangText("STRING_CLOSE_SCREEN_VDP"), itemHeight, entry.number);
    }
  }
}

// Hours are not wrapped at a day: 3725 seconds give 01:02:05, and 360000 give 100:00:00.
std::wstring CellClockText(int seconds) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// True means the name was recognised, not that a recording started or stopped. If another window
// is recording, the click is swallowed and that recording goes on.
bool RunRecordMenuItem(const std::wstring& name, HWND window, const std::function<void()>& startRecording) {
  if (name != L"menu_video_record") return false;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return true;
  HWND recording = player->GetRecordMp4Wnd();
  if (recording == window) {
    // The player module stops the one recording it runs.
    player->StopRecordMp4(reinterpret_cast<void*>(1));
  } else if (!recording) {
    startRecording();
  }
  return true;
}

// The casts to short keep the sign. On a monitor left of the primary one x can be negative: 0xFFF6
// must become -10, not 65526.
POINT CellPointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool PointOnShownWindow(HWND window, POINT screen) {
  RECT rc{};
  return window && IsWindowVisible(window) && GetWindowRect(window, &rc) && PtInRect(&rc, screen);
}

bool PointOnCellTool(DirectUICore::CControlUI* tool, POINT screen) {
  auto* native = dynamic_cast<DirectUICore::CControlWndUI*>(tool);
  return native && PointOnShownWindow(native->GetHWND(), screen);
}

// Returns true for each name it knows, even when the cell's state or a missing service leaves
// nothing to do. Pause, sound and rate need a live record; snapshot and create-event are passed to
// the main window.
bool RunCommonCellMenuItem(const std::wstring& name, HWND window, const PlayWndInfo& record) {
  constexpr int kAudioFunction = 5;
  constexpr int kCreateEventRight = 30;
  HubletQzSdk* player = GetQzSdkPtr();
  const bool live = record.emState == em_RVC;
  if (name == L"menu_play_pause") {
    if (live && player) player->SetPausePlay(window, player->GetPausePlay(window) == 0, 0);
  } else if (name == L"menu_change_sound") {
    if (!live || !player) return true;
    if (player->CheckDeviceFunction(kAudioFunction, window)) {
      player->SetMuteSpeaker(window, player->GetMuteSpeaker(window) == 0);
    } else {
      ShowNotifyMsg(LangText("STRING_DEV_NO_SUP_AUDIO_VCP"), CellMainWindow());
    }
  } else if (name == L"menu_snap_shot") {
    // A recording is taken as a live picture is: the main window checks the
    // play and the right and says why when it takes nothing.
    if (CellMainWindow()) SendMessageW(CellMainWindow(), WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(window), 0);
  } else if (name == L"menu_create_event") {
    if (record.hWnd == 0) return true;
    if (!CellHasRight(kCreateEventRight)) {
      ShowNotifyMsg(LangText("STRING_EVENT_RIGHT_TIP_VEP"), CellMainWindow());
    } else if (CellMainWindow()) {
      // The snapshot request for a new event opens the create-event flow.
      SendMessageW(CellMainWindow(), WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(window), 1);
    }
  } else if (name == L"menu_change_rate") {
    HubletDevice* device = GetDevicePtr();
    if (!live || !device || !player) return true;
    // The choice mirrors the menu text: a record at rate 1000 is set to type 0, any other to 1.
    // The type is set before the restart, so the new play begins after the change.
    device->SetDeviceRateType(record.achDeviceSn, record.nRate == 1000 ? 0 : 1);
    player->ReStartPlay(window, 0);
  } else if (name == L"menu_full_play" || name == L"menu_actual_play") {
    // CellMenuFactsOf reads the ratio back, and the menu offers menu_full_play when it is 1, so
    // the two items alternate.
    if (player) player->SetWindowRatio(window, name == L"menu_full_play" ? 0 : 1);
  } else {
    return false;
  }
  return true;
}

bool RunMonitorMenuItem(const std::wstring& name, int number, const std::function<void(int)>& moveToMonitor) {
  MonitorEntry* entry = MonitorByNumber(number);
  if (name == L"menu_monitor") {
    if (entry && entry->state == 0) moveToMonitor(number);
  } else if (name == L"menu_change_screen") {
    if (!entry || entry->state != 1 || !entry->window) return true;
    // SendMessageW returns only after the old window has handled the refresh, so that window has
    // reacted before the monitor is marked free and passed to moveToMonitor.
    SendMessageW(entry->window, WM_UI_CELL_REFRESH, 0, 0);
    entry->state = 0;
    moveToMonitor(number);
  } else if (name == L"menu_close_screen") {
    if (!entry || !entry->window) return true;
    SendMessageW(entry->window, WM_UI_CELL_REFRESH, 0, 0);
    entry->state = 0;
    entry->window = nullptr;
  } else {
    return false;
  }
  return true;
}

// A caller that passes liftItself handles entering full screen alone, and the cell flag is not
// touched here. Otherwise the flag changes before the message goes out: entering and leaving send
// the same message and wParam, so only the flag tells them apart.
bool RunFullScreenMenuItem(const std::wstring& name, const CellFullScreenFlags& flags,
                           const std::function<void()>& liftItself) {
  HWND main = CellMainWindow();
  if (name == L"menu_full") {
    if (liftItself) {
      liftItself();
    } else if (!*flags.cellFullScreen) {
      *flags.cellFullScreen = 1;
      if (main) SendMessageW(main, WM_UI_CELL_FULLSCREEN, flags.fullScreenWParam, 0);
    }
  } else if (name == L"menu_exit_fullscreen") {
    // Page full screen is tested first and is left by the double-click route, without changing the
    // cell's own flag.
    if (flags.pageFullScreen) {
      if (main) SendMessageW(main, WM_UI_CELL_DBLCLICK, 0, 0);
    } else if (*flags.cellFullScreen) {
      *flags.cellFullScreen = 0;
      if (main) SendMessageW(main, WM_UI_CELL_FULLSCREEN, flags.fullScreenWParam, 0);
    }
  } else {
    return false;
  }
  return true;
}

// A missing service leaves its facts at false or 0, so the menu can still be built. The monitor
// count includes the primary one, which is why a count of 1 hides the multi-screen item.
CellMenuFacts CellMenuFactsOf(HWND window, const PlayWndInfo& record, bool fullScreen, bool windowScale) {
  constexpr int kRecordRight = 14;
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  HubletLogin* login = GetLoginPtr();
  CellMenuFacts facts;
  facts.playState = record.emState;
  facts.virtualDevice = record.nShareFlag != 0;
  facts.paused = player && player->GetPausePlay(window) != 0;
  facts.muted = player && player->GetMuteSpeaker(window) != 0;
  facts.rightRecord = CellHasRight(kRecordRight);
  facts.positionKnown = record.nPosition != 0;
  HWND recording = player ? player->GetRecordMp4Wnd() : nullptr;
  // The test for a non-null handle stops a null window from passing as the recording one when
  // nothing records.
  facts.thisRecords = recording && recording == window;
  facts.anotherRecords = recording && recording != window;
  facts.experience = IsDemonstrationLogin();
  facts.eventSwitch = player && player->GetAuthoritySwitch(4) != 0 && login && login->GetCompanyKind() != 1;
  facts.gb28181 = record.nDeviceType == 28181;
  facts.rate = record.nRate;
  facts.fullScreen = fullScreen;
  facts.windowScale = windowScale;
  facts.keptRatio = device ? device->GetDeviceWndRatio(record.achDeviceSn) : 0;
  facts.monitorCount = static_cast<int32_t>(MonitorList().size());
  return facts;
}

// The cell's own controls win over those of its tools, and the tools are searched in the order
// given, so a name used twice yields the first match. Null tools are skipped.
DirectUICore::CControlUI* FindCellControl(const DirectUICore::CControlWndUI& cell,
                                          std::initializer_list<DirectUICore::CControlUI*> tools, const wchar_t* name) {
  if (DirectUICore::CControlUI* own = cell.FindWindowControl(name)) return own;
  for (DirectUICore::CControlUI* tool : tools) {
    auto* window = dynamic_cast<DirectUICore::CControlWndUI*>(tool);
    if (!window) continue;
    if (DirectUICore::CControlUI* found = window->FindWindowControl(name)) return found;
  }
  return nullptr;
}

void ShowCellTool(DirectUICore::CControlUI* tool, bool show) {
  if (tool && tool->IsVisible() != show) tool->SetVisible(show);
}

void FitCellCaption(DirectUICore::CControlUI& window, DirectUICore::CLabelUI& name, int cellWidth) {
  constexpr int kCaptionMargin = 16;
  const UINT style = name.GetTextStyle() | vexgfx::DT_PATH_ELLIPSIS;
  if (name.GetTextStyle() != style) name.SetTextStyle(style);
  // Without a manager there is no font to measure with, so the width stays as it was.
  DirectUICore::CPaintManagerUI* manager = name.GetManager();
  if (!manager) return;
  const vexgfx::Rect text =
      vexgfx::MeasureTextLine(vexbase::WideToUtf8(name.GetText()), manager->GetFont(name.GetFont()));
  // The cell's width is the upper limit and the margin the lower one. Text 100 wide gives 116, but
  // only 90 in a cell 90 wide, where the ellipsis style shortens it.
  const int width = std::max(kCaptionMargin, std::min(text.Width() + kCaptionMargin, cellWidth));
  if (window.GetFixedWidth() != width) window.SetFixedWidth(width);
}

void ShowCellWaitStrip(HWND cell, DirectUICore::CControlUI* strip, DirectUICore::CLabelUI* label,
                       const std::wstring& text) {
  if (!strip || !label) return;
  constexpr int kStripMargin = 16;
  constexpr int kCellBorders = 8;
  label->SetText(text);
  // The tooltip holds the whole text, since the strip may be too narrow for it.
  label->SetToolTip(text);
  RECT rc{};
  GetWindowRect(cell, &rc);
  int wanted = kStripMargin;
  if (DirectUICore::CPaintManagerUI* manager = label->GetManager()) {
    wanted += vexgfx::MeasureTextLine(vexbase::WideToUtf8(text), manager->GetFont(-1)).Width();
  }
  // Text 200 wide wants 216, but a cell 180 wide allows 172 after its borders. The outer maximum
  // keeps a tiny cell from producing a negative width.
  const int width = std::max(kStripMargin, std::min(wanted, static_cast<int>(rc.right - rc.left) - kCellBorders));
  if (strip->GetFixedWidth() != width) strip->SetFixedWidth(width);
  ShowCellTool(strip, true);
}

// The right and bottom edges are outside, so a point on the border of two adjoining cells belongs
// to just one.
bool CellCursorInside(HWND cell, POINT screen) {
  RECT rc{};
  GetWindowRect(cell, &rc);
  return screen.x >= rc.left && screen.x < rc.right && screen.y >= rc.top && screen.y < rc.bottom;
}

// Wheel messages carry screen coordinates, unlike other mouse messages, so the point is tested as
// it is and converted to client coordinates only for the player. False leaves the wheel to the
// caller.
bool ZoomCellOnWheel(HWND cell, bool zoomMode, WPARAM wParam, LPARAM lParam) {
  const POINT screen = CellPointOf(lParam);
  if (!zoomMode || !CellCursorInside(cell, screen)) return false;
  POINT client = screen;
  ScreenToClient(cell, &client);
  // The high word is the signed wheel delta; without the cast a backward turn would read as
  // positive.
  const float scale = static_cast<short>(HIWORD(wParam)) > 0 ? 4.0f : 3.0f;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SetWindowScale(cell, client.x, client.y, scale);
  return true;
}

// Escape takes the same route as a double click. Space is forwarded only while playing, with the
// message the caller chose.
void ForwardCellKey(WPARAM key, bool playing, UINT closedMessage) {
  HWND main = CellMainWindow();
  if (!main) return;
  if (key == VK_ESCAPE) SendMessageW(main, WM_UI_CELL_DBLCLICK, 0, 0);
  if (key == VK_SPACE && playing) SendMessageW(main, closedMessage, 0, 0);
}

POINT ScreenPointOf(HWND window, LPARAM lParam) {
  POINT screen = CellPointOf(lParam);
  ClientToScreen(window, &screen);
  return screen;
}

// Items and sub-menus are added before ShowAt, so the menu appears complete. Only a menu whose
// window could not be created is deleted here.
void ShowCellMenu(HWND cell, DirectUICore::CPaintManagerUI& manager, const std::vector<CellMenuItem>& items,
                  int itemHeight, DWORD alignment, POINT click) {
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", &manager);
  if (!menu->CreateMenu(cell)) {
    delete menu;
    return;
  }
  for (const CellMenuItem& item : items) {
    DirectUICore::CMenuElementUI* element =
        menu->AddItem(vexbase::Utf8ToWide(item.name), LangText(item.textKey.c_str()), itemHeight);
    if (item.subMenu) FillMonitorSubMenu(element, itemHeight);
  }
  menu->ShowAt(click, alignment);
}
