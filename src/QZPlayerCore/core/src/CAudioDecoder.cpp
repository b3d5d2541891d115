/*
 * Creates decoders and opens them in the same step from a stream's codec description.
 */
#include "CAudioDecoder.h"

#include "decoder_common.h"

using namespace playercore_detail;

bool CreateAudioDecoderFromContext(IAudioDecoder** out, const AVCodecContext* context) {
  return CreateInto(out, [&]() -> IAudioDecoder* {
    auto* decoder = new (std::nothrow) CAudioDecoder;
    // The result of opening is not passed on: a decoder that failed to open is still handed out,
    // so callers check IsOpen.
    if (decoder) OpenFromContext(*decoder, context);
    return decoder;
  });
}

bool CreateAudioDecoderFromParameters(IAudioDecoder** out, const AVCodecParameters* parameters) {
  return CreateInto(out, [&]() -> IAudioDecoder* {
    auto* decoder = new (std::nothrow) CAudioDecoder;
    if (decoder) OpenFromParameters(*decoder, parameters);
    return decoder;
  });
}
