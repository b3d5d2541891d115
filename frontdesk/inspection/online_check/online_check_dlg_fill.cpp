// Starting a check in the online check dialog: the store, the task and
// template choices, the groups of the chosen template and the rows of the
// check list built from them.
#include <hublet/hublet.h>
#include <hublet/hublet_login.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "inspection/online_check/collection_dlg.h"
#include "inspection/check_list/check_texts.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/records/record_texts.h"
#include "inspection/check_list/widget_check_item.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// Builds the local date as year-month-day with zero padding. tm_year counts from 1900 and tm_mon
// from 0, hence the two additions: month 0 prints as 01. A four-digit year needs ten characters
// plus the terminator, which fits the 16 of the buffer.
std::wstring TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"%.4d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

// The bytes of a fixed UTF-8 field, at most `limit`.
template <size_t N>
std::string FieldBytes(const char (&field)[N], size_t limit = N) {
  // Taking the smaller of N and limit keeps the read inside the array even when a caller passes a
  // limit larger than the field.
  return vexbase::FieldText(field, std::min(N, limit));
}

// The title serves as both the key and the shown name of the group row, and is converted from
// UTF-8 here because ExamItemGroup keeps it as bytes.
ExamGroupInfo GroupRowOf(const ExamItemGroup& group) {
  ExamGroupInfo info;
  info.groupId = group.groupId;
  info.groupKey = vexbase::Utf8ToWide(group.title);
  info.groupName = info.groupKey;
  info.groupKind = group.groupKind;
  info.redLineCount = group.redLineCount;
  info.redLineScope = group.redLineScope;
  return info;
}

// The row record of a template item; the score text is the caller's.
ExamItemInfo ItemRowOf(const SdkExamItem& item, int checkKind) {
  ExamItemInfo info;
  info.itemKey = WideField(item.achTitle);
  info.itemName = info.itemKey;
  info.helpText = WideField(item.achExplanation);
  info.totalText = TwoDecimals(item.fScore);
  info.checkKind = checkKind;
  // A check being made is edited like a draft: its items may get events and
  // show the events related to them.
  info.eventMode = kPageDraft;
  // The id, counts and red-line values are copied over unchanged. notScored and noCreateEvent are
  // not set here, because the two fill methods treat them differently for tasks and templates.
  info.itemId = item.nItemId;
  info.batchTag = item.nSeriousType;
  info.relatedEventCount = item.nEventCount;
  info.itemType = item.nItemType;
  info.scoreOption = item.nRedLine;
  info.redLineScope = item.nRedScope;
  info.rowTag = item.nCategoryIndex;
  // The record's count is clamped to 0..3 before it drives the loop, so a count of 5 copies three
  // pictures and a count of -1 copies none.
  info.standardPictureCount = std::clamp(item.nCriterionImageCount, 0, 3);
  for (int i = 0; i < info.standardPictureCount; ++i) info.standardPictures[i] = WideField(item.achCriterionImages[i]);
  return info;
}

// Taboo and reward items stay out of the attainable total. Their rows still appear in the list,
// but add nothing to the sum the score is measured against.
bool CountsInTotal(const SdkExamItem& item) { return item.nItemType != kItemTabooType && item.nItemType != kItemReward; }

// Turns category records into groups without items. The fill methods pair items with groups by
// category id themselves, so the items vector of these groups stays empty.
std::vector<ExamItemGroup> GroupsOfRecords(const std::vector<SdkExamItem>& records) {
  std::vector<ExamItemGroup> groups;
  for (const SdkExamItem& record : records) groups.push_back(GroupOfTemplateRecord(record, record.nReserved2));
  return groups;
}

}  // namespace

// A category arrives in the same record type as an item, so the item fields are read here with a
// group meaning: nItemType becomes the group kind and nRedLine its red-line count. The caller
// supplies fourthValue, as the task path passes nReserved2 and OnTemplateDetails passes 0.
ExamItemGroup GroupOfTemplateRecord(const SdkExamItem& record, int fourthValue) {
  ExamItemGroup group;
  group.groupValue = record.nTemplateId;
  group.groupId = record.nCategoryId;
  group.title = FieldBytes(record.achCategoryTitle, CDlgOnlineCheck::kGroupTitleBytes);
  group.groupKind = record.nItemType;
  group.redLineCount = record.nRedLine;
  group.redLineScope = record.nRedScope;
  group.fourthValue = fourthValue;
  return group;
}

