/*
 * Opens an FFmpeg video decoder by codec id, with extradata, or from a stream's parameters or
 * context, and logs how long a packet takes. The OpenFrom methods record the codec id, so a later
 * Init or ReInit looks up the same codec.
 */
#include "CVideoDecoder.h"

#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

using namespace playercore_detail;

bool CVideoDecoder::Init() { return OpenById(*this, static_cast<AVCodecID>(codecId_), stderr); }

bool CVideoDecoder::InitWithExtradata(const uint8_t* data, int32_t size) {
  // An open decoder answers true before the arguments are looked at.
  if (IsOpen()) return true;
  if (!data || size <= 0) return false;
  // The callback runs before avcodec_open2, which needs the extradata in place.
  return OpenById(*this, static_cast<AVCodecID>(codecId_), stderr, [&](AVCodecContext* context) {
    return CopyExtradata(context, AVMEDIA_TYPE_VIDEO, data, size);
  });
}

bool CVideoDecoder::OpenFromParameters(const AVCodecParameters* parameters) {
  if (parameters) codecId_ = parameters->codec_id;
  // Qualified because the member of the same name hides the free function.
  return playercore_detail::OpenFromParameters(*this, parameters);
}

bool CVideoDecoder::OpenFromContext(const AVCodecContext* context) {
  if (context) codecId_ = context->codec_id;
  return playercore_detail::OpenFromContext(*this, context);
}

bool CVideoDecoder::PushEncodedFrame(const uint8_t* data, int32_t size) {
  if (!IsOpen()) return false;
  const uint32_t begin = VEX_Common_Player::vex_time_ms();
  // False can also mean that the packet was taken but no frame is ready yet.
  const bool got = CDecoderOps::PushEncodedFrame(data, size);
  const uint32_t end = VEX_Common_Player::vex_time_ms();
  VEX_INFO("begin:%u, end:%u, consume time for decoder:%u!", begin, end, end - begin);
  return got;
}

bool CreateVideoDecoder(IVideoDecoder** out, int codecId) {
  return CreateInto(out, [&]() -> IVideoDecoder* { return new (std::nothrow) CVideoDecoder(codecId); });
}

bool CreateVideoDecoderFromParameters(IVideoDecoder** out, const AVCodecParameters* parameters) {
  return CreateInto(out, [&]() -> IVideoDecoder* {
    auto* decoder = new (std::nothrow) CVideoDecoder(AV_CODEC_ID_NONE);
    // The result of the opening is not passed on: the decoder is stored either way.
    if (decoder) decoder->OpenFromParameters(parameters);
    return decoder;
  });
}

bool CreateVideoDecoderFromContext(IVideoDecoder** out, const AVCodecContext* context) {
  return CreateInto(out, [&]() -> IVideoDecoder* {
    auto* decoder = new (std::nothrow) CVideoDecoder(AV_CODEC_ID_NONE);
    if (decoder) decoder->OpenFromContext(context);
    return decoder;
  });
}
