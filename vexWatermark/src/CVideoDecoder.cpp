/*
 * Wraps one libavcodec decoding context: the caller pushes encoded bytes, then pulls pictures
 * until none is ready. The constructor opens the codec, so a failed open shows up later as a null
 * context_, which the push, drain and pull calls test first. One packet and one frame are reused
 * across calls, so a picture handed out must be used or cloned before the next pull.
 */
#include "CVideoDecoder.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace vexwatermark {
namespace {

template <typename Decoder>
bool CreateDecoder(IVideoDecoder** out) {
  // A filled slot is refused, so a decoder the caller still holds is not overwritten and leaked.
  if (!out || *out) return false;
  *out = new Decoder();
  return true;
}

}  // namespace

// A virtual call made from a constructor runs this class's own Init, which needs only codecId_ to
// be set.
CVideoDecoder::CVideoDecoder(AVCodecID codecId) : codecId_(codecId) { Init(); }

CVideoDecoder::~CVideoDecoder() { Release(); }

bool CVideoDecoder::Init() {
  if (context_) return true;
  codec_ = avcodec_find_decoder(codecId_);
  if (!codec_) {
    std::fputs("codec not found\n", stderr);
    return false;
  }
  context_ = avcodec_alloc_context3(codec_);
  picture_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!context_ || !picture_ || !packet_ || avcodec_open2(context_, codec_, nullptr) < 0) {
    std::fputs("could not open codec\n", stderr);
    // The free functions accept null pointers, so a partly finished setup can be released the same
    // way as a full one.
    Release();
    return false;
  }
  return true;
}

bool CVideoDecoder::Release() {
  av_frame_free(&picture_);
  av_packet_free(&packet_);
  avcodec_free_context(&context_);
  codec_ = nullptr;
  return true;
}

bool CVideoDecoder::ReInit() {
  Release();
  return Init();
}

bool CVideoDecoder::PushEncodedFrame(const uint8_t* data, int32_t size, int64_t pts) {
  if (!context_ || !data || size <= 0) return false;
  // The packet borrows the caller's bytes; the decoder copies what it keeps.
  av_packet_unref(packet_);
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = size;
  packet_->pts = pts;
  packet_->dts = pts;
  const int sent = avcodec_send_packet(context_, packet_);
  av_packet_unref(packet_);
  if (sent < 0) {
    std::fprintf(stderr, "decoder refused a frame: %d\n", sent);
    return false;
  }
  return true;
}

bool CVideoDecoder::Drain() { return context_ && avcodec_send_packet(context_, nullptr) >= 0; }

bool CVideoDecoder::GetDecodedFrame(AVFrame** out) {
  if (!out || !context_) return false;
  av_frame_unref(picture_);
  const int received = avcodec_receive_frame(context_, picture_);
  // After a drain the decoder refuses new packets until its buffers are flushed.
  if (received == AVERROR_EOF) {
    // Drained: ready for the next stream.
    avcodec_flush_buffers(context_);
    return false;
  }
  if (received < 0) return false;
  // Pictures without a time stamp take the decoder's best estimate.
  if (picture_->pts == AV_NOPTS_VALUE) picture_->pts = picture_->best_effort_timestamp;
  *out = picture_;
  return true;
}

CH264Decoder::CH264Decoder() : CVideoDecoder(AV_CODEC_ID_H264) {}

CH265Decoder::CH265Decoder() : CVideoDecoder(AV_CODEC_ID_HEVC) {}

bool CreateH264Decoder(IVideoDecoder** out) { return CreateDecoder<CH264Decoder>(out); }

bool CreateH265Decoder(IVideoDecoder** out) { return CreateDecoder<CH265Decoder>(out); }

}  // namespace vexwatermark
