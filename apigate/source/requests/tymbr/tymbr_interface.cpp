// Request group 14, CTymbrInterface: the in-store listening audio
// recordings of a time range and the bindings of a store's cameras to its
// audio devices, from the standard service.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "apigate/tymbr_api.h"
#include "core/interface_classes.h"
#include "core/request_codes.h"
#include "core/text_helpers.h"
#include "requests/answer_reader.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

// An entry's start_time text is read with this pattern as local time by LocalTimeFromText.
constexpr char kTymbrStartPattern[] = "%d-%d-%d %d:%d:%d";
constexpr size_t kTymbrLogLimit = 1000;

// True means the answer parsed and its code is 0, so the caller may read data from root. Otherwise
// result holds what ReadEnvelope put there, and the handlers still send it with an empty list.
bool ReadTymbrAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root) {
  AnswerRules rules;
  rules.line = ServiceErrorLine::Comma;
  rules.copyMessage = false;
  const AnswerEnvelope envelope = ReadEnvelope(rules, parserTag, answer, &result, root);
  return envelope.parsed && result.nCode == 0;
}

// Replaces anything but an array by an empty one, because iterating a JsonCpp object would walk
// its members as if they were entries. The reference may point into the parsed answer, which must
// outlive the loop.
const Json::Value& TymbrList(const Json::Value& list) {
  static const Json::Value kEmpty(Json::arrayValue);
  return list.isArray() ? list : kEmpty;
}

// The entries of an audio list answer; an entry without a play address is
// dropped.
std::vector<SdkTymbrAudioItem> ReadAudioItems(const SdkTymbrAudioListParam& query, const Json::Value& root) {
  std::vector<SdkTymbrAudioItem> items;
  for (const Json::Value& entry : TymbrList(Member(Member(root, "data"), "list"))) {
    if (entry.isNull()) continue;
    SdkTymbrAudioItem item{};
    CopyJsonText(Member(entry, "url"), item.url);
    if (item.url[0] == '\0') continue;
    CopyJsonText(Member(entry, "id"), item.id);
    CopyJsonText(Member(entry, "alias"), item.alias);
    // Each item repeats the query's key, so the host can tell which query an item belongs to; the
    // length is taken within the field's size.
    vexbase::CopyToField(std::string(query.achQueryKey, vexbase::FieldLength(query.achQueryKey, sizeof(query.achQueryKey))),
                         item.achQueryKey, sizeof(item.achQueryKey));
    const Json::Value& start = Member(entry, "start_time");
    const int64_t begin = LocalTimeFromText(start.isString() ? start.asString() : std::string(), kTymbrStartPattern);
    const Json::Value& duration = Member(entry, "duration");
    // A text duration keeps its leading whole number and a JSON number counts if it is whole:
    // "12.5" gives 12, while the number 12.5 gives 0. With 60 seconds, a start of 1700000000 ends
    // at 1700000060.
    const int64_t seconds = duration.isString() ? std::strtoll(duration.asCString(), nullptr, 10)
                                                : (duration.isIntegral() ? CWebInterface::JsonToInt64(duration) : 0);
    item.start_time = static_cast<int32_t>(begin);
    // The field keeps the low 32 bits of the end; the sum is taken without
    // a sign, so a duration near the 64-bit limit cannot overflow it.
    item.end_time = static_cast<int32_t>(static_cast<uint64_t>(begin) + static_cast<uint64_t>(seconds));
    item.file_size = TextNumber(Member(entry, "file_size"));
    CopyJsonText(Member(entry, "audio_device_sn"), item.audio_device_sn);
    items.push_back(item);
  }
  return items;
}

