/*
 * Decides by plain rules, without touching any control, which buttons a row gets and which dialog
 * arrived details open. The list kind is looked at first; only lists that mix audit statuses go on
 * to the status rules.
 */
#include "appcenter/exam_row_groups.h"

namespace {

bool ExamRowMayCreateEvent(const SdkStoreExamInfo& exam, bool mayAudit) {
  return exam.nIsLinkEventAudit == 1 && exam.nCanCreateEvent == 1 && exam.bLinkEvent == 0 && mayAudit;
}

// The audit box and my checks share their rules but for the audit right
// of an unaudited row and the delete of a resubmit row.
ExamRowButtons ExamRowButtonsByStatus(const SdkStoreExamInfo& exam, bool mayAudit, bool auditBox) {
  ExamRowButtons buttons;
  // Order matters: an unaudited row that fails this test, outside the audit box and without the
  // right, falls through to kComplete below.
  if (exam.nAuditStatus == 0 && (auditBox || mayAudit)) {
    buttons.group = ExamRowGroup::kAudit;
  } else if (exam.nAuditStatus == 1 && ExamRowMayCreateEvent(exam, mayAudit)) {
    buttons.group = ExamRowGroup::kLinkEventAudit;
  } else if (exam.nAuditStatus == 0 || exam.nAuditStatus == 1) {
    buttons.group = ExamRowGroup::kComplete;
  } else {
    // Reached by every status other than 0 and 1.
    buttons.group = ExamRowGroup::kDrafts;
    buttons.resubmit = true;
    buttons.deleteShown = !auditBox;
  }
  return buttons;
}

}  // namespace

ExamRowButtons ExamRowButtonsFor(int kind, const SdkStoreExamInfo& exam, bool mayAudit, bool role101) {
  ExamRowButtons buttons;
  switch (kind) {
    case 1:
      // The group stays at its default, kComplete.
      buttons.deleteShown = role101;
      return buttons;
    case 2:
      buttons.group = ExamRowGroup::kDrafts;
      buttons.deleteShown = true;
      return buttons;
    case 0:
      return ExamRowButtonsByStatus(exam, mayAudit, true);
    default:
      return ExamRowButtonsByStatus(exam, mayAudit, false);
  }
}

ExamArrival ExamArrivalFor(int auditStatus, bool mayAudit) {
  switch (auditStatus) {
    // Without the audit right an unaudited inspection can only be viewed.
    case 0: return mayAudit ? ExamArrival::kCheckDialog : ExamArrival::kDetails;
    case 1: return ExamArrival::kDetails;
    case 2:
    case 3: return ExamArrival::kCheckDialog;
    default: return ExamArrival::kNothing;
  }
}
