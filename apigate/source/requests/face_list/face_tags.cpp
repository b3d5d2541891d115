// Commands 2128-2132: the shopping guides of a store and the assignment of
// one, the VIP registration of a face user, the account's face tags and
// the attaching of tags to a face user (creating the new ones first).
#include <cstring>
#include <vector>

#include "apigate/face_list_api.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/account_steps.h"
#include "requests/face_list/face_list_commands.h"
#include "requests/face_list/face_steps.h"
#include "vexor/base/text.h"

namespace {

constexpr size_t kFaceTagLogLimit = 2000;

// Takes the default platform "pc" of FaceUrl, unlike the requests of face_lists.cpp that name
// "web".
WebCall FaceTagPost(const char* tag, const char* path, int version, std::string body) {
  WebCall call = WebCall::Post(tag, facesteps::FaceUrl(kServiceWebsite, path, version).Text(), std::move(body));
  call.logLimit = kFaceTagLogLimit;
  call.bodySeparator = "[post]";
  return call;
}

template <size_t N>
void FaceKeyWhenSet(FormBody& body, const char* key, const char (&field)[N]) {
  // An empty field leaves its key out instead of sending an empty value, so a request cannot use
  // it to blank what the service holds. N comes from the array itself, which is why a plain
  // pointer does not fit here.
  const std::string text = vexbase::FieldText(field);
  if (!text.empty()) body.Key(key, text);
}

// Posts a change whose answer carries no data; 2500 and 2501 carry the
// request back once an answer came.
template <typename Record>
void PostFaceChange(CFaceListInterface& self, int msgId, const WebCall& call, const char* parserTag,
                    const Record& request) {
  std::string answer;
  if (!SendOrReportFailure(self, msgId, call, answer)) return;
  SdkResult result{};
  Json::Value root;
  // The returned bool is not needed: the code in `result` tells the outcome, and the request
  // record goes back with it either way.
  facesteps::ReadFaceAnswer(parserTag, answer, result, root);
  facesteps::Notify(self, msgId, result, &request, sizeof(request));
}

// The records of the block whose tags the service does not know yet.
std::vector<SdkFaceTagItem*> NewFaceTags(SdkFaceTagItem* tags, int count) {
  // The pointers lead into the caller's block, so an id written through them lands in the block
  // itself. They are valid only as long as that block is.
  std::vector<SdkFaceTagItem*> fresh;
  for (int i = 0; i < count; ++i) {
    if (tags[i].tag_id == 0) fresh.push_back(&tags[i]);
  }
  return fresh;
}

// Creates the new tags and writes their ids into the block. 0 when there
// was nothing to create or every new tag got its id; otherwise the result
// (2504 without a record) has been sent and its code is returned. An
// answer without ids is no success; one naming fewer ids than tags sent
// gives the first ones theirs, the rest keep 0 and stay out of the binding.
int32_t DoAddFaceTag(CFaceListInterface& self, SdkFaceTagItem* tags, int count) {
  static constexpr char kTag[] = "[DoAddFaceTag]";
  const std::vector<SdkFaceTagItem*> fresh = NewFaceTags(tags, count);
  if (fresh.empty()) return 0;
  std::string names;
  for (const SdkFaceTagItem* tag : fresh) {
    if (!names.empty()) names += ',';
    // Each name is encoded by itself and the commas are added afterwards, so the separators stay
    // outside the encoding. For the same reason the joined text goes in through RawKey below.
    names += EncodeFormValue(vexbase::FieldText(tag->tag_name));
  }
  FormBody body;
  body.RawKey("tag_name", names);
  SdkResult result{};
  std::string answer;
  Json::Value root;
  // The answer is read only after a successful send; otherwise the failure marked in `result`
  // stands and the code check below reports it.
  if (SendOrMarkFailure(FaceTagPost(kTag, "/face/addtag", 2, body.Text()), answer, result) &&
      facesteps::ReadFaceAnswer(kTag, answer, result, root)) {
    const Json::Value& ids = Member(root, "data");
    const Json::ArrayIndex named = facesteps::Count(ids);
    // A success without ids would leave nothing to bind, so code 3 turns it into a failure that
    // ends the command.
    if (named == 0) result.nCode = 3;
    // Ids are matched to names by position alone, so `fresh` must keep the order in which the
    // names were sent. Three names answered by ids 7 and 8 become 7, 8 and 0. The second bound
    // keeps surplus ids from writing past the last new tag.
    for (Json::ArrayIndex i = 0; i < named && i < fresh.size(); ++i) fresh[i]->tag_id = facesteps::Number(ids[i], "id");
  }
  // Only a failure is notified here. On success the notice is left to DoAddFaceUserTag, so the
  // caller gets one closing result and not two.
  if (result.nCode != 0) facesteps::Notify(self, SDKMSG_SET_FACE_USER_TAG, result);
  return result.nCode;
}

// Binds the tags to the user named in the first record; the `id` of the other records is not
// looked at. `count` must be at least 1, because tags[0] is read without a check.
void DoAddFaceUserTag(CFaceListInterface& self, SdkFaceTagItem* tags, int count) {
  static constexpr char kTag[] = "[DoAddFaceUserTag]";
  std::string ids;
  for (int i = 0; i < count; ++i) {
    // Tags that got no id are passed over: ids 4, 0 and 9 give "4,9".
    if (tags[i].tag_id == 0) continue;
    if (!ids.empty()) ids += ',';
    ids += std::to_string(tags[i].tag_id);
  }
  FormBody body;
  body.Key("user_id", vexbase::FieldText(tags[0].id)).RawKey("tag_id_str", ids);
  SdkResult result{};
  std::string answer;
  Json::Value root;
  if (SendOrMarkFailure(FaceTagPost(kTag, "/face/add_user_tag", 1, body.Text()), answer, result)) {
    facesteps::ReadFaceAnswer(kTag, answer, result, root);
  }
  // One notice covers a failed send, a refusal by the service and a success. It carries the first
  // record only, enough to name the user.
  facesteps::Notify(self, SDKMSG_SET_FACE_USER_TAG, result, &tags[0], sizeof(tags[0]));
}

}  // namespace

