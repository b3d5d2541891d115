// The signed-in user's information, another user's account flags, the user
// lists and the recent creators of a store.
#include <string>
#include <vector>

#include "apigate/account_records.h"
#include "apigate/result_ids.h"
#include "apigate/sdk_records.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/account/webinterface_account.h"
#include "requests/account_steps.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"

namespace {

// Compared with both the role status and the user state, and written as the state of users from
// the list that has no status of its own.
constexpr int32_t kActive = 1;
// ReadOwnInformation writes stRoles[0] to stRoles[15] at most, so this must not exceed the length
// of that array in SdkUserInfo.
constexpr int kMaxRoles = 16;

// Returns false after the failure has been notified, so the caller must simply return. The echo
// goes into nExtra, which lets a failed request carry the same value as an answered one.
bool GetUsersOrReport(CWebInterface& self, const WebCall& call, int msgId, int32_t echo, std::string& answer) {
  if (SendRequest(call, answer)) return true;
  NotifyTransportFailure(self, msgId, echo);
  return false;
}

// One element of the user list by group: an active user with an active
// role whose id is a text, or nothing.
bool ReadGroupMember(const Json::Value& element, SdkRoleInfo& role, SdkUserInfo& user) {
  // Both outputs are reset first because the caller passes uninitialised records, and fields
  // skipped below have to read as zero.
  role = SdkRoleInfo{};
  user = SdkUserInfo{};
  const Json::Value& status = Member(element, "roles_status");
  // A null status leaves the 0 from the reset, which is not kActive, so an element without a
  // status is dropped.
  if (!status.isNull()) role.dwRolesStatus = TextNumber(status);
  if (role.dwRolesStatus != kActive) return false;
  const Json::Value& autoId = Member(element, "role_auto_id");
  // A role id sent as a JSON number drops the whole element, user included.
  if (!autoId.isString()) return false;
  const Json::Value& sort = Member(element, "role_sort");
  if (!sort.isNull()) role.dwRoleSort = TextNumber(sort);
  const Json::Value& type = Member(element, "role_type");
  if (!type.isNull()) role.dwRoleType = TextNumber(type);
  role.dwRoleAutoId = TextNumber(autoId);
  role.dwRoleLevel = TextNumber(Member(element, "role_level"));
  CopyJsonText(Member(element, "roles_name"), role.achRolesName);

  // The user record repeats the role's level and id, the same pair HasRole compares, so a user can
  // be matched to its entry in the role list.
  user.dwRoleLevel = role.dwRoleLevel;
  user.dwRoleAutoId = role.dwRoleAutoId;
  user.dwUserId = TextNumber(Member(element, "user_id"));
  user.dwState = TextNumber(Member(element, "user_status"));
  CopyJsonText(Member(element, "user_name"), user.achUserName);
  CopyJsonText(Member(element, "real_name"), user.achRealName);
  // The role is filled by now even if the user is inactive. The caller must discard both on false,
  // or a role with no listed user could appear.
  return user.dwState == kActive;
}

// A role is identified by id and level together: (5, 1) and (5, 2) are two roles, while a second
// (5, 1) is a duplicate. The name isn't compared, so the first one seen stays.
bool HasRole(const std::vector<SdkRoleInfo>& roles, const SdkRoleInfo& role) {
  for (const SdkRoleInfo& known : roles) {
    if (known.dwRoleAutoId == role.dwRoleAutoId && known.dwRoleLevel == role.dwRoleLevel) return true;
  }
  return false;
}

// Collects everything before notifying, because the receiver gets the result first, then the
// roles, the users and a closing message. Three users sharing one role give one result, one role
// item, three user items and one close.
void ParseGetUserListResponse(CWebInterface& self, int32_t echo, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetUserListResponse]";
  SdkResult result{};
  std::vector<SdkUserInfo> users;
  std::vector<SdkRoleInfo> roles;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    const Json::Value& data = Member(root, "data");
    // A success whose "data" is no array leaves both lists empty; the client then gets the result
    // and the closing message alone.
    if (result.nCode == kSdkCodeSuccess && data.isArray()) {
      for (const Json::Value& element : data) {
        if (element.isNull()) continue;
        SdkRoleInfo role;
        SdkUserInfo user;
        if (!ReadGroupMember(element, role, user)) continue;
        users.push_back(user);
        if (!HasRole(roles, role)) roles.push_back(role);
      }
    }
    if (serviceCode != 0) {
      WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s, listsize=%d", kTag, serviceCode, result.achReserved,
                    static_cast<int>(users.size()));
    }
  }
  // Set outside the parse branch so that the echo also goes back with a refused or unparsable
  // answer.
  result.nExtra = echo;
  NotifyResult(self, SDKMSG_GET_USER_LIST, result);
  // After a failure the result is the last message. A receiver must not wait for the closing item
  // then.
  if (result.nCode != kSdkCodeSuccess) return;
  // Roles go before users so that the role a user record refers to is already known when it
  // arrives.
  for (SdkRoleInfo& role : roles) self.Notify(SDKMSG_GET_USER_LIST_ITEM, &role, nullptr, sizeof(role), 0);
  for (SdkUserInfo& user : users) self.Notify(SDKMSG_GET_USER_LIST_ITEM2, &user, nullptr, sizeof(user), 0);
  // Closes the list and hands back the caller's echo once more, this time as the record itself.
  self.Notify(SDKMSG_GET_USER_LIST_ITEM3, &echo, nullptr, sizeof(echo), 0);
}

