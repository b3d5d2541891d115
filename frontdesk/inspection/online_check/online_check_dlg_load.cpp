// Showing an existing check of the service in the online check dialog:
// waiting for audit (state 0), finished (2) or a draft (3), its header,
// rows, scores and users, with the task or template choice locked to the
// check's own.
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/list.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "inspection/check_list/check_texts.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/records/record_texts.h"
#include "inspection/check_list/widget_check_item.h"
#include "ui/pictures/picture_load_queue.h"

namespace inspection {

namespace {

// Compared with nAuditType in two places: LoadCommonSteps uses it to decide whether rows can be
// edited, FillAuditHeader to decide whether the progress button shows and the list is disabled.
constexpr int kAuditTypeByLevels = 2;

// Formats seconds since the epoch in the machine's local time zone. tm_year counts from 1900 and
// tm_mon from 0, hence the two corrections. A normal result such as 2024-03-05 09:07:02 takes 19
// characters, well within the 32 of the buffer.
std::wstring LocalDateTimeText(int64_t seconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Turns one stored result item into the row data the list widget takes. Both forms use it; the
// mixed flag only decides whether the red-line threshold is carried over.
ExamItemInfo LoadedRowOf(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail,
                         const SdkExamResultItem& item, bool mixed) {
  ExamItemInfo info;
  info.resultCleared = static_cast<uint8_t>(item.nScoreEmpty);
  info.checkKind = item.nValueType;
  info.excluded = item.nIgnore;
  info.itemId = item.nItemId;
  // The title serves as both key and shown name. OnCollectionSelected finds its row by group key
  // and item key, so the key must stay the same text the group and item were loaded with.
  info.itemKey = WideField(item.achTitle);
  info.itemName = info.itemKey;
  info.helpText = WideField(item.achExplanation);
  info.scoreText = TwoDecimals(item.fScore);
  info.totalText = TwoDecimals(item.fTotalScore);
  info.remark = WideField(item.achRemark);
  info.itemType = item.nItemType;
  info.scoreOption = item.nRedLine;
  info.redLineScope = item.nRedScope;
  // In the classic form the threshold keeps the default of ExamItemInfo, even when the item
  // carries a limit.
  if (mixed) info.redLineThreshold = item.fRedLimit;
  info.rowTag = item.nState;
  // Taken from the record, not the item, so every row of one check gets the same value.
  info.eventMode = record.nAuditStatus;
  info.noCreateEvent = detail.nIsLinkEventAudit;
  // The count comes from the stored result and bounds the copy loop below, so it is forced into 0
  // to 3 first: 5 becomes 3 and -1 becomes 0, which copies nothing.
  info.standardPictureCount = std::clamp(item.nCriterionImageCount, 0, 3);
  for (int i = 0; i < info.standardPictureCount; ++i) info.standardPictures[i] = WideField(item.achCriterionImages[i]);
  for (const SdkExamItemPicture& picture : item.lstPictures) {
    ExamItemPicture shown;
    shown.pictureId = picture.nExaminePicId;
    shown.pictureValue1 = picture.nPicId;
    shown.pictureTag2 = picture.nDeviceAutoId;
    // The camera it was taken from goes back with it when the check is
    // saved or submitted again.
    shown.pictureKind = picture.nDeviceAutoId;
    shown.channel = picture.nChannelId;
    shown.savePath = WideField(picture.achFileName);
    shown.url = WideField(picture.achUrl);
    shown.videoPath = VideoOfPicture(detail, picture.nExaminePicId);
    info.pictures.push_back(shown);
  }
  return info;
}

}  // namespace

// The record is taken by value because LoadCommonSteps overwrites its nType; the caller's record
// stays as it was. Search and upSource_ are set before the branch, so the mixed form gets them
// too.
void CDlgOnlineCheck::LoadCheck(SdkStoreExamInfo record, const SdkStoreExamDetail& detail) {
  ClearSearch(true);
  upSource_ = detail.nIsUpSource;
  if (detail.nValueType == kCheckMixed) return LoadCheckMixed(detail, record);
  ShowMultipleScoreBar(false);
  capturing_ = false;
  draftId_ = 0;
  bool editable = true;
  // Must run before AddLoadedRows: it empties the list, sets the store and check kind on it, and
  // works out whether the new rows may be edited.
  LoadCommonSteps(record, detail, &editable);
  AddLoadedRows(record, detail, editable, false, nullptr, nullptr);
  // Pictures known by address only are fetched by the shared loader.
  PicLoadQueue::Get().StartLoader();

  const int kind = GetCheckKind();
  int eligible = 0;
  if (record.nType == kCheckPassFail) {
    // For a pass/fail check the score is a percentage, so the number of passed rows is worked back
    // from it. With 3 rows and a score of 33.33 the product is 0.9999; rounding gives 1, where a
    // plain cast would give 0.
    eligible = static_cast<int>(std::lround(record.fScore * record.fTotalScore / 100.0f));
  }
  ShowScore(kind, record.fScore);
  if (kind == kCheckScored || kind == kCheckTaboo) {
    SetText(L"LbTotalScore", TwoDecimals(record.fTotalScore));
  } else if (kind == kCheckPassFail) {
    // A total of 0 leaves the label empty instead of showing 0/0; otherwise it reads passed/total,
    // such as 1/3.
    SetText(L"LbTotalScore", record.fTotalScore == 0 ? std::wstring()
                                                     : std::to_wstring(eligible) + L"/" +
                                                           std::to_wstring(static_cast<int>(record.fTotalScore)));
  }
  if (record.nType == kCheckPassFail) ShowPassRate();

  BuildTaskGroups();
  FillTaskGroupItems();
  RebuildTemplateGroupsFromResult(detail);
  ShowExamUsers(detail);
  ShowToday();
  ShowControl(L"BtnBatchAssign", false);
  ShowControl(L"BtnBatchAssign2", false);
  // Has to come after LoadCommonSteps, which sets the action buttons by state and shows BtnSave
  // for an unfinished check; run earlier, this hiding would be undone.
  if (detail.nMayAudit == 0) {
    for (const wchar_t* name : {L"BtnSave", L"BtnCleanUp", L"BtnSubmit", L"BtnAduitNoPass"}) ShowControl(name, false);
  }
}

// Works on LoadCheck's own copy of the record. Unlike the classic form, which shows the stored
// score, this one sums and counts the rows just added, so the score lines must be written after
// AddLoadedRows.
void CDlgOnlineCheck::LoadCheckMixed(const SdkStoreExamDetail& detail, SdkStoreExamInfo& record) {
  ShowMultipleScoreBar(true);
  capturing_ = false;
  draftId_ = 0;
  bool editable = true;
  LoadCommonSteps(record, detail, &editable);
  bool hasScoreRows = false;
  bool hasPassFailRows = false;
  AddLoadedRows(record, detail, editable, true, &hasScoreRows, &hasPassFailRows);
  PicLoadQueue::Get().StartLoader();
  BuildTaskGroups();
  FillTaskGroupItems();
  RebuildTemplateGroupsFromResult(detail);
  ShowToday();
  ShowControl(L"BtnBatchAssign", false);
  ShowControl(L"BtnBatchAssign2", false);
  if (list_) {
    const MixedSums sums = SumWholeCheck();
    // With no scored rows the sums are not shown; ShowMixedLine still gets both flags and the
    // pass/fail counts.
    if (hasScoreRows) ShowMixedScoreAndTotal(sums.score, sums.total);
    ShowMixedLine(hasScoreRows, hasPassFailRows, list_->CountEligibleMixedRows(), list_->CountValidMixedRows());
  }
  ShowExamUsers(detail);
  if (detail.nMayAudit == 0) {
    for (const wchar_t* name : {L"BtnSave", L"BtnCleanUp", L"BtnSubmit", L"BtnAduitNoPass"}) ShowControl(name, false);
  }
}

// A mission id other than 0 means the check came from a task; 0 means it was made from a template.
// The matching combo gets one extra entry for the check, which is selected, and both choices are
// then disabled.
void CDlgOnlineCheck::LockChoiceTo(const SdkStoreExamDetail& detail) {
  const bool byTask = detail.nMissionId != 0;
  if (byTask_) byTask_->Selected(byTask, false);
  if (byTemplate_) byTemplate_->Selected(!byTask, false);
  ShowControl(L"HLSelectTask", byTask);
  ShowControl(L"HLSelectTemplate", !byTask);
  DirectUICore::CComboUI* combo = byTask ? taskCombo_ : templateCombo_;
  if (combo) {
    auto* entry = new DirectUICore::CListLabelElementUI();
    entry->SetText(WideField(byTask ? detail.achMissionTitle : detail.achTitle));
    // Going through uint32_t keeps a negative id from being sign-extended: -1 is stored as
    // 0xFFFFFFFF, and a cast back to int gives -1 again.
    entry->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(byTask ? detail.nMissionId : detail.nTemplateId)));
    combo->Add(entry);
    combo->SetEnabled(false);
    combo->SelectItem(combo->GetCount() - 1, false, true);
    combo->SetText(entry->GetText());
  }
  // Cleared here and set again by LoadCommonSteps only when it fills the header from the detail,
  // so the id of an earlier draft does not linger.
  loadedSecondId_ = 0;
  if (byTask_) byTask_->SetEnabled(false);
  if (byTemplate_) byTemplate_->SetEnabled(false);
}

