#pragma once
// Conversion of decoded audio frames to the sample format (and, with
// InitConvert, the channels and rate) the sound output plays, over
// FFmpeg's resampler. The converted samples land in a buffer of the
// converter, valid until the next call.
#include <cstdint>
#include <memory>

struct AVFrame;
struct SwrContext;

class CCQZAudioConvert {
 public:
  static constexpr int kOutputBytes = 16384;

  CCQZAudioConvert();
  virtual ~CCQZAudioConvert();
  CCQZAudioConvert(const CCQZAudioConvert&) = delete;
  CCQZAudioConvert& operator=(const CCQZAudioConvert&) = delete;

  // To outFormat (an AVSampleFormat: interleaved, or planar for one
  // channel), outChannels and outRate.
  virtual int InitConvert(const AVFrame* sample, int outFormat, int outChannels, int outRate);
  // To outFormat, keeping the sample's channels and rate.
  virtual int InitFormat(const AVFrame* sample, int outFormat);
  // *out and *size: the converted samples; a frame already in the output
  // format is handed out as it is (its first plane). VMP_E_INVALID_ARG
  // without a resampler or frame, or when the result would not fit.
  virtual int Convert(const AVFrame* frame, void** out, int* size);
  virtual int Reserved1() { return 0; }

 private:
  int CreateResampler(const AVFrame* sample, int outChannels);

  SwrContext* resampler_ = nullptr;
  std::unique_ptr<uint8_t[]> output_;
  int outFormat_ = -1;
  int outChannels_ = 0;
  int outRate_ = 0;
  int samplesPerConversion_ = 0;
  // What the resampler was built for.
  int inFormat_ = -1;
  int inChannels_ = 0;
  int inRate_ = 0;
};
