// The fake's answers for the store-event dialogs: store records, recent
// creators, event levels and template nodes, the events handed over, and
// the screenshots and activity reports asked for.
#include "testkit/fake_hublet.h"

// Keeps a self-contained copy of the event. The id lists are copied into vectors because the
// arrays behind the event's pointers belong to the caller. A null event is recorded as a call but
// answered with -1.
int FakeLogin::UploadUpyun(const SdkHumanAlarmDeal* source, const SdkEventInfo* event) {
  FakeHublet::Get().Record("HubletLogin.UploadUpyun");
  if (!event) return -1;
  UploadedEvent kept;
  if (source) kept.source = *source;
  kept.event = *event;
  const auto ids = [](uint32_t count, const int32_t* inlineIds, const int32_t* array) {
    // Ids sit in the inline field up to kEventInlineIds and in the separate array above that
    // count. A null array gives an empty list, whatever the count says.
    const int32_t* first = count > kEventInlineIds ? array : inlineIds;
    return first ? std::vector<int32_t>(first, first + count) : std::vector<int32_t>{};
  };
  kept.users = ids(event->user_count, event->user_ids, event->user_id_array);
  kept.concerns = ids(event->concern_count, event->concern_ids, event->concern_id_array);
  // Cleared in the kept copy so that it holds no pointer into the caller's memory.
  kept.event.user_id_array = nullptr;
  kept.event.concern_id_array = nullptr;
  uploadedEvents.push_back(kept);
  return 0;
}

// An unknown store returns false and leaves out untouched.
bool FakeLogin::GetRecentCreateData(int storeId, std::vector<SdkRecentCreateItem>* out) {
  FakeHublet::Get().Record("HubletLogin.GetRecentCreateData");
  const auto found = recentCreators.find(storeId);
  if (found == recentCreators.end()) return false;
  if (out) *out = found->second;
  return true;
}

int FakeDevice::GetEventLevels(std::vector<EventLevelInfo>* out) {
  FakeHublet::Get().Record("HubletDevice.GetEventLevels");
  if (out) *out = eventLevels;
  // The count is returned even when out is null.
  return static_cast<int>(eventLevels.size());
}

int FakeQzSdk::GetScreenShot(HWND, const char* path, bool) {
  FakeHublet::Get().Record("HubletQzSdk.GetScreenShot");
  screenShots.push_back(path ? path : "");
  return 0;
}

int FakeQzSdk::ReportAct(HWND, int kind, int value) {
  FakeHublet::Get().Record("HubletQzSdk.ReportAct");
  activities.push_back(std::to_string(kind) + " " + std::to_string(value));
  return 0;
}
