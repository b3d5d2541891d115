/*
 * Forwards the decoder operations to shared helpers that work on the data the decoder holds.
 */
#include "CAudioDecoderBase.h"

#include "decoder_common.h"

using namespace playercore_detail;

CAudioDecoderBase::~CAudioDecoderBase() { ReleaseDecoder(*this); }

bool CAudioDecoderBase::Release() {
  ReleaseDecoder(*this);
  return true;
}

bool CAudioDecoderBase::ReInit() {
  Release();
  // Init is virtual, so the derived class decides how, or whether, the released decoder opens
  // again.
  return Init();
}

bool CAudioDecoderBase::PushEncodedFrame(const uint8_t* data, int32_t size) { return DecodeOnePacket(*this, data, size); }

bool CAudioDecoderBase::GetDecodedFrame(AVFrame** out) { return HandOutFrame(*this, out); }

bool CAudioDecoderBase::DrainFrame() { return DrainOneFrame(*this); }
