/*
 * Puts audio and video frames together from pieces that come from a server or directly from a
 * device, and hands out the complete ones. The On... methods find or create the frame by its av
 * sequence in its track and write the piece into it; creation passes through Admit, which bounds
 * what a track holds, and Store, which keeps the byte count. GetFrameData then moves complete
 * frames out in sequence order and discards those that waited too long. The tracks are shared
 * under one lock, which the nested calls take again, so it has to be re-entrant.
 */
#include "frame_mgr.h"

#include <cstring>
#include <new>

#include "mediakit/vex_log.h"
#include "vexor/base/clock.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr uint32_t kRestartedNumbering = 100000;
constexpr uint32_t kLateFrameMs = 3000;
constexpr uint32_t kIncompleteKeepMs = 8000;
constexpr uint32_t kTrackIdleMs = 10000;
constexpr uint32_t kGroupData = 0x02;
constexpr uint32_t kGroupDescription = 0x04;
constexpr uint64_t kLossLogInterval = 256;

uint32_t Now() { return vexbase::Clock().TickCount(); }

// Serves both response types. The codecs and the g02 and g200 values keep their defaults here;
// OnFrameDataResponse adds the codecs itself. Option bits other than the three named are dropped.
template <typename Piece>
FrameDescription DescribePiece(const Piece& piece) {
  FrameDescription description;
  description.options = piece.options & (kFrameAudio | kFrameKey | kFrameExpired);
  description.frameSequence = piece.frameSequence;
  description.avSequence = piece.avSequence;
  description.timestamp = piece.timestamp;
  description.size = piece.frameSize;
  return description;
}
}  // namespace

bool ChunkBitmap::Init(uint32_t chunkCount) {
  if (chunkCount > kMaxChunks) return false;
  std::memset(bits_, 0, sizeof(bits_));
  chunkCount_ = chunkCount;
  // Rounds up to whole bytes: 12 chunks need (12 + 7) / 8 = 2.
  byteCount_ = (chunkCount + 7) / 8;
  setCount_ = 0;
  return true;
}

void ChunkBitmap::Set(uint32_t chunk) {
  // A repeated chunk must not be counted twice, or setCount_ would reach the chunk count while
  // pieces are still absent.
  if (chunk >= chunkCount_ || IsSet(chunk)) return;
  // Chunk 0 is the highest bit of the first byte; chunk 10 is bit 0x80 >> 2 = 0x20 of byte 1.
  bits_[chunk / 8] |= static_cast<uint8_t>(0x80u >> (chunk % 8));
  ++setCount_;
}

bool ChunkBitmap::IsSet(uint32_t chunk) const {
  return chunk < chunkCount_ && (bits_[chunk / 8] & (0x80u >> (chunk % 8))) != 0;
}

