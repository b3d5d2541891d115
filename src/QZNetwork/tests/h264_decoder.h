#pragma once
// A libavcodec H.264 decoder for the end-to-end tests: it proves that the
// samples a camera hands out are whole, ordered pictures.
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace qznet::testing {

class H264Decoder {
 public:
  H264Decoder();
  ~H264Decoder();
  H264Decoder(const H264Decoder&) = delete;
  H264Decoder& operator=(const H264Decoder&) = delete;

  bool Ready() const { return context_ != nullptr; }
  // Decodes one Annex-B picture; false when the decoder rejects it.
  bool Decode(const std::vector<uint8_t>& picture);
  // Drains what the decoder still holds.
  void Flush();
  int Pictures() const { return pictures_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  bool Receive();

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int pictures_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace qznet::testing
