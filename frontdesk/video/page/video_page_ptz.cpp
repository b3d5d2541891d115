/*
 * Runs a camera control panel on the live page: a pad of move and zoom buttons, speed steps, a
 * preset list and a watch position. A press on the pad sends a command at once, a timer repeats it
 * while the button is held, and the release schedules a delayed stop. Preset and watch requests go
 * out through the player object, and their answers come back as window messages that redraw the
 * panel from the lists the player keeps. Handlers read the selected window's record afresh, so the
 * panel follows the selection. InitPage has to run before the controls can be used.
 */
#include "video/page/video_page_ptz.h"

#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/preset_cache.h>
#include <hublet/preset_records.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/dpi_manager.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdlib>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/video_play_controller.h"

// The panel's controls are the live page's, in L"Video_Page.xml"; each
// preset is a row of L"WIDGET_DOT_ITEM.xml".
namespace {

constexpr int kPtzFunction = 4;
constexpr int kZoomFunction = 9;
constexpr int kPresetRight = 130;
// A preset name goes to the service as UTF-8 of at most 99 bytes.
constexpr int kDotNameBytes = 100;

// Ties a control name to the command it sends. The table serves twice: InitPage finds the controls
// by these names, and PadCommandOf turns a pressed control back into its command.
struct PadButton {
  const wchar_t* name;
  int command;
};
constexpr PadButton kPadButtons[] = {{L"BtnVideoUp", 1},   {L"BtnVideoDown", 2}, {L"BtnVideoLeft", 3},
                                     {L"BtnVideoRight", 4}, {L"BtnZoomUp", 5},    {L"BtnZoomDown", 6}};

HWND PtzMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// Without a player the answer is no, so callers refuse the action with a notice instead of sending
// it.
bool PtzHasFunction(int function, HWND window) {
  HubletQzSdk* player = GetQzSdkPtr();
  return player && player->CheckDeviceFunction(function, window) != 0;
}

bool PtzIsVirtual(const PlayWndInfo& record) { return record.nShareFlag != 0; }

// The login record's demonstration flag.
bool PtzIsDemoLogin() {
  // Without a login or its record this is false, so the zoom is not refused on these grounds.
  HubletLogin* login = GetLoginPtr();
  const auto* param = login ? reinterpret_cast<const SdkLoginParam*>(login->GetLoginParam()) : nullptr;
  return param && param->bExpMode != 0;
}

// Returns 0 for a null control or a name outside the table; PressPad drops any command that is not
// positive.
int PadCommandOf(const DirectUICore::CControlUI* control) {
  if (!control) return 0;
  const DirectUICore::UIString name = control->GetName();
  for (const PadButton& button : kPadButtons) {
    if (name == button.name) return button.command;
  }
  return 0;
}

// The answer's result code: 0 for success; a missing result is a failure.
bool PresetAnswerOk(WPARAM wParam) {
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  return result && result->nCode == 0;
}

void ShowComboTip(DirectUICore::CComboUI* combo) {
  if (combo) combo->SetToolTip(combo->GetText());
}

}  // namespace

