// The account services of the login module: user lists, business account,
// device permission, feedback, sign-up, password change, upgrade check and
// update download, uploads and the relays of other families' results.
#include "modules/login/account_services.h"

#include <apigate/apigate.h>
#include <apigate/event_records.h>
#include <apigate/result_ids.h>
#include <apigate/widget_api.h>
#include <corekit/ini_file.h>
#include <corekit/url_code.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "hublet/user_config.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/login_module.h"
#include "modules/login/update_fetcher.h"

namespace {

constexpr int32_t kCodePasswordKept = 349;
constexpr int32_t kRoleTypeSorted = 2;
constexpr char kBuiltInContact[] = "feedback@vexor.invalid";

// The business-account record: five 32-bit words, the third a flag and the
// fifth the account value.
constexpr int kBusAccountWords = 5;
constexpr int kBusAccountFlagWord = 2;
constexpr int kBusAccountValueWord = 4;

// The account block of the text-message requests: the account text in a
// zeroed block of the size the request copies.
struct AccountBlock {
  char bytes[kSdkAccountBlockBytes] = {};
  // A null account leaves the block all zero, so the request still has a full block to copy.
  explicit AccountBlock(const char* account) {
    if (account) vexbase::CopyToField(account, bytes, sizeof(bytes));
  }
};

}  // namespace

// The fallbacks are chosen before encoding, and each value is encoded on its own, so a separator
// typed by the user cannot split the form: "a&b" travels as "a%26b". The field names and their
// separators stay unencoded.
std::string BuildFeedbackForm(const SdkUserInfo& user, const SdkLoginInfo& login, const std::string& text,
                              const std::string& defaultContact) {
  std::string mobile = vexbase::FieldText(user.achMobile);
  if (mobile.empty()) mobile = kFeedbackNoMobile;
  std::string email = vexbase::FieldText(user.achEmail);
  if (email.empty()) email = defaultContact;
  const auto value = [](const std::string& raw) { return lUrlCode::UrlEncode(raw); };
  return "&name=" + value(vexbase::FieldText(user.achUserName)) + "&contact=" + value(mobile) + "&email=" + value(email) +
         "&company=" + value(vexbase::FieldText(login.achBusiness)) + "&token=" + value(vexbase::FieldText(login.achToken)) +
         "&content=" + value(text);
}

// The settings are read anew on each call, so a changed contact counts from the next feedback on.
// A missing or empty entry gives the built-in contact.
std::string DefaultFeedbackContact() {
  lIniFile settings(SystemIniPath());
  const std::string contact = settings.readString("Feedback", "DefaultContact", "");
  return contact.empty() ? kBuiltInContact : contact;
}

// The first entry's type decides for the whole list, and the empty test must come before front().
// The sort is stable: sort values 3, 1, 3 become 1, 3, 3 with the two 3s still in arrival order.
void SortRoleUsers(std::vector<RoleUserEntry>& list) {
  if (list.empty() || list.front().dwRoleType != kRoleTypeSorted) return;
  std::stable_sort(list.begin(), list.end(),
                   [](const RoleUserEntry& a, const RoleUserEntry& b) { return a.dwRoleSort < b.dwRoleSort; });
}

