// Saving, submitting and auditing a check: the checks run before anything
// is sent, the records handed to the business layer, and the answers the
// relay forwards. The modified flag is cleared only when a save's success
// arrives, and a close that asked to save waits for that answer.
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/directui/button.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "inspection/records/dlg_exam_score.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// Both colours are painted when the submitter picks the review answer in SubmitCheck. Fine rows
// are painted too, so a row marked in an earlier review and corrected since loses its mark.
constexpr uint32_t kDeductedRowBackground = 0xFFFFF4F4;
constexpr uint32_t kFineRowBackground = 0xFFFFFFFF;

const SdkResult* SaveAnswerOf(WPARAM wParam) { return reinterpret_cast<const SdkResult*>(wParam); }

}  // namespace

int CDlgOnlineCheck::TagOf(const wchar_t* name) const {
  DirectUICore::CControlUI* control = FindControl(name);
  return control ? static_cast<int>(control->GetTag()) : -1;
}

// Called with false once a request has gone out, so that a second click cannot send the check
// again, and with true when the request is refused or answered. BtnCleanUp changes only on demand:
// SubmitCheck asks for it, SaveCheck does not.
void CDlgOnlineCheck::EnableSendButtons(bool enabled, bool withCleanUp) {
  for (const wchar_t* name : {L"BtnSave", L"BtnSubmit", L"BtnBatchAssign", L"BtnBatchAssign2"}) {
    EnableControl(name, enabled);
  }
  if (withCleanUp) EnableControl(L"BtnCleanUp", enabled);
}

CheckSendContext CDlgOnlineCheck::SendContext(CheckSend how) const {
  CheckSendContext context;
  context.checkKind = GetCheckKind();
  context.headerKind = templateHeader_.nValueType;
  context.dialogTemplateId = templateId_;
  context.headerTemplateId = templateHeader_.nTemplateId;
  context.examId = examId_;
  context.draftId = draftId_;
  context.loadedSecondId = loadedSecondId_;
  context.storeId = storeId_;
  context.videoType = openingPage_;
  context.startTime = startTime_;
  context.now = static_cast<int64_t>(std::time(nullptr));
  if (HubletMain* main = GetMainPtr()) {
    SdkStoreInfo store{};
    // The loaded draft's store goes before the dialog's own; a draft_.storeId of 0 falls back to
    // storeId_. strnlen stops at the end of the field, so a store code that fills it without a
    // terminator is not read past.
    if (main->GetStoreInfo(draft_.storeId != 0 ? draft_.storeId : storeId_, &store) == 1) {
      context.storeCode.assign(store.achStoreCode, strnlen(store.achStoreCode, sizeof(store.achStoreCode)));
    }
  }
  if (how == CheckSend::kAutoSaveByTask && draftId_ != 0) {
    if (HubletQzSdk* qz = GetQzSdkPtr()) {
      SdkStoreExamDetail cached;
      if (qz->GetExamDetail(&cached, draftId_)) context.cachedDraftDraftId = cached.nDraftId;
    }
  }
  return context;
}

// Common path of save, submit and autosave: context, result of the rows, figures, then the record
// built from all of them. Returns the code of CreateStoreExam, or 0 when the list or the business
// layer is absent; SaveCheck and SubmitCheck read 2 as a refusal.
int CDlgOnlineCheck::SendCheck(CheckSend how, int state, bool final) {
  HubletQzSdk* qz = GetQzSdkPtr();
  if (!list_ || !qz) return 0;
  CheckSendContext context = SendContext(how);
  // This kind, not GetCheckKind, must drive both the result and the figures, or the record would
  // mix two ways of counting.
  const int kind = KindForSend(how, context);
  StoreExamRecord counters{};
  ExamResultDetail result;
  list_->BuildExamResult(counters, result, kind);
  if (kind == kCheckMixed) {
    const MixedSums sums = SumWholeCheck();
    const CheckFigures figures = ComputeCheckFigures(kind, sums.score, sums.total, sums.eligible, sums.valid);
    context.score = figures.score;
    context.total = figures.total;
  } else {
    const CheckFigures figures = ComputeCheckFigures(kind, list_->GetCheckScore(), list_->GetCheckTotal(),
                                                     list_->CountEligibleRows(), list_->CountValidRows());
    context.score = figures.score;
    context.total = figures.total;
  }
  const SdkStoreExamInfo record = BuildCheckRecord(how, state, final, context, counters);
  SdkStoreExamDetail detail;
  FillExamDetail(result, &detail);
  auto* examUsers = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"btnExamUser"));
  FillExamUserIds(examUsers && examUsers->IsSelected(), assessedUsers_, &detail);
  return qz->CreateStoreExam(&record, &detail, templateHeader_);
}

