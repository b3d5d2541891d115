/*
 * Implements the test helpers: a status list that is written and read under one mutex, and a
 * libavcodec decoder that counts pictures of the expected size.
 */
#include "rtmp_test_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

namespace rtmptest {

void StatusCallback::OnSourceStatus(void*, int32_t kind, const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  statuses_.push_back(std::to_string(kind) + ":" + text);
}

std::vector<std::string> StatusCallback::Statuses() {
  std::lock_guard<std::mutex> lock(mutex_);
  return statuses_;
}

H264Decoder::H264Decoder(const QZMediaTrackInfo& info) {
  context_ = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
  // libavcodec frees this buffer with the context, so it must come from its own allocator, and it
  // requires zeroed padding after the data.
  context_->extradata = static_cast<uint8_t*>(av_mallocz(info.extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
  std::memcpy(context_->extradata, info.extraData, info.extraSize);
  context_->extradata_size = static_cast<int>(info.extraSize);
  opened_ = avcodec_open2(context_, nullptr, nullptr) == 0;
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
}

H264Decoder::~H264Decoder() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&context_);
}

int H264Decoder::Decode(const QZMediaSample& sample) {
  // The packet only borrows the sample's bytes; with no buffer reference set, libavcodec copies
  // what it needs to keep and av_packet_free leaves them alone.
  packet_->data = sample.data;
  packet_->size = static_cast<int>(sample.size);
  if (avcodec_send_packet(context_, packet_) != 0) return pictures_;
  while (avcodec_receive_frame(context_, frame_) == 0)
    if (frame_->width == 160 && frame_->height == 120) ++pictures_;
  return pictures_;
}

}  // namespace rtmptest
