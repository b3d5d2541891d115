/*
 * Stores the launcher's accounts as raw fixed-size records with blanked passwords, and the
 * passwords sealed in a second file beside them. Sealed entry i belongs to record i, so saving
 * writes both files from the same list and loading joins them by position. Records that still hold
 * a clear password are saved again in sealed form as they are loaded.
 */
#include "screen_account.h"

#include <sys/stat.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/recdb/sealed_text.h>

#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

std::string AccountSealedPath() { return GetAccountFilePath() + ".sealed"; }
std::string AccountKeyPath() { return GetAccountFilePath() + ".key"; }

// Sealing and unsealing must build the same text, such as "screenlet#0#anna", so a sealed password
// is tied to its position and account name.
std::string AccountSealContext(size_t index, const ScreenAccount& record) {
  return "screenlet#" + std::to_string(index) + "#" + vexbase::FieldText(record.account);
}

std::vector<std::string> ReadSealedPasswords() {
  std::vector<std::string> sealed;
  std::ifstream in(AccountSealedPath(), std::ios::binary);
  uint32_t size = 0;
  // Each entry is a 4-byte size and that many bytes. A missing file, a cut entry or a size above
  // 4096 ends the reading, and the entries before it are kept.
  while (in.read(reinterpret_cast<char*>(&size), sizeof size) && size <= 4096) {
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), size)) break;
    sealed.push_back(std::move(bytes));
  }
  return sealed;
}

// Written to a temporary file and renamed, readable by the user only.
bool WriteAccountFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    ::chmod(temporary.c_str(), 0600);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  // The rename replaces the old file in one step; after a failed write the old one is still whole.
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

ScreenAccount MakeScreenAccount(const std::string& name, const std::string& account, const std::string& password) {
  ScreenAccount record{};
  vexbase::CopyToField(name, record.name, sizeof record.name);
  vexbase::CopyToField(account, record.account, sizeof record.account);
  vexbase::CopyToField(password, record.password, sizeof record.password);
  return record;
}

std::string GetAccountFilePath() { return vexbase::LauncherAccountFile(); }

std::vector<ScreenAccount> LoadAccounts() {
  std::vector<ScreenAccount> records;
  std::ifstream in(GetAccountFilePath(), std::ios::binary);
  // The struct's memory layout is the file format, so changing a field makes stored files
  // unreadable. An incomplete last record is dropped.
  ScreenAccount record{};
  while (in.read(reinterpret_cast<char*>(&record), sizeof record)) records.push_back(record);
  const std::vector<std::string> sealed = ReadSealedPasswords();
  bool clearFound = false;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].password[0] != 0) {
      clearFound = true;
      continue;
    }
    if (i >= sealed.size() || IsEmptyAccount(records[i])) continue;
    std::string password;
    if (UnsealText(AccountKeyPath(), sealed[i], AccountSealContext(i, records[i]), &password) != RecdbError::kNone) {
      vexbase::OutputDebugText("screenlet: a stored password could not be unsealed\n");
    }
    vexbase::CopyToField(password, records[i].password, sizeof records[i].password);
  }
  // Only after the loop, since saving rewrites both files: any password not yet unsealed would be
  // stored as empty.
  if (clearFound) SaveAccounts(records);
  return records;
}

bool SaveAccounts(const std::vector<ScreenAccount>& records) {
  if (records.empty()) {
    vexbase::OutputDebugText("SaveCfg  err");
    return false;
  }
  std::string file;
  std::string sealedFile;
  for (size_t i = 0; i < records.size(); ++i) {
    ScreenAccount stored = records[i];
    std::string sealed;
    const std::string password = vexbase::FieldText(stored.password);
    if (!password.empty() &&
        SealText(AccountKeyPath(), password, AccountSealContext(i, stored), &sealed) != RecdbError::kNone) {
      vexbase::OutputDebugText("SaveCfg  seal err");
      // Neither file has been touched yet, so both keep their old content.
      return false;
    }
    std::memset(stored.password, 0, sizeof stored.password);
    file.append(reinterpret_cast<const char*>(&stored), sizeof stored);
    // An empty password still gets an entry, of size 0, to keep later ones in position.
    const uint32_t size = static_cast<uint32_t>(sealed.size());
    sealedFile.append(reinterpret_cast<const char*>(&size), sizeof size);
    sealedFile += sealed;
  }
  // The sealed file goes first: if it fails, the records file, perhaps still holding clear
  // passwords, is not overwritten.
  if (!WriteAccountFile(AccountSealedPath(), sealedFile) || !WriteAccountFile(GetAccountFilePath(), file)) {
    vexbase::OutputDebugText("\nSaveCfg  fopen err");
    return false;
  }
  return true;
}
