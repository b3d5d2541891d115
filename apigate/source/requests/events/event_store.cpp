// A store event raised during an inspection (1981): the upload
// configuration, the pictures and videos uploaded, the event posted, and
// then the event linked to its inspection.
#include <json/json.h>

#include <string>

#include "apigate/event_records.h"
#include "apigate/result_ids.h"
#include "core/interface_classes.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/events/event_commands.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "uploads/upyun_proc.h"
#include "vexor/base/text.h"

namespace {

constexpr int32_t kKindWithTypeOnly = 6;

bool IsVideoAddress(const std::string& url) {
  if (url.size() < 4) return false;
  const std::string tail = vexbase::ToLowerAscii(url.substr(url.size() - 4));
  return tail == ".mp4" || tail == ".mov";
}

// Compact JSON with the members in key order and a closing line feed, as
// the service reads these values.
std::string KeyOrderedJson(const Json::Value& value) {
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  return Json::writeString(compact, value) + "\n";
}

Json::Value StorePictureEntry(const ExamPicture& picture) {
  Json::Value entry(Json::objectValue);
  const std::string url = vexbase::FieldText(picture.achUrl);
  if (picture.nPicId != 0) {
    entry["pic_id"] = std::to_string(picture.nPicId);
    if (IsVideoAddress(url)) {
      entry["video_url"] = url;
      entry["url"] = " ";
    }
  } else {
    entry["pic_id"] = std::to_string(picture.nPicNumber);
    entry["url"] = url;
  }
  entry["device_auto_id"] = std::to_string(picture.nDeviceAutoId);
  entry["channel_id"] = std::to_string(picture.nChannelId);
  entry["screenshot_time"] = EventTimeText(picture.nScreenshotTime);
  return entry;
}

std::string StorePictureList(const SdkStoreEventInfo& event) {
  Json::Value list(Json::nullValue);
  for (const ExamPicture& picture : event.pictures) list.append(StorePictureEntry(picture));
  return KeyOrderedJson(list);
}

std::string StoreScoreObject(const SdkStoreEventInfo& event) {
  Json::Value score(Json::nullValue);
  const bool typeOnly = event.score_mode == 1 || (event.score_mode == 3 && event.event_kind == kKindWithTypeOnly);
  if (typeOnly) {
    score["type"] = "1";
  } else if (event.score_mode >= 0 && event.score_mode <= 3) {
    score["type"] = event.got_score < 0 ? "2" : "0";
    score["total"] = TwoDecimals(event.total_score);
    score["get_score"] = TwoDecimals(event.got_score);
  }
  return KeyOrderedJson(score);
}

std::string StoreEventBody(const SdkStoreEventInfo& event) {
  FormBody body(true);
  body.Key("property_ids", int64_t{event.property_id})
      .Key("store_id", int64_t{event.store_id})
      .Key("pic_info", StorePictureList(event))
      .Key("priority", int64_t{event.priority})
      .Key("event_type", int64_t{event.event_type})
      .Key("event_description", vexbase::FieldText(event.description))
      .Key("user_ids", event.user_ids);
  if (!event.concern_ids.empty()) body.Key("concern_ids", event.concern_ids);
  body.Key("score", StoreScoreObject(event)).Key("template_id", int64_t{event.template_id});
  return body.Text();
}

// A picture without an address is uploaded and then posted with its
// stored address; one that cannot be uploaded stops the event.
bool UploadPictures(SdkStoreEventInfo& event, const EventUploadConfig& upload) {
  for (ExamPicture& picture : event.pictures) {
    if (picture.achUrl[0] != '\0') continue;
    if (!UploadPictureToUPYun(&upload.Config(), &picture)) return false;
    vexbase::CopyToField(upload.StoredAddress(vexbase::FieldText(picture.achFileName)), picture.achUrl,
                         sizeof(picture.achUrl));
  }
  return true;
}

void LinkToInspection(int32_t examineId, int64_t eventId) {
  RequestUrl url(kServiceExamine, "/examine/event/link");
  url.Standard(2).Key("examine_id", int64_t{examineId}).Key("event_id", eventId);
  std::string answer;
  SendRequest(WebCall::Get("[OnCreateStoreEventReq]", url.Text()), answer);
}

}  // namespace

// Success is answered with 2295, the caller value and the event, and then
// the link to the inspection; an answer that is no JSON object or a refusal
// with 2294 and its code. A configuration or an event that cannot be sent
// is only logged. A picture that cannot be uploaded stops the event with
// 2294 and code 1: posted, the event would have lost the picture.
void OnCreateStoreEventReq(CEventInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnCreateStoreEventReq]";
  static constexpr char kParserTag[] = "[ParseCreateStoreEventJsonStr]";
  SdkStoreEventInfo event = param1 != nullptr ? *static_cast<const SdkStoreEventInfo*>(param1) : SdkStoreEventInfo{};
  SdkResult result{};
  const auto fail = [&](int32_t code) {
    result.nCode = code;
    self.Notify(SDKMSG_CREATE_STORE_EVENT, &result, nullptr, sizeof(result), 0);
  };
  EventUploadConfig upload;
  if (!upload.Fetch(kTag)) return;
  if (!UploadPictures(event, upload)) {
    WEB_LOG_ERROR("%s UploadPictureToUPYun error!", kTag);
    return fail(kSdkCodeTransportFailed);
  }
  RequestUrl url(kServiceEvent, "/event/add");
  url.Standard(2);
  std::string answer;
  if (!SendRequest(WebCall::Post(kTag, url.Text(), StoreEventBody(event)), answer)) return;
  Json::Value root;
  if (!ReadAnswer(kParserTag, answer, result, root, ServiceErrorLine::Comma)) return fail(result.nCode);
  const Json::Value& id = Member(Member(root, "data"), "event_id");
  const int64_t eventId = id.isString() || id.isNumeric() ? CWebInterface::JsonToInt64(id) : 0;
  vexbase::CopyToField(EventTimeText(0), event.created_at, sizeof(event.created_at));
  result.nExtra = event.caller_value;
  self.Notify(SDKMSG_CREATE_STORE_EVENT2, &result, &event, sizeof(result), sizeof(event));
  LinkToInspection(event.examine_id, eventId);
}