// Notifications are routed by event kind and control name. The five speed buttons share one
// handler, which tells them apart by the tag InitPage gave them.
UI_BEGIN_EVENT_TABLE(CVideoPtzPanel, CBasePage)
  UI_ON_NOTIFY(L"timer", L"VideoLayout", OnLayoutTimer)
  UI_ON_NOTIFY(L"click", L"BtnPtzStep1", OnPtzStep)
  UI_ON_NOTIFY(L"click", L"BtnPtzStep2", OnPtzStep)
  UI_ON_NOTIFY(L"click", L"BtnPtzStep3", OnPtzStep)
  UI_ON_NOTIFY(L"click", L"BtnPtzStep4", OnPtzStep)
  UI_ON_NOTIFY(L"click", L"BtnPtzStep5", OnPtzStep)
  UI_ON_NOTIFY(L"click", L"BtnDot", OnDotTab)
  UI_ON_NOTIFY(L"click", L"BtnWatch", OnWatchTab)
  UI_ON_NOTIFY(L"itemclick", L"DotListItem", OnDotItemClick)
  UI_ON_NOTIFY(L"click", L"BtnSetDevDotWatcher", OnSetWatcher)
  UI_ON_NOTIFY(L"itemselect", L"CBXDotName", OnNameChosen)
  UI_ON_NOTIFY(L"itemselect", L"CBXDotSettedName", OnNameChosen)
  UI_ON_MESSAGE(WM_LBUTTONDOWN, OnButtonDown)
  UI_ON_MESSAGE(WM_LBUTTONUP, OnButtonUp)
  UI_ON_MESSAGE(WM_UI_CELL_SELECTED, OnCellSelected)
  UI_ON_MESSAGE(WM_UI_DOT_STATE, OnDotState)
  UI_ON_MESSAGE(WM_UI_DOT_SET, OnDotChanged)
  UI_ON_MESSAGE(WM_UI_DOT_DELETED, OnDotDeleted)
  UI_ON_MESSAGE(WM_UI_WATCH_SET, OnWatchSet)
  UI_ON_MESSAGE(WM_UI_STANDARD_IMAGE_SET, OnWatchAnswer)
  UI_ON_MESSAGE(WM_UI_WATCH_STATE, OnPanelReset)
  UI_ON_MESSAGE(WM_UI_VIDEO_PAGE_INIT, OnPanelReset)
  UI_ON_MESSAGE(WM_UI_VIDEO_PAGE_INIT2, OnPanelHide)
UI_END_EVENT_TABLE()

CVideoPtzPanel::CVideoPtzPanel() = default;

// Both pad timers are registered on layout_, so they are cancelled here before the panel goes; a
// tick after that would have no panel to reach.
CVideoPtzPanel::~CVideoPtzPanel() {
  if (m_pPaintManager && layout_) {
    m_pPaintManager->KillTimer(layout_, kTimerPtzRepeat);
    m_pPaintManager->KillTimer(layout_, kTimerPtzStop);
  }
}

void CVideoPtzPanel::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                              DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  if (!root) return;
  // The lookups may give null when the markup lacks a control or has another type there, which is
  // why the handlers test each pointer before use.
  layout_ = root->FindSubControl(L"VideoLayout");
  // A control that was not found leaves a null entry. It can never match, as OnButtonDown rejects
  // a null control before it searches.
  for (const PadButton& button : kPadButtons) padButtons_.push_back(root->FindSubControl(button.name));
  for (int i = 0; i < kPtzSteps; ++i) {
    const std::wstring name = L"BtnPtzStep" + std::to_wstring(i + 1);
    steps_[i] = dynamic_cast<DirectUICore::COptionUI*>(root->FindSubControl(name.c_str()));
    // Tags run from 1 to kPtzSteps and are the speed levels themselves: BtnPtzStep3 carries 3, and
    // 3 is what OnPtzStep stores. Level 0 is left free to mean that no step is selected.
    if (steps_[i]) steps_[i]->SetTag(static_cast<uint64_t>(i + 1));
  }
  dotMain_ = root->FindSubControl(L"DotMain");
  remain_ = root->FindSubControl(L"remain");
  dotTab_ = root->FindSubControl(L"BtnDot");
  watchTab_ = root->FindSubControl(L"BtnWatch");
  dotPage_ = root->FindSubControl(L"DotPage");
  watchPage_ = root->FindSubControl(L"WatchPage");
  dotList_ = dynamic_cast<DirectUICore::CListUI*>(root->FindSubControl(L"DotList"));
  watchCombo_ = dynamic_cast<DirectUICore::CComboUI*>(root->FindSubControl(L"CBXDotSettedName"));
  interval_ = dynamic_cast<DirectUICore::CEditUI*>(root->FindSubControl(L"EditInterval"));
  // The tab whose page is showing is the disabled one. OnDotTab and OnWatchTab keep this rule by
  // swapping the two buttons along with the pages.
  if (dotTab_) dotTab_->SetEnabled(false);
  itemBuilder_ = std::make_unique<DirectUICore::CDialogBuilder>();
}

HWND CVideoPtzPanel::SelectedWindow() const { return VideoPlayController::GetInstance()->GetSelectedWnd(); }