// Steps shared by the classic and the mixed form: the choice, the header
// or the task-details request, the ids and store, the buttons and pages.
void CDlgOnlineCheck::LoadCommonSteps(SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, bool* editable) {
  LockChoiceTo(detail);
  // A draft, or a check without a task, fills the template header from the detail at hand. A task
  // check without a draft requests the task's details instead: mission 12 with draft 0 sends the
  // request, mission 12 with draft 5 does not.
  if (detail.nDraftId != 0 || detail.nMissionId == 0) {
    loadedSecondId_ = detail.nDraftId;
    // The two hash fields may differ in size, so the copy is limited to the smaller one.
    std::memcpy(templateHeader_.achHash, detail.achHash, std::min(sizeof(templateHeader_.achHash), sizeof(detail.achHash)));
    templateHeader_.nValueType = detail.nValueType;
    std::memcpy(templateHeader_.achTitle, detail.achMissionTitle, sizeof(templateHeader_.achTitle));
    if (detail.nMissionId != 0) {
      templateHeader_.nOwnerId = detail.nMissionId;
    } else {
      templateHeader_.nTemplateId = detail.nTemplateId;
    }
  } else if (HubletQzSdk* player = GetQzSdkPtr()) {
    // The task of the record's own store: the dialog may still hold the
    // store of an earlier check.
    player->GetExamTaskDetails(detail.nMissionId, 1, record.nStoreId);
  }
  templateHash_ = vexbase::FieldText(detail.achHash);
  SelectTaskByName(WideField(detail.achMissionTitle));
  // A draft counts as started now, when it is reopened, while other states keep their creation
  // time. The date in the audit header shows the creation time in either case.
  startTime_ = record.nAuditStatus == kPageDraft ? static_cast<int64_t>(std::time(nullptr)) : record.nCreateTime;
  taskId_ = detail.nMissionId;
  // OnCaptureClicked refuses a snapshot from a video cell whose store differs from this id, so it
  // must follow the loaded check.
  storeId_ = record.nStoreId;
  if (list_) list_->SetCurrentStoreId(storeId_);
  storeName_ = WideField(record.achStoreName);
  // LoadCheck reads nType after this call to choose the pass/fail display, so the detail's kind
  // replaces whatever the record held.
  record.nType = detail.nValueType;
  loadedCheckKind_ = detail.nValueType;
  templateId_ = detail.nTemplateId;
  examId_ = record.nExamineId;
  SetText(L"StoreName", storeName_);
  EmptyUploadQueue();
  if (list_) list_->RemoveAllRows();
  const int state = record.nAuditStatus;
  SetActionButtons(state);
  SetPageTitle(state);
  ShowControl(L"BtnSave", state != kPageFinished);
  ShowCompletePage(state == kPageFinished);
  FillAuditHeader(record, detail);
  if (list_) list_->SetCheckKind(loadedCheckKind_);
  *editable = !(state == kPageAudit && detail.nAuditType == kAuditTypeByLevels) || detail.nMayAudit != 0;
}