void CLogin::RegisterAccountEvents() {
  RegisterEvent(SDKMSG_MODIFY_PWD, &CLogin::OnModifyPwdRsp);
  RegisterEvent(SDKMSG_GET_USER_LIST, &CLogin::OnGetUserListRsp);
  RegisterEvent(SDKMSG_GET_USER_LIST_EX, &CLogin::OnGetUserListExRsp);
  RegisterEvent(SDKMSG_GET_USER_LIST_EX_ITEM, &CLogin::OnUserListExItem);
  // The numbered ids play different parts in the two lists. For the user list, ITEM brings a role,
  // ITEM2 a user and ITEM3 the end; for the recent creators below, ITEM is the beginning, ITEM2 an
  // entry and ITEM3 the end.
  RegisterEvent(SDKMSG_GET_USER_LIST_ITEM, &CLogin::OnUserListItem);
  RegisterEvent(SDKMSG_GET_USER_LIST_ITEM2, &CLogin::OnUserListUser);
  RegisterEvent(SDKMSG_GET_USER_LIST_ITEM3, &CLogin::OnUserListEnd);
  RegisterEvent(SDKMSG_GET_RECENT_CREATE_ITEM, &CLogin::OnRecentCreateBegin);
  RegisterEvent(SDKMSG_GET_RECENT_CREATE_ITEM2, &CLogin::OnRecentCreateItem);
  RegisterEvent(SDKMSG_GET_RECENT_CREATE_ITEM3, &CLogin::OnRecentCreateEnd);
  RegisterEvent(SDKMSG_CHECK_DEVICE_PERMISSION, &CLogin::OnCheckDevicePermissionRsp);
  RegisterEvent(SDKMSG_GET_BUSINESS_ACCOUNT, &CLogin::OnGetBussAccountRsp);
  RegisterEvent(SDKMSG_ADD_FEED_BACK, &CLogin::OnFeedBackRsp);
  RegisterEvent(SDKMSG_CHECK_UPGRADE, &CLogin::OnCheckUpgradeRsp);
  RegisterEvent(kCreateReportEventResult, &CLogin::OnCreateReportEventRsp);
  RegisterEvent(kCreateReportEventEndResult, &CLogin::OnCreateReportEventFin);
  // These four results share one handler and reach the client as the same message, so the message
  // id does not tell which request was answered.
  for (int id : {SDKMSG_GET_REGISTER_CODE, SDKMSG_GET_REGISTER, SDKMSG_SEND_VERIFY_CODE, SDKMSG_SEND_MODIFY_PWD}) {
    RegisterEvent(id, &CLogin::OnSignUpRsp);
  }
  RegisterEvent(SDKMSG_UPLOAD_YUN_FILE_ITEM, &CLogin::OnUploadYunFileRsp);
  RegisterEvent(EV_UPDATE_DOWNLOAD_START, &CLogin::OnUpdateDownloadStart);
  RegisterEvent(EV_UPDATE_DOWNLOAD_FILE, &CLogin::OnUpdateDownloadFile);
  RegisterEvent(EV_UPDATE_DOWNLOAD_SUCCESS, &CLogin::OnUpdateDownloadSuccess);
  RegisterEvent(EV_UPDATE_DOWNLOAD_END, &CLogin::OnUpdateDownloadEnd);
}

// --- pass-through requests

int CLogin::ModifyPwd(const char* oldPassword, const char* newPassword) {
  // Kept because OnModifyPwdRsp takes the new password from here, not from the answer. There is
  // one slot, so a second call before the answer replaces the first text.
  m_pendingPassword = newPassword ? newPassword : "";
  return Sdk_ModifyPwd(oldPassword, newPassword);
}

int CLogin::DelayChangePwd() { return Sdk_Delay_ChangePwd(); }
int CLogin::CheckDevicePermission(const void* request) {
  return Sdk_Check_Device_Permission(static_cast<const SdkCheckDevicePermissionParam*>(request));
}
int CLogin::GetRecentCreate(int storeId) { return Sdk_Get_Recent_Create(storeId); }
int CLogin::DownloadDynamicFile(const std::string& url, std::string& folder) {
  return Sdk_Download_DynamicFile(url, folder);
}
int CLogin::UploadYunFile(const void* item) { return Sdk_Upload_YunFile(item); }
int CLogin::UploadUpyun(const SdkHumanAlarmDeal* source, const SdkEventInfo* event) {
  return Sdk_Upload_UPYUN(source, event);
}
int CLogin::GetRegisterCode(const char* account) {
  const AccountBlock block(account);
  return Sdk_Get_Register_Code(block.bytes);
}
// A null parameter gives -1 and nothing is sent; SendModifyPwd does the same.
int CLogin::Register(const SdkRegisterParam* param) { return param ? Sdk_Get_Register(param) : -1; }
int CLogin::SendVerifyCode(const char* account) {
  const AccountBlock block(account);
  return Sdk_Send_VerifyCode(block.bytes);
}
int CLogin::SendModifyPwd(const SdkRegisterParam* param) { return param ? Sdk_Send_ModifyPwd(param) : -1; }

// --- password change

int CLogin::OnModifyPwdRsp(void* data, void*) {
  SdkResult* result = ResultOf(data);
  if (!result) return 0;
  // Both codes store the new password in the login record; with any other code the record stays as
  // it was.
  if (result->nCode == 0 || result->nCode == kCodePasswordKept) {
    vexbase::CopyToField(m_pendingPassword, m_loginParam.achPwd, sizeof(m_loginParam.achPwd));
    // Cleared before SaveUserInfo, so the saved record already carries the 0 together with the new
    // password.
    m_loginParam.bRememberMe = 0;
    SaveUserInfo(m_loginParam);
  }
  // Emptied after success and failure alike, once the copy above is made, so a later answer cannot
  // store this text again.
  m_pendingPassword.clear();
  NotifyClient(WM_HUB_MODIFY_PWD_RSP, AsParam(result), 0);
  return 0;
}

