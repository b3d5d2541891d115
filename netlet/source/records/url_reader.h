#pragma once
// A recording read from a URL (a cloud file, a GB28181 download stream)
// through FFmpeg's demultiplexer, frame by frame: H.264/H.265 video in
// start-code form (the bitstream filter of the stream's own codec, with its
// parameter sets on key frames), AAC audio with an ADTS header, both timed
// in continuous milliseconds from the first video key frame on.
//
// Every blocking open and read runs under an interrupt budget that the
// owner passes in: it ends a call that takes too long (6 s to open, 6 s a
// read for RTMP, 24 s for the rest), and the owner's abort ends it at once
// from another thread. https opens (the top one and every nested one, such
// as playlist segments) verify the server's certificate, with the service
// settings' CA file.
#include <cstdint>
#include <memory>
#include <vector>

namespace VEX_Common_HLS {
class InterruptBudget;
}

namespace netlet {

constexpr uint32_t kUrlFrameBytes = 2u << 20;

struct UrlFrame {
  enum Kind : int32_t { kVideo = 0, kAudio = 1 };
  int32_t key = 0;  // video: non-zero for a key frame
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kUrlFrameBytes);
  uint32_t length = 0;
  uint32_t timestamp = 0;
  int32_t kind = kVideo;
};

class CUrlReader {
 public:
  enum OpenResult : int { kOpened = 0, kNoUrl = 1, kNotOpened = 2, kNoStreamInfo = 3, kNoVideo = 4 };
  enum ReadResult : int { kRead = 0, kNoFrame = 1, kTooLarge = 2 };

  // `budget` must outlive the reader.
  explicit CUrlReader(VEX_Common_HLS::InterruptBudget* budget);
  ~CUrlReader();
  CUrlReader(const CUrlReader&) = delete;
  CUrlReader& operator=(const CUrlReader&) = delete;

  // Output timestamps start behind `resumeMs` when it is above 0.
  int Open(const char* url, int32_t resumeMs, bool annexB);
  // kRead when a packet was read (frame->length is 0 when it made no
  // frame), kTooLarge when it would not fit the frame, a negative FFmpeg
  // error when reading failed or the stream ended, kNoFrame without a frame
  // or an open URL.
  int ReadFrame(UrlFrame* frame);
  void Close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace netlet
