// The message pull (2046): one page of one category by cursor. Every item
// of the page gets a local id, kept or not, so ids stay unique across all
// pulls of the process; the kept messages go out first, then their
// pictures, then the page end with the next cursor.
#include <cstring>
#include <string>
#include <vector>

#include "apigate/message_records.h"
#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/messages/message_commands.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "requests/widgets/widget_params.h"

namespace {

// A page asks for at most 50 items; an answer carrying more is read only
// this far, and a message only this many pictures.
constexpr Json::ArrayIndex kMaxPageItems = 200;
constexpr Json::ArrayIndex kMaxImages = 64;
// An event of this sub type is turned into an event link by ReadRelation, which changes its
// category and adds its address to the pictures.
constexpr int kEventLinkSubType = 36;

// Per category: its title and page size, the log tags, whether a record
// without relation names itself as the related object, and whether its
// title is the address of its last picture.
struct CategoryRow {
  int32_t category;
  const char* title;
  int pageSize;
  const char* handlerTag;
  const char* parserTag;
  bool relationIsLocalId;
  bool titleFromLastPicture;
};

// A category can be pulled only if it has a row here. The log tags do not follow the category
// names: MSG_CATEGORY_ALARM logs as GetHumanAlarmMsgReq, and MSG_CATEGORY_HUMAN_ALARM as
// GetUserMsgReq.
constexpr CategoryRow kCategories[] = {
    {MSG_CATEGORY_SYSTEM, "system", 50, "[OnGetSystemMsgReq]", "[ParseGetSystemMsgResponse]", true, false},
    {MSG_CATEGORY_EVENT, "event", 50, "[GetBusinessMsgReq]", "[ParseGetBusinessMsgResponse]", false, false},
    {MSG_CATEGORY_HUMAN_ALARM, "human_alarm", 10, "[GetUserMsgReq]", "[ParseGetHumanAlarmMsgResponse]", false,
     false},
    {MSG_CATEGORY_EXAMINE, "examine", 10, "[GetExamMsgReq]", "[ParseGetExamMsgResponse]", false, false},
    {MSG_CATEGORY_BLACK_LIST, "black_list", 10, "[GetBlackMsgReq]", "[ParseGetBlackMsgResponse]", true, true},
    {MSG_CATEGORY_FACE, "face", 10, "[GetFaceShopMsgReq]", "[ParseGetFaceShopMsgResponse]", true, true},
    {MSG_CATEGORY_DETACHMENT, "detachment_detection", 10, "[GetDetachmentMsgReq]", "[ParseGetDetachmentMsgResponse]",
     true, true},
    {MSG_CATEGORY_ALARM, "alarm", 50, "[GetHumanAlarmMsgReq]", "[ParseGetUserMsgResponse]", false, false},
    {MSG_CATEGORY_CHECK_OVERDUE, "dianjian_exceed_time", 10, "[GetCheckOverdueMsgReq]",
     "[ParseGetCheckOverdueMsgResponse]", true, true},
    {MSG_CATEGORY_SPOT_INSPECTION, "dianjian_vaduzo", 10, "[GetSpotInspVaduZoMsgReq]",
     "[ParseGetSpotInspVaduZoMsgResponse]", true, true},
};

// Null means the category has no row, and the handler then stops before any request. Otherwise the
// pointer leads into the constant table and stays valid.
const CategoryRow* FindCategory(int32_t category) {
  for (const CategoryRow& row : kCategories) {
    if (row.category == category) return &row;
  }
  return nullptr;
}

// Decides by sub type which messages reach the receiver: for system and alarm only the listed
// types pass, for events all but one, and the remaining categories are not filtered.
bool IsKept(int32_t category, int32_t subType) {
  switch (category) {
    case MSG_CATEGORY_SYSTEM:
      return subType == 5 || subType == 6 || subType == 14 || subType == 15;
    case MSG_CATEGORY_EVENT:
      return subType != 4;
    case MSG_CATEGORY_ALARM:
      return subType == 2 || subType == 3;
    default:
      return true;
  }
}

// The object test has to come first, since JsonCpp's isMember must not be asked of a string,
// number or array. A member that is present but null still counts as present.
bool Has(const Json::Value& object, const char* key) { return object.isObject() && object.isMember(key); }

void ReadPlace(const Json::Value& relation, SdkMsgInfo& msg) {
  msg.store_id = TextNumber(Member(relation, "store_id"));
  msg.device_auto_id = TextNumber(Member(relation, "device_auto_id"));
  msg.channel_id = TextNumber(Member(relation, "channel_id"));
}

// Copied bytewise because an offset into the byte area need not be aligned for an int32_t. The
// caller must choose an offset that leaves four bytes within the area.
void PutAreaInt(SdkMsgInfo& msg, int offset, int32_t value) {
  std::memcpy(msg.category_area + offset, &value, sizeof(value));
}

void PutAreaText(SdkMsgInfo& msg, int offset, size_t width, const Json::Value& value) {
  CopyJsonText(value, reinterpret_cast<char*>(msg.category_area + offset), width);
}

// Blacklist and overdue spot-inspection arrivals.
void ReadArrival(const Json::Value& relation, SdkMsgInfo& msg) {
  CopyJsonText(Member(relation, "alias"), msg.alias);
  CopyJsonText(Member(relation, "group_name"), msg.group_name);
  ReadPlace(relation, msg);
  PutAreaInt(msg, kMsgAreaArriveNum, TextNumber(Member(relation, "arrive_num")));
  PutAreaInt(msg, kMsgAreaUserId, TextNumber(Member(relation, "user_id")));
  PutAreaText(msg, kMsgAreaMark, 64, Member(relation, "mark"));
  // Replaces the create time that ReadMessageItem stored earlier; without an arrival time the
  // create time stays.
  if (Has(relation, "arrive_time")) CopyJsonText(relation["arrive_time"], msg.time);
}

// Unlike ReadArrival, this puts the arrival time into the area and leaves msg.time as the create
// time, and it stores the user id as text instead of a number. The area's layout thus depends on
// the category, and a reader must check that first.
void ReadFace(const Json::Value& relation, SdkMsgInfo& msg) {
  if (Has(relation, "arrive_time")) PutAreaText(msg, kMsgFaceArriveTime, 32, relation["arrive_time"]);
  CopyJsonText(Member(relation, "alias"), msg.alias);
  CopyJsonText(Member(relation, "group_name"), msg.group_name);
  ReadPlace(relation, msg);
  PutAreaInt(msg, kMsgFaceArriveNum, TextNumber(Member(relation, "arrive_num")));
  PutAreaText(msg, kMsgFaceUserId, 32, Member(relation, "user_id"));
}

// The relation comes in two shapes. With an examine_id it names an inspection and perhaps its
// store; without one it describes a period, whose start travels in group_name and whose end
// travels in alias, with relation_id 0.
void ReadExamine(const Json::Value& relation, SdkMsgInfo& msg) {
  if (Has(relation, "examine_id")) {
    msg.relation_id = TextNumber(relation["examine_id"]);
    if (Has(relation, "store_id")) msg.store_id = TextNumber(relation["store_id"]);
    return;
  }
  msg.relation_id = 0;
  if (Has(relation, "start_time")) CopyJsonText(relation["start_time"], msg.group_name);
  if (Has(relation, "end_time")) CopyJsonText(relation["end_time"], msg.alias);
}

// The relation's members by category; `images` may gain the event link.
void ReadRelation(const Json::Value& item, const Json::Value& relation, SdkMsgInfo& msg, Json::Value& images) {
  // Runs after the item's common fields were read, so what is stored here replaces them. System
  // messages, for example, swap the local id in relation_id for the plan id, while black list and
  // face messages keep the local id.
  switch (msg.category) {
    case MSG_CATEGORY_SYSTEM:
    case MSG_CATEGORY_ALARM:
      msg.relation_id = TextNumber(Member(relation, "plan_id"));
      break;
    case MSG_CATEGORY_EVENT: {
      msg.relation_id = TextNumber(Member(relation, "event_id"));
      if (msg.sub_type != kEventLinkSubType) break;
      // Changed before the pictures are read, so the message and its pictures both go out under
      // the link category. ReadMessageItem goes on testing the row's category, which stays
      // MSG_CATEGORY_EVENT.
      msg.category = MSG_CATEGORY_EVENT_LINK;
      const Json::Value& url = Member(relation, "url");
      const std::string link = url.isString() ? url.asString() : std::string();
      // The link becomes the title only if it fits whole with its terminator, as a shortened
      // address would lead nowhere. Otherwise the item's own title stays, and the link is still
      // appended to the images.
      if (!link.empty() && link.size() <= sizeof(msg.title) - 1) CopyJsonText(url, msg.title);
      // An event may come without an image list, or with a value that is no array, and append
      // needs an array; anything else is replaced by an empty one.
      if (!images.isArray()) images = Json::Value(Json::arrayValue);
      images.append(url);
      break;
    }
    case MSG_CATEGORY_HUMAN_ALARM:
      msg.relation_id = TextNumber(Member(relation, "id"));
      CopyJsonText(Member(relation, "alias"), msg.alias);
      ReadPlace(relation, msg);
      break;
    case MSG_CATEGORY_EXAMINE:
      ReadExamine(relation, msg);
      break;
    case MSG_CATEGORY_BLACK_LIST:
    case MSG_CATEGORY_CHECK_OVERDUE:
      ReadArrival(relation, msg);
      break;
    case MSG_CATEGORY_FACE:
      ReadFace(relation, msg);
      break;
    case MSG_CATEGORY_DETACHMENT:
      ReadPlace(relation, msg);
      // ReadMessageItem leaves msg.time alone for this category, so the time is chosen here: the
      // relation's start time if it is present, else the item's create time.
      CopyJsonText(Has(relation, "start_time") ? relation["start_time"] : Member(item, "create_time"), msg.time);
      break;
    default:
      break;
  }
}

// Messages and pictures are kept in two flat lists because all messages are sent before the first
// picture. A picture finds its message again through local_id.
struct Page {
  std::vector<SdkMsgInfo> messages;
  std::vector<SdkMsgImageInfo> pictures;
};

void ReadPictures(const CategoryRow& row, const Json::Value& images, SdkMsgInfo& msg, Page& page) {
  if (!images.isArray()) return;
  const bool keepEmpty = msg.category == MSG_CATEGORY_SYSTEM || msg.category == MSG_CATEGORY_ALARM;
  const Json::ArrayIndex count = std::min(images.size(), kMaxImages);
  // Counts the entries looked at, not the pictures stored. Of three images with an empty one in
  // the middle, a face message gets image_count 3 and pictures with index 0 and 2; a system or
  // alarm message keeps all three.
  msg.image_count = static_cast<int32_t>(count);
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    SdkMsgImageInfo picture{};
    CopyJsonText(images[i], picture.url);
    if (picture.url[0] == '\0' && !keepEmpty) continue;
    picture.category = msg.category;
    picture.local_id = msg.local_id;
    picture.index = static_cast<int32_t>(i);
    page.pictures.push_back(picture);
  }
  // Comes after the item's own title was read and so replaces it. For a list longer than
  // kMaxImages the last entry read is meant, not the last one of the answer.
  if (count > 0 && row.titleFromLastPicture) CopyJsonText(images[count - 1], msg.title);
}