// An item joins a group when both the category id and the category title match; an item matching
// no group is left out. Items keep their incoming order. The function appends, so the groups must
// be freshly built, or a second call would double their items.
void AddItemsToGroups(std::vector<ExamItemGroup>& groups, const std::vector<SdkExamItem>& items) {
  for (ExamItemGroup& group : groups) {
    for (const SdkExamItem& item : items) {
      if (item.nCategoryId == group.groupId && FieldBytes(item.achCategoryTitle) == group.title) {
        group.items.push_back(item);
      }
    }
  }
}

// Entry point of a new check. ResetAssignee has to run before ResetForNewCheck, because the latter
// may request task details using the storeId_ set there.
void CDlgOnlineCheck::BeginCheck(const SdkStoreInfo& store, int openingPage) {
  startTime_ = static_cast<int64_t>(std::time(nullptr));
  openingPage_ = openingPage;
  ResetAssignee(store.nStoreId);
  SetStoreName(vexbase::FieldText(store.achStoreName));
  ShowToday();
  ResetForNewCheck();
}

// Moves the dialog to another store: the id goes to the members, the draft and the list, and the
// chosen users are dropped since they were picked for the previous store. It ends by asking the
// login service for the recent entries of the new store.
void CDlgOnlineCheck::ResetAssignee(int storeId) {
  storeId_ = storeId;
  assigneeStoreId_ = storeId;
  draft_.storeId = storeId;
  if (list_) list_->SetCurrentStoreId(storeId);
  SetText(L"btnSelExamUser", LangText("STRING_PLEASE_SELECT_ASS_USER"));
  if (DirectUICore::CControlUI* users = FindControl(L"btnSelExamUser")) users->SetToolTip(L"");
  assessedUsers_.clear();
  if (HubletLogin* login = GetLoginPtr()) login->GetRecentCreate(storeId);
}

// Keeps the name in two forms: wide text for the label and UTF-16 in the fixed draft field, where
// CopyToField is given the field's size as its bound.
void CDlgOnlineCheck::SetStoreName(const std::string& name) {
  storeName_ = vexbase::Utf8ToWide(name);
  SetText(L"StoreName", storeName_);
  vexbase::CopyToField(vexbase::WideToUtf16(storeName_), draft_.storeName, std::size(draft_.storeName));
}

void CDlgOnlineCheck::ShowToday() { SetText(L"LblDate", TodayText()); }

// Empties the search box and the index of rows behind it. The index holds row pointers, so it must
// not outlive the rows it was built from. Callers pass false while a choice is loading and true
// once rows are about to be filled.
void CDlgOnlineCheck::ClearSearch(bool enabled) {
  SetText(L"edSearchCheckItem", L"");
  EnableControl(L"edSearchCheckItem", enabled);
  EnableControl(L"btnSearchCheckItem", enabled);
  searchIndex_.clear();
}

void CDlgOnlineCheck::EmptyUploadQueue() {
  uploads_.Reset();
}

