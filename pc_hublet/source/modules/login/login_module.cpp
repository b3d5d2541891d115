/*
 * Runs the session as a chain of requests and answers. Login or LoginKefu sends the sign-in,
 * OnLoginRsp then asks for the user's information, and OnGetUserInfoRsp asks for the account flags
 * and the rights. The rights arrive one by one in m_rights, and their end message leads to
 * OnRightsKnown, which marks the session signed in and tells the client. m_loginParam outlives the
 * sign-in because keep-alive signs in again with it. Failures at the login, user-information and
 * rights steps reach the client through NotifyClient.
 */
#include "modules/login/login_module.h"

#include <sys/utsname.h>

#include <apigate/apigate.h>
#include <apigate/cash_overlay_api.h>
#include <apigate/event_records.h>
#include <apigate/result_ids.h>
#include <apigate/widget_api.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "activity/act_report.h"
#include "activity/act_report_link.h"
#include "hub/folders.h"
#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hub/version.h"
#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/hublet_user_info.h"
#include "modules/login/player_record_store.h"
#include "modules/login/store_registry.h"
#include "modules/main/data_cache.h"

namespace {

// Used here for LoginActive's log line only; the timer itself is started through HubletMain.
constexpr int kLoginActivePeriodMs = 60000;
constexpr int32_t kCodeSessionExpired = 15;
// Replaces the service's own code when a re-login fails, so the client sees one fixed code for
// that case.
constexpr int32_t kCodeReloginFailed = 16;
// Made up locally when the rights list ends without a single entry.
constexpr int32_t kCodeNoRights = 22;
constexpr int kMaxRoles = 16;
constexpr int32_t kRole101 = 101;
constexpr int kRightEvents = 30;  // store events: their levels are read at sign-in
constexpr int kRightCashOverlay = 70;
constexpr int kRightCashProtect = 71;

std::mutex g_osNameMutex;
OsNameProvider g_osNameProvider;

// Gives system name and release, such as "Linux 6.1.0", or an empty string when uname fails.
std::string UnameOsName() {
  utsname name{};
  if (uname(&name) != 0) return {};
  return std::string(name.sysname) + " " + name.release;
}

}  // namespace

// Answers 0 without sending anything while there is no manager.
int CLogin::NotifyClient(int id, WPARAM wParam, LPARAM lParam) {
  CHubletManager* manager = GetMainManager();
  return manager ? manager->OnMessage(id, wParam, lParam) : 0;
}

void SetOsNameProvider(OsNameProvider provider) {
  std::lock_guard lock(g_osNameMutex);
  g_osNameProvider = std::move(provider);
}

// The provider runs with the mutex held, so it must not call GetOsName or SetOsNameProvider
// itself.
std::string GetOsName() {
  std::lock_guard lock(g_osNameMutex);
  return g_osNameProvider ? g_osNameProvider() : UnameOsName();
}

CLogin::CLogin() {
  RegisterEvents();
  RegisterAccountEvents();
}

// Clears this object's own members only; unlike Reset it leaves the store registry and the data
// cache alone.
CLogin::~CLogin() { ForgetSession(); }

void CLogin::RegisterEvents() {
  RegisterEvent(SDKMSG_LOGIN, &CLogin::OnLoginRsp);
  RegisterEvent(SDKMSG_LOGOUT, &CLogin::OnLogoutRsp);
  RegisterEvent(SDKMSG_LOGIN_ACTIVE, &CLogin::OnLoginActiveRsp);
  RegisterEvent(SDKMSG_GET_USER_INFO, &CLogin::OnGetUserInfoRsp);
  RegisterEvent(SDKMSG_GET_USER_INFO_EX, &CLogin::OnGetUserInfoExRsp);
  // The rights use three messages: this one matters only for a failure, the next brings one right
  // at a time, and the last closes the list.
  RegisterEvent(SDKMSG_GET_PERMISSION_LIST, &CLogin::OnGetPermissionListRsp);
  RegisterEvent(SDKMSG_GET_ALL_MODULE_ITEM, &CLogin::OnGetPermissionListNtf);
  RegisterEvent(SDKMSG_GET_ALL_MODULE_END, &CLogin::OnGetPermissionListFin);
  RegisterEvent(SDKMSG_GET_SERVER_TIMER_REQUEST, &CLogin::OnGetServerTimerRsp);
}

