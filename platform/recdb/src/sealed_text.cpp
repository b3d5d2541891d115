/*
 * Packs a sealed text into one byte string that carries its own key id, and opens it again. The
 * layout is one length byte, the key id, then the sealed blob. Both directions build the seal
 * context from the same family and the caller's context.
 */
#include "vexor/recdb/sealed_text.h"

#include "password_vault.h"

namespace {

constexpr char kSealedTextFamily[] = "sealed-text";

}  // namespace

RecdbError SealText(const std::string& keyPath, const std::string& plain, const std::string& context,
                    std::string* sealed) {
  sealed->clear();
  vexrecdb::PasswordVault vault(keyPath);
  vexrecdb::Sealed out;
  std::string why;
  const RecdbError error = vault.Seal(plain, vexrecdb::SealContext(kSealedTextFamily, "", context), out, why);
  // An empty blob without an error leaves the output empty, which UnsealText turns back into empty
  // text.
  if (error != RecdbError::kNone || out.blob.empty()) return error;
  sealed->push_back(static_cast<char>(out.keyId.size()));
  sealed->append(out.keyId.begin(), out.keyId.end());
  sealed->append(out.blob.begin(), out.blob.end());
  return RecdbError::kNone;
}

RecdbError UnsealText(const std::string& keyPath, const std::string& sealed, const std::string& context,
                      std::string* plain) {
  plain->clear();
  if (sealed.empty()) return RecdbError::kNone;
  const size_t idBytes = static_cast<unsigned char>(sealed[0]);
  // A first byte of 8 needs at least 9 bytes in all; a shorter value would put the iterators below
  // past the end.
  if (sealed.size() < 1 + idBytes) return RecdbError::kValueTampered;
  vexrecdb::Sealed in;
  in.keyId.assign(sealed.begin() + 1, sealed.begin() + 1 + static_cast<std::ptrdiff_t>(idBytes));
  in.blob.assign(sealed.begin() + 1 + static_cast<std::ptrdiff_t>(idBytes), sealed.end());
  vexrecdb::PasswordVault vault(keyPath);
  std::string why;
  const RecdbError error = vault.Unseal(in, vexrecdb::SealContext(kSealedTextFamily, "", context), *plain, why);
  if (error != RecdbError::kNone) plain->clear();
  return error;
}
