// Store inspections ("examine"): the template listing by cursor and each
// template's content, saving inspections and drafts, audit, count and
// delete, the task ("mission") lists, the people lists, and the upload
// configuration a save asks for first. The templates, tasks, drafts and
// finished inspections are a seeded book kept per run.
#include "routes/routes.h"
#include "server/json_util.h"
#include "server/service_codes.h"
#include "world/inspection_book.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <utility>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cloudsim {
namespace {

// The upper bound for a cursor page. TemplateCursor clamps the wanted count into 1 to 50, so a
// count of 0 gives one template and 500 gives fifty.
constexpr int kCursorPageLimit = 50;
// Also the code MissionDetail answers with when the task is not found; only the message differs
// there.
constexpr int kExamineUnknown = 330001;
constexpr int kTemplateUnknown = 330002;
constexpr int kBadItems = 330003;

using Book = std::shared_ptr<InspectionBook>;

// True only if the whole text is one decimal number. "12a" is refused because parsing stops before
// the end, and so are an empty text, a leading space or plus sign, and a number beyond 64 bits. On
// a refusal *value may still have been written ("12a" leaves 12 in it), so callers must go by the
// result and not by the value.
bool ReadInspectionNumber(const std::string& text, int64_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && stop == end;
}

// For optional parameters: a text that does not read as a number gives the fallback rather than an
// error, so "count=abc" acts like the default count.
int64_t NumberOr(const Request& request, const char* key, int64_t fallback) {
  int64_t value = 0;
  return ReadInspectionNumber(request.Value(key), &value) ? value : fallback;
}

// Callers also come here when a number is present but unreadable, so "is required" covers
// malformed values as well as absent ones.
Answer InspectionMissing(const char* key) {
  return Answer::Envelope(codes::kMissingParameter, std::string(key) + " is required", "");
}

// Ids, counts and times go out as JSON strings, not numbers: 12 is sent as "12".
Json::Value Text(int64_t value) { return Json::Value(std::to_string(value)); }

// Pages by id rather than by position: templates up to the cursor are skipped, then up to count
// are sent. This needs book->templates in ascending id order, since the skipping stops at the
// first id above the cursor and everything after it is taken as new.
Answer TemplateCursor(const Book& book, const Request& request) {
  const int64_t count = std::min<int64_t>(std::max<int64_t>(NumberOr(request, "count", 20), 1), kCursorPageLimit);
  // Without a cursor the listing starts after id 0, which is before the first template as long as
  // ids are positive.
  const int64_t after = NumberOr(request, "cursor", 0);
  std::lock_guard<std::mutex> lock(book->mutex);
  Json::Value items(Json::arrayValue);
  int64_t last = 0;
  size_t index = 0;
  while (index < book->templates.size() && book->templates[index].id <= after) ++index;
  for (; index < book->templates.size() && items.size() < static_cast<unsigned>(count); ++index) {
    const ExamTemplate& t = book->templates[index];
    Json::Value item;
    item["template_id"] = Text(t.id);
    item["title"] = t.title;
    item["type"] = Text(t.type);
    // Derived from the number of categories, two items for each: a template with three categories
    // sends "6". TemplateContent works it out the same way, so the listing and the content agree.
    item["count"] = Text(static_cast<int64_t>(t.categories.size() * 2));
    item["create_time"] = "2026-01-05 08:00:00";
    item["last_update_time"] = "2026-02-01 09:30:00";
    items.append(item);
    last = t.id;
  }
  Json::Value data;
  data["items"] = items;
  // The cursor is the last id sent, and empty once the end is reached. With ids 11, 12 and 13 and
  // a count of 2, the first page sends "12"; the next request skips up to 12, sends 13 and gets an
  // empty cursor. A page that ends exactly on the last template sends an empty cursor too, so no
  // extra empty page follows.
  data["next_cursor"] = index < book->templates.size() ? std::to_string(last) : std::string();
  return JsonEnvelope(codes::kOk, "ok", data);
}

// The address standard pictures are kept under: the file storage's public
// folder, where a run's scripts may put the pictures themselves.
std::string StandardPictureBase(RouteContext& context) {
  return context.BaseUrl(kStorageService) + "/" + context.options().storageBucket + "/";
}

// The folder address of the details' pictures and videos.
std::string ExamPictureBase(RouteContext& context) {
  // Both forms end in a slash, because DetailItem and DetailData append bare file names to it.
  return context.options().examPicturesInStorage ? StandardPictureBase(context) + "exam/" : "https://pics.example/exam/";
}

// A world's category keeps its own item type; a seeded template's second
// category is taboo, its first plain.
int CategoryItemType(const TemplateCategory& c, size_t index) {
  // 0 stands for a category without a type of its own. The result matters beyond display:
  // SeededScoreAndFullMarks leaves categories of type 3 out of the marks.
  if (c.itemType != 0) return c.itemType;
  return index == 1 ? 3 : 1;
}

// Shared by TemplateDetails and MissionDetail, so a key changed here changes both answers. The
// first pass writes the template itself; the second adds the alternative keys and the fixed fields
// of each item. The caller must hold the book's mutex, as t lies in the book.
Json::Value TemplateContent(const ExamTemplate& t, const std::string& pictureBase) {
  Json::Value data;
  data["template_id"] = Text(t.id);
  data["title"] = t.title;
  data["type"] = Text(t.type);
  data["count"] = Text(static_cast<int64_t>(t.categories.size() * 2));
  data["b_auto_id"] = "9001";
  data["user_id"] = "501";
  data["md5"] = "md5-" + std::to_string(t.id);
  data["create_time"] = "2026-01-05 08:00:00";
  data["last_update_time"] = "2026-02-01 09:30:00";
  Json::Value content(Json::arrayValue);
  for (size_t index = 0; index < t.categories.size(); ++index) {
    const TemplateCategory& c = t.categories[index];
    Json::Value category;
    category["categories_id"] = Text(c.id);
    category["title"] = c.title;
    category["item_type"] = std::to_string(CategoryItemType(c, index));
    // The seeded templates' groups carry a red line over the whole check.
    category["red_line"] = c.itemType == 0 ? "1" : "0";
    category["red_scope"] = c.itemType == 0 ? "2" : "0";
    Json::Value items(Json::arrayValue);
    for (const TemplateItem& i : c.items) {
      Json::Value item;
      item["items_id"] = Text(i.id);
      item["title"] = i.title;
      item["score"] = i.score;
      items.append(item);
    }
    category["items"] = items;
    content.append(category);
  }
  // This copies content into data. Later changes to the local would not be sent, which is why the
  // second pass below walks data["content"] by reference.
  data["content"] = content;
  // The same template under the keys of the details and task requests.
  data["templates_id"] = Text(t.id);
  data["value_type"] = Text(t.type);
  // These aliases copy values written above, so they must stay after the fields they read; earlier
  // they would copy null.
  data["items_count"] = data["count"];
  data["hash"] = data["md5"];
  data["created_at"] = data["create_time"];
  data["updated_at"] = data["last_update_time"];
  data["last_examine_time"] = "2026-02-10 10:00:00";
  for (Json::Value& category : data["content"]) {
    for (Json::Value& item : category["items"]) {
      item["explanation"] = "see the reference";
      item["value_type"] = "1";
      item["serious_type"] = "2";
      item["event_count"] = "4";
      Json::Value images(Json::arrayValue);
      for (int i = 0; i < 5; ++i) {
        Json::Value image;
        // Each item gets five pictures named after its id: item 12 has ref/12-0.jpg to
        // ref/12-4.jpg. The id is read back from the entry written in the first pass.
        image["image_path"] = pictureBase + "ref/" + item["items_id"].asString() + "-" + std::to_string(i) + ".jpg";
        images.append(image);
      }
      item["criterion_image"] = images;
    }
  }
  return data;
}

// The seeded tasks, then the world's.
std::vector<const Mission*> EveryMission(const InspectionBook& book, const World& world) {
  // The pointers lead into the book's and the world's own lists, so they hold only while those
  // lists do not change. Callers keep the book's mutex locked for as long as they use them.
  std::vector<const Mission*> every;
  for (const Mission& m : book.missions) every.push_back(&m);
  for (const Mission& m : world.missions) every.push_back(&m);
  return every;
}

// The first match wins, so a seeded task hides a world task with the same id. Returns null if
// neither has it. Save passes 0 when no task was named, which relies on no task having id 0.
const Mission* FindAnyMission(const InspectionBook& book, const World& world, int64_t id) {
  for (const Mission* m : EveryMission(book, world)) {
    if (m->id == id) return m;
  }
  return nullptr;
}

Answer TemplateDetails(const Book& book, const Request& request, RouteContext& context) {
  int64_t id = 0;
  if (!ReadInspectionNumber(request.Value("template_id"), &id)) return InspectionMissing("template_id");
  // Held until the answer is built, because t points into the book and TemplateContent reads
  // through it.
  std::lock_guard<std::mutex> lock(book->mutex);
  const ExamTemplate* t = book->FindTemplate(id);
  if (t == nullptr) return Answer::Envelope(kTemplateUnknown, "template not found", "");
  return JsonEnvelope(codes::kOk, "ok", TemplateContent(*t, StandardPictureBase(context)));
}

// "YYYY-MM-DD hh:mm:ss" in local time as seconds since 1970; 0 for any
// other text.
int64_t LocalTimeSeconds(const std::string& text) {
  std::tm local{};
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                  &local.tm_min, &local.tm_sec) != 6)
    return 0;
  // std::tm counts years from 1900 and months from 0, so March 2026 must be stored as 126 and 2.
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  // A negative value lets mktime work out whether daylight saving applies at that moment; 0 would
  // treat summer times as standard time.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  // mktime reports failure as -1. That and moments before 1970 become 0, which the users of these
  // values take to mean that no time is known.
  return seconds < 0 ? 0 : static_cast<int64_t>(seconds);
}

