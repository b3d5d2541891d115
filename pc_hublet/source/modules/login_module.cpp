/*
 * Passes sign-in, keep-alive and sign-out on to the apigate calls and holds a copy of the last
 * login parameters, from which the later steps work. Login stores that copy first;
 * ApplySignedInAccount then uses it to save the user row and to name the account to the two
 * stores. The remembered users and the play windows live in singletons, and the methods here
 * forward to those or filter what they answer.
 */
#include "modules/login_module.h"

#include <apigate/apigate.h>
#include <corekit/log_file.h>
#include <vexor/base/text.h>

#include "folders.h"
#include "modules/hublet_user_info.h"
#include "modules/player_record_store.h"
#include "modules/store_registry.h"

namespace {

constexpr int kLoginChannel = 1;
constexpr int kLoginActivePeriodMs = 60000;

}  // namespace

CLogin::CLogin() = default;

void CLogin::Reset() {
  m_loginParam = SdkLoginParam{};
  m_isLogin = 0;
}

int CLogin::Login(const SdkLoginParam* param) {
  if (!param) return -1;
  // The password never reaches the log.
  LogFile::GetInstance()->WriteInfoLog("login", __LINE__, kLoginChannel,
                                       "[Login] achUser=%.64s, bAutoLogin=%d, bExpMode=%d, bRememberMe=%d",
                                       param->achUser, param->bAutoLogin, param->bExpMode, param->bRememberMe);
  // Copied before the call, so Sdk_Login works on the member and not on the caller's struct. The
  // copy stays even when the call reports an error.
  m_loginParam = *param;
  return Sdk_Login(&m_loginParam);
}

int CLogin::Logout() {
  LogFile::GetInstance()->WriteInfoLog("login", __LINE__, kLoginChannel, "[Logout]");
  return Sdk_Logout();
}

int CLogin::LoginActive() {
  // Without a session there is nothing to keep alive, so the service is not called and 0 is
  // returned.
  if (!m_isLogin) return 0;
  LogFile::GetInstance()->WriteInfoLog("login", __LINE__, kLoginChannel,
                                       "[LoginActive] system request flush state, timer=%d(ms)",
                                       kLoginActivePeriodMs);
  return Sdk_Login_Active();
}

bool CLogin::LoadUserConfig() { return m_userConfig.Load(GetConfigIniPath()); }

void CLogin::ApplySignedInAccount() {
  LoadUserConfig();
  SaveUserInfo();
  // The field is a fixed array; its size goes along as the bound for the length.
  const std::string account(m_loginParam.achUser, vexbase::FieldLength(m_loginParam.achUser, sizeof(m_loginParam.achUser)));
  PlayerRecordStore::GetInstance()->SetAccount(account);
  VideoFlipStore::GetInstance()->SetAccount(account);
  // Comes after SetAccount, since the selection is meant for the account just named.
  PlayerRecordStore::GetInstance()->SelectPlayerRecords();
}

int CLogin::SaveUserInfo() { return CHubletUserInfo::GetInstance()->SaveUser(m_loginParam); }

int CLogin::DelUserInfo(const char* account) { return CHubletUserInfo::GetInstance()->DeleteUser(account) ? 0 : -1; }

std::vector<SdkLoginParam> CLogin::GetUserInfoList() { return CHubletUserInfo::GetInstance()->GetUsers(); }

int CLogin::ClearUserInfo() {
  LogFile::GetInstance()->WriteInfoLog("login", __LINE__, kLoginChannel, "[ClearUserInfo] clear user info;");
  return CHubletUserInfo::GetInstance()->DeleteAllRows() ? 0 : -1;
}

void CLogin::GetPlayerRecords(std::vector<Player_Record>* out) {
  if (!out) return;
  *out = PlayerRecordStore::GetInstance()->Cached();
  const CStoreRegistry* registry = CStoreRegistry::GetInstance();
  // Filters the caller's copy only. A row whose channel is not in the registry yet stays cached
  // and can appear in a later call.
  std::erase_if(*out, [registry](const Player_Record& row) { return !registry->HasChannelKey(row.channelKey); });
}

int CLogin::ClearPlayerRecords() { return PlayerRecordStore::GetInstance()->DeleteAll(); }
