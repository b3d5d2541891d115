// The exports of the GB28181 requests (group 13): each copies its record
// into the blocks of one message and posts it without dropping an older
// request of the same command.
#include "apigate/gb28181_api.h"
#include "exports/export_support.h"
#include "netlet/netlet.h"

namespace {

constexpr bool kGbKeeps = false;

template <typename Record>
int PostGbRecord(int command, const Record* record) {
  if (record == nullptr) return -1;
  return PostRequestMessage(requestgroup::kGb28181, command, kGbKeeps, [&] { return Blocks{RecordBlock(record), nullptr}; });
}

}  // namespace

extern "C" {

int Sdk_GB28181_CloseVideo(const GB28181Session* session) {
  return PostGbRecord(gb28181cmd::kCloseVideo, session);
}

int Sdk_GB28181_CloseHeart(const GB28181Session* session) {
  return PostGbRecord(gb28181cmd::kCloseHeart, session);
}

int Sdk_GB28181_Speed(const GB28181Session* session) {
  return PostGbRecord(gb28181cmd::kSpeed, session);
}

int Sdk_GB28181_QueryRecord(const RecordQueryParam* query) {
  return PostGbRecord(gb28181cmd::kQueryRecord, query);
}

int Sdk_GB28181_DownloadRecord(const DownloadRecord* record, bool restart) {
  if (record == nullptr) return -1;
  return PostRequestMessage(requestgroup::kGb28181, gb28181cmd::kDownloadRecord, kGbKeeps, [&] {
    return Blocks{RecordBlock(record), NewByteBlock(restart ? 1 : 0)};
  });
}

int Sdk_GB28181_LossRate(const GB28181Session* session) {
  return PostGbRecord(gb28181cmd::kLossRate, session);
}
}  // extern "C"