void CLogin::ForgetSession() {
  m_updateLoading = 0;
  m_isLogin = 0;
  m_isWebPlatform = 0;
  m_notAffiliated = 0;
  m_roleUsers.clear();
  m_userList.clear();
  m_userListEx.clear();
  m_rights.clear();
  m_billingInputs = BillingInputs{};
  m_recentCreators.clear();
  // This drops the password kept for keep-alive. m_isLogin is already 0 by now, so LoginActive
  // sends nothing that could need it.
  m_loginParam = SdkLoginParam{};
  // How the last session signed in (a hand-over's token) is not how the
  // next one does: a password sign-in after it remembers its account.
  m_kefuMode = 0;
  m_kefuParam = KefuLoginParam{};
  m_loginResult = SdkLoginInfo{};
  m_userInfo = SdkUserInfo{};
  m_upgradeInfo = UpgradeInfo{};
  m_pendingPassword.clear();
  m_reportInfo = ReportInfo{};
}

void CLogin::Reset() {
  // Has to come before the cache call at the end, which relies on the account text being gone.
  ForgetSession();
  // Nothing the last account could see may reach the next one: the
  // organisation it loaded and the analytics it cached.
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  registry->ClearChannels();
  registry->ClearStores();
  registry->ClearGroups();
  // An unfinished store loading would otherwise send the last account's
  // store ids in the next account's batches.
  registry->ClearFetchEntries();
  CDataCache::GetInstance();  // the account text is gone, so the cache empties itself
}

void CLogin::BeginSignIn() {
  // Rights belong to one sign-in: a new one starts without any.
  m_rights.clear();
  // Keeps LoginActive quiet until OnRightsKnown sets the flag again.
  m_isLogin = 0;
  // Drops a half-filled pair from an earlier attempt, so its flags cannot be matched with the new
  // sign-in's rights.
  m_billingInputs = BillingInputs{};
}

int CLogin::Login(const SdkLoginParam* param) {
  if (!param) return -1;
  // The password never reaches the log.
  LOGIN_LOG(Info, "[Login] achUser=%.64s, bAutoLogin=%d, bExpMode=%d, bRememberMe=%d", param->achUser,
            param->bAutoLogin, param->bExpMode, param->bRememberMe);
  // A copy is kept because OnLoginActiveRsp signs in again with it and ApplySignedInAccount stores
  // its account.
  m_loginParam = *param;
  BeginSignIn();
  return Sdk_Login(&m_loginParam);
}

// Signs in with a token instead of a password, filling m_loginResult from the parameter before any
// answer arrives. It does not set m_kefuMode: the caller does that through SetKefuMode, after any
// Reset (which clears it) and before the user-information answer, which reads it.
int CLogin::LoginKefu(const KefuLoginParam* param) {
  if (!param) return -1;
  m_kefuParam = *param;
  m_loginResult = SdkLoginInfo{};
  vexbase::CopyToField(vexbase::FieldText(param->achName, sizeof(param->achName)), m_loginResult.achBusiness,
                       sizeof(m_loginResult.achBusiness));
  vexbase::CopyToField(vexbase::FieldText(param->achToken, sizeof(param->achToken)), m_loginResult.achToken,
                       sizeof(m_loginResult.achToken));
  vexbase::CopyToField(vexbase::FieldText(param->achFrom, sizeof(param->achFrom)), m_loginResult.achDomain,
                       sizeof(m_loginResult.achDomain));
  // The store id is carried in nWeakPswFlag on this path; a login answer that brings its own
  // record overwrites it in OnLoginRsp.
  m_loginResult.nWeakPswFlag = param->nStoreId;
  LOGIN_LOG(Info, "[LoginKefu] sdk login token");
  // Starting from an empty record removes an earlier account's password and leaves bExpMode 0, so
  // OnGetUserInfoRsp decides by m_kefuMode. achFrom then serves as the user name that
  // GetLoginParam returns.
  m_loginParam = SdkLoginParam{};
  vexbase::CopyToField(vexbase::FieldText(param->achFrom, sizeof(param->achFrom)), m_loginParam.achUser,
                       sizeof(m_loginParam.achUser));
  BeginSignIn();
  return Sdk_Login_Token(m_loginResult.achToken, m_loginResult.achDomain);
}

