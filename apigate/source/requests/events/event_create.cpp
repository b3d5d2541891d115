// An event with up to three pictures (1999): the upload configuration, the
// pictures uploaded to the cloud storage in slot order, then the event
// posted. The new event's id goes into the caller's alarm deal, which is
// every answer's extra.
#include <cstring>
#include <string>
#include <vector>

#include "apigate/event_records.h"
#include "core/interface_classes.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/events/event_commands.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

// The only event type for which EventBody sends a trade_id.
constexpr int32_t kTradeEventType = 12;

// The request's event with its id lists: the record's own ids up to 20,
// else the array posted after the record (users first, then concerns).
struct PostedEvent {
  SdkEventInfo event{};
  std::vector<int32_t> users;
  std::vector<int32_t> concerns;
};

// Takes one id list and, when it came from behind the record, moves follower past it. That is how
// the second call finds the concerns after the users; with inline users follower stays put and the
// concerns begin right after the record.
std::vector<int32_t> IdList(uint32_t count, const int32_t* inlineIds, const uint8_t*& follower,
                            const uint8_t* end) {
  // The limit itself still counts as inline: 20 ids come from the record, while 21 are read from
  // behind it and need 21 * 4 = 84 bytes.
  if (count <= kEventInlineIds) return std::vector<int32_t>(inlineIds, inlineIds + count);
  const size_t bytes = size_t{count} * sizeof(int32_t);
  // Compares against the bytes left in the block before allocating or copying, so a count larger
  // than the posted data gives an empty list and not a read past the end.
  if (static_cast<size_t>(end - follower) < bytes) return {};
  std::vector<int32_t> ids(count);
  std::memcpy(ids.data(), follower, bytes);
  follower += bytes;
  return ids;
}

PostedEvent ReadPostedEvent(const void* block) {
  PostedEvent posted;
  const size_t size = ParamBlockSize(block);
  // A missing or short block yields a default event with empty lists, as no part of a partial
  // record is used.
  if (block == nullptr || size < sizeof(SdkEventInfo)) return posted;
  std::memcpy(&posted.event, block, sizeof(SdkEventInfo));
  const auto* bytes = static_cast<const uint8_t*>(block);
  const uint8_t* follower = bytes + sizeof(SdkEventInfo);
  posted.users = IdList(posted.event.user_count, posted.event.user_ids, follower, bytes + size);
  posted.concerns = IdList(posted.event.concern_count, posted.event.concern_ids, follower, bytes + size);
  // The pointers copied from the block are replaced by ones into our own vectors, or by null for
  // inline ids. They survive the return because moving a vector keeps its storage, but a copy of
  // PostedEvent would still point into the original's.
  posted.event.user_id_array = posted.event.user_count > kEventInlineIds ? posted.users.data() : nullptr;
  posted.event.concern_id_array = posted.event.concern_count > kEventInlineIds ? posted.concerns.data() : nullptr;
  return posted;
}

