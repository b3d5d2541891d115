#pragma once
// The human-alarm store-manager dialogs: the popup that picks one store's
// manager account, the list of managers, and the editor of the managers
// and their telephone numbers (a number is empty, or 11 digits beginning
// with 1).
#include <apigate/human_alarm_records.h>
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DirectUICore {
class CListUI;
}

// True for the telephone texts a manager record may hold.
bool IsManagerPhoneAccepted(const std::wstring& text);

class SelectStoreManagerDlg : public DirectUICore::CAppWindow {
 public:
  explicit SelectStoreManagerDlg(std::vector<SdkUserInfo> accounts,
                                 const DirectUICore::UIString& layout = L"Human_Alarm/DLG_SELECT_STORE_MANAGER.xml");
  // The account chosen (valid after 1).
  SdkUserInfo chosen{};

 protected:
  LPCWSTR GetWindowClassName() const override { return L"SelectStoreManagerDlg"; }
  void Init() override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  void OnFilter(DirectUICore::TNotifyUI& msg);
  LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnEditFocus(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(SelectStoreManagerDlg)

 private:
  std::vector<SdkUserInfo> accounts_;
  DirectUICore::CListUI* list_ = nullptr;
};

// The managers of the last store-manager query (`GetHumanStoreManagerData`),
// read-only, with a search over store and manager names. The human-alarm
// settings dialog opens it on that query's answer.
class CStoreManagerDlg : public DirectUICore::CAppWindow {
 public:
  explicit CStoreManagerDlg(const DirectUICore::UIString& layout = L"Human_Alarm/DLG_STORE_MANAGER.xml");

  // One row per cached record; the number of records (0 changes nothing).
  int FillManagers();
  // Shows the rows whose store or manager name holds `keyword`; false when
  // none does.
  bool FilterManagers(const std::wstring& keyword);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStoreManagerDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSearch(DirectUICore::TNotifyUI&);
  void OnSearchFocus(DirectUICore::TNotifyUI&);
  void OnSearchBlur(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CStoreManagerDlg)

 private:
  DirectUICore::CListUI* list_ = nullptr;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowBuilt_ = false;
};

class CStoreManagerEditDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kPageSize = 10;

  // Shows the records of the last second store-manager query
  // (`GetHumanStoreManagerData2`).
  explicit CStoreManagerEditDlg(const DirectUICore::UIString& layout = L"Human_Alarm/DLG_STORE_MANAGER_EDIT.xml");

  std::vector<SdkHumanStoreManager> managers;
  int page = 1;

  int TotalPages() const;
  void ShowPage(int number);
  // The chosen account as the manager of every record of that store.
  void SetManager(int32_t storeId, const SdkUserInfo& user);
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStoreManagerEditDlg"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI&) override { Close(2); }
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { OnClose(msg); }
  void OnEditTel(DirectUICore::TNotifyUI& msg);
  void OnExpand(DirectUICore::TNotifyUI& msg);
  void OnTelDone(DirectUICore::TNotifyUI&);
  void OnPageNumber(DirectUICore::TNotifyUI&);
  void OnFirst(DirectUICore::TNotifyUI&) { ShowPage(1); }
  void OnPrevious(DirectUICore::TNotifyUI&) { ShowPage(page - 1); }
  void OnNext(DirectUICore::TNotifyUI&) { ShowPage(page + 1); }
  void OnLast(DirectUICore::TNotifyUI&);
  void OnOk(DirectUICore::TNotifyUI&);
  LRESULT OnTelActive(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUpdated(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CStoreManagerEditDlg)

 private:
  DirectUICore::CControlUI* RowOf(DirectUICore::CControlUI* control) const;
  bool AllComplete() const;

  DirectUICore::CListUI* list_ = nullptr;
  DirectUICore::CControlUI* telBox_ = nullptr;
  DirectUICore::CControlUI* telRow_ = nullptr;  // the row whose number is being edited
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowBuilt_ = false;
};
