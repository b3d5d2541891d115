/*
 * Runs a window of video cells for scan records, shown singly or two by two, with a search box and
 * playback buttons. One dialog object is made on demand; closing stops the cells and hides the
 * window, and a new object replaces it only once the window is really gone. Init pairs each cell
 * with its scale and box and enters the cell windows in the shared ScanCodePlayWnds list, which
 * stopping and the serial bookkeeping walk. currentIndex_ holds the selected cell and screenMode_
 * the view; the layout, the pause button and the choice of a cell work from them.
 */
#include "cash/scan_code/scan_code_over_play_dlg.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "cash/scan_code/scan_scale_ui.h"
#include "cash/scan_code/scan_wnd_ui.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pickers/picker_search.h"
#include "base/helpers/text_convert.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Owns the dialog. GetScanCodePlayDlg creates and replaces it, ReleaseScanCodePlayDlg deletes it,
// and the destructor clears the pointer if it still refers to that object.
CScanCodeOverPlayDlg* gScanPlayDlg = nullptr;

constexpr const char* kScanSearchPlaceholder = "STRING_SCAN_SEARCH_TIP";
// The history menu's items, which the menu makes.
constexpr const wchar_t* kScanHistoryItem = L"CommodityId";

// Lets CreateControl match class names in any letter case; null becomes an empty name that matches
// nothing.
std::wstring ScanPlayLower(LPCWSTR text) {
  std::wstring lower = text ? text : L"";
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower;
}

// The piece of BTN_SCREEN_CHANGE.png for a screen mode: 65 pixels a
// piece, two pieces (chooser hidden, shown) a mode; none for a mode that
// has no piece.
std::wstring ScanScreenButtonImage(int mode, bool chooserShown) {
  static constexpr int kModes[] = {1, 4, 9, 16, 25};
  for (int k = 0; k < 5; ++k) {
    if (kModes[k] != mode) continue;
    // Mode 4 is at k = 1, so with the chooser shown x is 130 + 65 = 195 and the piece runs from
    // 195 to 260.
    const int x = 130 * k + (chooserShown ? 65 : 0);
    return L"file='BTN_SCREEN_CHANGE.png' source='" + std::to_wstring(x) + L",0," + std::to_wstring(x + 65) + L",65'";
  }
  return std::wstring();
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CScanCodeOverPlayDlg, DirectUICore::CNotifyUIImpl)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnTitleClose)
UI_ON_NOTIFY(L"click", L"BtnScanSearch", OnSearchButton)
UI_ON_NOTIFY(L"click", L"BtnChangeSCreen", OnChangeScreen)
UI_ON_NOTIFY(L"click", L"BtnOneScreen", OnOneScreenButton)
UI_ON_NOTIFY(L"click", L"BtnFourScreen", OnFourScreenButton)
UI_ON_NOTIFY(L"click", L"BtnPlay", OnPlayButton)
UI_ON_NOTIFY(L"click", L"BtnStopAll", OnStopAllButton)
UI_ON_NOTIFY(L"click", L"BtnShowOverlayInfo", OnOverlayInfoButton)
UI_ON_NOTIFY(L"setfocus", L"EditCommodityId", OnSearchEditFocus)
UI_ON_NOTIFY(L"killfocus", L"EditCommodityId", OnSearchEditBlur)
UI_ON_NOTIFY(L"itemclick", kScanHistoryItem, OnHistoryItem)
UI_ON_MESSAGE(WM_UI_PLAY_START_RESULT, OnPlayStartResult)
UI_ON_MESSAGE(WM_UI_OVERLAY_PICTURE, OnOverlayPicture)
UI_ON_MESSAGE(WM_UI_PLAY_FAILED, OnPlayFailed)
UI_ON_MESSAGE(WM_UI_SCAN_REPLAY_TIME, OnScanDetail)
UI_ON_MESSAGE(WM_UI_PLAYER_LOADING, OnPlayerLoading)
UI_ON_MESSAGE(WM_UI_NETWORK_DATA_FAILED, OnNetworkDataFailed)
UI_ON_MESSAGE(WM_UI_PLAYER_LOADED, OnPlayerLoaded)
UI_ON_MESSAGE(WM_UI_PAUSE_STATE, OnPauseState)
UI_END_EVENT_TABLE()

CScanCodeOverPlayDlg::CScanCodeOverPlayDlg()
    : CAppWindow(kLayout, 255, false), records_(std::make_shared<std::vector<ScanCodeRecord>>()) {}

