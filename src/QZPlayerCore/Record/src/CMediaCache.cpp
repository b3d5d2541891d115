/*
 * Holds the latest group of video frames, led by its key frame, with the audio of up to two tracks
 * beside it. Samples enter through addSample; a key frame normally opens a new group and trims
 * both audio tracks to match, and take hands out copies of a track, once until resetTaken. Slots
 * behind a track's fill are spares whose buffers are reused. Each audio track has its own lock;
 * the video has none, and LockOf gives null for it.
 */
#include "record/CMediaCache.h"

#include <algorithm>
#include <new>

#include "QZMediaSample.h"
#include "mediakit/vex_log.h"
#include "record/CRecord.h"

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_CMutex;

namespace {

constexpr int32_t kNullSample = static_cast<int32_t>(0x80000004u);
constexpr int32_t kAlreadyTaken = static_cast<int32_t>(0x80000005u);
constexpr int32_t kNotCached = 1;
// A key frame this close behind the last one still moves the previous key.
constexpr uint32_t kKeyOrderSlackMs = 10;
// A key frame arriving while at most this many frames are cached joins the group.
constexpr size_t kFramesBeforeRestart = 2;

bool IsKey(const QZMediaSample& sample) { return (sample.flags & SAMPLE_FLAG_KEY_FRAME) != 0; }

}  // namespace

int32_t CMediaCache::addSample(int32_t trackType, const QZMediaSample* sample) {
  if (!sample) return kNullSample;
  switch (trackType) {
    case RECORD_TRACK_VIDEO:
      return AddVideo(*sample);
    case RECORD_TRACK_AUDIO:
      return AddAudio(audio_, audioLock_, *sample);
    case RECORD_TRACK_AUDIO2:
      return AddAudio(audio2_, audio2Lock_, *sample);
    default:
      return kNotCached;
  }
}

int32_t CMediaCache::AddVideo(const QZMediaSample& sample) {
  const bool key = IsKey(sample);
  if (key) {
    // The previous key moves unless time went back by 10 ms or more: after a key at 5000, one at
    // 4995 still makes 5000 the previous key, while one at 4980 leaves it alone. TrimSecondAudio
    // derives the group's length from both values, so they are set before RestartGroup runs.
    const uint32_t last = keyTimestamp_.load();
    if (last != kNoTimestamp && last < sample.timestamp + kKeyOrderSlackMs) previousKeyTimestamp_ = last;
    keyTimestamp_ = sample.timestamp;
  }
  if (!HasKey()) return kNotCached;
  if (waitingForKey_) {
    if (!key) return kNotCached;
    waitingForKey_ = false;
    RestartGroup();
  } else if (key && video_.fill > kFramesBeforeRestart) {
    // With three or more frames cached the old group goes; with one or two the new key frame is
    // appended to them and no audio is trimmed.
    RestartGroup();
  }
  if (video_.fill >= kMaxVideoFrames || video_.bytes + sample.size > kMaxVideoBytes) {
    // Later frames of a group depend on the earlier ones, so the group is given up as a whole,
    // this frame included, instead of losing only a part.
    DropGroup();
    return kNotCached;
  }
  Store(video_, sample, key ? 1 : 0);
  return 0;
}

int32_t CMediaCache::AddAudio(Track& track, vex_CMutex& lock, const QZMediaSample& sample) {
  vex_AutoMutex guard(&lock);
  if (!HasKey() || waitingForKey_) return kNotCached;
  // The oldest audio makes room for the new. A sample larger than the byte limit empties the track
  // and is then stored all the same, as the loop ends at fill 0.
  while (track.fill > 0 && (track.fill >= kMaxAudioFrames || track.bytes + sample.size > kMaxAudioBytes))
    DropOldest(track);
  Store(track, sample, 0);
  return 0;
}

void CMediaCache::RestartGroup() {
  video_.fill = 0;
  video_.bytes = 0;
  for (CacheEntry& entry : video_.entries) entry.valid = 0;
  TrimAudio();
  TrimSecondAudio();
}

void CMediaCache::DropGroup() {
  VEX_WARNING("pre-record cache: no key frame within %zu frames (%zu bytes); the group is dropped and caching "
              "resumes at the next key frame\n",
              video_.fill, video_.bytes);
  video_.fill = 0;
  video_.bytes = 0;
  for (CacheEntry& entry : video_.entries) entry.valid = 0;
  for (auto [track, lock] : {std::pair{&audio_, &audioLock_}, std::pair{&audio2_, &audio2Lock_}}) {
    vex_AutoMutex guard(lock);
    KeepFrom(*track, [](const CacheEntry&, const void*) { return false; }, nullptr);
  }
  waitingForKey_ = true;
}

void CMediaCache::TrimAudio() {
  vex_AutoMutex guard(&audioLock_);
  if (audio_.fill == 0) return;
  const uint32_t key = keyTimestamp_.load();
  // This audio is compared on the video's clock: with the key frame at 4000 a sample at 3980 goes
  // and one at 4000 stays.
  KeepFrom(
      audio_,
      [](const CacheEntry& entry, const void* k) { return entry.timestamp >= *static_cast<const uint32_t*>(k); },
      &key);
}