std::shared_ptr<Frame> Frame::Create(const FrameDescription& description, uint32_t chunkSize) {
  // Rounds up, so 2500 bytes in chunks of 1000 make 3. The sum is 64-bit because a size near the
  // 32-bit limit would otherwise wrap to a small count and pass the check below.
  const uint64_t chunks = (static_cast<uint64_t>(description.size) + chunkSize - 1) / chunkSize;
  if (chunks > ChunkBitmap::kMaxChunks) return nullptr;
  std::shared_ptr<Frame> frame(new (std::nothrow) Frame());
  if (!frame) return nullptr;
  frame->description_ = description;
  frame->chunkSize_ = chunkSize;
  frame->createdTick_ = Now();
  frame->bitmap_.Init(static_cast<uint32_t>(chunks));
  try {
    // The whole declared size is allocated at once, so pieces can arrive in any order. Failure
    // gives null, as for the frame object, and no exception reaches the caller.
    frame->data_ = std::make_shared<std::vector<uint8_t>>(description.size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return frame;
}

bool Frame::WritePiece(uint32_t offset, const uint8_t* bytes, uint32_t length) {
  vex_AutoMutex guard(&lock_);
  // Only an offset on a chunk boundary maps to a bit of the bitmap.
  if (!data_ || offset % chunkSize_ != 0) return false;
  // Compared in 64 bits, so that offset + length cannot wrap past the end check and let the copy
  // leave the buffer.
  if (static_cast<uint64_t>(offset) + length > description_.size) return false;
  if (length > 0) std::memcpy(data_->data() + offset, bytes, length);
  bitmap_.Set(offset / chunkSize_);
  return true;
}

bool Frame::IsComplete() {
  vex_AutoMutex guard(&lock_);
  // A frame of size 0 has no chunks and is never complete; it leaves its track by timeout,
  // replacement or a clearing of the track.
  return bitmap_.Count() > 0 && bitmap_.SetCount() == bitmap_.Count();
}

void Frame::SetCodecs(uint8_t video, uint8_t audio) {
  vex_AutoMutex guard(&lock_);
  description_.videoCodec = video;
  description_.audioCodec = audio;
}

SFrameData Frame::ToFrameData(bool firstKeyFrame) {
  vex_AutoMutex guard(&lock_);
  SFrameData out;
  out.audio = Audio();
  out.keyFrame = Key();
  out.firstKeyFrame = firstKeyFrame;
  out.expired = (description_.options & kFrameExpired) != 0;
  out.frameSequence = description_.frameSequence;
  out.timestamp = description_.timestamp;
  out.avSequence = description_.avSequence;
  out.g02Value = description_.g02Value;
  out.g200Value = description_.g200Value;
  // Shares the buffer rather than copying it, so the bytes outlive the frame's removal from its
  // track.
  out.data = data_;
  out.videoCodec = description_.videoCodec;
  out.audioCodec = description_.audioCodec;
  return out;
}

// Tells a sender that began counting anew from a frame that is merely late. With 200000 to 200050
// held, key 20 is 200030 below the highest and counts as a restart; key 150000 is only 50050 below
// and does not. The subtraction cannot wrap, since key is below the lowest held key.
bool FrameMgr::RestartsNumbering(const FrameMap& map, uint32_t key) {
  return !map.empty() && key < map.begin()->first && map.rbegin()->first - key > kRestartedNumbering;
}

void FrameMgr::Store(Track& track, const std::shared_ptr<Frame>& frame) {
  const uint32_t key = frame->AvSequence();
  if (RestartsNumbering(track.frames, key)) ClearFrames(track);
  auto [it, inserted] = track.frames.try_emplace(key, frame);
  // The same av sequence again replaces the held frame along with the pieces it had; the old size
  // leaves heldBytes before the new one is added.
  if (!inserted) {
    track.heldBytes -= it->second->Size();
    it->second = frame;
  }
  track.heldBytes += frame->Size();
}

FrameMgr::FrameMap::iterator FrameMgr::Erase(Track& track, FrameMap::iterator it) {
  // The size is read before the erase, which may free the frame. heldBytes counts declared sizes,
  // not bytes received, so it must change with each insertion and removal.
  track.heldBytes -= it->second->Size();
  return track.frames.erase(it);
}

void FrameMgr::ClearFrames(Track& track) {
  track.frames.clear();
  track.heldBytes = 0;
}

void FrameMgr::Lose(Track& track, const FrameDescription& description, const char* reason) {
  track.lastLost = description.avSequence;
  ++track.lostFrames;
  // A flood costs a line per kLossLogInterval frames, not one per frame.
  if (track.lossRun++ % kLossLogInterval == 0) {
    VEX_WARNING("frame av seq(%u) of %u bytes dropped: %s (%llu lost in a row)", description.avSequence,
                description.size, reason, static_cast<unsigned long long>(track.lossRun));
  }
  // Later video frames build on earlier ones, so after a loss they are of no use until a key
  // frame. Audio frames do not depend on each other this way and never raise the flag.
  if ((description.options & kFrameAudio) == 0 && !track.awaitingKey) {
    track.awaitingKey = true;
    VEX_WARNING("video frames wait for the next key frame after the loss of av seq(%u)", description.avSequence);
  }
}

// Decides whether a new frame may enter the track, before any memory is allocated for it. The
// checks foresee what Store will do, so the two must stay in step.
bool FrameMgr::Admit(Track& track, const FrameDescription& description, uint32_t chunkSize) {
  // Further pieces of the frame just lost would otherwise count it again. The comparison is made
  // in 64 bits so that the -1 for "none" matches no sequence number.
  if (static_cast<int64_t>(description.avSequence) == track.lastLost) return false;
  const bool key = (description.options & kFrameKey) != 0;
  if (description.size > Frame::MaxBytes(chunkSize)) {
    Lose(track, description, "larger than a frame of its link");
    return false;
  }
  if (track.awaitingKey && !key) return false;
  size_t frames = track.frames.size();
  size_t bytes = track.heldBytes;
  // Store will clear the track on a restart, so the old frames do not count against the limits.
  if (RestartsNumbering(track.frames, description.avSequence)) {
    frames = 0;
    bytes = 0;
  } else if (auto same = track.frames.find(description.avSequence); same != track.frames.end()) {
    // A frame about to be replaced gives back its place and bytes, so a full track can still take
    // a new copy of a frame it holds.
    frames -= 1;
    bytes -= same->second->Size();
  }
  if (frames + 1 > kMaxHeldFramesPerTrack || bytes + description.size > kMaxHeldBytesPerTrack) {
    Lose(track, description, "the track holds its most frames or bytes");
    return false;
  }
  if (key) track.awaitingKey = false;
  track.lossRun = 0;
  return true;
}

std::shared_ptr<Frame> FrameMgr::CreateFrame(Track& track, const FrameDescription& description, uint32_t chunkSize) {
  if (!Admit(track, description, chunkSize)) return nullptr;
  auto frame = Frame::Create(description, chunkSize);
  if (!frame) {
    VEX_ERROR("New Frame object failed");
    return nullptr;
  }
  Store(track, frame);
  return frame;
}

int FrameMgr::OnFrameInfoNotify(const S2CFrameInfoNofity& info) {
  vex_AutoMutex guard(&lock_);
  const bool audio = (info.options & kFrameAudio) != 0;
  Track& track = TrackOf(audio);
  track.activityTick = Now();
  if (!audio && firstKeyTick_ == 0) {
    // Video ahead of the first key frame is ignored, and reported as 0 because it is no failure.
    // firstKeyTick_ is not cleared by ResetTrack, so this gate opens once.
    if ((info.options & kFrameKey) == 0) return 0;
    firstKeyTick_ = track.activityTick;
    VEX_INFO("first video key frame, av seq(%u)", info.avSequence);
  }
  if (info.frameSize > kLargeFrameBytes) VEX_WARNING("Frame size is too large!");
  FrameDescription description;
  description.options = info.options & (kFrameAudio | kFrameKey | kFrameExpired);
  description.frameSequence = info.frameSequence;
  description.avSequence = info.avSequence;
  description.timestamp = info.timestamp;
  description.size = info.frameSize;
  description.g02Value = info.g02Value;
  description.g200Value = info.g200Value;
  description.videoCodec = info.videoCodec;
  description.audioCodec = info.audioCodec;
  auto frame = CreateFrame(track, description, Frame::kServerChunkBytes);
  if (!frame) return -2;
  // The notice may itself carry the frame's opening bytes; they go in at offset 0.
  if ((info.mask & kGroupDescription) != 0) {
    frame->WritePiece(0, info.data.data(), static_cast<uint32_t>(info.data.size()));
  }
  return 0;
}

bool FrameMgr::OnFrameDataResponse(const C2SFrameDataResponse& response) {
  vex_AutoMutex guard(&lock_);
  Track& track = TrackOf((response.options & kFrameAudio) != 0);
  track.activityTick = Now();
  auto found = track.frames.find(response.avSequence);
  std::shared_ptr<Frame> frame = found == track.frames.end() ? nullptr : found->second;
  if (!frame) {
    // Without both groups the piece does not describe its frame, so no frame can be created from
    // it and the data is refused.
    if ((response.mask & (kGroupData | kGroupDescription)) != (kGroupData | kGroupDescription)) return false;
    FrameDescription description = DescribePiece(response);
    description.videoCodec = response.videoCodec;
    description.audioCodec = response.audioCodec;
    frame = CreateFrame(track, description, Frame::kServerChunkBytes);
    if (!frame) return false;
  }
  frame->SetCodecs(response.videoCodec, response.audioCodec);
  return frame->WritePiece(response.offset, response.data.data(), static_cast<uint32_t>(response.data.size()));
}

bool FrameMgr::OnDataResponse(const D2CStreamFrameDataResponse& response) {
  vex_AutoMutex guard(&lock_);
  const bool audio = (response.options & kFrameAudio) != 0;
  Track& track = TrackOf(audio);
  track.activityTick = Now();
  if (!audio && firstKeyTick_ == 0) {
    if ((response.options & kFrameKey) == 0) return false;
    firstKeyTick_ = track.activityTick;
  }
  VEX_INFO("frame come,is audio frame:%d, av seq:%d", audio ? 1 : 0, static_cast<int>(response.avSequence));
  auto found = track.frames.find(response.avSequence);
  std::shared_ptr<Frame> frame = found == track.frames.end() ? nullptr : found->second;
  if (!frame) {
    if ((response.mask & (kGroupData | kGroupDescription)) != (kGroupData | kGroupDescription)) return false;
    // Direct pieces have their own chunk size. It is fixed when the frame is created and decides
    // which offsets WritePiece accepts.
    frame = CreateFrame(track, DescribePiece(response), Frame::kDirectChunkBytes);
    if (!frame) return false;
  }
  return frame->WritePiece(response.offset, response.data.data(), static_cast<uint32_t>(response.data.size()));
}

FrameMgr::FrameMap::iterator FrameMgr::FirstCandidate(Track& track) {
  const uint32_t from = track.lastHanded < 0 ? 0 : static_cast<uint32_t>(track.lastHanded);
  auto it = track.frames.lower_bound(from);
  // When nothing is held at or above the last number handed out, the lowest key is taken, which
  // lets restarted numbering go on: after 200000, with 5 and 6 held, it begins at 5.
  return it == track.frames.end() ? track.frames.begin() : it;
}

void FrameMgr::HandOutVideo(std::vector<SFrameData>* out) {
  auto it = FirstCandidate(video_);
  if (it == video_.frames.end()) return;
  uint32_t previous = it->first;
  const uint32_t now = Now();
  while (it != video_.frames.end()) {
    Frame& frame = *it->second;
    const bool first = video_.lastHanded < 0;
    if (first) {
      // Hand-out has to begin with a whole key frame, since a decoder can start on nothing else.
      // What stands in front of it is left for UpdateVideo to time out.
      if (!frame.Key() || !frame.IsComplete()) break;
    } else {
      const bool inOrder = it->first == previous || it->first == previous + 1;
      const bool late = now - frame.CreatedTick() >= kLateFrameMs;
      if (!frame.IsComplete() || !(inOrder || late)) break;
    }
    out->push_back(frame.ToFrameData(first));
    video_.lastHanded = it->first;
    previous = it->first;
    it = Erase(video_, it);
  }
}

// Gaps in the numbering do not hold audio back; only an incomplete frame does, until UpdateAudio
// removes it.
void FrameMgr::HandOutAudio(std::vector<SFrameData>* out) {
  auto it = FirstCandidate(audio_);
  while (it != audio_.frames.end() && it->second->IsComplete()) {
    out->push_back(it->second->ToFrameData(false));
    audio_.lastHanded = it->first;
    it = Erase(audio_, it);
  }
}

bool FrameMgr::GetFrameData(std::vector<SFrameData>* out) {
  vex_AutoMutex guard(&lock_);
  // Hand-out comes before the update, because an idle reset clears the whole track and would take
  // complete frames with it. Frames are appended to out, so the result is also true if it was not
  // empty on entry.
  HandOutVideo(out);
  UpdateVideo();
  HandOutAudio(out);
  UpdateAudio();
  return !out->empty();
}

void FrameMgr::UpdateVideo() {
  vex_AutoMutex guard(&lock_);
  const uint32_t now = Now();
  // Unsigned tick differences stay right when the 32-bit counter wraps: from 0xFFFFFF00 to 0x100
  // is 512 ms. The reset zeroes activityTick, so it does not repeat until new data comes.
  if (video_.activityTick != 0 && now - video_.activityTick > kTrackIdleMs) ResetVideo();
  for (auto it = video_.frames.begin(); it != video_.frames.end();) {
    Frame& frame = *it->second;
    const uint32_t life = now - frame.CreatedTick();
    const bool complete = frame.IsComplete();
    if (video_.lastHanded < 0) {
      // Before the first hand-out a key frame gets 8000 ms to complete, while any other frame,
      // which cannot start the video, gives way after 3000 ms.
      const uint32_t keep = frame.Key() ? kIncompleteKeepMs : kLateFrameMs;
      if ((frame.Key() && complete) || life <= keep) break;
      if (frame.Key()) {
        VEX_INFO("remove frame time_out, seq(%u),life(%u)", it->first, life);
      } else {
        VEX_INFO("remove p frame time_out, seq(%u),life(%u)", it->first, life);
      }
    } else {
      if (complete) {
        ++it;
        continue;
      }
      // An incomplete frame blocks those behind it in HandOutVideo, so its removal after 8000 ms
      // is what lets the video go on.
      if (life <= kIncompleteKeepMs) break;
      VEX_INFO("remove frame time_out, seq(%u),life(%u)", it->first, life);
    }
    it = Erase(video_, it);
  }
}

void FrameMgr::UpdateAudio() {
  vex_AutoMutex guard(&lock_);
  const uint32_t now = Now();
  if (audio_.activityTick != 0 && now - audio_.activityTick > kTrackIdleMs) ResetAudio();
  for (auto it = audio_.frames.begin(); it != audio_.frames.end();) {
    Frame& frame = *it->second;
    // Complete audio is kept only once hand-out has begun; until then it ages out after 3000 ms
    // like the rest.
    if (audio_.lastHanded >= 0 && frame.IsComplete()) {
      ++it;
      continue;
    }
    const uint32_t life = now - frame.CreatedTick();
    if (life <= kLateFrameMs) break;
    VEX_INFO("remove audio frame time_out, av seq(%u),life(%u)", it->first, life);
    it = Erase(audio_, it);
  }
}

// With lastHanded at -1, video must again start from a key frame. lostFrames is left alone, so the
// total Holding reports runs on across resets.
void FrameMgr::ResetTrack(Track& track) {
  ClearFrames(track);
  track.lastHanded = -1;
  track.activityTick = 0;
  track.awaitingKey = false;
  track.lastLost = -1;
  track.lossRun = 0;
}

void FrameMgr::ResetVideo() {
  vex_AutoMutex guard(&lock_);
  ResetTrack(video_);
}

void FrameMgr::ResetAudio() {
  vex_AutoMutex guard(&lock_);
  ResetTrack(audio_);
}

size_t FrameMgr::FrameCount(bool audio) {
  vex_AutoMutex guard(&lock_);
  return TrackOf(audio).frames.size();
}

FrameHolding FrameMgr::Holding() {
  vex_AutoMutex guard(&lock_);
  return {audio_.heldBytes + video_.heldBytes, audio_.lostFrames + video_.lostFrames};
}

}  // namespace qznet