CScanCodeOverPlayDlg::~CScanCodeOverPlayDlg() {
  if (gScanPlayDlg == this) gScanPlayDlg = nullptr;
}

DirectUICore::CControlUI* CScanCodeOverPlayDlg::CreateControl(LPCWSTR className) {
  const std::wstring name = ScanPlayLower(className);
  if (name == L"scanvideownd") return new CScanWndUI();
  if (name == L"scanscale") {
    // The scale starts without a video window and with a box width of 0.
    auto* scale = new CScanScaleUI();
    scale->BindVideoWindow(nullptr);
    scale->SetBoxWidth(0);
    return scale;
  }
  return nullptr;
}

void CScanCodeOverPlayDlg::Init() {
  videoLayout_ = dynamic_cast<DirectUICore::CTileLayoutUI*>(FindControl(L"VideoLayout"));
  deviceContainer_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"DeviceContainer"));
  screenContainer_ = FindControl(L"ScreenContainer");
  ScanCodePlayWnds* list = ScanCodePlayWnds::GetInstance();
  // The list is shared and outlives this window, so entries of a former window are dropped before
  // the new cells are entered.
  list->keys.clear();
  list->windows.clear();
  for (int i = 0; i < kScanPlayCellCount; ++i) {
    const std::wstring n = std::to_wstring(i);
    auto* cell = dynamic_cast<CScanWndUI*>(FindControl(L"videoWnd" + n));
    auto* scale = dynamic_cast<CScanScaleUI*>(FindControl(L"scaleScan" + n));
    cells_[static_cast<size_t>(i)] = cell;
    scales_[static_cast<size_t>(i)] = scale;
    boxes_[static_cast<size_t>(i)] = FindControl(L"cellBox" + n);
    if (scale) scale->SetWindowNumber(i);
    // A cell missing from the layout leaves a null in cells_ and no entry in the shared list.
    // Positions in the two can therefore differ, and the list has to be searched by window.
    if (!cell) continue;
    cell->scale = scale;
    // keys and windows are filled together and cleared together, so the same position in both
    // means the same cell.
    list->keys.push_back(VexHandleValue(cell->GetHWND()));
    list->windows.push_back(ScanCodePlayWnds::PlayWindow{cell->GetHWND(), std::string()});
  }
  currentIndex_ = 0;
  if (CScanWndUI* first = cells_[0]) {
    first->SetVisible(true);
    first->SetSelected(true);
    if (first->scale) first->scale->SetSelected(true);
  }
  // Needs the arrays filled above; it also records the four-cell button as the active one, which
  // later resizes rely on.
  FourScreen();
  if (AppContext* context = GetAppContext()) context->hScanCodePlayDlg = GetHWND();
}

void CScanCodeOverPlayDlg::Present(bool activate) {
  if (!GetHWND()) return;
  // Closing clears this handle while the window lives on, so it is set again each time the window
  // is shown.
  if (AppContext* context = GetAppContext()) context->hScanCodePlayDlg = GetHWND();
  ShowWindow(true, activate);
  if (activate) SetForegroundWindow(GetHWND());
}

CScanWndUI* CScanCodeOverPlayDlg::CellOf(HWND window) const {
  // Without this check, a null handle would match a cell that has no window of its own.
  if (!window) return nullptr;
  for (CScanWndUI* cell : cells_) {
    if (cell && cell->GetHWND() == window) return cell;
  }
  return nullptr;
}

bool CScanCodeOverPlayDlg::HasPlayRecord(CScanWndUI* cell) const {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return false;
  // Starts zeroed, so if the player fills in nothing the cell counts as free.
  PlayWndInfo record{};
  player->GetHwndPlayState(cell->GetHWND(), &record);
  return record.hWnd != 0;
}

// An index out of range or without a cell changes nothing, so currentIndex_ stays a valid position
// in the arrays.
void CScanCodeOverPlayDlg::SelectCell(int index) {
  if (index < 0 || index >= kScanPlayCellCount || !cells_[static_cast<size_t>(index)]) return;
  CScanWndUI* previous = cells_[static_cast<size_t>(currentIndex_)];
  CScanWndUI* next = cells_[static_cast<size_t>(index)];
  // Selecting the current cell again skips this block, so its speaker state is left alone.
  if (previous && previous != next) {
    previous->SetSelected(false);
    if (previous->scale) previous->scale->SetSelected(false);
    if (HubletQzSdk* player = GetQzSdkPtr()) player->NotifySpeakerState(previous->GetHWND(), 0);
  }
  next->SetSelected(true);
  if (next->scale) next->scale->SetSelected(true);
  currentIndex_ = index;
}

