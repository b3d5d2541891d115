// The batch export dialog's pages: requests, the answer (a list page or
// the records of "download all", told apart by the request's page size),
// the rows, ticks and the people lists relayed to it.
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "inspection/export/batch_export_dlg.h"
#include "inspection/export/exam_export_worker.h"
#include "inspection/export/exam_text_format.h"
#include "base/helpers/local_now.h"
#include "base/notify_boxes.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace inspection {

namespace {

// Built on first use as a function-local static; while it holds an empty function,
// SendBatchPageQuery goes to the SDK instead.
std::function<void(const ExamPageQuery&)>& BatchPageRequester() {
  static std::function<void(const ExamPageQuery&)> requester;
  return requester;
}

void SendBatchPageQuery(const ExamPageQuery& query) {
  if (BatchPageRequester()) {
    BatchPageRequester()(query);
    return;
  }
  if (HubletQzSdk* sdk = GetQzSdkPtr())
    sdk->GetExamPageData(1, 1, query.startTime.c_str(), query.endTime.c_str(), query.page, query.pageSize,
                         query.creatorIds.c_str(), query.storeIds.c_str(), query.auditorIds.c_str(), "");
}

// The comma is written before an item once there is text, so ids 7 and 12 give "7,12" with nothing
// trailing, and an empty list gives an empty string. idOf lets the same loop serve plain store ids
// and user records.
template <typename T, typename IdOf>
std::string BatchJoinedIds(const std::vector<T>& items, IdOf idOf) {
  std::string text;
  for (const T& item : items) {
    if (!text.empty()) text += ",";
    text += std::to_string(idOf(item));
  }
  return text;
}

// All six numbers must be read: "2024-05-01 08:00:00" succeeds, while an empty text or a date
// without a time returns false and leaves *seconds untouched.
bool BatchReadMoment(const std::string& text, int64_t* seconds) {
  LocalSystemTime t;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) return false;
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  *seconds = static_cast<int64_t>(LocalTimeToUnixTime(t));
  return true;
}

// The date runs together and each part of the time is padded to two digits, as in "20240305
// 09:07:02".
std::wstring BatchLocalTimeText(int64_t seconds) {
  const LocalSystemTime t = LocalTimeAt(seconds);
  wchar_t text[48];
  std::swprintf(text, 48, L"%d%02d%02d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

// A row that is not a container, or a layout without the named label, is passed over, so a missing
// column does not stop the rest of the row from being filled.
void BatchSetRowText(DirectUICore::CControlUI* row, const wchar_t* name, const std::wstring& text, bool tip) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  DirectUICore::CControlUI* label = container ? container->FindSubControl(name) : nullptr;
  if (!label) return;
  label->SetText(text);
  if (tip) label->SetToolTip(text);
}

}  // namespace

// Passing an empty function restores the default route through the SDK.
void CBatchExportDlg::SetExamPageRequester(std::function<void(const ExamPageQuery&)> requester) {
  BatchPageRequester() = std::move(requester);
}

// A start after the end drops both times, from the query and the dialog.
void CBatchExportDlg::RequestPage(int page, int pageSize) {
  int64_t start = 0;
  int64_t end = 0;
  // Both texts must parse before they are compared, so a start or an end set alone still goes out
  // as it stands. Equal moments are kept too. Clearing filter_ itself, not just the query, makes
  // the later pages use the same range as this one.
  if (BatchReadMoment(filter_.startText, &start) && BatchReadMoment(filter_.endText, &end) && end < start) {
    filter_.startText.clear();
    filter_.endText.clear();
  }
  ExamPageQuery query;
  query.startTime = filter_.startText;
  query.endTime = filter_.endText;
  query.page = page;
  query.pageSize = pageSize;
  query.creatorIds = BatchJoinedIds(filter_.creators, [](const SdkUserInfo& user) { return user.dwUserId; });
  query.storeIds = BatchJoinedIds(filter_.storeIds, [](int id) { return id; });
  query.auditorIds = BatchJoinedIds(filter_.auditors, [](const SdkUserInfo& user) { return user.dwUserId; });
  SendBatchPageQuery(query);
}

// The page number lives in the edit box, not in a member: ShowPage writes it and this reads it
// back. A missing control, an empty text or one that does not begin with a number gives 0.
int CBatchExportDlg::CurrentPage() const {
  auto* edit = const_cast<CBatchExportDlg*>(this)->FindControl(L"EditExamQueryNum");
  return edit ? static_cast<int>(std::wcstol(edit->GetText().c_str(), nullptr, 10)) : 0;
}

int CBatchExportDlg::TotalPages() const {
  auto* label = const_cast<CBatchExportDlg*>(this)->FindControl(L"LblExamTotalPage");
  return label ? static_cast<int>(std::wcstol(label->GetText().c_str(), nullptr, 10)) : 0;
}