// --- user lists

int CLogin::GetUserList(int a, int b) {
  // The item handlers append, so without these clears a second request would list its entries
  // after the old ones.
  m_roleUsers.clear();
  m_userList.clear();
  return Sdk_Get_User_List(a, b);
}

// Reports the result of the request itself. The entries come through OnUserListItem and
// OnUserListUser, and the client learns from OnUserListEnd that both lists are complete.
int CLogin::OnGetUserListRsp(void* data, void*) {
  LOGIN_LOG(Debug, "[OnGetUserListRsp] get user role list respond");
  SdkResult* result = ResultOf(data);
  if (!result) return 0;
  if (result->nCode == 0) {
    NotifyClient(WM_HUB_USER_LIST_RSP, AsParam(result), 0);
  } else {
    LOGIN_LOG(Error, "[OnGetUserListRsp] get user role list failed; code=%d, msg=%.132s", result->nCode,
                result->achReserved);
    NotifyClient(WM_HUB_USER_LIST_FAILED, AsParam(result), 0);
  }
  return 0;
}

int CLogin::OnUserListItem(void* data, void*) {
  if (data) m_roleUsers.push_back(*static_cast<const RoleUserEntry*>(data));
  return 0;
}

int CLogin::OnUserListUser(void* data, void*) {
  if (data) m_userList.push_back(*static_cast<const SdkUserInfo*>(data));
  return 0;
}

int CLogin::OnUserListEnd(void* data, void*) {
  // Sorted before the notification, so a client that reads the roles in its handler finds them in
  // order. An end event without data counts as code 0.
  SortRoleUsers(m_roleUsers);
  const int32_t code = data ? ResultOf(data)->nCode : 0;
  NotifyClient(WM_HUB_USER_LIST_FIN, static_cast<WPARAM>(code), 0);
  return 0;
}

// The return value is the number of users held, not of those matched: with 10 held and 3 matching,
// out gets 3 and the result is 10. A null out just asks for that number.
int CLogin::GetUserListByRole(int a, int b, std::vector<SdkUserInfo>* out) {
  if (!out) return static_cast<int>(m_userList.size());
  out->clear();
  for (const SdkUserInfo& user : m_userList) {
    if (user.dwRoleLevel == a && user.dwRoleAutoId == b) out->push_back(user);
  }
  return static_cast<int>(m_userList.size());
}

// Once the list has entries, later calls are answered from it without a request. While it is
// empty, each call sends one; the result of sending is not passed on, as 0 is returned either way.
int CLogin::GetUserListEx() {
  if (m_userListEx.empty()) {
    Sdk_Get_User_List_Ex();
  } else {
    NotifyClient(WM_HUB_USER_LIST_EX_READY, 0, 0);
  }
  return 0;
}

int CLogin::OnGetUserListExRsp(void*, void*) {
  LOGIN_LOG(Debug, "[OnGetUserListExRsp] get user list respond");
  return 0;
}

int CLogin::OnUserListExItem(void* data, void*) {
  if (!data) return 0;
  const auto& user = *static_cast<const SdkUserInfo*>(data);
  // A user listed again replaces the earlier entry of the same list.
  std::erase_if(m_userListEx, [&user](const SdkUserInfo& held) { return held.dwUserId == user.dwUserId; });
  // The replaced user moves to the end: with 1, 2, 3 held, a new record for 2 leaves 1, 3, 2.
  m_userListEx.push_back(user);
  return 0;
}

// --- recent creators

int CLogin::OnRecentCreateBegin(void*, void*) {
  // Clearing at the beginning event makes each answer replace the one before, whichever store it
  // was for.
  m_recentCreators.clear();
  return 0;
}

int CLogin::OnRecentCreateItem(void* data, void*) {
  if (data) m_recentCreators.push_back(*static_cast<const SdkRecentCreateItem*>(data));
  return 0;
}

int CLogin::OnRecentCreateEnd(void*, void*) {
  NotifyClient(WM_HUB_RECENT_CREATE_FIN, 0, 0);
  return 0;
}