void CMediaCache::TrimSecondAudio() {
  vex_AutoMutex guard(&audio2Lock_);
  if (audio2_.fill == 0) return;
  // The second audio runs on the attached player's clock: drop from its
  // start as many milliseconds as the previous group lasted.
  struct Window {
    int32_t groupMs;
    uint32_t first;
  } window{static_cast<int32_t>(keyTimestamp_.load() - previousKeyTimestamp_), audio2_.entries[0].timestamp};
  // With keys at 2000 and 4000 and the first cached sample at 700, samples up to 2700 go and later
  // ones stay. A key that stepped back gives a negative length, and then no sample is kept.
  KeepFrom(
      audio2_,
      [](const CacheEntry& entry, const void* context) {
        const auto* w = static_cast<const Window*>(context);
        return w->groupMs > 0 && entry.timestamp > w->first + static_cast<uint32_t>(w->groupMs);
      },
      &window);
}

bool CMediaCache::Store(Track& track, const QZMediaSample& sample, int32_t key) {
  if (track.fill == track.entries.size()) track.entries.emplace_back();
  CacheEntry& entry = track.entries[track.fill];
  try {
    // A null data pointer stores an empty payload whatever the size says. If memory runs out, fill
    // is not raised and the slot stays a spare.
    entry.payload.assign(sample.data, sample.data + (sample.data ? sample.size : 0));
  } catch (const std::bad_alloc&) {
    entry.payload = {};
    entry.valid = 0;
    return false;
  }
  entry.key = key;
  entry.timestamp = sample.timestamp;
  entry.valid = 1;
  ++track.fill;
  track.bytes += entry.payload.size();
  return true;
}

void CMediaCache::DropOldest(Track& track) {
  CacheEntry& oldest = track.entries[0];
  oldest.valid = 0;
  track.bytes -= oldest.payload.size();
  // Slots A B C with fill 3 become B C A with fill 2: A ends just behind the live slots, and the
  // next Store writes into its buffer.
  std::rotate(track.entries.begin(), track.entries.begin() + 1, track.entries.begin() + static_cast<long>(track.fill));
  --track.fill;
}

// Moves the entries of the group that `keep` accepts to the front, in
// order; the others are marked invalid behind them for reuse.
void CMediaCache::KeepFrom(Track& track, bool (*keep)(const CacheEntry&, const void*), const void* context) {
  size_t kept = 0;
  size_t bytes = 0;
  for (size_t i = 0; i < track.fill; ++i) {
    CacheEntry& entry = track.entries[i];
    if (!keep(entry, context)) {
      entry.valid = 0;
      continue;
    }
    bytes += entry.payload.size();
    // Keeping C and D of A B C D gives C D A B: the swaps copy no payload and leave the dropped
    // slots behind the kept ones.
    if (i != kept) std::swap(track.entries[kept], entry);
    ++kept;
  }
  track.fill = kept;
  track.bytes = bytes;
}

int32_t CMediaCache::take(int32_t trackType, std::vector<CachedFrame>* out) {
  Track* track = TrackOf(trackType);
  if (!track || !out) return kNullSample;
  vex_AutoMutex guard(LockOf(trackType));
  // An empty track counts as taken too, and a refused second call leaves out as it was.
  if (track->taken) return kAlreadyTaken;
  out->clear();
  for (size_t i = 0; i < track->fill; ++i) {
    const CacheEntry& entry = track->entries[i];
    if (entry.valid) out->push_back(CachedFrame{entry.key, entry.timestamp, entry.payload});
  }
  track->taken = true;
  return 0;
}

bool CMediaCache::isEmpty(int32_t trackType) {
  Track* track = TrackOf(trackType);
  if (!track) return true;
  vex_AutoMutex guard(LockOf(trackType));
  return track->fill == 0;
}

bool CMediaCache::taken(int32_t trackType) {
  Track* track = TrackOf(trackType);
  if (!track) return false;
  vex_AutoMutex guard(LockOf(trackType));
  return track->taken;
}

void CMediaCache::resetTaken() {
  video_.taken = false;
  for (auto [track, lock] : {std::pair{&audio_, &audioLock_}, std::pair{&audio2_, &audio2Lock_}}) {
    vex_AutoMutex guard(lock);
    track->taken = false;
  }
}

void CMediaCache::clear() {
  video_ = Track{};
  for (auto [track, lock] : {std::pair{&audio_, &audioLock_}, std::pair{&audio2_, &audio2Lock_}}) {
    vex_AutoMutex guard(lock);
    *track = Track{};
  }
}

CMediaCache::Track* CMediaCache::TrackOf(int32_t trackType) {
  switch (trackType) {
    case RECORD_TRACK_VIDEO:
      return &video_;
    case RECORD_TRACK_AUDIO:
      return &audio_;
    case RECORD_TRACK_AUDIO2:
      return &audio2_;
    default:
      return nullptr;
  }
}

vex_CMutex* CMediaCache::LockOf(int32_t trackType) {
  if (trackType == RECORD_TRACK_AUDIO) return &audioLock_;
  if (trackType == RECORD_TRACK_AUDIO2) return &audio2Lock_;
  return nullptr;
}
