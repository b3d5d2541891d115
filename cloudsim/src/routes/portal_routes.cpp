// The web portal's page that the event host opens: one page for every
// route (the route and its query follow '#', so only "/portal/" reaches the
// server); its script reports the query it was opened with to
// "/portal/seen", where the journal shows it. The page fills its view with
// one colour (#1E90FF, #22AA44 after a press) and reports what reaches it to
// "/portal/event": its size at load and after each resize
// (kind=size&width=&height=), each press (kind=press&x=&y=) and each key
// (kind=key&key=), so a test sees that the page shows and takes input.
// The routes that show the world's figures (the licence-plate statistics
// and the customer-flow report) ask "/portal/data" with the page's token
// and draw its table on white, then report kind=data&rows=<rows drawn> and
// the texts drawn, kind=table&title=<title>&columns=<a JSON list>&cells=<the
// rows as a JSON list of lists>. The event centre lists the stores' events.
// The page answers in the language of its web view (navigator.language,
// which the view also sends as Accept-Language): "zh..." Chinese, any
// other English.
#include "routes/routes.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "cloudsim/world.h"
#include "server/json_readers.h"
#include "server/json_util.h"
#include "server/service_codes.h"

namespace cloudsim {
namespace {

constexpr char kPortalPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>portal</title>"
    "<style>html,body{margin:0;height:100%;background:#1E90FF;overflow:hidden}"
    "#figures{font:14px sans-serif;color:#333;padding:16px}h2{color:#2D6CDF}table{border-collapse:collapse}"
    "th{background:#EFF1F5;padding:6px 16px;text-align:left}td{border-bottom:1px solid #DDD;padding:6px 16px}"
    "</style></head><body>portal<script>"
    "function report(query) { fetch('/portal/event?' + query); }"
    "function paint(colour) { document.documentElement.style.background = document.body.style.background = colour; }"
    "function cell(row, tag, text) { var c = document.createElement(tag); c.textContent = text; row.appendChild(c); }"
    "function figures(data) {"
    " var box = document.createElement('div'); box.id = 'figures';"
    " var title = document.createElement('h2'); title.textContent = data.title; box.appendChild(title);"
    " var table = document.createElement('table'); var head = table.insertRow();"
    " data.columns.forEach(function (c) { cell(head, 'th', c); });"
    " data.rows.forEach(function (values) { var row = table.insertRow();"
    "  values.forEach(function (v) { cell(row, 'td', String(v)); }); });"
    " box.appendChild(table); document.body.replaceChildren(box); paint('#FFFFFF');"
    " report('kind=data&rows=' + data.rows.length);"
    " report('kind=table&title=' + encodeURIComponent(data.title) + '&columns='"
    "  + encodeURIComponent(JSON.stringify(data.columns)) + '&cells=' + encodeURIComponent(JSON.stringify(data.rows))); }"
    // A route is shown at load and whenever the host opens another one (a
    // new '#' part reloads nothing).
    "function show() {"
    " var hash = location.hash; var at = hash.indexOf('?');"
    " var route = at < 0 ? hash.substring(1) : hash.substring(1, at);"
    " fetch('/portal/seen?route=' + encodeURIComponent(route) + (at < 0 ? '' : '&' + hash.substring(at + 1)));"
    " document.body.textContent = 'portal'; paint('#1E90FF');"
    " var token = new URLSearchParams(at < 0 ? '' : hash.substring(at + 1)).get('token') || '';"
    " fetch('/portal/data?route=' + encodeURIComponent(route) + '&token=' + encodeURIComponent(token)"
    "  + '&lang=' + encodeURIComponent(navigator.language || ''))"
    "  .then(function (r) { return r.json(); })"
    "  .then(function (answer) {"
    "   if (location.hash === hash && answer && answer.data && answer.data.columns) figures(answer.data); }); }"
    "show(); addEventListener('hashchange', show);"
    "function size() { report('kind=size&width=' + innerWidth + '&height=' + innerHeight); }"
    "size(); addEventListener('resize', size);"
    "addEventListener('mousedown', function (e) { paint('#22AA44');"
    " report('kind=press&x=' + e.clientX + '&y=' + e.clientY); });"
    "addEventListener('keydown', function (e) { report('kind=key&key=' + encodeURIComponent(e.key)); });"
    "</script></body></html>";

std::string PortalStoreName(const World& world, int64_t storeId) {
  const Store* store = world.FindStore(storeId);
  return store != nullptr ? store->name : std::to_string(storeId);
}

// A text of the page in the language it was asked in.
struct PortalText {
  const char* english;
  const char* chinese;
  const char* In(bool inChinese) const { return inChinese ? chinese : english; }
};

Json::Value PortalTable(const PortalText& title, std::initializer_list<PortalText> columns, bool chinese) {
  Json::Value data(Json::objectValue);
  data["title"] = title.In(chinese);
  data["columns"] = Json::Value(Json::arrayValue);
  for (const PortalText& column : columns) data["columns"].append(column.In(chinese));
  data["rows"] = Json::Value(Json::arrayValue);
  return data;
}

// Arrivals of plates by store: how many and the last pass.
Json::Value PortalPlateStatistics(const World& world, bool chinese) {
  Json::Value data = PortalTable({"Licence plate statistics", "车牌统计"},
                                 {{"Store", "门店"}, {"Plate arrivals", "到店车次"}, {"Plates", "车牌数"},
                                  {"Last arrival", "最近到店"}},
                                 chinese);
  std::vector<int64_t> stores;
  for (const PlateRecord& record : world.plates.records)
    if (std::find(stores.begin(), stores.end(), record.storeId) == stores.end()) stores.push_back(record.storeId);
  for (const int64_t storeId : stores) {
    int arrivals = 0;
    std::vector<std::string> plates;
    std::string last;
    for (const PlateRecord& record : world.plates.records) {
      if (record.storeId != storeId) continue;
      ++arrivals;
      if (std::find(plates.begin(), plates.end(), record.plate) == plates.end()) plates.push_back(record.plate);
      last = std::max(last, record.passTime);
    }
    Json::Value row(Json::arrayValue);
    row.append(PortalStoreName(world, storeId));
    row.append(arrivals);
    row.append(static_cast<int>(plates.size()));
    row.append(last);
    data["rows"].append(row);
  }
  return data;
}

// Each store's customer flow of the day: who came in and who passed by.
Json::Value PortalCustomerFlow(const World& world, bool chinese) {
  Json::Value data = PortalTable({"Customer flow", "客流统计"},
                                 {{"Store", "门店"}, {"Entered", "进店"}, {"Passed by", "路过"}, {"Entry rate", "进店率"}},
                                 chinese);
  for (const DailyFlow& flow : world.plates.daily) {
    Json::Value row(Json::arrayValue);
    row.append(PortalStoreName(world, flow.storeId));
    row.append(flow.entryCount);
    row.append(flow.passCount);
    const int seen = flow.entryCount + flow.passCount;
    row.append(seen > 0 ? std::to_string(flow.entryCount * 100 / seen) + " %" : std::string("-"));
    data["rows"].append(row);
  }
  return data;
}

// An event's state as the event centre names it (0 to handle, 1 handled,
// 2 awaiting acceptance).
const char* PortalEventStatus(int status, bool chinese) {
  static const PortalText kStatuses[] = {
      {"to handle", "待处理"}, {"handled", "已处理"}, {"awaiting acceptance", "待验收"}};
  if (status < 0 || status > 2) return "-";
  return kStatuses[status].In(chinese);
}

// The stores' events, newest first: those of the world and those created
// since it was read. A score of type 0 is the points taken; any other type
// is judged pass or fail and has none.
Json::Value PortalEventCentre(const World& world, bool chinese) {
  Json::Value data = PortalTable({"Event centre", "事件中心"},
                                 {{"Store", "门店"}, {"Event", "事件类型"}, {"Status", "状态"},
                                  {"Created", "创建时间"}, {"Score", "得分"}},
                                 chinese);
  std::vector<const SeedEvent*> events;
  for (const SeedEvent& event : world.events.events) events.push_back(&event);
  std::stable_sort(events.begin(), events.end(),
                   [](const SeedEvent* a, const SeedEvent* b) { return a->createTime > b->createTime; });
  for (const SeedEvent* event : events) {
    Json::Value item;
    if (!ParseJson(event->itemJson, &item)) continue;
    const Json::Value& score = item["score"];
    Json::Value row(Json::arrayValue);
    row.append(item.get("store_name", PortalStoreName(world, event->storeId)).asString());
    row.append(item.get("event_type_name", "").asString());
    row.append(PortalEventStatus(event->status, chinese));
    row.append(item.get("create_time", "").asString());
    row.append(score.isObject() && score.get("type", "").asString() == "0" ? score.get("get_score", "-").asString()
                                                                             : std::string("-"));
    data["rows"].append(row);
  }
  return data;
}

// The figures of a route; a route without figures answers no data.
Answer PortalDataAnswer(const Request& request, RouteContext& context) {
  const std::string route = request.Value("route");
  const bool chinese = request.Value("lang").rfind("zh", 0) == 0;
  Json::Value data(Json::objectValue);
  if (route == "/EventCenter/Event") data = PortalEventCentre(context.world(), chinese);
  if (route == "/Cheliu/Statistics") data = PortalPlateStatistics(context.world(), chinese);
  if (route == "/Keliu/index") data = PortalCustomerFlow(context.world(), chinese);
  return JsonEnvelope(codes::kOk, "success", data);
}

Answer PortalPageAnswer(const Request&, RouteContext&) { return Answer::Text(200, kPortalPage, "text/html; charset=utf-8"); }

Answer PortalSeenAnswer(const Request&, RouteContext&) { return Answer::Text(200, "seen\n"); }

}  // namespace

void AddPortalRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/", PortalPageAnswer, TokenRule::None);
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/seen", PortalSeenAnswer, TokenRule::None);
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/event", PortalSeenAnswer, TokenRule::None);
  dispatcher.AddRoute(kWebsiteService, "GET", "/portal/data", PortalDataAnswer, TokenRule::Required);
}

}  // namespace cloudsim
