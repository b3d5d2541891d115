// Who the signed-in user is, and which users it may pick.
#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <algorithm>
#include <charconv>

namespace cloudsim {
namespace {

// The account is dereferenced unchecked, which holds because the route is added with
// TokenRule::Required: the dispatcher refuses the request before this runs when the token has no
// account. b_auto_id is the world's single business, not a field of the account.
Answer OwnInformation(const Request&, RouteContext& context) {
  const Account& a = *context.account();
  Json::Value data(Json::objectValue);
  data["user_id"] = AsText(a.userId);
  data["status"] = AsText(a.status);
  data["b_auto_id"] = AsText(context.world().business.id);
  data["username"] = a.userName;
  data["realname"] = a.realName;
  data["mobile"] = a.mobile;
  data["email"] = a.email;
  data["avatar"] = a.avatar;
  data["create_time"] = a.createTime;
  data["is_system"] = AsText(a.isSystem);
  data["is_change_pwd"] = Json::Value(static_cast<Json::UInt>(a.isChangePwd));
  Json::Value roles(Json::arrayValue);
  for (const Role& role : a.roles) {
    Json::Value entry(Json::objectValue);
    entry["role_id"] = AsText(role.roleId);
    entry["role_name"] = role.roleName;
    roles.append(entry);
  }
  data["role_list"] = roles;
  return JsonEnvelope(codes::kOk, "success", data);
}

// Accepts only text that is a number from its first to its last character. std::from_chars skips
// no spaces and takes no plus sign, so "12" and "-5" pass, while "", " 12" and "+5" fail. "12a"
// fails too because parsing stops before the "a", yet it leaves 12 in *id, so use the value only
// when this returns true. A number too large for int64_t fails through ec.
bool ReadUserId(const std::string& text, int64_t* id) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *id);
  return !text.empty() && ec == std::errc() && stop == end;
}

// Answers for whichever user the request names, not for the signed-in one. Text that is no number
// and a number without an account get different codes.
Answer UserFlags(const Request& request, RouteContext& context) {
  int64_t userId = 0;
  if (!ReadUserId(request.Value("user_id"), &userId)) {
    return Answer::Envelope(codes::kMissingParameter, "user_id is required", "");
  }
  const Account* user = context.world().FindUser(userId);
  if (!user) return Answer::Envelope(codes::kUserUnknown, "user not exist", "");
  Json::Value data(Json::objectValue);
  data["is_bill"] = user->isBill;
  data["is_affiliated_company"] = user->isAffiliatedCompany;
  data["platform"] = user->platform;
  return JsonEnvelope(codes::kOk, "success", data);
}

// group_id may be the id of a store or of a group. The store is looked up first, so an id that is
// both counts as the store. An id that is neither is not refused: it gives a success with an empty
// list unless an account carries it as groupId.
Answer UsersOfGroup(const Request& request, RouteContext& context) {
  int64_t groupId = 0;
  if (!ReadUserId(request.Value("group_id"), &groupId)) {
    return Answer::Envelope(codes::kMissingParameter, "group_id is required", "");
  }
  // A store's users are those who see it; a group's are its members.
  const World& world = context.world();
  const Store* store = world.FindStore(groupId);
  const std::vector<int64_t> storeUsers = store != nullptr ? world.StoreUserIds(*store) : std::vector<int64_t>{};
  Json::Value list(Json::arrayValue);
  for (const Account& a : world.accounts) {
    const bool member = store != nullptr
                            ? std::find(storeUsers.begin(), storeUsers.end(), a.userId) != storeUsers.end()
                            : a.groupId == groupId;
    if (!member) continue;
    // One element per role the user holds, as the service lists them.
    for (const Role& role : a.roles) {
      // A user with two roles appears twice with the same user_id, and a user without roles does
      // not appear at all.
      Json::Value e(Json::objectValue);
      e["role_level"] = AsText(role.roleLevel);
      e["role_auto_id"] = AsText(role.roleAutoId);
      e["roles_status"] = AsText(role.rolesStatus);
      e["role_sort"] = AsText(role.roleSort);
      e["role_type"] = AsText(role.roleType);
      e["roles_name"] = role.roleName;
      e["user_id"] = AsText(a.userId);
      e["user_status"] = AsText(a.status);
      e["user_name"] = a.userName;
      e["real_name"] = a.realName;
      list.append(e);
    }
  }
  return JsonEnvelope(codes::kOk, "success", list);
}

Answer ActiveUsers(const Request&, RouteContext& context) {
  Json::Value items(Json::arrayValue);
  for (const Account& a : context.world().accounts) {
    if (a.status != 1) continue;
    Json::Value e(Json::objectValue);
    e["user_id"] = AsText(a.userId);
    e["username"] = a.userName;
    e["realname"] = a.realName;
    items.append(e);
  }
  Json::Value data(Json::objectValue);
  data["item"] = items;
  // The list is not paged, so the total is the number of active users in this same answer.
  data["total"] = static_cast<Json::UInt>(items.size());
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer RecentCreators(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!ReadUserId(request.Value("store_id"), &storeId)) {
    return Answer::Envelope(codes::kMissingParameter, "store_id is required", "");
  }
  const Store* store = context.world().FindStore(storeId);
  if (!store) return Answer::Envelope(codes::kStoreUnknown, "store not exist", "");
  Json::Value list(Json::arrayValue);
  // Keeps the order of the store's own list, and skips ids that no longer have an account in the
  // world.
  for (const int64_t userId : store->recentCreators) {
    const Account* user = context.world().FindUser(userId);
    if (!user) continue;
    Json::Value e(Json::objectValue);
    e["user_id"] = AsText(user->userId);
    e["real_name"] = user->realName;
    e["user_type"] = 1;
    list.append(e);
  }
  return JsonEnvelope(codes::kOk, "success", list);
}

}  // namespace

// Two services share the path "/user/userinfor" with different handlers. They do not collide
// because the service is part of the route's key.
void AddUserRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kAuthService, "GET", "/user/userinfor", OwnInformation,
                      TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/user/userinfor", UserFlags, TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/user/user_list_by_group", UsersOfGroup,
                      TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/user/user_list2", ActiveUsers, TokenRule::Required);
  dispatcher.AddRoute(kEventService, "GET", "/event/user/recent/create", RecentCreators,
                      TokenRule::Required);
}

}  // namespace cloudsim
