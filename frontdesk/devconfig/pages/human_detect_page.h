#pragma once
// The human detection page of the device configuration dialog: one button
// per AI widget of the camera (one chosen, or several with Ctrl held), the
// chosen widget's settings loaded through the device module, and the
// detection polygon drawn over the live picture saved for one widget or for
// several at once. Its clicks and the scene and POS notices come through
// the dialog's dispatch to its event table.
#include <vexor/directui/notify_impl.h>

#include <array>
#include <map>
#include <string>

#include "devconfig/pages/device_config_frame.h"

// The human-detection area's setting type (the cash overlay family's).
inline constexpr int kSettingHumanArea = 38;

class CHumanDetectPage : public DirectUICore::CNotifyUIImpl {
  UI_DECLARE_EVENT_TABLE(CHumanDetectPage)

 public:
  static constexpr int kWidgetButtons = 32;
  // The areas of several widgets at once.
  static constexpr int kSettingHumanAreas = 39;
  // The widget code whose settings come with the scene list itself.
  static constexpr const char* kSceneWithoutRead = "1000096";

  explicit CHumanDetectPage(DeviceConfigFrame& frame) : frame_(frame) {}

  // Builds the widget buttons inside their row.
  void Init();
  DirectUICore::CControlUI* widgetButton(int index) const;
  int currentWidget() const { return currentWidget_; }
  // Chosen widget buttons (by index) with their loaded setting values.
  const std::map<int, int32_t>& widgetSelection() const { return widgetSelection_; }
  // The loaded area of the chosen widget (a read or a write answer).
  void ShowHumanValues();
  void SaveHumanArea();
  // The write answer of several widgets' areas; false for another type.
  bool TakeHumanAreasWrite(const SdkDeviceSettingParam& answer);

 private:
  LRESULT OnPosBindList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnWidgetScene(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnWidgetButton(DirectUICore::TNotifyUI& msg);
  void OnHumanOptionClick(DirectUICore::TNotifyUI& msg);
  void OnHumanSaveClick(DirectUICore::TNotifyUI&) { SaveHumanArea(); }
  void OnHumanTipLink(DirectUICore::TNotifyUI& msg);
  void AskWidgetSetting();
  void ShowHumanTip(const std::wstring& text);
  void ShowHumanMovedTip();

  DeviceConfigFrame& frame_;
  std::array<DirectUICore::CControlUI*, kWidgetButtons> widgetButtons_{};
  std::array<bool, kWidgetButtons> widgetInUse_{};
  int currentWidget_ = -1;
  std::map<int, int32_t> widgetSelection_;
};
