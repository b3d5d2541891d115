// Loading the inspection details dialog: the item rows from the details'
// groups, the header by value type, reviewers and assessed users.
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/check_texts.h"
#include "inspection/records/dlg_oc_details.h"
#include "inspection/records/record_texts.h"
#include "inspection/check_list/widget_check_item.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace inspection {

namespace {

// The result is local time: localtime_r applies the machine's time zone, so one stored value reads
// differently in two zones. tm_year counts from 1900 and tm_mon from 0, hence the offsets. In a
// UTC zone 1700000000 gives "2023/11/14 22:13:20".
std::wstring ExamDateText(int32_t seconds) {
  const std::time_t when = seconds;
  std::tm local{};
  localtime_r(&when, &local);
  wchar_t text[64] = {};
  std::swprintf(text, 64, L"%d/%02d/%02d %.2d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Turns one stored result item into the record the check list builds a row from. The detail is
// needed for the videos, which sit in one list for the whole inspection and are matched by picture
// id. valueType is the kind of the whole load, so rows of a mixed inspection carry kCheckMixed
// while itemType keeps the item's own type.
ExamItemInfo DetailsRowRecord(const SdkStoreExamDetail& detail, const SdkExamResultItem& item, int valueType,
                              int auditState, bool forEvents) {
  ExamItemInfo row;
  row.itemId = item.nItemId;
  row.itemKey = std::to_wstring(item.nItemId);
  row.itemName = WideField(item.achTitle);
  row.scoreText = TwoDecimals(item.fScore);
  row.totalText = TwoDecimals(item.fTotalScore);
  row.remark = WideField(item.achRemark);
  row.checkKind = valueType;
  row.excluded = item.nIgnore;
  row.itemType = item.nItemType;
  row.redLineScope = item.nRedScope;
  row.redLineThreshold = item.fRedLimit;
  row.eventStatus = item.nEventStatus;
  row.eventId = item.nEventId;
  row.rowTag = auditState;
  // Read-only rows show their event; event rows keep the create box.
  row.eventMode = forEvents ? 2 : 1;
  for (const SdkExamItemPicture& picture : item.lstPictures) {
    ExamItemPicture ref;
    ref.pictureId = picture.nExaminePicId;
    ref.pictureValue1 = picture.nPicId;
    ref.savePath = WideField(picture.achFileName);
    ref.url = WideField(picture.achUrl);
    // Stays empty when no video carries this picture's id.
    ref.videoPath = VideoOfPicture(detail, picture.nExaminePicId);
    row.pictures.push_back(ref);
  }
  return row;
}

}  // namespace

void CDlgOCDetails::LoadDetails(const SdkStoreExamDetail& detail, const SdkStoreExamInfo& exam) {
  if (exam.nType == kCheckMixed) return LoadMultiDetails(detail, exam);
  Load(exam, detail, false);
}

// Makes the same call as LoadDetails does for the other kinds: Load picks the mixed layout from
// exam.nType, not from the entry point used.
void CDlgOCDetails::LoadMultiDetails(const SdkStoreExamDetail& detail, const SdkStoreExamInfo& exam) {
  Load(exam, detail, false);
}

// The exam record decides between the mixed and the plain layout, but plain rows take their kind
// from detail.nValueType, so both records must describe the same inspection. Without a list
// control no rows are added, yet the texts are still filled.
void CDlgOCDetails::Load(const SdkStoreExamInfo& given, const SdkStoreExamDetail& detail, bool forEvents) {
  eventMode_ = forEvents;
  templateId_ = detail.nTemplateId;
  const bool mixed = given.nType == kCheckMixed;
  // A copy, because the score slot is replaced below and the given record is const; the later
  // steps must get this copy.
  SdkStoreExamInfo exam = given;
  // The header's integer slot shows the details' own integer score.
  exam.nJudgeScore = detail.nIntScore;
  ShowControl(L"lyScore", !mixed);
  ShowControl(L"lyScoreMultiple", mixed);
  if (!mixed) ShowHeader(exam, detail);
  if (list_) list_->SetCheckKind(mixed ? kCheckMixed : detail.nValueType);
  AddRows(detail, mixed ? kCheckMixed : detail.nValueType, mixed, forEvents);
  // A mixed header reads its totals back from the list, so it has to follow AddRows; before it,
  // these rows would be missing from the sums. Other kinds take their scores from the exam record
  // and can be shown first.
  if (mixed) ShowHeader(exam, detail);
  ShowTexts(exam, detail);
  if (forEvents) PrepareEventControls(exam);
  PicLoadQueue::Get().StartLoader();
}

void CDlgOCDetails::AddRows(const SdkStoreExamDetail& detail, int valueType, bool mixed, bool forEvents) {
  if (!list_) return;
  itemPictures_.clear();
  int index = 0;
  for (const SdkExamCategory& category : detail.lstCategories) {
    ExamGroupInfo group;
    group.groupId = index;
    group.groupKey = WideField(category.achTitle);
    group.groupName = group.groupKey;
    group.groupKind = category.nItemType;
    group.redLineCount = category.nRedLine;
    group.redLineScope = category.nRedScope;
    // The index is still 0 for the first group that gets a node, so its rows are added with hidden
    // false and those of later groups with hidden true.
    const bool hidden = index != 0;
    DirectUICore::Node* node = mixed ? list_->AddGroupItemMultiple(group, index) : list_->AddGroupItem(group, index);
    // A category without a node is skipped with its items and does not advance the index, so group
    // ids stay consecutive: if the second of three fails, the others get 0 and 1.
    if (!node) continue;
    for (const SdkExamResultItem& item : category.lstItems) {
      const ExamItemInfo row = DetailsRowRecord(detail, item, valueType, 0, forEvents);
      DirectUICore::Node* added = mixed ? list_->AddCheckItemMultiple(row, hidden, node, false, false)
                                        : list_->AddCheckItem(node, row, hidden, false, false);
      // Keyed by item id, so a later item with the same id replaces the earlier pictures. This
      // happens even when the row itself could not be added.
      itemPictures_[item.nItemId] = {item.lstPictures.begin(), item.lstPictures.end()};
      // Ignored items and items kept from events never get the box.
      if (added && forEvents && item.nIgnore == 0) {
        if (auto* create = RowControl(added, L"BtnCreateEvent")) {
          // The tag is compared as a signed value, so a slot with all bits set counts as -1 and
          // keeps the box hidden. A box that is shown still starts disabled.
          create->SetVisible(static_cast<int64_t>(create->GetTagAt(1)) != -1);
          create->SetEnabled(false);
        }
      }
    }
    if (mixed) {
      list_->AddEndItemMultiple(hidden, node, nullptr, nullptr);
    } else {
      list_->AddEndItem(node, hidden);
    }
    ++index;
  }
}

// Expects the copy made in Load, whose nJudgeScore was replaced by the details' integer score; the
// pass/fail case prints that number.
void CDlgOCDetails::ShowHeader(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail) {
  SetText(L"LblStoreName", WideField(exam.achStoreName), true);
  SetText(L"LblStoreCode", WideField(exam.achStoreCode), true);
  SetText(L"LblTemplateName", WideField(exam.achTitle), true);
  SetText(L"LblCheckCount", std::to_wstring(exam.nItemCount));
  SetText(L"LblPicCount", std::to_wstring(exam.nPicItemCount));
  SetText(L"LblDate", ExamDateText(exam.nStartExamine) + L"-" + ExamDateText(exam.nEndExamine));
  switch (exam.nType) {
    case kCheckScored:
    case kCheckTaboo:
      SetText(L"LblScore", TwoDecimals(exam.fScore));
      SetText(L"LblTotalScoreText", TwoDecimals(exam.fTotalScore));
      ShowControl(L"HLayoutInvalid", false);
      ShowControl(L"LblInvalidCount", false);
      break;
    case kCheckPassFail: {
      SetText(L"LblScore", TwoDecimals(exam.fScore) + L"%");
      // The list parser keeps the valid-item count in nFullMark.
      SetText(L"LblTotalScoreText", std::to_wstring(exam.nJudgeScore) + L"/" + std::to_wstring(exam.nFullMark));
      // With 12 items of which 10 are valid this shows 2; the lower bound keeps a valid count
      // above the item count from showing as negative.
      SetText(L"LblInvalidCount", std::to_wstring(std::max(0, exam.nItemCount - exam.nFullMark)));
      ShowControl(L"HLayoutInvalid", true);
      ShowControl(L"LblInvalidCount", true);
      break;
    }
    case kCheckMixed:
      ShowMixedHeader(exam);
      break;
    default:
      break;
  }
  (void)detail;
}

// Stores the list's sums in summary_, where BuildScoreSummary reads them later. The reset comes
// before the list check so that sums of an earlier load do not survive when there is no list.
void CDlgOCDetails::ShowMixedHeader(const SdkStoreExamInfo& exam) {
  summary_ = ExamScoreSummary{};
  if (!list_) return;
  unsigned flags = 0;
  list_->SumScores(&summary_.score, &summary_.total, &summary_.passed, &summary_.judged, &flags, &summary_.hasScored,
                   &summary_.hasJudged, nullptr);
  // The text is set first because the width is fitted to it; a hidden label gets its text but is
  // not resized.
  auto fitted = [this](const wchar_t* name, const std::wstring& text, bool shown) {
    auto* label = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(name));
    if (!label) return;
    label->SetText(text);
    label->SetVisible(shown);
    if (shown) FitLabelWidthToText(label);
  };
  if (summary_.hasScored) {
    SetText(L"LbScoreTotalMultiple2", TwoDecimals(summary_.total));
  }
  fitted(L"LbScoreMultiple", FillPlaceholders(LangText("STRING_SCORE_VALUE_MULTIPLE"), {TwoDecimals(summary_.score)}),
         summary_.hasScored);
  fitted(L"LbScoreTotalMultiple", FillPlaceholders(LangText("STRING_SCORE_VALUE_TOTAL"), {TwoDecimals(summary_.total)}),
         summary_.hasScored);
  SetText(L"LblInvalidCount", std::to_wstring(std::max(0, exam.nIgnoreItemCount)));
  fitted(L"LblItemMultipleDesc", LangText("STRING_ITEM_VALUE_DESC"), summary_.hasJudged);
  fitted(L"LblItemMultiple", std::to_wstring(summary_.passed) + L"/" + std::to_wstring(summary_.judged),
         summary_.hasJudged);
}

void CDlgOCDetails::ShowTexts(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail) {
  // Status 0 and 1 have their own titles; any other value, negative ones included, falls to the
  // last.
  const char* title = exam.nAuditStatus == 0   ? "STRING_EXAM_AUDIT_DETAILS_COG"
                      : exam.nAuditStatus == 1 ? "STRING_EXAM_REPORT_INFO"
                                               : "STRING_ELAV_INFO_COG";
  SetText(L"LblTitle", LangText(title));
  if (DirectUICore::CControlUI* exportButton = FindControl(L"BtnExport")) {
    exportButton->SetText(LangText("STRING_EXPORT_CDM"));
    // Going through uint32_t stops sign extension: an id of -1 becomes 0xFFFFFFFF, not a tag with
    // all 64 bits set.
    exportButton->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(exam.nExamineId)));
  }
  SetText(L"LblExamTask", WideField(detail.achMissionTitle), true);
  ShowReviewers(detail);
  const std::wstring creator = WideField(detail.achInspectorName);
  if (DirectUICore::CControlUI* label = FindControl(L"LblExamineCreateuser")) {
    label->SetText(creator);
    label->SetToolTipWidth(kTooltipWidth);
    // Short names get an empty tooltip, which also replaces the one left by an earlier load.
    label->SetToolTip(creator.size() >= kTooltipFromChars ? creator : std::wstring());
  }
  // Any platform other than 0, 1 or 2 leaves the label's text as it was.
  if (detail.nPlatform == 0 || detail.nPlatform == 1) SetText(L"LblExamFrom", LangText("STRING_EXAM_FROM_PC"));
  if (detail.nPlatform == 2) SetText(L"LblExamFrom", L"APP");
  ShowAssessUsers(detail);
}