// Works in the opposite order to the list by group: the users are notified first and the result
// comes last, as the end of the list.
void ParseGetUserListExResponse(CWebInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetUserListExResponse]";
  SdkResult result{};
  std::vector<SdkUserInfo> users;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    const Json::Value& items = Member(Member(root, "data"), "item");
    if (result.nCode == kSdkCodeSuccess && items.isArray()) {
      for (const Json::Value& element : items) {
        if (element.isNull()) continue;
        SdkUserInfo user{};
        // Not read from the answer: the request asks for user_status=1, so each returned user is
        // recorded as active.
        user.dwState = kActive;
        user.dwUserId = TextNumber(Member(element, "user_id"));
        CopyJsonText(Member(element, "username"), user.achUserName);
        CopyJsonText(Member(element, "realname"), user.achRealName);
        users.push_back(user);
      }
    }
    if (serviceCode != 0) {
      WEB_LOG_ERROR("%s parse error; nCode=%d, achReserved=%s, listsize=%d", kTag, serviceCode, result.achReserved,
                    static_cast<int>(users.size()));
    }
  }
  for (SdkUserInfo& user : users) self.Notify(SDKMSG_GET_USER_LIST_EX_ITEM, &user, nullptr, sizeof(user), 0);
  // An empty list counts as a failure whatever the cause. Code 0 with an empty "item" array
  // reports kSdkCodeUnknownServiceCode, and so does a refusal, whose mapped code is replaced here.
  if (users.empty()) result.nCode = kSdkCodeUnknownServiceCode;
  NotifyResult(self, SDKMSG_GET_USER_LIST_EX, result);
}

// The result only decides whether "data" is read and is not notified, so the client can't tell a
// refusal from a store without recent creators.
void ParseGetUserRecentCreateResponse(CWebInterface& self, const std::string& answer, int32_t storeId) {
  static constexpr char kTag[] = "[ParseGetUserRecentCreateResponse]";
  SdkResult result{};
  std::vector<SdkRecentCreatorInfo> creators;
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode) && result.nCode == kSdkCodeSuccess) {
    const Json::Value& data = Member(root, "data");
    if (data.isArray()) {
      for (const Json::Value& element : data) {
        SdkRecentCreatorInfo creator{};
        // Copied from the request, so each record names its store without help from the opening
        // message, which has no data.
        creator.nStoreId = storeId;
        creator.nUserType = CWebInterface::JsonToInt(Member(element, "user_type"));
        // Keeps the low 32 bits of the id: 4294967297 becomes 1, and 3000000000 becomes
        // -1294967296. Readers of nUserId must treat it as a bit pattern, not as an ordered
        // number.
        creator.nUserId = static_cast<int32_t>(static_cast<uint32_t>(CWebInterface::JsonToInt64(Member(element, "user_id"))));
        CopyJsonText(Member(element, "real_name"), creator.achRealName);
        creators.push_back(creator);
      }
    }
  }
  // Every answer opens and closes the list, which holds no creator after an
  // answer that does not parse or a refusal.
  self.Notify(SDKMSG_GET_RECENT_CREATE_ITEM, nullptr, nullptr, 0, 0);
  for (SdkRecentCreatorInfo& creator : creators) {
    self.Notify(SDKMSG_GET_RECENT_CREATE_ITEM2, &creator, nullptr, sizeof(creator), 0);
  }
  self.Notify(SDKMSG_GET_RECENT_CREATE_ITEM3, nullptr, nullptr, 0, 0);
}