// Returns the dialog to its starting state, with the task mode chosen, both combos enabled and no
// record loaded, and then loads the first task. The ids are zeroed before that load, so that rows
// built by it belong to a new check and not to a record opened earlier.
void CDlgOnlineCheck::ResetForNewCheck() {
  if (byTask_) {
    byTask_->Selected(true, false);
    byTask_->SetEnabled(true);
  }
  if (byTemplate_) {
    byTemplate_->Selected(false, false);
    byTemplate_->SetEnabled(true);
  }
  ShowControl(L"HLSelectTask", true);
  ShowControl(L"HLSelectTemplate", false);
  if (templateCombo_) templateCombo_->SetEnabled(true);
  if (taskCombo_) taskCombo_->SetEnabled(true);
  ShowControl(L"BtnBatchAssign", false);
  ShowControl(L"BtnBatchAssign2", false);
  draftId_ = 0;
  ClearSearch(true);
  capturing_ = false;
  if (list_) list_->RemoveAllRows();
  EnableActionButtons();
  ShowMultipleScoreBar(false);
  draft_.createdTime = 0;
  examId_ = 0;
  loadedSecondId_ = 0;
  if (taskCombo_ && taskCombo_->GetCount() > 0) {
    // Two ways lead to the first task. If another entry is current, selecting entry 0 raises the
    // notification that loads it; if entry 0 is already current, the branch below does the loading
    // itself.
    if (taskCombo_->GetCurSel() != 0) {
      // The selection's notification loads the task.
      taskCombo_->SelectItem(0, false, true);
      taskCombo_->SetToolTip(taskCombo_->GetText());
    } else {
      taskId_ = static_cast<int>(taskCombo_->GetItemAt(0)->GetTag());
      HubletQzSdk* player = GetQzSdkPtr();
      ExamTemplateInfo header{};
      // With the template already in the cache the check starts at once, in the same order as
      // OnTaskDetails: ids and draft texts first, then the page, then the rows. ShowTaskItems
      // reads templateId_, so that must be set before it.
      if (player && player->GetExamTemplate(taskId_, &header)) {
        templateId_ = header.nTemplateId;
        templateHash_ = vexbase::FieldText(header.achHash);
        draft_.templateId = header.nTemplateId;
        vexbase::CopyToField(vexbase::Utf8ToUtf16(templateHash_), draft_.templateTitle, std::size(draft_.templateTitle));
        vexbase::CopyToField(vexbase::Utf8ToUtf16(vexbase::FieldText(header.achTitle)), draft_.templateText,
                             std::size(draft_.templateText));
        SetActionButtons(kPageDoing);
        SetPageTitle(kPageDoing);
        ShowControl(L"BtnSave", true);
        ShowCompletePage(true);
        ShowTaskItems(header.nValueType);
        if (CCollectionDlg* collection = CCollectionDlg::Get(); collection && collection->GetHWND()) {
          collection->FillList();
        }
      } else if (player) {
        // The template is not cached yet, so its details are requested, and OnTaskDetails
        // continues when the answer comes.
        player->GetExamTaskDetails(taskId_, 1, storeId_);
      }
    }
  }
  EnableControl(L"btnSelExamUser", true);
  SetText(L"btnSelExamUser", LangText("STRING_PLEASE_SELECT_ASS_USER"));
  if (DirectUICore::CControlUI* users = FindControl(L"btnSelExamUser")) users->SetToolTip(L"");
  EnableControl(L"btnExamUser", true);
  EnableControl(L"btnUnexamUser", true);
}

// Replaces the task choices and selects the first. taskId_ is zeroed first so that an empty list
// leaves no stale task behind; OnTaskDetails ignores answers while it is 0.
void CDlgOnlineCheck::FillTaskList(const std::vector<SdkExamNameItem>& tasks) {
  if (!taskCombo_) return;
  taskCombo_->RemoveAll();
  taskId_ = 0;
  for (const SdkExamNameItem& task : tasks) {
    auto* entry = new DirectUICore::CListLabelElementUI();
    entry->SetText(WideField(task.achTitle));
    entry->SetToolTip(entry->GetText());
    // Going through uint32_t stops sign extension when the id is widened to 64 bits. An id of -1
    // is stored as 0xFFFFFFFF and becomes -1 again when the tag is cast back to int.
    entry->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(task.nId)));
    taskCombo_->Add(entry);
  }
  if (taskCombo_->GetCount() == 0) return;
  taskCombo_->SelectItem(0, false, true);
  taskCombo_->SetToolTip(taskCombo_->GetText());
}

// Unlike the task list, selecting the first entry here is not held back by a first-selection flag,
// so OnTemplateSelected requests its details as soon as it is notified, provided the combo is
// enabled.
void CDlgOnlineCheck::SetTemplateList(std::vector<SdkExamNameItem> templates) {
  if (!templateCombo_) return;
  templateCombo_->RemoveAll();
  for (const SdkExamNameItem& entry : templates) {
    auto* label = new DirectUICore::CListLabelElementUI();
    label->SetText(WideField(entry.achTitle));
    label->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(entry.nId)));
    templateCombo_->Add(label);
  }
  if (templateCombo_->GetCount() == 0) return;
  templateCombo_->SelectItem(0, false, true);
  templateCombo_->SetToolTip(templateCombo_->GetText());
}

// Prefers the groups of the current mode and falls back to those of the other mode when they are
// empty. If neither mode is chosen, out is left as the caller passed it.
void CDlgOnlineCheck::GetSelectedList(std::vector<ExamItemGroup>& out) const {
  if (IsByTask()) {
    out = taskGroups_.empty() ? templateGroups_ : taskGroups_;
  } else if (IsByTemplate()) {
    out = templateGroups_.empty() ? taskGroups_ : templateGroups_;
  }
}

