// The exports of the store events: each copies its arguments into the
// blocks of one message of group 11 and posts it without dropping an older
// request of the same command.
#include <cstring>

#include "apigate/event_records.h"
#include "exports/export_support.h"
#include "requests/events/event_commands.h"
#include "vexor/base/text.h"

namespace {

constexpr bool kEventKeeps = false;
// More responsible users than any store has; a larger count is refused.
constexpr uint32_t kMaxEventIds = 100000;

template <typename BuildBlocks>
int PostEventBlocks(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kEvent, command, kEventKeeps, build);
}

// The bytes of the id array that follows the record: none for an inline
// list, and false for a long list without its array or beyond the bound.
bool FollowingIdBytes(uint32_t count, const int32_t* array, size_t* bytes) {
  *bytes = 0;
  if (count <= kEventInlineIds) return true;
  if (array == nullptr || count > kMaxEventIds) return false;
  *bytes = size_t{count} * sizeof(int32_t);
  return true;
}

// The event followed by its long id lists, users first.
void* EventBlock(const SdkEventInfo& event, size_t userBytes, size_t concernBytes) {
  auto* block = static_cast<uint8_t*>(NewZeroBlock(sizeof(SdkEventInfo) + userBytes + concernBytes));
  std::memcpy(block, &event, sizeof(SdkEventInfo));
  if (userBytes != 0) std::memcpy(block + sizeof(SdkEventInfo), event.user_id_array, userBytes);
  if (concernBytes != 0) {
    std::memcpy(block + sizeof(SdkEventInfo) + userBytes, event.concern_id_array, concernBytes);
  }
  return block;
}

}  // namespace

extern "C" {

int Sdk_Get_Event_Level() {
  return PostEventBlocks(eventcmd::kGetEventLevel, [] { return Blocks{}; });
}

int Sdk_Get_Event_Temple(int32_t value) {
  return PostEventBlocks(eventcmd::kGetEventTemple, [&] { return Blocks{nullptr, NewIntBlock(value)}; });
}

int Sdk_Get_Report_Event_Temple(int32_t value) {
  return PostEventBlocks(eventcmd::kGetReportEventTemple, [&] { return Blocks{nullptr, NewIntBlock(value)}; });
}

int Sdk_Get_Event_Detail(int32_t eventId) {
  return PostEventBlocks(eventcmd::kGetEventDetail, [&] { return Blocks{NewIntBlock(eventId), nullptr}; });
}

int Sdk_Get_Event_List(const char* type, int32_t count, int32_t page, const char* startTime, const char* endTime,
                       int32_t propertyId, int32_t storeId) {
  return PostEventBlocks(eventcmd::kGetExamRelatedEvent, [&] {
    SdkEventListParam param;
    param.type = type != nullptr ? type : "";
    param.count = count;
    param.page = page;
    vexbase::CopyToField(startTime != nullptr ? startTime : "", param.startTime, sizeof(param.startTime));
    vexbase::CopyToField(endTime != nullptr ? endTime : "", param.endTime, sizeof(param.endTime));
    param.propertyId = propertyId;
    param.storeId = storeId;
    return Blocks{NewObjectBlock(std::move(param)), nullptr};
  });
}

int Sdk_Upload_UPYUN(const SdkHumanAlarmDeal* deal, const SdkEventInfo* event) {
  size_t userBytes = 0;
  size_t concernBytes = 0;
  if (event == nullptr || !FollowingIdBytes(event->user_count, event->user_id_array, &userBytes) ||
      !FollowingIdBytes(event->concern_count, event->concern_id_array, &concernBytes)) {
    return -1;
  }
  return PostEventBlocks(eventcmd::kCreateEvent, [&] {
    return Blocks{NewCopyBlock(deal, kHumanAlarmDealBytes), EventBlock(*event, userBytes, concernBytes)};
  });
}

int Sdk_Create_Report_Event(const SdkReportEventInfo* event) {
  if (event == nullptr) return -1;
  return PostEventBlocks(eventcmd::kCreateReportEvent, [&] { return Blocks{RecordBlock(event), nullptr}; });
}

int Sdk_Create_Store_Event(const SdkStoreEventInfo* event) {
  if (event == nullptr) return -1;
  return PostEventBlocks(eventcmd::kCreateStoreEvent, [&] {
    SdkStoreEventInfo copy = *event;
    std::memset(copy.created_at, 0, sizeof(copy.created_at));
    copy.description[sizeof(copy.description) - 1] = '\0';
    return Blocks{NewObjectBlock(std::move(copy)), nullptr};
  });
}
}