// Adds a group row per category, then its items, then an end row. The two flags are written only
// in the mixed form and may be null; they are only ever raised here, so the caller must start them
// at false.
void CDlgOnlineCheck::AddLoadedRows(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, bool editable,
                                    bool mixed, bool* hasScoreRows, bool* hasPassFailRows) {
  if (!list_) return;
  int g = 0;
  for (const SdkExamCategory& category : detail.lstCategories) {
    ExamGroupInfo group;
    group.groupId = g;
    group.groupKey = WideField(category.achTitle);
    group.groupName = group.groupKey;
    group.groupKind = category.nItemType;
    group.redLineCount = category.nRedLine;
    group.redLineScope = category.nRedScope;
    // Only the first group's rows are added as not hidden.
    const bool hidden = g != 0;
    DirectUICore::Node* groupRow = mixed ? list_->AddGroupItemMultiple(group, g) : list_->AddGroupItem(group, g);
    if (groupRow) {
      for (const SdkExamResultItem& item : category.lstItems) {
        const ExamItemInfo info = LoadedRowOf(record, detail, item, mixed);
        DirectUICore::Node* row = mixed ? list_->AddCheckItemMultiple(info, hidden, groupRow, editable, editable)
                                        : list_->AddCheckItem(groupRow, info, hidden, editable, editable);
        // Pairs the row with its name for the search; a row the list did not create is left out,
        // so the index holds no null rows.
        if (row) searchIndex_.emplace_back(row, info.itemName);
      }
      if (mixed) {
        bool hasScore = false;
        bool hasPassFail = false;
        list_->AddEndItemMultiple(hidden, groupRow, &hasScore, &hasPassFail);
        // Accumulated over the groups: one group with scored rows is enough, and a later group
        // without them does not reset the flag.
        if (hasScoreRows) *hasScoreRows = *hasScoreRows || hasScore;
        if (hasPassFailRows) *hasPassFailRows = *hasPassFailRows || hasPassFail;
      } else {
        list_->AddEndItem(groupRow, hidden);
      }
    }
    // Advances even when the group row could not be added, so group ids stay equal to category
    // positions and match those given by RebuildTemplateGroupsFromResult.
    ++g;
  }
}