// The list holds the last answer, so a store that answer did not cover gives an empty out. The
// result is true in each case, also for a null out, and does not tell whether anything was found.
bool CLogin::GetRecentCreateData(int storeId, std::vector<SdkRecentCreateItem>* out) {
  if (!out) return true;
  out->clear();
  for (const SdkRecentCreateItem& item : m_recentCreators) {
    if (item.nStoreId == storeId) out->push_back(item);
  }
  return true;
}

// --- business account and device permission

int CLogin::GetBusAccount(int a, int b) {
  // With billing off no request goes out. A call with b equal to 0 is then answered here with a
  // zeroed record and 1 as wParam; for other values of b the client gets no message.
  if (m_billing) return Sdk_Get_Business_Account(a, b);
  LOGIN_LOG(Info, "[GetBusAccount] do not open bill");
  if (b == 0) {
    // The array lives only in this block, so a receiver has to copy what it needs during the
    // notification.
    const int32_t none[kBusAccountWords] = {};
    NotifyClient(WM_HUB_BUS_ACCOUNT_RSP, 1, AsParam(none));
  }
  return 0;
}

// The extra data must hold at least the five words of the record, as the third and the fifth are
// read by index. If the result or the record is absent, the client is not told.
int CLogin::OnGetBussAccountRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  const auto* account = static_cast<const int32_t*>(extra);
  if (!result || !account) return 0;
  int32_t value = 0;
  if (result->nCode != 0) {
    LOGIN_LOG(Error, "[OnGetBussAccountRsp] get buss account failed; code=%d, msg=%.132s", result->nCode,
                result->achReserved);
  } else {
    value = account[kBusAccountValueWord];
  }
  // A failed request still gets here, with value 0. Role 101 is required in any case; beyond that,
  // either the company is not affiliated or the flag word is set. An affiliated company with flag
  // 0 therefore gets no message.
  if (HasRole101() && (IsNotAffiliatedCompany() || account[kBusAccountFlagWord] != 0)) {
    NotifyClient(WM_HUB_BUS_ACCOUNT_RSP, static_cast<WPARAM>(value), AsParam(extra));
  }
  return 0;
}

int CLogin::OnCheckDevicePermissionRsp(void* data, void*) {
  LOGIN_LOG(Debug, "[OnCheckDevicePermissionRsp] check device permission respond");
  const SdkResult* result = ResultOf(data);
  // Unlike most results here, this one travels as plain values, the code and nExtra, so the
  // receiver holds no pointer to the record.
  if (result) NotifyClient(WM_HUB_CHECK_DEVICE_PERMISSION_RSP, static_cast<WPARAM>(result->nCode), result->nExtra);
  return 0;
}

// --- feedback

int CLogin::AddFeedBack(const char* text) {
  // A null text is sent as an empty content. The other values come from the user and login records
  // the module holds at this moment.
  const std::string form = BuildFeedbackForm(m_userInfo, m_loginResult, text ? text : "", DefaultFeedbackContact());
  return Sdk_Add_Feed_Back(form.c_str());
}

int CLogin::OnFeedBackRsp(void* data, void*) {
  SdkResult* result = ResultOf(data);
  if (!result) return 0;
  // A failure is only logged here; the client gets the same message for both outcomes and has to
  // look at nCode.
  if (result->nCode != 0) {
    LOGIN_LOG(Info, "[OnFeedBackRsp] Feedback respond failed; code=%d, msg=%.132s", result->nCode,
                result->achReserved);
  }
  NotifyClient(WM_HUB_FEEDBACK_RSP, AsParam(result), 0);
  return 0;
}

// --- upgrade check and update download

int CLogin::CheckUpgrade(int isAuto) {
  LOGIN_LOG(Info, "[CheckUpgrade] bAuto=%d", isAuto);
  return Sdk_Check_Upgrade(isAuto);
}

