#pragma once
#include "CAudioDecoderBase.h"

class CMP3Decoder final : public CAudioDecoderBase {
 public:
  bool Init() override;
};
