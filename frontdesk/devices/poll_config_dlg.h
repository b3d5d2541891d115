#pragma once
// Edits the tour settings across tour groups: the grid (1x1 to 5x5, square
// or custom) and the tour type. One-key tours bind a group to each window
// and are kept by the service (the dialog closes on its confirmation);
// group tours select the groups that take turns and are kept by the tour
// group store (pollgroupcfg.data). Working copies only change the store
// on a successful save. GUI thread.
#include <apigate/device_group_records.h>
#include <vexor/directui/app_window.h>

#include "base/stores/poll_store.h"

namespace DirectUICore {
class CComboUI;
class CContainerUI;
}  // namespace DirectUICore

class CPollConfigDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kMaxSide = 5;
  static constexpr int kCustomEntry = 6;

  explicit CPollConfigDlg(const DirectUICore::UIString& layout = L"POLL_CONFIG_DLG.xml");

  const SdkPollConfigInfo& OneKeyCopy() const { return oneKey_; }
  const PollGroupSettings& GroupCopy() const { return groupCopy_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CPollConfigDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnGrid(DirectUICore::TNotifyUI&);
  void OnLeft(DirectUICore::TNotifyUI&);
  void OnRight(DirectUICore::TNotifyUI&);
  void OnAllBox(DirectUICore::TNotifyUI&) { UpdateMoveButton(false); }
  void OnGroupBox(DirectUICore::TNotifyUI& msg);
  void OnWindowBox(DirectUICore::TNotifyUI& msg);
  void OnOneKeyType(DirectUICore::TNotifyUI& msg);
  void OnGroupType(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CPollConfigDlg)

 private:
  bool OneKeySelected() const;
  void FillCombo(bool oneKey);
  void ClearMapFromCount();
  void RefreshAllGroups();
  void RebuildWindows();
  void FillGroupList();
  void UpdateMoveButton(bool left);
  void OnCustomSplit();
  void OnOneKeySaved(int error, const SdkPollConfigInfo* sent);

  DirectUICore::CComboUI* combo_ = nullptr;
  DirectUICore::CContainerUI* allGroups_ = nullptr;
  DirectUICore::CContainerUI* windows_ = nullptr;  // null while the dialog itself refills the combo
  DirectUICore::CContainerUI* windowList_ = nullptr;
  DirectUICore::CContainerUI* groupList_ = nullptr;
  SdkPollConfigInfo oneKey_{};
  PollGroupSettings groupCopy_;
};