// Picks the cell for the next playback and selects it. In the four-cell view a busy current cell
// gives way to the first free one: with 0 and 1 busy and 1 current, it picks 2. If all are busy,
// or a single cell is shown, the current one is reused. The result is null if the layout lacks
// that cell.
CScanWndUI* CScanCodeOverPlayDlg::ChooseCell() {
  int chosen = currentIndex_;
  if (screenMode_ == 4 && HasPlayRecord(cells_[static_cast<size_t>(currentIndex_)])) {
    for (int i = 0; i < kScanPlayCellCount; ++i) {
      if (cells_[static_cast<size_t>(i)] && !HasPlayRecord(cells_[static_cast<size_t>(i)])) {
        chosen = i;
        break;
      }
    }
  }
  SelectCell(chosen);
  return cells_[static_cast<size_t>(chosen)];
}

void CScanCodeOverPlayDlg::OneScreen() {
  screenMode_ = 1;
  DirectUICore::CControlUI* button = FindControl(L"BtnOneScreen");
  // The active view's button is disabled and the former one enabled again. lastScreenButton_ is
  // also what ApplyScreenMode goes by.
  if (lastScreenButton_ && lastScreenButton_ != button) lastScreenButton_->SetEnabled(true);
  if (button) button->SetEnabled(false);
  lastScreenButton_ = button;
  if (videoLayout_) videoLayout_->SetColumns(1);
  const int height = videoLayout_ ? videoLayout_->GetHeight() : 0;
  for (int i = 0; i < kScanPlayCellCount; ++i) {
    DirectUICore::CControlUI* box = boxes_[static_cast<size_t>(i)];
    CScanWndUI* cell = cells_[static_cast<size_t>(i)];
    const bool current = i == currentIndex_;
    if (box) {
      box->SetVisible(current);
      // The single visible box takes the full height. A height of 0 means the area has no size
      // yet, so the box keeps its own.
      if (current && height > 0) box->SetFixedHeight(height);
    }
    if (cell && !current) cell->UpdateTip(false, true);
  }
  if (videoLayout_) videoLayout_->NeedUpdate();
  UpdateScreenButton();
}

void CScanCodeOverPlayDlg::FourScreen() {
  screenMode_ = 4;
  // The check box is read again here, so this view's tips follow its present state, including when
  // Init first calls it.
  if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnShowOverlayInfo")))
    overlayInfo_ = box->GetCheck() ? 1 : 0;
  DirectUICore::CControlUI* button = FindControl(L"BtnFourScreen");
  if (lastScreenButton_ && lastScreenButton_ != button) lastScreenButton_->SetEnabled(true);
  if (button) button->SetEnabled(false);
  lastScreenButton_ = button;
  if (videoLayout_) videoLayout_->SetColumns(2);
  // Two rows share the height left after one gap: 610 with a padding of 10 gives 300 each.
  const int height = videoLayout_ ? (videoLayout_->GetHeight() - videoLayout_->GetChildPadding()) / 2 : 0;
  for (int i = 0; i < kScanPlayCellCount; ++i) {
    if (DirectUICore::CControlUI* box = boxes_[static_cast<size_t>(i)]) {
      box->SetVisible(true);
      if (height > 0) box->SetFixedHeight(height);
    }
    if (CScanWndUI* cell = cells_[static_cast<size_t>(i)]) cell->SetTipsEnabled(overlayInfo_ != 0);
  }
  if (videoLayout_) videoLayout_->NeedUpdate();
  UpdateScreenButton();
}

// Repeats the current view so the boxes are measured anew. The button's name decides, so nothing
// happens before a view's button has been recorded.
void CScanCodeOverPlayDlg::ApplyScreenMode() {
  if (lastScreenButton_ && lastScreenButton_->GetName() == L"BtnOneScreen") OneScreen();
  else if (lastScreenButton_ && lastScreenButton_->GetName() == L"BtnFourScreen") FourScreen();
}

void CScanCodeOverPlayDlg::UpdateScreenButton() {
  DirectUICore::CControlUI* button = FindControl(L"BtnChangeSCreen");
  const std::wstring image = ScanScreenButtonImage(screenMode_, screenContainer_ && screenContainer_->IsVisible());
  // With no piece for the mode, the button keeps its present picture.
  if (button && !image.empty()) button->SetBkImage(image);
}