int CLogin::OnCheckUpgradeRsp(void* data, void* extra) {
  SdkResult* result = ResultOf(data);
  // Stored before the notification, whose lParam points at this member. An answer without a record
  // resets it to blank, and GetUpgradeInfo and LoadUdpateFile then treat the version as absent.
  m_upgradeInfo = extra ? *static_cast<const UpgradeInfo*>(extra) : UpgradeInfo{};
  LOGIN_LOG(Debug, "[OnCheckUpgradeRsp] check version respond, bAuto=%d, achVersion=%.128s, nStrategy=%d",
              m_upgradeInfo.bAuto, m_upgradeInfo.achVersion, m_upgradeInfo.nStrategy);
  if (result && result->nCode != 0) {
    LOGIN_LOG(Error, "[OnCheckUpgradeRsp] check versionfailed code=%d, msg=%.132s， bAuto=%d", result->nCode,
                result->achReserved, m_upgradeInfo.bAuto);
  }
  // Sent for failures too, and even when the result is null, so the receiver must be ready for a
  // missing record.
  NotifyClient(WM_HUB_CHECK_UPGRADE_RSP, AsParam(result), AsParam(&m_upgradeInfo));
  return 0;
}

// An empty version text marks that no upgrade record is held; 0 is returned and out stays
// untouched. A null out just asks whether there is one.
int CLogin::GetUpgradeInfo(UpgradeInfo* out) {
  if (m_upgradeInfo.achVersion[0] == '\0') return 0;
  if (out) *out = m_upgradeInfo;
  return 1;
}

int CLogin::LoadUdpateFile() {
  LOGIN_LOG(Info, "[LoadUdpateFile]");
  m_updateLoading = 1;
  // The worker gets its own copy: the module's record is the GUI thread's.
  std::optional<UpgradeInfo> info;
  // With no version held the optional stays empty, and the fetcher is started all the same and has
  // to deal with that case.
  if (m_upgradeInfo.achVersion[0] != '\0') info = m_upgradeInfo;
  CUpdateFetcher::Start(info);
  return 0;
}

int CLogin::CancelLoadUdpateFile() {
  LOGIN_LOG(Info, "[CancelLoadUdpateFile]");
  SetUpdateLoading(0);
  return 0;
}

// Only 0 reaches the fetcher; a non-zero value changes nothing but the module's own mark.
// CancelLoadUdpateFile goes through here for that reason.
void CLogin::SetUpdateLoading(int loading) {
  m_updateLoading = loading;
  // A cancel also stops the download before its next file.
  if (!loading) CUpdateFetcher::SetLoading(false);
}

// The event's data is handed on bit for bit as wParam and is not read, in this and the next three
// handlers, so a null or a plain number passes as it is.
int CLogin::OnUpdateDownloadStart(void* data, void*) {
  NotifyClient(WM_HUB_UPDATE_DOWNLOAD_START, reinterpret_cast<WPARAM>(data), 0);
  return 0;
}

int CLogin::OnUpdateDownloadFile(void* data, void*) {
  NotifyClient(WM_HUB_UPDATE_DOWNLOAD_PROGRESS, reinterpret_cast<WPARAM>(data), 0);
  return 0;
}

int CLogin::OnUpdateDownloadSuccess(void* data, void*) {
  NotifyClient(WM_HUB_UPDATE_DOWNLOAD_SUCCESS, reinterpret_cast<WPARAM>(data), 0);
  return 0;
}

int CLogin::OnUpdateDownloadEnd(void* data, void*) {
  NotifyClient(WM_HUB_UPDATE_DOWNLOAD_END, reinterpret_cast<WPARAM>(data), 0);
  return 0;
}

// --- relays

int CLogin::OnCreateReportEventRsp(void* data, void* extra) {
  if (!data) return 0;
  // The client is given a copy, so what it writes there does not reach the sender's record. The
  // copy ends with this call and must not be kept by address.
  SdkResult copy = *ResultOf(data);
  NotifyClient(WM_HUB_CREATE_REPORT_EVENT_RSP, AsParam(&copy), AsParam(extra));
  return 0;
}

// In contrast to the handler above, a null record is reported too, since the end itself is the
// news, and the sender's own pointer is passed.
int CLogin::OnCreateReportEventFin(void* data, void* extra) {
  NotifyClient(WM_HUB_CREATE_REPORT_EVENT_FIN, AsParam(data), AsParam(extra));
  return 0;
}

int CLogin::OnSignUpRsp(void* data, void*) {
  NotifyClient(WM_HUB_REGISTER_RSP, AsParam(data), 0);
  return 0;
}

int CLogin::OnUploadYunFileRsp(void* data, void* extra) {
  NotifyClient(WM_HUB_UPLOAD_YUN_FILE_RSP, AsParam(data), AsParam(extra));
  return 0;
}
