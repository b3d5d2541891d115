/*
 * Opens H.264 encoders through libavcodec, one found by codec id and one by the name h264_nvenc,
 * from the settings of a source stream. Each InitCtx fills a new context, lets
 * ConfigureRateControl settle the bit rate and has OpenWith open the codec and allocate the
 * packet. Pictures then go in through PushYuvFrame and packets come out of GetEncodedFrame, which
 * reuses a single packet.
 */
#include "CVideoEncoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

#include "mediakit/vex_log.h"

namespace {

constexpr int kMinGopSize = 10;
constexpr int kFallbackGopSize = 60;
constexpr int kLevel = 32;

// Key frames less than 10 pictures apart, or an unset distance, are replaced by 60: 9 gives 60,
// while 10 stays 10.
int GopSizeOf(const AVCodecContext* settings) {
  return settings->gop_size < kMinGopSize ? kFallbackGopSize : settings->gop_size;
}

// Pictures carry their time in milliseconds.
constexpr AVRational kMillisecondTimeBase{1, 1000};
// Keeping to a bit rate needs the whole quantiser range: bounded at 25, a
// detailed picture takes several times a camera's bit rate.
constexpr int kWidestQmax = 51;

}  // namespace

CVideoEncoder::~CVideoEncoder() { Close(); }

bool CVideoEncoder::InitCtx(AVCodecContext* settings, int32_t sourceBitRate) {
  if (!settings) return false;
  // An open encoder answers true and keeps its settings; the new ones are not looked at.
  if (IsOpen()) return true;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) {
    VEX_WARNING("codec not found: %d\n", static_cast<int>(settings->codec_id));
    return false;
  }
  context_ = avcodec_alloc_context3(codec);
  if (!context_) {
    VEX_WARNING("Could not allocate video codec context\n");
    return false;
  }
  // Widened before multiplying, so that large dimensions do not overflow an int.
  const int64_t area = int64_t{settings->width} * settings->height;
  context_->width = settings->width;
  context_->height = settings->height;
  // A rate below one bit per pixel counts as unusable. For 1920x1080 the area is 2073600, so a
  // smaller rate is replaced by 1658880. A positive sourceBitRate overrides either value below.
  context_->bit_rate = settings->bit_rate >= area ? settings->bit_rate : static_cast<int64_t>(area * 0.8);
  context_->time_base = kMillisecondTimeBase;
  context_->framerate = settings->framerate;
  context_->gop_size = GopSizeOf(settings);
  context_->max_b_frames = settings->max_b_frames;
  context_->pix_fmt = AV_PIX_FMT_YUV420P;
  context_->codec_type = AVMEDIA_TYPE_VIDEO;
  context_->level = kLevel;
  context_->refs = 1;
  context_->qcompress = 1.0f;
  context_->qblur = settings->qblur;
  context_->ticks_per_frame = settings->ticks_per_frame;
  context_->b_quant_factor = settings->b_quant_factor;
  context_->keyint_min = settings->keyint_min;
  context_->qmin = 5;
  // Has to follow the bit_rate assignment, which it falls back on, and precede the opening, which
  // reads its results.
  ConfigureRateControl(sourceBitRate);
  if (!OpenWith(codec, "profile=main:preset=superfast:tune=zerolatency", nullptr)) return false;
  VEX_INFO("CVideoEncoder success open");
  return true;
}

void CVideoEncoder::ConfigureRateControl(int32_t sourceBitRate) {
  if (sourceBitRate > 0) context_->bit_rate = sourceBitRate;
  // The peak equals the target, and the buffer holds one second at that rate: 2000000 bits for
  // 2000000 bits per second. The clamp is needed because bit_rate has 64 bits and the buffer size
  // is an int.
  context_->rc_max_rate = context_->bit_rate;
  context_->rc_buffer_size = static_cast<int>(std::min<int64_t>(context_->bit_rate, INT32_MAX));
  context_->qmax = kWidestQmax;
}

// The encoder takes the new rate with its next picture.
void CVideoEncoder::KeepToBitRate(int32_t bitsPerSecond) {
  // Zero or a negative value means no rate is known, so the current one stays.
  if (!IsOpen() || bitsPerSecond <= 0) return;
  context_->bit_rate = bitsPerSecond;
  context_->rc_max_rate = bitsPerSecond;
  context_->rc_buffer_size = bitsPerSecond;
}