void ReadMessageItem(const CategoryRow& row, const Json::Value& item, int32_t localId, Page& page) {
  const int32_t category = row.category;
  SdkMsgInfo msg{};
  msg.local_id = localId;
  msg.category = category;
  CopyJsonText(Member(item, "message_id"), msg.message_id);
  msg.widget_id = TextNumber(Member(item, "widget_id"));
  if (category != MSG_CATEGORY_ALARM) msg.stat = TextNumber(Member(item, "stat"));
  msg.sub_type = TextNumber(Member(item, "type"));
  // The check needs only the sub type, so it stands before the remaining fields are read. A
  // message dropped here leaves no pictures behind either, as those are added further down.
  if (!IsKept(category, msg.sub_type)) return;
  // Must precede ReadRelation, which puts the real related id over this value for the categories
  // that have one.
  msg.relation_id = row.relationIsLocalId ? localId : 0;
  if (category != MSG_CATEGORY_DETACHMENT) CopyJsonText(Member(item, "create_time"), msg.time);
  if (category != MSG_CATEGORY_BLACK_LIST) CopyJsonText(Member(item, "title"), msg.title);
  CopyJsonText(Member(item, "text"), msg.text);
  // A copy and not a reference, because ReadRelation may append the event link while the answer
  // itself is const.
  Json::Value images = Member(item, "images");
  const Json::Value& relation = Member(item, "relation");
  if (relation.isObject()) ReadRelation(item, relation, msg, images);
  ReadPictures(row, images, msg, page);
  page.messages.push_back(msg);
}