// Used for the log line and the platform test. A value that isn't a JSON text gives an empty
// string, so a numeric user_id shows as blank in the log.
std::string TextOf(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

// Fills the record and also updates the manager's user and business ids, so it must run only for a
// successful answer. The caller checks nCode first; otherwise ids from a refusal would replace the
// current ones.
void ReadOwnInformation(const Json::Value& data, SdkUserInfo& user, std::string& line) {
  CMainManager* manager = CMainManager::GetInstance();
  const Json::Value& userId = Member(data, "user_id");
  user.dwUserId = TextNumber(userId);
  // Happens before the caller notifies, so the manager already holds the new id when the client
  // learns of the success.
  if (manager != nullptr) manager->SetUserId(user.dwUserId);
  line += " &dwUserId=" + TextOf(userId);
  const Json::Value& status = Member(data, "status");
  user.dwState = TextNumber(status);
  line += " &dwState=" + TextOf(status);
  const Json::Value& business = Member(data, "b_auto_id");
  user.dwBAutoId = TextNumber(business);
  if (manager != nullptr) manager->SetBusinessId(user.dwBAutoId);
  line += " &dwBAutoId=" + TextOf(business);
  CopyJsonText(Member(data, "username"), user.achUserName);
  CopyJsonText(Member(data, "realname"), user.achRealName);
  CopyJsonText(Member(data, "mobile"), user.achMobile);
  CopyJsonText(Member(data, "email"), user.achEmail);
  CopyJsonText(Member(data, "avatar"), user.achAvatar);
  CopyJsonText(Member(data, "create_time"), user.achCreateTime);
  user.dwIsSystem = TextNumber(Member(data, "is_system"));
  user.dwIsChangePwd = static_cast<int32_t>(JsonUnsigned(Member(data, "is_change_pwd")));
  const Json::Value& roles = Member(data, "role_list");
  if (roles.isArray()) {
    // Cuts the list to the fixed array: 3 roles give 3, 20 give 16, and the rest are dropped
    // without a log entry. nRoleCount holds the cut number, so it is a valid bound for stRoles.
    const int count = roles.size() < kMaxRoles ? static_cast<int>(roles.size()) : kMaxRoles;
    user.nRoleCount = count;
    for (int i = 0; i < count; ++i) {
      const Json::Value& role = roles[static_cast<Json::ArrayIndex>(i)];
      user.stRoles[i].nRoleId = TextNumber(Member(role, "role_id"));
      CopyJsonText(Member(role, "role_name"), user.stRoles[i].achRoleName);
    }
  }
  // The line now contains the mobile number and mail address. It has to pass through
  // MaskCredentials before it is logged, as the caller does.
  line += std::string(" &achUserName=") + user.achUserName + " &achRealName=" + user.achRealName +
          " &achMobile=" + user.achMobile + " &achEmail=" + user.achEmail + " &achAvatar=" + user.achAvatar;
}

void ParseGetUserInfoResponse(CWebInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetUserInfoResponse]";
  SdkResult result{};
  SdkUserInfo user{};
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode)) {
    // The number logged as nCode is the service's own code, not the mapped result.nCode.
    std::string line = std::string(kTag) + " achReserved=" + result.achReserved + " &nCode=" + std::to_string(serviceCode);
    if (result.nCode == kSdkCodeSuccess) ReadOwnInformation(Member(root, "data"), user, line);
    WEB_LOG_INFO("%s", MaskCredentials(line).c_str());
  }
  // The user record is attached even after a refused or unparsable answer and is then all zero, so
  // the receiver has to check nCode before using it.
  NotifyResult(self, SDKMSG_GET_USER_INFO, result, &user, sizeof(user));
}

