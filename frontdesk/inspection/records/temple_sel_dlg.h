#pragma once
// The picker of an event's type ("DLG_TEMP_SEL.xml"): the event templates
// as a tree with one tick at most, a keyword search and, for the snapshot
// dialog, the check items of inspection templates with their "view
// standard" button. OK copies the ticked entry into the caller's record
// and ends with 1; with nothing ticked it ends with 2 and the record
// stays. One dialog per use, run modally by its caller. GUI thread only.
//
// Entries come from the device module's cache: an entry's children are
// the entries of its template whose parent is the entry. A row's ChkTemp
// carries the entry's own id (tag) and its template id (user data).
#include <hublet/event_records.h>
#include <vexor/directui/app_window.h>

#include <string>
#include <vector>

namespace DirectUICore {
class COptionUI;
class Node;
}

namespace inspection {

class CTempleRefList;

class CTempleSelDlg : public DirectUICore::CAppWindow {
 public:
  // The reference list's row layout, whose controls the event table names.
  static constexpr const wchar_t* kRowLayout = L"TEMPLE_REF_ITEM.xml";
  static constexpr DWORD kTypingColour = 0xFF525252;
  static constexpr DWORD kPlaceholderColour = 0xFFCCCCCC;
  static constexpr int kNameWidthWithStandard = 420;
  static constexpr int kNameWidth = 500;

  explicit CTempleSelDlg(const DirectUICore::UIString& layout = L"DLG_TEMP_SEL.xml");
  // One picker run modally over `owner` on the top-level templates the
  // device module lists: 1 with the ticked entry written to `record`,
  // else 2 with the record kept.
  static int Pick(HWND owner, EventTempleItem* record, bool reportMode);
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  // Set before the window is created: the report-event mode (a two-level
  // tree) and the record OK overwrites, whose entry starts ticked.
  void SetReportMode(bool on) { reportMode_ = on; }
  void SetResultRecord(EventTempleItem* record) { result_ = record; }
  // Top-level templates by id, for a cache that keeps no level-0 entries.
  void SetTopLevelTemplates(std::vector<int> ids) { topTemplateIds_ = std::move(ids); }

  CTempleRefList* List() const { return list_; }
  DirectUICore::COptionUI* ChosenBox() const { return chosen_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CTempleSelDlg"; }
  void Init() override;
  void OnCloseClick(DirectUICore::TNotifyUI&) { Close(2); }
  void OnOk(DirectUICore::TNotifyUI& msg);
  void OnCheck(DirectUICore::TNotifyUI& msg);
  void OnSearch(DirectUICore::TNotifyUI& msg);
  void OnShowStandard(DirectUICore::TNotifyUI& msg);
  void OnSearchFocus(DirectUICore::TNotifyUI& msg);
  void OnSearchBlur(DirectUICore::TNotifyUI& msg);
  void OnSearchChanged(DirectUICore::TNotifyUI& msg);
  LRESULT OnTemplateDetails(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CTempleSelDlg)

 private:
  void BuildTree();
  void AddChildren(DirectUICore::Node* parentNode, const EventTempleItem& entry, int depth);
  std::vector<EventTempleItem> TopEntries() const;
  bool OnRowClick(DirectUICore::TNotifyUI& msg);
  void Choose(DirectUICore::COptionUI* box);
  void OpenWithoutStandards();
  void ShowListOrTip(bool listShown);
  std::wstring SearchText() const;
  std::wstring Placeholder() const;

  CTempleRefList* list_ = nullptr;
  DirectUICore::COptionUI* chosen_ = nullptr;
  EventTempleItem* result_ = nullptr;
  bool reportMode_ = false;
  std::vector<int> topTemplateIds_;
  // The folder whose template details were asked last (null: none): a
  // failed answer names no template. The rows live as long as the dialog.
  DirectUICore::Node* askedFolder_ = nullptr;
};

}  // namespace inspection
