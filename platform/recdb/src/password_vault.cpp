/*
 * Turns a clear text into a self-contained sealed blob and back, using one key that is loaded on
 * first need and then kept in memory. Sealing may create the key file, while unsealing works only
 * with an existing one. The key id stored beside a blob lets Unseal report a different key before
 * it tries to decrypt; the authentication tag then covers both the cipher text and the context.
 * The vault has no lock of its own, so its callers must serialise access, as the table objects do
 * with the database mutex.
 */
#include "password_vault.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace vexrecdb {
namespace {

// blob = format byte, nonce, cipher text, tag
constexpr uint8_t kFormat = 1;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// 29 bytes. A 5-byte text gives a blob of 34: format at 0, nonce at 1 to 12, cipher text at 13 to
// 17, tag at 18 to 33.
constexpr size_t kOverhead = 1 + kNonceBytes + kTagBytes;
constexpr size_t kKeyIdBytes = 8;
// Hashed in front of the key. Changing it changes every key id, and stored values would then be
// reported as sealed with another key.
constexpr std::string_view kKeyIdLabel = "vexor recdb key id";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The id is the first 8 bytes of a SHA-256 digest, so it can be stored without storing the key. An
// empty result means that hashing failed.
std::vector<uint8_t> KeyId(const Key& key) {
  std::vector<uint8_t> input(kKeyIdLabel.begin(), kKeyIdLabel.end());
  input.insert(input.end(), key.begin(), key.end());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const bool ok = EVP_Digest(input.data(), input.size(), digest, &size, EVP_sha256(), nullptr) == 1;
  OPENSSL_cleanse(input.data(), input.size());
  if (!ok || size < kKeyIdBytes) return {};
  return std::vector<uint8_t>(digest, digest + kKeyIdBytes);
}

// The update with a null output feeds in the context, which is authenticated but not encrypted.
// GCM output is as long as its input, and the tag can be fetched only after the final call.
bool Encrypt(const Key& key, const uint8_t* nonce, std::string_view aad, std::string_view plain, uint8_t* out,
             uint8_t* tag) {
  CipherContext ctx = NewContext();
  int n = 0;
  return ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
         EVP_EncryptUpdate(ctx.get(), nullptr, &n, Bytes(aad), static_cast<int>(aad.size())) == 1 &&
         EVP_EncryptUpdate(ctx.get(), out, &n, Bytes(plain), static_cast<int>(plain.size())) == 1 &&
         EVP_EncryptFinal_ex(ctx.get(), out + n, &n) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) == 1;
}

// The tag is checked in the final call, after bytes have already been written to out, so the
// caller must discard them when this returns false.
bool Decrypt(const Key& key, const uint8_t* nonce, std::string_view aad, const uint8_t* cipher, size_t size,
             const uint8_t* tag, uint8_t* out) {
  CipherContext ctx = NewContext();
  int n = 0;
  return ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
         EVP_DecryptUpdate(ctx.get(), nullptr, &n, Bytes(aad), static_cast<int>(aad.size())) == 1 &&
         EVP_DecryptUpdate(ctx.get(), out, &n, cipher, static_cast<int>(size)) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes),
                             const_cast<uint8_t*>(tag)) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), out + n, &n) == 1;
}

}  // namespace

PasswordVault::PasswordVault(std::string keyPath) : keyPath_(std::move(keyPath)) {}

PasswordVault::~PasswordVault() { OPENSSL_cleanse(key_.data(), key_.size()); }

// Sets loaded_ only after both the key and its id are ready, so a failed attempt is repeated on
// the next call. Once loaded, later changes to the key file go unnoticed by this object.
RecdbError PasswordVault::LoadKey(bool createWhenMissing, std::string& why) {
  if (loaded_) return RecdbError::kNone;
  if (createWhenMissing) {
    if (RecdbError error = CreateKeyFile(keyPath_, why); error != RecdbError::kNone) return error;
  }
  if (RecdbError error = ReadKeyFile(keyPath_, key_, why); error != RecdbError::kNone) return error;
  keyId_ = KeyId(key_);
  if (keyId_.empty()) {
    why = "cannot derive the key id";
    return RecdbError::kCryptoFailed;
  }
  loaded_ = true;
  return RecdbError::kNone;
}

RecdbError PasswordVault::Seal(std::string_view plain, std::string_view context, Sealed& out, std::string& why) {
  out = Sealed{};
  if (plain.empty()) return RecdbError::kNone;
  if (RecdbError error = LoadKey(true, why); error != RecdbError::kNone) return error;
  std::vector<uint8_t> blob(kOverhead + plain.size());
  blob[0] = kFormat;
  uint8_t* nonce = blob.data() + 1;
  uint8_t* cipher = nonce + kNonceBytes;
  uint8_t* tag = cipher + plain.size();
  // Each value gets a fresh nonce, because reusing one under the same key breaks GCM. Sealing the
  // same text twice therefore gives different blobs.
  if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1 || !Encrypt(key_, nonce, context, plain, cipher, tag)) {
    why = "sealing a value failed";
    return RecdbError::kCryptoFailed;
  }
  out.blob = std::move(blob);
  out.keyId = keyId_;
  return RecdbError::kNone;
}

// The text stays empty on every failure, and an empty blob unseals to an empty text without a key.
RecdbError PasswordVault::Unseal(const Sealed& sealed, std::string_view context, std::string& plain,
                                 std::string& why) {
  plain.clear();
  if (sealed.blob.empty()) return RecdbError::kNone;
  // No key is created here, since a new one could not open a value sealed earlier.
  if (RecdbError error = LoadKey(false, why); error != RecdbError::kNone) return error;
  // A value without a key id skips this test and relies on the tag check alone.
  if (!sealed.keyId.empty() && sealed.keyId != keyId_) {
    why = "the value was sealed with another key than " + keyPath_;
    return RecdbError::kKeyMismatch;
  }
  const std::vector<uint8_t>& blob = sealed.blob;
  // The length test must precede the subtraction below, which would otherwise wrap around for a
  // short blob.
  if (blob.size() < kOverhead || blob[0] != kFormat) {
    why = "the sealed value is malformed";
    return RecdbError::kValueTampered;
  }
  const size_t size = blob.size() - kOverhead;
  const uint8_t* nonce = blob.data() + 1;
  const uint8_t* cipher = nonce + kNonceBytes;
  // The extra byte keeps the buffer non-empty for a blob of 29 bytes; with a null output pointer,
  // the update would take its input as context.
  std::vector<uint8_t> clear(size + 1);
  const bool ok = Decrypt(key_, nonce, context, cipher, size, cipher + size, clear.data());
  if (ok) plain.assign(reinterpret_cast<const char*>(clear.data()), size);
  OPENSSL_cleanse(clear.data(), clear.size());
  if (!ok) {
    why = "the sealed value fails its integrity check";
    return RecdbError::kValueTampered;
  }
  return RecdbError::kNone;
}

}  // namespace vexrecdb