// Handles both first sign-ins and re-logins; a nonzero nExtra marks a re-login. A failed re-login
// is reported as kicked, a failed first sign-in as a failed login, and only a successful first
// sign-in continues the chain.
int CLogin::OnLoginRsp(void* data, void* extra) {
  LOGIN_LOG(Debug, "[OnLoginRsp] login respond");
  SdkResult* result = ResultOf(data);
  if (!result) return 0;
  if (result->nCode != 0) {
    LOGIN_LOG(Error, "[OnLoginRsp] login error（%d）,code=%.132s", result->nCode, result->achReserved);
    if (result->nExtra != 0) {
      // Changes the answer's own record, so the service's code survives only in the log line
      // above.
      result->nCode = kCodeReloginFailed;
      m_isLogin = 0;
      NotifyClient(WM_HUB_LOGIN_KICKED, AsParam(result), 0);
    } else {
      NotifyClient(WM_HUB_LOGIN_FAILED, AsParam(result), AsParam(extra));
    }
    return 0;
  }
  // A re-login that succeeded keeps the session's records as they are.
  if (result->nExtra != 0) return 0;
  // An answer without a record leaves m_loginResult as it was, which keeps what LoginKefu put
  // there.
  if (extra) std::memcpy(&m_loginResult, extra, sizeof(m_loginResult));
  LOGIN_LOG(Info, "[OnLoginRsp] get user info request");
  Sdk_Get_User_Info();
  return 0;
}

int CLogin::OnGetUserInfoRsp(void* data, void* extra) {
  LOGIN_LOG(Debug, "[OnGetUserInfoRsp] get user info respond");
  SdkResult* result = ResultOf(data);
  if (!result) return 0;
  if (result->nCode != 0 || !extra) {
    LOGIN_LOG(Error, "[OnGetUserInfoRsp] get user info failed; code=%d, msg=%.132s", result->nCode,
              result->achReserved);
    NotifyClient(WM_HUB_LOGIN_FAILED, AsParam(result), 0);
    return 0;
  }
  std::memcpy(&m_userInfo, extra, sizeof(m_userInfo));
  // With bExpMode set, nothing is remembered and no settings are loaded. In kefu mode only the
  // settings are loaded, so a token sign-in leaves no remembered-user row.
  if (m_loginParam.bExpMode == 0) {
    if (m_kefuMode == 0) {
      ApplySignedInAccount();
    } else {
      LoadUserConfig();
    }
  }
  // Filled after m_userInfo, whose user id it carries, and before the player receives its address.
  m_reportInfo = ReportInfo{GetOsName(), std::string("app") + HubletVersionText(), std::to_string(m_userInfo.dwUserId)};
  if (HubletQzSdk* player = CModuleSet::Existing()->GetQzSdk()) player->SetReportInfo(&m_reportInfo);
  LOGIN_LOG(Info, "[OnGetUserInfoRsp] get permission request,userID=%d", m_userInfo.dwUserId);
  Sdk_Get_User_InfoEx(m_userInfo.dwUserId);
  Sdk_Get_Permission_List(m_userInfo.dwUserId);
  return 0;
}

