/*
 * Keeps about the last minute of a stream for replay. Each track has a record list, which addFrame
 * fills and trims, and a replay list with a read index, from which getFrame hands out. Starting a
 * replay moves the record to the end of the replay list; clearing it releases that list and
 * rewinds the index, while a reset releases the records alone. The lists, blocks and index of a
 * track are used under that track's lock. A seek takes the audio lock while it holds the video
 * lock, so code needing both must take video first.
 */
#include "replay/CMediaOneMinPlay.h"

#include <vexor/win32/picture_counts.h>

#include "mediakit/vex_time.h"

using VEX_Common_Player::vex_AutoMutex;

namespace {

// A record is over its minute once its span reaches one millisecond more.
bool SpanExceeded(uint32_t oldest, uint32_t newest) {
  // Unsigned subtraction keeps the span right when timestamps wrap: from 4294967000 to 200 is 496
  // ms. A newest stamp below the oldest gives a huge span and so counts as exceeded.
  return newest - oldest > CMediaOneMinPlay::kRecordSpanMs;
}

bool IsKeyFrame(const QZMediaSample* sample) { return (sample->flags & SAMPLE_FLAG_KEY_FRAME) != 0; }

// The memory a copy of `size` payload bytes takes, as the process's count of
// replay bytes has it.
int64_t BytesOfCopy(uint32_t size) {
  return static_cast<int64_t>(sizeof(QZMediaSample)) + (size > 0 ? size + QZ_SAMPLE_PAYLOAD_PADDING : 0);
}

// The buffer's own copy: timestamp, flags and payload, nothing else.
QZMediaSample* CopyOf(const QZMediaSample& sample, SampleBlocks* blocks) {
  QZMediaSample* copy = blocks->Copy(sample);
  // Counts by the copy's size, which is 0 when the source had no data, so that ReleaseCopy later
  // subtracts the same number.
  if (copy) VexCountReplayBytes(BytesOfCopy(copy->size));
  return copy;
}

void ReleaseCopy(QZMediaSample* copy, SampleBlocks* blocks) {
  // Must come before the release, after which the copy's size may no longer be read.
  VexCountReplayBytes(-BytesOfCopy(copy->size));
  blocks->Release(copy);
}

}  // namespace

// Every copy has to go back before the block members are destroyed, because a block with a copy
// still in it is not freed by them. This also brings the process's byte count back down.
CMediaOneMinPlay::~CMediaOneMinPlay() {
  clearVideoReplay();
  clearAudioReplay();
  reset();
}

int32_t CMediaOneMinPlay::reserved() { return reset(); }

// Takes the two locks one after the other, not nested. A running replay and its position are left
// as they are.
int32_t CMediaOneMinPlay::reset() {
  {
    vex_AutoMutex guard(&videoLock_);
    ReleaseAll(&videoRecord_, &videoBlocks_);
  }
  vex_AutoMutex guard(&audioLock_);
  ReleaseAll(&audioRecord_, &audioBlocks_);
  return 0;
}

// A null sample or another track is ignored and still answered with 0, as is a copy that failed
// for lack of memory.
int32_t CMediaOneMinPlay::addFrame(int32_t track, QZMediaSample* sample) {
  if (!sample || (track != QZ_TRACK_AUDIO && track != QZ_TRACK_VIDEO)) return 0;
  if (track == QZ_TRACK_VIDEO) {
    AddVideo(*sample);
  } else {
    AddAudio(*sample);
  }
  return 0;
}

// The span is measured over the stored pictures before the new one joins, so the record may run
// past the minute until the next picture comes. With 0 (key), 30000 (key) and 60001 stored, the
// next picture sends out 0 and leaves 30000 first.
void CMediaOneMinPlay::AddVideo(const QZMediaSample& sample) {
  vex_AutoMutex guard(&videoLock_);
  const Stored copy{CopyOf(sample, &videoBlocks_), VEX_Common_Player::vex_tick_count()};
  if (!copy.sample) return;
  while (!videoRecord_.empty() &&
         SpanExceeded(videoRecord_.front().sample->timestamp, videoRecord_.back().sample->timestamp)) {
    // Whole groups of pictures leave together.
    do {
      // The front is a key frame, since an empty record accepts nothing else; it goes first, then
      // the pictures up to the next key frame.
      ReleaseCopy(videoRecord_.front().sample, &videoBlocks_);
      videoRecord_.pop_front();
    } while (!videoRecord_.empty() && !IsKeyFrame(videoRecord_.front().sample));
  }
  // Also after an eviction that emptied the record: a replay must start on
  // a picture that decodes.
  if (videoRecord_.empty() && !IsKeyFrame(copy.sample)) {
    ReleaseCopy(copy.sample, &videoBlocks_);
    return;
  }
  videoRecord_.push_back(copy);
}

void CMediaOneMinPlay::AddAudio(const QZMediaSample& sample) {
  vex_AutoMutex guard(&audioLock_);
  const Stored copy{CopyOf(sample, &audioBlocks_), VEX_Common_Player::vex_tick_count()};
  if (!copy.sample) return;
  // Audio whose timestamps do not move (some devices stamp every frame 0)
  // would never leave by media time; arrival time bounds it to the minute.
  while (!audioRecord_.empty() &&
         (SpanExceeded(audioRecord_.front().sample->timestamp, audioRecord_.back().sample->timestamp) ||
          SpanExceeded(audioRecord_.front().arrivalTick, audioRecord_.back().arrivalTick))) {
    // Audio leaves frame by frame, without regard to key frames. The newest stored frame stays, as
    // its span to itself is 0.
    ReleaseCopy(audioRecord_.front().sample, &audioBlocks_);
    audioRecord_.pop_front();
  }
  audioRecord_.push_back(copy);
}

