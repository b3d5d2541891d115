#pragma once
// The two-pane channel picker of the human-alarm rules: the offered
// channels under their stores on the left, the chosen ones on the right.
// A channel is never chosen twice; in the selection mode that SetStores
// sets, only channels whose device function is open can be chosen. The
// caller reads the chosen channels after the dialog ended with 1.
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <vector>

#include "base/stores/mylist_store.h"
#include "ui/pickers/picker_search.h"

namespace DirectUICore {
class CListUI;
}

struct RefNode;

class CStoreSelDlg : public DirectUICore::CAppWindow {
 public:
  explicit CStoreSelDlg(const DirectUICore::UIString& layout = L"DLG_STORES_SEL.xml");

  int AddStores(std::vector<MyListChannel>& records);
  void SetStores(std::vector<SdkChannelInfo> channels);

  bool telephoneMarkShown = false;
  int selectionMode = 0;
  std::vector<MyListChannel> chosen;
  bool telephoneMarkOption = false;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStoreSelDlg"; }
  void Init() override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSave(DirectUICore::TNotifyUI&) { Close(1); }
  void OnAdd(DirectUICore::TNotifyUI&);
  void OnDelete(DirectUICore::TNotifyUI& msg);
  void OnAddGroup(DirectUICore::TNotifyUI& msg);
  void OnClear(DirectUICore::TNotifyUI&);
  void OnSearch(DirectUICore::TNotifyUI&) { picker_.Search("STRING_SEARCH_TIP", false); }
  void OnSearchFocus(DirectUICore::TNotifyUI&) { picker_.ClearHint("STRING_SEARCH_TIP"); }
  void OnSearchBlur(DirectUICore::TNotifyUI&) { picker_.RestoreHint("STRING_SEARCH_TIP"); }
  void OnSearchChanged(DirectUICore::TNotifyUI& msg);
  void OnGroupEnter(DirectUICore::TNotifyUI& msg) { picker_.ShowAddButton(msg.sender); }
  void OnGroupLeave(DirectUICore::TNotifyUI& msg) { picker_.HideAddButton(msg.sender, msg.mouse.x, msg.mouse.y); }
  UI_DECLARE_EVENT_TABLE(CStoreSelDlg)

 private:
  // The add rule; `gated` applies the selection mode.
  void AddChosen(MyListChannel record, bool gated);
  void AddRowOf(DirectUICore::CControlUI* row);

  PickerTree picker_;
  DirectUICore::CListUI* chosenList_ = nullptr;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowBuilt_ = false;
};