// The record starts zeroed, so without a player callers see empty identifiers and an empty serial
// number, not stray memory.
PlayWndInfo CVideoPtzPanel::SelectedRecord() const {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(SelectedWindow(), &record);
  return record;
}

void CVideoPtzPanel::Notice(const char* key) const { ShowNotifyMsg(LangText(key), PtzMainWindow()); }

void CVideoPtzPanel::NoticeWithName(const char* key, const char* utf8Name) const {
  ShowNotifyMsg(LangFormatText(key, Utf8ToCString(utf8Name)), PtzMainWindow());
}

// Not a silent test: a refusal also shows the notice. Call it once per user action, and only when
// the action would otherwise go ahead.
bool CVideoPtzPanel::HasPresetRight() const {
  HubletLogin* login = GetLoginPtr();
  if (login && login->HasRight(kPresetRight)) return true;
  Notice("STRING_NOT_DOT_PERMISSION");
  return false;
}

// --- the pad

// The toolkit's buttons tell only clicks; a pad button acts while it is
// held, so the press is read from the mouse message ahead of the toolkit.
LRESULT CVideoPtzPanel::OnButtonDown(WPARAM, LPARAM lParam, bool&) {
  // The press is only observed here. The method returns 0 and leaves the handled flag as it came,
  // whether or not a pad button was hit.
  if (!m_pPaintManager) return 0;
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  DirectUICore::CControlUI* control = m_pPaintManager->FindControl(point);
  if (!control || !control->IsEnabled() ||
      std::find(padButtons_.begin(), padButtons_.end(), control) == padButtons_.end()) {
    return 0;
  }
  PressPad(PadCommandOf(control));
  return 0;
}

// Zoom and movement have separate conditions: zoom needs its own device function and a login that
// is not a demonstration, movement needs the other function and a record without the share flag.
// Each refusal returns before ptzCommand_ is set, so the later release finds nothing new to stop.
void CVideoPtzPanel::PressPad(int command) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || command <= 0) return;
  const HWND window = SelectedWindow();
  if (command == kPtzZoomIn || command == kPtzZoomOut) {
    if (PtzIsDemoLogin()) return Notice("STRING_NO_PRO_TIP");
    if (!PtzHasFunction(kZoomFunction, window)) return Notice("STRING_DEV_NO_SUP_ZOOM_VEP");
  } else {
    if (!PtzHasFunction(kPtzFunction, window)) return Notice("STRING_DEV_NO_SUP_PTZ_VCP");
    const PlayWndInfo record = SelectedRecord();
    if (PtzIsVirtual(record)) return NoticeWithName("STRING_DEV_NO_SUP_PTZ_TIP_VCP", record.achAlias);
  }
  // The first command goes out immediately, so a short click moves the camera even if it ends
  // before the first repeat tick.
  player->PlayerControl(window, command);
  ptzCommand_ = command;
  if (m_pPaintManager && layout_) {
    // A new press may come while the stop of the last release is still pending. Without this, that
    // stop would fire during the new hold, clear ptzCommand_ and halt the movement.
    m_pPaintManager->KillTimer(layout_, kTimerPtzStop);
    m_pPaintManager->SetTimer(layout_, kTimerPtzRepeat, kPtzRepeatMs);
  }
}

LRESULT CVideoPtzPanel::OnButtonUp(WPARAM, LPARAM, bool&) {
  // Button releases arrive here from anywhere in the window, not just the pad; a zero ptzCommand_
  // filters out those that follow no accepted press.
  if (ptzCommand_ == 0 || !m_pPaintManager || !layout_) return 0;
  m_pPaintManager->KillTimer(layout_, kTimerPtzRepeat);
  // The stop is delayed, and ptzCommand_ keeps its value until StopHeldCommand runs.
  m_pPaintManager->SetTimer(layout_, kTimerPtzStop, kPtzStopDelayMs);
  return 0;
}

void CVideoPtzPanel::OnLayoutTimer(DirectUICore::TNotifyUI& msg) {
  // Both timers belong to the same control and are told apart only by the identifier in wParam.
  if (msg.wParam == kTimerPtzRepeat) {
    RepeatHeldCommand();
  } else if (msg.wParam == kTimerPtzStop) {
    // Cancelled before it acts, so that one release leads to one stop and not to a stop on every
    // further tick.
    if (m_pPaintManager && layout_) m_pPaintManager->KillTimer(layout_, kTimerPtzStop);
    StopHeldCommand();
  }
}

