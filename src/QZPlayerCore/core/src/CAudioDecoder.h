#pragma once
#include "CAudioDecoderBase.h"

// A decoder for whatever codec a stream describes, opened at creation.
class CAudioDecoder final : public CAudioDecoderBase {
 public:
  // Nothing to open again: answers whether the decoder is open, so after
  // ReInit (which releases it) it reports failure like every later call.
  bool Init() override { return IsOpen(); }
};
