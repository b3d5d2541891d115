// The exports of the message centre: each copies its arguments into the
// blocks of one message of group 4 and posts it without dropping an older
// request of the same command.
#include <cstring>

#include "apigate/message_records.h"
#include "exports/export_support.h"

namespace {

// Wraps the message-centre calls as messages: plain queries send no blocks, updates send one
// record copied byte by byte and refuse null, and the pull request sends a number and a 64-bit
// cursor.
constexpr bool kMessageKeeps = false;

template <typename BuildBlocks>
int PostMessageBlocks(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kMessage, command, kMessageKeeps, build);
}

}  // namespace

extern "C" {

int Sdk_Get_Pull_Msg(int32_t category, int32_t cursorLow, int32_t cursorHigh) {
  // The cursor arrives as two 32-bit halves. Each goes through uint32_t first, or a negative low
  // half would spread its sign over the high one. A low half of -1 and a high half of 1 give
  // 4294967296 + 4294967295 = 8589934591.
  const int64_t cursor =
      static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(cursorHigh)) << 32) |
                           static_cast<uint32_t>(cursorLow));
  return PostMessageBlocks(messagecmd::kGetPullMsg, [&] {
    // The cursor is copied as 8 raw bytes, so the reader must take it as an int64_t.
    return Blocks{NewIntBlock(category), NewCopyBlock(&cursor, sizeof(cursor))};
  });
}

int Sdk_Get_Msg_Unread() {
  return PostMessageBlocks(messagecmd::kGetMsgUnread, [] { return Blocks{}; });
}

int Sdk_Update_Msg_State(const SdkMsgInfo* message) {
  if (message == nullptr) return -1;
  return PostMessageBlocks(messagecmd::kUpdateMsgState,
                           [&] { return Blocks{NewCopyBlock(message, sizeof(SdkMsgInfo)), nullptr}; });
}

int Sdk_Get_Msg_Server() {
  return PostMessageBlocks(messagecmd::kGetMsgServer, [] { return Blocks{}; });
}

int Sdk_Get_Filter_Msg() {
  return PostMessageBlocks(messagecmd::kGetFilterMsg, [] { return Blocks{}; });
}

int Sdk_Set_Filter_Msg(const MsgFilterSetting* setting) {
  if (setting == nullptr) return -1;
  return PostMessageBlocks(messagecmd::kSetFilterMsg,
                           [&] { return Blocks{NewCopyBlock(setting, sizeof(MsgFilterSetting)), nullptr}; });
}

int Sdk_Get_Msg_SaveDays() {
  return PostMessageBlocks(messagecmd::kGetMsgSaveDays, [] { return Blocks{}; });
}
}