// Sends each guide as its own item and then a closing result that repeats the store id. A store id
// of 0 is left out of the address, so the list is asked for without a store.
void OnGetFaceUserGuideList(CFaceListInterface& self, void* param1, void*) {
  const int32_t storeId = IntParam(param1);
  RequestUrl url = facesteps::FaceUrl(kServiceWebsite, "/recognition/face/shopping_guide/guider_list", 1);
  if (storeId != 0) url.Key("store_ids", storeId);
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_FACE_USER_GUIDE, WebCall::Get("[OnGetFaceUserGuideList]", url.Text()),
                           answer, storeId)) {
    return;
  }
  SdkResult result{};
  Json::Value root;
  std::vector<SdkFaceUserGuideInfo> guides;
  if (facesteps::ReadFaceAnswer("[ParseGetFaceUserGuideListResponse]", answer, result, root)) {
    const Json::Value& list = Member(Member(root, "data"), "list");
    for (Json::ArrayIndex i = 0; i < facesteps::Count(list); ++i) {
      if (list[i].isNull()) continue;
      SdkFaceUserGuideInfo guide{};
      guide.store_id = facesteps::Number(list[i], "store_id");
      CopyJsonText(Member(list[i], "user_id"), guide.user_id);
      CopyJsonText(Member(list[i], "name"), guide.name);
      CopyJsonText(Member(list[i], "img_url"), guide.img_url);
      guides.push_back(guide);
    }
    // Null elements were skipped above, so a list made up of nulls counts as empty and gets code 3
    // as well.
    if (guides.empty()) result.nCode = 3;
  }
  // Must follow ReadFaceAnswer, which zeroes the result.
  result.nExtra = storeId;
  // The items go out before the result, so a receiver can take the result as the end of the list.
  for (const SdkFaceUserGuideInfo& guide : guides) facesteps::NotifyItem(self, SDKMSG_GET_FACE_USER_GUIDE_ITEM, guide);
  facesteps::Notify(self, SDKMSG_GET_FACE_USER_GUIDE, result);
}