void CScanCodeOverPlayDlg::ClearCellLabels() {
  for (CScanWndUI* cell : cells_) {
    if (!cell) continue;
    if (DirectUICore::CControlUI* label = cell->FindWindowControl(L"TipText")) {
      label->SetText(L"");
      label->SetVisible(false);
    }
  }
}

// Stops the players through the shared list, then updates the tips through the cells.
void CScanCodeOverPlayDlg::StopAll() {
  if (HubletQzSdk* player = GetQzSdkPtr()) {
    for (const ScanCodePlayWnds::PlayWindow& play : ScanCodePlayWnds::GetInstance()->windows)
      player->StopAlartPlayer(play.window);
  }
  for (CScanWndUI* cell : cells_) {
    if (cell) cell->UpdateTip(false, true);
  }
}

void CScanCodeOverPlayDlg::StopCellsAndClean() {
  StopAll();
  // The serials are cleared later, when this timer reaches Notify; until then the scales and the
  // list keep them.
  if (videoLayout_) pm_.SetTimer(videoLayout_, kScanPlayCleanTimer, kScanPlayCleanMs);
}

// A window that is not in the list changes nothing.
void CScanCodeOverPlayDlg::SetSerialOfWindow(HWND window, const std::string& serial) {
  for (ScanCodePlayWnds::PlayWindow& play : ScanCodePlayWnds::GetInstance()->windows) {
    if (play.window == window) play.deviceSn = serial;
  }
}

void CScanCodeOverPlayDlg::OnPlayClick() {
  CScanWndUI* cell = cells_[static_cast<size_t>(currentIndex_)];
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return;
  // A cell with nothing playing gets a notice, and no pause request is sent for it.
  if (!HasPlayRecord(cell)) {
    ShowNotifyMsg(LangText("STRING_SEL_NO_RT_WND_VCP"), GetHWND());
    return;
  }
  const bool paused = player->GetPausePlay(cell->GetHWND()) != 0;
  player->SetPausePlay(cell->GetHWND(), !paused, 0);
}

// Pause news can concern any cell, but the button speaks for the selected one, so other windows
// are ignored.
void CScanCodeOverPlayDlg::UpdatePauseButton(HWND window) {
  CScanWndUI* cell = cells_[static_cast<size_t>(currentIndex_)];
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player || !window || cell->GetHWND() != window) return;
  const bool paused = player->GetPausePlay(window) != 0;
  if (auto* play = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnPlay"))) {
    play->Selected(!paused, false);
    // The tip names what the next press does: play while paused, pause while playing.
    play->SetToolTip(LangText(paused ? "STRING_PLAY_VEP" : "STRING_PAUSE_VEP"));
  }
}

std::wstring CScanCodeOverPlayDlg::SearchText() const { return TrimmedText(FindControl(L"EditCommodityId")); }

// The placeholder and an empty box search for nothing.
void CScanCodeOverPlayDlg::OnSearchClick() {
  std::wstring typed = SearchText();
  if (typed.empty() || typed == LangText(kScanSearchPlaceholder)) return;
  // One byte more than the limit leaves room for the terminator, and the zero fill ends the text.
  char cut[kScanSearchTextMax + 1] = {};
  CStringToUtf8(typed, cut, static_cast<int>(sizeof(cut)));
  const std::string text = cut;
  // The comparison uses the cut text, so two long entries that agree up to the limit count as one.
  // Once the history is full, new texts are still searched for but not remembered.
  const bool known = std::find(history_.begin(), history_.end(), text) != history_.end();
  if (!known && history_.size() < static_cast<size_t>(kScanSearchHistoryMax)) history_.push_back(text);
  if (HubletMain* main = GetMainPtr()) main->ScanGetCommodityDetail(0, text.c_str());
}

void CScanCodeOverPlayDlg::OnSearchFocus() {
  DirectUICore::CControlUI* edit = FindControl(L"EditCommodityId");
  // Only the placeholder is cleared; text the user typed stays, and no menu opens over it.
  if (!edit || SearchText() != LangText(kScanSearchPlaceholder)) return;
  edit->SetText(L"");
  if (history_.empty()) return;
  auto* menu = new DirectUICore::CMenuWnd(kSearchMenuLayout, &pm_);
  if (!menu->CreateMenu(GetHWND())) {
    // Deleted here only because it never became a window; a menu that was created is not deleted
    // by this method.
    delete menu;
    return;
  }
  for (const std::string& text : history_) menu->AddItem(kScanHistoryItem, Utf8ToCString(text.c_str()), 25);
  const RECT& box = edit->GetPos();
  POINT anchor{box.left, box.bottom};
  // The edit's rectangle is relative to the window, and the menu opens at a screen position just
  // under it.
  ClientToScreen(GetHWND(), &anchor);
  menu->ShowAt(anchor);
}

