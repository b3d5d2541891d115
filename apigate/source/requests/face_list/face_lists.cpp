// Commands 2121-2124: a page of face arrivals, the face user check, the
// stores with face recognition and the play device of a face camera.
#include <cstring>
#include <vector>

#include "apigate/face_list_api.h"
#include "core/param_block.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/face_list/face_list_commands.h"
#include "requests/face_list/face_steps.h"
#include "vexor/base/text.h"

namespace {

// Length of a day in seconds, kept in 64 bits so that its product with a number of days is made in
// 64 bits as well.
constexpr int64_t kFaceDaySeconds = 86400;
// The body of a form is logged only below this length.
constexpr size_t kFaceFormLogLimit = 2000;

WebCall FaceFormPost(const char* tag, const RequestUrl& url, std::string body) {
  WebCall call = WebCall::Post(tag, url.Text(), std::move(body));
  call.logLimit = kFaceFormLogLimit;
  return call;
}

// Copies one arrival of the answer into its fixed-size record. Number gives 0 for a missing or
// unreadable member, so a receiver cannot tell an absent "store_id" or "sex" from a sent 0.
void FillFaceArrival(const Json::Value& element, SdkFaceListItem& item) {
  CopyJsonText(Member(element, "id"), item.id);
  item.store_id = facesteps::Number(element, "store_id");
  CopyJsonText(Member(element, "device_id"), item.device_id);
  item.device_auto_id = facesteps::Number(element, "device_auto_id");
  item.channel_id = facesteps::Number(element, "channel_id");
  CopyJsonText(Member(element, "arrive_time"), item.arrive_time);
  CopyJsonText(Member(element, "arrive_imgurl"), item.arrive_imgurl);
  CopyJsonText(Member(element, "user_id"), item.user_id);
  item.isvip = facesteps::Number(element, "isvip");
  item.sex = facesteps::Number(element, "sex");
  // An absent or null "arrive_num" falls back to "arrivecount". With only "arrivecount": 4 the
  // item gets 4; with "arrive_num": 0 beside it the item keeps 0, because Has looks for presence
  // and not for a value.
  item.arrive_num = facesteps::Number(element, facesteps::Has(element, "arrive_num") ? "arrive_num" : "arrivecount");
  CopyJsonText(Member(element, "mark"), item.mark);
  CopyJsonText(Member(element, "group_name"), item.group_name);
  CopyJsonText(Member(element, "alias"), item.alias);
}

// The head and its items in one block; empty when the page has no item.
std::vector<uint8_t> FaceArrivalBlock(const SdkFaceListParam& query, const Json::Value& data) {
  const Json::Value& arrivals = Member(data, "data");
  const Json::ArrayIndex count = facesteps::Count(arrivals);
  if (count == 0) return {};
  // Item i starts at sizeof(head) + i * sizeof(item), with no gap after the head. This size and
  // the two copies below must change together, or a copy runs past the block.
  std::vector<uint8_t> block(sizeof(SdkFaceListInfo) + count * sizeof(SdkFaceListItem), 0);
  // The limit and page are those of the request, the third value is the service's own "count" and
  // the last is the number of items in this block. With a limit of 20, a "count" of 45 and 5
  // elements the head ends in 45 and 5. The values follow the declared order of the fields.
  SdkFaceListInfo head{query.limit, query.page, facesteps::Number(data, "count"), static_cast<int32_t>(count)};
  std::memcpy(block.data(), &head, sizeof(head));
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    // Each item is filled in a zeroed local and then copied as bytes, so the byte vector needs no
    // alignment for the record and nothing of the item before is carried over.
    SdkFaceListItem item{};
    FillFaceArrival(arrivals[i], item);
    std::memcpy(block.data() + sizeof(head) + i * sizeof(item), &item, sizeof(item));
  }
  return block;
}

// Writes a key only when its field is set: a page or limit of 0 and an empty user or store text
// are left out. "isvip" is the exception and goes out even as 0.
std::string FaceArrivalQuery(const SdkFaceListParam& query, const std::string& userId, const std::string& storeIds) {
  FormBody body;
  body.RawKey("belongstore", "1");
  if (!userId.empty()) body.Key("user_id", userId);
  if (query.page != 0) body.Key("page", query.page);
  if (query.limit != 0) body.Key("limit", query.limit);
  if (query.start_time != 0) {
    const int64_t start = query.start_time;
    body.Key("start_arrive_time", LocalDayText(start));
    // The end is the calendar date `days` days after the start moment. A start on 2021-3-5 at noon
    // with 2 days gives 2021-3-5 to 2021-3-7; with 0 days both keys carry the same date.
    body.Key("end_arrive_time", LocalDayText(start + static_cast<int64_t>(query.days) * kFaceDaySeconds));
  }
  body.Key("isvip", query.isvip);
  if (!storeIds.empty()) body.Key("store_ids", storeIds);
  return body.Text();
}

}  // namespace