// Sends the held command again on each tick. When no command is held or the controller turns it
// down, the repeat timer is cancelled; ptzCommand_ stays as it is, so the release still schedules
// a stop.
void CVideoPtzPanel::RepeatHeldCommand() {
  const bool moving = ptzCommand_ >= kPtzUp && ptzCommand_ <= kPtzZoomOut;
  if (moving && VideoPlayController::GetInstance()->PtzControl(ptzCommand_)) return;
  if (m_pPaintManager && layout_) m_pPaintManager->KillTimer(layout_, kTimerPtzRepeat);
}

void CVideoPtzPanel::StopHeldCommand() {
  // Cleared before the checks, so that no early return below can leave a command marked as held.
  ptzCommand_ = 0;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  const PlayWndInfo record = SelectedRecord();
  if (record.emState == em_NoPlay) return Notice("STRING_SEL_NO_RT_WND_VCP");
  if (PtzIsVirtual(record)) return NoticeWithName("STRING_DEV_NO_SUP_PTZ_TIP_VCP", record.achAlias);
  player->PlayerControl(SelectedWindow(), kPtzStop);
}

// --- speeds

void CVideoPtzPanel::OnPtzStep(DirectUICore::TNotifyUI& msg) {
  // The speed is stored under the device's serial number, and only for a live window whose device
  // has the function and whose record is not shared. In that case the method returns and the
  // clicked step stays selected; every other path ends in ShowStoredSpeed, which puts back the
  // selection the click has changed.
  const PlayWndInfo record = SelectedRecord();
  if (record.emState == em_RVC) {
    const bool ptz = PtzHasFunction(kPtzFunction, SelectedWindow());
    if (ptz && !PtzIsVirtual(record)) {
      if (HubletDevice* device = GetDevicePtr()) {
        device->SetDevicePtzSpeed(record.achDeviceSn, static_cast<int>(msg.sender->GetTag()));
      }
      return;
    }
    if (!ptz) {
      Notice("STRING_DEV_NO_SUP_PTZ_VCP");
    } else {
      NoticeWithName("STRING_DEV_NO_SUP_PTZ_TIP_VCP", record.achAlias);
    }
  }
  ShowStoredSpeed(record);
}

void CVideoPtzPanel::ShowStoredSpeed(const PlayWndInfo& record) {
  HubletDevice* device = GetDevicePtr();
  // An empty serial number or a missing device gives level 0. Tags begin at 1, so no step matches
  // and all of them end up unselected.
  const int level = device && record.achDeviceSn[0] ? device->GetDevicePtzSpeed(record.achDeviceSn) : 0;
  for (DirectUICore::COptionUI* step : steps_) {
    if (step) step->Selected(false, false);
  }
  for (DirectUICore::COptionUI* step : steps_) {
    if (step && static_cast<int>(step->GetTag()) == level) step->Selected(true, false);
  }
}

void CVideoPtzPanel::EnableSpeeds(bool enable) {
  for (DirectUICore::COptionUI* step : steps_) {
    if (step) step->SetEnabled(enable);
  }
}

LRESULT CVideoPtzPanel::OnCellSelected(WPARAM wParam, LPARAM, bool&) {
  // The message names the window it concerns; one that is no longer the selected window is
  // ignored, so a late message cannot show another window's speed.
  if (VexHandleFromValue(wParam) != SelectedWindow()) return 0;
  const PlayWndInfo record = SelectedRecord();
  const bool live = record.emState == em_RVC;
  EnableSpeeds(live);
  if (live) {
    ShowStoredSpeed(record);
  } else {
    for (DirectUICore::COptionUI* step : steps_) {
      if (step) step->Selected(false, false);
    }
  }
  return 0;
}

// --- presets and the watch position