// A hidden tip is placed again when it is next shown.
void CScanCodeOverPlayDlg::PlaceTips() {
  for (CScanWndUI* cell : cells_) {
    if (cell && cell->TipVisible()) cell->UpdateTip(true, false);
  }
}

LRESULT CScanCodeOverPlayDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOVE) PlaceTips();
  if (msg == WM_SIZE) {
    // The base class takes in the new size first. The layout is then updated, and only after that
    // does ApplyScreenMode measure the cell area; in another order the boxes would get the old
    // height.
    const LRESULT result = CAppWindow::HandleMessage(msg, wParam, lParam);
    // The cells' heights follow the cell area's new height.
    pm_.UpdateLayout();
    ApplyScreenMode();
    return result;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

bool CScanCodeOverPlayDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"VideoSelect" && msg.wParam == 1) {
    for (int i = 0; i < kScanPlayCellCount; ++i) {
      CScanWndUI* cell = cells_[static_cast<size_t>(i)];
      // A notice from the cell that is already selected matches nothing here and falls through to
      // false.
      if (!cell || msg.sender != cell || i == currentIndex_) continue;
      SelectCell(i);
      UpdatePauseButton(cell->GetHWND());
      return true;
    }
    return false;
  }
  // Device buttons are recognised by their class and user data, not by a control name, so one test
  // serves any number of them.
  if (msg.type == L"click" && msg.sender && std::wstring(msg.sender->GetClass()) == L"ButtonUI" &&
      msg.sender->GetUserData() == L"DeviceName") {
    OnDeviceButton(msg.sender);
    return true;
  }
  if (msg.type == L"scale_timechangedfinish") {
    OnSeek(static_cast<uint32_t>(msg.wParam), msg.lParam);
    return true;
  }
  if (msg.type == L"timer" && msg.sender == videoLayout_ && msg.wParam == kScanPlayCleanTimer) {
    // Stopped at its first tick, so each stop clears the serials once.
    pm_.KillTimer(videoLayout_, kScanPlayCleanTimer);
    for (CScanScaleUI* scale : scales_) {
      if (scale) scale->SetDeviceSn(std::string());
    }
    for (ScanCodePlayWnds::PlayWindow& play : ScanCodePlayWnds::GetInstance()->windows) play.deviceSn.clear();
    return true;
  }
  return CAppWindow::Notify(msg);
}

void CScanCodeOverPlayDlg::OnTitleClose(DirectUICore::TNotifyUI& msg) { OnClose(msg); }

// The toolkit's close ends in WM_CLOSE, which stops the cells.
void CScanCodeOverPlayDlg::OnClose(DirectUICore::TNotifyUI& msg) {
  // Puts the selection back on the first cell, so the window starts there when it is shown again.
  SelectCell(0);
  CAppWindow::OnClose(msg);
}

// Either way of closing stops every cell; the window stays (hidden) for
// the page to show again.
LRESULT CScanCodeOverPlayDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  StopCellsAndClean();
  // The handle is cleared only if it is still this window's, so another window's entry is left
  // alone.
  if (AppContext* context = GetAppContext(); context && context->hScanCodePlayDlg == GetHWND())
    context->hScanCodePlayDlg = nullptr;
  ::ShowWindow(GetHWND(), SW_HIDE);
  // The default handling of WM_CLOSE would destroy the window, which has to survive for the next
  // showing.
  handled = true;
  return 0;
}

