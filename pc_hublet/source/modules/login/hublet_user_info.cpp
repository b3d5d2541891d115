/*
 * Keeps the remembered accounts in two places, the rows of user_info.db and a list in memory, and
 * changes both together when a user is saved or deleted. Lookups and GetUsers read only the list,
 * so LoadUsers has to run first for rows stored by an earlier process to be found. One mutex
 * covers the list and the table calls.
 */
#include "modules/login/hublet_user_info.h"

#include <vexor/base/text.h>
#include <vexor/recdb/db_user_info.h>

#include <cstring>

#include "hub/folders.h"

namespace {

constexpr const char* kUserTable = "user_info_table";
constexpr const char* kRowVersion = "user_info_ver 1.0";

}  // namespace

CHubletUserInfo* CHubletUserInfo::GetInstance() {
  static CHubletUserInfo* instance = new CHubletUserInfo;
  return instance;
}

CHubletUserInfo::CHubletUserInfo() : m_path(GetDataFolder() + "user_info.db") {}

// m_loaded is set before the read, so the table is read at most once, whatever Lookup answers.
int CHubletUserInfo::LoadUsers() {
  std::lock_guard lock(m_mutex);
  if (m_loaded) return 0;
  m_loaded = true;
  CDBUserInfo table(m_path.c_str(), kUserTable);
  m_users.clear();
  return table.Lookup(m_users);
}

// Takes no lock itself: SaveUser and DeleteUser call it with m_mutex held, and locking that mutex
// twice on one thread is not allowed. Both names pass through FieldText with the same field size,
// so they are compared in the same form.
int CHubletUserInfo::IndexOf(const char* account) const {
  const std::string wanted = vexbase::FieldText(account, sizeof(tagDBUserInfo::name));
  for (size_t i = 0; i < m_users.size(); ++i)
    if (vexbase::FieldText(m_users[i].name, sizeof(m_users[i].name)) == wanted) return static_cast<int>(i);
  return -1;
}

int CHubletUserInfo::SaveUser(const SdkLoginParam& login) {
  std::lock_guard lock(m_mutex);
  const int existing = IndexOf(login.achUser);
  if (existing >= 0) {
    const std::string name = vexbase::FieldText(m_users[existing].name, sizeof(m_users[existing].name));
    CDBUserInfo(m_path.c_str(), kUserTable).Delete(name.c_str());
    m_users.erase(m_users.begin() + existing);
  }
  tagDBUserInfo row{};
  vexbase::CopyToField(vexbase::FieldText(login.achUser, sizeof(login.achUser)), row.name, sizeof(row.name));
  // A user who did not ask to be remembered keeps the account name only.
  if (login.bRememberMe)
    vexbase::CopyToField(vexbase::FieldText(login.achPwd, sizeof(login.achPwd)), row.password, sizeof(row.password));
  row.remember = login.bRememberMe;
  // Automatic sign-in needs the stored password: bRememberMe 0 with bAutoLogin 1 is stored as
  // autoLogin 0 and an empty password.
  row.autoLogin = login.bRememberMe ? login.bAutoLogin : 0;
  vexbase::CopyToField(kRowVersion, row.version, sizeof(row.version));
  m_users.push_back(row);
  return CDBUserInfo(m_path.c_str(), kUserTable).Insert(row);
}

int CHubletUserInfo::DeleteUser(const char* account) {
  if (!account) return 0;
  std::lock_guard lock(m_mutex);
  const int existing = IndexOf(account);
  if (existing < 0) return 0;
  // The name is copied first because erase destroys the entry it comes from.
  const std::string name = vexbase::FieldText(m_users[existing].name, sizeof(m_users[existing].name));
  m_users.erase(m_users.begin() + existing);
  return CDBUserInfo(m_path.c_str(), kUserTable).Delete(name.c_str());
}

int CHubletUserInfo::DeleteAllRows() {
  std::lock_guard lock(m_mutex);
  return CDBUserInfo(m_path.c_str(), kUserTable).DeleteAll();
}

std::vector<SdkLoginParam> CHubletUserInfo::GetUsers() {
  std::lock_guard lock(m_mutex);
  std::vector<SdkLoginParam> users;
  for (const tagDBUserInfo& row : m_users) {
    SdkLoginParam login{};
    vexbase::CopyToField(vexbase::FieldText(row.name, sizeof(row.name)), login.achUser, sizeof(login.achUser));
    vexbase::CopyToField(vexbase::FieldText(row.password, sizeof(row.password)), login.achPwd, sizeof(login.achPwd));
    login.bRememberMe = row.remember;
    login.bAutoLogin = row.autoLogin;
    users.push_back(login);
  }
  return users;
}
