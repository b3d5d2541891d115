#pragma once
// The stream page of the device configuration dialog: the lists of the
// stream the frame has chosen (resolution, rate type, quality, bitrate,
// frame rate, key-frame interval), filled and selected by value when the
// page loads and written at once on a user's change. The stream choice
// itself is the frame's. Its notifications come through the dialog's
// dispatch to its event table.
#include <vexor/directui/notify_impl.h>

#include <string>

#include "devconfig/pages/device_config_frame.h"

class CStreamConfigPage : public DirectUICore::CNotifyUIImpl {
  UI_DECLARE_EVENT_TABLE(CStreamConfigPage)

 public:
  explicit CStreamConfigPage(DeviceConfigFrame& frame) : frame_(frame) {}

  // The fixed lists (the frame holds its filling flag around it).
  void InitLists();
  // The frame-rate items in the current language, the selection kept.
  void RefillFrameRates();
  // The loaded values of the chosen stream.
  void ShowStreamValues();

  void InitFrameRateList();
  void InitBitrateList();
  void InitRateTypeList();
  void InitImageQualityList();
  void SelectFrameRate(int frames);
  void SelectBitrate(int kbps);
  static std::wstring RateTypeText(const std::string& wire);
  void SelectRateType(const std::wstring& text);
  static std::wstring QualityText(const std::string& wire);
  void SelectQuality(const std::wstring& text);

 private:
  // The device's resolutions of the loaded stream kind, else the fixed five.
  void InitResolutionList(bool useDeviceList);
  void SelectResolution(const std::wstring& text);
  void OnResolutionSelect(DirectUICore::TNotifyUI& msg);
  void OnRateTypeSelect(DirectUICore::TNotifyUI& msg);
  void OnQualitySelect(DirectUICore::TNotifyUI& msg);
  void OnBitrateSelect(DirectUICore::TNotifyUI& msg);
  void OnFrameRateSelect(DirectUICore::TNotifyUI& msg);
  void OnFrameIntervalChange(DirectUICore::TNotifyUI& msg);

  DeviceConfigFrame& frame_;
};
