#pragma once
// The login module: the owner of the session. Sign-in, keep-alive and
// sign-out go through the web-API client.
#include <apigate/sdk_result.h>

#include <vexor/recdb/records.h>

#include <vector>

#include "hublet/hublet_login.h"

class CLogin final : public HubletLogin {
 public:
  CLogin();
  void Reset() override;
  int Login(const SdkLoginParam* param) override;
  int Logout() override;
  int LoginActive() override;
  int IsLogin() override { return m_isLogin; }
  const char* GetLoginParam() override { return m_loginParam.achUser; }
  UserConfig* GetUserConfig() override { return &m_userConfig; }
  // Reads the signed-in account's config.ini into its settings record (the
  // user-information answer of every login but a demonstration one).
  bool LoadUserConfig();
  // What the user-information answer of a normal login settles locally:
  // the account's settings, its remembered-user row and its play-window
  // and flip stores.
  void ApplySignedInAccount();
  // The remembered users of the login dialog. SaveUserInfo records the last
  // login (its password only when the user asked to be remembered).
  int SaveUserInfo();
  // 0 when the account was removed, -1 when it was not remembered or the
  // table refused.
  int DelUserInfo(const char* account);
  std::vector<SdkLoginParam> GetUserInfoList();
  int ClearUserInfo();
  // The saved play windows whose channel the registry knows.
  void GetPlayerRecords(std::vector<Player_Record>* out);
  int ClearPlayerRecords();

 private:
  SdkLoginParam m_loginParam{};
  int m_isLogin = 0;
  UserConfig m_userConfig;
};
