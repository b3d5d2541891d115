/*
 * Holds the steps that device-group handlers share: building an address, sending, reading the
 * answer and notifying. SendChange wraps SendGroupRequest and tells an unsent request from a
 * refused one, and RunGroupDelete builds on it to report a deletion.
 */
#include "requests/device_groups/device_group_steps.h"

#include <json/json.h>

#include <cstring>

#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"

namespace groupsteps {

RequestUrl GroupUrl(const char* path) {
  RequestUrl url(kServiceBase, path);
  url.Standard(1);
  return url;
}

bool SendGroupRequest(const Send& send, std::string& answer) {
  LogRequestLine(send.tag, send.url);
  // A body as long as the limit or longer is not logged at all, so a limit of 0 turns the line
  // off.
  if (send.post && send.body.size() < send.bodyLineLimit) {
    WEB_LOG_INFO("%s", MaskCredentials(send.body).c_str());
  }
  WebCall call = send.post ? WebCall::Post(send.tag, send.url, send.body) : WebCall::Get(send.tag, send.url);
  // The request was already logged above; leaving this on would log it again.
  call.logRequest = false;
  call.failureLine = send.logFailure ? SendFailureLine::Timeout : SendFailureLine::None;
  return SendRequest(call, answer);
}

ChangeOutcome SendChange(const Send& send, const char* parserTag, SdkResult& result, Json::Value& root) {
  std::string answer;
  if (!SendGroupRequest(send, answer)) {
    MarkTransportFailure(result);
    return ChangeOutcome::NotSent;
  }
  return ReadAnswer(parserTag, answer, result, root, ServiceErrorLine::Comma) ? ChangeOutcome::Agreed
                                                                                : ChangeOutcome::Refused;
}

void RunGroupDelete(CDeviceGroupInterface& self, const Send& send, const char* parserTag, int msgId, int32_t groupId) {
  SdkResult result{};
  Json::Value root;
  // The group id is left out only when an answer arrived but could not be parsed; a refusal and an
  // unsent request both carry it.
  if (SendChange(send, parserTag, result, root) == ChangeOutcome::NotSent || result.nCode != kSdkCodeUnparsableAnswer) {
    result.nExtra = groupId;
  }
  NotifyResult(self, msgId, result);
}

int32_t BlockInt(const void* block, int32_t fallback) {
  // Longer blocks are accepted, and only their first four bytes count.
  if (block == nullptr || ParamBlockSize(block) < sizeof(int32_t)) return fallback;
  int32_t value = 0;
  std::memcpy(&value, block, sizeof(value));
  return value;
}

}  // namespace groupsteps
