#pragma once
// The DES decryption that opens the entry server list. It is standard DES
// with two differences the list server's files depend on: bits are taken from
// each byte least significant first (for key, input and output), and the 36th
// entry of PC-2 selects key bit 47 instead of 48.
#include <cstddef>
#include <cstdint>

namespace qznet {

// Decrypts input in ECB mode and returns the output length. output must hold
// inputLength rounded up to a multiple of 8. A last partial block is
// completed with zero bytes. The last block's final byte a (signed) in 1..7,
// with the bytes from 8 - a through 6 all zero, is a pad: only its first
// 8 - a bytes count. A wrong key is not detected (garbage comes out).
size_t DesDecryptEcb(const uint8_t* input, size_t inputLength, const uint8_t key[8],
                     uint8_t* output);

}  // namespace qznet