// Replaces the template groups with ones built from the loaded result, numbered from 0 in category
// order. A category without items still yields an empty group, which keeps the numbering unbroken.
void CDlgOnlineCheck::RebuildTemplateGroupsFromResult(const SdkStoreExamDetail& detail) {
  templateGroups_.clear();
  int g = 0;
  for (const SdkExamCategory& category : detail.lstCategories) {
    ExamItemGroup group;
    group.groupValue = detail.nTemplateId;
    group.groupId = g;
    group.title = vexbase::FieldText(category.achTitle);
    for (const SdkExamResultItem& result : category.lstItems) {
      SdkExamItem item{};
      item.nItemId = result.nValueType;
      item.nCategoryId = g;
      std::memcpy(item.achCategoryTitle, category.achTitle, sizeof(item.achCategoryTitle));
      std::memcpy(item.achTitle, result.achTitle, sizeof(item.achTitle));
      group.items.push_back(item);
    }
    templateGroups_.push_back(std::move(group));
    ++g;
  }
}

void CDlgOnlineCheck::FillAuditHeader(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail) {
  SetText(L"LblAuditStoreName", WideField(record.achStoreName), true);
  SetText(L"LblAuditStoreCode", WideField(record.achStoreCode), true);
  SetText(L"LblAuditTemplateName", WideField(record.achTitle), true);
  SetText(L"LblAuditExamItem", std::to_wstring(record.nItemCount));
  SetText(L"LblAuditSnapItem", std::to_wstring(record.nPicItemCount));
  SetText(L"LblAuditExamDate", LocalDateTimeText(record.nCreateTime));
  SetText(L"LblAuditExamineReviewer", WideField(detail.achAuditorName));
  // The audit by levels must have reached level 1; at level 0 the progress button stays hidden and
  // the list is not disabled here.
  const bool underAudit = detail.nAuditType == kAuditTypeByLevels && detail.nAuditLevel >= 1;
  ShowControl(L"btn_audit_progress", underAudit);
  // This disables the list as a whole, separately from the editable flag that LoadCommonSteps
  // works out for the single rows.
  if (underAudit && list_) list_->SetEnabled(false);
}

}  // namespace inspection
