/*
 * Runs whole frames through an FFmpeg decoder and counts what comes out. DecodeFrames sends one
 * packet per frame and lets TakePictures empty the decoder after each, so the next send finds
 * room, then flushes it for the pictures still held back. The unique_ptr deleters release FFmpeg's
 * objects on every return.
 */
#include "media_check.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <memory>

namespace netlet::testing {
namespace {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

void TakePictures(AVCodecContext* context, AVFrame* picture, DecodeResult* result) {
  while (avcodec_receive_frame(context, picture) == 0) {
    ++result->pictures;
    if (picture->decode_error_flags != 0) result->failed = true;
    result->width = picture->width;
    result->height = picture->height;
    av_frame_unref(picture);
  }
}

}  // namespace

DecodeResult DecodeFrames(bool hevc, const std::vector<std::string>& frames) {
  DecodeResult result;
  const AVCodec* codec = avcodec_find_decoder(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
  std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  // Must be set before the decoder opens; it turns minor errors into failures instead of letting
  // them pass.
  if (context) context->err_recognition = AV_EF_EXPLODE;
  if (!codec || !context || !picture || !packet || avcodec_open2(context.get(), codec, nullptr) < 0) {
    result.failed = true;
    return result;
  }
  for (const std::string& frame : frames) {
    // Also allocates the zeroed padding behind the data, which FFmpeg's bitstream readers may
    // read.
    if (av_new_packet(packet.get(), static_cast<int>(frame.size())) < 0) {
      result.failed = true;
      return result;
    }
    std::copy(frame.begin(), frame.end(), packet->data);
    const int sent = avcodec_send_packet(context.get(), packet.get());
    av_packet_unref(packet.get());
    if (sent < 0) result.failed = true;
    TakePictures(context.get(), picture.get(), &result);
  }
  // A null packet starts the drain; without it, pictures waiting for reordering would go
  // uncounted.
  avcodec_send_packet(context.get(), nullptr);
  TakePictures(context.get(), picture.get(), &result);
  return result;
}

}  // namespace netlet::testing
