// The two answers that start a new check in the online check dialog: the
// chosen task's details (its template is then in the business layer's
// cache) and the chosen template's details (carried by the message).
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>

#include <cstring>
#include <iterator>

#include "inspection/online_check/collection_dlg.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// The inspection query's answer of this sub-kind comes with its tag in
// lParam instead of a details record.
constexpr LPARAM kTemplateQueryTag = 1976;

void CloseCollectionWindow() {
  CCollectionDlg* collection = CCollectionDlg::GetInstance();
  if (collection && collection->GetHWND()) ::PostMessageW(collection->GetHWND(), WM_CLOSE, 0, 0);
}

void KeepTemplateTexts(CheckDraft& draft, const ExamTemplateInfo& header) {
  draft.templateId = header.nTemplateId;
  vexbase::CopyToField(vexbase::Utf8ToUtf16(vexbase::FieldText(header.achHash)), draft.templateTitle,
                       std::size(draft.templateTitle));
  vexbase::CopyToField(vexbase::Utf8ToUtf16(vexbase::FieldText(header.achTitle)), draft.templateText,
                       std::size(draft.templateText));
}

}  // namespace

LRESULT CDlgOnlineCheck::OnTaskDetails(WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (!IsByTask()) return 0;
  if (list_) list_->SetEnabled(true);
  if (taskId_ == 0) return 0;
  HubletQzSdk* player = GetQzSdkPtr();
  ExamTemplateInfo header{};
  const bool found = player && player->GetExamTemplate(taskId_, &header);
  if (taskCombo_ && taskCombo_->IsEnabled()) {
    examId_ = 0;
    templateId_ = header.nTemplateId;
    templateHash_ = vexbase::FieldText(header.achHash);
    KeepTemplateTexts(draft_, header);
    SetActionButtons(kPageDoing);
    SetPageTitle(kPageDoing);
    ShowControl(L"BtnSave", true);
    ShowCompletePage(true);
    ShowTaskItems(found ? header.nValueType : 0);
    CloseCollectionWindow();
    if (found) eventTemplateId_ = header.nTemplateId;
  } else {
    // A loaded record whose task is fixed: its groups are rebuilt; a task
    // whose template the service no longer gives offers to delete the
    // record.
    BuildTaskGroups();
    FillTaskGroupItems();
    if (!found && player) {
      if (ShowModalNotifyMsg(nullptr, LangText("STRING_TIP"), LangText("STRING_RE_ELAV_TIP_AEP"), 1) == 1) {
        player->DeleteStoreExam(examId_);
      }
    }
  }
  draftId_ = 0;
  return 0;
}

LRESULT CDlgOnlineCheck::OnTemplateDetails(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  if (!IsByTemplate()) return 0;
  if (list_) list_->SetEnabled(true);
  if (lParam == kTemplateQueryTag) return 0;
  const auto* sent = reinterpret_cast<const SdkExamTemplateDetail*>(lParam);
  if (!sent) return 0;
  const SdkExamTemplateDetail details = *sent;
  templateHeader_ = details.stHead;
  rawTemplateGroups_ = details.vecCategories;
  rawTemplateItems_ = details.vecItems;
  eventTemplateId_ = details.stHead.nTemplateId;
  templateGroups_.clear();
  for (const SdkExamItem& record : rawTemplateGroups_) templateGroups_.push_back(GroupOfTemplateRecord(record, 0));
  AddItemsToGroups(templateGroups_, rawTemplateItems_);
  SetActionButtons(kPageDoing);
  SetPageTitle(kPageDoing);
  ShowControl(L"BtnSave", true);
  ShowCompletePage(true);
  ShowTemplateItems(details);
  CloseCollectionWindow();
  draftId_ = 0;
  return 0;
}

}  // namespace inspection
