// Play tokens and stream limits: the token of a channel (with the viewing
// check when the business watches its stream count), the batch check of
// channels and the open-stream limit of a store.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/stores/webinterface_stores.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "requests/webinterface_store_steps.h"
#include "vexor/base/text.h"

namespace {

// Token-only, seek and restart plays skip the viewing check in OnGetDeviceTokenReq; live and other
// mode values go through it.
constexpr int kModeTokenOnly = 0;
constexpr int kModeLive = 1;
constexpr int kModeSeek = 2;
// A restart is reported back as kModeLive, so the receiver of the token result does not see this
// value in nExtra.
constexpr int kModeRestart = 6;
// The rate that selects the sub stream.
constexpr int32_t kSubStreamRate = 700;
// With a play time set, this source makes CheckedChannel try the live ids before the playback ids.
constexpr int32_t kRecordSourcePreferLive = 2;
// Both stream numbers are indexes into the table of StreamTypeText, so the two have to change
// together.
constexpr int32_t kStreamMaster = 0;
constexpr int32_t kStreamSub = 1;
// The token result of a channel the viewing check refuses.
constexpr int32_t kCodeViewingRefused = 120;
constexpr size_t kLongLogLine = 2000;

// Maps a stream type to the word the batch check expects. The double modulo folds values outside
// the table back into it, negative ones too: 4 gives 1, "sub", and -1 gives -1 + 3 = 2,
// "playback".
const char* StreamTypeText(int32_t streamType) {
  static const char* const kTypes[] = {"master", "sub", "playback"};
  const int32_t index = ((streamType % 3) + 3) % 3;
  return kTypes[index];
}

bool Empty(const char* field) { return field[0] == '\0'; }

// Builds a fresh token and stores it in the request even when the answer is refused or unreadable.
// A failed answer therefore leaves only the device id and serial there, and no token from an
// earlier play survives.
int ParseGetDeviceTokenResponse(PlayRequest& request, const std::string& answer) {
  DeviceTokenInfo token{};
  token.nDeviceAutoId = request.stChannel.nDeviceAutoId;
  // The length comes from the token's field, so the channel's serial field must be at least as
  // long.
  std::memcpy(token.achSerial, request.stChannel.achSerial, sizeof(token.achSerial));
  SdkResult result{};
  Json::Value root;
  if (ReadAnswer("[ParseGetDeviceTokenResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    const Json::Value& live = Member(data, "live");
    token.nLiveChannelId = TextNumber(Member(live, "channel_id"));
    CopyJsonText(Member(live, "device_token"), token.achLiveToken);
    CopyJsonText(Member(live, "device_id"), token.achLiveDeviceId);
    const Json::Value& rates = Member(live, "rate");
    if (rates.isArray()) {
      for (const Json::Value& rate : rates) {
        // Rates beyond the array's capacity are dropped; nRateCount never passes kMaxPlayRates
        // here.
        if (token.nRateCount == kMaxPlayRates) break;
        token.nRates[token.nRateCount++] = TextNumber(rate);
      }
    }
    const Json::Value& cloud = Member(live, "cloud");
    const int64_t serverTime = CWebInterface::JsonToInt64(Member(cloud, "server_time"));
    const int64_t endTime = CWebInterface::JsonToInt64(Member(cloud, "end_time"));
    // The cloud window ends at the earlier of the two times and reaches back one cycle. With
    // server_time 1000, end_time 900 and cycle 300 it is 600 to 900; with end_time 2000 it is 700
    // to 1000.
    token.llCloudEnd = std::min(serverTime, endTime);
    token.llCloudStart = token.llCloudEnd - CWebInterface::JsonToInt64(Member(cloud, "cycle"));
    const Json::Value& playback = Member(data, "playback");
    // Without a filled playback object these fields stay zero. CheckedChannel reads the empty
    // playback device id as "no playback source" and falls back to the live channel.
    if (playback.isObject() && !playback.empty()) {
      token.nPlaybackDeviceAutoId = TextNumber(Member(playback, "device_auto_id"));
      token.nPlaybackChannelId = TextNumber(Member(playback, "channel_id"));
      CopyJsonText(Member(playback, "device_token"), token.achPlaybackToken);
      CopyJsonText(Member(playback, "device_id"), token.achPlaybackDeviceId);
    }
    CopyJsonText(Member(data, "customer"), token.achCustomer);
  }
  request.stToken = token;
  return result.nCode;
}

// The channel the viewing check asks about for this play.
int32_t CheckedChannel(const PlayRequest& request) {
  const DeviceTokenInfo& token = request.stToken;
  // A GB28181 device is checked under the channel id of the request itself; the ids in the token
  // are not consulted.
  if (request.stChannel.nDeviceTypeId == kGb28181DeviceTypeId) return request.stChannel.nChannelId;
  if (request.llPlayTime != 0 && request.nRecordSource == kRecordSourcePreferLive) {
    return !Empty(token.achLiveDeviceId) ? token.nLiveChannelId : token.nPlaybackChannelId;
  }
  // Other recorded plays use the reverse order: the playback channel if the token names a playback
  // device, otherwise the live one.
  if (request.llPlayTime != 0) {
    return !Empty(token.achPlaybackDeviceId) ? token.nPlaybackChannelId : token.nLiveChannelId;
  }
  return token.nLiveChannelId;
}

// Writes the service's verdict into the caller's items in place. Items the answer does not mention
// keep their nIsOpened, so the caller has to preset it.
int ParseCheckDeviceLimitResponse(SdkDeviceLimitItem* items, int count, const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer("[ParseCheckDeviceLimitResponse]", answer, result, root)) return result.nCode;
  const Json::Value& answered = Member(Member(root, "data"), "items");
  if (!answered.isArray()) return result.nCode;
  for (const Json::Value& item : answered) {
    const int32_t device = TextNumber(Member(item, "device_auto_id"));
    const int32_t channel = TextNumber(Member(item, "channel_id"));
    for (int i = 0; i < count; ++i) {
      // Both ids must match, since a batch may hold several channels of one device. If a pair
      // occurs twice in the batch, the first entry takes the value.
      if (items[i].nDeviceAutoId == device && items[i].nChannelId == channel) {
        items[i].nIsOpened = TextNumber(Member(item, "is_opened"));
        break;
      }
    }
  }
  return result.nCode;
}


// 0 when the store has more streams open than allowed (exceed set), 2 when
// it is within its limit or the answer gives no figures.
int ParseCheckStoreLimitResponse(const std::string& answer, int32_t* exceed) {
  *exceed = 0;
  SdkResult result{};
  Json::Value root;
  // A refused or unreadable answer returns its own code, with exceed already set to 0.
  if (!ReadAnswer("[ParseCheckStoreLimitResponse]", answer, result, root)) return result.nCode;
  const Json::Value& items = Member(Member(root, "data"), "items");
  if (!items.isArray() || items.empty()) {
    // Answered as a store within its allowance; the line tells the two apart.
    WEB_LOG_INFO("[ParseCheckStoreLimitResponse] the answer gives no figures, code=%d", kSdkCodeUnparsableAnswer);
    return kSdkCodeUnparsableAnswer;
  }
  const Json::Value& first = items[0];
  const int32_t effective = TextNumber(Member(first, "is_effective"));
  const int32_t allowed = TextNumber(Member(first, "allowed_opened_count"));
  const int32_t real = TextNumber(Member(first, "real_opened_count"));
  // The comparison is strict: with 10 allowed, 13 open streams give an excess of 3 and code 0,
  // while exactly 10 is still within the limit. A limit that is not in effect is ignored whatever
  // the counts say.
  if (effective != 0 && real > allowed) {
    *exceed = real - allowed;
    return 0;
  }
  return kSdkCodeUnparsableAnswer;
}

}  // namespace

