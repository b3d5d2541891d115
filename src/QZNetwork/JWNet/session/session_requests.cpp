/*
 * Keeps four request queues and the tick of the last push under one lock. Push methods append and
 * stamp the tick through NotePush; Take methods remove from the front and return nullopt when the
 * queue is empty. Talk audio is cut twice: into pieces when pushed, then into message-sized slices
 * when taken.
 */
#include "session_requests.h"

#include <algorithm>
#include <mutex>

#include "mediakit/vex_log.h"
#include "vexor/base/clock.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
// Talk pieces of every session of the process share one numbering.
uint32_t NextTalkSequence() {
  // The counter is shared by all instances, so their own lock_ cannot protect it. The first number
  // handed out is 1.
  static std::mutex lock;
  static uint32_t counter = 0;
  std::lock_guard<std::mutex> guard(lock);
  return ++counter;
}

template <typename T>
std::optional<T> PopFront(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T front = std::move(queue.front());
  queue.pop_front();
  return front;
}
}  // namespace

// The caller must hold lock_. A real tick of 0 is stored as 1, because 0 means that nothing was
// ever pushed.
void SessionRequests::NotePush() {
  lastPushTick_ = vexbase::Clock().TickCount();
  if (lastPushTick_ == 0) lastPushTick_ = 1;
}

bool SessionRequests::PushOemData(const void* data, uint32_t length) {
  // Null is accepted only with length 0, which queues an empty block.
  if (length > kMaxOemBytes || (length > 0 && !data)) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  vex_AutoMutex guard(&lock_);
  oem_.emplace_back(bytes, bytes + length);
  NotePush();
  VEX_INFO("push oem data, queue length %u", static_cast<unsigned>(oem_.size()));
  return true;
}

bool SessionRequests::PushAudioData(const void* data, uint32_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  vex_AutoMutex guard(&lock_);
  NotePush();
  // Null audio queues no piece but has already renewed the push tick.
  if (!bytes) return true;
  for (uint32_t offset = 0; offset < length; offset += kTalkPieceBytes) {
    // 300000 bytes become pieces of 131072, 131072 and 37856 bytes, each with its own sequence
    // number.
    const uint32_t size = std::min(kTalkPieceBytes, length - offset);
    TalkPiece piece;
    piece.bytes.assign(bytes + offset, bytes + offset + size);
    piece.sequence = NextTalkSequence();
    talk_.push_back(std::move(piece));
  }
  VEX_INFO("push audio data, queue length %u", static_cast<unsigned>(talk_.size()));
  return true;
}

bool SessionRequests::PushAction(int32_t code, int32_t parameter, int32_t third) {
  vex_AutoMutex guard(&lock_);
  actions_.push_back({code, parameter, third});
  NotePush();
  VEX_INFO("push action %d, queue length %u", code, static_cast<unsigned>(actions_.size()));
  return true;
}

void SessionRequests::PushHistoryQueries(uint32_t start, uint32_t end) {
  vex_AutoMutex guard(&lock_);
  // The range is queued twice, as kind 1 and kind 2; the single lock scope keeps the pair
  // together.
  history_.push_back({start, end, 1});
  history_.push_back({start, end, 2});
  NotePush();
}

std::optional<std::vector<uint8_t>> SessionRequests::TakeOemData() {
  vex_AutoMutex guard(&lock_);
  return PopFront(oem_);
}

std::optional<ActionRequest> SessionRequests::TakeAction() {
  vex_AutoMutex guard(&lock_);
  return PopFront(actions_);
}

std::optional<HistoryQuery> SessionRequests::TakeHistoryQuery() {
  vex_AutoMutex guard(&lock_);
  return PopFront(history_);
}

std::optional<TalkSlice> SessionRequests::TakeTalkSlice(uint32_t maxBytes, bool endMarkerRule) {
  vex_AutoMutex guard(&lock_);
  if (talk_.empty()) return std::nullopt;
  // Must stay a reference: sentOffset is advanced in the queued piece, so the next call resumes
  // there.
  TalkPiece& piece = talk_.front();
  TalkSlice slice;
  slice.sequence = piece.sequence;
  // The marker leaves the queue as a slice without bytes. With the rule off, the same two zero
  // bytes go out as ordinary audio.
  if (endMarkerRule && piece.IsEndMarker()) {
    slice.endMarker = true;
    talk_.pop_front();
    return slice;
  }
  const uint32_t total = static_cast<uint32_t>(piece.bytes.size());
  // With maxBytes 2000, a 5000-byte piece yields slices at offsets 0, 2000 and 4000 of 2000, 2000
  // and 1000 bytes; the last one removes the piece.
  const uint32_t size = std::min(maxBytes, total - piece.sentOffset);
  slice.total = total;
  slice.offset = piece.sentOffset;
  slice.bytes.assign(piece.bytes.begin() + piece.sentOffset, piece.bytes.begin() + piece.sentOffset + size);
  piece.sentOffset += size;
  if (piece.sentOffset >= total) talk_.pop_front();
  return slice;
}

bool SessionRequests::HasOemData() {
  vex_AutoMutex guard(&lock_);
  return !oem_.empty();
}

bool SessionRequests::HasAction() {
  vex_AutoMutex guard(&lock_);
  return !actions_.empty();
}

bool SessionRequests::HasTalk() {
  vex_AutoMutex guard(&lock_);
  return !talk_.empty();
}

bool SessionRequests::HasHistoryQuery() {
  vex_AutoMutex guard(&lock_);
  return !history_.empty();
}

uint32_t SessionRequests::LastPushTick() {
  vex_AutoMutex guard(&lock_);
  return lastPushTick_;
}

}  // namespace qznet
