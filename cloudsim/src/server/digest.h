#pragma once
// Digests and random texts of the simulator, on OpenSSL's libcrypto.
#include <cstddef>
#include <string>
#include <string_view>

namespace cloudsim {

// MD5 of `text` as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);
// Standard base64 (with padding) of `bytes`.
std::string Base64(std::string_view bytes);
// `bytes` random bytes as lower-case hexadecimal digits.
std::string RandomHex(size_t bytes);

}  // namespace cloudsim
