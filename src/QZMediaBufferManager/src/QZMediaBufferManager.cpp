/*
 * Turns frames that arrive in any order into one ordered stream per track. addFrame stores a
 * sample in its track's reorderMap, keyed by avSeq; the next getFrame on that track pumps the
 * whole map into readyList and hands out the front once pre-buffering allows it. A sample has one
 * owner as it moves from map to list to heldSample. queuedBytes covers the map and the list but
 * not the held sample. The pump, take and stall helpers expect their caller to hold the track's
 * lock.
 */
#include "QZMediaBufferManager.h"

#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace VEX_Common_HLS {

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_tick_count;
using VEX_Common_Player::vex_time_ms;

namespace {

// A front timestamp below this that lies this far behind the last hand-out
// means the stream's clock started over.
constexpr uint32_t kRestartMs = 5000;
// Acts as the number before 0: 0 - 0xFFFFFFFF wraps to 1, so after a reset a stream starting at 0
// counts as unbroken, while one starting at 5 has to wait for a key frame.
constexpr uint32_t kNoSeq = 0xFFFFFFFF;
constexpr uint32_t kNoHiddenTs = 0xFFFFFFFF;

}  // namespace

QZMediaBufferManager::QZMediaBufferManager() = default;

QZMediaBufferManager::~QZMediaBufferManager() { reset(); }

int32_t QZMediaBufferManager::reserved() { return VMM_OK; }

// Goes further than a flush: the held samples are freed too, so pointers in the last getFrame
// result of either track die here. The inner block lets go of the video lock before the audio lock
// is taken.
int32_t QZMediaBufferManager::reset() {
  {
    vex_AutoMutex lock(&video_.lock);
    DropQueued(video_);
    lastSeq_ = kNoSeq;
    video_.heldSample.reset();
  }
  vex_AutoMutex lock(&audio_.lock);
  DropQueued(audio_);
  audio_.heldSample.reset();
  return VMM_OK;
}

// Any value but the video track selects audio. The held sample, the started flag and lastSeq_
// survive, so the track resumes without pre-buffering, and video must still continue the numbering
// or begin at a key frame.
int32_t QZMediaBufferManager::flushTrack(int32_t track) {
  Track& flushed = track == QZ_TRACK_VIDEO ? video_ : audio_;
  vex_AutoMutex lock(&flushed.lock);
  DropQueued(flushed);
  return VMM_OK;
}

// Ownership passes to the manager only for the audio and video tracks, and there VMM_E_FAIL also
// means the sample is gone. For another track the sample stays the caller's.
int32_t QZMediaBufferManager::addFrame(int32_t track, QZMediaSample* sample) {
  if (!sample) return VMM_E_INVALID_ARG;
  VEX_INFO("add frame  type %d timestamp = %u ,avSeq = %u ,size =%d", track, sample->timestamp, sample->avSeq,
           static_cast<int>(sample->size));
  int32_t result = VMM_E_UNKNOWN_ID;
  if (track == QZ_TRACK_AUDIO) {
    vex_AutoMutex lock(&audio_.lock);
    result = Store(audio_, sample);
  } else if (track == QZ_TRACK_VIDEO) {
    vex_AutoMutex lock(&video_.lock);
    // Has to come before Store, which may release the sample.
    NoteVideoArrival(*sample);
    result = Store(video_, sample);
  } else if (track == QZ_TRACK_UNQUEUED) {
    result = VMM_E_NOT_SUPPORTED;
  }
  VEX_INFO("add frame done");
  return result;
}