int CLogin::OnGetUserInfoExRsp(void* data, void*) {
  LOGIN_LOG(Debug, "[OnGetUserInfoExRsp] get user info ex respond");
  const SdkResult* result = ResultOf(data);
  if (result && result->nCode == 0) {
    // One number carries three decimal digits. With 101 the hundreds set m_billing to 1, the units
    // set m_isWebPlatform to 1, and the zero tens digit sets m_notAffiliated to 1; with 110 the
    // last two both become 0.
    const int32_t flags = result->nExtra;
    m_billing = flags / 100 != 0 ? 1 : 0;
    m_isWebPlatform = flags % 10 != 0 ? 1 : 0;
    m_notAffiliated = (flags % 100) / 10 == 0 ? 1 : 0;
  }
  // A failed answer still settles the billing decision: it keeps the flag
  // as it stood, rather than leaving the sign-in without a business account.
  m_billingInputs.flagsIn = true;
  AskBusAccountOnceBillingKnown();
  return 0;
}

// Success needs no action here, because the rights come through OnGetPermissionListNtf and the
// chain continues in OnGetPermissionListFin.
int CLogin::OnGetPermissionListRsp(void* data, void*) {
  LOGIN_LOG(Debug, "[OnGetPermissionListRsp] get user permission list respond");
  SdkResult* result = ResultOf(data);
  if (!result || result->nCode == 0) return 0;
  LOGIN_LOG(Error, "[OnGetPermissionListRsp] get user permission list failed; code=%d, msg=%.132s", result->nCode,
            result->achReserved);
  NotifyClient(WM_HUB_LOGIN_FAILED, AsParam(result), 0);
  return 0;
}

int CLogin::OnGetPermissionListNtf(void* data, void*) {
  const auto* item = static_cast<const PermissionItem*>(data);
  if (!item) {
    LOGIN_LOG(Error, "[OnGetPermissionListNtf] ptr is empty");
    return 0;
  }
  LOGIN_LOG(Debug, "[OnGetPermissionListNtf] emPermission=%d, achPermissionID=%.128s, achPermissionName=%.127s, achWidgetID=%.128s",
            item->emPermission, item->achPermissionID, item->achPermissionName, item->achWidgetID);
  // Entries are added as they arrive, so HasRight can already answer 1 for some rights while
  // IsLogin is still 0.
  m_rights.push_back(item->emPermission);
  return 0;
}

int CLogin::OnGetPermissionListFin(void*, void*) {
  LOGIN_LOG(Info, "[OnGetPermissionListFin] get permission list final，listCount=%d", static_cast<int>(m_rights.size()));
  if (m_rights.empty()) {
    // This record lives on the stack, so its address is valid only until the handler returns.
    SdkResult noRights{};
    noRights.nCode = kCodeNoRights;
    NotifyClient(WM_HUB_LOGIN_FAILED, AsParam(&noRights), 0);
    return 0;
  }
  OnRightsKnown();
  return 0;
}

// Finishes the sign-in. The user folder, the player and the cache are prepared before the client
// hears of success, since the client may start using them from that notification on.
void CLogin::OnRightsKnown() {
  // Set before the notification, so that IsLogin answers 1 to a client asking from within it.
  m_isLogin = 1;
  const std::string userFolder = GetUserFolder();
  Sdk_SetUserDirPath(userFolder.c_str());
  NetletLink().Net_SetUserDirPath(userFolder.c_str(), 0);
  if (HubletQzSdk* player = CModuleSet::Existing()->GetQzSdk()) player->Init();
  // The account's cache is emptied here, before anything it serves runs.
  CDataCache::GetInstance();
  NotifyClient(WM_HUB_LOGIN_SUCCESS, 0, 0);
  // Its answer, in OnGetServerTimerRsp, is what starts the activity reporting.
  Sdk_Get_ServerTimer_Request();
  m_billingInputs.rightsIn = true;
  AskBusAccountOnceBillingKnown();
  Sdk_Get_Bus_Config_Detail();
  if (HasRight(kRightEvents)) Sdk_Get_Event_Level();
  if (HasRight(kRightCashOverlay)) Sdk_Get_Cash_Overlay_Setting();
  if (HasRight(kRightCashProtect)) Sdk_Get_AbnormalList();
}

