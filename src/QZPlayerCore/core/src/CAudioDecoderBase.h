#pragma once
// What the audio decoders share: release, reopen and the decode step. Each
// decoder supplies how it opens.
#include "playercore/IAudioDecoder.h"

class CAudioDecoderBase : public IAudioDecoder {
 public:
  ~CAudioDecoderBase() override;
  bool Release() override;
  bool ReInit() override;
  bool PushEncodedFrame(const uint8_t* data, int32_t size) override;
  bool GetDecodedFrame(AVFrame** out) override;
  bool DrainFrame() override;
};
