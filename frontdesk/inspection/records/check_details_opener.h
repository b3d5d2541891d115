#pragma once
// Opens the details dialog of one inspection as the app centre's rows do
// when its details arrive: view mode for an unaudited inspection (users
// without the audit right 91), event mode for a passed one asked with
// kind 6, view mode for other passed ones. Not-passed inspections, drafts
// and audits belong to the online check dialog: nothing opens for them.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <vexor/win32/win_types.h>

namespace inspection {

class CDlgOCDetails;

enum class DetailsOpenMode { kNone, kView, kEvents };

inline constexpr int kAuditRight = 91;
inline constexpr int kCreateEventsKind = 6;

DetailsOpenMode DetailsModeFor(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail, bool mayAudit);
// The dialog, created owned by `owner` (disabled while it is open),
// centred, loaded and shown; null when the mode is kNone or creation fails.
CDlgOCDetails* OpenCheckDetails(HWND owner, const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail);

}  // namespace inspection
