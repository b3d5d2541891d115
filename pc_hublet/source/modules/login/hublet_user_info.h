#pragma once
// The users the login dialog remembers, in the data folder's user_info.db
// (one table for every account of the machine). Passwords are sealed at
// rest by the table; a password is kept only for a user who asked to be
// remembered.
#include <apigate/sdk_result.h>
#include <vexor/recdb/records.h>

#include <mutex>
#include <string>
#include <vector>

class CHubletUserInfo {
 public:
  static CHubletUserInfo* GetInstance();

  // Reads the table once per process; recdb's result (0 when already read).
  int LoadUsers();
  // Replaces the account's row (so a repeated login keeps one row, now the
  // newest) and answers recdb's result.
  int SaveUser(const SdkLoginParam& login);
  // 0 when the account is not remembered; else recdb's result.
  int DeleteUser(const char* account);
  // Empties the table; the list in memory stays until the next start.
  int DeleteAllRows();
  std::vector<SdkLoginParam> GetUsers();
  const std::string& DatabasePath() const { return m_path; }

 private:
  CHubletUserInfo();
  int IndexOf(const char* account) const;

  std::mutex m_mutex;
  bool m_loaded = false;
  std::string m_path;
  std::vector<tagDBUserInfo> m_users;
};
