#pragma once
// How the re-encoding H.264 encoder is set up from the decoder's context, for
// the hardware encoder and for the software one.
#include <memory>

struct AVCodecContext;

namespace vexwatermark {

void ApplyNvencSettings(AVCodecContext* encoder, const AVCodecContext& settings);
void ApplySoftwareSettings(AVCodecContext* encoder, const AVCodecContext& settings);
// A context holding what the two above and the overlay read of the
// decoder's, for another thread to shape its encoder after; null when out
// of memory.
std::shared_ptr<const AVCodecContext> CopyStreamSettings(const AVCodecContext& decoder);

}  // namespace vexwatermark
