/*
 * Holds the stream facts that G.711 data does not carry itself, for Init to put into the codec
 * context.
 */
#pragma once
#include "CDecoderOps.h"
#include "playercore/IAudioDecoder.h"

class CG711Decoder final : public CDecoderOps<IAudioDecoder> {
 public:
  CG711Decoder(int law, int sampleRate, int channels) : law_(law), sampleRate_(sampleRate), channels_(channels) {}
  bool Init() override;

 private:
  int law_;  // kG711ALaw or kG711MuLaw
  int sampleRate_;
  int channels_;
};