// Rebuilds taskGroups_ from the cached categories of templateId_, which must be set beforehand.
// The groups come without items; FillTaskGroupItems adds them next. Returns the number of
// categories, or 0 with the groups cleared when there is no service.
int CDlgOnlineCheck::BuildTaskGroups() {
  taskGroups_.clear();
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return 0;
  std::vector<SdkExamItem> records;
  player->GetExamTemplateItems(templateId_, &records);
  for (const SdkExamItem& record : records) taskGroups_.push_back(GroupOfTemplateRecord(record, record.nReserved2));
  return static_cast<int>(records.size());
}

// Must follow a fresh BuildTaskGroups, since items are appended to whatever the groups already
// hold.
void CDlgOnlineCheck::FillTaskGroupItems() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  std::vector<SdkExamItem> items;
  player->GetExamTemplateItems2(templateId_, &items);
  AddItemsToGroups(taskGroups_, items);
}

// Selects the first entry whose text equals the name exactly. With no match the current selection
// stays, and with duplicate names the later ones are not reached.
void CDlgOnlineCheck::SelectTaskByName(const std::wstring& name) {
  if (!taskCombo_) return;
  for (int i = 0; i < taskCombo_->GetCount(); ++i) {
    if (taskCombo_->GetItemAt(i)->GetText() == name) {
      taskCombo_->SelectItem(i, false, true);
      taskCombo_->SetToolTip(taskCombo_->GetText());
      return;
    }
  }
}

int CDlgOnlineCheck::GetCheckKind() const {
  if (IsByTask()) {
    if (!taskCombo_ || taskCombo_->GetCount() == 0) return 0;
    HubletQzSdk* player = GetQzSdkPtr();
    // A negative type means the cache cannot answer, and then the kind kept from the loaded record
    // is used. A cached 0 is a valid answer and does not trigger the fallback.
    const int cached = player ? player->GetExamTemplateType(taskId_) : -1;
    return cached >= 0 ? cached : loadedCheckKind_;
  }
  if (IsByTemplate()) return templateHeader_.nValueType;
  return 0;
}

// Clears the search index before filling, because the fill methods append to it. Mixed checks go
// to their own path; the other kinds share the classic rows. The items are fetched twice, once
// into the groups and once as the flat list the rows are built from.
void CDlgOnlineCheck::ShowTaskItems(int checkKind) {
  ClearSearch(true);
  if (checkKind == kCheckMixed) return ShowTaskItemsMixed(checkKind);
  BuildTaskGroups();
  FillTaskGroupItems();
  std::vector<SdkExamItem> items;
  HubletQzSdk* player = GetQzSdkPtr();
  if (player) player->GetExamTemplateItems2(templateId_, &items);
  const int noCreateEvent = player ? player->GetExamTemplateValue(templateId_) : 0;
  FillClassicRows(taskGroups_, items, checkKind, noCreateEvent);
}

void CDlgOnlineCheck::ShowTemplateItems(const SdkExamTemplateDetail& details) {
  ClearSearch(true);
  if (details.stHead.nValueType == kCheckMixed) return ShowTemplateItemsMixed(details);
  // Templates carry no event restriction here, so noCreateEvent is passed as 0. The groups are
  // rebuilt from the message instead of taken from templateGroups_.
  FillClassicRows(GroupsOfRecords(details.vecCategories), details.vecItems, details.stHead.nValueType, 0);
}

