// The message centre over the world's "messages" part: a category's page
// by cursor (the cursor is the position after the last item sent, and the
// answer names the next one only while items remain), the unread count of
// every category that has messages, and the state update that marks one
// message read; the message groups' push filter (list and change) and the
// days each group's messages are kept.
#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <map>

#include "routes/routes.h"
#include "routes/version_rule.h"
#include "server/json_readers.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {

constexpr int kMaxPage = 100;

bool ReadMessageNumber(const std::string& text, int64_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && stop == end;
}

Answer RefuseMessage(int code, const std::string& why) { return Answer::Envelope(code, why, ""); }

// A picture the world names by its place in the storage goes out as its
// address there.
Json::Value Listed(const SeedMessage& message, RouteContext& context) {
  Json::Value item;
  ParseJson(message.itemJson, &item);
  item["stat"] = std::to_string(message.stat);
  Json::Value& images = item["images"];
  for (Json::ArrayIndex i = 0; images.isArray() && i < images.size(); ++i) {
    const std::string name = images[i].isString() ? images[i].asString() : std::string();
    if (name.empty() || name.find("://") != std::string::npos) continue;
    images[i] = context.BaseUrl(kStorageService) + "/" + context.options().storageBucket + "/" + name;
  }
  if (images.isNull()) item.removeMember("images");
  return item;
}

Answer MessagePage(const Request& request, RouteContext& context) {
  const std::string title = request.Value("title");
  int64_t count = 0;
  if (title.empty() || !ReadMessageNumber(request.Value("count"), &count) || count < 1) {
    return RefuseMessage(codes::kMissingParameter, "title and count are required");
  }
  int64_t cursor = 0;
  if (request.Find("cursor") != nullptr && (!ReadMessageNumber(request.Value("cursor"), &cursor) || cursor < 0)) {
    return RefuseMessage(codes::kMissingParameter, "cursor is not a number");
  }
  std::vector<const SeedMessage*> ofTitle;
  for (const SeedMessage& message : context.world().messages.messages) {
    if (message.category == title) ofTitle.push_back(&message);
  }
  const int64_t size = static_cast<int64_t>(ofTitle.size());
  const int64_t first = std::min(cursor, size);
  const int64_t end = std::min(first + std::min<int64_t>(count, kMaxPage), size);
  Json::Value data(Json::objectValue);
  Json::Value items(Json::arrayValue);
  for (int64_t i = first; i < end; ++i) items.append(Listed(*ofTitle[static_cast<size_t>(i)], context));
  data["items"] = items;
  if (end < size) data["next_cursor"] = std::to_string(end);
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer UnreadCounts(const Request&, RouteContext& context) {
  std::map<std::string, int> unread;
  std::vector<std::string> order;
  for (const SeedMessage& message : context.world().messages.messages) {
    if (!unread.contains(message.category)) order.push_back(message.category);
    unread[message.category] += message.stat == 0 ? 1 : 0;
  }
  Json::Value items(Json::arrayValue);
  for (const std::string& title : order) {
    Json::Value item(Json::objectValue);
    item["title"] = title;
    item["unread_count"] = std::to_string(unread[title]);
    items.append(item);
  }
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer UpdateState(const Request& request, RouteContext& context) {
  const std::string id = request.Value("message_id");
  if (id.empty()) return RefuseMessage(codes::kMissingParameter, "message_id is required");
  for (SeedMessage& message : context.world().messages.messages) {
    if (message.messageId != id) continue;
    message.stat = 1;
    return Answer::Envelope(codes::kOk, "success", "");
  }
  return RefuseMessage(codes::kMissingParameter, "unknown message");
}

// The groups with their states as the account sees them: its own filter
// once it has set one, else the world's.
Json::Value GroupList(const MessageWorld& world, int64_t userId) {
  const auto own = world.filteredOutByUser.find(userId);
  Json::Value data(Json::arrayValue);
  for (const SeedMessageGroup& group : world.groups) {
    Json::Value item(Json::objectValue);
    item["id"] = group.id;
    item["title"] = group.title;
    item["status"] = own == world.filteredOutByUser.end()
                         ? group.status
                         : (std::find(own->second.begin(), own->second.end(), group.id) != own->second.end() ? 1 : 0);
    data.append(item);
  }
  return data;
}

Answer UnpushList(const Request&, RouteContext& context) {
  return JsonEnvelope(codes::kOk, "success", GroupList(context.world().messages, context.account()->userId));
}

// The listed groups become filtered out for the signed-in account and every
// other one pushed; an empty list pushes them all. An id the world does not
// know changes nothing.
Answer Unpush(const Request& request, RouteContext& context) {
  const std::string* list = request.Find("message_group_ids");
  if (list == nullptr) return RefuseMessage(codes::kMissingParameter, "message_group_ids is required");
  std::vector<std::string> ids;
  for (size_t start = 0; start < list->size();) {
    const size_t comma = std::min(list->find(',', start), list->size());
    ids.push_back(list->substr(start, comma - start));
    start = comma + 1;
  }
  MessageWorld& messages = context.world().messages;
  for (const std::string& id : ids) {
    const bool known = std::any_of(messages.groups.begin(), messages.groups.end(),
                                   [&](const SeedMessageGroup& group) { return group.id == id; });
    if (!known) return RefuseMessage(codes::kMissingParameter, "unknown message group " + id);
  }
  messages.filteredOutByUser[context.account()->userId] = std::move(ids);
  return Answer::Envelope(codes::kOk, "success", "");
}

Answer SaveDays(const Request&, RouteContext& context) {
  Json::Value items(Json::arrayValue);
  for (const SeedMessageGroup& group : context.world().messages.groups) {
    Json::Value item(Json::objectValue);
    item["title"] = group.title;
    item["save_days"] = std::to_string(group.saveDays);
    items.append(item);
  }
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

}  // namespace

void AddMessageRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kMessageService, "GET", "/user/message/cursor", WithVersion("4", MessagePage),
                      TokenRule::Required);
  dispatcher.AddRoute(kMessageService, "GET", "/user/message/unread_count", WithVersion("4", UnreadCounts),
                      TokenRule::Required);
  dispatcher.AddRoute(kMessageService, "POST", "/user/message/updateState", WithVersion("2", UpdateState),
                      TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/user/unpush_list", WithVersion("1", UnpushList), TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/user/unpush", WithVersion("1", Unpush), TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "GET", "/common/config/message/group", WithVersion("1", SaveDays),
                      TokenRule::Required);
}

}  // namespace cloudsim
