/*
 * Turns pictures into H.264 packets through a libavcodec context opened once, in the constructor.
 * The hardware route is tried first, and any nonzero result leads to the software one. Both fill a
 * new context from the caller's settings and share Open, which frees the context on failure, so
 * after construction a non-null context_ means an open encoder. Pictures then go in one at a time
 * and packets are pulled until the result is nonzero; Finish releases the last ones.
 */
#include "CVideoEncoder.h"

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include "EncoderSettings.h"
#include "WatermarkLog.h"

namespace vexwatermark {
namespace {

// Set for the rest of the process by the first failure to find or open the
// hardware encoder, so later encoders go straight to the software one.
std::atomic<bool> nvencUnavailable{false};

constexpr const char* kNvencOptions = "profile=main:preset=medium:zerolatency=1";
constexpr const char* kSoftwareOptions = "profile=main:preset=superfast:tune=zerolatency";

}  // namespace

CVideoEncoder::CVideoEncoder(const AVCodecContext* settings) : packet_(av_packet_alloc()) {
  // Without a packet nothing could be pulled, so no encoder is opened and IsOpen stays false.
  if (!settings || !packet_) return;
  if (OpenNvenc(*settings) != 0) OpenSoftware(*settings);
}

CVideoEncoder::~CVideoEncoder() { Close(); }

int CVideoEncoder::OpenNvenc(const AVCodecContext& settings) {
  if (nvencUnavailable.load()) return -3;
  const AVCodec* codec = avcodec_find_encoder_by_name("h264_nvenc");
  if (!codec) {
    nvencUnavailable = true;
    Say("watermark cannot support nvenc\n");
    return -1;
  }
  context_ = avcodec_alloc_context3(codec);
  // Running out of memory says nothing about the hardware, so nvencUnavailable stays as it is
  // here.
  if (!context_) {
    Say("watermark nvenc Could not allocate video codec context\n");
    return -1;
  }
  ApplyNvencSettings(context_, settings);
  // Open has already freed context_ when it fails, so OpenSoftware can assign a new one without a
  // leak.
  if (Open(codec, kNvencOptions) != 0) {
    nvencUnavailable = true;
    return -2;
  }
  return 0;
}

int CVideoEncoder::OpenSoftware(const AVCodecContext& settings) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) {
    SayFormatted("watermark Codec '%d' not found\n", static_cast<int>(settings.codec_id));
    return -1;
  }
  context_ = avcodec_alloc_context3(codec);
  if (!context_) {
    Say("watermark Could not allocate video codec context\n");
    return -1;
  }
  ApplySoftwareSettings(context_, settings);
  return Open(codec, kSoftwareOptions);
}

int CVideoEncoder::Open(const AVCodec* codec, const char* options) {
  AVDictionary* dictionary = nullptr;
  // "=" parts key from value and ":" parts the pairs, so kNvencOptions becomes three entries:
  // profile, preset and zerolatency.
  av_dict_parse_string(&dictionary, options, "=", ":", 0);
  const int opened = avcodec_open2(context_, codec, &dictionary);
  // avcodec_open2 leaves the options it did not use in the dictionary, which must be freed whether
  // or not the open succeeded.
  av_dict_free(&dictionary);
  if (opened < 0) {
    SayFormatted("watermark Could not open codec: %d\n", opened);
    avcodec_free_context(&context_);
    return -1;
  }
  return 0;
}

bool CVideoEncoder::Close() {
  avcodec_free_context(&context_);
  av_packet_free(&packet_);
  return true;
}

// A null frame tells the encoder that no more pictures follow.
bool CVideoEncoder::Finish() { return context_ && avcodec_send_frame(context_, nullptr) >= 0; }

int CVideoEncoder::PushYuvFrame(AVFrame* picture) {
  if (!context_ || !picture) return 1;
  // A picture of another shape would be read past its planes.
  if (picture->width != context_->width || picture->height != context_->height ||
      picture->format != AV_PIX_FMT_YUV420P) {
    Say("watermark Error sending a frame for encoding\n");
    return 1;
  }
  if (avcodec_send_frame(context_, picture) < 0) {
    Say("watermark Error sending a frame for encoding\n");
    return 1;
  }
  return 0;
}

int CVideoEncoder::GetEncodedFrame(AVPacket** out) {
  if (!context_ || !packet_ || !out) return -1;
  av_packet_unref(packet_);
  const int received = avcodec_receive_packet(context_, packet_);
  // Neither is an error: EAGAIN asks for another picture, and EOF comes after Finish once the last
  // packet is out.
  if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 1;
  if (received < 0) {
    Say("watermark Error during encoding\n");
    return -1;
  }
  *out = packet_;
  return 0;
}

bool CreateVideoEncoder(IVideoEncoder** out, const AVCodecContext* settings) {
  if (!out || *out || !settings) return false;
  auto* encoder = new CVideoEncoder(settings);
  // The constructor cannot return a failure, so an object without an open encoder is deleted here
  // and the caller's slot stays null.
  if (!encoder->IsOpen()) {
    delete encoder;
    return false;
  }
  *out = encoder;
  return true;
}

}  // namespace vexwatermark