// Reads the items of "data" into the page; the next cursor, 0 when none.
int64_t ReadPage(const CategoryRow& row, const Json::Value& data, Page& page) {
  const Json::Value& items = Member(data, "items");
  // Returns before any ids are reserved, so an empty page uses none. It also gives cursor 0 even
  // if the answer names a next one, which ends the paging.
  if (!items.isArray() || items.empty()) return 0;
  const Json::ArrayIndex count = std::min(items.size(), kMaxPageItems);
  // The ids for the whole page are reserved in one step and handed out by position. With 100
  // returned for three items they get 101, 102 and 103, and if the second is dropped, 102 is
  // simply not used.
  const int32_t before = CMainManager::GetInstance()->ReservePulledMsgIds(static_cast<int32_t>(count));
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    ReadMessageItem(row, items[i], before + static_cast<int32_t>(i) + 1, page);
  }
  const Json::Value& next = Member(data, "next_cursor");
  return next.isString() || next.isNumeric() ? CWebInterface::JsonToInt64(next) : 0;
}

// A page that was read ends with SDKMSG_GET_PULL_MSG2, while failures are answered with
// SDKMSG_GET_PULL_MSG, so the receiver can tell them apart by the id alone. The end is sent even
// for a page without messages.
void ReportPage(CMsgInterface& self, Page& page, SdkResult& result, int64_t nextCursor) {
  for (SdkMsgInfo& msg : page.messages) {
    self.Notify(SDKMSG_GET_PULL_MSG_ITEM, &msg, nullptr, sizeof(msg), 0);
  }
  for (SdkMsgImageInfo& picture : page.pictures) {
    self.Notify(SDKMSG_GET_PULL_MSG_ITEM2, &picture, nullptr, sizeof(picture), 0);
  }
  self.Notify(SDKMSG_GET_PULL_MSG2, &result, &nextCursor, sizeof(result), sizeof(nextCursor));
}

