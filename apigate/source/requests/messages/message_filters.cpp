// The push filter of the message groups (2048 read, 2049 change) and the
// days the service keeps each category's messages (2047).
#include <algorithm>
#include <cstddef>
#include <string>

#include "apigate/message_records.h"
#include "core/interface_classes.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/messages/message_commands.h"
#include "requests/web_request.h"
#include "requests/widgets/widget_params.h"

namespace {

// An answer is read this far at most; the service knows a dozen groups.
constexpr Json::ArrayIndex kMaxGroups = 256;

// Ties a title used by the service to the field that holds its group. The pointer to member lets
// ReadFilter fill any group with one statement instead of a branch per title.
struct FilterTitle {
  const char* title;
  MsgFilterGroup MsgFilterSetting::*entry;
};

constexpr FilterTitle kFilterTitles[] = {
    {"event", &MsgFilterSetting::event},          {"alarm", &MsgFilterSetting::alarm},
    {"system", &MsgFilterSetting::system},        {"human_alarm", &MsgFilterSetting::human_alarm},
    {"examine", &MsgFilterSetting::examine},      {"black_list", &MsgFilterSetting::black_list},
    {"face", &MsgFilterSetting::face},            {"detachment_detection", &MsgFilterSetting::detachment},
};

// The order in which the groups that are not pushed are listed.
constexpr MsgFilterGroup MsgFilterSetting::*kUnpushOrder[] = {
    &MsgFilterSetting::system,  &MsgFilterSetting::event,      &MsgFilterSetting::alarm,
    &MsgFilterSetting::human_alarm, &MsgFilterSetting::examine, &MsgFilterSetting::black_list,
    &MsgFilterSetting::face,    &MsgFilterSetting::detachment,
};

// The category is used directly as an index into the days array, so every category listed in the
// table must lie within that array.
struct SaveDaysTitle {
  const char* title;
  int32_t category;
};

constexpr SaveDaysTitle kSaveDaysTitles[] = {
    {"system", MSG_CATEGORY_SYSTEM},       {"event", MSG_CATEGORY_EVENT},
    {"alarm", MSG_CATEGORY_ALARM},         {"human_alarm", MSG_CATEGORY_HUMAN_ALARM},
    {"examine", MSG_CATEGORY_EXAMINE},     {"black_list", MSG_CATEGORY_BLACK_LIST},
    {"face", MSG_CATEGORY_FACE},           {"detachment_detection", MSG_CATEGORY_DETACHMENT},
    {"dianjian_vaduzo", MSG_CATEGORY_SPOT_INSPECTION},
};

constexpr int32_t kSystemSaveDays = 30;

// A missing title or one that is no string becomes empty text, which matches no row of either
// table, so such a group is passed over.
std::string TitleOf(const Json::Value& group) {
  const Json::Value& title = Member(group, "title");
  return title.isString() ? title.asString() : std::string();
}

// Calls `visit` for each non-null entry of `list`, at most kMaxGroups.
template <typename Visit>
void ForEachGroup(const Json::Value& list, Visit visit) {
  if (!list.isArray()) return;
  // The limit is declared as Json::ArrayIndex because std::min needs both arguments to have the
  // same type. Null entries count towards the limit although they are not visited.
  const Json::ArrayIndex count = std::min(list.size(), kMaxGroups);
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    if (!list[i].isNull()) visit(list[i]);
  }
}

// Titles without a row are ignored, so groups new to the service do no harm to the known ones. A
// known group that the answer leaves out keeps the zeros the caller started with, and when a title
// occurs twice the later entry wins.
void ReadFilter(const Json::Value& groups, MsgFilterSetting& setting) {
  ForEachGroup(groups, [&](const Json::Value& group) {
    const std::string title = TitleOf(group);
    for (const FilterTitle& row : kFilterTitles) {
      if (title != row.title) continue;
      MsgFilterGroup& entry = setting.*row.entry;
      entry.group_id = TextNumber(Member(group, "id"));
      // The sense is turned round here: the service's status 0 becomes push_on 1, and any other
      // status becomes 0.
      entry.push_on = TextNumber(Member(group, "status")) == 0 ? 1 : 0;
    }
  });
}

// The counterpart of ReadFilter for the change request: it collects the ids of the groups whose
// push_on is 0. If only system with id 3 and face with id 9 are off, the text is "3,9", in the
// order of kUnpushOrder and not of the ids.
std::string UnpushedGroups(const MsgFilterSetting& setting) {
  std::string list;
  for (MsgFilterGroup MsgFilterSetting::*entry : kUnpushOrder) {
    const MsgFilterGroup& group = setting.*entry;
    if (group.push_on != 0) continue;
    if (!list.empty()) list += ',';
    list += std::to_string(group.group_id);
  }
  return list;
}

