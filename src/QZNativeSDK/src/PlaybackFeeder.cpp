/*
 * Keeps a seek state per channel and asks the camera for more recorded video when the buffered
 * media runs low. Seeks and stream announcements create and update the entries; each pass walks
 * the table, measures every channel it reaches and refills where a mode's conditions hold. Two
 * atomic flags and the source type choose the modes, while the table and counters are guarded by
 * the feeder lock.
 */
#include "PlaybackFeeder.h"

#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace qznative {

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_tick_count;

namespace {
constexpr uint32_t kFirstModeIntervalMs = 1000;
constexpr uint32_t kRefillGiveUpMs = 20000;
// Counted in low-cache passes, not in time: a refill falls due at counts 0, 60, 120 and so on.
constexpr uint32_t kSecondModeRhythm = 60;
constexpr int32_t kRefillStepS = 20;
constexpr int32_t kFirstModeStepS = 5;
constexpr int32_t kFrameLossMs = 10000;
constexpr int32_t kSourceTypeTs = 1;
}  // namespace

int32_t BufferedMediaMs(CNativeElement& element) {
  int32_t newest = 0;
  if (!element.Source() || element.Source()->getTrackTime(QZ_TRACK_VIDEO, &newest) != 0) return 0;
  int32_t rendered = 0;
  // A missing player or failed query counts as time 0. With the newest video at 45000 and 30000
  // rendered, 15000 ms are buffered, which is below the low-water mark.
  if (element.Player() && element.Player()->getParam(VMP_PID_PLAYING_TIME, &rendered) != 0) rendered = 0;
  return newest - rendered;
}

void PlaybackFeeder::Pass() {
  {
    // The reference is given back before the feeder lock is taken, so waiting for that lock cannot
    // hold up a removal of the element.
    ElementRegistry::Ref first = wrapper_->FirstElement();
    if (!first || !first->Player() || !first->Source() || !first->Camera()) return;
  }
  vex_AutoMutex guard(&lock_);
  // The modes do not exclude each other; with both conditions met, one pass runs both.
  if (tsArriving_ && sourceType_ == kSourceTypeTs) FirstModePass();
  if (dragSeek_ && tsArriving_) SecondModePass();
}

void PlaybackFeeder::Refill(CNativeElement& element, SeekState& state, int32_t target, int32_t length,
                            const char* failure) {
  state.target = target;
  // The camera is asked first. If it refuses, the source is not moved and keeps its place.
  if (!element.Camera()->playFromSpecifiedPosition(sourceType_, 0, static_cast<uint32_t>(target))) {
    VEX_ERROR("%s", failure);
    return;
  }
  const int32_t positionMs = target;
  element.Source()->seekTo(&positionMs);
  state.lastPosition = target;
  state.lastSeekTick = state.now;
  VEX_INFO("player cache size:%d s", length);
  VEX_INFO("seek %u, is_drag = %i, playback_source_type = %i, seek_count = %i", static_cast<uint32_t>(target), 0,
           sourceType_.load(), static_cast<int32_t>(state.seekCount));
}

void PlaybackFeeder::FirstModePass() {
  for (auto& [key, state] : table_) {
    state.target = 0;
    state.now = vex_tick_count();
    ElementRegistry::Ref element = wrapper_->Element(&key, "functionMainThread");
    if (!element || !element->Source()) {
      VEX_ERROR("functionMainThread can not get media source 1");
      return;
    }
    const int32_t length = BufferedMediaMs(*element);
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967000 to 200 gives
    // 496 ms.
    if (length >= kLowWaterMs || state.now - state.lastSeekTick < kFirstModeIntervalMs) continue;
    // The counter starts at 1 and is shared by the table's channels. With a single channel and
    // base 100, the targets are 105, then 110.
    const int32_t target = static_cast<int32_t>(refillCounter_ * kFirstModeStepS) + state.base;
    state.seekCount = 0;
    ++refillCounter_;
    if (!element->Camera()) {
      VEX_ERROR("functionMainThread can not get remote camera 1");
      return;
    }
    Refill(*element, state, target, length, "failed to seek 1!");
  }
}

