#pragma once
// The records of the human-alarm requests (request group 1): alarms and
// their handling, the overview, guard plans, the operation log and the
// store managers, with the result ids that carry them. Every record is
// flat (little-endian, zero-filled); a text field holds NUL-terminated
// UTF-8, cut so that it still ends in NUL.
#include <cstddef>
#include <cstdint>

#include "apigate/sdk_records.h"

// Heads every paged list result; `count` records follow it in the block.
struct SdkPageHeader {
  int32_t page_size;
  int32_t page_num;
  int32_t total;
  int32_t count;
};
static_assert(sizeof(SdkPageHeader) == 16);

// The filter of the alarm list. A date range covers the local days from the
// day of `start_time` (seconds since 1970) to `days` days later.
struct SdkHumanAlarmQueryParam {
  int32_t page_size;   // 0: not sent
  int32_t page_num;    // 0: not sent
  int32_t start_time;  // 0: no date range
  int32_t days;
  int32_t is_deal;  // handling state to list, sent as given
};
static_assert(sizeof(SdkHumanAlarmQueryParam) == 20);

// Where a person was seen in the alarm picture.
struct SdkHumanAlarmRect {
  int32_t x;
  int32_t y;
  int32_t w;
  int32_t h;
};
static_assert(sizeof(SdkHumanAlarmRect) == 16);

inline constexpr int kHumanAlarmMaxRects = 10;

// One alarm (alarm list, alarm information).
struct SdkHumanAlarmInfo {
  int32_t id;
  int32_t b_auto_id;
  int32_t store_id;
  int32_t device_auto_id;
  int32_t channel_id;
  char device_id[32];
  char alarm_time[32];
  char pic[128];
  char store_name[128];
  char alias[376];
  int32_t is_deal;
  int32_t rect_count;  // 0 to 10
  SdkHumanAlarmRect rects[kHumanAlarmMaxRects];
};
static_assert(sizeof(SdkHumanAlarmInfo) == 884);
static_assert(offsetof(SdkHumanAlarmInfo, device_id) == 20);
static_assert(offsetof(SdkHumanAlarmInfo, alarm_time) == 52);
static_assert(offsetof(SdkHumanAlarmInfo, pic) == 84);
static_assert(offsetof(SdkHumanAlarmInfo, store_name) == 212);
static_assert(offsetof(SdkHumanAlarmInfo, alias) == 340);
static_assert(offsetof(SdkHumanAlarmInfo, is_deal) == 716);
static_assert(offsetof(SdkHumanAlarmInfo, rect_count) == 720);
static_assert(offsetof(SdkHumanAlarmInfo, rects) == 724);

// How an alarm was or is to be handled.
inline constexpr int32_t kHumanAlarmDealByEvent = 1;  // deal_way: handled by the event `event_id` names
struct SdkHumanAlarmDeal {
  int32_t reserved;
  int32_t alarm_id;  // answers only
  int32_t deal_way;
  char event_id[128];
  char create_time[32];  // answers only
  char contents[512];
};
static_assert(sizeof(SdkHumanAlarmDeal) == 684);
static_assert(offsetof(SdkHumanAlarmDeal, alarm_id) == 4);
static_assert(offsetof(SdkHumanAlarmDeal, event_id) == 12);
static_assert(offsetof(SdkHumanAlarmDeal, create_time) == 140);
static_assert(offsetof(SdkHumanAlarmDeal, contents) == 172);

// The figures of the alarm overview.
struct SdkHumanAlarmCount {
  int32_t open_store;
  int32_t count_store;
  int32_t online_device;
  int32_t open_device;
  char alarm_time_during[64];
  int32_t alarm_count;
  int32_t alarm_device;
};
static_assert(sizeof(SdkHumanAlarmCount) == 88);
static_assert(offsetof(SdkHumanAlarmCount, alarm_time_during) == 16);
static_assert(offsetof(SdkHumanAlarmCount, alarm_count) == 80);

// The filter of the guard-plan list.
inline constexpr int32_t kHumanAlarmSetAnyStatus = 2;
struct SdkHumanAlarmSetQueryParam {
  int32_t page_size;
  int32_t page_num;
  int32_t status;        // kHumanAlarmSetAnyStatus: every state
  char store_name[128];  // empty: every store
};
static_assert(sizeof(SdkHumanAlarmSetQueryParam) == 140);
static_assert(offsetof(SdkHumanAlarmSetQueryParam, store_name) == 12);

// One guarded time range of a day.
struct SdkHumanAlarmTime {
  uint8_t start_hour;
  uint8_t start_minute;
  uint8_t end_hour;
  uint8_t end_minute;
};
static_assert(sizeof(SdkHumanAlarmTime) == 4);

inline constexpr int kHumanAlarmMaxTimes = 5;