void OnSetFaceUserGuide(CFaceListInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnSetFaceUserGuide]";
  SdkFaceUserGuideInfo request{};
  if (!ReadParamRecord(param1, &request)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_SET_FACE_USER_GUIDE);
  FormBody body(true);
  if (request.store_id != 0) body.Key("store_id", request.store_id);
  FaceKeyWhenSet(body, "member_id", request.member_id);
  // The record's `user_id` is the guide here and is sent as "sales_id"; the customer is
  // `member_id`.
  FaceKeyWhenSet(body, "sales_id", request.user_id);
  PostFaceChange(self, SDKMSG_SET_FACE_USER_GUIDE,
                 FaceTagPost(kTag, "/member/sales/modify_member_sales", 1, body.Text()),
                 "[ParseSetFaceUserGuideResponse]", request);
}

void OnSetFaceUserVip(CFaceListInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnSetFaceUserVip]";
  SdkFaceUserVipParam request{};
  if (!ReadParamRecord(param1, &request)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_SET_FACE_USER_VIP);
  FormBody body(true);
  if (request.store_id != 0) body.Key("store_id", request.store_id);
  if (request.age != 0) body.Key("age", request.age);
  // Sent even as 0, while a store id or age of 0 is left out as not given.
  body.Key("sex", request.sex);
  FaceKeyWhenSet(body, "user_id", request.user_id);
  FaceKeyWhenSet(body, "imgurl", request.imgurl);
  FaceKeyWhenSet(body, "realname", request.realname);
  FaceKeyWhenSet(body, "mobile", request.mobile);
  FaceKeyWhenSet(body, "birthday", request.birthday);
  FaceKeyWhenSet(body, "vipcard", request.vipcard);
  FaceKeyWhenSet(body, "info", request.info);
  // Fixed to 1: this command can register a VIP but cannot take the status back.
  body.RawKey("isvip", "1");
  PostFaceChange(self, SDKMSG_SET_FACE_USER_VIP, FaceTagPost(kTag, "/face/updateuser", 1, body.Text()),
                 "[ParseSetFaceUserVipResponse]", request);
}

// Sends the account's tags as items and then the result. Their `id` stays empty because no face
// user is involved, and an empty list keeps the code of the envelope, whereas the guide list
// answers 3.
void OnGetFaceUserTag(CFaceListInterface& self, void*, void*) {
  const RequestUrl url = facesteps::FaceUrl(kServiceWebsite, "/face/gettag", 1);
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_GET_FACE_USER_TAG, WebCall::Get("[OnGetFaceUserTag]", url.Text()), answer)) {
    return;
  }
  SdkResult result{};
  Json::Value root;
  std::vector<SdkFaceTagItem> tags;
  if (facesteps::ReadFaceAnswer("[ParseGetFaceUserTagResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    for (Json::ArrayIndex i = 0; i < facesteps::Count(data); ++i) {
      if (data[i].isNull()) continue;
      SdkFaceTagItem tag{};
      tag.tag_id = facesteps::Number(data[i], "tag_id");
      CopyJsonText(Member(data[i], "tag_name"), tag.tag_name);
      tags.push_back(tag);
    }
  }
  for (const SdkFaceTagItem& tag : tags) facesteps::NotifyItem(self, SDKMSG_GET_FACE_USER_TAG_ITEM, tag);
  facesteps::Notify(self, SDKMSG_GET_FACE_USER_TAG, result);
}

void OnSetFaceUserTag(CFaceListInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnSetFaceUserTag]";
  const int32_t count = IntParam(param1);
  // The order of the tests matters: a negative count cast to size_t would become huge, and the
  // block's size is asked only once the pointer is known not to be null. A count of 3 needs room
  // for three records; a larger block passes.
  if (count < 1 || param2 == nullptr || ParamBlockSize(param2) < sizeof(SdkFaceTagItem) * static_cast<size_t>(count)) {
    return facesteps::RefuseIncomplete(self, kTag, SDKMSG_SET_FACE_USER_TAG);
  }
  // Both steps work on the caller's block in place: the ids DoAddFaceTag writes are the ones
  // DoAddFaceUserTag reads, and the caller's records are changed by it.
  auto* tags = static_cast<SdkFaceTagItem*>(param2);
  // A code other than 0 means the notice has already gone out, so nothing more is sent.
  if (DoAddFaceTag(self, tags, count) == 0) DoAddFaceUserTag(self, tags, count);
}