void CBatchExportDlg::OnPreviousPage(DirectUICore::TNotifyUI&) {
  const int current = CurrentPage();
  // On page 1, or when the box gives 0, there is nothing before it and no request is sent.
  if (current <= 1) return;
  RequestPage(TotalPages() >= current ? current - 1 : current, kPageSize);
}

void CBatchExportDlg::OnNextPage(DirectUICore::TNotifyUI&) {
  const int current = CurrentPage();
  const int total = TotalPages();
  if (total < current) return;
  // From page 3 of 5 this asks for page 4; on page 5 of 5 it asks for page 5 again, which reloads
  // it.
  RequestPage(current < total ? current + 1 : current, kPageSize);
}

LRESULT CBatchExportDlg::OnExamExportList(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Cleared before the checks, so a failed answer leaves a count of 0 rather than the one from an
  // earlier query.
  totalCount_ = 0;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* page = reinterpret_cast<const SdkStoreExamPage*>(lParam);
  if (!result || result->nCode != 0 || !page) {
    EnableButtons(true, true);
    ShowNotifyMsg(GetErrorCodeText(result ? result->nCode : -1), GetHWND());
    return 0;
  }
  totalCount_ = page->nTotalCount;
  // An ordinary page of 16 is below 1000 and fills the list; an answer with a page count of 1000
  // skips the list and becomes the worker's batch.
  if (page->nPageCount < kDownloadAllSize) {
    ShowPage(*page);
    return 0;
  }
  ExamExportWorker* worker = ExamExportWorker::GetInstance();
  // With no id list the worker goes through the records themselves, in their order.
  worker->SetTasks(page->vecItems, {});
  // A blank detail just sets the batch going: SetTasks has put the worker's index at -1, so
  // nothing is written or counted for it, and the worker then asks for the first record's detail.
  // It must follow SetTasks, since the worker turns a detail away while it has no tasks.
  worker->OnExamDetail(SdkStoreExamDetail{});
  return 0;
}

void CBatchExportDlg::ShowPage(const SdkStoreExamPage& page) {
  records_ = page.vecItems;
  // Ticks belong to the page shown, so ids from the page before must not survive into an export of
  // this one.
  ticked_.clear();
  // Reset along with the ticks, or the box could stay selected above rows that are all unticked.
  if (auto* all = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnChooseAll"))) all->Selected(false, false);
  if (auto* list = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"CkExamCompleteList"))) list->RemoveAll();
  for (const SdkStoreExamInfo& record : records_) AddRow(record);
  if (DirectUICore::CControlUI* paging = FindControl(L"ExamPagingQuery")) paging->SetVisible(page.nPages != 0);
  if (DirectUICore::CControlUI* count = FindControl(L"LblExamQueryCount"))
    count->SetText(FillExamText(LangText("STRING_EXAM_PAGE_SHOW_AEP"), {page.nTotalCount, page.nPageCount}));
  // The total and the current page are written as bare numbers because TotalPages and CurrentPage
  // parse these same controls when the user turns a page.
  if (DirectUICore::CControlUI* pages = FindControl(L"LblExamTotalPage")) pages->SetText(std::to_wstring(page.nPages));
  if (DirectUICore::CControlUI* current = FindControl(L"EditExamQueryNum"))
    current->SetText(std::to_wstring(page.nCurrentPage));
}

// The type is tested first, so type 1 shows a percentage even when it has judge totals. A score of
// 87.5 gives "87.50%" for type 1, "87.50 7/8" for type 3 or a judge total above 0 (here 7 of 8),
// and otherwise "87.50/100.00" against a total of 100.
std::wstring BatchRowScoreText(const SdkStoreExamInfo& record) {
  wchar_t text[96];
  if (record.nType == 1)
    std::swprintf(text, 96, L"%.2f%%", record.fScore);
  else if (record.nType == 3 || record.nJudgeTotalScore > 0)
    std::swprintf(text, 96, L"%.2f %d/%d", record.fScore, record.nJudgeScore, record.nJudgeTotalScore);
  else
    std::swprintf(text, 96, L"%.2f/%.2f", record.fScore, record.fTotalScore);
  return text;
}

// Audit status 3 shows the creation time alone; other records show start and end, as in "20240305
// 09:07:02-20240305 09:40:00".
std::wstring BatchRowTimeText(const SdkStoreExamInfo& record) {
  if (record.nAuditStatus == 3) return BatchLocalTimeText(record.nCreateTime);
  return BatchLocalTimeText(record.nStartExamine) + L"-" + BatchLocalTimeText(record.nEndExamine);
}