// The data pointer in out is that of the stored copy, so it holds until the replay is cleared or
// the buffer is destroyed.
int32_t CMediaOneMinPlay::getFrame(int32_t track, QZMediaSample* out) {
  if (!out) return VMM_E_INVALID_ARG;
  if (track == QZ_TRACK_AUDIO) {
    vex_AutoMutex guard(&audioLock_);
    return HandOut(audioReplay_, &audioIndex_, out);
  }
  if (track != QZ_TRACK_VIDEO) return VMM_E_INVALID_ARG;
  vex_AutoMutex guard(&videoLock_);
  const int32_t result = HandOut(videoReplay_, &videoIndex_, out);
  // Counted from the first picture of the replay, so a seek shows here once the next picture is
  // handed out.
  if (result == 0) elapsedMs_ = out->timestamp - videoReplay_.front().sample->timestamp;
  return result;
}

// A negative index, set by a video seek that found no key frame, ends the replay even when the
// list is empty; an empty list with any other index is a failure. The index moves on success
// alone, so after the last sample it equals the list's size and later appended samples follow on.
int32_t CMediaOneMinPlay::HandOut(const StoredList& list, int32_t* index, QZMediaSample* out) {
  if (*index < 0 || (!list.empty() && static_cast<size_t>(*index) > list.size() - 1)) return kReplayNoMore;
  if (list.empty()) return VMM_E_FAIL;
  *out = *list[static_cast<size_t>(*index)].sample;
  ++*index;
  return 0;
}

int32_t CMediaOneMinPlay::startVideoReplay() {
  vex_AutoMutex guard(&videoLock_);
  // The index is kept, so a start in the middle of a replay goes on from where it was.
  MoveAll(&videoRecord_, &videoReplay_);
  return 0;
}

int32_t CMediaOneMinPlay::startAudioReplay() {
  vex_AutoMutex guard(&audioLock_);
  MoveAll(&audioRecord_, &audioReplay_);
  return 0;
}

int32_t CMediaOneMinPlay::clearVideoReplay() {
  vex_AutoMutex guard(&videoLock_);
  ReleaseAll(&videoReplay_, &videoBlocks_);
  videoIndex_ = 0;
  return 0;
}

int32_t CMediaOneMinPlay::clearAudioReplay() {
  vex_AutoMutex guard(&audioLock_);
  ReleaseAll(&audioReplay_, &audioBlocks_);
  audioIndex_ = 0;
  return 0;
}

// Goes to the last key frame at or before the asked second, counted from the first picture. With
// key frames at 0, 4000 and 12000, second 5 gives target 5000 and lands on 4000.
int32_t CMediaOneMinPlay::seekReplay(uint32_t seconds) {
  vex_AutoMutex guard(&videoLock_);
  if (videoReplay_.empty()) {
    videoIndex_ = -1;
    return 0;
  }
  const uint32_t target = videoReplay_.front().sample->timestamp + seconds * 1000u;
  // Beyond the end the walk takes every frame, so the last key frame wins.
  const bool beyondEnd = videoReplay_.back().sample->timestamp < target;
  int32_t keyIndex = -1;
  for (size_t i = 0; i < videoReplay_.size(); ++i) {
    const QZMediaSample* sample = videoReplay_[i].sample;
    // Relies on timestamps that rise through the list.
    if (!beyondEnd && sample->timestamp > target) break;
    if (IsKeyFrame(sample)) keyIndex = static_cast<int32_t>(i);
  }
  videoIndex_ = keyIndex;
  // Audio goes to the key frame's time, not the asked second, so that both tracks resume together.
  if (keyIndex >= 0) SeekAudioTo(videoReplay_[static_cast<size_t>(keyIndex)].sample->timestamp);
  return 0;
}

// Picks the first audio frame at or after the timestamp. If there is none, the index ends at the
// list's size and getFrame reports no more.
void CMediaOneMinPlay::SeekAudioTo(uint32_t timestamp) {
  vex_AutoMutex guard(&audioLock_);
  if (audioReplay_.empty()) return;
  size_t index = 0;
  while (index < audioReplay_.size() && audioReplay_[index].sample->timestamp < timestamp) ++index;
  audioIndex_ = static_cast<int32_t>(index);
}

int32_t CMediaOneMinPlay::getReplayDuration(uint32_t* out) {
  if (!out) return VMM_E_INVALID_ARG;
  vex_AutoMutex guard(&videoLock_);
  *out = videoReplay_.empty()
             ? 0
             : (videoReplay_.back().sample->timestamp - videoReplay_.front().sample->timestamp) / 1000u;
  return 0;
}

int32_t CMediaOneMinPlay::getReplayElapsed(uint32_t* out) {
  if (!out) return VMM_E_INVALID_ARG;
  vex_AutoMutex guard(&videoLock_);
  *out = elapsedMs_ / 1000u;
  return 0;
}

// The caller holds the track's lock and passes the blocks the copies were made from.
void CMediaOneMinPlay::ReleaseAll(StoredList* list, SampleBlocks* blocks) {
  for (const Stored& stored : *list) ReleaseCopy(stored.sample, blocks);
  list->clear();
}

// Ownership passes with the pointers: no payload is copied and the byte count stays the same.
void CMediaOneMinPlay::MoveAll(StoredList* from, StoredList* to) {
  to->insert(to->end(), from->begin(), from->end());
  from->clear();
}
