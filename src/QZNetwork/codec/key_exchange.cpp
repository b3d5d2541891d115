/*
 * Runs one key exchange and then scrambles messages with its result. Init makes the party,
 * BuildRequest writes the party's prime and public value, and OnResponse combines the peer's
 * public value with that same party, so calling Init between the two would lose the match.
 * Scramble and Unscramble refuse until OnResponse has set ready.
 */
#include "codec/key_exchange.h"

#include <cstring>
#include <new>

#include "codec/key_exchange_messages.h"
#include "codec/msg_header.h"
#include "codec/scramble.h"

namespace qznet {

KeyExchange::KeyExchange() = default;
KeyExchange::~KeyExchange() = default;

void KeyExchange::Reset() {
  std::memset(sharedKey_, 0, sizeof sharedKey_);
  party_.reset();
  ready_ = 0;
  keyWordCount_ = 0;
  keyLength_ = 0;
}

bool KeyExchange::Init() {
  Reset();
  party_.reset(new (std::nothrow) DhParty(8));
  if (!party_) return false;
  if (party_->GeneratePrime() != 0) {
    // Without a party BuildRequest returns 0 and OnResponse false, so one without a prime is never
    // used.
    party_.reset();
    return false;
  }
  party_->GenerateKeys();
  return true;
}

uint32_t KeyExchange::BuildRequest(ByteStream& writer) {
  if (!party_) return 0;
  ExchangeKeyRequest request;
  // Both groups go out: 6 header, 4 mask, 37 prime, 33 public and 2 marker bytes make the 82.
  request.mask = 0x03;
  request.modulusLength = kRequestPrimeBytes;
  party_->PrimeBytes(request.modulus);
  request.publicLength = kRequestPublicBytes;
  party_->PublicBytes(request.publicValue, kRequestPublicBytes);
  request.g02Value = kRequestMarker;
  return BuildMessage(writer, request);
}

bool KeyExchange::OnResponse(const uint8_t* message, size_t length) {
  if (!party_ || !message) return false;
  ByteStream reader(message, length);
  MsgHeader header = ReadMsgHeader(reader);
  if (!reader.Ok() || header.commandId != CID_ExchangeKeyResponse) return false;
  ExchangeKeyResponse response;
  if (!DecodeBody(reader, response) || response.error.code != 0) return false;
  // A response without group 0x01 leaves keyLength at 0 and is refused here, before any state
  // changes.
  if (response.keyLength == 0 || response.keyLength > kSharedKeyBytes) return false;
  // Above 64 the decoder read no number bytes, so the party gets length 0 instead of one beyond
  // the array.
  size_t peerLength = response.publicLength <= kMaxExchangeNumberBytes ? response.publicLength : 0;
  party_->ComputeShared(response.publicValue, peerLength);
  party_->SharedBytes(sharedKey_, sizeof sharedKey_);
  keyWordCount_ = static_cast<uint32_t>(party_->WorkingWords());
  keyLength_ = response.keyLength;
  ready_ = 1;
  return true;
}

bool KeyExchange::Scramble(uint8_t* message, size_t length) const {
  return IsReady() && ScrambleStream(message, length, sharedKey_, keyLength_) == 0;
}

bool KeyExchange::Unscramble(uint8_t* message, size_t length) const {
  return IsReady() && UnscrambleStream(message, length, sharedKey_, keyLength_) == 0;
}

}  // namespace qznet
