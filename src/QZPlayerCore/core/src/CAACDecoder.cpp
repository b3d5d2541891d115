/*
 * Opens FFmpeg's AAC decoder, either bare or set up from a track header.
 */
#include "CAACDecoder.h"

#include "QZMediaSample.h"
#include "decoder_common.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

using namespace playercore_detail;

bool CAACDecoder::Init() { return OpenById(*this, AV_CODEC_ID_AAC, stderr); }

bool CAACDecoder::InitWithHeader(const QZMediaTrackInfo* header) {
  // An open decoder is kept and the new header ignored; call Release first to apply another one.
  if (IsOpen()) return true;
  if (!header || !header->extraData || header->extraSize == 0) return false;
  return OpenById(*this, AV_CODEC_ID_AAC, stderr, [header](AVCodecContext* context) {
    if (!CopyExtradata(context, AVMEDIA_TYPE_AUDIO, header->extraData, static_cast<int>(header->extraSize)))
      return false;
    context->sample_rate = static_cast<int>(header->sampleRate);
    // Without a positive channel count the layout stays as it was, leaving the decoder to find it.
    if (header->channels > 0) av_channel_layout_default(&context->ch_layout, header->channels);
    return true;
  });
}

bool CreateAACDecoder(IAudioDecoder** out) {
  return CreateInto(out, []() -> IAudioDecoder* { return new (std::nothrow) CAACDecoder; });
}
