#pragma once
// The login module: the owner of the session. Sign-in runs as a chain of
// web-API answers (login, user information, rights); keep-alive signs in
// again when the service says the session expired; sign-out forgets every
// trace of the account. The account services of the same module live in
// account_services.cpp.
#include <apigate/account_records.h>
#include <apigate/sdk_result.h>
#include <corekit/log_file.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <vexor/recdb/records.h>
#include <vexor/win32/win_types.h>

#include "hublet/hublet_login.h"

// Log lines of the login module go to the login channel.
inline constexpr int kLoginLogChannel = 1;
#define LOGIN_LOG(level, ...) \
  LogFile::GetInstance()->Write##level##Log("login", __LINE__, kLoginLogChannel, __VA_ARGS__)

// The operating system's name as the play reports carry it.
using OsNameProvider = std::function<std::string()>;
// Installs the provider (nullptr restores the default, which asks uname).
void SetOsNameProvider(OsNameProvider provider);
std::string GetOsName();

class CLogin final : public HubletLogin {
 public:
  CLogin();
  ~CLogin() override;

  void Reset() override;
  void SetKefuMode(int mode) override { m_kefuMode = mode; }
  int GetKefuMode() override { return m_kefuMode; }
  int LoginKefu(const KefuLoginParam* param) override;
  int Login(const SdkLoginParam* param) override;
  int Logout() override;
  int ModifyPwd(const char* oldPassword, const char* newPassword) override;
  int DelayChangePwd() override;
  int GetBusAccount(int a, int b) override;
  int LoginActive() override;
  int IsLogin() override { return m_isLogin.load(); }
  int IsWebPlatform() override { return m_isWebPlatform; }
  const char* GetLoginParam() override { return m_loginParam.achUser; }
  const char* GetLoginResult() override { return m_loginResult.achToken; }
  SdkUserInfo* GetUserInfo() override { return &m_userInfo; }
  bool HasRole101() override;
  bool IsNotAffiliatedCompany() override { return m_notAffiliated == 1; }
  int HasRight(int right) override;
  int GetCompanyKind() override;
  int CheckDevicePermission(const void* request) override;
  int GetUserListEx() override;
  std::vector<SdkUserInfo>* GetUserListExData() override { return &m_userListEx; }
  int GetUserList(int a, int b) override;
  int GetRecentCreate(int storeId) override;
  std::vector<RoleUserEntry>* GetUserListData() override { return &m_roleUsers; }
  int GetUserListByRole(int a, int b, std::vector<SdkUserInfo>* out) override;
  bool GetRecentCreateData(int storeId, std::vector<SdkRecentCreateItem>* out) override;
  int SaveUserInfo(SdkLoginParam login) override;
  int DelUserInfo(const char* account) override;
  int ClearUserInfo() override;
  void GetUserInfoList(std::vector<SdkLoginParam>* out) override;
  int AddFeedBack(const char* text) override;
  int CheckUpgrade(int isAuto) override;
  int GetUpgradeInfo(UpgradeInfo* out) override;
  int LoadUdpateFile() override;
  int CancelLoadUdpateFile() override;
  void SetUpdateLoading(int loading) override;
  int GetUpdateLoading() override { return m_updateLoading; }
  int DownloadDynamicFile(const std::string& url, std::string& folder) override;
  int UploadYunFile(const void* item) override;
  int UploadUpyun(const SdkHumanAlarmDeal* source, const SdkEventInfo* event) override;
  void GetPlayerRecords(std::vector<Player_Record>* out) override;
  int ClearPlayerRecords() override;
  int GetRegisterCode(const char* account) override;
  int Register(const SdkRegisterParam* param) override;
  int SendVerifyCode(const char* account) override;
  int SendModifyPwd(const SdkRegisterParam* param) override;
  UserConfig* GetUserConfig() override { return &m_userConfig; }

