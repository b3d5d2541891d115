#pragma once
// The login module as the client sees it: the owner of the session (sign-in,
// rights, keep-alive, sign-out) and the account services of the signed-in
// user. Every operation runs on the GUI thread; a pointer it hands out is
// the module's own record, valid until the next login, reset or logout.
#include <apigate/account_records.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <vexor/recdb/records.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hublet/disp_event.h"
#include "hublet/user_config.h"

struct SdkEventInfo;
struct SdkHumanAlarmDeal;

// The token-login input of a URL-protocol start.
struct KefuLoginParam {
  char achToken[64];
  char achName[128];
  char achFrom[64];
  int32_t nStoreId;
};
static_assert(sizeof(KefuLoginParam) == 260);
static_assert(offsetof(KefuLoginParam, achFrom) == 192);
static_assert(offsetof(KefuLoginParam, nStoreId) == 256);

// One role entry of the user-list answer; the role sort value orders the
// list when its first entry is of role type 2.
using RoleUserEntry = SdkRoleInfo;
// One user who recently created store events.
using SdkRecentCreateItem = SdkRecentCreatorInfo;

// What the player module reports with each play: the OS, the client and
// the signed-in user.
struct ReportInfo {
  std::string osName;
  std::string appVersion;  // "app" + the client version
  std::string userId;      // decimal
};

class HUBLET_API HubletLogin : public CDispEvent {
 public:
  ~HubletLogin() override = default;
  // Forgets the session: flags, lists and the login records (the billing
  // flag and the kefu mode stay).
  virtual void Reset() = 0;
  virtual void SetKefuMode(int mode) = 0;
  virtual int GetKefuMode() = 0;
  // Token login of a URL-protocol start; the request's result.
  virtual int LoginKefu(const KefuLoginParam* param) = 0;
  // Password login: keeps a copy of the record and posts the login request;
  // the request's result.
  virtual int Login(const SdkLoginParam* param) = 0;
  // Sends the closing activity report and posts the logout request.
  virtual int Logout() = 0;
  // Password change of the signed-in user; the new password is kept here
  // until the answer says whether it took.
  virtual int ModifyPwd(const char* oldPassword, const char* newPassword) = 0;
  virtual int DelayChangePwd() = 0;
  // The business account; without billing answered at once (b == 0).
  virtual int GetBusAccount(int a, int b) = 0;
  // Keep-alive of a signed-in session; 0 when not signed in. May be called
  // from the address-change watcher's thread.
  virtual int LoginActive() = 0;
  virtual int IsLogin() = 0;
  virtual int IsWebPlatform() = 0;
  // The last login record; its first field is the account text.
  virtual const char* GetLoginParam() = 0;
  // The login answer; its first field is the token.
  virtual const char* GetLoginResult() = 0;
  virtual SdkUserInfo* GetUserInfo() = 0;
  virtual bool HasRole101() = 0;
  virtual bool IsNotAffiliatedCompany() = 0;
  // 1 when the signed-in user holds the right, else 0.
  virtual int HasRight(int right) = 0;
  // 1 or 2 for the two companies with their own behaviour, else 0.
  virtual int GetCompanyKind() = 0;
  virtual int CheckDevicePermission(const void* request) = 0;
  // Requests the extended user list once; later calls announce it (2795).
  virtual int GetUserListEx() = 0;
  virtual std::vector<SdkUserInfo>* GetUserListExData() = 0;
  virtual int GetUserList(int a, int b) = 0;
  virtual int GetRecentCreate(int storeId) = 0;
  virtual std::vector<RoleUserEntry>* GetUserListData() = 0;
  // The users of the list whose first two words are (a, b) into out; the
  // size of the whole list.
  virtual int GetUserListByRole(int a, int b, std::vector<SdkUserInfo>* out) = 0;
  virtual bool GetRecentCreateData(int storeId, std::vector<SdkRecentCreateItem>* out) = 0;
  // Remembers the record as the last login; -1 for a demonstration login.
  virtual int SaveUserInfo(SdkLoginParam login) = 0;
  // 0 when the account was removed, -1 when it was not remembered or the
  // table refused.
  virtual int DelUserInfo(const char* account) = 0;
  virtual int ClearUserInfo() = 0;
  virtual void GetUserInfoList(std::vector<SdkLoginParam>* out) = 0;
  virtual int AddFeedBack(const char* text) = 0;
  virtual int CheckUpgrade(int isAuto) = 0;
  // 1 with the kept upgrade information copied out, 0 while it has no
  // version text.
  virtual int GetUpgradeInfo(UpgradeInfo* out) = 0;
  // Starts the update download into the data folder's "upd"; 0.
  virtual int LoadUdpateFile() = 0;
  virtual int CancelLoadUdpateFile() = 0;
  virtual void SetUpdateLoading(int loading) = 0;
  virtual int GetUpdateLoading() = 0;
  // Synchronous download of an exported file into `folder`; `folder` holds
  // the saved file's path on success.
  virtual int DownloadDynamicFile(const std::string& url, std::string& folder) = 0;
  virtual int UploadYunFile(const void* item) = 0;
  // The saved play windows whose channel the registry knows.
  virtual void GetPlayerRecords(std::vector<Player_Record>* out) = 0;
  virtual int ClearPlayerRecords() = 0;
  virtual int GetRegisterCode(const char* account) = 0;
  virtual int Register(const SdkRegisterParam* param) = 0;
  virtual int SendVerifyCode(const char* account) = 0;
  virtual int SendModifyPwd(const SdkRegisterParam* param) = 0;
  // The signed-in account's settings, zeroed until they are loaded.
  virtual UserConfig* GetUserConfig() = 0;

  // A store event with up to three pictures: apigate uploads the pictures
  // to the cloud storage, then creates the event (answer 2319, relayed as
  // 2801 with the source record). The id arrays are copied before the call
  // returns.
  virtual int UploadUpyun(const SdkHumanAlarmDeal* source, const SdkEventInfo* event) = 0;
};
