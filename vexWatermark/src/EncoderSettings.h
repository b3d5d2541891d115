#pragma once
// How the re-encoding H.264 encoder is set up from the decoder's context, for
// the hardware encoder and for the software one.
struct AVCodecContext;

namespace vexwatermark {

void ApplyNvencSettings(AVCodecContext* encoder, const AVCodecContext& settings);
void ApplySoftwareSettings(AVCodecContext* encoder, const AVCodecContext& settings);

}  // namespace vexwatermark
