#pragma once
// The interface class of request group 0, the general web API, and its
// command routing table.
#include <cstdint>

#include "core/command_table.h"
#include "core/corekit_use.h"
#include "core/web_runable.h"

namespace Json {
class Value;
}

class CWebInterface : public webRunable {
 public:
  // Handlers are free functions of their request family's own file, so a
  // family joins by filling its rows in web_interface.cpp without touching
  // this class.
  using Command = CommandRow<CWebInterface>;

  explicit CWebInterface(int sequence) : webRunable(sequence) {}

  // Calls the handler of the command and returns 1; 0 without calling
  // anything when the code is not one of the general family's.
  int Dispatch(int command, void* param1, void* param2) override;
  int FailureResultId(int command) const override;
  int32_t FailureExtra(int command, void* param1, void* param2) const override;

  // The routing row of a code, or null when the code is not one of the
  // general family's.
  static const Command* FindCommand(int code);

  // Serialises the channel-list requests; lives as long as the library.
  static lMutex& ChannelListLock();

  // Number readers of the answer parsers: a numeric text is read from its
  // first 63 characters, a number by the JSON library.
  static int32_t JsonToInt(Json::Value value);
  static int64_t JsonToInt64(Json::Value value);
};
