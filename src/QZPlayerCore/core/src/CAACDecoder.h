#pragma once
#include "CDecoderOps.h"
#include "playercore/IAudioDecoder.h"

class CAACDecoder final : public CDecoderOps<IAudioDecoder> {
 public:
  // Opens with the header's codec configuration (AudioSpecificConfig).
  bool InitWithHeader(const QZMediaTrackInfo* header) override;
  // Opens without configuration: the stream carries ADTS headers.
  bool Init() override;
};