// Ids 3 and 7 give "3,7"; an empty list gives an empty text.
std::string JoinedIds(const std::vector<int32_t>& ids) {
  std::string text;
  for (const int32_t id : ids) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

// Needs a fetched upload configuration, since each url is built from its domain. With no used slot
// the result is "[]".
std::string EventPictureList(const SdkEventInfo& event, const EventUploadConfig& upload) {
  std::string list = "[";
  for (const SdkEventPicture& slot : event.pictures) {
    // A device id of 0 marks an unused slot. Skipping it does not end the loop, so a gap between
    // used slots is allowed.
    if (slot.device_auto_id == 0) continue;
    // The list already holds "[", so a length above 1 means an entry precedes this one. The slot
    // index would not do, because slots can be skipped.
    if (list.size() > 1) list += ',';
    list += OrderedJsonObject()
                .Text("url", upload.StoredAddress(vexbase::FieldText(slot.upload_name)))
                .Text("pic_id", "0")
                .Text("device_auto_id", std::to_string(slot.device_auto_id))
                .Text("channel_id", std::to_string(slot.channel_id))
                .Text("screenshot_time", EventTimeText(slot.screenshot_time))
                .Close();
  }
  return list + "]";
}

// Picks one of three score types. A set flag with a kind other than 2 or 3 sends type 1 without
// figures. The rest send both figures: -5 out of 10 gives type 2 with "10.00" and "-5.00", while 8
// out of 10 gives type 0.
std::string EventScoreObject(const SdkEventInfo& event) {
  if (event.score_flag != 0 && event.score_kind != 2 && event.score_kind != 3) {
    return OrderedJsonObject().Number("type", 1).Close();
  }
  return OrderedJsonObject()
      .Number("type", event.got_score < 0 ? 2 : 0)
      .Text("total", TwoDecimals(event.total_score))
      .Text("get_score", TwoDecimals(event.got_score))
      .Close();
}

// Every text goes out form-encoded, the JSON values whole: a blank, a
// quote or an ampersand in a name or a description stays inside its value.
std::string EventBody(const PostedEvent& posted, const EventUploadConfig& upload) {
  const SdkEventInfo& event = posted.event;
  FormBody body;
  body.Key("store_id", int64_t{event.store_id})
      .Key("property_ids", int64_t{event.property_id})
      .Key("pic_info", EventPictureList(event, upload))
      .Key("priority", int64_t{event.priority})
      .Key("event_type", int64_t{event.event_type});
  if (event.event_type == kTradeEventType) body.Key("trade_id", vexbase::FieldText(event.trade_id));
  body.Key("event_description", vexbase::FieldText(event.description)).Key("user_ids", JoinedIds(posted.users));
  // Left out entirely when there are no concerns, whereas user_ids is always sent, even if empty.
  if (event.concern_count != 0) body.Key("concern_ids", JoinedIds(posted.concerns));
  body.Key("template_id", int64_t{event.template_id}).Key("score", EventScoreObject(event));
  if (event.offline != 0) body.RawKey("offline_event", "1");
  return body.Text();
}

void ReadCreatedEvent(const std::string& answer, SdkResult& result, uint8_t* deal) {
  static constexpr char kParserTag[] = "[ParseCreateEventResponse]";
  AnswerRules rules;
  rules.copyMessage = false;  // the result's text stays empty
  rules.line = ServiceErrorLine::None;
  Json::Value root;
  // Fills result as well as root, so on an unusable answer the early return leaves the code for
  // the caller to report.
  const AnswerEnvelope envelope = ReadEnvelope(rules, kParserTag, answer, &result, root);
  if (!envelope.parsed) return;
  if (envelope.serviceCode != 0) {
    // Read from root because copyMessage is off and the result holds no text to log.
    const Json::Value& message = Member(root, "msg");
    WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", kParserTag, envelope.serviceCode,
                  message.isString() ? message.asCString() : "");
  }
  const Json::Value& data = Member(root, "data");
  // Without data the deal keeps the bytes the caller posted, including its event id field.
  if (data.isNull()) return;
  CopyJsonText(Member(data, "event_id"), reinterpret_cast<char*>(deal + kHumanAlarmDealEventIdOffset),
               kHumanAlarmDealEventIdBytes);
}

}  // namespace

void OnCreateEventReq(CEventInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnCreateEventReq]";
  uint8_t deal[kHumanAlarmDealBytes] = {};
  if (param1 != nullptr && ParamBlockSize(param1) >= sizeof(deal)) std::memcpy(deal, param1, sizeof(deal));
  const PostedEvent posted = ReadPostedEvent(param2);
  SdkResult result{};
  // Each path through the handler ends in exactly one call of this. It reads deal by reference, so
  // the last call sends the event id that ReadCreatedEvent has just written.
  const auto report = [&](int32_t code) {
    result.nCode = code;
    result.nExtra = posted.event.event_type;
    self.Notify(SDKMSG_CREATE_REPORT_EVENT, &result, deal, sizeof(result), sizeof(deal));
  };
  // Lives until the handler returns, because the uploads need it and EventBody later builds the
  // picture addresses from it.
  EventUploadConfig upload;
  if (!upload.Fetch(kTag)) return report(kSdkCodeTransportFailed);
  // The uploads come before the post, so an event is not created with pictures that failed to
  // reach the storage.
  if (!upload.UploadSlots(posted.event.pictures, kEventPictureSlots)) {
    WEB_LOG_ERROR("%s SendEventToUPYunReq error!", kTag);
    return report(kSdkCodeTransportFailed);
  }
  RequestUrl url(kServiceEvent, "/event/add");
  url.Standard(2);
  std::string answer;
  if (!SendRequest(WebCall::Post(kTag, url.Text(), EventBody(posted, upload)), answer)) {
    return report(kSdkCodeTransportFailed);
  }
  ReadCreatedEvent(answer, result, deal);
  report(result.nCode);
}