void OnAudioListReq(CTymbrInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnAudioListReq]";
  SdkTymbrAudioListParam query{};
  // The whole struct is copied, so param1 must point to a full SdkTymbrAudioListParam. A null
  // param1 leaves zeros, and the zero or empty fields below add no key to the request.
  if (param1 != nullptr) std::memcpy(&query, param1, sizeof(query));
  RequestUrl url(kServiceStandard, "/intel_listen/audio/audio_video_list");
  url.Standard(1);
  if (query.start_time != 0) url.Key("start_time", query.start_time);
  if (query.end_time != 0) url.Key("end_time", query.end_time);
  const std::string bindSn(query.bind_sn, vexbase::FieldLength(query.bind_sn, sizeof(query.bind_sn)));
  if (!bindSn.empty()) url.Key("bind_sn", bindSn);
  if (query.channel_id != 0) url.Key("channel_id", query.channel_id);
  WebCall call = WebCall::Get(kTag, url.Text());
  call.failureLine = SendFailureLine::TimeoutSpaced;
  SdkResult result{};
  std::vector<SdkTymbrAudioItem> items;
  std::string answer;
  if (SendOrMarkFailure(call, answer, result)) {
    Json::Value root;
    if (ReadTymbrAnswer("[ParseAudioListResponse]", answer, result, root)) items = ReadAudioItems(query, root);
  }
  // Items go out before the list result, which therefore closes the sequence. That result is sent
  // after a failure too, with no items before it, and hands the query back as its second block.
  for (SdkTymbrAudioItem& item : items) self.Notify(SDKMSG_TYMBR_AUDIO_ITEM, &item, nullptr, sizeof(item), 0);
  self.Notify(SDKMSG_TYMBR_AUDIO_LIST, &result, &query, sizeof(result), sizeof(query));
}

void OnBindListReq(CTymbrInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnBindListReq]";
  int32_t value = 0;
  // param2 points to a 32-bit number that comes back in nExtra, 0 when it is null; param1 is the
  // store id as zero-terminated text.
  if (param2 != nullptr) std::memcpy(&value, param2, sizeof(value));
  RequestUrl url(kServiceStandard, "/intel_listen/device/video_bluetooth_list");
  url.Standard(1);
  FormBody body;
  if (param1 != nullptr) body.Key("store_id", static_cast<const char*>(param1));
  WebCall call = WebCall::Post(kTag, url.Text(), body.Text());
  call.failureLine = SendFailureLine::TimeoutSpaced;
  // SendRequestResult drops the request line from the log when tag and line reach this length
  // together. The tag has 15 characters, so a line of up to 984 is written.
  call.logLimit = kTymbrLogLimit;
  SdkResult result{};
  std::vector<SdkTymbrBindItem> items;
  std::string answer;
  if (SendOrMarkFailure(call, answer, result)) {
    Json::Value root;
    if (ReadTymbrAnswer("[ParseBindListResponse]", answer, result, root)) {
      for (const Json::Value& entry : TymbrList(Member(root, "data"))) {
        if (entry.isNull()) continue;
        SdkTymbrBindItem item{};
        CopyJsonText(Member(entry, "sn"), item.sn);
        CopyJsonText(Member(entry, "device_id"), item.device_id);
        item.channel_id = TextNumber(Member(entry, "channel_id"));
        item.store_id = TextNumber(Member(entry, "store_id"));
        items.push_back(item);
      }
    }
  }
  // Set after the send, because MarkTransportFailure zeroes the whole result and would wipe a
  // value stored earlier.
  result.nExtra = value;
  for (SdkTymbrBindItem& item : items) self.Notify(SDKMSG_BIND_LIST_ITEM, &item, nullptr, sizeof(item), 0);
  self.Notify(SDKMSG_TYMBR_BIND_LIST, &result, nullptr, sizeof(result), 0);
}

constexpr CommandRow<CTymbrInterface> kTymbrCommands[] = {
    {tymbrcmd::kAudioList, &OnAudioListReq, SDKMSG_TYMBR_AUDIO_LIST},
    {tymbrcmd::kBindList, &OnBindListReq, SDKMSG_TYMBR_BIND_LIST},
};

}  // namespace

// Returns 1 even for a code without a row, as the outcome of RunCommandRow is dropped here;
// CWebInterface::Dispatch returns 0 in that case.
int CTymbrInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kTymbrCommands, command, *this, param1, param2);
  return 1;
}

int CTymbrInterface::FailureResultId(int command) const { return FailureResultIdOf(kTymbrCommands, command); }