// Builds one group row, its item rows and an end row for each group, summing the attainable total
// on the way, then sets the score labels. The upload queue is emptied before the old rows go.
void CDlgOnlineCheck::FillClassicRows(const std::vector<ExamItemGroup>& groups, const std::vector<SdkExamItem>& items,
                                      int checkKind, int noCreateEvent) {
  ShowMultipleScoreBar(false);
  EmptyUploadQueue();
  if (!list_) return;
  list_->RemoveAllRows();
  list_->SetCheckKind(checkKind);
  float total = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    // The rows of the first group start visible and those of later groups start hidden, so the
    // list opens with one group unfolded.
    const bool hidden = g != 0;
    DirectUICore::Node* groupRow = list_->AddGroupItem(GroupRowOf(groups[g]), static_cast<int>(g));
    if (!groupRow) continue;
    for (const SdkExamItem& item : items) {
      if (item.nCategoryId != groups[g].groupId) continue;
      ExamItemInfo info = ItemRowOf(item, checkKind);
      info.scoreText = TwoDecimals(CountsInTotal(item) ? item.fScore : 0.0f);
      // In a pass/fail check the starting text is a plain 1 for every item, replacing the score
      // text set just above.
      if (checkKind == kCheckPassFail) info.scoreText = L"1";
      info.notScored = item.nReserved2;
      info.noCreateEvent = noCreateEvent;
      if (CountsInTotal(item)) total += item.fScore;
      if (DirectUICore::Node* row = list_->AddCheckItem(groupRow, info, hidden, true, true)) {
        searchIndex_.emplace_back(row, info.itemName);
      }
    }
    list_->AddEndItem(groupRow, hidden);
  }
  // The labels follow the kind the dialog reports, while the rows follow the checkKind argument.
  // By template it comes from templateHeader_, which OnTemplateDetails sets before the rows are
  // filled.
  const int shownKind = GetCheckKind();
  if (checkKind == kCheckPassFail) {
    const int valid = list_->CountValidRows();
    const int eligible = list_->CountEligibleRows();
    // The score is the share of eligible rows among the valid ones in percent: 3 of 4 gives 75.
    // With no valid rows it is 0, which avoids dividing by zero.
    const float rate = valid == 0 ? 0.0f : static_cast<float>(eligible) * 100.0f / static_cast<float>(valid);
    ShowScore(shownKind, rate);
    ShowTotalScore(shownKind, static_cast<float>(valid), static_cast<float>(valid));
    return;
  }
  // The score is capped at the attainable total, so a list score of 105 against a total of 100
  // shows 100.
  ShowScore(shownKind, std::min(list_->GetCheckScore(), total));
  if (shownKind == kCheckScored || shownKind == kCheckTaboo) {
    SetText(L"LbTotalScore", TwoDecimals(total));
  } else if (shownKind == kCheckPassFail) {
    SetText(L"LbTotalScore", total == 0 ? std::wstring() : L"0/" + std::to_wstring(static_cast<int>(total)));
  }
}

void CDlgOnlineCheck::ShowTaskItemsMixed(int checkKind) {
  BuildTaskGroups();
  FillTaskGroupItems();
  std::vector<SdkExamItem> items;
  HubletQzSdk* player = GetQzSdkPtr();
  if (player) player->GetExamTemplateItems2(templateId_, &items);
  const int noCreateEvent = player ? player->GetExamTemplateValue(templateId_) : 0;
  FillMixedRows(taskGroups_, items, checkKind, true, noCreateEvent);
}

void CDlgOnlineCheck::ShowTemplateItemsMixed(const SdkExamTemplateDetail& details) {
  FillMixedRows(GroupsOfRecords(details.vecCategories), details.vecItems, details.stHead.nValueType, false, 0);
}

