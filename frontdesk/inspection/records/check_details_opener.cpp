/*
 * Picks the mode for an inspection's details from its audit status, the user's right and the asked
 * kind, then creates, fills and shows the dialog in that mode.
 */
#include "inspection/records/check_details_opener.h"

#include <hublet/hublet.h>
#include <hublet/hublet_login.h>
#include <vexor/win32/windows.h>

#include "inspection/records/dlg_oc_details.h"

namespace inspection {

DetailsOpenMode DetailsModeFor(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail, bool mayAudit) {
  if (exam.nAuditStatus == 0) return mayAudit ? DetailsOpenMode::kNone : DetailsOpenMode::kView;
  if (exam.nAuditStatus == 1) return detail.nKind == kCreateEventsKind ? DetailsOpenMode::kEvents : DetailsOpenMode::kView;
  return DetailsOpenMode::kNone;
}

CDlgOCDetails* OpenCheckDetails(HWND owner, const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail) {
  HubletLogin* login = GetLoginPtr();
  // Without a login the user counts as lacking the right, so an unaudited inspection opens in view
  // mode.
  const bool mayAudit = login && login->HasRight(kAuditRight) != 0;
  const DetailsOpenMode mode = DetailsModeFor(exam, detail, mayAudit);
  if (mode == DetailsOpenMode::kNone) return nullptr;
  auto* dialog = new CDlgOCDetails();
  if (!dialog->Create(owner, L"details", WS_OVERLAPPEDWINDOW, 0)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  // Filled before ShowWindow, so the dialog does not appear empty. The two loaders take their
  // arguments in opposite order.
  if (mode == DetailsOpenMode::kEvents) {
    dialog->LoadForEvents(exam, detail);
  } else {
    dialog->LoadDetails(detail, exam);
  }
  dialog->ShowWindow(true);
  // ShowWindow does not wait for the dialog to close, so the owner is disabled by hand.
  if (owner) ::EnableWindow(owner, FALSE);
  return dialog;
}

}  // namespace inspection