int32_t QZMediaBufferManager::Store(Track& track, QZMediaSample* sample) {
  if (refusing_.load()) {
    releaseMediaSample(sample);
    return VMM_E_FAIL;
  }
  // Looked up ahead of the limits, so a repeated number is accepted even when the track holds its
  // full count.
  const auto existing = track.reorderMap.find(sample->avSeq);
  if (existing != track.reorderMap.end()) {
    if (existing->second.get() == sample) return VMM_OK;  // the same record offered twice
    track.queuedBytes -= existing->second->size;
    existing->second.reset(sample);
    track.queuedBytes += sample->size;
    return VMM_OK;
  }
  // Owned from here on, so the early return below frees the sample.
  OwnedSample owned(sample);
  const size_t held = track.reorderMap.size() + track.readyList.size();
  if (held >= kMaxSamplesPerTrack || track.queuedBytes + sample->size > kMaxBytesPerTrack) {
    VEX_WARNING("track full (%zu samples, %llu bytes), sample %u released\n", held,
                static_cast<unsigned long long>(track.queuedBytes), sample->avSeq);
    return VMM_E_FAIL;
  }
  track.queuedBytes += sample->size;
  // The signed difference follows the clock across its 32-bit wrap and ignores late samples: 1080
  // after 1120 gives -40 and changes nothing.
  if (!track.arrivedAny || static_cast<int32_t>(sample->timestamp - track.lastArrivedTs) > 0) {
    track.lastArrivedTs = sample->timestamp;
  }
  track.arrivedAny = true;
  track.reorderMap.emplace(sample->avSeq, std::move(owned));
  return VMM_OK;
}

void QZMediaBufferManager::NoteVideoArrival(const QZMediaSample& sample) {
  if (sample.flags & SAMPLE_FLAG_NO_RENDER) {
    if (firstHiddenTs_ == kNoHiddenTs) firstHiddenTs_ = sample.timestamp;
    // Hidden samples at 1000 and 1400 give 400 ms, which takeVideo subtracts from the buffered
    // span.
    hiddenSpan_ = sample.timestamp < firstHiddenTs_ ? 0 : sample.timestamp - firstHiddenTs_;
  } else if (sample.flags == 0 || (sample.flags & SAMPLE_FLAG_KEY_FRAME)) {
    // Header and end samples carry no arrival worth measuring.
    network_.addSample(vex_tick_count(), sample.timestamp);
  }
}

int32_t QZMediaBufferManager::getFrame(int32_t track, QZMediaSample* out) {
  if (track == QZ_TRACK_UNQUEUED) return VMM_E_NOT_SUPPORTED;
  if (!out || (track != QZ_TRACK_AUDIO && track != QZ_TRACK_VIDEO)) return VMM_E_INVALID_ARG;
  if (track == QZ_TRACK_VIDEO) {
    vex_AutoMutex lock(&video_.lock);
    pumpVideo();
    return takeVideo(out);
  }
  vex_AutoMutex lock(&audio_.lock);
  pumpAudio();
  return takeAudio(out);
}

void QZMediaBufferManager::pumpVideo() {
  // After a lost frame nothing but a key frame may follow; a stale number
  // counts as a loss for the rest of this walk.
  bool awaitingKeyFrame = false;
  // The map runs in ascending avSeq. With lastSeq_ 3 and 5, 6 (key) and 7 queued, 5 leaves a gap
  // and is dropped, 6 ends the wait and 7 follows it. lastSeq_ moves only on samples that pass, so
  // a gap still open at the end is seen again by the next walk.
  for (auto& [seq, sample] : video_.reorderMap) {
    if (seq - lastSeq_ != 1) awaitingKeyFrame = true;
    if (!awaitingKeyFrame || (sample->flags & SAMPLE_FLAG_KEY_FRAME)) {
      lastSeq_ = seq;
      awaitingKeyFrame = false;
      MoveToReady(video_, std::move(sample));
    } else {
      Drop(video_, sample);
    }
  }
  // The entries are all null by now, moved out or dropped; left in place, the next walk would
  // dereference them.
  video_.reorderMap.clear();
}

// Audio has no gap rule. Order holds within one pump only: a low number that arrives after higher
// ones were pumped is queued behind them.
void QZMediaBufferManager::pumpAudio() {
  for (auto& entry : audio_.reorderMap) MoveToReady(audio_, std::move(entry.second));
  audio_.reorderMap.clear();
}

