#pragma once
// The handlers of request group 4 (the message centre); their codes are
// messagecmd's. Each is given the request's two parameter blocks by
// CMsgInterface::Dispatch, runs on the pool worker of its request and
// reports through self.Notify.
#include "core/request_codes.h"

class CMsgInterface;

// One page of one category (message_pull.cpp).
void OnGetPullMsgReq(CMsgInterface& self, void* param1, void* param2);

// Unread counts and the state update (message_state.cpp).
void OnGetFirstMsg(CMsgInterface& self, void* param1, void* param2);
void OnUpdateMsgStateReq(CMsgInterface& self, void* param1, void* param2);
