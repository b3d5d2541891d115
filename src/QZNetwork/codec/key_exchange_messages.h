#pragma once
// The bodies of the key exchange (command id 1 both ways). They start with
// the field mask only: there is no options word.
#include <cstdint>

#include "codec/field_codec.h"

namespace qznet {

constexpr size_t kMaxExchangeNumberBytes = 64;

struct ExchangeKeyRequest {
  uint32_t mask = 0;
  // group 0x01: the bytes go out only for a length of 1 to 64
  uint8_t modulusLength = 0;
  uint8_t modulus[kMaxExchangeNumberBytes] = {};
  uint8_t publicLength = 0;
  uint8_t publicValue[kMaxExchangeNumberBytes] = {};
  // group 0x02
  uint16_t g02Value = 1001;
};

struct ExchangeKeyResponse {
  uint32_t mask = 0;
  // group 0x01: the bytes are read only for a length of 1 to 64
  uint8_t publicLength = 0;
  uint8_t publicValue[kMaxExchangeNumberBytes] = {};
  uint16_t keyLength = 0;
  // group 0x02
  CodedText error;
  uint16_t g02Value = 0;
};

void EncodeBody(ByteStream& s, const ExchangeKeyRequest& m);
bool DecodeBody(ByteStream& s, ExchangeKeyResponse& m);

uint32_t BuildMessage(ByteStream& s, const ExchangeKeyRequest& m);

}  // namespace qznet