// A save: the store must exist, the template (or the mission's) must be
// known and "items" must be a JSON array.
Answer Save(const Book& book, const Request& request, RouteContext& context, int mode) {
  // mode picks the kind of save: 0 edits a finished inspection, 3 saves a draft, and any other
  // value (the routes pass 1) adds a finished one.
  Json::Value items;
  // Parsed only to check its shape. The raw text is what gets stored, and SavedItems parses it
  // again when an inspection is shown. An empty list passes.
  if (!ParseJson(request.Value("items"), &items) || !items.isArray()) {
    return Answer::Envelope(kBadItems, "items must be a list", "");
  }
  // Taken after the parsing, which needs nothing from the book, and held to the end so that
  // finding, removing and adding happen as one step.
  std::lock_guard<std::mutex> lock(book->mutex);
  // An edit needs just examine_id and items: it returns before the store and template checks and
  // replaces the items alone, leaving times, creator, audit status and template as they were.
  // Drafts are not found here, since the lookup asks for finished inspections.
  if (mode == 0) {
    Inspection* existing = book->FindInspection(NumberOr(request, "examine_id", 0), false);
    if (existing == nullptr) return Answer::Envelope(kExamineUnknown, "examine not found", "");
    existing->items = request.Value("items");
    return JsonEnvelope(codes::kOk, "ok", Text(existing->id));
  }
  const int64_t storeId = NumberOr(request, "store_id", 0);
  bool storeKnown = false;
  for (const Store& s : context.world().stores) storeKnown = storeKnown || s.id == storeId;
  if (!storeKnown) return Answer::Envelope(codes::kStoreUnknown, "store not found", "");
  // "template_id" comes first, then "templates_id", then 0. A known task overrides both with its
  // own template, while an unknown mission_id is passed over and the requested template stays.
  int64_t templateId = NumberOr(request, "template_id", NumberOr(request, "templates_id", 0));
  if (const Mission* mission = FindAnyMission(*book, context.world(), NumberOr(request, "mission_id", 0)))
    templateId = mission->templateId;
  if (book->FindTemplate(templateId) == nullptr) return Answer::Envelope(kTemplateUnknown, "template not found", "");
  const bool draft = mode == 3;
  const int64_t draftId = NumberOr(request, "draft_id", 0);
  // Saving a draft again under its id updates it in place and keeps the id. Its store and template
  // stay as first saved, though the request's must still be valid to get this far. If no draft has
  // that id, the code goes on and creates a new one with a fresh id.
  if (draft && draftId != 0) {
    if (Inspection* kept = book->FindInspection(draftId, true)) {
      kept->items = request.Value("items");
      kept->savedAt = context.NowSeconds();
      // Only replaced when sent, so a later save without it keeps the video type stored before.
      if (request.Find("video_type") != nullptr) kept->videoType = request.Value("video_type");
      return JsonEnvelope(codes::kOk, "ok", Text(kept->id));
    }
  }
  // Submitting a finished inspection that grew out of a draft uses the draft up. The draft flag is
  // tested along with the id so that a finished inspection with the same number stays.
  if (!draft && draftId != 0) {
    auto& list = book->inspections;
    std::erase_if(list, [&](const Inspection& e) { return e.draft && e.id == draftId; });
  }
  // nextId holds the last number given out, hence the increment before use. Drafts and finished
  // inspections draw from the same counter, so a submitted draft comes back under a new id.
  const int64_t id = ++book->nextId;
  // Filled by position, so the values must follow the order of Inspection's fields. The ones not
  // listed here keep their defaults until set below.
  Inspection saved{id, storeId, templateId, 0, draft, request.Value("items"), request.Value("assess_user_ids")};
  // Without an account the creator keeps its default. InspectionPage compares this id with the
  // "user_id" filter.
  if (context.account() != nullptr) saved.creatorId = context.account()->userId;
  saved.startExamine = LocalTimeSeconds(request.Value("start_examine"));
  saved.endExamine = LocalTimeSeconds(request.Value("end_examine"));
  saved.savedAt = context.NowSeconds();
  if (request.Find("video_type") != nullptr) saved.videoType = request.Value("video_type");
  // saved is emptied by the move, so the answer uses the separate id.
  book->inspections.push_back(std::move(saved));
  return JsonEnvelope(codes::kOk, "ok", Text(id));
}

