#pragma once
// The part of the world that the message-centre endpoints keep: the
// messages of every category, newest first, as the service lists them.
// Seeded from the world file's optional "messages" object (see README.md);
// the state update changes a message's state while the simulator runs, and
// the filter change the groups' states for the account that changes it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cloudsim {

struct SeedMessage {
  std::string category;   // the category as the service names it ("system", "face", ...)
  std::string messageId;  // "message_id"
  int stat = 0;           // 0 unread, 1 read
  std::string itemJson;   // the listed item, compact JSON; "stat" is added when listed
};

// A message group: its push filter state and how long its messages are
// kept.
struct SeedMessageGroup {
  std::string id;     // "id", a decimal text
  std::string title;  // "system", "event", ...
  int status = 0;     // 0 pushed, 1 filtered out
  int saveDays = 0;   // "save_days"
};

struct MessageWorld {
  std::vector<SeedMessage> messages;
  std::vector<SeedMessageGroup> groups;  // their seeded states, for every account
  // The ids of the groups an account has filtered out, by its user id, once
  // it has changed its filter: each account keeps its own.
  std::map<int64_t, std::vector<std::string>> filteredOutByUser;
};

}  // namespace cloudsim