  // Reads the signed-in account's config.ini into its settings record.
  bool LoadUserConfig();
  // What the user-information answer of a normal login settles locally:
  // the remembered-user row, the play-window and flip stores and the
  // account's settings.
  void ApplySignedInAccount();
  // The remembered users of the login dialog.
  std::vector<SdkLoginParam> GetUserInfoList();
  // What the play reports of this session carry (set by the user
  // information answer).
  const ReportInfo& GetReportInfo() const { return m_reportInfo; }
  size_t RightCount() const { return m_rights.size(); }

 private:
  // Reports to the client through the manager (the relay window of the
  // lowest key receives it).
  static int NotifyClient(int id, WPARAM wParam, LPARAM lParam);
  static LPARAM AsParam(const void* record) { return reinterpret_cast<LPARAM>(record); }
  static SdkResult* ResultOf(void* data) { return static_cast<SdkResult*>(data); }

  void RegisterEvents();
  void RegisterAccountEvents();
  void ForgetSession();

  // The session chain.
  int OnLoginRsp(void* data, void* extra);
  int OnLogoutRsp(void* data, void* extra);
  int OnLoginActiveRsp(void* data, void* extra);
  int OnGetUserInfoRsp(void* data, void* extra);
  int OnGetUserInfoExRsp(void* data, void* extra);
  int OnGetPermissionListRsp(void* data, void* extra);
  int OnGetPermissionListNtf(void* data, void* extra);
  int OnGetPermissionListFin(void* data, void* extra);
  int OnGetServerTimerRsp(void* data, void* extra);
  void OnRightsKnown();
  void BeginSignIn();
  // Asks for the business account once the sign-in's rights and the user's
  // flags are both in, whichever came first; once per sign-in.
  void AskBusAccountOnceBillingKnown();

  // The account services.
  int OnModifyPwdRsp(void* data, void* extra);
  int OnGetUserListRsp(void* data, void* extra);
  int OnGetUserListExRsp(void* data, void* extra);
  int OnUserListExItem(void* data, void* extra);
  int OnUserListItem(void* data, void* extra);
  int OnUserListUser(void* data, void* extra);
  int OnUserListEnd(void* data, void* extra);
  int OnRecentCreateBegin(void* data, void* extra);
  int OnRecentCreateItem(void* data, void* extra);
  int OnRecentCreateEnd(void* data, void* extra);
  int OnCheckDevicePermissionRsp(void* data, void* extra);
  int OnGetBussAccountRsp(void* data, void* extra);
  int OnFeedBackRsp(void* data, void* extra);
  int OnCheckUpgradeRsp(void* data, void* extra);
  int OnCreateReportEventRsp(void* data, void* extra);
  int OnCreateReportEventFin(void* data, void* extra);
  int OnSignUpRsp(void* data, void* extra);
  int OnUploadYunFileRsp(void* data, void* extra);
  int OnUpdateDownloadStart(void* data, void* extra);
  int OnUpdateDownloadFile(void* data, void* extra);
  int OnUpdateDownloadSuccess(void* data, void* extra);
  int OnUpdateDownloadEnd(void* data, void* extra);

  int m_kefuMode = 0;
  SdkLoginParam m_loginParam{};
  KefuLoginParam m_kefuParam{};
  SdkLoginInfo m_loginResult{};
  SdkUserInfo m_userInfo{};
  std::vector<int32_t> m_rights;
  std::vector<RoleUserEntry> m_roleUsers;
  std::vector<SdkUserInfo> m_userList;
  std::vector<SdkUserInfo> m_userListEx;
  std::vector<SdkRecentCreateItem> m_recentCreators;
  std::atomic<int> m_isLogin{0};
  int m_isWebPlatform = 0;
  int m_notAffiliated = 0;
  int m_billing = 0;
  // What the sign-in's business-account request waits for.
  struct BillingInputs {
    bool rightsIn = false;
    bool flagsIn = false;
  };
  BillingInputs m_billingInputs;
  UpgradeInfo m_upgradeInfo{};
  int m_updateLoading = 0;
  // The new password of a change in flight; it never travels back from the
  // web-API client.
  std::string m_pendingPassword;
  ReportInfo m_reportInfo;
  UserConfig m_userConfig;
};
