/*
 * Feeds Annex-B pictures one by one to libavcodec and counts those that come out whole, with the
 * size of the latest and the CPU time spent. Decode sends a picture and Receive takes out whatever
 * is ready, so the count can lag behind the input until Flush. After Flush the decoder accepts no
 * further pictures.
 */
#include "picture_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <time.h>

#include <cstring>

namespace cloudsim::e2e {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

PictureDecoder::PictureDecoder(bool hevc) {
  const AVCodec* codec = avcodec_find_decoder(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
  if (!codec) return;
  context_ = avcodec_alloc_context3(codec);
  if (context_) {
    // A damaged picture is an error, not something to conceal.
    context_->err_recognition |= AV_EF_EXPLODE;
    // Keeps decoding on the calling thread, the only one ThreadCpuSeconds measures.
    context_->thread_count = 1;
  }
  // A failed open also sets context_ to null, which makes Ready and Decode return false.
  if (context_ && avcodec_open2(context_, codec, nullptr) != 0) avcodec_free_context(&context_);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
}

PictureDecoder::~PictureDecoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

bool PictureDecoder::Receive() {
  for (;;) {
    const int result = avcodec_receive_frame(context_, frame_);
    // Both mean nothing is left to take: the decoder wants more input or is fully drained.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return false;
    if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT)) return false;
    ++pictures_;
    width_ = frame_->width;
    height_ = frame_->height;
    av_frame_unref(frame_);
  }
}

bool PictureDecoder::Decode(const std::vector<uint8_t>& picture) {
  if (!context_ || picture.empty()) return false;
  const double start = ThreadCpuSeconds();
  bool decoded = av_new_packet(packet_, static_cast<int>(picture.size())) == 0;
  if (decoded) {
    std::memcpy(packet_->data, picture.data(), picture.size());
    decoded = avcodec_send_packet(context_, packet_) == 0;
    av_packet_unref(packet_);
    decoded = decoded && Receive();
  }
  cpuSeconds_ += ThreadCpuSeconds() - start;
  return decoded;
}

void PictureDecoder::Flush() {
  if (!context_) return;
  avcodec_send_packet(context_, nullptr);
  Receive();
}

}  // namespace cloudsim::e2e
