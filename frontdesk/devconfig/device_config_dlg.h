#pragma once
// The settings window of one camera channel: one process-wide instance,
// created on first need as a hidden popup owned by the main window and
// afterwards only shown and hidden. A column of 15 page buttons chooses
// the page on the right; the current page's button stays disabled (the
// layout draws disabled page buttons in the selected look).
#include <hublet/device_setting_records.h>
#include <vexor/directui/app_window.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "base/device_config_entry.h"
#include "devconfig/device_config_pages.h"
#include "devconfig/pages/device_config_frame.h"
#include "devconfig/pages/human_detect_page.h"
#include "devconfig/pages/keliu_config_page.h"
#include "devconfig/pages/stream_config_page.h"

struct OptionItem;
struct SdkCheliuParkingNameList;
class CCellWnd;
class CDeviceItem;
class CDeviceWndUI;
class CWeekPeriodUI;

// The channel the dialog is bound to, as the device list gives it.
struct DeviceConfigChannel {
  std::wstring name;
  std::string serial;
  int32_t storeId = 0;
  int32_t deviceId = 0;
  int32_t channelId = 0;
  int32_t deviceType = 0;
};

// The dialog's channel record of a device-list channel.
DeviceConfigChannel DeviceConfigChannelOf(const CDeviceItem& item);

// The frame of the pages (DeviceConfigFrame): the page table and its
// buttons, the channel, its read request and kept values, the overlay. The
// customer-flow, human-detection and stream pages are classes of their own
// it holds; the dispatch hands every notification and window message to them
// before the dialog's table.
class CDeviceConfigDlg : public DirectUICore::CAppWindow, public DeviceConfigFrame {
  UI_DECLARE_EVENT_TABLE(CDeviceConfigDlg)

 public:
  // Creates the single instance (hidden) when it does not exist yet.
  static void Show(HWND parent);
  // Null until Show first ran.
  static CDeviceConfigDlg* Instance();
  // Destroys the instance (program end).
  static void ReleaseInstance();

  int currentPage() const override { return currentPage_; }
  // The page index of a page button, -1 for any other control.
  int PageOfButton(const DirectUICore::CControlUI* control) const;

  // Binds the dialog to a channel and selects its first page.
  void SetDevice(const DeviceConfigChannel& channel);
  // Shows the loading tip, decides the page buttons (the capability-bound
  // ones only with `refreshButtons`) and asks for the current page's
  // settings.
  void ShowLoading(bool refreshButtons);
  // The read request of the current page as last sent (or being built).
  const DeviceSettingView& currentRequest() const { return request_; }
  uint8_t subStream() const override { return subStream_; }

  // A read answer: taken only when it is for the bound channel and the
  // current page's kind. An answer for the bound channel's earlier page
  // means the current page's read may have been dropped as pending: it
  // is asked for again. Returns whether the answer was taken.
  bool OnCapabilityRsp(bool supported, const DeviceSettingView& answer) override;
  // Keeps the answer as the current record (the dialog's device serial
  // stays) and the values of each of its kind's setting types.
  void KeepReadAnswer(const DeviceSettingView& answer);
  // Whether the kept values hold every setting type the current page needs.
  bool HasPageValues() const;
  void ShowLoadedPage();
  // The kept values of a setting type of the current kind, null when the
  // device did not report it.
  const SdkDeviceSettingParam* ValueOf(int type) const override;
  static std::vector<int> TypesOfKind(int32_t kind);
  bool CanEditSettings() const override;
  // The scan-code overlay setting of a channel (texts): only the bound
  // channel's "1" selects the switch. Returns whether it was the bound one.
  bool OnOptionRsp(const OptionItem& answer);
  // The store's parking names for the carport page.
  void OnOptionListRsp(const SdkCheliuParkingNameList& list);
  // The store's POS machines as check boxes, ticked when bound to the channel.
  void InitDeviceCheckList();
  bool IsPosBoundToChannel(int posKey) const;
  // A channel renamed in the device list (UTF-8 name).
  void OnDeviceRenamed(int deviceId, int channelId, const std::string& name);
  void StartAcceptancePage();
  bool filling() const override { return filling_; }

  // A write answer: taken only for the bound channel; its values only on
  // success (code 0). The page's result label shows the outcome until
  // the tip timer clears it.
  bool OnParamRsp(const SdkDeviceSettingParam* answer, int code);

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  // The drawing overlay over the shown page's video cell.
  void PlaceOverlayWindow();
  CCellWnd* overlay() const override { return overlay_; }
  bool OverlayShown() const;
  CWeekPeriodUI* weekPeriod() const { return weekPeriod_; }
  CKeliuConfigPage& keliuPage() { return keliu_; }
  CHumanDetectPage& humanPage() { return human_; }
  CStreamConfigPage& streamPage() { return stream_; }

