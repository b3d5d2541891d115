// Dispatch of request group 11: one handler per command, each on a fresh
// instance that serves exactly one request.
#include "apigate/event_records.h"
#include "apigate/result_ids.h"
#include "core/interface_classes.h"
#include "requests/events/event_commands.h"

namespace {

// Every command answers, also one that could not run: the levels and
// templates with their end ids, the creations with their result.
constexpr CommandRow<CEventInterface> kEventCommands[] = {
    {eventcmd::kGetExamRelatedEvent, &OnGetExamRelatedEventReq, SDKMSG_GET_EXAM_RELATED_EVENT},
    {eventcmd::kCreateStoreEvent, &OnCreateStoreEventReq, SDKMSG_CREATE_STORE_EVENT},
    {eventcmd::kCreateReportEvent, &OnReportEventReq, SDKMSG_CREATE_REPORT_EVENT2},
    {eventcmd::kCreateEvent, &OnCreateEventReq, SDKMSG_CREATE_REPORT_EVENT},
    {eventcmd::kGetEventLevel, &OnGetEventLevelReq, SDKMSG_GET_EVENT_LEVEL2},
    {eventcmd::kGetEventTemple, &OnGetEventTempleReq, SDKMSG_GET_EVENT_TEMPLE2},
    {eventcmd::kGetEventDetail, &OnGetEventDetailReq, SDKMSG_GET_EVENT_DETAIL},
    {eventcmd::kGetReportEventTemple, &OnGetReportEventTempleReq, SDKMSG_GET_REPORT_EVENT_TEMPLE},
};

}  // namespace

int CEventInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kEventCommands, command, *this, param1, param2);
  return 1;
}

int CEventInterface::FailureResultId(int command) const { return FailureResultIdOf(kEventCommands, command); }