std::string PullUrl(const CategoryRow& row, int64_t cursor) {
  RequestUrl url(kServiceMessage, "/user/message/cursor", true);
  url.Key("av", 4).Key("platform", "pc");
  if (row.category == MSG_CATEGORY_EVENT) url.Key("count", row.pageSize).Key("title", row.title).Token();
  else url.Token().Key("count", row.pageSize).Key("title", row.title);
  // 0 stands for "no cursor" here as it does in ReadPage, so the key is left out and the first
  // page is asked for. A caller that passes back the 0 of a last page therefore starts over from
  // the beginning.
  if (cursor != 0) url.Key("cursor", cursor);
  return url.Text();
}

}  // namespace

void OnGetPullMsgReq(CMsgInterface& self, void* param1, void* param2) {
  // The category comes in the first block and the cursor in the second, 64 bits wide like the next
  // cursor in the page end, so that value can be passed back as it is.
  const int32_t category = CopyOrZero<int32_t>(param1);
  const int64_t cursor = CopyOrZero<int64_t>(param2);
  const CategoryRow* row = FindCategory(category);
  if (row == nullptr) return;
  std::string answer;
  SdkResult result{};
  if (!SendRequest(WebCall::Get(row->handlerTag, PullUrl(*row, cursor)), answer)) {
    MarkTransportFailure(result);
    result.nExtra = category;
    self.Notify(SDKMSG_GET_PULL_MSG, &result, nullptr, sizeof(result), 0);
    return;
  }
  Json::Value root;
  const bool ok = ReadAnswer(row->parserTag, answer, result, root, ServiceErrorLine::None);
  // Set after ReadAnswer, which fills the result, and before either notification, so a refused
  // pull and a finished page both name their category.
  result.nExtra = category;
  if (!root.isNull()) {
    WEB_LOG_INFO("%s achReserved=%s &nCode=%d", row->parserTag, result.achReserved,
                 static_cast<int>(CWebInterface::JsonToInt64(Member(root, "code"))));
  }
  if (!ok) {
    self.Notify(SDKMSG_GET_PULL_MSG, &result, nullptr, sizeof(result), 0);
    return;
  }
  // The whole page is read before anything is reported, since the messages have to go out ahead of
  // all the pictures.
  Page page;
  const int64_t nextCursor = ReadPage(*row, Member(root, "data"), page);
  ReportPage(self, page, result, nextCursor);
}
