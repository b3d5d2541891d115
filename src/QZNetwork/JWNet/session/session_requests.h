#pragma once
// SessionRequests: what the host asked a stream session to send, waiting
// for the worker: device data blocks, talk-audio pieces, actions and
// record-list queries, each first in first out. Host threads push, the
// worker takes one entry per message; the queues outlive reconnects.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "mediakit/vex_mutex.h"

namespace qznet {

struct TalkPiece {
  std::vector<uint8_t> bytes;
  uint32_t sentOffset = 0;
  uint32_t sequence = 0;
  bool IsEndMarker() const { return bytes.size() == 2 && bytes[0] == 0 && bytes[1] == 0; }
};

struct ActionRequest {
  int32_t code = 0;
  int32_t parameter = 0;
  int32_t third = 0;
};

struct HistoryQuery {
  uint32_t start = 0;
  uint32_t end = 0;
  uint8_t kind = 1;
};

// A slice of the oldest talk piece for one message.
struct TalkSlice {
  uint32_t sequence = 0;
  uint32_t total = 0;
  uint32_t offset = 0;
  std::vector<uint8_t> bytes;
  bool endMarker = false;
};

class SessionRequests {
 public:
  static constexpr uint32_t kMaxOemBytes = 8192;
  static constexpr uint32_t kTalkPieceBytes = 131072;

  bool PushOemData(const void* data, uint32_t length);
  bool PushAudioData(const void* data, uint32_t length);
  bool PushAction(int32_t code, int32_t parameter, int32_t third);
  void PushHistoryQueries(uint32_t start, uint32_t end);

  std::optional<std::vector<uint8_t>> TakeOemData();
  std::optional<ActionRequest> TakeAction();
  std::optional<HistoryQuery> TakeHistoryQuery();
  // Up to `maxBytes` of the oldest talk piece; the piece leaves the queue
  // when all its bytes are out. `endMarkerRule` treats two zero bytes as
  // the end of the talk stream (stream-server link only).
  std::optional<TalkSlice> TakeTalkSlice(uint32_t maxBytes, bool endMarkerRule);

  bool HasOemData();
  bool HasAction();
  bool HasTalk();
  bool HasHistoryQuery();
  // Tick of the last push, 0 when nothing was ever pushed.
  uint32_t LastPushTick();

 private:
  void NotePush();

  VEX_Common_Player::vex_CMutex lock_;
  std::deque<std::vector<uint8_t>> oem_;
  std::deque<TalkPiece> talk_;
  std::deque<ActionRequest> actions_;
  std::deque<HistoryQuery> history_;
  uint32_t lastPushTick_ = 0;
};

}  // namespace qznet
