/*
 * Encodes the key exchange request and decodes its response, each number as a length byte followed
 * by its bytes. BuildMessage puts the header in front of the request body.
 */
#include "codec/key_exchange_messages.h"

#include "codec/body_codec.h"
#include "codec/msg_header.h"

namespace qznet {
namespace {

// Shared by both directions, so a length of 0 or 65 travels as the length byte alone.
bool CarriesBytes(uint8_t length) { return length >= 1 && length <= kMaxExchangeNumberBytes; }

void WriteNumber(ByteStream& s, uint8_t length, const uint8_t* bytes) {
  s.WriteU8(length);
  if (CarriesBytes(length)) s.WriteBytes(bytes, length);
}

}  // namespace

void EncodeBody(ByteStream& s, const ExchangeKeyRequest& m) {
  s.WriteU32(m.mask);
  if (m.mask & 0x01) {
    WriteNumber(s, m.modulusLength, m.modulus);
    WriteNumber(s, m.publicLength, m.publicValue);
  }
  if (m.mask & 0x02) s.WriteU16(m.g02Value);
}

bool DecodeBody(ByteStream& s, ExchangeKeyResponse& m) {
  m.mask = s.ReadU32();
  if (HasGroup(s, m.mask, 0x01)) {
    m.publicLength = s.ReadU8();
    if (s.Ok() && CarriesBytes(m.publicLength)) s.ReadBytes(m.publicLength, m.publicValue);
    m.keyLength = s.ReadU16();
  }
  if (HasGroup(s, m.mask, 0x02)) {
    m.error = ReadCodedText(s);
    m.g02Value = s.ReadU16();
  }
  return s.Ok();
}

uint32_t BuildMessage(ByteStream& s, const ExchangeKeyRequest& m) {
  // A failed start clears the writer's ok flag, which makes FinishMessage return 0, so no result
  // is checked in between.
  BeginMessage(s, CID_ExchangeKeyRequest);
  EncodeBody(s, m);
  return FinishMessage(s);
}

}  // namespace qznet
