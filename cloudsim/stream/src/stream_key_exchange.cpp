/*
 * Holds the server side of a Diffie-Hellman exchange on OpenSSL big numbers. Answer draws a fresh
 * private value, then calls ModPow twice: on the generator for the public value to send back, and
 * on the client's public value for the shared key. Values are little-endian byte strings
 * throughout, and an empty result from ModPow means failure.
 */
#include "cloudsim/stream/stream_key_exchange.h"

#include <openssl/bn.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace cloudsim::stream {

namespace {
struct BnFree {
  void operator()(BIGNUM* number) const { BN_free(number); }
};
struct CtxFree {
  void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using Number = std::unique_ptr<BIGNUM, BnFree>;

Number FromLittleEndian(const Bytes& bytes) {
  return Number(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}
}  // namespace

Bytes ModPow(const Bytes& base, const Bytes& exponent, const Bytes& modulus, size_t width) {
  std::unique_ptr<BN_CTX, CtxFree> context(BN_CTX_new());
  Number b = FromLittleEndian(base), e = FromLittleEndian(exponent), m = FromLittleEndian(modulus);
  Number result(BN_new());
  // A modulus of 0 or 1 leaves nothing to calculate with, so it ends in the same empty result as a
  // failed allocation.
  if (!context || !b || !e || !m || !result || BN_cmp(m.get(), BN_value_one()) <= 0) return {};
  if (!BN_nnmod(b.get(), b.get(), m.get(), context.get())) return {};
  if (!BN_mod_exp(result.get(), b.get(), e.get(), m.get(), context.get())) return {};
  Bytes out(width);
  // Pads with zero bytes at the high end up to `width`: 5^3 mod 7 is 6, which in width 4 becomes
  // 06 00 00 00. A result that needs more than `width` bytes fails.
  if (BN_bn2lebinpad(result.get(), out.data(), static_cast<int>(width)) < 0) return {};
  return out;
}

bool ServerKeyExchange::Answer(const KeyRequest& request, std::string* error) {
  if (request.modulus.empty() || request.publicValue.empty()) {
    *error = "no modulus or public value";
    return false;
  }
  // Only the low 256 bits of the modulus take part in the arithmetic.
  const Bytes modulus(request.modulus.begin(),
                      request.modulus.begin() + static_cast<long>(std::min(request.modulus.size(), kValueBytes)));
  Bytes privateValue(kValueBytes);
  if (RAND_bytes(privateValue.data(), static_cast<int>(privateValue.size())) != 1) {
    *error = "no random bytes";
    return false;
  }
  public_ = ModPow({kGenerator}, privateValue, modulus, kValueBytes);
  const Bytes shared = ModPow(request.publicValue, privateValue, modulus, kValueBytes);
  if (public_.empty() || shared.empty()) {
    *error = "unusable modulus";
    return false;
  }
  // Cleared first so that no byte of an earlier key can remain.
  key_.fill(0);
  std::copy(shared.begin(), shared.end(), key_.begin());
  return true;
}

}  // namespace cloudsim::stream