// Returns the three flags inside nExtra instead of a record. After a failure nExtra stays 0, the
// same as a user with no flag set, so nCode must be checked first.
void ParseGetUserInfoExResponse(CWebInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetUserInfoExResponse]";
  SdkResult result{};
  Json::Value root;
  int serviceCode = 0;
  if (ParseEnvelope(kTag, answer, result, root, serviceCode) && result.nCode == kSdkCodeSuccess) {
    const Json::Value& data = Member(root, "data");
    const uint32_t bill = JsonUnsigned(Member(data, "is_bill"));
    const uint32_t company = JsonUnsigned(Member(data, "is_affiliated_company"));
    // Looks for "web" anywhere in the text, so "pc,web" counts as well as "web"; the case must
    // match.
    const uint32_t web = TextOf(Member(data, "platform")).find("web") != std::string::npos ? 1 : 0;
    // One decimal digit per flag: bill 1, company 0 and web 1 give 101. The digits can be taken
    // apart again only while bill and company stay between 0 and 9.
    result.nExtra = static_cast<int32_t>(100 * bill + 10 * company + web);
  }
  NotifyResult(self, SDKMSG_GET_USER_INFO_EX, result);
}

}  // namespace

// The second parameter is not sent to the service. It comes back in nExtra, on a failed transfer
// too, and in the closing item after a success.
void OnGetUserListReq(CWebInterface& self, void* param1, void* param2) {
  const int32_t groupId = IntParam(param1);
  const int32_t echo = IntParam(param2);
  RequestUrl url(kServiceBase, "/user/user_list_by_group");
  url.Standard(1).Key("group_id", groupId).RawKey("normal", "1");
  std::string answer;
  if (!GetUsersOrReport(self, WebCall::Get("[OnGetUserListReq]", url.Text()), SDKMSG_GET_USER_LIST, echo, answer)) return;
  ParseGetUserListResponse(self, echo, answer);
}

void OnGetUserListExReq(CWebInterface& self, void*, void*) {
  RequestUrl url(kServiceBase, "/user/user_list2");
  // One request with a page size of ten million stands in for paging; no second page is asked for,
  // so a smaller number could cut the list.
  url.Token().Key("av", 3).RawKey("user_status", "1").RawKey("page_count", "10000000").RawKey("platform", "pc");
  WebCall call = WebCall::Get("[OnGetUserListExReq]", url.Text());
  call.acceptCompressed = true;
  std::string answer;
  if (!GetUsersOrReport(self, call, SDKMSG_GET_USER_LIST_EX, 0, answer)) return;
  ParseGetUserListExResponse(self, answer);
}

void OnGetUserRecentCreateReq(CWebInterface& self, void* param1, void*) {
  // Kept in a local because it is needed twice: as a query value and later in each creator record.
  const int32_t storeId = IntParam(param1);
  RequestUrl url(kServiceEvent, "/event/user/recent/create");
  url.Standard(1).Key("store_id", storeId);
  std::string answer;
  // A failed transfer reports nothing.
  if (!SendRequest(WebCall::Get("[OnGetUserRecentCreateReq]", url.Text()), answer)) return;
  ParseGetUserRecentCreateResponse(self, answer, storeId);
}

void OnGetUserInfoReq(CWebInterface& self, void* param1, void*) {
  // A sign-in by token passes a block: its domain list comes first.
  if (param1 != nullptr && OnGetDomainReq(nullptr, 0) != 0) {
    // A failed domain step is reported under the user information id, so the caller waits for one
    // message only. No user record is attached here, nor after a failed transfer.
    SdkResult result{};
    result.nCode = kSdkCodeUnknownServiceCode;
    NotifyResult(self, SDKMSG_GET_USER_INFO, result);
    return;
  }
  // Built after the domain step has succeeded, not before it, so the address can depend on the
  // domains just fetched.
  RequestUrl url(kServiceAuth, "/user/userinfor");
  url.Standard(1);
  std::string answer;
  if (!GetUsersOrReport(self, WebCall::Get("[OnGetUserInfoReq]", url.Text()), SDKMSG_GET_USER_INFO, 0, answer)) return;
  ParseGetUserInfoResponse(self, answer);
}

// Asks about the user named by the parameter, not the signed-in one, and leaves the manager's ids
// alone. An absent block asks for user_id 0.
void OnGetUserInfoExReq(CWebInterface& self, void* param1, void*) {
  RequestUrl url(kServiceBase, "/user/userinfor");
  url.Token().Key("user_id", IntParam(param1));
  std::string answer;
  if (!GetUsersOrReport(self, WebCall::Get("[OnGetUserInfoExReq]", url.Text()), SDKMSG_GET_USER_INFO_EX, 0, answer)) {
    return;
  }
  ParseGetUserInfoExResponse(self, answer);
}
