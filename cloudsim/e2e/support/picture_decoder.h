#pragma once
// A libavcodec decoder of H.264 or H.265 pictures (Annex-B), one thread, for
// the road tests, the stream check and the benchmark: it proves the pictures
// a client receives are whole and ordered, and counts the CPU time decoding
// took.
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace cloudsim::e2e {

class PictureDecoder {
 public:
  explicit PictureDecoder(bool hevc);
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  bool Ready() const { return context_ != nullptr; }
  // Decodes one picture; false when the decoder rejects it or finds it damaged.
  bool Decode(const std::vector<uint8_t>& picture);
  // Drains what the decoder still holds.
  void Flush();
  int Pictures() const { return pictures_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // CPU time of this thread spent inside Decode so far.
  double CpuSeconds() const { return cpuSeconds_; }

 private:
  bool Receive();

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int pictures_ = 0;
  int width_ = 0;
  int height_ = 0;
  double cpuSeconds_ = 0;
};

// CPU time of the calling thread.
double ThreadCpuSeconds();

}  // namespace cloudsim::e2e
