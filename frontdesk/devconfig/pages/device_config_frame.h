#pragma once
// What the pages of the device configuration dialog use of the dialog's
// frame: the controls of its layout, the window, the page shown, the
// channel's read request and the values read for it, and the drawing
// overlay over a page's video cell. The dialog is the one frame; a page
// class holds it by reference and never outlives it.
#include <hublet/device_setting_records.h>
#include <vexor/directui/ui_defs.h>

#include <string>

class CCellWnd;
namespace DirectUICore {
class CControlUI;
}

// The layout the frame and all its pages are built from.
inline constexpr const wchar_t* kDeviceConfigLayout = L"DEVICE_CONFIG_DLG.xml";

class DeviceConfigFrame {
 public:
  // The page indices of the frame's page table.
  static constexpr int kPages = 15;
  static constexpr int kMotionPage = 4;
  static constexpr int kCaptureAreaPage = 6;
  static constexpr int kCaptureCarPage = 7;
  static constexpr int kCarportNamePage = 8;
  static constexpr int kHumanPage = 9;
  static constexpr int kAcceptancePage = 13;
  static constexpr int kKeliuPage = 14;
  // The window timer that clears the pages' result labels.
  static constexpr UINT kTipTimer = 5328;
  static constexpr UINT kTipTimerMs = 2500;

  virtual ~DeviceConfigFrame() = default;

  // The layout's control of the name, null when there is none.
  virtual DirectUICore::CControlUI* Find(const wchar_t* name) const = 0;
  virtual HWND Window() const = 0;
  virtual int currentPage() const = 0;
  // Inside a load: the pages' handlers write nothing.
  virtual bool filling() const = 0;
  // The stream chosen for the stream and picture pages: 0 main, 1 sub.
  virtual uint8_t subStream() const = 0;
  virtual const std::wstring& ChannelName() const = 0;
  // The read request of the current page (the bound channel's ids).
  virtual DeviceSettingView& Request() = 0;
  virtual const DeviceSettingView& Request() const = 0;
  // A read answer, as the device module hands it over.
  virtual bool OnCapabilityRsp(bool supported, const DeviceSettingView& answer) = 0;
  // The kept values of a setting type of the current kind, null when the
  // device did not report it.
  virtual const SdkDeviceSettingParam* ValueOf(int type) const = 0;
  // The kept record of a type, made empty when there is none yet.
  virtual SdkDeviceSettingParam& KeptValue(int type) = 0;
  virtual void ForgetValues() = 0;
  virtual bool CanEditSettings() const = 0;
  virtual void CloseDialog() = 0;

  // The drawing overlay over the shown page's video cell.
  virtual CCellWnd* overlay() const = 0;
  virtual void ShowOverlay(bool shown) = 0;
  virtual void StartCellPreview(const wchar_t* cellName) = 0;
  virtual void SetOverlayPoints(const SdkSettingPoint* points, int count) = 0;
  virtual void ShowOverlayShape(const wchar_t* cellName, int mode) = 0;

  // The writes on controls every page makes; a name the layout lacks is
  // left alone.
  void SetShown(const wchar_t* name, bool shown) const;
  void SetEnabled(const wchar_t* name, bool enabled) const;
  void SetText(const wchar_t* name, const std::wstring& text) const;
  void SetSelected(const wchar_t* name, bool selected) const;
  std::wstring ControlText(const wchar_t* name) const;
  int SliderValueOf(const wchar_t* name) const;
  bool IsSelectedOption(const wchar_t* name) const;
  // A slider's value, enabled and drawn as editable or not.
  void ShowSlider(const wchar_t* name, int value, bool editable) const;
  bool HasPermission(int permission) const;
  // An empty write record of the type for the bound channel.
  SdkDeviceSettingParam SettingRecord(uint32_t type) const;
  // Hands a write to the device module, only while a channel is bound.
  void SubmitSettingWrite(const SdkDeviceSettingParam& record) const;
  // The setting type of the chosen stream (the sub stream's are ten on).
  int StreamType(int mainType) const { return subStream() == 0 ? mainType : mainType + 10; }
};
