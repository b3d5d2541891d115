#pragma once
#include "CAudioDecoderBase.h"

class CAACDecoder final : public CAudioDecoderBase {
 public:
  // Opens with the header's codec configuration (AudioSpecificConfig).
  bool InitWithHeader(const QZMediaTrackInfo* header) override;
  // Opens without configuration: the stream carries ADTS headers.
  bool Init() override;
};
