/*
 * Turns the world file's message object into seed messages and message groups. Single items are
 * read first and each series is expanded after them into the same list, so that list holds the
 * items before the series; groups go to a list of their own. Members that get no further treatment
 * travel on as compact JSON text.
 */
#include "world/message_world_reader.h"

#include "server/json_readers.h"

namespace cloudsim {

void ReadMessageWorld(const Json::Value& messages, MessageWorld* out) {
  using namespace worldread;
  *out = MessageWorld{};
  if (messages.isNull()) return;
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  ForEachOf(messages, "items", "messages", [&](const Json::Value& item, const std::string& at) {
    SeedMessage message;
    message.category = Text(item, "category", at);
    message.messageId = Text(item, "message_id", at);
    message.stat = Small(item, "stat", at);
    Json::Value listed = item;
    // Stat and category leave the text because the message holds them as fields; "message_id"
    // stays in both.
    listed.removeMember("stat");
    listed.removeMember("category");
    message.itemJson = Json::writeString(compact, listed);
    out->messages.push_back(std::move(message));
  });
  // A series: "count" messages of one category, ids "<prefix>-<n>" and
  // titles "<title> <n>" from 1, the other members as given.
  ForEachOf(messages, "series", "messages", [&](const Json::Value& series, const std::string& at) {
    const int count = Small(series, "count", at);
    const std::string prefix = Text(series, "prefix", at);
    const std::string title = Text(series, "title", at);
    // Prefix "a", title "T" and count 2 give a-1 "T 1" and a-2 "T 2"; a count of 0 or less gives
    // nothing.
    for (int n = 1; n <= count; ++n) {
      SeedMessage message;
      message.category = Text(series, "category", at);
      message.messageId = prefix + "-" + std::to_string(n);
      Json::Value listed = series;
      // A "stat" given here is dropped without being read, so the message keeps its default.
      for (const char* member : {"count", "prefix", "category", "stat"}) listed.removeMember(member);
      listed["message_id"] = message.messageId;
      listed["title"] = title + " " + std::to_string(n);
      message.itemJson = Json::writeString(compact, listed);
      out->messages.push_back(std::move(message));
    }
  });
  ForEachOf(messages, "groups", "messages", [&](const Json::Value& item, const std::string& at) {
    SeedMessageGroup group;
    group.id = Text(item, "id", at);
    group.title = Text(item, "title", at);
    group.status = Small(item, "status", at);
    group.saveDays = Small(item, "save_days", at);
    out->groups.push_back(std::move(group));
  });
}

}  // namespace cloudsim
