#pragma once
// Which button group an inspection row of the online check's lists shows,
// by list kind, audit status, the link-event flags, the audit right 91 and
// role 101 (which may delete finished records).
#include <apigate/sdk_records.h>

enum class ExamRowGroup { kComplete, kAudit, kDrafts, kLinkEventAudit };

struct ExamRowButtons {
  ExamRowGroup group = ExamRowGroup::kComplete;
  bool deleteShown = false;  // the group's delete button
  bool resubmit = false;     // the drafts group's continue button reads "resubmit"
};

ExamRowButtons ExamRowButtonsFor(int kind, const SdkStoreExamInfo& exam, bool mayAudit, bool role101);

// What an inspection's arrived details open, by its audit status and the
// audit right 91: the details dialog for a passed one (and an unaudited one
// the user may not audit), the online check dialog to audit, resubmit or
// continue, nothing for any other status.
enum class ExamArrival { kNothing, kDetails, kCheckDialog };

ExamArrival ExamArrivalFor(int auditStatus, bool mayAudit);