void CLogin::AskBusAccountOnceBillingKnown() {
  // The flags and the rights are asked for at once and may answer in either
  // order; whether the account is billed is only known with the flags.
  if (!m_billingInputs.rightsIn || !m_billingInputs.flagsIn) return;
  // Cleared before asking, so a repeated answer cannot trigger a second request. If the flags come
  // first, flagsIn alone returns above; the rights then complete the pair and the request goes out
  // once.
  m_billingInputs = BillingInputs{};
  GetBusAccount(0, 0);
}

int CLogin::HasRight(int right) {
  for (int32_t held : m_rights) {
    if (held == right) return 1;
  }
  return 0;
}

bool CLogin::HasRole101() {
  // Bounds the loop to 16 entries whatever count the service sends: 20 reads 16 roles, while zero
  // or a negative count reads none and gives false.
  const int count = std::min(m_userInfo.nRoleCount, kMaxRoles);
  for (int i = 0; i < count; ++i) {
    if (m_userInfo.stRoles[i].nRoleId == kRole101) return true;
  }
  return false;
}

// Kind 1 is what OnGetServerTimerRsp passes on as the Quellin flag; ids not listed here are kind
// 0.
int CLogin::GetCompanyKind() {
  switch (m_userInfo.dwBAutoId) {
    case 106047: return 1;
    case 122059: return 2;
    default: return 0;
  }
}

// Answers 0 without a request when nobody is signed in.
int CLogin::LoginActive() {
  if (!m_isLogin) return 0;
  LOGIN_LOG(Info, "[LoginActive] system request flush state, timer=%d(ms)", kLoginActivePeriodMs);
  return Sdk_Login_Active();
}

int CLogin::OnLoginActiveRsp(void* data, void*) {
  SdkResult* result = ResultOf(data);
  if (result && result->nCode == 0) {
    LOGIN_LOG(Debug, "[OnLoginActiveRsp] login active flush success");
    m_isLogin = 1;
    NotifyClient(WM_HUB_LOGIN_ACTIVE_RSP, AsParam(result), 0);
  } else if (result) {
    LOGIN_LOG(Error, "[OnLoginActiveRsp] login active flush failed; code=%d, msg=%.132s", result->nCode,
              result->achReserved);
    if (result->nCode == kCodeSessionExpired) {
      // Signs in again with the kept parameters, skipping BeginSignIn so that the rights and the
      // signed-in flag survive. This path sends the client nothing; OnLoginRsp reports a re-login
      // only when it fails.
      m_loginParam.nFlag = 1;
      Sdk_Login(&m_loginParam);
    } else {
      NotifyClient(WM_HUB_LOGIN_KICKED, AsParam(result), 0);
    }
  }
  // Runs after every answer, failed or empty ones included, so that one bad answer does not end
  // the keep-alive.
  if (HubletMain* main = CModuleSet::Existing()->GetMain()) main->StartLoginActiveTimer();
  return 0;
}

int CLogin::Logout() {
  // Goes out before Sdk_Logout, while the session still stands.
  ActReportLink().ReportLast(false);
  LOGIN_LOG(Info, "[Logout]");
  return Sdk_Logout();
}

