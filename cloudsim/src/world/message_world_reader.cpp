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
    listed.removeMember("stat");
    listed.removeMember("category");
    message.itemJson = Json::writeString(compact, listed);
    out->messages.push_back(std::move(message));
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