// One guard plan. Its aliases, devices and receivers come as positions
// (from 1; 0 when none) into the three lists Sdk_GetHumanSetExInfo hands
// over after the plan list.
struct SdkHumanAlarmSet {
  int32_t id;
  int32_t user_id;
  int32_t time_count;  // 0 to 5
  SdkHumanAlarmTime times[kHumanAlarmMaxTimes];
  int32_t plan_status;
  int32_t b_auto_id;
  int32_t store_id;
  char pic[128];
  int32_t is_del;
  char store_name[128];
  int32_t alias_first;
  int32_t alias_last;
  int32_t device_first;
  int32_t device_last;
  int32_t user_first;
  int32_t user_last;
  char sms_phone_notice[16];
};
static_assert(sizeof(SdkHumanAlarmSet) == 344);
static_assert(offsetof(SdkHumanAlarmSet, times) == 12);
static_assert(offsetof(SdkHumanAlarmSet, plan_status) == 32);
static_assert(offsetof(SdkHumanAlarmSet, pic) == 44);
static_assert(offsetof(SdkHumanAlarmSet, is_del) == 172);
static_assert(offsetof(SdkHumanAlarmSet, store_name) == 176);
static_assert(offsetof(SdkHumanAlarmSet, alias_first) == 304);
static_assert(offsetof(SdkHumanAlarmSet, user_last) == 324);
static_assert(offsetof(SdkHumanAlarmSet, sms_phone_notice) == 328);

// One guarded camera channel.
using SdkHumanAlarmSetDevice = SdkAlarmSetDevice;

// The filter of the operation log: the local days of `start_time` and of
// `start_time` + `span` seconds.
struct SdkHumanAlarmOpQueryParam {
  int32_t page_size;
  int32_t page_num;
  int32_t start_time;
  int32_t span;
  char user_name[128];  // empty: every operator
};
static_assert(sizeof(SdkHumanAlarmOpQueryParam) == 144);
static_assert(offsetof(SdkHumanAlarmOpQueryParam, user_name) == 16);

// One operation-log entry; a longer text is kept whole for
// Get_OperateLogContent under the entry's id.
inline constexpr size_t kHumanAlarmOpLongContent = 500;
struct SdkHumanAlarmOp {
  int32_t id;
  char user_name[64];
  char real_name[64];
  char module[64];
  char create_time[32];
  char ip[32];
  char contents[512];
};
static_assert(sizeof(SdkHumanAlarmOp) == 772);
static_assert(offsetof(SdkHumanAlarmOp, real_name) == 68);
static_assert(offsetof(SdkHumanAlarmOp, module) == 132);
static_assert(offsetof(SdkHumanAlarmOp, create_time) == 196);
static_assert(offsetof(SdkHumanAlarmOp, ip) == 228);
static_assert(offsetof(SdkHumanAlarmOp, contents) == 260);

// One store with its manager. The result of the store-manager queries is an
// int32 count followed by that many records.
struct SdkHumanStoreManager {
  int32_t store_id;
  int32_t manager_id;  // 0 from the first query
  char store_name[128];
  char manager_account[256];
  char manager_name[256];
  char manager_mobile[16];
  char store_detailed_addr[256];  // empty from the first query
};
static_assert(sizeof(SdkHumanStoreManager) == 920);
static_assert(offsetof(SdkHumanStoreManager, store_name) == 8);
static_assert(offsetof(SdkHumanStoreManager, manager_account) == 136);
static_assert(offsetof(SdkHumanStoreManager, manager_name) == 392);
static_assert(offsetof(SdkHumanStoreManager, manager_mobile) == 648);
static_assert(offsetof(SdkHumanStoreManager, store_detailed_addr) == 664);

enum HumanAlarmResultId : int {
  SDKMSG_GET_HUMAN_ALARM_COUNT = 2433,  // extra SdkHumanAlarmCount once an answer arrived
  SDKMSG_QUERY_HUMAN_ALARM = 2434,      // code 0: SdkPageHeader + SdkHumanAlarmInfo records
  SDKMSG_DEAL_HUMAN_ALARM = 2435,       // extra the request's SdkHumanAlarmDeal, always
  SDKMSG_LOOK_HUMAN_ALARM_DEAL = 2436,  // extra SdkHumanAlarmDeal once an answer arrived
  SDKMSG_QUERY_HUMAN_ALARM_SET = 2437,  // code 0: SdkPageHeader + SdkHumanAlarmSet records
  SDKMSG_ADD_HUMAN_ALARM_SET = 2438,    // nExtra the request plan's id
  SDKMSG_UPDATE_HUMAN_ALARM_SET = 2439,
  SDKMSG_DELETE_HUMAN_ALARM_SET = 2440,
  SDKMSG_UPDATE_HUMAN_ALARM_SET_STATE = 2441,
  SDKMSG_UPDATE_HUMAN_ALARM_SET_TIME = 2442,
  SDKMSG_UPDATE_HUMAN_ALARM_SET_USER = 2443,
  SDKMSG_GET_HUMAN_ALARM_INFO = 2444,        // extra SdkHumanAlarmInfo once an answer arrived
  SDKMSG_GET_HUMAN_ALARM_STORE = 2445,       // extra the store ids, each followed by ","
  SDKMSG_GET_HUMAN_STATE_STORE = 2446,       // the same
  SDKMSG_QUERY_HUMAN_ALARM_OP = 2447,        // code 0: SdkPageHeader + SdkHumanAlarmOp records
  SDKMSG_GET_HUMAN_STORE_MANAGER = 2448,     // nExtra the tag; code 0: count + SdkHumanStoreManager records
  SDKMSG_GET_HUMAN_STORE_MANAGER2 = 2449,    // the same, and the per-store users for Get_HumanAlarmUserList
  SDKMSG_UPDATE_HUMAN_STORE_MANAGER = 2450,  // nExtra the tag
};