void CVideoPtzPanel::OnDotTab(DirectUICore::TNotifyUI&) {
  if (dotPage_) dotPage_->SetVisible(true);
  if (watchPage_) watchPage_->SetVisible(false);
  if (dotTab_) dotTab_->SetEnabled(false);
  if (watchTab_) watchTab_->SetEnabled(true);
  // Emptied before the checks, so that a refusal below leaves an empty list and not the rows of
  // the device shown before.
  if (dotList_) dotList_->RemoveAll();
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !PtzHasFunction(kPtzFunction, SelectedWindow())) return;
  const PlayWndInfo record = SelectedRecord();
  if (PtzIsVirtual(record)) return NoticeWithName("STRING_DEV_NO_SUP_PTZ_TIP_VCP", record.achAlias);
  if (const DevDotList* presets = player->FindDevDot(record.nDeviceAutoId, record.nChannelIndex)) FillDotList(*presets);
}

void CVideoPtzPanel::OnWatchTab(DirectUICore::TNotifyUI&) {
  if (watchPage_) watchPage_->SetVisible(true);
  if (dotPage_) dotPage_->SetVisible(false);
  if (dotTab_) dotTab_->SetEnabled(true);
  if (watchTab_) watchTab_->SetEnabled(false);
  FillWatchCombo();
}

// Rebuilds the choice list and the interval from what the player holds. Entry 0 closes the watch,
// and the preset at position i sits at entry i + 1. OnSetWatcher relies on this shift, so the two
// must change together.
void CVideoPtzPanel::FillWatchCombo() {
  if (!watchCombo_) return;
  watchCombo_->RemoveAll();
  watchCombo_->AddItem(LangText("STRING_CLOSE_WATCH"));
  if (interval_) interval_->SetText(L"");
  HubletQzSdk* player = GetQzSdkPtr();
  int chosen = 0;
  if (player) {
    const PlayWndInfo record = SelectedRecord();
    DevDotList presets;
    if (player->GetDevDot(record.nDeviceAutoId, record.nChannelIndex, &presets)) {
      for (const DevDot& dot : presets.dots) watchCombo_->AddItem(Utf8ToCString(dot.name.c_str()));
    }
    const DevDotWatcher* watcher = player->FindDevDotTurn(record.nDeviceAutoId, record.nChannelIndex);
    if (watcher && watcher->enable == 1) {
      for (size_t i = 0; i < presets.dots.size(); ++i) {
        // The watch refers to a preset by identifier, not by position. If it matches the third
        // preset, i is 2 and entry 3 is selected; with no match, or a watch that is not enabled,
        // entry 0 stays selected and the interval stays empty.
        if (presets.dots[i].presetId != watcher->watchPresetId) continue;
        chosen = static_cast<int>(i) + 1;
        if (interval_) interval_->SetText(std::to_wstring(watcher->time));
        break;
      }
    }
  }
  watchCombo_->SelectItem(chosen, false, false);
  ShowComboTip(watchCombo_);
}

