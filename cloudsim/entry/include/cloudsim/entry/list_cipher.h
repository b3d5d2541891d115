#pragma once
// The simulator's own encoder of the entry server list file: JSON text,
// DES-encrypted in ECB mode with the list's DES variant, then base64 text.
// It shares no code with the client.
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim::entry {

// One block of the list's DES variant: FIPS DES with every byte's bits taken
// least significant first (key, input and output) and PC-2's 36th entry
// selecting bit 47.
void EncryptBlock(const uint8_t key[8], const uint8_t in[8], uint8_t out[8]);
void DecryptBlock(const uint8_t key[8], const uint8_t in[8], uint8_t out[8]);

// ECB over the whole text. A last partial block is completed with zero bytes
// and its final byte set to the number of added bytes.
std::vector<uint8_t> EncryptEcb(const std::string& plain, const std::string& key);

std::string Base64(const std::vector<uint8_t>& bytes);

// The whole list file for `json` under `key` (its first 8 bytes).
std::string EncodeListFile(const std::string& json, const std::string& key);

}  // namespace cloudsim::entry