void CScanCodeOverPlayDlg::OnFinalMessage(HWND hwnd) {
  // Only marks the object; it is not deleted here. ReleaseScanCodePlayDlg still deletes it after
  // DestroyWindow returns, and otherwise GetScanCodePlayDlg replaces it at the next request.
  windowGone_ = true;
  ScanCodePlayWnds* list = ScanCodePlayWnds::GetInstance();
  list->keys.clear();
  list->windows.clear();
  if (AppContext* context = GetAppContext(); context && context->hScanCodePlayDlg == hwnd)
    context->hScanCodePlayDlg = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

void CScanCodeOverPlayDlg::OnSearchButton(DirectUICore::TNotifyUI&) { OnSearchClick(); }

void CScanCodeOverPlayDlg::OnChangeScreen(DirectUICore::TNotifyUI&) {
  if (screenContainer_) screenContainer_->SetVisible(!screenContainer_->IsVisible());
  // The button's picture depends on whether the chooser is visible, so it is refreshed after the
  // switch.
  UpdateScreenButton();
}

void CScanCodeOverPlayDlg::OnOneScreenButton(DirectUICore::TNotifyUI&) { OneScreen(); }
void CScanCodeOverPlayDlg::OnFourScreenButton(DirectUICore::TNotifyUI&) { FourScreen(); }
void CScanCodeOverPlayDlg::OnPlayButton(DirectUICore::TNotifyUI&) { OnPlayClick(); }
void CScanCodeOverPlayDlg::OnStopAllButton(DirectUICore::TNotifyUI&) { StopCellsAndClean(); }

void CScanCodeOverPlayDlg::OnOverlayInfoButton(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  if (!box) return;
  overlayInfo_ = box->GetCheck() ? 1 : 0;
  for (CScanWndUI* cell : cells_) {
    if (cell) cell->SetTipsEnabled(overlayInfo_ != 0);
  }
}

void CScanCodeOverPlayDlg::OnSearchEditFocus(DirectUICore::TNotifyUI&) { OnSearchFocus(); }

void CScanCodeOverPlayDlg::OnSearchEditBlur(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* edit = FindControl(L"EditCommodityId");
  // Puts back the text that OnSearchFocus and OnSearchClick recognise as an empty box.
  if (edit && SearchText().empty()) edit->SetText(LangKey(kScanSearchPlaceholder));
}

void CScanCodeOverPlayDlg::OnHistoryItem(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* edit = FindControl(L"EditCommodityId");
  // Choosing an entry only fills the box; the search starts with the button.
  if (edit && msg.sender) edit->SetText(msg.sender->GetText());
}

// Returns the one dialog object, which may not have a window yet. An object whose window is gone
// is replaced, because its controls belonged to that window.
CScanCodeOverPlayDlg* GetScanCodePlayDlg() {
  if (gScanPlayDlg && gScanPlayDlg->windowGone_) {
    CScanCodeOverPlayDlg* gone = gScanPlayDlg;
    gScanPlayDlg = nullptr;
    delete gone;
  }
  if (!gScanPlayDlg) gScanPlayDlg = new CScanCodeOverPlayDlg();
  return gScanPlayDlg;
}

// An existing window is returned as it is, even if hidden; Present shows it. If creation fails the
// result is null, but the object stays for the next attempt.
CScanCodeOverPlayDlg* OpenScanCodePlayDlg() {
  CScanCodeOverPlayDlg* dialog = GetScanCodePlayDlg();
  if (dialog->GetHWND()) return dialog;
  if (!dialog->Create(nullptr, L"", WS_POPUP, 0)) return nullptr;
  // Fitted before centring, so the centre is found for the final height.
  dialog->FitToWorkArea();
  dialog->CenterWindow();
  return dialog;
}

// On a screen lower than the layout's 900 pixels the window takes the work
// area's height (not below its least height), so the device buttons at its
// bottom stay on the screen.
void CScanCodeOverPlayDlg::FitToWorkArea() {
  MONITORINFO monitor{};
  // GetMonitorInfoW needs the structure's size filled in, otherwise the call fails.
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  RECT window{};
  GetWindowRect(GetHWND(), &window);
  const int height = window.bottom - window.top;
  // On a work area 728 pixels high, a 900 pixel window shrinks to 728; with a least height of 760
  // it would shrink to 760. A window that already fits is not enlarged.
  const int room = std::max<int>(monitor.rcWork.bottom - monitor.rcWork.top, pm_.GetMinInfo().cy);
  if (height <= room) return;
  ::SetWindowPos(GetHWND(), nullptr, 0, 0, window.right - window.left, room, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ReleaseScanCodePlayDlg() {
  CScanCodeOverPlayDlg* dialog = gScanPlayDlg;
  if (!dialog) return;
  // The window goes first, while the object can still receive its last messages; the object is
  // deleted after that.
  if (HWND window = dialog->GetHWND(); window && IsWindow(window)) DestroyWindow(window);
  gScanPlayDlg = nullptr;
  delete dialog;
}