// Builds one row per preset in the order of the list, because OnDotItemClick and SetPreset use the
// row number as the index into that same list. Adding, skipping or sorting rows would make them
// act on the wrong preset.
void CVideoPtzPanel::FillDotList(const DevDotList& presets) {
  if (!dotList_ || !itemBuilder_) return;
  dotList_->RemoveAll();
  std::vector<std::string> used;
  // Names taken by any preset are gathered first, since each row has to know the names used by the
  // rows after it as well.
  for (const DevDot& dot : presets.dots) used.push_back(dot.name);
  HubletQzSdk* player = GetQzSdkPtr();
  const PresetCache* cache = player ? player->GetDevDotCache() : nullptr;
  for (const DevDot& dot : presets.dots) {
    // The markup file is named only until the first row has been built; later rows come from the
    // builder's loaded copy. itemBuilt_ is a member, so this also holds for later refills.
    DirectUICore::CControlUI* item =
        itemBuilt_ ? itemBuilder_->Create(nullptr, m_pPaintManager) : itemBuilder_->Create(L"WIDGET_DOT_ITEM.xml", nullptr, m_pPaintManager);
    itemBuilt_ = itemBuilt_ || item;
    auto* element = dynamic_cast<DirectUICore::CContainerUI*>(item);
    if (!element) {
      // The row has not been handed to the list yet, so it is freed here. Deleting null is
      // harmless, which covers a failed build too; rows already added remain.
      delete item;
      return;
    }
    element->SetFixedHeight(kDotItemHeight);
    auto* names = dynamic_cast<DirectUICore::CComboUI*>(element->FindSubControl(L"CBXDotName"));
    if (names) {
      int own = -1;
      if (cache) {
        for (const DevDotName& name : cache->DotNames()) {
          const int index = names->AddItem(Utf8ToCString(name.point_name.c_str()));
          // The own name is tested first because it is also among the used ones. With presets A
          // and B and cached names A, B and C, the row of A selects A, disables B and leaves C
          // open to choice.
          if (name.point_name == dot.name) {
            own = index;
          } else if (std::find(used.begin(), used.end(), name.point_name) != used.end()) {
            names->GetItemAt(index)->SetEnabled(false);
          }
        }
      }
      // The preset's name is not among the cached ones, or there is no cache. It is put in front
      // as entry 0, so the row still shows its real name.
      if (own < 0) {
        auto* first = new DirectUICore::CListLabelElementUI();
        first->SetText(Utf8ToCString(dot.name.c_str()));
        names->AddAt(first, 0);
        own = 0;
      }
      names->SelectItem(own, false, false);
      ShowComboTip(names);
    }
    // Exactly one of the two button groups is visible, depending on whether the preset has been
    // set. OnDotItemClick applies the same flag when it interprets a click.
    const bool set = dot.setFlag == 1;
    if (DirectUICore::CControlUI* unset = element->FindSubControl(L"DotSetItem")) unset->SetVisible(!set);
    if (DirectUICore::CControlUI* tools = element->FindSubControl(L"DotSettedItem")) tools->SetVisible(set);
    dotList_->Add(element);
  }
}

void CVideoPtzPanel::OnNameChosen(DirectUICore::TNotifyUI& msg) {
  ShowComboTip(dynamic_cast<DirectUICore::CComboUI*>(msg.sender));
}

// A row reports one click for its whole surface, so the button meant is worked out from the mouse
// position. Offsets and width are scaled for the display, and each area includes its left edge but
// not its right, so areas that touch never share a pixel.
void CVideoPtzPanel::OnDotItemClick(DirectUICore::TNotifyUI& msg) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !msg.sender) return;
  const RECT place = msg.sender->GetPos();
  if (msg.mouse.y < place.top + kHotTop || msg.mouse.y > place.bottom) return;
  const DirectUICore::DpiManager* dpi = DirectUICore::DpiManager::GetInstance();
  const auto inArea = [&](int offset) {
    const int left = place.left + dpi->ScaleInt(offset);
    return msg.mouse.x >= left && msg.mouse.x < left + dpi->ScaleInt(kHotWidth);
  };
  const int index = static_cast<int>(msg.wParam);
  PlayWndInfo record = SelectedRecord();
  const DevDotList* presets = player->FindDevDot(record.nDeviceAutoId, record.nChannelIndex);
  // The row number is checked against the list as it is now, which may be shorter than when the
  // rows were drawn.
  if (!presets || index < 0 || index >= static_cast<int>(presets->dots.size())) return;
  const bool set = presets->dots[static_cast<size_t>(index)].setFlag == 1;
  // One area has two meanings: at kHotSetOrDeleteX a click sets a preset that is not set yet and
  // deletes one that is. Moving to a preset and setting it again are open only to presets already
  // set.
  if (inArea(kHotTurnX) && set) {
    if (VideoPlayController::GetInstance()->CheckPtz(&record, true)) {
      player->TurnDevDot(record.nStoreId, record.nDeviceAutoId, record.nChannelIndex, index);
    }
  } else if ((inArea(kHotSetX) && set) || (inArea(kHotSetOrDeleteX) && !set)) {
    SetPreset(index, record);
  } else if (inArea(kHotSetOrDeleteX) && set) {
    if (HasPresetRight()) player->DelDevDot(record.nDeviceAutoId, record.nChannelIndex, index);
  }
}