// Sets the status of a finished inspection; drafts are not found. Any status other than 0 makes
// AuditCheck answer "0" for it from then on.
Answer Audit(const Book& book, const Request& request) {
  int64_t id = 0;
  int64_t status = 0;
  if (!ReadInspectionNumber(request.Value("examine_id"), &id)) return InspectionMissing("examine_id");
  if (!ReadInspectionNumber(request.Value("audit_status"), &status)) return InspectionMissing("audit_status");
  std::lock_guard<std::mutex> lock(book->mutex);
  Inspection* e = book->FindInspection(id, false);
  if (e == nullptr) return Answer::Envelope(kExamineUnknown, "examine not found", "");
  e->auditStatus = static_cast<int>(status);
  return Answer::Envelope(codes::kOk, "audited", "\"\"");
}

Answer Count(const Book& book) {
  std::lock_guard<std::mutex> lock(book->mutex);
  int64_t count = 0;
  // Drafts add nothing: two finished inspections and one draft give 2.
  for (const Inspection& e : book->inspections) count += e.draft ? 0 : 1;
  Json::Value data;
  data["count"] = Text(count);
  return JsonEnvelope(codes::kOk, "ok", data);
}

// Serves both delete routes. key names the parameter and draft the kind, and both the lookup and
// the removal test the kind, so a draft's delete cannot remove a finished inspection.
Answer Destroy(const Book& book, const Request& request, const char* key, bool draft) {
  int64_t id = 0;
  if (!ReadInspectionNumber(request.Value(key), &id)) return InspectionMissing(key);
  std::lock_guard<std::mutex> lock(book->mutex);
  // Checked first because erase_if on an unknown id would simply remove nothing and the client
  // would be told "deleted".
  if (book->FindInspection(id, draft) == nullptr) return Answer::Envelope(kExamineUnknown, "examine not found", "");
  std::erase_if(book->inspections, [&](const Inspection& e) { return e.id == id && e.draft == draft; });
  return Answer::Envelope(codes::kOk, "deleted", "\"\"");
}

Json::Value MissionEntry(const Mission& m) {
  Json::Value item;
  item["mission_id"] = Text(m.id);
  item["title"] = m.title;
  item["start_time"] = m.startTime;
  item["end_time"] = m.endTime;
  item["cycle"] = m.cycle;
  item["frequencg"] = Text(m.frequency);
  Json::Value stores(Json::arrayValue);
  for (int64_t id : m.storeIds) stores.append(Text(id));
  item["store"] = stores;
  item["examine_store_count"] = Text(m.inspectedStores);
  item["examine_count"] = Text(m.submitted);
  item["all_count"] = Text(m.due);
  item["exceed_status"] = Text(m.exceedStatus);
  return item;
}

// The task list's status: 3 asks for the tasks in progress, 1 for those and
// the expired ones; any other value for the tasks whose expired flag it is.
constexpr int64_t kMissionsInProgress = 3;
constexpr int64_t kMissionsWithExpired = 1;

// A status of 0, MissionPage's default, falls through to the last line and lists the same tasks as
// 3. 1 is taken by the second test, so it never selects just the tasks whose flag is 1; 2 selects
// exactly those whose flag is 2.
bool MissionListed(const Mission& m, int64_t status) {
  if (status == kMissionsInProgress) return m.exceedStatus == 0;
  if (status == kMissionsWithExpired) return true;
  return m.exceedStatus == status;
}