// Gate shared by save and submit. The list is asked about its pictures only when there are rows,
// which also keeps a null list_ from being used. A failed check with an empty message key stops
// the send without a message.
bool CDlgOnlineCheck::SaveChecksPass() {
  const bool hasRows = list_ && !SearchIndex().empty();
  const inspection::SaveCheck check = CanSaveCheck(hasRows, hasRows && list_->ArePicturesDownloaded(), uploads_.IsUploading());
  if (!check.ok && *check.messageKey) {
    ShowModalNotifyMsg(GetHWND(), LangText("STRING_TIP"), LangText(check.messageKey), 1);
  }
  return check.ok;
}

CDlgOnlineCheck::SendOutcome CDlgOnlineCheck::SaveCheck() {
  if (!SaveChecksPass()) return SendOutcome::kNotSent;
  DirectUICore::CControlUI* save = FindControl(L"BtnSave");
  // The caption decides whether all results are required: only a button reading exactly as
  // STRING_SAVE demands a complete check. Its text must therefore come from that same language
  // key.
  const bool auditSave = save && std::wstring(save->GetText()) == LangText("STRING_SAVE");
  if (auditSave && !list_->IsCheckComplete(GetCheckKind())) {
    ShowNotifyMsg(LangText("STRING_EXAM_SCORES_REQUIRED_TIP"), GetHWND());
    return SendOutcome::kNotSent;
  }
  const int tag = TagOf(L"BtnSave");
  const int state = tag == kPageDoing ? kStateDraft : tag;
  int sent = 0;
  if (IsByTask()) {
    sent = SendCheck(CheckSend::kByTask, state, false);
  } else if (IsByTemplate()) {
    sent = SendCheck(CheckSend::kByTemplate, state, false);
  }
  const bool refused = sent == 2;
  EnableSendButtons(refused, false);
  return refused ? SendOutcome::kRefused : SendOutcome::kSent;
}