void CVideoPtzPanel::SetPreset(int index, const PlayWndInfo& record) {
  HubletQzSdk* player = GetQzSdkPtr();
  // The right is tested after the player and the cache, so the refusal notice does not appear when
  // those are missing.
  if (!player || !player->GetDevDotCache() || !HasPresetRight() || !dotList_) return;
  auto* element = dynamic_cast<DirectUICore::CContainerUI*>(dotList_->GetItemAt(index));
  auto* names = element ? dynamic_cast<DirectUICore::CComboUI*>(element->FindSubControl(L"CBXDotName")) : nullptr;
  // Text counts only if an entry is selected; otherwise the name stays empty and the user is asked
  // to choose one.
  const std::wstring name = names && names->GetCurSel() >= 0 ? std::wstring(names->GetText()) : std::wstring();
  if (name.empty()) return Notice("STRING_RESELECT_DOT_NAME");
  // One byte is kept for the closing zero: 33 characters of three bytes each take 99 bytes and
  // just fit.
  char utf8[kDotNameBytes] = {};
  CStringToUtf8(name, utf8, kDotNameBytes);
  player->SetDevDot(record.nDeviceAutoId, record.nChannelIndex, utf8, index);
}

// Handles three cases by the selected entry: below 0 nothing is chosen, 0 closes the watch, and
// anything above sets it to a preset with the typed interval.
void CVideoPtzPanel::OnSetWatcher(DirectUICore::TNotifyUI&) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !watchCombo_) return;
  const int chosen = watchCombo_->GetCurSel();
  VideoPlayController* controller = VideoPlayController::GetInstance();
  if (chosen < 0) {
    if (HasPresetRight()) Notice("STRING_CHOOSE_DOT_NAME");
    return;
  }
  PlayWndInfo record{};
  if (chosen > 0) {
    if (!HasPresetRight()) return;
    const std::wstring text = interval_ ? std::wstring(interval_->GetText()) : std::wstring();
    // At most four digits are accepted, so the value cannot exceed 9999 and stoi can neither throw
    // nor overflow. Text such as 12a, -5 or 12345 counts as 0 and then goes through the same range
    // test.
    const bool digits = !text.empty() && text.size() <= 4 &&
                        std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    const int seconds = digits ? std::stoi(text) : 0;
    if (seconds < kWatchMinSeconds || seconds > kWatchMaxSeconds) return Notice("STRING_WATCH_WAIT_TIME_RANGE");
    // CheckPtz receives the address of the still empty record, and the identifiers sent below are
    // read from it afterwards, so the check must come first.
    if (controller->CheckPtz(&record, true) && !std::wstring(watchCombo_->GetText()).empty()) {
      // Undoes the shift made by the closing entry: entry 3 is sent as preset index 2. The last
      // argument is the enable flag.
      player->SetDevDotWatcher(record.nDeviceAutoId, record.nChannelIndex, chosen - 1, seconds, 1);
    }
    return;
  }
  if (!controller->CheckPtz(&record, true) || std::wstring(watchCombo_->GetText()).empty()) return;
  // Closing sends a fixed index and the shortest interval with the enable flag at 0; neither comes
  // from the user's input.
  if (HasPresetRight()) player->SetDevDotWatcher(record.nDeviceAutoId, record.nChannelIndex, 1, kWatchMinSeconds, 0);
}

// --- the answers

// The request record of an answer begins with the channel's two
// identifiers; another device's answer leaves the panel alone.
bool CVideoPtzPanel::IsForSelectedDevice(LPARAM lParam) const {
  // Relies on the layout of the records: two 32-bit integers, device first and channel second.
  // SdkDevDotInfo and DevDotWatcher are both passed through here, so neither may gain a field in
  // front of them.
  const auto* request = reinterpret_cast<const int32_t*>(lParam);
  if (!request) return false;
  const PlayWndInfo record = SelectedRecord();
  return request[0] == record.nDeviceAutoId && request[1] == record.nChannelIndex;
}

// dotMain_ and remain_ take turns: exactly one of them is meant to be visible, so both change in
// this one place.
void CVideoPtzPanel::ShowPresetPanel(bool shown) {
  if (dotMain_) {
    dotMain_->SetVisible(shown);
    dotMain_->SetEnabled(shown);
  }
  if (remain_) remain_->SetVisible(!shown);
}

