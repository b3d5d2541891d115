#pragma once
// The handlers of request group 11 (store events) and the steps they share.
// Each handler is given the request's two parameter blocks by
// CEventInterface::Dispatch, runs on the pool worker of its request and
// reports through self.Notify.
#include <cstdint>
#include <string>

#include "apigate/upload_records.h"
#include "core/request_codes.h"
#include "requests/web_request.h"

class CEventInterface;
struct SdkEventPicture;

// The request of Sdk_Get_Event_List.
struct SdkEventListParam {
  std::string type;
  int32_t count = 0;
  int32_t page = 0;
  char startTime[64] = {};
  char endTime[64] = {};
  int32_t propertyId = 0;
  int32_t storeId = 0;
};

// Levels and templates (event_templates.cpp).
void OnGetEventLevelReq(CEventInterface& self, void* param1, void* param2);
void OnGetEventTempleReq(CEventInterface& self, void* param1, void* param2);
void OnGetReportEventTempleReq(CEventInterface& self, void* param1, void* param2);

// One event's status and the events of an inspection (event_queries.cpp).
void OnGetEventDetailReq(CEventInterface& self, void* param1, void* param2);
void OnGetExamRelatedEventReq(CEventInterface& self, void* param1, void* param2);

// Event creation (event_create.cpp, event_report.cpp, event_store.cpp).
void OnCreateEventReq(CEventInterface& self, void* param1, void* param2);
void OnReportEventReq(CEventInterface& self, void* param1, void* param2);
void OnCreateStoreEventReq(CEventInterface& self, void* param1, void* param2);

// Steps shared by the handlers (event_steps.cpp).

// Sends the request; when it cannot be sent, answers `resultId` with code 1
// and `echo` as its second field, and returns false.
bool SendOrAnswerEventFailure(CEventInterface& self, int resultId, int32_t echo, const WebCall& call,
                              std::string& answer);

// The upload configuration of one creating request, wiped when it ends.
class EventUploadConfig {
 public:
  EventUploadConfig();
  ~EventUploadConfig();
  EventUploadConfig(const EventUploadConfig&) = delete;
  EventUploadConfig& operator=(const EventUploadConfig&) = delete;

  // Fetches it, logging `tag` with the request line; false (logged) when it
  // cannot be sent or the answer is unusable.
  bool Fetch(const char* tag);
  // Uploads the used slots in order; false at the first that fails (the
  // rest are not tried).
  bool UploadSlots(const SdkEventPicture* slots, int count);
  // The public address of a stored file: the domain followed by its name.
  std::string StoredAddress(const std::string& name) const;
  const UPYunConfig& Config() const { return config_; }

 private:
  UPYunConfig config_;
};

// "%d-%02d-%02d %02d:%02d:%02d" of `seconds` in local time; now for 0.
std::string EventTimeText(int64_t seconds);
// "%.2f".
std::string TwoDecimals(double value);

// A JSON object written compactly with its members in the order they are
// added; texts are JSON-escaped.
class OrderedJsonObject {
 public:
  OrderedJsonObject& Text(const char* key, const std::string& value);
  OrderedJsonObject& Number(const char* key, int64_t value);
  std::string Close() const { return text_ + "}"; }

 private:
  void Key(const char* key);
  std::string text_ = "{";
};
