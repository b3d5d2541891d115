#pragma once
// The light scrambling of the device-stream protocol. It hides bytes from a
// casual look and nothing more: it is not a protection.
//
// Stream messages, once the key exchange is done, have bytes 2 to 127 (byte
// 13 excepted) XORed with a key stream drawn from the shared key and a random
// byte kept in byte 13; the length bytes 0 and 1 stay readable so messages can
// be cut out of the TCP stream first. Datagrams to entry servers use a keyless
// chained XOR and set bit 0x08 of byte 1 (the length's high byte) as the flag.
// Byte 13 is the high byte of the options word.
#include <cstddef>
#include <cstdint>

namespace qznet {

// A message must reach byte 13 to be scrambled.
constexpr size_t kMinScrambledLength = 14;
// Datagrams stay below this size so byte 1 alone can carry the flag.
constexpr size_t kMaxDatagramLength = 2047;

// 0 on success, -1 when refused: no buffer or key, a key length of 0, or a
// message shorter than 14 bytes.
int ScrambleStream(uint8_t* message, size_t length, const uint8_t* key, size_t keyLength);
// The inverse; byte 13 reads 0 afterwards.
int UnscrambleStream(uint8_t* message, size_t length, const uint8_t* key, size_t keyLength);

// 0 on success, -1 when refused (no buffer, shorter than 14 bytes, or longer
// than 2047 bytes).
int ScrambleDatagram(uint8_t* message, size_t length);
// A datagram whose byte 1 is not 8 to 15 is plain and left untouched (0).
// A flagged one shorter than 14 bytes is refused (-1). Otherwise it is
// restored, byte 13 reads 0, and 0 is returned.
int UnscrambleDatagram(uint8_t* message, size_t length);

}  // namespace qznet
