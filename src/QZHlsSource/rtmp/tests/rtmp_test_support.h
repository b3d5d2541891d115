#pragma once
// What the RTMP source tests share: a callback that keeps the statuses it
// gets, and an H.264 decoder that checks the source's video samples decode.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "IQZMediaSource.h"

struct AVCodecContext;
struct AVPacket;
struct AVFrame;

namespace rtmptest {

class StatusCallback : public IQZMediaSourceCallback {
 public:
  void OnReserved1(void*, void*) override {}
  void OnReserved2(void*, void*) override {}
  void OnSourceStatus(void*, int32_t kind, const char* text) override;
  void OnReportData(void*, void*) override {}
  void OnRecordRanges(void*, int32_t, const int32_t*) override {}
  // "kind:text" of every status so far.
  std::vector<std::string> Statuses();

 private:
  std::mutex mutex_;
  std::vector<std::string> statuses_;
};

// Decodes AVC samples with libavcodec, configured from a header's record.
class H264Decoder {
 public:
  explicit H264Decoder(const QZMediaTrackInfo& info);
  ~H264Decoder();
  H264Decoder(const H264Decoder&) = delete;
  H264Decoder& operator=(const H264Decoder&) = delete;
  bool opened() const { return opened_; }
  // Pictures of 160x120 decoded so far.
  int Decode(const QZMediaSample& sample);

 private:
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  bool opened_ = false;
  int pictures_ = 0;
};

}  // namespace rtmptest
