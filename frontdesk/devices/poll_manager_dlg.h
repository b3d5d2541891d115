#pragma once
// Adds or modifies a tour group: its name, at least two channels picked
// from the organisation tree (one channel once, a channel another group
// holds is not offered), the play interval and an optional daily period.
// The save checks the form, sends the group through the device module and,
// on the service's answer, hands it to the tour group store. GUI thread.
#include <vexor/directui/app_window.h>

#include <string>
#include <vector>

#include "base/stores/poll_store.h"
#include "ui/pickers/picker_search.h"

class CPollList;
struct RefNode;

class CPollManagerDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kMinChannels = 2;
  static constexpr int kMaxChannels = 30000;
  static constexpr int kMinInterval = 20;
  static constexpr int kMaxInterval = 3600;
  static constexpr int kMinPeriod = 120;

  explicit CPollManagerDlg(const DirectUICore::UIString& layout = L"POLL_MANAGER_DLG.xml");

  // 0 adds, 1 modifies `group` (may be null).
  void SetMode(int mode, const PollGroup* group);
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  const std::vector<PollChannel>& Channels() const { return channels_; }
  CPollList* TourList() const { return tourList_; }
  // The names of the channels the last request left out (the device
  // module no longer knows them).
  const std::vector<std::wstring>& LeftOut() const { return leftOut_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CPollManagerDlg"; }
  void Init() override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnAdd(DirectUICore::TNotifyUI&);
  void OnSave(DirectUICore::TNotifyUI&);
  void OnDeleteDevice(DirectUICore::TNotifyUI& msg);
  void OnDeleteStore(DirectUICore::TNotifyUI& msg);
  void OnAddGroup(DirectUICore::TNotifyUI& msg);
  void OnClear(DirectUICore::TNotifyUI&);
  void OnSearch(DirectUICore::TNotifyUI&) { picker_.Search("STRING_SEARCH_TIP", false); }
  void OnSearchFocus(DirectUICore::TNotifyUI&) { picker_.ClearHint("STRING_SEARCH_TIP"); }
  void OnSearchBlur(DirectUICore::TNotifyUI&) { picker_.RestoreHint("STRING_SEARCH_TIP"); }
  void OnSearchChanged(DirectUICore::TNotifyUI& msg);
  void OnNameChanged(DirectUICore::TNotifyUI& msg);
  void OnGroupEnter(DirectUICore::TNotifyUI& msg) { picker_.ShowAddButton(msg.sender); }
  void OnGroupLeave(DirectUICore::TNotifyUI& msg) { picker_.HideAddButton(msg.sender, msg.mouse.x, msg.mouse.y); }
  void OnAutoSwitch(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CPollManagerDlg)

 private:
  void FillDeviceTree();
  void AddTreeGroup(RefNode* parent, const class CGroup& group);
  bool Addable(const std::wstring& serial) const;
  void AddChannel(const PollChannel& channel);
  void AddTreeRow(DirectUICore::CControlUI* row);
  void RemoveChannelsOf(int32_t storeId);
  int EditNumber(const wchar_t* name) const;
  void SetEditNumber(const wchar_t* name, int value);
  int PeriodSeconds(bool end) const;
  bool AutoOn() const;
  // The first failed check's text; empty when the form can be sent.
  std::wstring CheckForm(PollGroupInfo* request);
  void OnResult(bool modified, int error, int taskId);

  PickerTree picker_;
  CPollList* tourList_ = nullptr;
  std::vector<PollChannel> channels_;
  std::vector<std::wstring> leftOut_;
  int mode_ = 0;
  std::wstring editedName_;
  std::wstring sentName_;
  int sentInterval_ = 0;
  int sentStart_ = 0;
  int sentEnd_ = 0;
};
