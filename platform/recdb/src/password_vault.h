#pragma once
// Seals texts that must not be stored in the clear (remembered passwords)
// with AES-256-GCM under the key of a key file. Each sealed value is bound to
// a context text (table and row owner), so a value moved to another row
// fails its check instead of unsealing there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "key_file.h"
#include "vexor/recdb/recdb_error.h"

namespace vexrecdb {

struct Sealed {
  std::vector<uint8_t> blob;   // empty for an empty text
  std::vector<uint8_t> keyId;  // which key sealed it; empty when unknown
};

// The context a value is bound to: what kind of row, which table, whose row.
inline std::string SealContext(std::string_view family, std::string_view table, std::string_view owner) {
  std::string context(family);
  context.push_back('\0');
  context.append(table);
  context.push_back('\0');
  context.append(owner);
  return context;
}

class PasswordVault {
 public:
  explicit PasswordVault(std::string keyPath);
  ~PasswordVault();
  PasswordVault(const PasswordVault&) = delete;
  PasswordVault& operator=(const PasswordVault&) = delete;

  // An empty text seals to nothing and needs no key; otherwise the key file
  // is created when it does not exist yet.
  RecdbError Seal(std::string_view plain, std::string_view context, Sealed& out, std::string& why);
  RecdbError Unseal(const Sealed& sealed, std::string_view context, std::string& plain, std::string& why);

 private:
  RecdbError LoadKey(bool createWhenMissing, std::string& why);

  std::string keyPath_;
  Key key_{};
  std::vector<uint8_t> keyId_;
  bool loaded_ = false;
};

}  // namespace vexrecdb