void CBatchExportDlg::AddRow(const SdkStoreExamInfo& record) {
  auto* list = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"CkExamCompleteList"));
  if (!list) return;
  DirectUICore::CControlUI* row = rowBuilder_.Create(kRowLayout, nullptr, &GetPaintManager());
  if (!row) return;
  // Going through uint32_t keeps a negative id from spreading its sign into the upper half: -1
  // becomes 0xFFFFFFFF, and the cast back to int32_t when a tick is read gives -1 again. The row
  // and its box get the same tag, and the box's is the one read for ticks.
  const auto tag = static_cast<uint64_t>(static_cast<uint32_t>(record.nExamineId));
  row->SetTag(tag);
  if (auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row))
    if (DirectUICore::CControlUI* box = container->FindSubControl(L"BtnChoose")) box->SetTag(tag);
  BatchSetRowText(row, L"LbStoreName", Utf8ToCString(record.achStoreName), true);
  BatchSetRowText(row, L"LbStoreCode", Utf8ToCString(record.achStoreCode), true);
  BatchSetRowText(row, L"LbScore", BatchRowScoreText(record), false);
  BatchSetRowText(row, L"LbCheckCount", std::to_wstring(record.nItemCount), false);
  BatchSetRowText(row, L"LbPicCount", std::to_wstring(record.nPicItemCount), false);
  BatchSetRowText(row, L"LblInvalidItemCount", std::to_wstring(record.nIgnoreItemCount), false);
  BatchSetRowText(row, L"LbCreateTime", BatchRowTimeText(record), false);
  list->Add(row);
}

// A tick is held once; unticking removes it.
void CBatchExportDlg::OnBtnChoose(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!box) return;
  const auto id = static_cast<int32_t>(box->GetTag());
  if (box->IsSelected()) {
    // The id may already be held from OnChooseAll, hence the search before adding.
    if (std::find(ticked_.begin(), ticked_.end(), id) == ticked_.end()) ticked_.push_back(id);
  } else {
    std::erase(ticked_, id);
  }
}

void CBatchExportDlg::OnChooseAll() {
  // The ticks are rebuilt from the boxes rather than adjusted, so no id is left over from single
  // ticks; if either control is missing, the result is no ticks.
  ticked_.clear();
  auto* all = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnChooseAll"));
  auto* list = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"CkExamCompleteList"));
  if (!all || !list) return;
  const bool state = all->IsSelected();
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    auto* box = row ? dynamic_cast<DirectUICore::COptionUI*>(row->FindSubControl(L"BtnChoose")) : nullptr;
    if (!box) continue;
    box->Selected(state, false);
    // The id is recorded here directly, in list order, without going through OnBtnChoose.
    if (state) ticked_.push_back(static_cast<int32_t>(box->GetTag()));
  }
}

namespace {

std::vector<UserRoleGroup> BatchGroupsOf(const SdkExamUserListInfo& list) {
  std::vector<UserRoleGroup> groups;
  for (const SdkExamUserGroup& group : list.lstGroups) {
    UserRoleGroup role;
    role.role.dwRoleAutoId = group.nRoleId;
    // strnlen stops at the end of the array, so a role name that fills it without a closing zero
    // is still read within bounds.
    const std::string roleName(group.achRoleName, strnlen(group.achRoleName, sizeof(group.achRoleName)));
    roleName.copy(role.role.achRolesName, sizeof(role.role.achRolesName) - 1);
    for (const SdkUserInfo& user : group.lstUsers) role.users.push_back(user);
    groups.push_back(std::move(role));
  }
  return groups;
}

// The limit counts the groups looked at, not those added: with a limit of 1 and a first group
// already held, nothing is added even if the second is new. A role already held keeps its users as
// they are; the incoming ones are not merged in.
void BatchAppendNewGroups(std::vector<UserRoleGroup>& into, const std::vector<UserRoleGroup>& groups, size_t limit) {
  size_t considered = 0;
  for (const UserRoleGroup& group : groups) {
    if (considered++ >= limit) break;
    const bool present = std::any_of(into.begin(), into.end(), [&](const UserRoleGroup& held) {
      return held.role.dwRoleAutoId == group.role.dwRoleAutoId;
    });
    if (!present) into.push_back(group);
  }
}

}  // namespace

// Creators and admins share one candidate list and may arrive in either order; for a role found in
// both, the group that came first stays. SIZE_MAX lets the whole answer through.
LRESULT CBatchExportDlg::OnExamCreators(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  if (const auto* list = reinterpret_cast<const SdkExamUserListInfo*>(lParam))
    BatchAppendNewGroups(filter_.creatorCandidates, BatchGroupsOf(*list), SIZE_MAX);
  return 0;
}

// Just the first group of this answer is considered, and it is added if its role is not yet among
// the creator candidates.
LRESULT CBatchExportDlg::OnExamAdmins(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  if (const auto* list = reinterpret_cast<const SdkExamUserListInfo*>(lParam))
    BatchAppendNewGroups(filter_.creatorCandidates, BatchGroupsOf(*list), 1);
  return 0;
}

// Unlike the creators, a new answer replaces the auditor candidates outright; a null list leaves
// them alone.
LRESULT CBatchExportDlg::OnExamAuditors(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  if (const auto* list = reinterpret_cast<const SdkExamUserListInfo*>(lParam))
    filter_.auditorCandidates = BatchGroupsOf(*list);
  return 0;
}

}  // namespace inspection
