#pragma once
// Records and result ids of the device-group requests: tour groups, the
// tour configuration and custom channel groups.
//
// The host hands a tour group or a custom channel group to the add and
// modify exports by address (records with a vector, copied by the export
// before it returns). Lists come back as flat items: a fixed head followed
// by `channel_count` entries in the same block; the data size of the notice
// is the head plus the entries. Use the accessors below to reach them.
#include <cstddef>
#include <cstdint>
#include <vector>

// One channel of a tour group.
struct SdkPollChannel {
  int32_t device_auto_id;
  int32_t channel_id;
  int32_t store_id;
};
static_assert(sizeof(SdkPollChannel) == 12);

// A tour group as the business layer keeps it.
struct PollGroupInfo {
  char group_name[64];       // UTF-8, NUL-terminated, at most 63 bytes
  int32_t group_id;          // 0 before the service made the group
  int32_t time_interval;     // seconds between two tour steps
  int32_t order_field;       // position in the user's order
  uint32_t auto_start_time;  // seconds after midnight; 0: none
  uint32_t auto_end_time;    // seconds after midnight; 0: none
  int32_t state;             // kept by the business layer, never sent
  std::vector<SdkPollChannel> channels;  // in tour order
};

// Head of a tour group item (results 2416 and 2417); `channel_count`
// SdkPollChannel entries follow at offset 88.
struct SdkPollGroupItem {
  char group_name[64];
  int32_t group_id;
  int32_t time_interval;  // 20 when the service gives 0 or nothing
  int32_t order_field;
  uint32_t auto_start_time;  // 0 unless the group tours automatically
  uint32_t auto_end_time;
  int32_t channel_count;
};
static_assert(sizeof(SdkPollGroupItem) == 88);
static_assert(offsetof(SdkPollGroupItem, group_id) == 64);
static_assert(offsetof(SdkPollGroupItem, time_interval) == 68);
static_assert(offsetof(SdkPollGroupItem, order_field) == 72);
static_assert(offsetof(SdkPollGroupItem, auto_start_time) == 76);
static_assert(offsetof(SdkPollGroupItem, auto_end_time) == 80);
static_assert(offsetof(SdkPollGroupItem, channel_count) == 84);

inline size_t PollGroupItemSize(int32_t channelCount) {
  return sizeof(SdkPollGroupItem) + sizeof(SdkPollChannel) * static_cast<size_t>(channelCount < 0 ? 0 : channelCount);
}
inline const SdkPollChannel* PollGroupItemChannels(const SdkPollGroupItem* item) {
  return reinterpret_cast<const SdkPollChannel*>(reinterpret_cast<const unsigned char*>(item) +
                                                 sizeof(SdkPollGroupItem));
}

// The tour layout of the grid (results 2425, 2426 and Sdk_Set_PollConfig).
inline constexpr int kPollConfigWindows = 25;
struct SdkPollConfigInfo {
  int32_t win_nums;    // windows of the tour grid; only the first 25 map
  int32_t win_width;   // windows per row
  int32_t win_height;  // windows per column
  int32_t win_map[kPollConfigWindows];  // tour group id of window 1, 2, ...; 0: none
  int32_t map_count;   // non-zero map values; filled by the read, ignored by the write
};
static_assert(sizeof(SdkPollConfigInfo) == 116);
static_assert(offsetof(SdkPollConfigInfo, win_map) == 12);
static_assert(offsetof(SdkPollConfigInfo, map_count) == 112);

// One channel of a custom channel group.
struct SdkCustomChannelEntry {
  int32_t device_auto_id;
  int32_t channel_id;
};
static_assert(sizeof(SdkCustomChannelEntry) == 8);

// A custom channel group as the business layer keeps it.
struct SdkCustomChannelInfo {
  int32_t name_flag;      // modify only: 0 sends the name, any other value leaves it out
  int32_t group_id;       // 0 for a new group
  char group_name[64];    // UTF-8, NUL-terminated, at most 63 bytes
  std::vector<SdkCustomChannelEntry> channels;
};

// Head of a custom channel group item (result 2411); `channel_count`
// SdkCustomChannelEntry entries follow at offset 72.
struct SdkCustomChannelItem {
  char group_name[64];
  int32_t group_id;
  int32_t channel_count;
};
static_assert(sizeof(SdkCustomChannelItem) == 72);
static_assert(offsetof(SdkCustomChannelItem, group_id) == 64);
static_assert(offsetof(SdkCustomChannelItem, channel_count) == 68);

inline size_t CustomChannelItemSize(int32_t channelCount) {
  return sizeof(SdkCustomChannelItem) +
         sizeof(SdkCustomChannelEntry) * static_cast<size_t>(channelCount < 0 ? 0 : channelCount);
}
inline const SdkCustomChannelEntry* CustomChannelItemEntries(const SdkCustomChannelItem* item) {
  return reinterpret_cast<const SdkCustomChannelEntry*>(reinterpret_cast<const unsigned char*>(item) +
                                                        sizeof(SdkCustomChannelItem));
}

// Tour state value that result 2418 gives a group the list reports running.
inline constexpr int32_t kPollGroupRunningState = 11;

enum SdkDeviceGroupMessageId : int {
  SDKMSG_GET_CUSTOM_CHANNEL_ITEM = 2411,       // SdkCustomChannelItem; extra: the item (size 4) on the first
  SDKMSG_GET_CUSTOM_CHANNEL = 2412,            // SdkResult, last of a list
  SDKMSG_ADD_CUSTOM_CHANNEL = 2413,            // SdkResult
  SDKMSG_DELETE_CUSTOM_CHANNEL = 2414,         // SdkResult, nExtra the group id
  SDKMSG_MODIFY_CUSTOM_CHANNEL = 2415,         // SdkResult, nExtra the group id when not sent
  SDKMSG_GET_POLL_GROUP_ITEM = 2416,           // SdkPollGroupItem; extra: the item (size 4) on the first
  SDKMSG_CHECK_POLL_GROUP_STATE_ITEM = 2417,   // SdkPollGroupItem; extra: int32 group id
  SDKMSG_POLL_GROUP_STATE = 2418,              // int32 group id; extra: int32 state
  SDKMSG_GET_POLL_GROUP = 2419,                // SdkResult, last of a list
  SDKMSG_ADD_POLL_GROUP = 2420,                // SdkResult, nExtra the new group id
  SDKMSG_DELETE_POLL_GROUP = 2421,             // SdkResult, nExtra the group id
  SDKMSG_MODIFY_POLL_GROUP = 2422,             // SdkResult, nExtra as the request's answer says
  SDKMSG_SHARE_POLL_GROUP = 2423,              // SdkResult
  SDKMSG_ORDER_POLL_GROUP = 2424,              // SdkResult
  SDKMSG_GET_POLL_CONFIG = 2425,               // SdkResult; extra: SdkPollConfigInfo (none when not sent)
  SDKMSG_SET_POLL_CONFIG = 2426,               // SdkResult; extra: the SdkPollConfigInfo sent
};
