// Dispatch of request group 4: one handler per command, each on a fresh
// instance that serves exactly one request.
#include "apigate/message_records.h"
#include "core/interface_classes.h"
#include "requests/messages/message_commands.h"

namespace {

// The state update's receiver needs nothing back but the code, so a refused
// one is answered too.
constexpr CommandRow<CMsgInterface> kMessageCommands[] = {
    {messagecmd::kGetMsgServer, &OnGetMsgServerReq, SDKMSG_GET_MSG_SERVER},
    {messagecmd::kGetMsgSaveDays, &OnGetMsgSaveDaysReq, SDKMSG_GET_MSG_SAVE_DAYS},
    {messagecmd::kGetFilterMsg, &OnGetFilterMsgReq, SDKMSG_GET_FILTER_MSG},
    {messagecmd::kSetFilterMsg, &OnSetFilterMsgReq, SDKMSG_SET_FILTER_MSG},
    {messagecmd::kGetPullMsg, &OnGetPullMsgReq, SDKMSG_GET_PULL_MSG},
    {messagecmd::kGetMsgUnread, &OnGetFirstMsg, SDKMSG_GET_MSG_UNREAD},
    {messagecmd::kUpdateMsgState, &OnUpdateMsgStateReq, SDKMSG_UPDATE_MSG_STATE},
};

}  // namespace

bool SendOrAnswerFailure(CMsgInterface& self, int resultId, const WebCall& call, std::string& answer) {
  if (SendRequest(call, answer)) return true;
  SdkResult result{};
  MarkTransportFailure(result);
  self.Notify(resultId, &result, nullptr, sizeof(result), 0);
  return false;
}

int CMsgInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kMessageCommands, command, *this, param1, param2);
  return 1;
}

int CMsgInterface::FailureResultId(int command) const { return FailureResultIdOf(kMessageCommands, command); }