// `param1` holds the query record and `param2` an optional text of store ids. Once an answer came
// there is one notice, whether the service refused, the page was empty or items were found; only
// the last case carries a block.
void OnGetFaceListReq(CFaceListInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnGetFaceListReq]";
  SdkFaceListParam query{};
  if (!ReadParamRecord(param1, &query)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_GET_FACE_LIST);
  const std::string userId = vexbase::FieldText(query.user_id);
  // Tells the receiver whether the list was asked for one user (1) or not (0). It goes to the
  // failure report too, so both outcomes can be told apart in the same way.
  const int32_t userList = userId.empty() ? 0 : 1;
  const RequestUrl url = facesteps::FaceUrl(kServiceWebsite, "/face/get", 2, "web");
  const WebCall call = FaceFormPost(kTag, url, FaceArrivalQuery(query, userId, facesteps::BlockText(param2)));
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_FACE_LIST, call, answer, userList)) return;
  SdkResult result{};
  Json::Value root;
  std::vector<uint8_t> block;
  if (facesteps::ReadFaceAnswer("[ParseQueryFaceListResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    if (data.isObject() && !data.empty()) block = FaceArrivalBlock(query, data);
  }
  // Set after the reading, since ReadFaceAnswer zeroes the result and would wipe it.
  result.nExtra = userList;
  facesteps::Notify(self, SDKMSG_GET_FACE_LIST, result, block.empty() ? nullptr : block.data(), block.size());
}

// One request serves two questions: mode 0 answers with the number of faces found, another mode
// with the picture of the first face. The user id is returned in both, even when the service
// reports an error.
void OnGetFaceUserReq(CFaceListInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetFaceUserReq]";
  SdkFaceUserParam request{};
  if (!ReadParamRecord(param1, &request)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_HAVE_FACE_USER);
  const std::string userId = vexbase::FieldText(request.user_id);
  FormBody body(true);
  body.Key("limit", 20).Key("page", 0).Key("isvip", 4);
  if (!userId.empty()) body.Key("user_id", userId);
  const RequestUrl url = facesteps::FaceUrl(kServiceWebsite, "/face/getuser", 2, "web");
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_HAVE_FACE_USER, FaceFormPost(kTag, url, body.Text()), answer, request.mode)) {
    return;
  }
  SdkResult result{};
  SdkFaceUserInfo info{};
  std::memcpy(info.user_id, request.user_id, sizeof(info.user_id));
  Json::Value root;
  if (facesteps::ReadFaceAnswer("[ParseGetFaceUserResponse]", answer, result, root)) {
    const Json::Value& faces = Member(Member(root, "data"), "data");
    if (request.mode == 0) {
      // This counts the elements of the returned page, which was asked for with a limit of 20; it
      // is not a total of the service.
      info.count = static_cast<int32_t>(facesteps::Count(faces));
    } else if (facesteps::Count(faces) > 0) {
      CopyJsonText(Member(faces[0], "imgurl"), info.imgurl);
    }
  }
  result.nExtra = request.mode;
  facesteps::Notify(self, SDKMSG_HAVE_FACE_USER, result, &info, sizeof(info));
}

// Answers with the group ids as one text in which each id is followed by a comma: 12 and 15 give
// "12,15,". A reader that splits at commas meets an empty last part.
void OnGetFaceStoreReq(CFaceListInterface& self, void*, void*) {
  const RequestUrl url = facesteps::FaceUrl(kServiceWebsite, "/face/managestore", 1, "web");
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_FACE_STORE, WebCall::Get("[OnGetFaceStoreReq]", url.Text()), answer)) {
    return;
  }
  SdkResult result{};
  Json::Value root;
  std::string stores;
  if (facesteps::ReadFaceAnswer("[ParseGetFaceStoreResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    // Only an empty array gives code 3. Data that is no array keeps the code of the envelope and
    // gives an empty text, as Count is 0 for it.
    if (data.isArray() && data.empty()) result.nCode = 3;
    for (Json::ArrayIndex i = 0; i < facesteps::Count(data); ++i) stores += facesteps::Text(data[i], "group_id") + ",";
  }
  facesteps::NotifyText(self, SDKMSG_GET_FACE_STORE, result, stores);
}

void OnGetFacePlayReq(CFaceListInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnGetFacePlayReq]";
  if (param1 == nullptr) {
    WEB_LOG_ERROR("%s no device id; not sent", kTag);
    SdkResult refused{};
    MarkTransportFailure(refused);
    return facesteps::Notify(self, SDKMSG_GET_FACE_PLAY, refused);
  }
  int32_t ids[2] = {0, 0};
  // `ids` holds the channel first and the device's number second. Without a block, or with one
  // shorter than both values, they stay 0; a longer block is accepted and its rest ignored.
  if (param2 != nullptr && ParamBlockSize(param2) >= sizeof(ids)) std::memcpy(ids, param2, sizeof(ids));
  const std::string deviceId = facesteps::BlockText(param1);
  RequestUrl url = facesteps::TokenUrl(kServiceWebsite, "/face/getplaydevice");
  if (!deviceId.empty()) url.Key("device_id", deviceId);
  if (ids[1] != 0) url.Key("device_auto_id", ids[1]);
  // The channel is sent even as 0, while the two device keys above are left out when unset.
  url.Key("channel_id", ids[0]).Key("av", 1).RawKey("platform", "web");
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_FACE_PLAY, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  std::string play;
  if (facesteps::ReadFaceAnswer("[ParseGetFacePlayResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    if (data.isObject()) {
      // The answer is "<device>,<channel>", such as "123,1". A data object lacking both members
      // still gives the lone comma, whereas data that is no object gives an empty text.
      play = facesteps::Text(data, "play_device_auto_id") + "," + facesteps::Text(data, "play_channel_id");
    }
  }
  facesteps::NotifyText(self, SDKMSG_GET_FACE_PLAY, result, play);
}
