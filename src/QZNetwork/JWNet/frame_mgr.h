#pragma once
// FrameMgr: rebuilds media frames from the pieces a stream server (or a
// device on the direct link) sends, keeps them per track in the order of
// their audio-video sequence numbers and hands complete frames out in that
// order, the video track starting with a key frame. Frames that stay
// incomplete too long are thrown away.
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
  static constexpr uint32_t kServerChunk = 16384;
  static constexpr uint32_t kDirectChunk = 8192;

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

 private:
  Frame() = default;

  VEX_Common_Player::vex_CMutex lock_;
  FrameDescription description_;
  uint32_t chunkSize_ = kServerChunk;
  uint32_t createdTick_ = 0;
  ChunkBitmap bitmap_;
  std::shared_ptr<std::vector<uint8_t>> data_;
};

class FrameMgr {
 public:
  static constexpr uint32_t kLargeFrame = 512000;

  int OnFrameInfoNotify(const S2CFrameInfoNofity& info);
  bool OnFrameDataResponse(const C2SFrameDataResponse& response);
  bool OnDataResponse(const D2CStreamFrameDataResponse& response);
  bool GetFrameData(std::vector<SFrameData>* out);
  void UpdateVideo();
  void UpdateAudio();
  void ResetVideo();
  void ResetAudio();

  size_t FrameCount(bool audio);

 private:
  using FrameMap = std::map<uint32_t, std::shared_ptr<Frame>>;
  struct Track {
    FrameMap frames;
    int64_t lastHanded = -1;
    uint32_t activityTick = 0;
  };

  Track& TrackOf(bool audio) { return audio ? audio_ : video_; }
  static void Store(FrameMap& map, const std::shared_ptr<Frame>& frame);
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