// Opens context_ with options written as key=value pairs separated by colons. On failure the
// context is freed and nulled, so no half-open encoder remains. A null failureLine sends the
// message to stderr instead of the log.
bool CVideoEncoder::OpenWith(const AVCodec* codec, const char* options, const char* failureLine) {
  AVDictionary* dictionary = nullptr;
  av_dict_parse_string(&dictionary, options, "=", ":", 0);
  const int opened = avcodec_open2(context_, codec, &dictionary);
  // avcodec_open2 leaves the options it did not recognise in the dictionary, so it must be freed
  // after success too.
  av_dict_free(&dictionary);
  if (opened >= 0) packet_ = av_packet_alloc();
  if (opened < 0 || !packet_) {
    avcodec_free_context(&context_);
    if (failureLine) {
      VEX_WARNING("%s %d\n", failureLine, opened);
    } else {
      std::fprintf(stderr, "Failed to open encoder! error code = %d\n", opened);
    }
    return false;
  }
  return true;
}

// Harmless when repeated or when nothing was opened, as both free functions accept null and reset
// the pointers.
bool CVideoEncoder::Close() {
  avcodec_free_context(&context_);
  av_packet_free(&packet_);
  return true;
}

bool CVideoEncoder::PushYuvFrame(AVFrame* picture) {
  if (!IsOpen()) return false;
  // Overwrites the caller's frame fields with the opened size and format, so the planes must
  // really have these dimensions. Null skips this and goes on to tell the encoder that the stream
  // has ended.
  if (picture) {
    picture->width = context_->width;
    picture->height = context_->height;
    picture->format = AV_PIX_FMT_YUV420P;
  }
  if (avcodec_send_frame(context_, picture) < 0) {
    VEX_WARNING("%s", SendFailureLine());
    return false;
  }
  return true;
}

int32_t CVideoEncoder::GetEncodedFrame(AVPacket** out) {
  if (!IsOpen() || !out) return -1;
  // Gives up the packet returned by the previous call, so the caller must be done with it by now.
  // *out is set only when the answer is 0.
  av_packet_unref(packet_);
  const int received = avcodec_receive_packet(context_, packet_);
  if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 1;
  if (received < 0) {
    VEX_WARNING("Error during encoding: %d\n", received);
    return -1;
  }
  *out = packet_;
  return 0;
}

// Follows the same steps as the default encoder, but takes no B-frames and does not consult the
// bit rate in the settings. A false return leaves no context behind.
bool CNvVideoEncoder::InitCtx(AVCodecContext* settings, int32_t sourceBitRate) {
  if (!settings) return false;
  if (IsOpen()) return true;
  // Null when the FFmpeg library in use was built without this encoder.
  const AVCodec* codec = avcodec_find_encoder_by_name("h264_nvenc");
  if (!codec) {
    VEX_WARNING("nvenc cannot support nvenc\n");
    return false;
  }
  context_ = avcodec_alloc_context3(codec);
  if (!context_) {
    VEX_WARNING("nvenc Could not allocate video codec context\n");
    return false;
  }
  context_->codec_id = AV_CODEC_ID_H264;
  context_->codec_type = AVMEDIA_TYPE_VIDEO;
  context_->pix_fmt = AV_PIX_FMT_YUV420P;
  context_->width = settings->width;
  context_->height = settings->height;
  context_->refs = settings->refs;
  context_->gop_size = GopSizeOf(settings);
  context_->framerate = settings->framerate;
  context_->time_base = kMillisecondTimeBase;
  context_->max_b_frames = 0;
  context_->qcompress = 1.0f;
  // One bit per pixel each second, 2073600 for 1920x1080, used when no positive sourceBitRate is
  // given.
  context_->bit_rate = int64_t{settings->width} * settings->height;
  context_->qmin = 5;
  ConfigureRateControl(sourceBitRate);
  context_->level = kLevel;
  return OpenWith(codec, "profile=main:preset=medium:zerolatency=1", "nvenc Could not open codec:");
}
