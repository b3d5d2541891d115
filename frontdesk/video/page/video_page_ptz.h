#pragma once
// The live-view page's PTZ panel: the pan, tilt and zoom pad, the five PTZ
// speed options and the preset and watch-position panel, all acting on the
// selected cell's device. The page hosts it on its own paint manager, so it
// sees the page's notifications, its layout's timers and the main window's
// messages beside the page. GUI thread only.
#include <hublet/play_wnd_info.h>
#include <vexor/win32/win_types.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/base_page.h"

namespace DirectUICore {
class CComboUI;
class CContainerUI;
class CControlUI;
class CDialogBuilder;
class CEditUI;
class CListUI;
class COptionUI;
}  // namespace DirectUICore
struct DevDotList;

class CVideoPtzPanel : public CBasePage {
 public:
  // The held command is sent again on every tick of the repeat timer, and
  // the stop goes out one stop delay after the button was let go.
  static constexpr UINT kTimerPtzRepeat = 5309;
  static constexpr UINT kPtzRepeatMs = 5000;
  static constexpr UINT kTimerPtzStop = 5310;
  static constexpr UINT kPtzStopDelayMs = 500;
  // Pad commands of the player module.
  static constexpr int kPtzUp = 1;
  static constexpr int kPtzZoomIn = 5;
  static constexpr int kPtzZoomOut = 6;
  static constexpr int kPtzStop = 7;
  static constexpr int kPtzSteps = 5;
  // Preset list items and their hot areas (x offsets from the item's left
  // edge, before DPI scaling).
  static constexpr int kDotItemHeight = 40;
  static constexpr int kHotTurnX = 154;
  static constexpr int kHotSetX = 177;
  static constexpr int kHotSetOrDeleteX = 200;
  static constexpr int kHotWidth = 12;
  static constexpr int kHotTop = 14;
  static constexpr int kWatchMinSeconds = 5;
  static constexpr int kWatchMaxSeconds = 720;

  CVideoPtzPanel();
  ~CVideoPtzPanel() override;

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;

  int HeldCommand() const { return ptzCommand_; }

  UI_DECLARE_EVENT_TABLE(CVideoPtzPanel)

 private:
  void OnLayoutTimer(DirectUICore::TNotifyUI& msg);
  void OnPtzStep(DirectUICore::TNotifyUI& msg);
  void OnDotTab(DirectUICore::TNotifyUI& msg);
  void OnWatchTab(DirectUICore::TNotifyUI& msg);
  void OnDotItemClick(DirectUICore::TNotifyUI& msg);
  void OnSetWatcher(DirectUICore::TNotifyUI& msg);
  void OnNameChosen(DirectUICore::TNotifyUI& msg);
  LRESULT OnButtonDown(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnButtonUp(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCellSelected(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDotState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDotChanged(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDotDeleted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnWatchSet(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnWatchAnswer(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPanelReset(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPanelHide(WPARAM wParam, LPARAM lParam, bool& handled);

  void PressPad(int command);
  void StopHeldCommand();
  void RepeatHeldCommand();
  void ShowStoredSpeed(const PlayWndInfo& record);
  void EnableSpeeds(bool enable);
  void FillDotList(const DevDotList& presets);
  void FillWatchCombo();
  void ClearPresetPanel();
  void ShowPresetPanel(bool shown);
  void SetPreset(int index, const PlayWndInfo& record);
  bool IsForSelectedDevice(LPARAM lParam) const;
  bool HasPresetRight() const;
  PlayWndInfo SelectedRecord() const;
  HWND SelectedWindow() const;
  void Notice(const char* key) const;
  void NoticeWithName(const char* key, const char* utf8Name) const;

  int32_t ptzCommand_ = 0;
  std::vector<DirectUICore::CControlUI*> padButtons_;
  DirectUICore::COptionUI* steps_[kPtzSteps] = {};
  DirectUICore::CControlUI* layout_ = nullptr;
  DirectUICore::CControlUI* dotMain_ = nullptr;
  DirectUICore::CControlUI* remain_ = nullptr;
  DirectUICore::CControlUI* dotTab_ = nullptr;
  DirectUICore::CControlUI* watchTab_ = nullptr;
  DirectUICore::CControlUI* dotPage_ = nullptr;
  DirectUICore::CControlUI* watchPage_ = nullptr;
  DirectUICore::CListUI* dotList_ = nullptr;
  DirectUICore::CComboUI* watchCombo_ = nullptr;
  DirectUICore::CEditUI* interval_ = nullptr;
  std::unique_ptr<DirectUICore::CDialogBuilder> itemBuilder_;
  bool itemBuilt_ = false;
};
