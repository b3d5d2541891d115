#pragma once
// The main module's table from event id to handler, in registration order:
// the constructor registers from it and the tests check against it, so the
// two cannot differ. X(id, handler) for every entry.
#include <apigate/message_records.h>
#include <apigate/result_ids.h>
#include <apigate/widget_api.h>
#include <netlet/netlet.h>

#include "hublet/wm_hub_ids.h"

// The store-tag item of the store family.
inline constexpr int kMainStoreTagListItem = 2565;

#define VEXOR_MAIN_EVENT_TABLE(X)                              \
  X(SDKMSG_GET_STORE_LIST, OnGetStoreListRsp)                  \
  X(SDKMSG_GET_STORE_LIST_END, OnGetStoreListFin)              \
  X(SDKMSG_GET_STORE_LIST2, OnGetControlledStoreListRsp)       \
  X(SDKMSG_GET_STORE_LIST_END2, OnGetControlledStoreListFin)   \
  X(SDKMSG_GET_WIDGET_STORE_LIST, OnGetWidgetStoreListRsp)     \
  X(SDKMSG_GET_WIDGET_SCENCE_ITEM, OnGetWidgetScenceItem)      \
  X(SDKMSG_GET_WIDGET_SCENCE, OnGetWidgetSceneRsp)             \
  X(SDKMSG_GET_GROUP_LIST, OnGetAllGroupRsp)                   \
  X(SDKMSG_GET_GROUP_LIST_ITEM, OnGetGroupListItem)            \
  X(SDKMSG_GET_GROUP_LIST_END, OnGetAllGroupFin)               \
  X(SDKMSG_GET_FAST_GROUP_LIST, OnGetFastGroupRsp)             \
  X(SDKMSG_GET_FAST_GROUP_LIST_ITEM, OnGetFastGroupFin)        \
  X(TIMER_LOGIN_ACTIVE, OnLoginActiveTimer)                    \
  X(EV_MAIN_STORE_LIST_JOB, OnStoreListJob)                    \
  X(SDKMSG_GET_MSG_SAVE_DAYS, OnGetMsgSaveDaysRsp)             \
  X(SDKMSG_GET_FILTER_MSG, OnGetFilterMsgRsp)                  \
  X(SDKMSG_SET_FILTER_MSG, OnSetFilterMsgRsp)                  \
  X(SDKMSG_GET_PULL_MSG, OnGetPullMsgRsp)                      \
  X(SDKMSG_GET_PULL_MSG_ITEM, OnGetPullMsgItem)                \
  X(SDKMSG_GET_PULL_MSG2, OnGetPullMsgFin)                     \
  X(SDKMSG_GET_PULL_MSG_ITEM2, OnGetPullMsgItem2)              \
  X(SDKMSG_GET_MSG_SERVER, OnGetMsgServerRsp)                  \
  X(SDKMSG_GET_MSG_UNREAD, OnGetMsgUnreadRsp)                  \
  X(SDKMSG_UPDATE_MSG_STATE, OnUpdateMsgStateRsp)              \
  X(NET_NTF_LOGIN_MSG_SERVER_RSP, OnLoginMsgServerRsp)         \
  X(NET_NTF_PUSH_MESSAGE, OnServerMsgPushNtf)                  \
  X(kMainStoreTagListItem, OnGetStoreTagListItem)