  // The frame the pages use.
  DirectUICore::CControlUI* Find(const wchar_t* name) const override { return FindControl(name); }
  HWND Window() const override { return GetHWND(); }
  const std::wstring& ChannelName() const override { return channel_.name; }
  DeviceSettingView& Request() override { return request_; }
  const DeviceSettingView& Request() const override { return request_; }
  SdkDeviceSettingParam& KeptValue(int type) override { return values_[type]; }
  void ForgetValues() override { values_.clear(); }
  void CloseDialog() override;
  // The pages first, then the dialog's own table.
  bool Notify(DirectUICore::TNotifyUI& msg) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"DeviceConfigDlg"; }
  void Init() override;
  // The frame-rate items follow the new language and keep their selection.
  void OnLanguageChange() override;
  // Closing only hides: the instance lives until the program ends.
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  CDeviceConfigDlg();
  // Shows the page of the index and marks its tab as the current one; the
  // tabs, the binding and the stream choice call it.
  void SelectPage(int index);
  void OnPageClick(DirectUICore::TNotifyUI& msg);
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { OnClose(msg); }
  void OnWeekDelete(DirectUICore::TNotifyUI& msg);
  void OnWeekClear(DirectUICore::TNotifyUI& msg);
  LRESULT OnTimer(WPARAM wParam, LPARAM lParam, bool& handled);
  void ShowWriteResult(int code);
  DeviceConfigFacts GatherFacts() const;
  void ApplyPageButtons(bool refreshButtons);
  void ChooseStream();
  void TakeWriteAnswer(const SdkDeviceSettingParam& answer, int code);
  void TakeSdCardWrite(const SdkDeviceSettingParam& answer, bool success);

  // The page displays (device_config_display.cpp).
  void ShowRangeSlider(const wchar_t* name, int minimum, int maximum, int value, bool editable);
  void SelectComboText(const wchar_t* name, const std::wstring& text);
  void ShowSwitch(const wchar_t* button, const wchar_t* label, bool on, bool editable);
  int PictureType(int mainType) const;
  void ShowPictureValues();
  void ShowBacklight();
  void ShowLightInhibition();
  void ShowWideDynamic();
  void HideImageModeRows();
  void ShowNamePosition();
  void ShowMotionPage();
  void ShowMotionValues();
  void ShowFaceCapturePage();
  void ShowFaceCaptureValues();
  void EnableFaceCapture(bool on);
  void ShowVehiclePage();
  void ShowTransportPage();
  void ShowTransportValues();
  void ShowSdCardPage();
  void ShowSdCardValues();
  void EnableSdCard(bool on);
  struct AiValues {
    int32_t entry = -1;
    int32_t passing = 0;
    int32_t leaving = 0;
    int32_t osd = 0;
    int capability = 0;
    bool entryAreaDrawn = false;
  };
  AiValues CurrentAiValues() const;
  void ShowAiPage();
  void ShowAiParams();
  void EnableAiParams(bool enable);
  void StartCellPreview(const wchar_t* cellName) override;
  // A channel plays in one window at a time, so a preview takes the
  // channel from the live window showing it; that window gets it back
  // when the dialog is closed or hidden (device_config_live_return.cpp).
  void NoteLiveWindowOfChannel(const std::string& serial);
  void ReturnChannelToLiveWindow();
  bool IsOwnCell(HWND window);
  void SetOverlayPoints(const SdkSettingPoint* points, int count) override;
  void ShowOverlayShape(const wchar_t* cellName, int mode) override;

  // The video cells and the overlay (device_config_overlay.cpp).
  void InitVideoCells();
  void ShowOverlaySwitchesByRights();
  CDeviceWndUI* OverlaidCell() const;
  void ShowOverlay(bool shown) override;
  LRESULT OnPlacementMessage(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnShowMessage(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDestroyMessage(WPARAM wParam, LPARAM lParam, bool& handled);

  std::array<DirectUICore::CControlUI*, kPages> pageButtons_{};
  std::array<DirectUICore::CControlUI*, kPages> pages_{};
  DirectUICore::CControlUI* videoParamPage_ = nullptr;
  DirectUICore::CControlUI* curDevice_ = nullptr;
  CWeekPeriodUI* weekPeriod_ = nullptr;
  CCellWnd* overlay_ = nullptr;
  int currentPage_ = -1;
  DeviceConfigChannel channel_;
  DeviceSettingView request_{};
  HWND takenLiveWindow_ = nullptr;
  std::string takenSerial_;
  std::map<int, SdkDeviceSettingParam> values_;
  DeviceConfigButtons buttons_;
  int32_t aiCapability_ = 0;
  uint8_t subStream_ = 0;
  bool filling_ = false;

  // --- the capture-area and carport pages and the notifications they
  // hear (device_config_capture.cpp, device_config_notify.cpp).
 public:
  LRESULT OnDeviceCellState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnParkingNameSet(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnInspectionList(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  void OnFaceOptionClick(DirectUICore::TNotifyUI& msg);
  void OnFaceWidthReturn(DirectUICore::TNotifyUI& msg);
  void OnCapAreaSave(DirectUICore::TNotifyUI& msg);
  void MarkFaceOption(const wchar_t* chosen);
  int FaceWidthLength(int x1) const;
  void OnCarStartClick(DirectUICore::TNotifyUI& msg);
  void OnCarClearClick(DirectUICore::TNotifyUI& msg);
  void OnCarportNamesSave(DirectUICore::TNotifyUI& msg);

  CKeliuConfigPage keliu_{*this};
  CHumanDetectPage human_{*this};
  CStreamConfigPage stream_{*this};
  // The stream choice, and the picture, name, overlay-switch, transport,
  // SD-card, AI and motion pages' lists and saves (device_config_stream_choice.cpp,
  // device_config_picture.cpp, device_config_osd.cpp,
  // device_config_overlay_switches.cpp, device_config_transport_sd.cpp,
  // device_config_ai.cpp, device_config_motion.cpp). Loading fills the
  // lists inside the filling flag, so only the user's changes write.
 public:
  void InitWideDynamicList();
  void InitNamePositionList();
  void SelectNamePosition(int x, int y);
  void LoadFlipSwitches();
  // The SD-card write of what the page shows; false when it equals the
  // loaded settings (or nothing is loaded).
  bool BuildSdCardRequest(SdkDeviceSettingParam* request) const;
  // Asks to save unsaved SD-card changes before the page is left.
  void PromptUnsavedSdCard();
  bool BindPosMachine(int key);
  bool UnbindPosMachine(int key);

 private:
  void InitSettingLists();
  int LightType(int mainType, int subType) const { return subStream_ == 0 ? mainType : subType; }
  void OnStreamButton(bool sub);
  void OnMainStreamClick(DirectUICore::TNotifyUI& msg) { (void)msg; OnStreamButton(false); }
  void OnSubStreamClick(DirectUICore::TNotifyUI& msg) { (void)msg; OnStreamButton(true); }
  void OnPictureSliderChange(DirectUICore::TNotifyUI& msg);
  void OnWideDynamicSelect(DirectUICore::TNotifyUI& msg);
  void OnWideLevelChange(DirectUICore::TNotifyUI& msg);
  void SendWideDynamic(bool opened);
  void OnBacklightSwitch(DirectUICore::TNotifyUI& msg);
  void OnBacklightStrength(DirectUICore::TNotifyUI& msg);
  void OnLightInhibitionSwitch(DirectUICore::TNotifyUI& msg);
  void OnDarkAreaBoost(DirectUICore::TNotifyUI& msg);
  void OnLightInhibitionStrength(DirectUICore::TNotifyUI& msg);
  void SendLightInhibition(int on, int darkBoost, int strength);
  void OnFeatureLevelChange(DirectUICore::TNotifyUI& msg);
  void OnImageModeClick(DirectUICore::TNotifyUI& msg);
  void OnSceneClick(DirectUICore::TNotifyUI& msg);
  void SendFeature(int level, int imageMode, int scene);
  void OnImageFlipClick(DirectUICore::TNotifyUI& msg);
  void OnNamePositionSave(DirectUICore::TNotifyUI& msg);
  void OnStatisticSwitch(DirectUICore::TNotifyUI& msg);
  void OnCashInfoSwitch(DirectUICore::TNotifyUI& msg);
  void OnScanInfoSwitch(DirectUICore::TNotifyUI& msg);
  void OnPosMachineCheck(DirectUICore::TNotifyUI& msg);
  void OnTransportClick(DirectUICore::TNotifyUI& msg);
  void OnSdRecordSwitch(DirectUICore::TNotifyUI& msg);
  void OnSdModeClick(DirectUICore::TNotifyUI& msg);
  void OnSdCardSave(DirectUICore::TNotifyUI& msg);
  void ShowLoadedSdPlan();
  void OnAiParamSave(DirectUICore::TNotifyUI& msg);
  SdkDeviceSettingParam MotionWrite() const;
  void OnMotionCheck(DirectUICore::TNotifyUI& msg);
  void OnMotionDrawButton(DirectUICore::TNotifyUI& msg);
  void OnOverlayClear(DirectUICore::TNotifyUI& msg);
  void OnMotionSensitivityChanged(DirectUICore::TNotifyUI& msg);
  void OnMotionSensitivityReturn(DirectUICore::TNotifyUI& msg);
  void OnMotionSliderChange(DirectUICore::TNotifyUI& msg);
};

// The dialog's entry for the areas below it (base/device_config_entry.h):
// open it for a device, show a capability answer, hide it.
DeviceConfigEntry DeviceConfigDialogEntry();
