/*
 * Opens FFmpeg's MP3 decoder by codec id alone; CreateMP3Decoder returns it still unopened.
 */
#include "CMP3Decoder.h"

#include "decoder_common.h"

using namespace playercore_detail;

bool CMP3Decoder::Init() { return OpenById(*this, AV_CODEC_ID_MP3, stderr); }

bool CreateMP3Decoder(IAudioDecoder** out) {
  return CreateInto(out, []() -> IAudioDecoder* { return new (std::nothrow) CMP3Decoder; });
}