void PlaybackFeeder::SecondModePass() {
  for (auto& [key, state] : table_) {
    state.target = 0;
    state.now = vex_tick_count();
    ElementRegistry::Ref element = wrapper_->Element(&key, "functionMainThread");
    if (!element || !element->Source()) {
      VEX_ERROR("functionMainThread can not get media source 2");
      return;
    }
    const int32_t length = BufferedMediaMs(*element);
    if (length == 0) VEX_INFO("player's cache is no data!!!");
    if (length < 0) VEX_WARNING("frame disorder!!! player cache size = %d", length);
    // Only a warning: a fall from 15000 to 4000 is a loss of 11000 and gets logged.
    if (lastCacheLength_ - length > kFrameLossMs) VEX_WARNING("frame loss!!! loss length = %d", lastCacheLength_ - length);
    lastCacheLength_ = length;
    if (length >= kLowWaterMs) continue;
    bool refill = false;
    int32_t target = 0;
    // The choices below can replace this target. With base 100, last position 140 and count 60,
    // 120 is set here and then becomes 160.
    if (state.endReached) {
      target = state.base + kRefillStepS;
      state.endReached = false;
      refill = true;
    }
    // No refill has succeeded for 20 seconds, so the target goes back to the announced base
    // instead of moving on from the last position.
    if (state.now - state.lastSeekTick >= kRefillGiveUpMs) {
      state.seekCount = 0;
      target = state.base + kRefillStepS;
      refill = true;
    } else if (state.seekCount % kSecondModeRhythm == 0) {
      target = state.lastPosition + kRefillStepS;
      refill = true;
    }
    if (!element->Camera()) {
      VEX_ERROR("functionMainThread can not get remote camera 2");
      return;
    }
    if (refill) Refill(*element, state, target, length, "failed to seek 2!");
    // Reached only with a low cache, so a well-filled channel does not advance its rhythm.
    ++state.seekCount;
  }
}

void PlaybackFeeder::Forget(const DeviceChannel& dc) {
  dragSeek_ = false;
  tsArriving_ = false;
  // A running pass holds this lock, so the entry is not erased while the pass is using it.
  vex_AutoMutex guard(&lock_);
  table_.erase(dc);
}

void PlaybackFeeder::SetSourceType(int32_t type) { sourceType_ = type; }

void PlaybackFeeder::EraseEntry(const DeviceChannel& dc) {
  vex_AutoMutex guard(&lock_);
  table_.erase(dc);
}

void PlaybackFeeder::StartDragged(const DeviceChannel& dc, int32_t seekTime) {
  dragSeek_ = true;
  vex_AutoMutex guard(&lock_);
  SeekState state;
  // The give-up time starts now, and the zero count makes the first low-cache pass ask at once: a
  // seek to 300 leads to target 320.
  state.lastSeekTick = vex_tick_count();
  state.base = seekTime;
  state.lastPosition = seekTime;
  table_[dc] = state;
  lastCacheLength_ = 0;
}

bool PlaybackFeeder::NoteTsData(const DeviceChannel& dc, int32_t start, int32_t moreA, uint32_t amount,
                                int32_t moreB) {
  tsArriving_ = true;
  vex_AutoMutex guard(&lock_);
  const auto found = table_.find(dc);
  if (found == table_.end()) {
    VEX_WARNING("failed to find TS record!");
    SeekState state;
    state.lastSeekTick = vex_tick_count();
    state.base = start;
    state.lastPosition = start;
    table_[dc] = state;
    lastCacheLength_ = 0;
    return false;
  }
  SeekState& state = found->second;
  state.base = start;
  // Two zeros mark the announcement of a new total. Later amounts add up against it: with 1000
  // expected, 600 and then 400 set the end mark.
  if (moreA == 0 && moreB == 0) {
    state.expected = amount;
    state.received = 0;
    return false;
  }
  state.received += amount;
  if (state.received >= state.expected) state.endReached = true;
  if (amount == 0) return false;
  // True once per entry; a new total does not reset this count, and empty announcements do not use
  // it up.
  return state.firstDataCount++ == 0;
}

bool PlaybackFeeder::HasEntry(const DeviceChannel& dc) {
  vex_AutoMutex guard(&lock_);
  return table_.count(dc) != 0;
}

SeekState PlaybackFeeder::EntryOf(const DeviceChannel& dc) {
  vex_AutoMutex guard(&lock_);
  const auto found = table_.find(dc);
  // Returns a copy, or a default state for an unknown channel; HasEntry tells the two apart.
  return found == table_.end() ? SeekState{} : found->second;
}

}  // namespace qznative
