#pragma once
// Store events (request group 11): records, result ids and exports. The
// reading requests give the priority levels, the event templates, one
// event's status and the events of an inspection; the creating requests
// upload the event's pictures to the cloud storage first and then post the
// event.
//
// Every export copies its arguments into its request, queues it (an older
// request of the same kind is never dropped) and returns 0, or -1 when the
// manager cannot be created or an argument is unusable (a null record, a
// count of ids without its array). Results arrive through the notify
// callback on a pool worker (sdk_result.h); every request is answered, a
// failure with its own code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apigate/export.h"
#include "apigate/sdk_records.h"
#include "apigate/upload_records.h"

// How an alarm is handled (human_alarm_api.h); the event post writes the
// new event's id into it.
struct SdkHumanAlarmDeal;
inline constexpr size_t kHumanAlarmDealBytes = 684;
inline constexpr size_t kHumanAlarmDealEventIdOffset = 12;
inline constexpr size_t kHumanAlarmDealEventIdBytes = 128;

#pragma pack(push, 1)
struct SdkEventLevelInfo {
  int32_t priority;
  int32_t seconds;
  char title[128];
};
static_assert(sizeof(SdkEventLevelInfo) == 136);

// One node of a template tree flattened in answer order: each template,
// then each of its categories followed by that category's items.
struct SdkEventTemplateItem {
  int32_t template_id;
  int32_t parent_id;       // 0 / the template's id / the category's id
  int32_t parent_ordinal;  // 0 / the template's ordinal / the category's ordinal
  int32_t id;
  int32_t ordinal;  // templates 1, 2, ...; categories 10000, 10001, ...; items 0
  int32_t value_type;
  float score;  // items only; a deduction (item type 3) is negative
  int32_t child_count;
  int32_t item_type;
  char title[2048];
};
static_assert(sizeof(SdkEventTemplateItem) == 2084);
static_assert(offsetof(SdkEventTemplateItem, title) == 36);

// One event of an inspection, as the event list reads it into the 3112
// bytes of a file record (SdkUploadFileInfo).
struct SdkExamEventItem {
  int64_t event_id;
  int64_t pic_id;     // of the first picture
  char pic_url[260];  // the first picture's address, its name URL-encoded
  char pic_name[260];
  char score[64];  // the got score, for score type 0 only
  char store_name[128];
  int32_t event_status;
  char create_time[64];
  int32_t score_type;
  uint8_t reserved1[260];
  char event_type_name[2048];
  int32_t reserved2;
};
static_assert(sizeof(SdkExamEventItem) == sizeof(SdkUploadFileInfo));
static_assert(offsetof(SdkExamEventItem, store_name) == 600 && offsetof(SdkExamEventItem, event_status) == 728);
static_assert(offsetof(SdkExamEventItem, score_type) == 796 && offsetof(SdkExamEventItem, event_type_name) == 1060);

// One picture slot of an event; device auto id 0 marks an empty slot.
struct SdkEventPicture {
  uint8_t carried0[8];
  int32_t device_auto_id;
  int32_t channel_id;
  int32_t file_size;
  uint8_t carried1[4];
  int64_t screenshot_time;  // seconds since 1970
  char local_path[256];     // UTF-8
  char upload_name[64];     // the file's name in the cloud storage
};
static_assert(sizeof(SdkEventPicture) == 352);
static_assert(offsetof(SdkEventPicture, screenshot_time) == 24 && offsetof(SdkEventPicture, upload_name) == 288);
#pragma pack(pop)

inline constexpr int kEventPictureSlots = 3;
// Ids held in the record itself; a longer list comes as its own array.
inline constexpr uint32_t kEventInlineIds = 20;

// The event of Sdk_Upload_UPYUN. The score object: with the score flag set
// and a score kind other than 2 and 3 only its type 1; otherwise type 2
// (deduction) or 0 with the total and the got score.
#pragma pack(push, 4)
struct SdkEventInfo {
  int32_t store_id;
  int32_t event_type;  // 12: the trade id is sent as well
  int32_t template_id;
  uint8_t carried0[8];
  int32_t property_id;
  uint8_t carried1[4];
  int32_t score_flag;
  float got_score;  // negative for a deduction
  int32_t total_score;
  int32_t score_kind;
  uint8_t carried2[2052];
  SdkEventPicture pictures[kEventPictureSlots];
  char description[1024];
  uint32_t user_count;
  int32_t user_ids[kEventInlineIds];  // when user_count is at most 20
  const int32_t* user_id_array;       // when user_count is 21 or more
  uint32_t concern_count;
  int32_t concern_ids[kEventInlineIds];
  const int32_t* concern_id_array;
  int32_t priority;
  char trade_id[128];
  uint8_t offline;  // non-zero: an offline event
  uint8_t padding[3];
};
#pragma pack(pop)
static_assert(offsetof(SdkEventInfo, pictures) == 2096 && offsetof(SdkEventInfo, description) == 3152);
static_assert(offsetof(SdkEventInfo, user_count) == 4176 && offsetof(SdkEventInfo, user_id_array) == 4260);

