#pragma once
// What the face and heat-map handlers share beyond the request steps of
// web_request.h: the address with its leading keys, the reading of an
// answer's envelope, the readers of members sent as text or number, local
// calendar dates and the notices of one result.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "apigate/sdk_result.h"
#include "core/interface_classes.h"
#include "requests/web_request.h"

namespace facesteps {

// base + path + "?token=<token>&av=<version>&platform=<platform>"; with an
// empty platform no platform key is written.
RequestUrl FaceUrl(int service, const char* path, int version, const char* platform = "pc");
// base + path + "?token=<token>", the keys of the request following.
RequestUrl TokenUrl(int service, const char* path);

// Reads the envelope into `result` (zeroed first): "msg" copied when
// `copyMessage`, the mapped code (a JSON int or a decimal text); a service
// code other than 0 is written as "<tag> parse error, code=%d
// achReserved=%s", an answer that is no JSON object as "<tag> Parse
// Failed!" with code 2. True when the service's code is 0.
bool ReadFaceAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root,
                    bool copyMessage = true);

// A member read as text: a number gives its decimal text, anything else
// that is no text an empty one.
std::string Text(const Json::Value& object, const char* key);
// A member read as a number: a decimal text (its low 32 bits) or a JSON
// integer; 0 otherwise.
int32_t Number(const Json::Value& object, const char* key);
// True when the member is present and not null.
bool Has(const Json::Value& object, const char* key);
// The elements of `array` to read, 0 for anything that is no array.
Json::ArrayIndex Count(const Json::Value& array);

// The local calendar date of a moment written "%d-%d-%d" (2021-3-5), and
// the same followed by " 00:00:00" or " 23:59:59".
std::string DayStart(int64_t seconds);
std::string DayEnd(int64_t seconds);

// The text of a parameter block, empty without one.
std::string BlockText(const void* block);
// Writes "<tag> the request carries no complete parameter record; not
// sent" and answers `msgId` with code 1 and no extra record.
void RefuseIncomplete(CFaceListInterface& self, const char* tag, int msgId, int32_t echo = 0);

// Notifies a result with an optional extra record.
void Notify(CFaceListInterface& self, int msgId, SdkResult& result, const void* extra = nullptr, size_t extraSize = 0);
// Notifies a result with a text as its extra record (size: length + 1).
void NotifyText(CFaceListInterface& self, int msgId, SdkResult& result, const std::string& text);
// Notifies a record as the data record, without a result header.
template <typename Record>
void NotifyItem(CFaceListInterface& self, int msgId, const Record& record) {
  self.Notify(msgId, const_cast<Record*>(&record), nullptr, static_cast<int>(sizeof(Record)), 0);
}

}  // namespace facesteps
