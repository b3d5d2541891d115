// Dispatch of request group 4: one handler per command, each on a fresh
// instance that serves exactly one request.
#include "apigate/message_records.h"
#include "core/interface_classes.h"
#include "requests/messages/message_commands.h"

namespace {

// The state update's receiver needs nothing back but the code, so a refused
// one is answered too.
constexpr CommandRow<CMsgInterface> kMessageCommands[] = {
    {messagecmd::kGetPullMsg, &OnGetPullMsgReq, SDKMSG_GET_PULL_MSG},
    {messagecmd::kGetMsgUnread, &OnGetFirstMsg, SDKMSG_GET_MSG_UNREAD},
    {messagecmd::kUpdateMsgState, &OnUpdateMsgStateReq, SDKMSG_UPDATE_MSG_STATE},
};

}  // namespace

int CMsgInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kMessageCommands, command, *this, param1, param2);
  return 1;
}

int CMsgInterface::FailureResultId(int command) const { return FailureResultIdOf(kMessageCommands, command); }
