/*
 * Fills an encoder context from a stream's settings; this has to happen before the encoder is
 * opened, since opening reads the fields. ApplyCommon sets what both encoders share, and the two
 * public functions add their own bit rate, GOP and reference rules. CopyStreamSettings makes a
 * detached copy of a decoder's fields, which can later be passed in as the settings.
 */
#include "EncoderSettings.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vexwatermark {
namespace {

// Only the hardware rule uses this limit; a shorter GOP is replaced by kGopSize.
constexpr int kMinGopSize = 10;
constexpr int kGopSize = 30;
constexpr int kLevel = 32;
constexpr int kQMin = 5;
constexpr int kQMax = 25;
// Pictures carry the host's time stamps, which are milliseconds.
constexpr AVRational kMillisecondTimeBase{1, 1000};

// The picture area, formed in 32 bits as the bit-rate rules expect.
int64_t AreaOf(const AVCodecContext& settings) {
  // Unsigned multiplication wraps where signed overflow would be undefined. 1920x1080 gives
  // 2073600.
  const int32_t area = static_cast<int32_t>(static_cast<uint32_t>(settings.width) * static_cast<uint32_t>(settings.height));
  return area;
}

void ApplyCommon(AVCodecContext* encoder, const AVCodecContext& settings) {
  encoder->codec_id = AV_CODEC_ID_H264;
  encoder->codec_type = AVMEDIA_TYPE_VIDEO;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->width = settings.width;
  encoder->height = settings.height;
  encoder->time_base = kMillisecondTimeBase;
  encoder->framerate = settings.framerate;
  encoder->level = kLevel;
  encoder->qcompress = 1.0f;
  encoder->qmin = kQMin;
  encoder->qmax = kQMax;
}

}  // namespace

void ApplyNvencSettings(AVCodecContext* encoder, const AVCodecContext& settings) {
  ApplyCommon(encoder, settings);
  // Three bits per pixel of one picture, whatever the stream's own rate: 1920x1080 gives 6220800
  // bits per second.
  encoder->bit_rate = AreaOf(settings) * 3;
  // A GOP of 9 becomes 30, while 10 or 250 is kept.
  encoder->gop_size = settings.gop_size < kMinGopSize ? kGopSize : settings.gop_size;
  encoder->max_b_frames = 0;
  encoder->refs = settings.refs;
}

void ApplySoftwareSettings(AVCodecContext* encoder, const AVCodecContext& settings) {
  ApplyCommon(encoder, settings);
  const int64_t area = AreaOf(settings);
  // The stream's rate is kept when it reaches one bit per pixel of a picture. At 1280x720 the area
  // is 921600, so 2000000 is kept, while 500000, or 0 for unknown, becomes 2764800.
  encoder->bit_rate = settings.bit_rate >= area ? settings.bit_rate : area * 3;
  encoder->gop_size = kGopSize;
  encoder->max_b_frames = settings.max_b_frames;
  encoder->refs = 1;
  encoder->qblur = settings.qblur;
  encoder->ticks_per_frame = settings.ticks_per_frame;
  encoder->b_quant_factor = settings.b_quant_factor;
  encoder->keyint_min = settings.keyint_min;
  // As many threads as the process may run on; with zerolatency the
  // encoder slices each picture among them and holds no frame back.
  encoder->thread_count = 0;
}

std::shared_ptr<const AVCodecContext> CopyStreamSettings(const AVCodecContext& decoder) {
  // With no codec given, the context gets generic defaults and is used only to hold fields; it is
  // not opened.
  AVCodecContext* copy = avcodec_alloc_context3(nullptr);
  if (!copy) return nullptr;
  copy->codec_id = decoder.codec_id;
  copy->width = decoder.width;
  copy->height = decoder.height;
  copy->sample_aspect_ratio = decoder.sample_aspect_ratio;
  copy->framerate = decoder.framerate;
  copy->bit_rate = decoder.bit_rate;
  copy->gop_size = decoder.gop_size;
  copy->max_b_frames = decoder.max_b_frames;
  copy->refs = decoder.refs;
  copy->qblur = decoder.qblur;
  copy->ticks_per_frame = decoder.ticks_per_frame;
  copy->b_quant_factor = decoder.b_quant_factor;
  copy->keyint_min = decoder.keyint_min;
  // The context must go back through avcodec_free_context, not delete, and that call needs the
  // address of a non-const pointer.
  return std::shared_ptr<const AVCodecContext>(copy, [](const AVCodecContext* held) {
    AVCodecContext* freed = const_cast<AVCodecContext*>(held);
    avcodec_free_context(&freed);
  });
}

}  // namespace vexwatermark