// Mixed counterpart of FillClassicRows: scored and pass/fail items share one list, so each row's
// starting text depends on its own item type, and the sums are taken from the finished rows
// instead of being added up here.
void CDlgOnlineCheck::FillMixedRows(const std::vector<ExamItemGroup>& groups, const std::vector<SdkExamItem>& items,
                                    int checkKind, bool byTask, int noCreateEvent) {
  ShowMultipleScoreBar(true);
  EmptyUploadQueue();
  if (!list_) return;
  list_->RemoveAllRows();
  list_->SetCheckKind(checkKind);
  bool anyScoreRows = false;
  bool anyPassFailRows = false;
  for (size_t g = 0; g < groups.size(); ++g) {
    const bool hidden = g != 0;
    DirectUICore::Node* groupRow = list_->AddGroupItemMultiple(GroupRowOf(groups[g]), static_cast<int>(g));
    if (!groupRow) continue;
    for (const SdkExamItem& item : items) {
      if (item.nCategoryId != groups[g].groupId) continue;
      ExamItemInfo info = ItemRowOf(item, checkKind);
      // Taboo and reward items are tested first, so they start at zero; a pass/fail item starts at
      // 1, and a remaining item at its full score.
      if (!CountsInTotal(item)) {
        info.scoreText = TwoDecimals(0);
      } else if (item.nItemType == kItemPassFail) {
        // By template the pass/fail start is the plain number.
        info.scoreText = byTask ? TwoDecimals(1) : L"1";
      } else {
        info.scoreText = TwoDecimals(item.fScore);
      }
      info.redLineThreshold = item.fRedLimit;
      if (byTask) {
        info.notScored = item.nReserved2;
        info.noCreateEvent = noCreateEvent;
      }
      if (DirectUICore::Node* row = list_->AddCheckItemMultiple(info, hidden, groupRow, true, true)) {
        searchIndex_.emplace_back(row, info.itemName);
      }
    }
    bool hasScore = false;
    bool hasPassFail = false;
    // The end row reports which sorts of rows its group held. The flags are gathered over the
    // groups to decide which parts of the summary line appear.
    list_->AddEndItemMultiple(hidden, groupRow, &hasScore, &hasPassFail);
    anyScoreRows = anyScoreRows || hasScore;
    anyPassFailRows = anyPassFailRows || hasPassFail;
  }
  // Must come after the loop, as the sums cover the whole list. The score and total are shown if
  // some group held scored rows; the mixed line is updated either way.
  const MixedSums sums = SumWholeCheck();
  if (anyScoreRows) ShowMixedScoreAndTotal(sums.score, sums.total);
  ShowMixedLine(anyScoreRows, anyPassFailRows, sums.eligible, sums.valid);
}

// Prepares for a newly chosen task or template: pending uploads and their timer stop before the
// rows are removed. The list stays disabled until OnTaskDetails or OnTemplateDetails enables it
// again, so nothing can be edited while the answer is awaited.
void CDlgOnlineCheck::ClearRowsForChoice() {
  EmptyUploadQueue();
  if (DirectUICore::CControlUI* list = list_) {
    GetPaintManager().KillTimer(list, kUploadTimer);
    list_->RemoveAllRows();
    list->SetEnabled(false);
  }
}

// Switches to the task choices and requests the details of the task in taskId_ again, so the rows
// come back without a new selection.
void CDlgOnlineCheck::OnByTask(DirectUICore::TNotifyUI&) {
  ShowControl(L"HLSelectTask", true);
  ShowControl(L"HLSelectTemplate", false);
  if (list_) list_->RemoveAllRows();
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetExamTaskDetails(taskId_, 1, storeId_);
}

void CDlgOnlineCheck::OnByTemplate(DirectUICore::TNotifyUI&) {
  ShowControl(L"HLSelectTask", false);
  ShowControl(L"HLSelectTemplate", true);
  if (list_) list_->RemoveAllRows();
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetExamTemplateAll(0);
}

void CDlgOnlineCheck::OnTaskSelected(DirectUICore::TNotifyUI& msg) {
  if (!taskCombo_) return;
  taskCombo_->SetToolTip(taskCombo_->GetText());
  // The very first selection only marks that one has been seen.
  const bool seenBefore = taskSelectSeen_;
  taskSelectSeen_ = true;
  const int selected = taskCombo_->GetCurSel();
  // A reload needs an enabled combo, an earlier selection and a real entry. A disabled combo
  // belongs to a record whose task is fixed, so its rows must not be cleared.
  if (taskCombo_->IsEnabled() && seenBefore && selected >= 0) {
    ClearRowsForChoice();
    taskId_ = static_cast<int>(taskCombo_->GetItemAt(selected)->GetTag());
    if (HubletQzSdk* player = GetQzSdkPtr()) player->GetExamTaskDetails(taskId_, 1, storeId_);
  }
  if (msg.sender && msg.sender->IsEnabled()) ClearSearch(false);
}

void CDlgOnlineCheck::OnTemplateSelected(DirectUICore::TNotifyUI&) {
  if (!templateCombo_) return;
  templateCombo_->SetToolTip(templateCombo_->GetText());
  const int selected = templateCombo_->GetCurSel();
  if (templateCombo_->IsEnabled() && selected >= 0) {
    ClearRowsForChoice();
    const int chosen = static_cast<int>(templateCombo_->GetItemAt(selected)->GetTag());
    if (HubletQzSdk* player = GetQzSdkPtr()) player->GetExamTemplateDetails(chosen, 1, storeId_, 0);
  }
  // The search stays disabled until ShowTemplateItems enables it again for the new rows.
  ClearSearch(false);
}

}  // namespace inspection
