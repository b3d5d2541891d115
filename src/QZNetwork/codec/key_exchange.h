#pragma once
// KeyExchange: the exchange state of one stream connection. The stream
// server insists on a Diffie-Hellman exchange before it accepts a login; the
// shared value only feeds the stream scrambler. It is obfuscation, not
// protection: nothing may rely on it for confidentiality or authenticity.
//
// Until ready, messages go plain; once ready, every outgoing message is
// scrambled after it is built and every incoming one unscrambled before its
// header is read. A session resets the state at its start and after every
// close, and makes a fresh party (Init) only to send a request, so each
// connection exchanges fresh values while a connection that never exchanges
// (a direct one, or a session closing for good) never searches for a prime,
// the costly part: milliseconds of CPU each time.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "codec/byte_stream.h"
#include "codec/dh_party.h"

namespace qznet {

class KeyExchange {
 public:
  static constexpr size_t kSharedKeyBytes = 64;
  static constexpr uint8_t kRequestPrimeBytes = 36;
  static constexpr uint8_t kRequestPublicBytes = 32;
  static constexpr uint16_t kRequestMarker = 1001;

  KeyExchange();
  ~KeyExchange();
  KeyExchange(const KeyExchange&) = delete;
  KeyExchange& operator=(const KeyExchange&) = delete;

  // Fresh state: shared key zeroed, not ready, a new party with P, X and Y.
  // False when the party cannot be made or no prime was found.
  bool Init();
  // Fresh state without a party: shared key zeroed, not ready.
  void Reset();
  // The exchange request (82 bytes) into a writer at its start; returns the
  // size, 0 without a party or when it does not fit.
  uint32_t BuildRequest(ByteStream& writer);
  // Processes a command-1 message. False for another command, a body that
  // does not decode, an error code, or a key length outside 1 to 64 (a key
  // of no bytes cannot scramble, and the shared key holds 64).
  bool OnResponse(const uint8_t* message, size_t length);

  bool IsReady() const { return ready_ != 0; }
  // Scrambling with the shared key; false when not ready or refused.
  bool Scramble(uint8_t* message, size_t length) const;
  bool Unscramble(uint8_t* message, size_t length) const;

  uint16_t KeyLength() const { return keyLength_; }
  uint32_t KeyWordCount() const { return keyWordCount_; }
  const uint8_t* SharedKey() const { return sharedKey_; }
  const DhParty* Party() const { return party_.get(); }

 private:
  uint32_t ready_ = 0;
  std::unique_ptr<DhParty> party_;
  uint8_t sharedKey_[kSharedKeyBytes] = {};
  uint32_t keyWordCount_ = 0;
  uint16_t keyLength_ = 0;
};

}  // namespace qznet