Answer MissionPage(const Book& book, const Request& request, RouteContext& context) {
  const int64_t page = std::max<int64_t>(NumberOr(request, "page", 1), 1);
  const int64_t count = std::max<int64_t>(NumberOr(request, "count", 10), 1);
  const int64_t status = NumberOr(request, "exceed_status", 0);
  // Held through the loop that writes the entries, since chosen holds pointers into the book.
  std::lock_guard<std::mutex> lock(book->mutex);
  std::vector<const Mission*> chosen;
  for (const Mission* m : EveryMission(*book, context.world())) {
    if (MissionListed(*m, status)) chosen.push_back(m);
  }
  const int64_t total = static_cast<int64_t>(chosen.size());
  // Division rounded up: 21 tasks at 10 a page give (21 + 9) / 10 = 3 pages, and no tasks give 0.
  const int64_t pages = (total + count - 1) / count;
  Json::Value items(Json::arrayValue);
  // Pages count from 1, so page 3 at 10 a page covers positions 20 to 29. A page past the end
  // gives an empty list, not an error.
  for (int64_t i = (page - 1) * count; i < total && i < page * count; ++i) items.append(MissionEntry(*chosen[i]));
  Json::Value data;
  // The page size, as the inspection pages send it.
  data["page_count"] = Text(count);
  // The number of entries on this page, which on the last page can be below the page size.
  data["current_count"] = Text(items.size());
  data["total_count"] = Text(total);
  data["prev_page"] = page > 1 ? std::to_string(page - 1) : std::string();
  data["current_page"] = Text(page);
  // At the end next_page repeats the current page, while prev_page on the first page is empty.
  // With 3 pages, page 3 sends "3", so a client sees the end when both numbers are equal.
  data["next_page"] = Text(page < pages ? page + 1 : page);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "ok", data);
}

// Lists the tasks of one store whose expired flag is 0, seeded ones first. The store itself is not
// looked up, so an id no task names gets an empty list.
Answer StoreMissions(const Book& book, const Request& request, RouteContext& context) {
  int64_t storeId = 0;
  if (!ReadInspectionNumber(request.Value("store_id"), &storeId)) return InspectionMissing("store_id");
  std::lock_guard<std::mutex> lock(book->mutex);
  Json::Value items(Json::arrayValue);
  for (const Mission* m : EveryMission(*book, context.world())) {
    if (m->exceedStatus != 0) continue;
    for (int64_t id : m->storeIds) {
      if (id == storeId) items.append(MissionEntry(*m));
    }
  }
  Json::Value data;
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "ok", data);
}

// Active accounts grouped by their first role, in world order.
Json::Value RoleGroups(const World& world, bool withRoleIds) {
  Json::Value groups(Json::arrayValue);
  // Maps a role's id to its group's position in the array. A position stays right while groups are
  // appended, and groups are never removed or reordered here.
  std::map<int64_t, Json::ArrayIndex> byRole;
  for (const Account& a : world.accounts) {
    // An account without roles has no group to go to, and front() on an empty list would be
    // undefined, so this test must come before it.
    if (a.status != 1 || a.roles.empty()) continue;
    const Role& role = a.roles.front();
    auto found = byRole.find(role.roleId);
    if (found == byRole.end()) {
      Json::Value group;
      group["role"]["roles_name"] = role.roleName;
      group["user_list"] = Json::Value(Json::arrayValue);
      // The size before the append is the position the new group is about to take, so these two
      // lines must stay in this order.
      found = byRole.emplace(role.roleId, groups.size()).first;
      groups.append(group);
    }
    Json::Value user;
    user["user_id"] = Text(a.userId);
    user["user_name"] = a.realName;
    // Added for the executor picker (/mission/addExecutor) and left out for the auditor picker
    // (/user/getAuditor).
    if (withRoleIds) user["role_auto_id"] = Text(role.roleAutoId);
    groups[found->second]["user_list"].append(user);
  }
  return groups;
}

// A flat list of the active accounts whose isSystem is not 0. Unlike RoleGroups it needs no role,
// so an administrator without one is still listed.
Answer Administrators(const World& world) {
  Json::Value users(Json::arrayValue);
  for (const Account& a : world.accounts) {
    if (a.isSystem == 0 || a.status != 1) continue;
    Json::Value user;
    user["user_id"] = Text(a.userId);
    user["user_name"] = a.realName;
    users.append(user);
  }
  return JsonEnvelope(codes::kOk, "ok", users);
}

// store_ids must not be empty, but the groups are drawn from the whole world whichever stores are
// named.
Answer PeopleOfStores(const Request& request, RouteContext& context, bool withRoleIds) {
  if (request.Value("store_ids").empty()) return InspectionMissing("store_ids");
  return JsonEnvelope(codes::kOk, "ok", RoleGroups(context.world(), withRoleIds));
}


// What the lists and details give of an inspection's result: its score
// (a saved one's items' scores added up, a seeded one's scored items'),
// full marks (its template's, taboo groups aside), item count, and the
// items ignored and with pictures (the seeded ones keep counts of their
// own).
struct InspectionFigures {
  // True only if the client's own items were found. Otherwise ignored and pictured stay empty, and
  // DetailData and PageEntry must put in their own figures instead, so test this before reading
  // the two.
  bool saved = false;
  std::string score;
  std::string total;
  // What an inspection without saved items shows; FiguresOf replaces it with the real number for a
  // saved one.
  std::string items = "4";
  std::string ignored;
  std::string pictured;
};