int CLogin::OnLogoutRsp(void* data, void*) {
  LOGIN_LOG(Debug, "[OnLogoutRsp] logout respond");
  SdkResult* result = ResultOf(data);
  if (!result) return 0;
  if (result->nCode != 0) {
    LOGIN_LOG(Error, "[OnLogoutRsp] cancellation error（%d）,code=%.132s", result->nCode, result->achReserved);
    NotifyClient(WM_HUB_LOGOUT_FAILED, AsParam(result), 0);
    return 0;
  }
  // Only the flag falls here; the account's records stay until Reset is called.
  m_isLogin = 0;
  NotifyClient(WM_HUB_LOGOUT_SUCCESS, AsParam(result), 0);
  return 0;
}

int CLogin::OnGetServerTimerRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  if (!result) return 0;
  // A failure is only logged: the steps below still run, so reporting starts even without a server
  // time.
  if (result->nCode != 0) {
    LOGIN_LOG(Error, "[OnGetServerTimerRsp] get server time failed; code=%d, msg=%.132s", result->nCode,
              result->achReserved);
  }
  // The reporter keeps the offset of the service's clock (an answer
  // without a time keeps the last one) and starts reporting.
  CActReport* reporter = CActReport::GetInstance();
  reporter->SetServerTime(result->nExtra);
  ActReportLink().ReportLast(true);
  reporter->SetQuellinFlag(GetCompanyKind() == 1);
  return 0;
}

bool CLogin::LoadUserConfig() { return m_userConfig.Load(GetConfigIniPath()); }

// Runs once the service has accepted the account, so a refused password is not stored by this
// path. The stores get the account name before the records are selected, because
// SelectPlayerRecords takes no account of its own.
void CLogin::ApplySignedInAccount() {
  CHubletUserInfo::GetInstance()->SaveUser(m_loginParam);
  const std::string account = vexbase::FieldText(m_loginParam.achUser, sizeof(m_loginParam.achUser));
  PlayerRecordStore::GetInstance()->SetAccount(account);
  PlayerRecordStore::GetInstance()->SelectPlayerRecords();
  VideoFlipStore::GetInstance()->SetAccount(account);
  if (HubletQzSdk* player = CModuleSet::Existing()->GetQzSdk()) player->SetLoginUser(account.c_str());
  LoadUserConfig();
}

// Replaces the session's parameters in either case, but with bExpMode set it writes no row and
// answers -1.
int CLogin::SaveUserInfo(SdkLoginParam login) {
  m_loginParam = login;
  if (login.bExpMode) return -1;
  return CHubletUserInfo::GetInstance()->SaveUser(m_loginParam);
}

// Turns the store's answer round: nonzero becomes 0, and 0 becomes -1. A null or unknown account
// therefore gives -1.
int CLogin::DelUserInfo(const char* account) {
  LOGIN_LOG(Info, "[DelUserInfo] achUserName=%s", account ? account : "");
  return CHubletUserInfo::GetInstance()->DeleteUser(account) ? 0 : -1;
}

std::vector<SdkLoginParam> CLogin::GetUserInfoList() { return CHubletUserInfo::GetInstance()->GetUsers(); }

void CLogin::GetUserInfoList(std::vector<SdkLoginParam>* out) {
  if (out) *out = GetUserInfoList();
}

int CLogin::ClearUserInfo() {
  LOGIN_LOG(Info, "[ClearUserInfo] clear user info;");
  return CHubletUserInfo::GetInstance()->DeleteAllRows() ? 0 : -1;
}

// Filters a copy, so records whose channel is not in the registry are hidden from the caller but
// stay in the store. After Reset has cleared the channels, the result is empty until channels are
// loaded again.
void CLogin::GetPlayerRecords(std::vector<Player_Record>* out) {
  if (!out) return;
  *out = PlayerRecordStore::GetInstance()->Cached();
  const CStoreRegistry* registry = CStoreRegistry::GetInstance();
  std::erase_if(*out, [registry](const Player_Record& row) { return !registry->HasChannelKey(row.channelKey); });
}

int CLogin::ClearPlayerRecords() { return PlayerRecordStore::GetInstance()->DeleteAll(); }
