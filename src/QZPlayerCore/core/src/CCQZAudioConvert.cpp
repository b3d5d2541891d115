/*
 * Converts decoded audio frames to a fixed sample format, channel count and rate with
 * libswresample. InitConvert or InitFormat records the target and builds the resampler from a
 * sample frame; Convert then takes the frames one by one. A frame already in the target form is
 * handed back without copying, while others go through the object's one output buffer. When the
 * input form changes, Convert rebuilds the resampler and keeps the target.
 */
#include "playercore/CCQZAudioConvert.h"

#include "playercore/vmp_results.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// The frame's layout; a bare channel count (as some decoders give) becomes
// the default layout of that count.
AVChannelLayout LayoutOf(const AVFrame* frame) {
  AVChannelLayout layout{};
  // Copying a layout may allocate, so the caller must uninit the one returned here.
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
    av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
  return layout;
}

bool UsableFrame(const AVFrame* frame) {
  return frame && frame->sample_rate > 0 && frame->ch_layout.nb_channels > 0 && frame->nb_samples >= 0;
}

// The output is one buffer: an interleaved format, or planar with one channel.
bool UsableOutput(int format, int channels) {
  const AVSampleFormat f = static_cast<AVSampleFormat>(format);
  return av_get_bytes_per_sample(f) > 0 && channels > 0 && (channels == 1 || !av_sample_fmt_is_planar(f));
}

// Output samples per channel, rounded up, with the product in 64 bits so it cannot overflow: 1024
// samples from 48000 to 44100 Hz are 940.8, giving 941.
int SamplesFor(int outRate, const AVFrame* sample) {
  return static_cast<int>((int64_t{outRate} * sample->nb_samples + sample->sample_rate - 1) / sample->sample_rate);
}

}  // namespace

CCQZAudioConvert::CCQZAudioConvert() : output_(new uint8_t[kOutputBytes]()) {}

CCQZAudioConvert::~CCQZAudioConvert() { swr_free(&resampler_); }

// Reads outFormat_ and outRate_, so they must be set first. On failure resampler_ is null, and
// Convert refuses frames until InitConvert or InitFormat succeeds.
int CCQZAudioConvert::CreateResampler(const AVFrame* sample, int outChannels) {
  swr_free(&resampler_);
  inFormat_ = sample->format;
  inChannels_ = sample->ch_layout.nb_channels;
  inRate_ = sample->sample_rate;
  AVChannelLayout inLayout = LayoutOf(sample);
  AVChannelLayout outLayout{};
  // With an equal channel count the input's own layout is kept, so the channels are not remixed.
  if (outChannels == sample->ch_layout.nb_channels) {
    av_channel_layout_copy(&outLayout, &inLayout);
  } else {
    av_channel_layout_default(&outLayout, outChannels);
  }
  const int made = swr_alloc_set_opts2(&resampler_, &outLayout, static_cast<AVSampleFormat>(outFormat_), outRate_,
                                       &inLayout, static_cast<AVSampleFormat>(sample->format), sample->sample_rate, 0,
                                       nullptr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  if (made < 0 || swr_init(resampler_) < 0) {
    swr_free(&resampler_);
    return VMP_E_FAIL;
  }
  return VMP_OK;
}

int CCQZAudioConvert::InitConvert(const AVFrame* sample, int outFormat, int outChannels, int outRate) {
  // Checked before a member changes, so a refused call leaves the earlier setup working.
  if (!UsableFrame(sample) || !UsableOutput(outFormat, outChannels) || outRate <= 0) return VMP_E_INVALID_ARG;
  outFormat_ = outFormat;
  outChannels_ = outChannels;
  outRate_ = outRate;
  samplesPerConversion_ = SamplesFor(outRate, sample);
  return CreateResampler(sample, outChannels);
}

int CCQZAudioConvert::InitFormat(const AVFrame* sample, int outFormat) {
  if (!UsableFrame(sample) || !UsableOutput(outFormat, sample->ch_layout.nb_channels)) return VMP_E_INVALID_ARG;
  outFormat_ = outFormat;
  outChannels_ = sample->ch_layout.nb_channels;
  outRate_ = sample->sample_rate;
  samplesPerConversion_ = sample->nb_samples;
  return CreateResampler(sample, outChannels_);
}

int CCQZAudioConvert::Convert(const AVFrame* frame, void** out, int* size) {
  if (!resampler_ || !UsableFrame(frame) || !out || !size) return VMP_E_INVALID_ARG;
  if (frame->format != inFormat_ || frame->ch_layout.nb_channels != inChannels_ || frame->sample_rate != inRate_) {
    // The stream changed under the decoder: the resampler follows it, so it
    // never reads planes the frame does not have.
    samplesPerConversion_ = SamplesFor(outRate_, frame);
    if (CreateResampler(frame, outChannels_) != VMP_OK) return VMP_E_FAIL;
  }
  const AVSampleFormat format = static_cast<AVSampleFormat>(outFormat_);
  const int channels = frame->ch_layout.nb_channels;
  const bool sameLayout = channels == outChannels_ && frame->sample_rate == outRate_;
  // The caller gets the frame's own memory here, valid only as long as the frame's data is.
  if (sameLayout && frame->format == outFormat_) {
    *size = av_samples_get_buffer_size(nullptr, channels, frame->nb_samples, format, 1);
    *out = frame->data[0];
    return VMP_OK;
  }
  // Sized in the output format itself, so no format can write past the
  // buffer.
  const int bytesPerSample = av_get_bytes_per_sample(format);
  // For stereo 16-bit output, 1024 samples at an unchanged rate need 2 x 1024 x 2 = 4096 bytes;
  // resampled to 941 samples they need 3764.
  const int64_t expected = sameLayout ? int64_t{channels} * frame->nb_samples * bytesPerSample
                                      : int64_t{outChannels_} * samplesPerConversion_ * bytesPerSample;
  if (expected >= kOutputBytes) return VMP_E_INVALID_ARG;
  // One plane pointer is enough because UsableOutput admits only interleaved formats or a single
  // channel.
  uint8_t* planes[] = {output_.get()};
  // Counted in samples per channel; swr_convert writes no more than this and keeps the surplus
  // buffered.
  const int room = kOutputBytes / (outChannels_ * bytesPerSample);
  const int converted = swr_convert(resampler_, planes, room, const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
  if (converted < 0) return VMP_E_FAIL;
  *out = output_.get();
  *size = converted * outChannels_ * bytesPerSample;
  return VMP_OK;
}
