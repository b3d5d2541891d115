// The tour configuration: the grid of the tour and the group each window
// runs. The window map travels as a JSON object of window number to group
// id, both as texts.
#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "apigate/device_group_records.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/device_groups/device_group_handlers.h"
#include "requests/device_groups/device_group_steps.h"

namespace {

// The set request's line is written only when shorter than this.
constexpr size_t kSetLineLimit = 1000;

// Limits a window count to kPollConfigWindows, so that the index window - 1 stays within win_map.
// Low values are not raised: with zero or a negative count the loops below simply run no times.
int32_t MappedWindows(int32_t windows) { return std::min(windows, kPollConfigWindows); }

// Windows count from 1 in the JSON and from 0 in win_map. With win_nums 4 and a map of
// {"1":"7","3":"9"}, win_map[0] becomes 7, win_map[2] becomes 9, the other entries stay 0 and
// map_count ends at 2.
SdkPollConfigInfo ReadConfig(const Json::Value& data) {
  SdkPollConfigInfo config{};
  config.win_nums = MappedWindows(TextNumber(Member(data, "win_nums")));
  config.win_width = TextNumber(Member(data, "win_width"));
  config.win_height = TextNumber(Member(data, "win_height"));
  const Json::Value& map = Member(data, "win_map");
  if (!map.isObject() || map.empty()) return config;
  for (int32_t window = 1; window <= config.win_nums; ++window) {
    const Json::Value& group = Member(map, std::to_string(window).c_str());
    if (group.isNull()) continue;
    config.win_map[window - 1] = TextNumber(group);
    // A group id of 0 means the window runs no group, so it is stored but not counted.
    if (config.win_map[window - 1] != 0) ++config.map_count;
  }
  return config;
}

// Writes each window up to the limit, those with group 0 included: two windows with groups 7 and 0
// give {"1":"7","2":"0"}, and no windows give "{}". The count is limited again here because this
// config comes from the host's block, not from ReadConfig.
std::string WindowMap(const SdkPollConfigInfo& config) {
  std::string map = "{";
  for (int32_t window = 1; window <= MappedWindows(config.win_nums); ++window) {
    if (window > 1) map += ",";
    map += "\"" + std::to_string(window) + "\":\"" + std::to_string(config.win_map[window - 1]) + "\"";
  }
  return map + "}";
}

std::string SetBody(const SdkPollConfigInfo& config) {
  FormBody body;
  body.Key("win_nums", config.win_nums)
      .Key("win_width", config.win_width)
      .Key("win_height", config.win_height)
      .RawKey("win_map", WindowMap(config));
  return body.Text();
}

}  // namespace

void OnGetPollConfigReq(CDeviceGroupInterface& self, void*, void*) {
  groupsteps::Send send;
  send.tag = "[OnGetPollConfigReq]";
  send.url = groupsteps::GroupUrl("/Round/get_round_config").Text();
  std::string answer;
  SdkResult result{};
  if (!groupsteps::SendGroupRequest(send, answer)) {
    MarkTransportFailure(result);
    groupsteps::NotifyResult(self, SDKMSG_GET_POLL_CONFIG, result);
    return;
  }
  // Stays all zero when the answer is not accepted. The host then gets the error code together
  // with an empty configuration, whereas a failed transfer above reports the result alone.
  SdkPollConfigInfo config{};
  Json::Value root;
  if (ReadAnswer("[ParseGetPollConfigResponse]", answer, result, root, ServiceErrorLine::Comma)) {
    config = ReadConfig(Member(root, "data"));
  }
  self.Notify(SDKMSG_GET_POLL_CONFIG, &result, &config, sizeof(result), sizeof(config));
}

void OnSetPollConfigReq(CDeviceGroupInterface& self, void* param1, void*) {
  SdkPollConfigInfo config{};
  // The size must match exactly before the copy, as a shorter block would be read past its end.
  if (param1 != nullptr && ParamBlockSize(param1) == sizeof(config)) std::memcpy(&config, param1, sizeof(config));
  const char* tag = "[OnSetPollConfigReq]";
  const std::string url = groupsteps::GroupUrl("/Round/set_round_config").Text();
  const std::string body = SetBody(config);
  // Masking affects this log text only; the call below posts the unmasked url and body.
  const std::string line = MaskCredentials(url) + " [post]=" + MaskCredentials(body);
  if (std::strlen(tag) + line.size() < kSetLineLimit) WEB_LOG_INFO("%s%s", tag, line.c_str());
  WebCall call = WebCall::Post(tag, url, body);
  // The request's line was handled above with its own length limit, so the sender must not log it
  // a second time.
  call.logRequest = false;
  std::string answer;
  SdkResult result{};
  if (SendRequest(call, answer)) {
    Json::Value root;
    ReadAnswer("[ParseSetPollConfigResponse]", answer, result, root, ServiceErrorLine::Comma);
    // Only the code is kept from what ReadAnswer wrote; the other fields of the result are reset
    // before it goes to the host. The return value is not needed, since the code tells success
    // from refusal.
    const int32_t code = result.nCode;
    result = SdkResult{};
    result.nCode = code;
  } else {
    MarkTransportFailure(result);
  }
  // The configuration goes back with the result on success and failure alike, so the host sees
  // which settings the code refers to.
  self.Notify(SDKMSG_SET_POLL_CONFIG, &result, &config, sizeof(result), sizeof(config));
}