// A mode of 0 sends the check as final and skips the score dialog; another mode shows it when
// there are deducted rows. Each failing test returns kNotSent before anything goes out and leaves
// the buttons as they are.
CDlgOnlineCheck::SendOutcome CDlgOnlineCheck::SubmitCheck(int mode) {
  if (!SaveChecksPass()) return SendOutcome::kNotSent;
  HubletQzSdk* qz = GetQzSdkPtr();
  ExamTemplateInfo taskHeader{};
  const bool taskRuleKnown = qz && qz->GetExamTemplate(taskId_, &taskHeader);
  const CheckWay way = IsByTask() ? CheckWay::kByTask : IsByTemplate() ? CheckWay::kByTemplate : CheckWay::kNone;
  const int rule = MaterialRuleOf(TagOf(L"BtnSubmit"), way, taskRuleKnown, taskHeader.nIsUpSource,
                                  templateHeader_.nIsUpSource, upSource_);
  const std::string broken = CheckMaterialRule(rule, [this](int r) { return list_->IsComplete(nullptr, r); });
  if (!broken.empty()) {
    ShowNotifyMsg(LangText(broken.c_str()), GetHWND());
    return SendOutcome::kNotSent;
  }
  const int kind = GetCheckKind();
  if (!list_->IsCheckComplete(kind)) {
    ShowNotifyMsg(LangText("STRING_EXAM_SCORES_REQUIRED_TIP"), GetHWND());
    return SendOutcome::kNotSent;
  }
  if (!EventItemsHavePictures()) return SendOutcome::kNotSent;
  if (mode != 0) {
    std::map<DirectUICore::CControlUI*, bool> fine;
    bool firstFlag = false;
    bool secondFlag = false;
    DirectUICore::Node* firstRow = nullptr;
    if (list_->FindDeductedRows(fine, &firstFlag, &secondFlag, &firstRow, nullptr) > 0) {
      // Stays kSubmit when the kind matches none of the branches below, so such a check goes on
      // without a dialog.
      int answer = DlgExamScore::kSubmit;
      if (kind == kCheckScored || kind == kCheckTaboo) {
        answer = DlgExamScore::ShowScores(GetHWND(), CappedCheckScore(), TotalShown());
      } else if (kind == kCheckPassFail) {
        answer = DlgExamScore::ShowCounts(GetHWND(), list_->CountEligibleRows(), list_->CountValidRows());
      } else if (kind == kCheckMixed) {
        const MixedSums sums = SumWholeCheck();
        answer = DlgExamScore::ShowScoresAndCounts(GetHWND(), sums.score, sums.total, sums.eligible, sums.valid);
      }
      if (answer == DlgExamScore::kCancel) return SendOutcome::kNotSent;
      if (answer == DlgExamScore::kReview) {
        for (const auto& [control, isFine] : fine) {
          control->SetBkColor(isFine ? kFineRowBackground : kDeductedRowBackground);
        }
        if (firstRow) list_->RevealRow(firstRow);
        return SendOutcome::kNotSent;
      }
    }
  }
  // The finished and the draft page both submit under kStateCreate; another mode is itself the
  // state sent, 0 included.
  const int state = mode == kPageFinished || mode == kPageDraft ? kStateCreate : mode;
  const bool final = mode == 0;
  int sent = 0;
  if (IsByTask()) {
    sent = SendCheck(CheckSend::kByTask, state, final);
  } else if (IsByTemplate()) {
    sent = SendCheck(CheckSend::kByTemplate, state, final);
  }
  const bool refused = sent == 2;
  EnableSendButtons(refused, true);
  return refused ? SendOutcome::kRefused : SendOutcome::kSent;
}

void CDlgOnlineCheck::OnSaveClicked(DirectUICore::TNotifyUI&) { SaveCheck(); }

void CDlgOnlineCheck::OnSubmitClicked(DirectUICore::TNotifyUI& msg) {
  SubmitCheck(msg.sender ? static_cast<int>(msg.sender->GetTag()) : TagOf(L"BtnSubmit"));
}

// Only the check's id and the verdict go out here, not the results. The verdict is the button's
// tag; a tag of 0, or no sender, becomes 2.
void CDlgOnlineCheck::OnAuditNotPassedClicked(DirectUICore::TNotifyUI& msg) {
  if (!list_ || !list_->IsCheckComplete(GetCheckKind())) {
    ShowNotifyMsg(LangText("STRING_EXAM_SCORES_REQUIRED_TIP"), GetHWND());
    return;
  }
  const int tag = msg.sender ? static_cast<int>(msg.sender->GetTag()) : 0;
  if (HubletQzSdk* qz = GetQzSdkPtr()) qz->AduitStoreExam(examId_, tag == 0 ? 2 : tag);
}

// Autosave shows no message and leaves the buttons alone, so typing is not interrupted. A tick
// that comes before the pictures are downloaded is skipped, and a later one tries again.
void CDlgOnlineCheck::OnAutosaveTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kAutosaveTimer || !list_ || !list_->ArePicturesDownloaded()) return;
  if (IsByTask()) {
    SendCheck(CheckSend::kAutoSaveByTask, kStateDraft, false);
  } else if (IsByTemplate()) {
    SendCheck(CheckSend::kAutoSaveByTemplate, kStateDraft, false);
  }
}

void CDlgOnlineCheck::CloseCheck() {
  CloseCollection();
  // The question comes only for a modified check whose submit tag is not 0, and not while a save
  // is already awaited. Answer 1 saves; any other answer closes and drops the changes. If
  // SaveCheck is refused or sends nothing, closeAfterSave_ stays false and the window remains
  // open.
  if (TagOf(L"BtnSubmit") != 0 && modified_ && !closeAfterSave_) {
    const int answer =
        ShowModalNotifyMsg(GetHWND(), LangText("STRING_TIP"), LangText("STRING_SAVE_ELAV_TIP_OGP"), 2);
    if (answer == 1) {
      // The window stays until the save's answer says the check is kept.
      closeAfterSave_ = SaveCheck() == SendOutcome::kSent;
      return;
    }
  }
  FinishClose();
}