// Several reviewers are joined only for audit type 2 with kind 1 or 6; otherwise the single
// auditor name is used. Empty slots are skipped, so "A", "" and "B" give "A,B".
void CDlgOCDetails::ShowReviewers(const SdkStoreExamDetail& detail) {
  const bool detailsKind = detail.nKind == 1 || detail.nKind == 6;
  std::wstring text;
  if (detail.nAuditType == 2 && detailsKind) {
    // The level count comes from the record, so it is clamped before it indexes the name slots; a
    // negative count gives no names.
    const int levels = std::clamp(detail.nAuditLevel, 0, kExamAuditorSlots);
    for (int i = 0; i < levels; ++i) {
      const std::wstring name = WideField(detail.achAuditRealNames[i]);
      if (!name.empty()) text += name + L",";
    }
    if (!text.empty()) text.pop_back();
  } else {
    text = WideField(detail.achAuditorName);
  }
  if (DirectUICore::CControlUI* label = FindControl(L"LblExamineReviewer")) {
    label->SetText(text);
    label->SetToolTip(text);
    label->SetToolTipWidth(kTooltipWidth);
    label->SetVisible(detailsKind);
  }
}

void CDlgOCDetails::ShowAssessUsers(const SdkStoreExamDetail& detail) {
  std::wstring text;
  if (detail.lstAssessors.empty()) {
    text = LangText("STRING_NO_ASS_USER");
  } else {
    for (const SdkUserInfo& user : detail.lstAssessors) {
      text += WideField(user.achRealName) + L",";
      // Checked after a name is appended, so names are not cut in the middle and the text may run
      // past the limit by part of a name.
      if (text.size() > static_cast<size_t>(kAssessedTextLimit)) {
        text += L"....";
        break;
      }
    }
    // Removes the trailing comma, or one of the four dots after a cut, leaving three. The list is
    // not empty here, so there is a character to remove.
    text.pop_back();
  }
  SetText(L"LblExamineUser", text, true);
}

// Depends on the sums ShowMixedHeader stored, so a mixed load must come first. With 3 of 5 judged
// items passed, the second part ends in "3/5".
std::wstring CDlgOCDetails::BuildScoreSummary() const {
  std::wstring text;
  if (summary_.hasScored) text += FillPlaceholders(LangText("STRING_SCORE_VALUE"), {TwoDecimals(summary_.score)}) + L"    ";
  if (summary_.hasJudged) {
    text += LangText("STRING_ITEM_VALUE_DESC") + std::to_wstring(summary_.passed) + L"/" + std::to_wstring(summary_.judged);
  }
  return text;
}

}  // namespace inspection