// Sends the batch check and waits for its answer, so callers can read nIsOpened as soon as it
// returns. After a failed transfer the items are unchanged.
int RunDeviceLimitCheck(SdkDeviceLimitItem* items, int count) {
  static constexpr char kTag[] = "[OnCheckDeviceLimitReq]";
  std::string url;
  std::string body;
  BuildChannelBatchCheckUrl(items, count, &url, &body);
  WebCall call = WebCall::Post(kTag, url, body);
  call.logLimit = kLongLogLine;
  std::string answer;
  if (!SendRequest(call, answer)) return kSdkCodeTransportFailed;
  return ParseCheckDeviceLimitResponse(items, count, answer);
}

// Picks the listed rate closest to the requested one. The search starts with the requested value
// as the distance to beat: for 700 with rates 500 and 800, distances 200 and 100 lead to 800. For
// 100 with only 500 listed, 400 does not beat 100 and the answer stays 100. A request of 0 returns
// 0, and on a tie the earlier rate wins.
int32_t NearestPlayRate(const PlayRequest* request) {
  const int32_t requested = request->stChannel.nUploadRate;
  if (request->stChannel.nDeviceTypeId == kGb28181DeviceTypeId) return requested;
  int32_t answer = requested;
  uint32_t best = static_cast<uint32_t>(requested);
  // The count is clamped because the request may come from a caller's block, and an index past the
  // array must not be read.
  const int32_t count = std::min(std::max(request->stToken.nRateCount, 0), kMaxPlayRates);
  for (int32_t i = 0; i < count && best != 0; ++i) {
    const int32_t rate = request->stToken.nRates[i];
    // The difference is taken in 64 bits, as two 32-bit rates of opposite sign could overflow an
    // int.
    const uint32_t distance = static_cast<uint32_t>(std::llabs(static_cast<int64_t>(requested) - rate));
    if (best > distance) {
      answer = rate;
      best = distance;
    }
  }
  return answer;
}

