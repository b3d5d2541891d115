#pragma once
#include "CDecoderOps.h"
#include "playercore/IAudioDecoder.h"

// A decoder for whatever codec a stream describes, opened at creation.
class CAudioDecoder final : public CDecoderOps<IAudioDecoder> {
 public:
  // Nothing to open again: answers whether the decoder is open, so after
  // ReInit (which releases it) it reports failure like every later call.
  bool Init() override { return IsOpen(); }
};
