/*
 * Opens FFmpeg's A-law or mu-law PCM decoder with the law, sample rate and channel count given at
 * creation. CreateG711Decoder does not open it, so Init must follow.
 */
#include "CG711Decoder.h"

#include "decoder_common.h"
#include "mediakit/vex_log.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

using namespace playercore_detail;

bool CG711Decoder::Init() {
  if (IsOpen()) return true;
  const AVCodecID id = law_ == kG711ALaw ? AV_CODEC_ID_PCM_ALAW : law_ == kG711MuLaw ? AV_CODEC_ID_PCM_MULAW : AV_CODEC_ID_NONE;
  const AVCodec* codec = FindDecoder(id, stderr);
  if (!codec || !AllocateContext(*this, codec)) return false;
  // Raw G.711 has no header, so these must be set before the codec opens.
  codecContext->sample_rate = sampleRate_;
  if (channels_ > 0) av_channel_layout_default(&codecContext->ch_layout, channels_);
  if (OpenAllocated(*this, nullptr)) return true;
  VEX_ERROR("could not open codec G711\n");
  return false;
}

bool CreateG711Decoder(IAudioDecoder** out, int law, int sampleRate, int channels) {
  return CreateInto(out, [&]() -> IAudioDecoder* { return new (std::nothrow) CG711Decoder(law, sampleRate, channels); });
}
