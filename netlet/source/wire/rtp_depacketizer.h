#pragma once
// RTP packets of a download connection into whole frames: H.264 (payload
// type 96: single NAL units and FU-A), H.265 (97: single NAL units, FU,
// parameter sets kept for the next picture, whole or fragmented), I-frame
// information (100) and audio (any other type). Every length is checked before it is used: a
// packet shorter than its header, its extension or its fragment header is
// dropped, and no frame grows past kFrameBufferBytes nor the parameter sets
// past kParamSetBytes (the frame being built is dropped instead).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace netlet {

constexpr size_t kFrameBufferBytes = 4 * 1024 * 1024;
constexpr size_t kParamSetBytes = 2048;
constexpr size_t kFirstFrameBytes = 64 * 1024;  // the frame buffer's size until a larger frame comes
constexpr size_t kRtpHeaderBytes = 12;
constexpr size_t kRtpExtensionBytes = 16;

constexpr int kEvtIFrameInfo = 2228;
constexpr int kEvtH264Frame = 2229;
constexpr int kEvtH265Frame = 2230;
constexpr int kEvtAudioFrame = 2231;

struct RtpFrame {
  int id = 0;
  const uint8_t* data = nullptr;
  size_t length = 0;
  uint32_t timestamp = 0;
  uint32_t extension[3] = {};  // last I-frame, last video frame, last audio frame
};

class RtpDepacketizer {
 public:
  using Deliver = std::function<void(const RtpFrame& frame)>;
  explicit RtpDepacketizer(Deliver deliver);

  void Packet(const uint8_t* packet, size_t length);
  // Reception switched on or off: the frame and the sequence state start
  // again; the parameter sets stay.
  void Reset();

 private:
  bool Append(const uint8_t* bytes, size_t length);
  bool AppendStartCode();
  void ReplaceWith(const uint8_t* bytes, size_t length);
  // A new H.265 picture: the frame starts with the parameter sets held.
  void StartWithParamSets();
  bool H264(const uint8_t* payload, size_t length, bool marker);
  bool H265(const uint8_t* payload, size_t length);
  void CheckSequence(uint16_t seq, uint16_t* last, int payloadType, uint32_t ts, size_t length);
  void Complete(int id, uint32_t timestamp, uint16_t seq);

  Deliver deliver_;
  std::vector<uint8_t> frame_;
  size_t frameLength_ = 0;
  bool frameOverflow_ = false;
  uint8_t paramSets_[kParamSetBytes] = {};
  size_t paramSetLength_ = 0;
  uint16_t lastVideoSeq_ = 0;
  uint16_t lastAudioSeq_ = 0;
  uint32_t lastVideoTs_ = 0;
  uint32_t lastAudioTs_ = 0;
  uint32_t extension_[3] = {};
};

}  // namespace netlet

namespace netlet {

// Whether a whole Annex-B frame holds a key picture: an H.264 IDR slice,
// or an H.265 BLA, IDR or CRA picture.
bool IsKeyFrame(bool hevc, const uint8_t* frame, size_t length);

}  // namespace netlet
