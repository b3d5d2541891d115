#pragma once
// What the licence-plate handlers share beyond the request steps of
// web_request.h: the family's calls, the reading of the answer's envelope,
// and the "data" array that a list answer must carry.
#include <json/json.h>

#include <cstdint>
#include <string>

#include "apigate/sdk_result.h"
#include "core/interface_classes.h"
#include "requests/web_request.h"

inline constexpr int kServiceCheliu = 11;
// The log line of a request is written only below this length.
inline constexpr size_t kCheliuLogLimit = 2000;

// A GET of the family; `logRequest` false writes no information line.
WebCall CheliuGet(const char* tag, const RequestUrl& url, bool logRequest = true);
// A POST of the family, logged only below kCheliuLogLimit.
WebCall CheliuPost(const char* tag, const RequestUrl& url, std::string body);

// Reads the envelope into `result` (zeroed first); true for code 0.
bool ReadCheliuAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root);
// The "data" array of a successful answer. A missing or null "data" (or one
// that is no array) is not a success: the result becomes 3 and null is
// returned.
const Json::Value* CheliuDataArray(const Json::Value& root, SdkResult& result);
// The same for the car-park and plate-camera lists, where a missing or null
// "data" is an empty list with the answer's code; only a "data" of another
// kind is no success (3, null).
const Json::Value* CheliuListOrEmpty(const Json::Value& root, SdkResult& result);

// The int of a block; 0 without one.
inline int IntOf(const void* block) { return block != nullptr ? *static_cast<const int32_t*>(block) : 0; }

void NotifyCheliu(CCarLicenseInterface& self, int msgId, SdkResult& result, void* extra = nullptr,
                  int extraSize = 0);
template <typename Record>
void NotifyCheliuItem(CCarLicenseInterface& self, int msgId, Record& record) {
  self.Notify(msgId, &record, nullptr, sizeof(Record), 0);
}
