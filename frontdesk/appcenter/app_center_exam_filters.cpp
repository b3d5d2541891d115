// The online check's filter boxes and the people its pickers offer, of
// CAppCenterPage. Their controls are in the page's layout, L"AppCenter_Page.xml".
#include <apigate/inspection_records.h>
#include <hublet/hublet.h>
#include <vexor/directui/combo.h>

#include <string>

#include "appcenter/app_center_page.h"
#include "base/stores/org_tree_cache.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {
// Fills the audit status box, gathers the people the creator and auditor pickers can offer, and
// turns the chosen filters into request texts. RefreshCheckFilters sends the requests, and the
// answer handlers put the groups they receive into filterState_. BuildExamFilters later reads that
// state together with the status and template combos. Picking a status or a template starts a new
// search at once through SearchExams.
constexpr int kExamFilterRight = 90;  // the online check
// Serves as the index of "unpassed" and as the entry count of the box without it: entries 0, 1 and
// 2 remain, so a count of 3 means it was removed.
constexpr int kUnpassedStatusEntry = 3;
}  // namespace

void CAppCenterPage::FillAuditStatusBox() {
  auto* box = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbExamAuditStatus"));
  if (!box) return;
  box->RemoveAll();
  for (const char* key : {"STRING_ALL_AEP", "STRING_EXAM_NO_ADUIT", "STRING_EXAM_PASSED", "STRING_EXAM_NO_PASSED"})
    box->AddItem(LangKey(key));
  box->SetEnabled(false);
  box->SelectItem(0, false, false);
  box->SetEnabled(true);
  // Stays hidden until SetListMode shows it for the audit list or the user's own list.
  box->SetVisible(false);
}

// The combo's drop-down lists every entry, so "unpassed" (the last entry)
// is removed rather than hidden; the indices of the others stay the values
// they send.
void CAppCenterPage::ShowAuditStatusEntries(int kind) {
  auto* box = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbExamAuditStatus"));
  if (!box) return;
  const std::wstring unpassed = LangText("STRING_EXAM_NO_PASSED");
  // The count check keeps a second visit to the audit list from adding the entry twice.
  if (kind == kListAudit && box->GetCount() == kUnpassedStatusEntry) box->AddItem(LangKey("STRING_EXAM_NO_PASSED"));
  if (kind != kListMine) return;
  // The selection moves to entry 0 before the removal, so the box is not left pointing at an entry
  // that is gone.
  if (box->GetCurSel() == kUnpassedStatusEntry && box->GetText() == unpassed) {
    box->SetEnabled(false);
    box->SelectItem(0, false, false);
    box->SetEnabled(true);
  }
  if (box->GetCount() > kUnpassedStatusEntry) box->RemoveAt(kUnpassedStatusEntry);
}

void CAppCenterPage::RefreshCheckFilters() {
  if (!HasRight(kExamFilterRight)) return;
  HubletQzSdk* sdk = GetQzSdkPtr();
  if (!sdk) return;
  std::string ids;
  for (const CGroup* store : OrgTreeCache::GetInstance()->Stores()) {
    if (!ids.empty()) ids += ",";
    ids += std::to_string(store->id);
  }
  // Without stores no people are asked for, while the templates are requested either way. Stores 3
  // and 7 go out as "3,7".
  if (!ids.empty()) {
    sdk->GetExamCreatorList(ids.c_str(), 0);
    sdk->GetAdminList(0);
    sdk->GetExamAduitorList(ids.c_str(), 0);
  }
  sdk->GetExamTemplateAll(1);
}

LRESULT CAppCenterPage::OnExamCreators(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  if (const auto* answer = reinterpret_cast<const SdkExamUserListInfo*>(lParam))
    MergeExamUserGroups(filterState_.creatorGroups, answer->lstGroups);
  return 1;
}

LRESULT CAppCenterPage::OnExamAdmins(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* answer = reinterpret_cast<const SdkExamUserListInfo*>(lParam);
  // Only the first group is taken, and it joins the creator groups already held.
  if (answer && !answer->lstGroups.empty())
    MergeExamUserGroups(filterState_.creatorGroups, {answer->lstGroups.front()});
  return 1;
}

LRESULT CAppCenterPage::OnExamAuditors(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* answer = reinterpret_cast<const SdkExamUserListInfo*>(lParam);
  if (!answer) return 1;
  // The answer replaces the auditors kept so far, whereas creators and admins are merged into one
  // shared list.
  filterState_.auditorGroups.clear();
  for (const SdkExamUserGroup& group : answer->lstGroups) filterState_.auditorGroups.push_back(group);
  return 1;
}

ExamFilterTexts CAppCenterPage::BuildExamFilters() {
  auto* status = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbExamAuditStatus"));
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CbTemplate"));
  int templateTag = 0;
  // No selection and entry 0 both leave the tag at 0; later entries send their own tag, not their
  // index.
  if (templates && templates->GetCurSel() > 0) {
    if (DirectUICore::CControlUI* entry = templates->GetItemAt(templates->GetCurSel()))
      templateTag = static_cast<int>(entry->GetTag());
  }
  return BuildExamFilterTexts(filterState_, status ? status->GetCurSel() : 0, templateTag);
}

void CAppCenterPage::OnAuditStatusSelected(DirectUICore::TNotifyUI&) { SearchExams(); }

void CAppCenterPage::OnTemplateSelected(DirectUICore::TNotifyUI&) {
  if (DirectUICore::CControlUI* box = Find(L"CbTemplate")) box->SetToolTip(box->GetText());
  SearchExams();
}
