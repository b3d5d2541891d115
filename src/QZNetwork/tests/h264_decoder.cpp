/*
 * Feeds H.264 pictures one at a time through a libavcodec context and counts those that come out
 * undamaged. Decode sends a picture and Receive then takes the frames that are ready; Flush ends
 * the stream to bring out the held ones.
 */
#include "h264_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace qznet::testing {

H264Decoder::H264Decoder() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) return;
  context_ = avcodec_alloc_context3(codec);
  // A damaged picture is an error, not something to conceal.
  if (context_) context_->err_recognition |= AV_EF_EXPLODE;
  if (context_ && avcodec_open2(context_, codec, nullptr) != 0) avcodec_free_context(&context_);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
}

H264Decoder::~H264Decoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

bool H264Decoder::Receive() {
  for (;;) {
    const int result = avcodec_receive_frame(context_, frame_);
    // A decoder that wants more input has not failed, so Decode can succeed while Pictures stays
    // unchanged.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return false;
    if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT)) return false;
    ++pictures_;
    width_ = frame_->width;
    height_ = frame_->height;
    av_frame_unref(frame_);
  }
}

bool H264Decoder::Decode(const std::vector<uint8_t>& picture) {
  if (!context_ || picture.empty()) return false;
  // The packet's own buffer brings the padding libavcodec may read past the data, which a vector
  // lacks.
  if (av_new_packet(packet_, static_cast<int>(picture.size())) != 0) return false;
  std::memcpy(packet_->data, picture.data(), picture.size());
  const int sent = avcodec_send_packet(context_, packet_);
  av_packet_unref(packet_);
  return sent == 0 && Receive();
}

void H264Decoder::Flush() {
  if (!context_) return;
  // A null packet starts draining, after which Decode returns false.
  avcodec_send_packet(context_, nullptr);
  Receive();
}

}  // namespace qznet::testing