int32_t QZMediaBufferManager::takeVideo(QZMediaSample* out) {
  std::deque<OwnedSample>& ready = video_.readyList;
  if (!ready.empty() && ClockRestarted(video_)) video_.started = false;
  // The comparison is strict, so with threshold 0 a lone first sample spans 0 ms and waits for a
  // second one.
  if (!ready.empty() &&
      (video_.started || ready.back()->timestamp - ready.front()->timestamp - hiddenSpan_ > maxCacheDuration_)) {
    HandOutFront(video_, out);
    if (!(out->flags & SAMPLE_FLAG_NO_RENDER)) hiddenSpan_ = 0;
    singleBlockDurationStatistic();
    nothingHandedOutYet_ = false;
    return VMM_OK;
  }
  // An empty or still pre-buffering track counts as a stall only after the first hand-out. Polling
  // again during a stall leaves its start time alone.
  if (!nothingHandedOutYet_) stalls_.Begin(vex_time_ms());
  return VMM_NOTHING_READY;
}

int32_t QZMediaBufferManager::takeAudio(QZMediaSample* out) {
  std::deque<OwnedSample>& ready = audio_.readyList;
  if (ready.empty()) return VMM_NOTHING_READY;
  const uint32_t frontFlags = ready.front()->flags;
  if (frontFlags == 0 || frontFlags == SAMPLE_FLAG_KEY_FRAME) {
    if (ClockRestarted(audio_)) audio_.started = false;
  } else {
    audio_.started = true;  // headers and end marks pass at once
  }
  // The sample count lets audio start on a short span: 50 samples 20 ms apart span 980 ms, far
  // less than a threshold of 10000.
  if (!audio_.started && ready.back()->timestamp - ready.front()->timestamp <= maxCacheDuration_ &&
      ready.size() < kAudioStartSamples) {
    return VMM_NOTHING_READY;
  }
  HandOutFront(audio_, out);
  return VMM_OK;
}

// Needs a non-empty ready list. A front of 1000 after 60160 is a restart (1000 < 5000 and 6000 <
// 60160); a step back to 50000 is not, as it isn't below 5000.
bool QZMediaBufferManager::ClockRestarted(const Track& track) const {
  const uint32_t front = track.readyList.front()->timestamp;
  return front < kRestartMs && front + kRestartMs < track.lastHandedOutTs;
}

void QZMediaBufferManager::MoveToReady(Track& track, OwnedSample sample) {
  track.readyList.push_back(std::move(sample));
}

// Copies the record only, so the payload and track info that out points to still belong to
// heldSample. Replacing heldSample frees the one before it, which ends the life of the track's
// previous result.
void QZMediaBufferManager::HandOutFront(Track& track, QZMediaSample* out) {
  OwnedSample front = std::move(track.readyList.front());
  track.readyList.pop_front();
  // Bytes are booked from Store until here; the move from map to ready list doesn't change them.
  track.queuedBytes -= front->size;
  *out = *front;
  if (track.heldSample.get() == front.get()) {
    front.release();  // already held: the same record came round again
  } else {
    track.heldSample = std::move(front);
  }
  track.started = true;
  track.lastHandedOutTs = out->timestamp;
}

void QZMediaBufferManager::singleBlockDurationStatistic() {
  if (const auto seconds = stalls_.Close(vex_time_ms())) {
    VEX_INFO("m_uBlockMinDuration=%d,nSingleBlockDuration=%d\n\n", static_cast<int>(stalls_.shortestSeconds()),
             static_cast<int>(*seconds));
  }
}

void QZMediaBufferManager::Drop(Track& track, OwnedSample& sample) {
  track.queuedBytes -= sample->size;
  sample.reset();
}

void QZMediaBufferManager::DropQueued(Track& track) {
  track.reorderMap.clear();
  track.readyList.clear();
  track.queuedBytes = 0;
  track.arrivedAny = false;  // what comes after a flush is of another time
}

int32_t QZMediaBufferManager::setParam(int32_t id, const int32_t* value) {
  if (!value) return VMM_E_INVALID_ARG;
  if (id == VMM_PID_REFUSE_ARRIVALS) {
    RefuseArrivals(*value != 0);
    return VMM_OK;
  }
  if (id != VMM_PID_MAX_CACHE_DURATION) return VMM_E_UNKNOWN_ID;
  maxCacheDuration_ = static_cast<uint32_t>(*value);
  return VMM_OK;
}

