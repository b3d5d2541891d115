#pragma once
// Creates or changes a my-list group: the whole organisation with every
// channel and its online state on the left, the group's channels on the
// right, the group's name on top. The save goes to the service through the
// device module; only the service's answer (relayed to the window held in
// AppContext::hAddMyListDlg) updates the local store, and the dialog then
// closes. Modeless, with the window shadow; it enables its owner again
// when it closes. GUI thread.
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <string>
#include <vector>

#include "base/stores/mylist_store.h"
#include "ui/pickers/picker_search.h"

namespace DirectUICore {
class CListUI;
}
class CGroup;
struct RefNode;

class CAddMyListDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kNameLimit = 20;

  explicit CAddMyListDlg(const DirectUICore::UIString& layout = L"ADD_MYLIST_DLG.xml");
  ~CAddMyListDlg() override;

  // Edit flag 1 changes `group`; 0 adds a new group. Fills the tree.
  void InitGroup(const MyListGroup& group, int editFlag);

  const std::vector<MyListChannel>& Chosen() const { return chosen_; }
  int EditMode() const { return editMode_; }
  int GroupId() const { return groupId_; }
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CAddMyListDlg"; }
  void Init() override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  void OnAdd(DirectUICore::TNotifyUI&);
  void OnSave(DirectUICore::TNotifyUI&);
  void OnDelete(DirectUICore::TNotifyUI& msg);
  void OnAddGroup(DirectUICore::TNotifyUI& msg);
  void OnClear(DirectUICore::TNotifyUI&);
  void OnSearch(DirectUICore::TNotifyUI&) { picker_.Search("STRING_SEARCH_TIP", false); }
  void OnSearchFocus(DirectUICore::TNotifyUI&) { picker_.ClearHint("STRING_SEARCH_TIP"); }
  void OnSearchBlur(DirectUICore::TNotifyUI&);
  void OnSearchChanged(DirectUICore::TNotifyUI& msg);
  void OnNameChanged(DirectUICore::TNotifyUI& msg);
  void OnGroupEnter(DirectUICore::TNotifyUI& msg) { picker_.ShowAddButton(msg.sender); }
  void OnGroupLeave(DirectUICore::TNotifyUI& msg) { picker_.HideAddButton(msg.sender, msg.mouse.x, msg.mouse.y); }
  LRESULT OnAnswer(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CAddMyListDlg)

 private:
  void FillTree();
  void AddTreeGroup(RefNode* parent, const CGroup& group);
  void AddChosen(MyListChannel record);
  void AddRowOf(DirectUICore::CControlUI* row);
  std::wstring NameText() const;
  void StoreAnswer();

  PickerTree picker_;
  DirectUICore::CListUI* chosenList_ = nullptr;
  DirectUICore::CControlUI* title_ = nullptr;
  DirectUICore::CControlUI* nameBox_ = nullptr;
  DirectUICore::CControlUI* saveButton_ = nullptr;
  std::vector<MyListChannel> chosen_;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowBuilt_ = false;
  int editMode_ = 0;
  std::wstring previousName_;
  int groupId_ = 0;
  HWND owner_ = nullptr;
};
