#pragma once
// The message-centre requests (request group 4): records, result ids and
// exports. Pulled messages and the messages of the push connection share
// SdkMsgInfo; a message's pictures come as SdkMsgImageInfo records naming
// it by its local id.
//
// Every export copies its arguments into its request, queues it (an older
// request of the same kind is never dropped) and returns 0, or -1 when the
// manager cannot be created. Results arrive through the notify callback on
// a pool worker (sdk_result.h).
#include <cstdint>

#include "apigate/export.h"

// The categories of the message centre; they also index the retention days.
enum MsgCategory : int32_t {
  MSG_CATEGORY_SYSTEM = 1,
  MSG_CATEGORY_EVENT = 2,
  MSG_CATEGORY_HUMAN_ALARM = 3,
  MSG_CATEGORY_EXAMINE = 4,
  MSG_CATEGORY_BLACK_LIST = 5,
  MSG_CATEGORY_FACE = 6,
  MSG_CATEGORY_DETACHMENT = 7,
  MSG_CATEGORY_ALARM = 8,
  MSG_CATEGORY_EVENT_LINK = 9,  // an event of sub type 36; never pulled by itself
  MSG_CATEGORY_CHECK_OVERDUE = 12,
  MSG_CATEGORY_SPOT_INSPECTION = 13,
};

#pragma pack(push, 1)
struct SdkMsgInfo {
  int32_t local_id;  // unique within the process
  int32_t category;
  char message_id[32];
  int32_t widget_id;
  int32_t push_kind;  // 0 pulled; set by the push client
  int32_t sub_type;
  int32_t stat;
  char time[32];
  char title[1024];
  char text[1024];
  int32_t store_id;
  int32_t device_auto_id;
  int32_t channel_id;
  char group_name[128];  // category 4: the inspection's start time
  char alias[376];       // category 4: the inspection's end time
  int32_t relation_id;
  int32_t image_count;
  uint8_t reserved[8];
  // Categories 5 and 12: mark[64], arrive_num, user_id; category 6:
  // arrive_num, arrive_time[32], user_id[32]; category 8: the building
  // alarm's four numbers (see the accessors' offsets).
  uint8_t category_area[256];
};
static_assert(sizeof(SdkMsgInfo) == 2924);

// Offsets inside SdkMsgInfo::category_area.
inline constexpr int kMsgAreaMark = 0;            // char[64], categories 5 and 12
inline constexpr int kMsgAreaArriveNum = 64;      // int32, categories 5 and 12
inline constexpr int kMsgAreaUserId = 68;         // int32, categories 5 and 12
inline constexpr int kMsgFaceArriveNum = 0;       // int32, category 6
inline constexpr int kMsgFaceArriveTime = 4;      // char[32], category 6
inline constexpr int kMsgFaceUserId = 36;         // char[32], category 6
// Category 8, a building alarm: int32 each.
inline constexpr int kMsgAlarmAddress = 0;        // the building address number
inline constexpr int kMsgAlarmMessageId = 4;      // the alarm's own message id
inline constexpr int kMsgAlarmCode = 8;           // the alarm code number
inline constexpr int kMsgAlarmKind = 12;          // the alarm kind number

struct SdkMsgImageInfo {
  int32_t category;
  int32_t local_id;
  int32_t index;  // position in the message's "images", empty entries counted
  char url[260];
  char local_path[260];  // left for the business layer
  char file_name[128];   // left for the business layer
};
static_assert(sizeof(SdkMsgImageInfo) == 660);

struct SdkMsgUnreadItem {
  int32_t category;
  int32_t unread;
};

inline constexpr int kMsgUnreadItems = 16;

struct SdkMsgUnreadInfo {
  int32_t total;
  int32_t count;  // 0 to 16
  SdkMsgUnreadItem items[kMsgUnreadItems];
};
static_assert(sizeof(SdkMsgUnreadInfo) == 136);

// One message group of the push filter.
struct MsgFilterGroup {
  int32_t group_id;  // the service's id of the group
  int32_t push_on;   // 1 pushed, 0 filtered out
};

// The push filter, one entry per message group in this fixed order.
struct MsgFilterSetting {
  MsgFilterGroup event;
  MsgFilterGroup alarm;
  MsgFilterGroup system;
  MsgFilterGroup human_alarm;
  MsgFilterGroup examine;
  MsgFilterGroup black_list;
  MsgFilterGroup face;
  MsgFilterGroup detachment;
  uint8_t reserved[8];
};
static_assert(sizeof(MsgFilterSetting) == 72);

// Days the service keeps the messages of each category, indexed by
// MsgCategory; element 0 is always 30.
struct SdkMsgSaveDaysInfo {
  int32_t days[16];
};
static_assert(sizeof(SdkMsgSaveDaysInfo) == 64);
#pragma pack(pop)

enum MessageResultId : int {
  SDKMSG_GET_MSG_SAVE_DAYS = 2354,   // extra SdkMsgSaveDaysInfo (none after a failed transfer)
  SDKMSG_GET_FILTER_MSG = 2355,      // extra MsgFilterSetting (none after a failed transfer)
  SDKMSG_SET_FILTER_MSG = 2356,      // extra the request's MsgFilterSetting (none after a failed transfer)
  SDKMSG_GET_MSG_SERVER = 2357,      // extra netlet's NetServerParam, 952 bytes (none after a failed transfer)
  SDKMSG_GET_MSG_UNREAD = 2358,
  SDKMSG_UPDATE_MSG_STATE = 2359,
  SDKMSG_GET_PULL_MSG = 2360,        // failed pull: nCode, nExtra the category
  SDKMSG_GET_PULL_MSG_ITEM = 2361,   // one SdkMsgInfo
  SDKMSG_GET_PULL_MSG_ITEM2 = 2362,  // one SdkMsgImageInfo
  SDKMSG_GET_PULL_MSG2 = 2363,       // page end: nExtra the category, extra the int64 next cursor
};

extern "C" {
// One page of a category; cursor 0 asks for the newest page, else the
// cursor the previous page of that category handed back.
APIGATE_API int Sdk_Get_Pull_Msg(int32_t category, int32_t cursorLow, int32_t cursorHigh);
APIGATE_API int Sdk_Get_Msg_Unread();
APIGATE_API int Sdk_Update_Msg_State(const SdkMsgInfo* message);
// The push-message server for netlet's push login: the first node of the
// service's list, with the session kind and the login token filled in; the
// caller adds the user name.
APIGATE_API int Sdk_Get_Msg_Server();
APIGATE_API int Sdk_Get_Filter_Msg();
APIGATE_API int Sdk_Set_Filter_Msg(const MsgFilterSetting* setting);
APIGATE_API int Sdk_Get_Msg_SaveDays();
}
