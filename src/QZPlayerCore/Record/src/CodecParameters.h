#pragma once
// Owned FFmpeg stream descriptions, copied out of a decoder or a side-file
// analysis so a recorder never keeps a pointer into the player's decoders.
#include <memory>

struct AVCodecContext;
struct AVCodecParameters;

struct CodecParametersFree {
  void operator()(AVCodecParameters* parameters) const;
};
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersFree>;

// Null without a context, or when the copy fails.
CodecParametersPtr ParametersFromContext(const AVCodecContext* context);
// Whether two audio descriptions are one configuration: codec, rate,
// channels and codec configuration bytes.
bool SameAudioConfiguration(const AVCodecParameters& a, const AVCodecParameters& b);