// Both flags go down first, so whatever handles WM_CLOSE finds neither a change nor an awaited
// save. The message is posted, not sent, so the calling handler can finish before the window
// closes.
void CDlgOnlineCheck::FinishClose() {
  closeAfterSave_ = false;
  modified_ = false;
  ::PostMessageW(GetHWND(), WM_CLOSE, 0, 0);
}

// Reads the results afresh from the rows, so it must run while the list is still filled. examId is
// the id the accepted check was given. Without store information the manager's id stays empty and
// the events are created all the same.
void CDlgOnlineCheck::CreateItemEvents(int examId) {
  HubletQzSdk* qz = GetQzSdkPtr();
  if (!list_ || !qz) return;
  StoreExamRecord counters{};
  ExamResultDetail result;
  list_->BuildExamResult(counters, result, IsByTemplate() ? templateHeader_.nValueType : GetCheckKind());
  ItemEventContext context{storeId_, examId, eventTemplateId_, ""};
  if (HubletMain* main = GetMainPtr()) {
    SdkStoreInfo store{};
    if (main->GetStoreInfo(storeId_, &store) == 1) context.managerUserId = std::to_string(store.nUserId);
  }
  for (const SdkStoreEventInfo& event : BuildItemEvents(result, context)) qz->CreateStoreEvent(&event);
}

// The buttons come back whatever the answer says, but modified_ falls only on code 0: a failed
// save leaves the check marked as changed.
LRESULT CDlgOnlineCheck::OnRequestAnswered(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  EnableSendButtons(true, false);
  const SdkResult* answer = SaveAnswerOf(wParam);
  if (!answer || answer->nCode != 0) return 0;
  modified_ = false;
  // A stored draft is announced only here; a stored check comes as 5151.
  if (answer->nExtra == kStateDraft && closeAfterSave_) FinishClose();
  return 0;
}

// modified_ is left as it is, so unsaved changes are asked about at the next close. Dropping
// closeAfterSave_ keeps a later successful save from closing the window by surprise.
LRESULT CDlgOnlineCheck::OnSaveRefused(WPARAM, LPARAM, bool& handled) {
  handled = true;
  EnableSendButtons(true, false);
  if (closeAfterSave_) {
    closeAfterSave_ = false;
    ShowNotifyMsg(LangText("STRING_CHECK_NOT_SAVED_KEPT_TIP"), GetHWND());
  }
  return 0;
}

// Only code 0 gets past the first test, so a failed submission keeps its draft and its autosave.
// Events are created before the close because they are read from the rows. Without a readable id
// acceptedId_ stays 0 and no events are created, but the draft is still deleted and the window
// closed.
LRESULT CDlgOnlineCheck::OnCheckAccepted(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const SdkResult* answer = SaveAnswerOf(wParam);
  if (!answer || answer->nCode != 0) {
    EnableActionButtons();
    return 0;
  }
  int32_t inspectionId = 0;
  acceptedId_ = 0;
  if (ParseInspectionId(answer->achReserved, sizeof(answer->achReserved), &inspectionId)) {
    acceptedId_ = inspectionId;
    CreateItemEvents(inspectionId);
  }
  if (draftId_ != 0) {
    if (HubletQzSdk* qz = GetQzSdkPtr()) qz->DeleteStoreExams(draftId_);
    draftId_ = 0;
  }
  // The timer is bound to the BtnSave control and is killed through it. Left running, it could
  // store a new draft of a check that has just been accepted.
  if (DirectUICore::CControlUI* save = FindControl(L"BtnSave")) GetPaintManager().KillTimer(save, kAutosaveTimer);
  autosaveRunning_ = false;
  EnableActionButtons();
  FinishClose();
  return 0;
}

}  // namespace inspection
