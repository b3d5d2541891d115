#pragma once
// The steps every decoder of the player shares, over FFmpeg's
// send/receive decoding API. A failed opening releases what it allocated.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>

#include "playercore/CDecoderData.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace playercore_detail {

// Finds FFmpeg's decoder for `id`, printing "codec not found" to `channel`
// when there is none.
const AVCodec* FindDecoder(AVCodecID id, FILE* channel);

// Finds the decoder, allocates its context, lets `configure` (may be empty)
// fill it and opens it with a frame. Failures print to `channel`.
bool OpenById(CDecoderData& data, AVCodecID id, FILE* channel,
              const std::function<bool(AVCodecContext*)>& configure = {});

// The pieces of OpenById, for decoders that report differently.
bool AllocateContext(CDecoderData& data, const AVCodec* codec);
// Opens the allocated context and allocates the frame; prints "could not
// open codec" to `channel` (when not null) on failure.
bool OpenAllocated(CDecoderData& data, FILE* channel);

// Opens from a copy of a stream's codec parameters or codec context; the
// failure lines go to standard output.
bool OpenFromParameters(CDecoderData& data, const AVCodecParameters* parameters);
bool OpenFromContext(CDecoderData& data, const AVCodecContext* context);

// Copies codec extradata into `context` through a parameters record that
// only borrows the bytes.
bool CopyExtradata(AVCodecContext* context, AVMediaType type, const uint8_t* extradata, int size);

void ReleaseDecoder(CDecoderData& data);

// One packet over the given bytes in, at most one frame out.
bool DecodeOnePacket(CDecoderData& data, const uint8_t* bytes, int32_t size);
// One of the frames held back after the last packet; false when none is
// left (the decoder is then flushed and takes packets again).
bool DrainOneFrame(CDecoderData& data);
bool HandOutFrame(const CDecoderData& data, AVFrame** out);

// The creation functions' contract: false when *out is set, else the new
// object (null when out of memory) is stored.
template <typename Interface, typename Make>
bool CreateInto(Interface** out, Make make) {
  if (!out || *out) return false;
  *out = make();
  return true;
}

}  // namespace playercore_detail
