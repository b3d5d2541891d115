#pragma once
// The handlers of request group 4 (the message centre); their codes are
// messagecmd's. Each is given the request's two parameter blocks by
// CMsgInterface::Dispatch, runs on the pool worker of its request and
// reports through self.Notify.
#include <string>

#include "core/request_codes.h"
#include "requests/web_request.h"

class CMsgInterface;

// Sends the request; when it cannot be sent, answers `resultId` with code 1
// and no record and returns false (message_interface.cpp).
bool SendOrAnswerFailure(CMsgInterface& self, int resultId, const WebCall& call, std::string& answer);

// One page of one category (message_pull.cpp).
void OnGetPullMsgReq(CMsgInterface& self, void* param1, void* param2);

// Unread counts and the state update (message_state.cpp).
void OnGetFirstMsg(CMsgInterface& self, void* param1, void* param2);
void OnUpdateMsgStateReq(CMsgInterface& self, void* param1, void* param2);

// The push-message server node (message_server.cpp).
void OnGetMsgServerReq(CMsgInterface& self, void* param1, void* param2);

// The push filter and the retention days (message_filters.cpp).
void OnGetFilterMsgReq(CMsgInterface& self, void* param1, void* param2);
void OnSetFilterMsgReq(CMsgInterface& self, void* param1, void* param2);
void OnGetMsgSaveDaysReq(CMsgInterface& self, void* param1, void* param2);
