/*
 * Copies and compares FFmpeg stream descriptions; each copy belongs to the CodecParametersPtr that
 * holds it.
 */
#include "CodecParameters.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

void CodecParametersFree::operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }

CodecParametersPtr ParametersFromContext(const AVCodecContext* context) {
  if (!context) return nullptr;
  CodecParametersPtr parameters(avcodec_parameters_alloc());
  if (!parameters || avcodec_parameters_from_context(parameters.get(), context) < 0) return nullptr;
  return parameters;
}

bool SameAudioConfiguration(const AVCodecParameters& a, const AVCodecParameters& b) {
  if (a.codec_id != b.codec_id || a.sample_rate != b.sample_rate ||
      a.ch_layout.nb_channels != b.ch_layout.nb_channels || a.extradata_size != b.extradata_size)
    return false;
  // The sizes are equal by now, so the comparison stays within both buffers; at size 0 the
  // pointers may be null and are not read.
  return a.extradata_size == 0 || std::memcmp(a.extradata, b.extradata, static_cast<size_t>(a.extradata_size)) == 0;
}