void QZMediaBufferManager::RefuseArrivals(bool refuse) {
  refusing_.store(refuse);
  if (!refuse) return;
  for (Track* track : {&video_, &audio_}) {
    vex_AutoMutex lock(&track->lock);
    DropQueued(*track);
  }
}

int32_t QZMediaBufferManager::query(int32_t id, int32_t* out) {
  if (!out) return VMM_E_INVALID_ARG;
  switch (id) {
    case VMM_PID_VIDEO_LAST_TIME:
    case VMM_PID_VIDEO_CACHE_DURATION:
    case VMM_PID_VIDEO_TRACK_INFO:
    case VMM_PID_VIDEO_ARRIVED_TIME:
      return QueryReady(video_, id, out);
    case VMM_PID_AUDIO_LAST_TIME:
    case VMM_PID_AUDIO_CACHE_DURATION:
    case VMM_PID_AUDIO_TRACK_INFO:
      return QueryReady(audio_, id, out);
    case VMM_PID_BUFFER_INFO: {
      uint32_t lag = 0;
      // The estimator locks itself, so no track lock is taken here.
      if (!network_.estimate(&lag)) return VMM_E_FAIL;
      *out = static_cast<int32_t>(lag);
      return VMM_OK;
    }
    case VMM_PID_TOTAL:
    case VMM_PID_COUNT:
    case VMM_PID_BLOCK_INFO:
    case VMM_PID_BLOCK_ENTRY:
      return QueryStalls(id, out);
    default:
      return VMM_E_UNKNOWN_ID;
  }
}

int32_t QZMediaBufferManager::QueryReady(Track& track, int32_t id, int32_t* out) {
  vex_AutoMutex lock(&track.lock);
  const std::deque<OwnedSample>& ready = track.readyList;
  switch (id) {
    case VMM_PID_VIDEO_LAST_TIME:
    case VMM_PID_AUDIO_LAST_TIME:
      if (ready.empty()) return VMM_E_NO_SAMPLE;
      *out = static_cast<int32_t>(ready.back()->timestamp);
      return VMM_OK;
    case VMM_PID_VIDEO_ARRIVED_TIME:
      // Set by Store, so it answers while samples still wait in the map and after they were taken,
      // until a flush.
      if (!track.arrivedAny) return VMM_E_NO_SAMPLE;
      *out = static_cast<int32_t>(track.lastArrivedTs);
      return VMM_OK;
    case VMM_PID_VIDEO_CACHE_DURATION:
    case VMM_PID_AUDIO_CACHE_DURATION:
      *out = ready.empty() ? 0 : static_cast<int32_t>(ready.back()->timestamp - ready.front()->timestamp);
      return VMM_OK;
    default:
      *out = static_cast<int32_t>(track.reorderMap.size() + ready.size());
      return VMM_OK;
  }
}

int32_t QZMediaBufferManager::QueryStalls(int32_t id, int32_t* out) {
  vex_AutoMutex lock(&video_.lock);
  // Ends a stall under way so that its time is counted; the next empty take begins a new one. A 5
  // s stall read after 3 s is thus recorded as 3 and 2.
  singleBlockDurationStatistic();
  uint32_t value = 0;
  switch (id) {
    case VMM_PID_TOTAL:
      value = stalls_.totalSeconds();
      break;
    case VMM_PID_COUNT:
      value = stalls_.count();
      break;
    case VMM_PID_BLOCK_INFO:
      value = stalls_.shortestSeconds();
      break;
    default:
      // Reading an entry consumes it, so repeated queries go from the oldest record to the newest
      // and then fail.
      if (!stalls_.TakeOldest(&value)) return VMM_E_FAIL;
      break;
  }
  *out = static_cast<int32_t>(value);
  return VMM_OK;
}

}  // namespace VEX_Common_HLS