// Null items leave url and body untouched; a count of 0 gives an empty list, "devices=[]".
void BuildChannelBatchCheckUrl(const SdkDeviceLimitItem* items, int count, std::string* url, std::string* body) {
  if (items == nullptr) return;
  RequestUrl address(kServiceStandard, "/device/channel/batch_check");
  address.Standard(1);
  *url = address.Text();
  std::string list = "devices=[";
  // The longest entry, with a comma, two 11-character ids and "playback", takes 78 characters, so
  // it fits. Check this again when a field is added.
  char entry[160];
  for (int i = 0; i < count; ++i) {
    std::snprintf(entry, sizeof(entry), "%s{\"device_auto_id\":\"%d\",\"channel_id\":\"%d\",\"type\":\"%s\"}",
                  i == 0 ? "" : ",", items[i].nDeviceAutoId, items[i].nChannelId, StreamTypeText(items[i].nStreamType));
    list += entry;
  }
  *body = list + "]";
}

// Fetches the token, runs the viewing check where it applies and sends one notification, on
// failure as well as on success. A null param1 is treated as a zeroed request; param2 carries the
// play mode.
void OnGetDeviceTokenReq(CWebInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnGetDeviceTokenReq]";
  PlayRequest request{};
  if (param1 != nullptr) std::memcpy(&request, param1, sizeof(request));
  request.nSeq = self.Sequence();
  const int mode = storesteps::BlockInt(param2);
  SdkResult result{};
  RequestUrl url(kServiceBase, "/play/play_token");
  url.Token()
      .RawKey("av", "1.1")
      .Key("device_auto_id", request.stChannel.nDeviceAutoId)
      .Key("channel_id", request.stChannel.nChannelId)
      .Key("platform", "pc");
  std::string answer;
  if (!SendRequest(WebCall::Get(kTag, url.Text()), answer)) {
    MarkTransportFailure(result);
  } else {
    result.nCode = ParseGetDeviceTokenResponse(request, answer);
    CMainManager* manager = CMainManager::GetInstance();
    const bool checked = manager != nullptr && manager->GetWidgetFlag() != 0;
    if (result.nCode == 0 && checked && mode != kModeTokenOnly && mode != kModeSeek && mode != kModeRestart) {
      SdkDeviceLimitItem item{};
      item.nDeviceAutoId = request.stChannel.nDeviceAutoId;
      // Both this and the rate choice below read stToken, so they must come after the token answer
      // has been parsed.
      item.nChannelId = CheckedChannel(request);
      item.nStreamType = NearestPlayRate(&request) == kSubStreamRate ? kStreamSub : kStreamMaster;
      // Preset to open, because the parser writes this field only when the answer lists this
      // device and channel.
      item.nIsOpened = 1;
      // Only a refusal the service gave turns the token down: a check that
      // cannot be sent or read leaves the channel open and the token stands.
      RunDeviceLimitCheck(&item, 1);
      // Only the code changes: the token already stored in the request still goes out with the
      // notification.
      if (item.nIsOpened == 0) result.nCode = kCodeViewingRefused;
    }
  }
  result.nExtra = mode == kModeRestart ? kModeLive : mode;
  WEB_LOG_INFO("[OnGetDeviceTokenReq exit]");
  self.Notify(SDKMSG_GET_DEVICE_TOKEN, &result, &request, sizeof(result), sizeof(request));
}

// param1 must point to at least as many items as param2 states, because the verdicts are written
// straight into that array. A null array or a count below 1 ends without a request or
// notification.
void OnCheckDeviceLimitReq(CWebInterface& self, void* param1, void* param2) {
  const int count = storesteps::BlockInt(param2);
  if (param1 == nullptr || count <= 0) return;
  auto* items = static_cast<SdkDeviceLimitItem*>(param1);
  SdkResult result{};
  result.nCode = RunDeviceLimitCheck(items, count);
  result.nExtra = count;
  // A check of one channel is the play-token request's own step, which
  // reads its outcome: only a batch is reported.
  if (count > 1) {
    self.Notify(SDKMSG_GET_DEVICE_TOKEN2, &result, items, sizeof(result),
                static_cast<int>(sizeof(SdkDeviceLimitItem)) * count);
  }
}

void OnCheckStoreLimitReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnCheckStoreLimitReq]";
  SdkStoreLimitParam param{};
  if (param1 != nullptr) std::memcpy(&param, param1, sizeof(param));
  SdkResult result{};
  int32_t exceed = 0;
  RequestUrl url(kServiceStandard, "/device/channel/limit/all");
  url.Standard(1);
  FormBody body;
  body.Key("store_ids", static_cast<int64_t>(param.nStoreId));
  WebCall call = WebCall::Post(kTag, url.Text(), body.Text());
  call.logLimit = kLongLogLine;
  std::string answer;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else {
    result.nCode = ParseCheckStoreLimitResponse(answer, &exceed);
  }
  // Set on both paths, so a count left in the caller's block is replaced by 0 when the transfer
  // fails.
  param.nExceedCount = exceed;
  self.Notify(SDKMSG_CHECK_STORE_LIMIT, &result, &param, sizeof(result), sizeof(param));
}