// Two decimals throughout, so 7.5 reads "7.50". snprintf cuts the text off at the buffer's end
// rather than writing past it.
std::string ScoreText(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

// The items a client saved with an inspection, by item id; none for a
// seeded one.
std::map<std::string, Json::Value> SavedItems(const Inspection& e) {
  // Text that does not parse or is not a list gives an empty map, which FiguresOf and DetailData
  // treat like a seeded inspection. When an item id appears twice, the later entry replaces the
  // earlier.
  std::map<std::string, Json::Value> byId;
  Json::Value items;
  if (!ParseJson(e.items, &items) || !items.isArray()) return byId;
  for (const Json::Value& item : items) {
    if (item.isObject()) byId[item.get("items_id", "").asString()] = item;
  }
  return byId;
}

// A seeded inspection's item scored its full marks, but the first of each
// group, which has no score.
bool SeededItemScored(int index) { return index != 0; }

// The full marks of a template (taboo groups aside), and what its seeded
// inspection scored of them.
std::pair<double, double> SeededScoreAndFullMarks(const ExamTemplate& t) {
  double score = 0;
  double total = 0;
  for (size_t index = 0; index < t.categories.size(); ++index) {
    if (CategoryItemType(t.categories[index], index) == 3) continue;
    // Starts again in each category, because the item without a score is the first of every group.
    // Items worth 10, 10 and 5 add 25 to the full marks and 15 to the score.
    int position = 0;
    for (const TemplateItem& item : t.categories[index].items) {
      const double marks = std::atof(item.score.c_str());
      total += marks;
      // The increment sits in the condition so that it runs for each item, whether or not it is
      // scored.
      if (SeededItemScored(position++)) score += marks;
    }
  }
  return {score, total};
}

// Starts from the seeded figures and replaces them if the client saved items. The full marks stay
// the template's in both cases.
InspectionFigures FiguresOf(const Inspection& e, const ExamTemplate& t) {
  InspectionFigures figures;
  const auto [seededScore, fullMarks] = SeededScoreAndFullMarks(t);
  figures.score = ScoreText(seededScore);
  figures.total = ScoreText(fullMarks);
  const std::map<std::string, Json::Value> items = SavedItems(e);
  // An inspection saved with an empty list ends here too and keeps the seeded figures.
  if (items.empty()) return figures;
  double score = 0;
  int ignored = 0;
  int pictured = 0;
  for (const auto& [id, item] : items) {
    // Missing fields count as a score of 0, not ignored and without pictures, so a partly filled
    // item still adds up.
    score += std::atof(item.get("score", "0").asString().c_str());
    ignored += item.get("ignore", "0").asString() == "1" ? 1 : 0;
    pictured += item.get("pic_list", Json::Value()).size() > 0 ? 1 : 0;
  }
  figures.saved = true;
  figures.score = ScoreText(score);
  figures.items = std::to_string(items.size());
  figures.ignored = std::to_string(ignored);
  figures.pictured = std::to_string(pictured);
  return figures;
}

// A saved item shows what the client saved with it: its score, remark,
// ignore mark and pictures, out of its template's full marks.
void LayOverSavedItem(const Json::Value& saved, const TemplateItem& item, Json::Value* entry) {
  (*entry)["score"] = saved.get("score", "").asString();
  (*entry)["remark"] = saved.get("remark", "").asString();
  (*entry)["ignore"] = saved.get("ignore", "0").asString();
  (*entry)["total_score"] = item.score;
  // Built anew, and it takes the place of the sample picture from DetailItem even when the client
  // sent none, so a saved item shows no picture it was not given.
  Json::Value pictures(Json::arrayValue);
  int64_t number = 0;
  for (const Json::Value& sent : saved.get("pic_list", Json::Value(Json::arrayValue))) {
    if (!sent.isObject()) continue;
    Json::Value picture;
    // Derived from the item so that ids differ between items: item 12 gets 970120, 970121 and so
    // on. There is room for ten pictures before the next item's numbers begin. The counter moves
    // only for entries that are kept.
    picture["examine_pic_id"] = Text(970000 + item.id * 10 + number++);
    picture["pic_id"] = Text(item.id);
    picture["channel_id"] = sent.get("channel_id", "").asString();
    picture["device_auto_id"] = sent.get("device_auto_id", "").asString();
    picture["url"] = sent.get("url", "").asString();
    pictures.append(picture);
  }
  (*entry)["pic_list"] = pictures;
}

// An item as a seeded inspection shows it. index is its position within its category, and the
// first one differs: it has no score and no event id.
Json::Value DetailItem(const TemplateItem& item, int index, const std::string& pictureBase) {
  Json::Value entry;
  entry["items_id"] = Text(item.id);
  entry["title"] = item.title;
  entry["score"] = SeededItemScored(index) ? item.score : std::string();
  entry["total_score"] = item.score;
  entry["ignore"] = "0";
  entry["remark"] = "checked " + std::to_string(index);
  // The index is appended as text: item 2 of a group gets "44002".
  entry["event_id"] = index == 0 ? std::string() : "4400" + std::to_string(index);
  entry["event_status"] = "1";
  entry["serious_type"] = "2";
  entry["explanation"] = "look closely";
  Json::Value pictures(Json::arrayValue);
  Json::Value picture;
  picture["examine_pic_id"] = Text(880000 + item.id);
  picture["channel_id"] = "1";
  picture["pic_id"] = Text(item.id);
  picture["device_auto_id"] = "88";
  // The two names differ on purpose of form: the first has a space in it, the others are seventy
  // letters long. The space is sent as it is, not escaped.
  picture["url"] = index == 0 ? pictureBase + "shelf front.jpg" : pictureBase + std::string(70, 'p') + ".png";
  pictures.append(picture);
  entry["pic_list"] = pictures;
  Json::Value images(Json::arrayValue);
  for (int i = 0; i < 4; ++i) {
    Json::Value image;
    // A relative path here, without pictureBase, and four pictures; TemplateContent sends five
    // with the full address.
    image["image_path"] = "ref/" + std::to_string(item.id) + "-" + std::to_string(i) + ".jpg";
    images.append(image);
  }
  entry["criterion_image"] = images;
  return entry;
}

// Puts the inspection together from its template, with the client's saved items laid over it. The
// template decides what is listed: a saved item whose id the template lacks is counted in the
// figures but has no entry in the content.
Json::Value DetailData(const Inspection& e, const ExamTemplate& t, const World& world, const std::string& pictureBase) {
  Json::Value data;
  data["store_id"] = Text(e.storeId);
  // For a store the world lacks, both fields are left out, whereas PageEntry falls back to a name
  // made from the id.
  for (const Store& s : world.stores) {
    if (s.id == e.storeId) {
      data["store_name"] = s.name;
      data["store_code"] = s.code;
    }
  }
  data["value_type"] = Text(t.type);
  const InspectionFigures figures = FiguresOf(e, t);
  data["score"] = figures.score;
  data["total_score"] = figures.total;
  data["item_count"] = figures.items;
  data["ignore_item_count"] = figures.saved ? figures.ignored : "0";
  data["pic_item_count"] = figures.saved ? figures.pictured : "4";
  // The seeded times are 1767225600 for the start, 600 seconds later for the end and 100 more for
  // the creation. ListedMoment filters by the same start and creation values, so change them
  // together.
  data["start_examine"] = figures.saved ? Text(e.startExamine) : Json::Value("1767225600");
  data["end_examine"] = figures.saved ? Text(e.endExamine) : Json::Value("1767226200");
  data["create_time"] = figures.saved ? Text(e.savedAt) : Json::Value("1767226300");
  data["template_id"] = Text(t.id);
  // The id's key tells the client which kind it holds; the two are never sent together.
  data[e.draft ? "draft_id" : "examine_id"] = Text(e.id);
  data["video_type"] = e.videoType;
  // A finished inspection sends null, so the key is there in both cases.
  data["mission_id"] = e.draft ? Json::Value("61") : Json::Value(Json::nullValue);
  data["mission_title"] = e.draft ? "Morning round" : "";
  data["hash"] = "md5-" + std::to_string(t.id);
  data["title"] = t.title;
  data["real_name"] = "Alice Owner";
  data["audit_real_name"] = "Bob Clerk";
  data["platform"] = "pc";
  data["is_link_event_audit"] = "1";
  data["audit_level"] = "1";
  data["audit_type"] = "2";
  data["last_deny_level"] = "0";
  Json::Value auditors(Json::arrayValue);
  for (int i = 0; i < 7; ++i) {
    Json::Value auditor;
    auditor["user_name"] = "auditor" + std::to_string(i + 1);
    auditor["real_name"] = "Auditor " + std::to_string(i + 1);
    // Cycles through the statuses: the seven auditors get 0, 1, 2, 0, 1, 2, 0.
    auditor["audit_status"] = std::to_string(i % 3);
    auditor["roles_name"] = "Clerk";
    auditors.append(auditor);
  }
  data["audit_users"] = auditors;
  // Parsed a second time, because FiguresOf hands back only the sums.
  const std::map<std::string, Json::Value> saved = SavedItems(e);
  Json::Value content(Json::arrayValue);
  for (size_t c = 0; c < t.categories.size(); ++c) {
    Json::Value category;
    category["title"] = t.categories[c].title;
    category["categories_id"] = Text(t.categories[c].id);
    category["item_type"] = std::to_string(CategoryItemType(t.categories[c], c));
    category["red_line"] = "0";
    category["red_scope"] = "0";
    Json::Value items(Json::arrayValue);
    int index = 0;
    for (const TemplateItem& item : t.categories[c].items) {
      Json::Value entry = DetailItem(item, index++, pictureBase);
      // The map's keys are the ids as text, so the number must be turned into text to match.
      const auto savedItem = saved.find(std::to_string(item.id));
      // Must follow DetailItem, whose score, remark, ignore mark and pictures it overwrites. The
      // title and event fields stay as DetailItem set them.
      if (savedItem != saved.end()) LayOverSavedItem(savedItem->second, item, &entry);
      items.append(entry);
    }
    category["items"] = items;
    content.append(category);
  }
  data["content"] = content;
  Json::Value videos(Json::arrayValue);
  Json::Value video;
  video["examine_pic_id"] = "990001";
  video["url"] = pictureBase + "clip.mp4";
  videos.append(video);
  data["video_list"] = videos;
  Json::Value assessors(Json::arrayValue);
  for (const std::string& id : {std::string("501"), std::string("502")}) {
    Json::Value user;
    user["user_id"] = id;
    user["real_name"] = id == "501" ? "Alice Owner" : "Bob Clerk";
    assessors.append(user);
  }
  data["assess_user_list"] = assessors;
  return data;
}

Answer Detail(const Book& book, const Request& request, RouteContext& context, bool draftPath) {
  const std::string* draftKey = request.Find("draft_id");
  // The draft route looks up a draft only if "draft_id" was sent. Without it the route reads
  // "examine_id" and finds a finished inspection, just as the other route does.
  const bool byDraftId = draftPath && draftKey != nullptr;
  int64_t id = 0;
  if (!ReadInspectionNumber(request.Value(byDraftId ? "draft_id" : "examine_id"), &id)) return InspectionMissing("examine_id");
  // e and t point into the book, so the lock lasts until DetailData has copied what it needs.
  std::lock_guard<std::mutex> lock(book->mutex);
  const Inspection* e = book->FindInspection(id, byDraftId);
  if (e == nullptr) return Answer::Envelope(kExamineUnknown, "examine not found", "");
  const ExamTemplate* t = book->FindTemplate(e->templateId);
  if (t == nullptr) return Answer::Envelope(kTemplateUnknown, "template not found", "");
  return JsonEnvelope(codes::kOk, "ok", DetailData(*e, *t, context.world(), ExamPictureBase(context)));
}

Answer AuditCheck(const Book& book, const Request& request) {
  std::lock_guard<std::mutex> lock(book->mutex);
  // A missing, unreadable or unknown id is not an error: the lookup gives null and the answer is
  // "0". Drafts are not found, so they cannot be audited either.
  const Inspection* e = book->FindInspection(NumberOr(request, "examine_id", 0), false);
  Json::Value data;
  // The signed-in user may audit an inspection that waits for its audit;
  // one audited already is done with.
  data["check"] = e != nullptr && e->auditStatus == 0 ? "1" : "0";
  return JsonEnvelope(codes::kOk, "ok", data);
}

// The setting lies in a list of one, at data[0].examine_config.is_up_source, and is the same for
// every caller. MissionDetail sends a value of its own under the same key, not wrapped in a list.
Answer ExamineConfig() {
  Json::Value entry;
  entry["examine_config"]["is_up_source"] = "1";
  Json::Value data(Json::arrayValue);
  data.append(entry);
  return JsonEnvelope(codes::kOk, "ok", data);
}

// The world's name of a store; a store the world lacks is named by its id.
std::string InspectionStoreName(const World& world, int64_t storeId) {
  const Store* store = world.FindStore(storeId);
  return store != nullptr ? store->name : "Store " + std::to_string(storeId);
}

Answer MissionDetail(const Book& book, const Request& request, RouteContext& context) {
  std::lock_guard<std::mutex> lock(book->mutex);
  const Mission* m = FindAnyMission(*book, context.world(), NumberOr(request, "mission_id", 0));
  if (m == nullptr) return Answer::Envelope(kExamineUnknown, "mission not found", "");
  Json::Value data;
  data["mission_id"] = Text(m->id);
  data["is_up_source"] = "2";
  data["user_id"] = "501";
  data["is_link_event_audit"] = "1";
  data["is_default_zero"] = "1";
  data["exceed_status"] = Text(m->exceedStatus);
  Json::Value stores(Json::arrayValue);
  for (int64_t id : m->storeIds) {
    Json::Value store;
    store["store_id"] = Text(id);
    // Made from the id, so store 12 has "120" here, "C12" in PageEntry and the world's own code in
    // DetailData.
    store["store_code"] = Text(id * 10);
    store["store_name"] = InspectionStoreName(context.world(), id);
    stores.append(store);
  }
  data["stores"] = stores;
  // If the book lacks the template, the task is still answered, just without the "template" key.
  if (const ExamTemplate* t = book->FindTemplate(m->templateId)) data["template"] = TemplateContent(*t, StandardPictureBase(context));
  return JsonEnvelope(codes::kOk, "ok", data);
}


// One row of the inspection, audit and draft pages. The caller must have found the template
// already, as its title, type and full marks are needed.
Json::Value PageEntry(const World& world, const Inspection& e, const ExamTemplate& t) {
  const InspectionFigures figures = FiguresOf(e, t);
  Json::Value item;
  item["type"] = Text(t.type);
  item["store_id"] = Text(e.storeId);
  item["store_name"] = InspectionStoreName(world, e.storeId);
  item["store_code"] = "C" + std::to_string(e.storeId);
  item["b_auto_id"] = "9001";
  item[e.draft ? "draft_id" : "examine_id"] = Text(e.id);
  item["audit_status"] = Text(e.auditStatus);
  item["user_id"] = Text(e.creatorId);
  item["score"] = figures.score;
  item["total_score"] = figures.total;
  item["item_count"] = figures.items;
  // For an inspection without saved items the list shows "1" and "2", where DetailData shows "0"
  // and "4".
  item["ignore_item_count"] = figures.saved ? figures.ignored : "1";
  item["pic_item_count"] = figures.saved ? figures.pictured : "2";
  item["title"] = t.title;
  // The first seeded inspection was recorded without its times.
  const bool timed = e.startExamine != 0 && e.endExamine != 0;
  // Needs both times: if either is 0, both fields fall back to fixed values, which are "-1" for
  // inspection 7001.
  item["start_examine"] = timed ? Text(e.startExamine) : Json::Value(e.id == 7001 ? "-1" : "1767225600");
  item["end_examine"] = timed ? Text(e.endExamine) : Json::Value(e.id == 7001 ? "-1" : "1767226200");
  item["create_time"] = figures.saved ? Text(e.savedAt) : Json::Value("1767226300");
  item["last_update_time"] = figures.saved ? Text(e.savedAt) : Json::Value("1767226400");
  item["judge_score"] = "3";
  item["judge_total_score"] = "5";
  item["is_link_event_audit"] = "1";
  // The type differs between rows: a string for 7001, an empty list for the others. A client has
  // to cope with both.
  item["link_event"] = e.id == 7001 ? Json::Value("2") : Json::Value(Json::arrayValue);
  // 501 is an id of its own in the first text but only part of a longer one in the second, so a
  // client must split at the commas rather than search the text.
  item["mission_userids"] = e.id == 7001 ? "15,501" : "5015";
  item["can_create_event"] = "0";
  return item;
}

// Empty parts are dropped: "15,,501" gives "15" and "501", and an empty text gives no ids, which
// InspectionPage takes as no filter. Spaces are kept as part of an id.
std::vector<std::string> SplitIds(const std::string& text) {
  std::vector<std::string> ids;
  size_t start = 0;
  while (start <= text.size()) {
    // find gives npos when no comma is left; min turns that into the text's end, so the last part
    // needs no special case. start then moves past the size and the loop ends.
    const size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) ids.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return ids;
}

// The moment a page's date range is held against: a draft's creation, an
// inspection's start (the seeded one kept without times, its creation).
int64_t ListedMoment(const Inspection& e) {
  constexpr int64_t kSeededCreated = 1767226300;
  constexpr int64_t kSeededStart = 1767225600;
  // A draft is tested first, so its start time never counts, even when the client sent one.
  if (e.draft) return e.savedAt != 0 ? e.savedAt : kSeededCreated;
  if (e.startExamine != 0) return e.startExamine;
  return e.id == 7001 ? kSeededCreated : kSeededStart;
}

// Whether `moment` lies in the range the page asks for ("start_time" and
// "end_time", local times; either may be left out).
bool InAskedRange(const Request& request, int64_t moment) {
  // LocalTimeSeconds gives 0 for text it cannot read, so a malformed bound leaves that side open
  // just like an absent one. Both bounds are inclusive.
  const int64_t from = LocalTimeSeconds(request.Value("start_time"));
  const int64_t to = LocalTimeSeconds(request.Value("end_time"));
  return (from == 0 || moment >= from) && (to == 0 || moment <= to);
}

// Serves the inspection, audit and draft pages. It filters first and pages afterwards, so
// total_count and the page borders refer to the filtered list.
Answer InspectionPage(const Book& book, const Request& request, const World& world, bool drafts) {
  const int64_t page = std::max<int64_t>(NumberOr(request, "page", 1), 1);
  const int64_t count = std::max<int64_t>(NumberOr(request, "count", 10), 1);
  // A pointer, because an absent audit_status means no filter, while one that is sent must equal
  // the status's text exactly.
  const std::string* status = request.Find("audit_status");
  // "user_id" names the creator whose inspections are asked for (a list of
  // ids, as the people pickers send them).
  const std::vector<std::string> creators = SplitIds(request.Value("user_id"));
  std::lock_guard<std::mutex> lock(book->mutex);
  std::vector<const Inspection*> chosen;
  for (const Inspection& e : book->inspections) {
    if (e.draft != drafts) continue;
    // Drafts have no audit to filter by, so the parameter is passed over on the draft page.
    if (!drafts && status != nullptr && *status != std::to_string(e.auditStatus)) continue;
    if (!InAskedRange(request, ListedMoment(e))) continue;
    // Ids are compared as text. With "15,501" an inspection by creator 501 stays and one by 5015
    // goes.
    if (!creators.empty() && std::find(creators.begin(), creators.end(), std::to_string(e.creatorId)) == creators.end())
      continue;
    chosen.push_back(&e);
  }
  const int64_t total = static_cast<int64_t>(chosen.size());
  Json::Value items(Json::arrayValue);
  for (int64_t i = (page - 1) * count; i < total && i < page * count; ++i) {
    const ExamTemplate* t = book->FindTemplate(chosen[i]->templateId);
    // PageEntry needs a template, so an inspection whose template the book lacks gives no row,
    // though total_count includes it.
    if (t != nullptr) items.append(PageEntry(world, *chosen[i], *t));
  }
  Json::Value data;
  data["total_count"] = Text(total);
  data["current_page"] = Text(page);
  data["page_count"] = Text(count);
  // With 21 inspections at 10 a page, page 2 gives 20 < 21 and sends "3"; page 3 gives 30 and
  // repeats "3".
  data["next_page"] = Text(page * count < total ? page + 1 : page);
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "ok", data);
}