void CVideoPtzPanel::ClearPresetPanel() {
  if (dotList_) dotList_->RemoveAll();
  if (watchCombo_) {
    watchCombo_->RemoveAll();
    watchCombo_->SetText(L"");
    watchCombo_->SetToolTip(L"");
  }
  if (interval_) interval_->SetText(L"");
}

// A failure without a list names no device: it empties the panel.
LRESULT CVideoPtzPanel::OnDotState(WPARAM wParam, LPARAM lParam, bool&) {
  // A null lParam passes this test on purpose, while an answer that names another channel is
  // dropped.
  if (lParam && !IsForSelectedDevice(lParam)) return 0;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!PresetAnswerOk(wParam) || !player) {
    if (dotList_) dotList_->RemoveAll();
    if (watchCombo_) watchCombo_->RemoveAll();
    ShowPresetPanel(false);
    return 0;
  }
  ShowPresetPanel(true);
  const PlayWndInfo record = SelectedRecord();
  // The presets are read back from the player, not from the message, whose record is used only to
  // match the channel.
  if (const DevDotList* presets = player->FindDevDot(record.nDeviceAutoId, record.nChannelIndex)) FillDotList(*presets);
  FillWatchCombo();
  return 0;
}

LRESULT CVideoPtzPanel::OnDotChanged(WPARAM wParam, LPARAM lParam, bool&) {
  if (!IsForSelectedDevice(lParam)) return 0;
  HubletQzSdk* player = GetQzSdkPtr();
  if (PresetAnswerOk(wParam) && player) {
    const PlayWndInfo record = SelectedRecord();
    if (const DevDotList* presets = player->FindDevDot(record.nDeviceAutoId, record.nChannelIndex)) FillDotList(*presets);
  }
  // Runs after a failure as well, so the choice list and the interval return to what the player
  // holds, while the preset rows stay as they were.
  FillWatchCombo();
  return 0;
}

LRESULT CVideoPtzPanel::OnDotDeleted(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!IsForSelectedDevice(lParam)) return 0;
  // The refresh comes first because FillWatchCombo may write the interval again; emptying the
  // field below has to have the last word.
  OnDotChanged(wParam, lParam, handled);
  if (!PresetAnswerOk(wParam)) return 0;
  const auto* request = reinterpret_cast<const SdkDevDotInfo*>(lParam);
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && player->ClearDevDotTurn(request->nDeviceAutoId, request->nChannelId, request->nDotId) && interval_) {
    interval_->SetText(L"");
  }
  return 0;
}

// The request's enable flag says whether the watch position was set (1)
// or closed (0).
LRESULT CVideoPtzPanel::OnWatchSet(WPARAM wParam, LPARAM lParam, bool&) {
  if (!IsForSelectedDevice(lParam) || !PresetAnswerOk(wParam)) return 0;
  const auto* request = reinterpret_cast<const SdkDevDotInfo*>(lParam);
  // Only closing empties the interval; after a successful set the typed value stays.
  if (request->nEnable == 0 && interval_) interval_->SetText(L"");
  if (watchCombo_) watchCombo_->SetText(watchCombo_->GetText());
  return 0;
}

LRESULT CVideoPtzPanel::OnWatchAnswer(WPARAM wParam, LPARAM lParam, bool&) {
  if (!IsForSelectedDevice(lParam) || !interval_) return 0;
  if (!PresetAnswerOk(wParam)) {
    interval_->SetText(L"");
    return 0;
  }
  const auto* watcher = reinterpret_cast<const DevDotWatcher*>(lParam);
  // An interval of 30 is shown as 30, and one of 0 as an empty field. With a preset identifier of
  // 0 the field is left untouched.
  if (watcher->watchPresetId != 0) interval_->SetText(watcher->time != 0 ? std::to_wstring(watcher->time) : L"");
  return 0;
}

// Empties the contents but leaves the visibility alone; OnPanelHide does the same and also swaps
// the panel for its placeholder.
LRESULT CVideoPtzPanel::OnPanelReset(WPARAM, LPARAM, bool&) {
  ClearPresetPanel();
  return 0;
}

LRESULT CVideoPtzPanel::OnPanelHide(WPARAM, LPARAM, bool&) {
  ClearPresetPanel();
  ShowPresetPanel(false);
  return 0;
}
