#include "modules/login_module.h"

#include <apigate/apigate.h>
#include <corekit/log_file.h>

#include "folders.h"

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
  m_loginParam = *param;
  return Sdk_Login(&m_loginParam);
}

int CLogin::Logout() {
  LogFile::GetInstance()->WriteInfoLog("login", __LINE__, kLoginChannel, "[Logout]");
  return Sdk_Logout();
}

int CLogin::LoginActive() {
  if (!m_isLogin) return 0;
  LogFile::GetInstance()->WriteInfoLog("login", __LINE__, kLoginChannel,
                                       "[LoginActive] system request flush state, timer=%d(ms)",
                                       kLoginActivePeriodMs);
  return Sdk_Login_Active();
}

bool CLogin::LoadUserConfig() { return m_userConfig.Load(GetConfigIniPath()); }
