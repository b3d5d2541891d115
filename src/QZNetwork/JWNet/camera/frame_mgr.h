#pragma once
// FrameMgr: rebuilds media frames from the pieces a stream server (or a
// device on the direct link) sends, keeps them per track in the order of
// their audio-video sequence numbers and hands complete frames out in that
// order, the video track starting with a key frame. Frames that stay
// incomplete too long are thrown away.
//
// Every frame's buffer is allocated when its description arrives, so what a
// peer announces is what the client holds: each track holds at most
// kMaxHeldFramesPerTrack frames and kMaxHeldBytesPerTrack bytes of frame
// data whatever the peer sends. A frame that would pass either bound is
// dropped, logged (the first of a run of losses and every 256th after it)
// and counted as lost; on the video track the delta frames after it are
// dropped too until the next key frame, as they cannot be decoded.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "codec/frame_messages.h"
#include "mediakit/vex_mutex.h"

namespace qznet {

// Received-chunk set of one frame: chunk i is bit 7 - (i mod 8) of byte i / 8.
class ChunkBitmap {
 public:
  static constexpr uint32_t kMaxChunks = 256;

  bool Init(uint32_t chunkCount);
  void Set(uint32_t chunk);
  bool IsSet(uint32_t chunk) const;
  uint32_t Count() const { return chunkCount_; }
  uint32_t SetCount() const { return setCount_; }

 private:
  uint8_t bits_[kMaxChunks / 8] = {};
  uint32_t chunkCount_ = 0;
  uint32_t byteCount_ = 0;
  uint32_t setCount_ = 0;
};

struct SFrameData {
  bool audio = false;
  bool keyFrame = false;
  bool firstKeyFrame = false;
  bool expired = false;
  uint32_t frameSequence = 0;
  uint32_t timestamp = 0;
  uint32_t avSequence = 0;
  uint32_t g02Value = 0;
  uint32_t g200Value = 0;
  std::shared_ptr<std::vector<uint8_t>> data;
  uint8_t videoCodec = 0;
  uint8_t audioCodec = 0;
};

// What a frame manager holds, by its own accounting.
struct FrameHolding {
  size_t heldBytes = 0;     // frame data allocated for frames not handed out yet
  uint64_t lostFrames = 0;  // frames refused by the bounds (resets keep the count)

  FrameHolding& operator+=(const FrameHolding& other) {
    heldBytes += other.heldBytes;
    lostFrames += other.lostFrames;
    return *this;
  }
};

struct FrameDescription {
  uint32_t options = 0;
  uint32_t frameSequence = 0;
  uint32_t avSequence = 0;
  uint32_t timestamp = 0;
  uint32_t size = 0;
  uint32_t g02Value = 0;
  uint32_t g200Value = 0;
  uint8_t videoCodec = 0;
  uint8_t audioCodec = 0;
};

class Frame {
 public:
  static constexpr uint32_t kServerChunkBytes = 16384;
  static constexpr uint32_t kDirectChunkBytes = 8192;
  // The largest frames each link can carry: 256 chunks of its size (4 MiB
  // from a stream server, 2 MiB on the direct link). A larger announced size
  // is refused before anything is allocated.
  static constexpr uint32_t kMaxServerFrameBytes = ChunkBitmap::kMaxChunks * kServerChunkBytes;
  static constexpr uint32_t kMaxDirectFrameBytes = ChunkBitmap::kMaxChunks * kDirectChunkBytes;

  static constexpr uint32_t MaxBytes(uint32_t chunkSize) { return ChunkBitmap::kMaxChunks * chunkSize; }
  // Null when the size needs more than 256 chunks or the memory is short.
  static std::shared_ptr<Frame> Create(const FrameDescription& description, uint32_t chunkSize);

  // Copies a piece at `offset`; refused when misaligned or past the end.
  bool WritePiece(uint32_t offset, const uint8_t* bytes, uint32_t length);
  bool IsComplete();
  void SetCodecs(uint8_t video, uint8_t audio);
  SFrameData ToFrameData(bool firstKeyFrame);

  bool Audio() const { return (description_.options & kFrameAudio) != 0; }
  bool Key() const { return (description_.options & kFrameKey) != 0; }
  uint32_t CreatedTick() const { return createdTick_; }
  uint32_t AvSequence() const { return description_.avSequence; }
  uint32_t Size() const { return description_.size; }

 private:
  Frame() = default;

  VEX_Common_Player::vex_CMutex lock_;
  FrameDescription description_;
  uint32_t chunkSize_ = kServerChunkBytes;
  uint32_t createdTick_ = 0;
  ChunkBitmap bitmap_;
  std::shared_ptr<std::vector<uint8_t>> data_;
};

class FrameMgr {
 public:
  // Frames above this size are logged; they are still rebuilt.
  static constexpr uint32_t kLargeFrameBytes = 512000;
  // Frame data one track may hold: room for a 4 MiB key frame (a 4K picture
  // at a high rate) with the frames that arrive while it completes.
  static constexpr size_t kMaxHeldBytesPerTrack = 16u * 1024u * 1024u;
  // Frames one track may hold: eight seconds (the longest an incomplete
  // frame is kept) of 60 frames a second, twice over.
  static constexpr size_t kMaxHeldFramesPerTrack = 1024;

  int OnFrameInfoNotify(const S2CFrameInfoNofity& info);
  bool OnFrameDataResponse(const C2SFrameDataResponse& response);
  bool OnDataResponse(const D2CStreamFrameDataResponse& response);
  bool GetFrameData(std::vector<SFrameData>* out);
  void UpdateVideo();
  void UpdateAudio();
  void ResetVideo();
  void ResetAudio();

  size_t FrameCount(bool audio);
  // Both tracks together.
  FrameHolding Holding();

 private:
  using FrameMap = std::map<uint32_t, std::shared_ptr<Frame>>;
  struct Track {
    FrameMap frames;
    size_t heldBytes = 0;
    int64_t lastHanded = -1;
    uint32_t activityTick = 0;
    bool awaitingKey = false;  // a video frame was lost: deltas wait for a key frame
    int64_t lastLost = -1;     // so the further pieces of a lost frame count once
    uint64_t lostFrames = 0;
    uint64_t lossRun = 0;      // losses since the last admitted frame
  };

  Track& TrackOf(bool audio) { return audio ? audio_ : video_; }
  // True when the frame may be created: its size is one the link can
  // carry and the track has room for it. Logs and counts a refusal.
  bool Admit(Track& track, const FrameDescription& description, uint32_t chunkSize);
  static void Lose(Track& track, const FrameDescription& description, const char* reason);
  static bool RestartsNumbering(const FrameMap& map, uint32_t key);
  static void Store(Track& track, const std::shared_ptr<Frame>& frame);
  static FrameMap::iterator Erase(Track& track, FrameMap::iterator it);
  static void ClearFrames(Track& track);
  // Creates and stores a frame when the track admits it; null otherwise.
  std::shared_ptr<Frame> CreateFrame(Track& track, const FrameDescription& description, uint32_t chunkSize);
  static FrameMap::iterator FirstCandidate(Track& track);
  void ResetTrack(Track& track);
  void HandOutVideo(std::vector<SFrameData>* out);
  void HandOutAudio(std::vector<SFrameData>* out);

  VEX_Common_Player::vex_CMutex lock_;
  Track audio_;
  Track video_;
  uint32_t firstKeyTick_ = 0;
};

}  // namespace qznet
