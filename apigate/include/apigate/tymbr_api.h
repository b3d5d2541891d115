#pragma once
// The in-store listening requests (request group 14): the audio recordings
// of a time range and the bindings of a store's cameras to its audio
// devices. Entries come one notification each, in answer order, before the
// one result of the command.
#include <cstddef>
#include <cstdint>

#include "apigate/export.h"

enum TymbrMessageId : int {
  SDKMSG_TYMBR_AUDIO_LIST = 2555,  // SdkResult; the query (SdkTymbrAudioListParam)
  SDKMSG_TYMBR_AUDIO_ITEM = 2556,  // SdkTymbrAudioItem per recording
  SDKMSG_TYMBR_BIND_LIST = 2557,   // SdkResult {nExtra = the caller's value}
  SDKMSG_BIND_LIST_ITEM = 2558,    // SdkTymbrBindItem per binding
};

struct SdkTymbrAudioListParam {
  char achQueryKey[128];  // the caller's key, copied into every entry
  char bind_sn[128];      // sent when not empty
  int32_t channel_id;     // sent when not 0
  int32_t reserved;
  int32_t start_time;  // sent when not 0
  int32_t end_time;    // sent when not 0
  int32_t query_time;  // the caller's cache time, not read
  int32_t window;      // the caller's window, not read
};
static_assert(sizeof(SdkTymbrAudioListParam) == 280);

struct SdkTymbrAudioItem {
  char id[128];
  char achQueryKey[128];
  int32_t start_time;  // seconds since 1970, from the local-time text
  int32_t end_time;    // start_time + duration
  int32_t file_size;
  char audio_device_sn[128];
  char alias[512];
  char url[512];
};
static_assert(sizeof(SdkTymbrAudioItem) == 1420);
static_assert(offsetof(SdkTymbrAudioItem, audio_device_sn) == 268);

struct SdkTymbrBindItem {
  char sn[64];
  char device_id[128];
  int32_t channel_id;
  int32_t store_id;
};
static_assert(sizeof(SdkTymbrBindItem) == 200);

extern "C" {

// 0 when posted; -1 when the manager cannot be created or the query is null.
APIGATE_API int Sdk_Tymbr_AudioList(const SdkTymbrAudioListParam* query);
// `value` comes back in the result's nExtra; a null store id is refused.
APIGATE_API int Sdk_Tymbr_BindList(const char* storeId, int value);

}  // extern "C"
