#pragma once
// The launcher's accounts, one 224-byte record per monitor, in
// "screenlett.db" of the user's data folder. The password never lies in that
// file: its field is written empty and the password is kept sealed (as the
// remembered users' passwords are) in "screenlett.db.sealed" beside it, bound
// to the record's index and account. A file from an older launcher with a
// password in the record is read once and written back sealed.
#include <cstddef>
#include <string>
#include <vector>

struct ScreenAccount {
  char name[64];
  char account[128];
  char password[32];
};
static_assert(sizeof(ScreenAccount) == 224);
static_assert(offsetof(ScreenAccount, password) == 192);

// A record of the three texts, each cut to its field (63, 127, 31 bytes).
ScreenAccount MakeScreenAccount(const std::string& name, const std::string& account, const std::string& password);
inline bool IsEmptyAccount(const ScreenAccount& record) { return record.account[0] == 0; }

// The account file's path (the data folder's "screenlett.db").
std::string GetAccountFilePath();
// The records of the file (a trailing partial record dropped), passwords
// unsealed; a clear password in a record is resealed at once.
std::vector<ScreenAccount> LoadAccounts();
// Writes every record (passwords sealed apart); false when it failed.
bool SaveAccounts(const std::vector<ScreenAccount>& records);
