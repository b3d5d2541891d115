#pragma once
// The customer-flow page of the device configuration dialog: three groups
// (the counting areas drawn over a fresh snapshot, the counting camera's
// parameters on three sub-pages, the cloud's human filter), each loaded,
// shown and written on its own. Its clicks and the snapshot notice come
// through the dialog's dispatch to its event table.
#include <vexor/directui/notify_impl.h>

#include <string>

#include "devconfig/pages/device_config_frame.h"

class CKeliuDrawAreaUI;

class CKeliuConfigPage : public DirectUICore::CNotifyUIImpl {
  UI_DECLARE_EVENT_TABLE(CKeliuConfigPage)

 public:
  // Groups and camera-parameter sub-pages.
  static constexpr int kKeliuAreaGroup = 10;
  static constexpr int kKeliuIpcGroup = 20;
  static constexpr int kKeliuUploadPage = 21;
  static constexpr int kKeliuEntryPage = 22;
  static constexpr int kKeliuCloudGroup = 30;

  explicit CKeliuConfigPage(DeviceConfigFrame& frame) : frame_(frame) {}

  // Finds the drawing control and tags the rows, edits and hints.
  void Init();
  // A channel newly bound: nothing known of its areas yet.
  void ForgetChannel() { entryAreaDrawn_ = false; }
  // Asks for a group (10: the counting areas).
  void LoadKeliuGroup(int group);
  // A read answer of a group's kind.
  void ShowKeliuPage(int group);
  void ShowKeliuUnsupported();
  // The write answers of the groups' kinds; false for any other kind.
  bool TakeKeliuWrite(const SdkDeviceSettingParam& answer, bool success);

  void ShowKeliuSubPage(int page);
  void EnableKeliuGroup(int group, bool enable);
  void SelectKeliuArea(int tag);
  void ToggleKeliuAreaDraw(int tag);
  void TakeKeliuSnapshot();
  void ShowKeliuIpcParams();
  void ShowKeliuCloudParams();
  int keliuSelectedTag() const { return keliuSelected_; }
  int keliuDrawingTag() const { return keliuDrawing_; }
  CKeliuDrawAreaUI* keliuArea() const { return keliuArea_; }
  // The channel's last loaded areas include an entering area.
  bool entryAreaDrawn() const { return entryAreaDrawn_; }
  // The snapshot file of the bound channel in the user's picture folder.
  std::string KeliuSnapshotPath() const;

 private:
  void InitKeliuControls();
  LRESULT OnKeliuPicture(WPARAM wParam, LPARAM lParam, bool& handled);
  void ShowKeliuAreas();
  void OnKeliuGroupClick(DirectUICore::TNotifyUI& msg);
  void OnKeliuSubPageClick(DirectUICore::TNotifyUI& msg);
  void OnKeliuSnapshotClick(DirectUICore::TNotifyUI&) { TakeKeliuSnapshot(); }
  void OnKeliuAreaDrawClick(DirectUICore::TNotifyUI& msg);
  void OnKeliuAreaRowClick(DirectUICore::TNotifyUI& msg);
  void AddNondetectArea(DirectUICore::TNotifyUI& msg);
  void ClearNondetectArea(DirectUICore::TNotifyUI& msg);
  void OnKeliuParamKillFocus(DirectUICore::TNotifyUI& msg);
  void OnEntryJudgeSwitch(DirectUICore::TNotifyUI& msg);
  void OnKeliuAreaSave(DirectUICore::TNotifyUI& msg);
  void SaveKeliuIpcParams(DirectUICore::TNotifyUI& msg);
  void SaveKeliuCloudParams(DirectUICore::TNotifyUI& msg);
  void SetKeliuDrawTip(int tag);
  void SetKeliuRowColours(int tag, bool selected);

  DeviceConfigFrame& frame_;
  CKeliuDrawAreaUI* keliuArea_ = nullptr;
  int keliuSelected_ = 0;
  int keliuDrawing_ = 0;
  int keliuSubPage_ = kKeliuIpcGroup;
  bool entryAreaDrawn_ = false;
  std::wstring keliuFirmware_;
};
