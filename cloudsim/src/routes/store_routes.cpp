// Stores and groups of the business: the store lists, the group tree in its
// keyed and positional forms, store details with the district directory,
// store reports, widget expiry and the company's client configuration.
#include "routes/routes.h"
#include "routes/storage_address.h"
#include "server/json_util.h"
#include "server/service_codes.h"

#include <charconv>
#include <set>
#include <sstream>

namespace cloudsim {
namespace {

// The widget-expiry value the service gives a store whose widget ran out.
constexpr const char* kWidgetExpired = "4";
// Here "1" marks a working widget, while in the widget check pair below "1" means out of date. The
// two pairs can't be exchanged, although both go out under is_widget_expired.
constexpr const char* kWidgetActive = "1";
// The one store's widget state a widget check answers: 0 open, 1 out of
// date (the client refuses every other state but 0).
constexpr const char* kWidgetCheckOpen = "0";
constexpr const char* kWidgetCheckOutOfDate = "1";

// Accepts a text that is one whole decimal number. "12" gives 12; "12a" stops before the end and
// fails, as do an empty text, a leading space or plus sign, and a number too large for int64. A
// minus sign passes. After a false return *id may have been written, as with "12a", so callers use
// it only on true.
bool ReadStoreId(const std::string& text, int64_t* id) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *id);
  return !text.empty() && ec == std::errc() && stop == end;
}

// "12,15" -> {12, 15}; false when a piece is not a number.
bool ReadIdList(const std::string& text, std::vector<int64_t>* ids) {
  // Splitting with getline makes "12,,15" fail on its empty middle piece, while "12,15," passes
  // because nothing follows the last comma. On failure ids may already hold the pieces read so
  // far.
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ',')) {
    int64_t id = 0;
    if (!ReadStoreId(piece, &id)) return false;
    ids->push_back(id);
  }
  // An empty text yields no pieces at all, so the loop can't refuse it; this test does.
  return !ids->empty();
}

// Shared refusal for a parameter that is absent and for one that doesn't parse: ReadStoreId and
// ReadIdList return false for both, so the client gets the same "is required" text.
Answer StoreMissing(const char* key) {
  return Answer::Envelope(codes::kMissingParameter, std::string(key) + " is required", "");
}

