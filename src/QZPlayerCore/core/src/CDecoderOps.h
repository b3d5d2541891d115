#pragma once
// The operations every decoder of the player shares, over either decoder
// interface: release, reopen and the decode steps. Each decoder supplies
// how it opens.
#include <cstdint>

#include "decoder_common.h"

template <typename Interface>
class CDecoderOps : public Interface {
 public:
  ~CDecoderOps() override { playercore_detail::ReleaseDecoder(*this); }

  bool Release() override {
    playercore_detail::ReleaseDecoder(*this);
    return true;
  }
  bool ReInit() override {
    Release();
    return this->Init();
  }
  bool PushEncodedFrame(const uint8_t* data, int32_t size) override {
    return playercore_detail::DecodeOnePacket(*this, data, size);
  }
  bool GetDecodedFrame(AVFrame** out) override { return playercore_detail::HandOutFrame(*this, out); }
  bool DrainFrame() override { return playercore_detail::DrainOneFrame(*this); }
};