// The starting values before an answer is read. They also go out unchanged when the service
// refuses the request, so the receiver then sees 30 in the first entry and 0 in the others.
SdkMsgSaveDaysInfo FreshSaveDays() {
  SdkMsgSaveDaysInfo info{};
  info.days[0] = kSystemSaveDays;
  return info;
}

void ReadSaveDays(const Json::Value& items, SdkMsgSaveDaysInfo& info) {
  ForEachGroup(items, [&](const Json::Value& group) {
    const std::string title = TitleOf(group);
    for (const SaveDaysTitle& row : kSaveDaysTitles) {
      // Overwrites the starting value only for titles that are present in the answer; the other
      // categories keep what FreshSaveDays gave them.
      if (title == row.title) info.days[row.category] = TextNumber(Member(group, "save_days"));
    }
  });
}

// A GET whose failure line is the "request send failed" form.
WebCall SendFailedCall(const char* tag, const RequestUrl& url) {
  WebCall call = WebCall::Get(tag, url.Text());
  call.failureLine = SendFailureLine::SendFailed;
  return call;
}

}  // namespace

void OnGetFilterMsgReq(CMsgInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnGetFilterMsgReq]";
  RequestUrl url(kServiceBase, "/user/unpush_list");
  url.Standard(1);
  std::string answer;
  // On failure the helper has already notified the result, so the handler must only return;
  // another Notify here would answer the request twice.
  if (!SendOrAnswerFailure(self, SDKMSG_GET_FILTER_MSG, SendFailedCall(kTag, url), answer)) return;
  SdkResult result{};
  MsgFilterSetting setting{};
  Json::Value root;
  // The setting is filled only from an accepted answer. A refused one is still notified with both
  // blocks, the setting then being all zeros, so the receiver has to look at the result code
  // first.
  if (ReadAnswer("[ParseGetFilterMsgResponse]", answer, result, root, ServiceErrorLine::Comma)) {
    ReadFilter(Member(root, "data"), setting);
  }
  self.Notify(SDKMSG_GET_FILTER_MSG, &result, &setting, sizeof(result), sizeof(setting));
}

// The group ids travel as one comma-separated value; with every group
// pushed the key goes out empty, which clears the service's list.
void OnSetFilterMsgReq(CMsgInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnSetFilterMsgReq]";
  MsgFilterSetting setting = CopyOrZero<MsgFilterSetting>(param1);
  RequestUrl url(kServiceBase, "/user/unpush");
  url.Token().RawKey("message_group_ids", UnpushedGroups(setting)).Key("av", 1).Key("platform", "pc");
  std::string answer;
  if (!SendOrAnswerFailure(self, SDKMSG_SET_FILTER_MSG, WebCall::Get(kTag, url.Text()), answer)) return;
  SdkResult result{};
  Json::Value root;
  // The return value can be dropped because the code is in the result. The setting sent back is
  // the one that was requested, whether or not the service accepted it.
  ReadAnswer("[ParseSetFilterMsgResponse]", answer, result, root, ServiceErrorLine::Comma);
  self.Notify(SDKMSG_SET_FILTER_MSG, &result, &setting, sizeof(result), sizeof(setting));
}

void OnGetMsgSaveDaysReq(CMsgInterface& self, void*, void*) {
  static constexpr char kTag[] = "[OnGetMsgSaveDaysReq]";
  RequestUrl url(kServiceStandard, "/common/config/message/group");
  url.Standard(1);
  std::string answer;
  if (!SendOrAnswerFailure(self, SDKMSG_GET_MSG_SAVE_DAYS, SendFailedCall(kTag, url), answer)) return;
  SdkResult result{};
  SdkMsgSaveDaysInfo info = FreshSaveDays();
  Json::Value root;
  if (ReadAnswer("[ParseGetMsgSaveDaysResponse]", answer, result, root, ServiceErrorLine::Comma)) {
    // The groups sit one level deeper here than in the filter answer: in "items" within "data",
    // not in "data" itself.
    ReadSaveDays(Member(Member(root, "data"), "items"), info);
  }
  self.Notify(SDKMSG_GET_MSG_SAVE_DAYS, &result, &info, sizeof(result), sizeof(info));
}
