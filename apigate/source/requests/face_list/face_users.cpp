// Commands 2125-2127: a member's details with its shopping guide, the
// look-alikes of a face user and the merge of two face users.
#include <cstring>
#include <vector>

#include "apigate/face_list_api.h"
#include "core/web_log.h"
#include "requests/face_list/face_list_commands.h"
#include "requests/face_list/face_steps.h"
#include "vexor/base/text.h"

namespace {

constexpr size_t kFaceLikeLogLimit = 2000;

// Fills the detail from "base_info". The id set here is later copied into the tags and the
// consumption record, so this has to run before either is built.
void FillFaceMember(const Json::Value& base, SdkFaceUserDetailInfo& detail) {
  CopyJsonText(Member(base, "id"), detail.id);
  detail.store_id = facesteps::Number(base, "store_id");
  detail.sex = facesteps::Number(base, "sex");
  detail.age = facesteps::Number(base, "age");
  detail.isvip = facesteps::Number(base, "isvip");
  CopyJsonText(Member(base, "imgurl"), detail.imgurl);
  CopyJsonText(Member(base, "sales_id"), detail.sales_id);
  CopyJsonText(Member(base, "sales_name"), detail.sales_name);
  CopyJsonText(Member(base, "realname"), detail.realname);
  CopyJsonText(Member(base, "mobile"), detail.mobile);
  CopyJsonText(Member(base, "birthday"), detail.birthday);
}

void FillFaceConsumption(const Json::Value& ability, const SdkFaceUserDetailInfo& detail,
                         SdkFaceConsumptionInfo& consumption) {
  // The user id comes from the detail and not from the answer's consumption part. The copy takes
  // the size of the target, so `detail.id` must be at least as long.
  std::memcpy(consumption.user_id, detail.id, sizeof(consumption.user_id));
  CopyJsonText(Member(ability, "total_arrive"), consumption.total_arrive);
  CopyJsonText(Member(ability, "last_arrive_time"), consumption.last_arrive_time);
  CopyJsonText(Member(ability, "order_amount"), consumption.order_amount);
  CopyJsonText(Member(ability, "order_count"), consumption.order_count);
  CopyJsonText(Member(ability, "last_order_time"), consumption.last_order_time);
  CopyJsonText(Member(ability, "deposit_amount"), consumption.deposit_amount);
  CopyJsonText(Member(ability, "deposit_count"), consumption.deposit_count);
  CopyJsonText(Member(ability, "last_deposit_time"), consumption.last_deposit_time);
}

// Reads the detail answer into `detail` and sends the consumption record
// and the member's tags; the result code.
int32_t ReadMemberDetail(CFaceListInterface& self, const std::string& answer, SdkFaceUserDetailInfo& detail) {
  SdkResult result{};
  Json::Value root;
  // Only the code leaves this function, as the result is local; the service's message is therefore
  // not copied.
  if (!facesteps::ReadFaceAnswer("[ParseGetFaceUserDetailResponse]", answer, result, root, false)) {
    return result.nCode;
  }
  const Json::Value& data = Member(root, "data");
  std::vector<SdkFaceTagItem> tags;
  const Json::Value& base = Member(data, "base_info");
  if (!base.isNull()) {
    FillFaceMember(base, detail);
    const Json::Value& tagList = Member(base, "tag");
    for (Json::ArrayIndex i = 0; i < facesteps::Count(tagList); ++i) {
      SdkFaceTagItem tag{};
      // Ties the tag to the member, so that a receiver can match it to the detail record sent
      // later.
      std::memcpy(tag.id, detail.id, sizeof(tag.id));
      tag.tag_id = facesteps::Number(tagList[i], "tag_id");
      CopyJsonText(Member(tagList[i], "tag_name"), tag.tag_name);
      tags.push_back(tag);
    }
    const Json::Value& level = Member(data, "member_info");
    // The level is read for a VIP only. "member_info" lies beside "base_info" and not within it,
    // but `isvip` is known only once the base was read, hence the place inside this branch.
    if (detail.isvip == 1 && !level.isNull()) {
      // An absent or null level is not copied, so the field keeps its zeroed state.
      if (facesteps::Has(level, "level")) CopyJsonText(Member(level, "level"), detail.level);
      if (facesteps::Has(level, "level_name")) CopyJsonText(Member(level, "level_name"), detail.level_name);
    }
  }
  SdkFaceConsumptionInfo consumption{};
  const Json::Value& ability = Member(data, "consumption_ability");
  if (!ability.isNull()) FillFaceConsumption(ability, detail, consumption);
  // The id is empty when the consumption part or "base_info" is missing, and then no record is
  // sent. Figures without a member to attach them to would be of no use to the receiver.
  if (consumption.user_id[0] != '\0') facesteps::NotifyItem(self, SDKMSG_GET_FACE_USER_DETAI_ITEM2, consumption);
  for (const SdkFaceTagItem& tag : tags) facesteps::NotifyItem(self, SDKMSG_GET_FACE_USER_DETAI_ITEM3, tag);
  return 0;
}

// The member's shopping guide replaces the detail's sales fields when the
// guide request finds one; a failure leaves them as they are.
void ReadMemberGuide(const SdkFaceUserParam& request, SdkFaceUserDetailInfo& detail) {
  static constexpr char kTag[] = "[OnGetFaceUserDetail2]";
  // TokenUrl is used and not FaceUrl, so that the store and member keys come before "av" and
  // "platform".
  RequestUrl url = facesteps::TokenUrl(kServiceWebsite, "/member/sales/member_sales");
  if (request.store_id != 0) url.Key("store_id", request.store_id);
  url.Key("member_id", vexbase::FieldText(request.user_id)).Key("av", 1).RawKey("platform", "pc");
  std::string answer;
  // SendRequest reports nothing to the interface. That suits a request which only supplements the
  // detail: its failure must not end the command or add a second result.
  if (!SendRequest(WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  if (!facesteps::ReadFaceAnswer("[ParseGetFaceUserGuideResponse]", answer, result, root, false)) return;
  const Json::Value& guides = Member(root, "data");
  if (facesteps::Count(guides) == 0) return;
  // Only the first guide is used, and both fields are replaced together so that the id and the
  // name belong to the same person.
  CopyJsonText(Member(guides[0], "sales_id"), detail.sales_id);
  CopyJsonText(Member(guides[0], "sales_name"), detail.sales_name);
}

}  // namespace

// Gathers a member from up to two requests. The notices leave in the order consumption, tags,
// detail, result; the detail comes after the others because its sales fields may still have to be
// fetched. The result carries the request back, even when sending failed.
void OnGetFaceUserDetail(CFaceListInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetFaceUserDetail]";
  SdkFaceUserParam request{};
  if (!ReadParamRecord(param1, &request)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_GET_FACE_USER_DETAI);
  SdkResult result{};
  SdkFaceUserDetailInfo detail{};
  RequestUrl url = facesteps::TokenUrl(kServiceWebsite, "/member/user/detail");
  if (request.store_id != 0) url.Key("store_id", request.store_id);
  url.Key("user_id", vexbase::FieldText(request.user_id)).Key("av", 1).RawKey("platform", "pc");
  std::string answer;
  if (SendOrMarkFailure(WebCall::Get(kTag, url.Text()), answer, result)) {
    // Replaces just the code; `result` holds no message of the service on this path.
    result.nCode = ReadMemberDetail(self, answer, detail);
    if (result.nCode == 0) {
      // One missing field is enough for the second request: a "sales_id" of 12 without a name asks
      // again, and a guide that is found replaces both.
      if (detail.sales_id[0] == '\0' || detail.sales_name[0] == '\0') ReadMemberGuide(request, detail);
      // A member without an id is not sent, though the closing result still reports code 0.
      if (detail.id[0] != '\0') facesteps::NotifyItem(self, SDKMSG_GET_FACE_USER_DETAI_ITEM, detail);
    }
  }
  facesteps::Notify(self, SDKMSG_GET_FACE_USER_DETAI, result, &request, sizeof(request));
}

// Looks for similar faces by user id, by picture address or by both, leaving out the key of an
// empty field. Each match is sent as an item before the closing result, which returns the request.
void OnGetFaceUserLike(CFaceListInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetFaceUserLike]";
  SdkFaceUserLikeParam request{};
  if (!ReadParamRecord(param1, &request)) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_GET_FACE_USER_LIKE);
  const std::string userId = vexbase::FieldText(request.user_id);
  const std::string picture = vexbase::FieldText(request.url);
  FormBody body(true);
  if (!userId.empty()) body.Key("user_id", userId);
  if (!picture.empty()) body.Key("url", picture);
  WebCall call = WebCall::Post(kTag, facesteps::FaceUrl(kServiceWebsite, "/face/get_like_user", 1).Text(), body.Text());
  call.logLimit = kFaceLikeLogLimit;
  SdkResult result{};
  std::string answer;
  std::vector<SdkFaceUserLikeItem> likes;
  Json::Value root;
  // When sending or reading fails the list stays empty, and the result below goes out alone with
  // the failure's code.
  if (SendOrMarkFailure(call, answer, result) &&
      facesteps::ReadFaceAnswer("[ParseGetFaceUserLikeResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    for (Json::ArrayIndex i = 0; i < facesteps::Count(data); ++i) {
      if (data[i].isNull()) continue;
      SdkFaceUserLikeItem like{};
      // Every match carries the user asked about, while `uid` is the one found. In a search by
      // picture alone this field is empty.
      std::memcpy(like.user_id, request.user_id, sizeof(like.user_id));
      CopyJsonText(Member(data[i], "uid"), like.uid);
      CopyJsonText(Member(data[i], "img"), like.img);
      const Json::Value& similarity = Member(data[i], "similarity");
      // JsonCpp's asDouble throws on a text, so the type is tested first. A similarity of 0.87 is
      // kept, but "0.87" sent as a text becomes 0.0.
      like.similarity = similarity.isNumeric() ? similarity.asDouble() : 0.0;
      like.store_id = facesteps::Number(data[i], "store_id");
      likes.push_back(like);
    }
  }
  for (const SdkFaceUserLikeItem& like : likes) facesteps::NotifyItem(self, SDKMSG_GET_FACE_USER_LIKE_ITEM, like);
  facesteps::Notify(self, SDKMSG_GET_FACE_USER_LIKE, result, &request, sizeof(request));
}

// Both parameters are texts and not records, so only their presence is checked; an empty text is
// still sent.
void OnMergeFaceUser(CFaceListInterface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnMergeFaceUser]";
  if (param1 == nullptr || param2 == nullptr) return facesteps::RefuseIncomplete(self, kTag, SDKMSG_MERGE_FACE_USER);
  RequestUrl url = facesteps::FaceUrl(kServiceWebsite, "/face/mergeuser", 1);
  // The first parameter becomes "user1" and the second "user2"; the order is passed on as given.
  url.Key("user1", facesteps::BlockText(param1)).Key("user2", facesteps::BlockText(param2));
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_MERGE_FACE_USER, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  // The bool is ignored because the notice is the same in both cases: `result` already holds the
  // code, and no extra record is sent.
  facesteps::ReadFaceAnswer("[ParseMergeFaceUserResponse]", answer, result, root);
  facesteps::Notify(self, SDKMSG_MERGE_FACE_USER, result);
}
