#pragma once
// Steps the device-group handlers share on top of web_request.h: every URL
// is the "base" service + path + token, "av=1" and "platform=pc"; requests
// log their tag and URL (token masked) and, for some, the posted body.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "apigate/sdk_result.h"
#include "core/interface_classes.h"
#include "requests/web_request.h"

namespace groupsteps {

RequestUrl GroupUrl(const char* path);

struct Send {
  const char* tag = "";
  std::string url;
  bool post = false;
  std::string body;
  // The body follows the URL line as a line of its own when shorter than
  // this; 0 never logs it.
  size_t bodyLineLimit = 0;
  // Writes tag + "Request to send timeout, ..." when the transfer fails.
  bool logFailure = true;
};

// True when an answer arrived in `answer`.
bool SendGroupRequest(const Send& send, std::string& answer);

// The int32 of a parameter block; `fallback` for an absent or short block.
int32_t BlockInt(const void* block, int32_t fallback = 0);

inline void NotifyResult(CDeviceGroupInterface& self, int msgId, SdkResult& result) {
  self.Notify(msgId, &result, nullptr, sizeof(result), 0);
}

// What became of a change sent with SendChange.
enum class ChangeOutcome { NotSent, Refused, Agreed };

// Sends `send` and reads its answer into `result` and `root`; code 1 in
// `result` when it could not be sent.
ChangeOutcome SendChange(const Send& send, const char* parserTag, SdkResult& result, Json::Value& root);

// Sends the delete of group `groupId` and reports the service's code; nExtra
// carries the id unless the answer could not be read, so the host removes
// the group of this id once the service agreed.
void RunGroupDelete(CDeviceGroupInterface& self, const Send& send, const char* parserTag, int msgId, int32_t groupId);

// Reports code 1 for a request whose block could not be read.
inline void NotifyNotSent(CDeviceGroupInterface& self, int msgId) {
  SdkResult result{};
  MarkTransportFailure(result);
  NotifyResult(self, msgId, result);
}

}  // namespace groupsteps
