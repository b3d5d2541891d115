/*
 * Adds the opening for MP3 to the steps of CDecoderOps.
 */
#pragma once
#include "CDecoderOps.h"
#include "playercore/IAudioDecoder.h"

class CMP3Decoder final : public CDecoderOps<IAudioDecoder> {
 public:
  bool Init() override;
};