// The report event of Sdk_Create_Report_Event: against a template and, when
// their ids are not 0, one of its categories and items.
#pragma pack(push, 1)
struct SdkReportEventInfo {
  uint32_t store_id;
  int32_t device_auto_id;
  uint32_t channel_id;
  uint8_t carried0[4];
  SdkEventPicture pictures[kEventPictureSlots];
  char remarks[1024];
  uint32_t template_id;
  char template_title[2048];
  uint32_t category_id;
  char category_title[2048];
  uint32_t item_id;
  char item_title[2048];
  uint8_t carried1[4];
};
#pragma pack(pop)
static_assert(sizeof(SdkReportEventInfo) == 8256);
static_assert(offsetof(SdkReportEventInfo, remarks) == 1072 && offsetof(SdkReportEventInfo, item_title) == 6204);

// The store event of Sdk_Create_Store_Event, raised during an inspection. It
// holds a list and texts, so it is copied member by member. The score
// object: mode 1 (and mode 3 with event kind 6) its type 1; modes 0 and 2
// (and 3 otherwise) type 2 (deduction) or 0 with both scores; other modes
// none.
struct SdkStoreEventInfo {
  int32_t property_id = 0;
  int32_t store_id = 0;
  int32_t event_type = 0;
  int32_t carried = 0;  // returned with the success, not sent
  int32_t priority = 0;
  float total_score = 0;
  float got_score = 0;
  int32_t score_mode = 0;
  char created_at[64] = {};  // set by the success: local time of the answer
  int32_t examine_id = 0;
  std::vector<ExamPicture> pictures;
  std::string user_ids;     // sent as they stand
  std::string concern_ids;  // may be empty
  char description[2048] = {};
  int32_t caller_value = 0;  // the success result's second field
  int32_t template_id = 0;
  int32_t event_kind = 0;
};

// The extra of SDKMSG_GET_EXAM_RELATED_EVENT (2291): the request's property
// id and the events read. The list belongs to apigate and is valid only
// during the callback.
struct SdkEventListInfo {
  int32_t property_id = 0;
  std::vector<SdkExamEventItem> items;
};

enum EventResultId : int {
  SDKMSG_CREATE_STORE_EVENT = 2294,           // failed store event: nCode and "msg"
  SDKMSG_CREATE_REPORT_EVENT = 2319,          // nExtra the event type, extra the deal (684 bytes)
  SDKMSG_GET_EVENT_LEVEL = 2320,              // one SdkEventLevelInfo
  SDKMSG_GET_EVENT_LEVEL2 = 2321,             // end of the levels
  SDKMSG_GET_EVENT_TEMPLE = 2322,             // one SdkEventTemplateItem; nExtra the request's value
  SDKMSG_GET_EVENT_TEMPLE2 = 2323,            // end of the event templates; nExtra the value
  SDKMSG_GET_REPORT_EVENT_TEMPLE = 2324,      // end of the report templates; nExtra the value
  SDKMSG_GET_EVENT_DETAIL = 2325,             // nExtra the event's status
  SDKMSG_CREATE_REPORT_EVENT2 = 2326,         // the report event's result
  SDKMSG_GET_REPORT_EVENT_TEMPLE2 = 2327,     // one SdkEventTemplateItem of a report template
};
// SDKMSG_GET_EXAM_RELATED_EVENT (2291) and SDKMSG_CREATE_STORE_EVENT2 (2295,
// nExtra the caller value, extra the request's SdkStoreEventInfo) are
// result_ids.h's.

extern "C" {
APIGATE_API int Sdk_Get_Event_Level();
APIGATE_API int Sdk_Get_Event_Temple(int32_t value);
APIGATE_API int Sdk_Get_Report_Event_Temple(int32_t value);
APIGATE_API int Sdk_Get_Event_Detail(int32_t eventId);
// The events of an inspection; the times are copied up to 64 bytes.
APIGATE_API int Sdk_Get_Event_List(const char* type, int32_t count, int32_t page, const char* startTime,
                                   const char* endTime, int32_t propertyId, int32_t storeId);
// An event with up to three pictures; the deal comes back with the new
// event's id.
APIGATE_API int Sdk_Upload_UPYUN(const SdkHumanAlarmDeal* deal, const SdkEventInfo* event);
APIGATE_API int Sdk_Create_Report_Event(const SdkReportEventInfo* event);
APIGATE_API int Sdk_Create_Store_Event(const SdkStoreEventInfo* event);
}