// The whole list at once, without cursor or limit, and with the id under "templates_id" rather
// than the cursor listing's "template_id".
Answer AllTemplates(const Book& book) {
  std::lock_guard<std::mutex> lock(book->mutex);
  Json::Value items(Json::arrayValue);
  for (const ExamTemplate& t : book->templates) {
    Json::Value item;
    item["templates_id"] = Text(t.id);
    item["title"] = t.title;
    items.append(item);
  }
  Json::Value data;
  data["items"] = items;
  return JsonEnvelope(codes::kOk, "ok", data);
}

// A background task of the service: every id below 100 is done.
Answer TaskState(const Request& request) {
  int64_t id = 0;
  if (!ReadInspectionNumber(request.Value("task_id"), &id)) return InspectionMissing("task_id");
  Json::Value data;
  data["task_id"] = Text(id);
  // Depends on the id alone and keeps no state: 99 is done and 100 is running, however often it is
  // asked.
  data["state"] = id < 100 ? "done" : "running";
  return JsonEnvelope(codes::kOk, "ok", data);
}

}  // namespace

void AddInspectionRoutes(Dispatcher& dispatcher) {
  // One book per call, shared by the routes registered through `on`, so a save on one route shows
  // up on the others. The handlers hold it alive after this function returns.
  Book book = std::make_shared<InspectionBook>();
  auto on = [&](const char* method, const char* path, auto handle) {
    // The handler captures book and handle by value. `on` itself captures by reference and is gone
    // after this function, so the stored handler must not refer to its locals.
    dispatcher.AddRoute(kExamineService, method, path,
                        [book, handle](const Request& request, RouteContext& context) {
                          // Runs before the handler takes book->mutex. That mutex is not
                          // recursive, so it must not still be held when handle is called.
                          book->AdoptWorldStores(context.world());
                          return handle(book, request, context);
                        },
                        TokenRule::Required);
  };
  on("GET", "/business/examine/template/cursor",
     [](const Book& b, const Request& r, RouteContext&) { return TemplateCursor(b, r); });
  on("GET", "/business/examine/template",
     [](const Book& b, const Request& r, RouteContext& c) { return TemplateDetails(b, r, c); });
  // The last argument is Save's mode: 1 adds a finished inspection, 0 edits one and 3 saves a
  // draft.
  on("POST", "/store/examine/add", [](const Book& b, const Request& r, RouteContext& c) { return Save(b, r, c, 1); });
  on("POST", "/examine/edit", [](const Book& b, const Request& r, RouteContext& c) { return Save(b, r, c, 0); });
  on("POST", "/examine/draft/save", [](const Book& b, const Request& r, RouteContext& c) { return Save(b, r, c, 3); });
  on("POST", "/examine/audit", [](const Book& b, const Request& r, RouteContext&) { return Audit(b, r); });
  on("GET", "/store/examine/count", [](const Book& b, const Request&, RouteContext&) { return Count(b); });
  on("POST", "/store/examine/destroy",
     [](const Book& b, const Request& r, RouteContext&) { return Destroy(b, r, "examine_id", false); });
  on("POST", "/examine/draft/destroy",
     [](const Book& b, const Request& r, RouteContext&) { return Destroy(b, r, "draft_id", true); });
  on("GET", "/business/mission/pagePc",
     [](const Book& b, const Request& r, RouteContext& c) { return MissionPage(b, r, c); });
  on("GET", "/mission/all", [](const Book& b, const Request& r, RouteContext& c) { return StoreMissions(b, r, c); });
  on("POST", "/mission/addExecutor",
     [](const Book&, const Request& r, RouteContext& c) { return PeopleOfStores(r, c, true); });
  on("GET", "/user/getAuditor", [](const Book&, const Request& r, RouteContext& c) { return PeopleOfStores(r, c, false); });
  on("GET", "/user/admin", [](const Book&, const Request&, RouteContext& c) { return Administrators(c.world()); });
  on("GET", "/store/examine", [](const Book& b, const Request& r, RouteContext& c) { return Detail(b, r, c, false); });
  on("GET", "/examine/draft", [](const Book& b, const Request& r, RouteContext& c) { return Detail(b, r, c, true); });
  on("GET", "/examine/page",
     [](const Book& b, const Request& r, RouteContext& c) { return InspectionPage(b, r, c.world(), false); });
  // The same listing as /examine/page; a client narrows it to the inspections waiting for audit
  // with audit_status=0.
  on("GET", "/examine/audit/page",
     [](const Book& b, const Request& r, RouteContext& c) { return InspectionPage(b, r, c.world(), false); });
  on("GET", "/examine/draft/page",
     [](const Book& b, const Request& r, RouteContext& c) { return InspectionPage(b, r, c.world(), true); });
  on("GET", "/template/all", [](const Book& b, const Request&, RouteContext&) { return AllTemplates(b); });
  on("GET", "/examine/audit/check", [](const Book& b, const Request& r, RouteContext&) { return AuditCheck(b, r); });
  on("GET", "/examine/config", [](const Book&, const Request&, RouteContext&) { return ExamineConfig(); });
  on("GET", "/business/mission", [](const Book& b, const Request& r, RouteContext& c) { return MissionDetail(b, r, c); });
  // Registered directly because `on` ties its routes to kExamineService and hands over the book.
  // This one belongs to another service and needs no book.
  dispatcher.AddRoute(
      16, "GET", "/task/state", [](const Request& request, RouteContext&) { return TaskState(request); },
      TokenRule::Required);
}

}  // namespace cloudsim
