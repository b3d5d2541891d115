#pragma once
// The records an online check sends to the service: the inspection record
// of a submission, save, audit or autosave, the checks run before sending,
// the store events of an accepted check, and the strict reading of the new
// inspection's id from the create answer.
#include <apigate/event_records.h>
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "inspection/records/exam_result_records.h"

namespace inspection {

// What is being sent: a check started by task or by template, sent by the
// user (save, submit, audit) or by the autosave timer.
enum class CheckSend { kByTask, kByTemplate, kAutoSaveByTask, kAutoSaveByTemplate };

// The inspection states the record carries.
enum CheckState : int { kStateEdit = 0, kStateCreate = 1, kStateDraft = 3 };

// The dialog's values the record is built from.
struct CheckSendContext {
  int checkKind = 0;         // `GetCheckKind`
  int headerKind = 0;        // the current template header's check kind
  int dialogTemplateId = 0;  // the dialog's template id (by task)
  int headerTemplateId = 0;  // the current template header's id
  int examId = 0;            // the inspection on the service, 0 for a new check
  int draftId = 0;           // the autosaved draft's id, 0 when none
  int loadedSecondId = 0;    // the loaded check's second id
  int cachedDraftDraftId = 0;  // draft id of the cached detail of `draftId`
  int storeId = 0;
  int videoType = 0;  // 0 live view, 1 playback
  int64_t startTime = 0;
  int64_t now = 0;
  std::string storeCode;
  float score = 0;  // `CheckFigures` of the rows
  float total = 0;
};

// The score and total sent: kinds 0 and 2 the check's sum capped at its
// total; kind 1 the pass rate (eligible x 100 / valid, 0 without a valid
// row) and the eligible count as total; kind 3 the mixed sums as given.
struct CheckFigures {
  float score = 0;
  float total = 0;
};
CheckFigures ComputeCheckFigures(int kind, float checkScore, float checkTotal, int eligible, int valid);

// The kind the check list is built with for this send.
int KindForSend(CheckSend how, const CheckSendContext& context);

// The inspection record of one send (counters from the check list added).
// `state` and `final` are used by the user's sends; autosaves are drafts.
SdkStoreExamInfo BuildCheckRecord(CheckSend how, int state, bool final, const CheckSendContext& context,
                                  const StoreExamRecord& counters);

// The check list's result as the business layer's inspection detail.
void FillExamDetail(const ExamResultDetail& result, SdkStoreExamDetail* detail);

// When the assessed-user button is selected the detail's assessed users
// become the chosen ones, in order; otherwise the detail keeps its own.
void FillExamUserIds(bool assessedUsersSelected, const std::vector<SdkUserInfo>& chosen,
                     SdkStoreExamDetail* detail);

// The checks before a save or submission. `messageKey` is empty when the
// check may go on, or when there is nothing to say (no rows).
struct SaveCheck {
  bool ok = false;
  const char* messageKey = "";
};
SaveCheck CanSaveCheck(bool hasRows, bool picturesDownloaded, bool uploading);

// The material rule of the send: BtnSubmit's tag 1 (a new check) takes the
// task's template rule (`taskRuleKnown` false: not cached, no rule) or the
// template details' rule; tag 3 the loaded record's; other tags none.
enum class CheckWay { kNone, kByTask, kByTemplate };
int MaterialRuleOf(int submitTag, CheckWay way, bool taskRuleKnown, int taskRule, int templateRule, int recordRule);
// Rules 1 (every counted item) and 3 (every item that lost points) need a
// picture or video; `holds` asks the check list (`IsComplete(nullptr,
// rule)`). Empty when the rule holds, else the message key.
std::string CheckMaterialRule(int rule, const std::function<bool(int)>& holds);

// The store events of an accepted check: one per item that lost points, is
// marked for an event and has pictures.
struct ItemEventContext {
  int storeId = 0;
  int examId = 0;
  int templateId = 0;
  std::string managerUserId;  // empty when the store is not known
};
inline constexpr int kCheckEventSource = 11;
inline constexpr int kCheckEventDefaultGrade = 2;
std::vector<SdkStoreEventInfo> BuildItemEvents(const ExamResultDetail& result, const ItemEventContext& context);

// The time range of an item's related-event request
// (`GetEventList("visible", 20, 1, start, end, item, store)`): from the
// start of the item's task (the decimal seconds in the text after the
// item's not-scored flag, or that text as it stands when it already is a
// local time) to now, both as local "YYYY-MM-DD hh:mm:ss". False when no
// item has that id or its task start is neither.
struct EventTimeRange {
  std::string start;
  std::string end;
};
bool RelatedEventRange(const std::vector<SdkExamItem>& items, int itemId, int64_t now, EventTimeRange* range);
std::string LocalEventTime(int64_t seconds);

// The new inspection's id in the create answer's message text: decimal
// digits only, within int32; anything else is a failure.
bool ParseInspectionId(const char* text, size_t capacity, int32_t* id);

}  // namespace inspection