// Linear search by id; null when no group has it. GroupDepth relies on that null to end its climb.
// The pointer refers into world.groups and is good only as long as that container isn't changed.
const Group* FindGroup(const World& world, int64_t id) {
  for (const Group& g : world.groups) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

// Depth 1 for a root group; a store sits one below its group.
int GroupDepth(const World& world, int64_t groupId) {
  int depth = 0;
  // Climbs through parentId until no group matches, which is how a root is recognised. For a root
  // 1 with child 2, GroupDepth of 2 counts 2 and then 1, giving 2. An unknown group gives 0. The
  // limit of 64 ends the climb even if parent ids form a loop.
  for (const Group* g = FindGroup(world, groupId); g != nullptr && depth < 64; g = FindGroup(world, g->parentId)) {
    ++depth;
  }
  return depth;
}

// One keyed row of the visible store list. The owner's id goes out even when no account has it;
// the name is then an empty text, so the key is present in both cases. withStatus decides whether
// store_status appears at all.
Json::Value StoreEntry(const World& world, const Store& store, bool withStatus) {
  Json::Value e(Json::objectValue);
  e["store_id"] = AsText(store.id);
  e["store"] = store.name;
  e["store_code"] = store.code;
  const Account* owner = world.FindUser(store.ownerUserId);
  e["user_id"] = AsText(store.ownerUserId);
  e["user_name"] = owner ? owner->userName : "";
  if (withStatus) e["store_status"] = AsText(store.status);
  return e;
}

Answer VisibleStores(const Request& request, RouteContext& context) {
  // The flag does two things: it narrows the list to stores owned by the caller, and it adds
  // store_status to the rows. Without it the rows cover the stores of the world and carry no
  // status.
  const bool ownerOnly = request.Value("is_owner") == "1";
  const World& world = context.world();
  Json::Value list(Json::arrayValue);
  for (const Store& store : world.stores) {
    if (ownerOnly && store.ownerUserId != context.account()->userId) continue;
    list.append(StoreEntry(world, store, ownerOnly));
  }
  return JsonEnvelope(codes::kOk, "success", list);
}

// A store lists the widgets that ran out; a widget missing from that list counts as working, even
// if its id is unknown. Callers turn the bool into their own wire value, since the store list and
// the widget check use different codes.
bool WidgetExpired(const Store& store, int64_t widgetId) {
  for (const int64_t id : store.expiredWidgets) {
    if (id == widgetId) return true;
  }
  return false;
}

Answer StoresOfWidget(const Request& request, RouteContext& context) {
  int64_t widgetId = 0;
  const std::string widgetText = request.Value("widget_id");
  // widget_id is optional here: an empty value leaves widgetId at 0 and the stores are checked
  // against that id. Only a value that is present but not a number is refused.
  if (!widgetText.empty() && !ReadStoreId(widgetText, &widgetId)) return StoreMissing("widget_id");
  const bool withExpired = request.Value("with_expired_widget") == "1";
  Json::Value items(Json::arrayValue);
  for (const Store& store : context.world().stores) {
    const bool expired = WidgetExpired(store, widgetId);
    // Stores with a lapsed widget are left out unless the client asks for them, so kWidgetExpired
    // can appear only in answers to with_expired_widget=1.
    if (expired && !withExpired) continue;
    Json::Value e(Json::objectValue);
    e["store_id"] = AsText(store.id);
    e["store"] = store.name;
    e["is_widget_expired"] = expired ? kWidgetExpired : kWidgetActive;
    items.append(e);
  }
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

// Groups and stores share this shape so that the client can build one tree from a flat list. For a
// store, group_id carries the store's id and parent_id the group it belongs to; is_store tells the
// two kinds apart. The sort value stays a JSON number, while ids and depth go out as text. The two
// times are fixed.
Json::Value GroupEntry(int64_t id, int64_t parentId, const std::string& name, int depth, bool isStore, int sort) {
  Json::Value e(Json::objectValue);
  e["group_id"] = AsText(id);
  e["parent_id"] = AsText(parentId);
  e["sort"] = sort;
  e["group_name"] = name;
  e["depth"] = AsText(depth);
  e["is_store"] = isStore ? "1" : "0";
  e["create_time"] = "2024-01-01 08:00:00";
  e["last_uptime"] = "2024-06-01 08:00:00";
  return e;
}

Answer UserGroups(const Request&, RouteContext& context) {
  const World& world = context.world();
  Json::Value list(Json::arrayValue);
  // One counter runs through both loops, so stores continue the numbering of the groups: with
  // three groups and two stores, the stores get sort 4 and 5.
  int sort = 0;
  for (const Group& g : world.groups) {
    list.append(GroupEntry(g.id, g.parentId, g.name, GroupDepth(world, g.id), false, ++sort));
  }
  for (const Store& s : world.stores) {
    // A store has no depth of its own, so it takes its group's depth plus one: a store in a root
    // group gets 2. If its group is unknown, GroupDepth gives 0 and the store gets 1.
    list.append(GroupEntry(s.id, s.groupId, s.name, GroupDepth(world, s.groupId) + 1, true, ++sort));
  }
  return JsonEnvelope(codes::kOk, "success", list);
}

// Positional rows: id, name, parent, depth, is-store, sort; a store adds
// code, controlled, user id, user name and status.
Answer FlashUserGroups(const Request&, RouteContext& context) {
  const World& world = context.world();
  Json::Value rows(Json::arrayValue);
  int sort = 0;
  for (const Group& g : world.groups) {
    Json::Value row(Json::arrayValue);
    // The client reads cells by position, so their order is the contract and a new cell may only
    // go at the end. The cells are spelled as std::string because a braced list in a range-for
    // needs one element type. Groups fill the code, controlled, user id and user name places with
    // neutral values, ending at ten cells.
    for (const std::string& cell : {std::to_string(g.id), g.name, std::to_string(g.parentId),
                                    std::to_string(GroupDepth(world, g.id)), std::string("0"),
                                    std::to_string(++sort), std::string(), std::string("0"), std::string("0"),
                                    std::string()}) {
      row.append(cell);
    }
    rows.append(row);
  }
  for (const Store& s : world.stores) {
    const Account* owner = world.FindUser(s.ownerUserId);
    // A store counts as controlled when the caller owns it. This is the same comparison that
    // VisibleStores uses for is_owner=1, but here other stores stay in the list with "0".
    const bool controlled = s.ownerUserId == context.account()->userId;
    Json::Value row(Json::arrayValue);
    // Eleven cells against a group's ten: the first six have the same meaning as in a group row,
    // and the status at the end exists for stores only.
    for (const std::string& cell :
         {std::to_string(s.id), s.name, std::to_string(s.groupId), std::to_string(GroupDepth(world, s.groupId) + 1),
          std::string("1"), std::to_string(++sort), s.code, std::string(controlled ? "1" : "0"),
          std::to_string(s.ownerUserId), owner ? owner->userName : std::string(), std::to_string(s.status)}) {
      row.append(cell);
    }
    rows.append(row);
  }
  Json::Value data(Json::objectValue);
  data["data"] = rows;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer StoreDetail(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!ReadStoreId(request.Value("store_id"), &storeId)) return StoreMissing("store_id");
  const World& world = context.world();
  const Store* store = world.FindStore(storeId);
  // A well-formed id without a store gets its own code, so the client can tell it from a missing
  // or malformed store_id.
  if (!store) return Answer::Envelope(codes::kStoreUnknown, "store not exist", "");
  const Account* owner = world.FindUser(store->ownerUserId);
  Json::Value e(Json::objectValue);
  e["store_id"] = AsText(store->id);
  e["store"] = store->name;
  e["store_code"] = store->code;
  // The three owner fields fall back to empty texts together when the owner's account is not
  // found; the store itself is still answered.
  e["shopowner"] = owner ? owner->userName : "";
  e["shopowner_name"] = owner ? owner->realName : "";
  e["shopowner_phone"] = owner ? owner->mobile : "";
  e["store_phone"] = store->phone;
  Json::Value phones(Json::arrayValue);
  for (const std::string& phone : store->morePhones) phones.append(phone);
  e["more_phone"] = phones;
  e["addr"] = store->address;
  e["prov"] = store->prov;
  e["city"] = store->city;
  e["area"] = store->area;
  e["business_hours"] = "09:00-21:00";
  e["measure"] = "120";
  e["store_remarks"] = "";
  // The detail goes out as a list holding one object, so a client takes element 0 rather than
  // reading the object directly.
  Json::Value list(Json::arrayValue);
  list.append(e);
  return JsonEnvelope(codes::kOk, "success", list);
}

// The tree is kept flat, with each row naming its parent's code. A new row needs a parent code
// that is in the table, and must not form a loop, because DistrictNode follows these links without
// a limit.
struct DistrictRow {
  const char* code;
  const char* name;
  const char* parent;  // "" for a province
};

// A small district directory: provinces, their cities and districts.
constexpr DistrictRow kDistricts[] = {
    {"110000", "Beijing", ""},          {"110100", "Beijing City", "110000"},
    {"110101", "Dongcheng", "110100"},  {"110105", "Chaoyang", "110100"},
    {"310000", "Shanghai", ""},         {"310100", "Shanghai City", "310000"},
    {"310115", "Pudong", "310100"},     {"310104", "Xuhui", "310100"},
    {"440000", "Guangdong", ""},        {"440100", "Guangzhou", "440000"},
    {"440106", "Tianhe", "440100"},     {"440300", "Shenzhen", "440000"},
    {"440305", "Nanshan", "440300"},
};

// Builds the node with everything below it by scanning the table for rows whose parent is this
// code, then calling itself on them. "440000" yields Guangzhou holding Tianhe and Shenzhen holding
// Nanshan. A district has no child rows, which ends the recursion and leaves an empty districts
// list.
Json::Value DistrictNode(const DistrictRow& row) {
  Json::Value node(Json::objectValue);
  node["adcode"] = row.code;
  node["name"] = row.name;
  Json::Value children(Json::arrayValue);
  for (const DistrictRow& child : kDistricts) {
    // The string_view makes this compare characters; two plain const char pointers would compare
    // addresses.
    if (std::string_view(child.parent) == row.code) children.append(DistrictNode(child));
  }
  node["districts"] = children;
  return node;
}

Answer District(const Request& request, RouteContext&) {
  const std::string code = request.Value("adcode");
  if (code.empty()) return StoreMissing("adcode");
  // A code at any level is accepted, and the answer is the subtree from that row down: "310100"
  // gives Shanghai City with Pudong and Xuhui, without the province above it.
  for (const DistrictRow& row : kDistricts) {
    if (code == row.code) return JsonEnvelope(codes::kOk, "success", DistrictNode(row));
  }
  return Answer::Envelope(codes::kMissingParameter, "adcode not exist", "");
}

Answer StoreReports(const Request& request, RouteContext& context) {
  std::vector<int64_t> ids;
  if (!ReadIdList(request.Value("store_ids"), &ids)) return StoreMissing("store_ids");
  // Ten characters is the length of a date such as 2024-05-01. The dates are not used to select
  // reports; they are copied into the items as given.
  if (request.Value("start_date").size() != 10 || request.Value("end_date").size() != 10) {
    return StoreMissing("start_date and end_date");
  }
  const World& world = context.world();
  Json::Value items(Json::arrayValue);
  int64_t reportId = 0;
  // The set drops repeated ids and puts them in ascending order, so "15,12,15" reports store 12
  // and then 15, once each. Unknown ids are skipped instead of failing the request.
  for (const int64_t id : std::set<int64_t>(ids.begin(), ids.end())) {
    const Store* store = world.FindStore(id);
    if (!store) continue;
    const Account* owner = world.FindUser(store->ownerUserId);
    for (int n = 1; n <= store->reportCount; ++n) {
      Json::Value e(Json::objectValue);
      // reportId is not reset between stores. If store 12 has two reports they get 1201 and 1202,
      // and the first of store 15 gets 1503.
      e["id"] = AsText(id * 100 + (++reportId));
      e["store_id"] = AsText(id);
      e["group_name"] = store->name;
      e["remark"] = "Report " + std::to_string(n) + " of " + store->name;
      e["start_date"] = request.Value("start_date");
      e["end_date"] = request.Value("end_date");
      // The remainder keeps the day at one digit from 1 to 9, which the written "0" before it
      // needs: report 1 is dated the 2nd, report 8 the 9th and report 9 the 1st.
      e["create_time"] = "2024-05-0" + std::to_string(n % 9 + 1) + " 10:00:00";
      e["real_name"] = owner ? owner->realName : "";
      std::string pictures;
      // Report n carries n + 1 pictures in one comma-joined text. Report 1 of store 12 gets
      // 12-1.jpg and 12-2.jpg, and report 2 gets these and 12-3.jpg, so reports of a store share
      // picture names.
      for (int p = 1; p <= n + 1; ++p) {
        if (!pictures.empty()) pictures += ",";
        pictures += StorageAddress(context, "reports/" + std::to_string(id) + "-" + std::to_string(p) + ".jpg");
      }
      e["standard_pic_url"] = pictures;
      items.append(e);
    }
  }
  Json::Value data(Json::objectValue);
  data["items"] = items;
  // Counts the items in this answer, which holds the reports of the requested stores in one piece.
  data["total"] = static_cast<Json::UInt>(items.size());
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer CheckStoreWidget(const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  int64_t widgetId = 0;
  // Despite the plural key this takes a single id: "12,15" is refused, because ReadStoreId
  // requires the number to fill the whole text.
  if (!ReadStoreId(request.Value("store_ids"), &storeId)) return StoreMissing("store_ids");
  if (!ReadStoreId(request.Value("widget_id"), &widgetId)) return StoreMissing("widget_id");
  const Store* store = context.world().FindStore(storeId);
  if (!store) return Answer::Envelope(codes::kStoreUnknown, "store not exist", "");
  Json::Value e(Json::objectValue);
  e["store_id"] = AsText(storeId);
  e["is_widget_expired"] = WidgetExpired(*store, widgetId) ? kWidgetCheckOutOfDate : kWidgetCheckOpen;
  Json::Value items(Json::arrayValue);
  items.append(e);
  Json::Value data(Json::objectValue);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer ProjectAngle(const Request& request, RouteContext& context) {
  int64_t businessId = 0;
  int64_t userId = 0;
  if (!ReadStoreId(request.Value("b_auto_id"), &businessId)) return StoreMissing("b_auto_id");
  if (!ReadStoreId(request.Value("user_id"), &userId)) return StoreMissing("user_id");
  // The world holds one business, so the id is only compared with it. This comes before the user
  // lookup, so a wrong business is reported first.
  if (businessId != context.world().business.id) return Answer::Envelope(codes::kMissingParameter, "b_auto_id is wrong", "");
  if (!context.world().FindUser(userId)) return Answer::Envelope(codes::kUserUnknown, "user not exist", "");
  Json::Value data(Json::objectValue);
  // The service mixes the two forms: one count as text, one as a number.
  data["examineCount"] = AsText(static_cast<int64_t>(context.world().stores.size()) * 4);
  data["eventCount"] = static_cast<Json::Int>(context.world().stores.size());
  return JsonEnvelope(codes::kOk, "success", data);
}

// Settings are fixed apart from the watermark switch, which follows the simulator's
// businessWatermark option. Switches and numbers alike go out as text.
Answer BusinessConfig(const Request&, RouteContext& context) {
  Json::Value data(Json::objectValue);
  data["password_level"] = "2";
  data["auto_close_status"] = "1";
  data["auto_close_time"] = "30";
  data["is_ka"] = "1";
  data["is_watermark"] = context.options().businessWatermark ? "1" : "0";
  // The colour word carries its opacity in the low byte: six digits alone
  // would give the client a fully transparent watermark.
  data["typeface_color"] = "#FF880060";
  data["typeface_size"] = "24";
  return JsonEnvelope(codes::kOk, "success", data);
}

}  // namespace

// The paths are spread over three services, so a handler is reached only under the service named
// here. VisibleStores and FlashUserGroups dereference context.account() without a null test and so
// count on TokenRule::Required; keep it when changing these entries.
void AddStoreRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kBaseService, "GET", "/store/visible_stores", VisibleStores, TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "GET", "/business/group/store/all", StoresOfWidget, TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/store/user_groups", UserGroups, TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/store/flash_user_groups", FlashUserGroups, TokenRule::Required);
  dispatcher.AddRoute(kBaseService, "GET", "/store/store_detail", StoreDetail, TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "GET", "/common/district", District, TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "POST", "/business/assistant/recordation/page", StoreReports,
                      TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "GET", "/business/group/check_store_widget", CheckStoreWidget,
                      TokenRule::Required);
  dispatcher.AddRoute(kWebsiteService, "GET", "/group/get_project_angle", ProjectAngle, TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "GET", "/business/config/detail", BusinessConfig, TokenRule::Required);
}

}  // namespace cloudsim
