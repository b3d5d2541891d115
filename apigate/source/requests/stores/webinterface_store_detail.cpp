// Store details and store settings: the detail page of a store with its
// district names, the store reports, the widget check of a store, the
// project counts and the company's client configuration (watermark).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/stores/webinterface_stores.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "requests/webinterface_store_steps.h"
#include "vexor/base/clock.h"
#include "vexor/base/text.h"

namespace {

constexpr size_t kDetailShortLogLine = 500;
// Stands in the detail's phone field when the service lists no further numbers.
constexpr char kNoPhone[] = "--";

WebCall ShortLoggedGet(const char* tag, std::string url) {
  WebCall call = WebCall::Get(tag, std::move(url));
  call.logLimit = kDetailShortLogLine;
  return call;
}

// A value that is not a string, a number included, reads as empty text.
std::string Text(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

void CopyText(const std::string& text, char* field, size_t capacity) { vexbase::CopyToField(text, field, capacity); }

// Joins the entries with commas in their given order. An entry that is not a string keeps its
// place as an empty piece between commas; a missing or empty list gives kNoPhone.
std::string JoinedPhones(const Json::Value& phones) {
  if (!phones.isArray() || phones.empty()) return kNoPhone;
  std::string joined;
  for (Json::ArrayIndex i = 0; i < phones.size(); ++i) {
    if (i > 0) joined += ",";
    joined += Text(phones[i]);
  }
  return joined;
}

// The pointer refers into the given JSON tree and is valid only while that tree lives unchanged.
// It is null when no district has the code or the value is not an array.
const Json::Value* FindByCode(const Json::Value& districts, const std::string& code) {
  if (!districts.isArray()) return nullptr;
  for (const Json::Value& district : districts) {
    if (Text(Member(district, "adcode")) == code) return &district;
  }
  return nullptr;
}

// Province, city and district names of the codes joined, or false when the
// directory cannot tell them.
bool LookUpDistrict(const std::string& prov, const std::string& city, const std::string& area, std::string* names) {
  // The query names the province alone; its answer holds the province as "data", the cities below
  // it and the areas below each city. The other two codes are matched locally.
  RequestUrl url(kServiceStandard, "/common/district");
  url.Standard(1).Key("adcode", prov);
  WebCall call = WebCall::Get("[ParseGetStoreDetailResponse]", url.Text());
  call.logRequest = false;
  // The lookup asks for no request or failure line, since its caller can fall back to the plain
  // address.
  call.failureLine = SendFailureLine::None;
  std::string answer;
  if (!SendRequest(call, answer)) return false;
  Json::Value root;
  // Only an integer code of 0 counts as success; the text "0" or a missing code ends the lookup.
  if (!ParseJsonObject(answer, root) || !root["code"].isInt() || root["code"].asInt() != 0) return false;
  const Json::Value& data = Member(root, "data");
  const Json::Value& cities = Member(data, "districts");
  if (!cities.isArray()) return false;
  for (const Json::Value& cityNode : cities) {
    if (Text(Member(cityNode, "adcode")) != city) continue;
    const Json::Value* areaNode = FindByCode(Member(cityNode, "districts"), area);
    // A city without the wanted area does not end the search, so a later entry with the same city
    // code can still match. The names are written only once all three levels are found.
    if (areaNode == nullptr) continue;
    *names = Text(Member(data, "name")) + Text(Member(cityNode, "name")) + Text(Member(*areaNode, "name"));
    return true;
  }
  return false;
}

// Copies one store element into the detail. It may send a second request, for the district names,
// and waits for it, so the detail notification is held up until that lookup ends.
void FillStoreDetail(const Json::Value& element, SdkStoreDetailInfo& detail) {
  detail.nStoreId = TextNumber(Member(element, "store_id"));
  CopyJsonText(Member(element, "store"), detail.achStoreName);
  CopyJsonText(Member(element, "store_code"), detail.achStoreCode);
  CopyJsonText(Member(element, "shopowner"), detail.achShopowner);
  CopyJsonText(Member(element, "shopowner_name"), detail.achShopownerName);
  CopyJsonText(Member(element, "shopowner_phone"), detail.achShopownerPhone);
  CopyJsonText(Member(element, "store_phone"), detail.achStorePhone);
  CopyText(JoinedPhones(Member(element, "more_phone")), detail.achMorePhone, sizeof(detail.achMorePhone));
  CopyJsonText(Member(element, "business_hours"), detail.achBusinessHours);
  CopyJsonText(Member(element, "measure"), detail.achMeasure);
  CopyJsonText(Member(element, "store_remarks"), detail.achStoreRemarks);
  const std::string addr = Text(Member(element, "addr"));
  const std::string prov = Text(Member(element, "prov"));
  const std::string city = Text(Member(element, "city"));
  const std::string area = Text(Member(element, "area"));
  std::string names;
  // All three codes are needed for a lookup. When it succeeds, the names stand directly before the
  // street address without a separator; otherwise the address goes out as the service gave it.
  if (!prov.empty() && !city.empty() && !area.empty() && LookUpDistrict(prov, city, area, &names)) {
    CopyText(names + addr, detail.achAddr, sizeof(detail.achAddr));
  } else {
    CopyText(addr, detail.achAddr, sizeof(detail.achAddr));
  }
}

void ParseGetStoreDetailResponse(CWebInterface& self, const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  SdkStoreDetailInfo detail{};
  // Only a store the service described is reported: an answer that is no
  // JSON object is logged, a refusal is neither logged nor reported.
  if (!ReadAnswer("[ParseGetStoreDetailResponse]", answer, result, root, ServiceErrorLine::None)) return;
  const Json::Value& data = Member(root, "data");
  // The details are read only from a list of exactly one object. Any other accepted answer is
  // still reported, with a zeroed detail.
  if (data.isArray() && data.size() == 1 && data[0].isObject()) FillStoreDetail(data[0], detail);
  // The reserved bytes go out as zeros, whatever reading the answer left in them.
  std::memset(result.achReserved, 0, sizeof(result.achReserved));
  self.Notify(SDKMSG_GET_STORES_DETAIL, &result, &detail, sizeof(result), sizeof(detail));
}

// Builds the form for one or many stores, with ids joined as "12,15". An empty list still produces
// a request, with an empty store_ids value.
void BuildStoreReportRequest(const std::vector<int32_t>& ids, std::string* url, std::string* body) {
  RequestUrl address(kServiceStandard, "/business/assistant/recordation/page");
  address.Standard(1);
  *url = address.Text();
  std::string joined;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) joined += ",";
    // Ids are written as unsigned numbers, so -1 would appear as 4294967295.
    joined += std::to_string(static_cast<uint32_t>(ids[i]));
  }
  std::string start;
  std::string end;
  ReportDateRange(vexbase::Clock().WallTimeMs(), &start, &end);
  FormBody form(true);
  form.RawKey("store_ids", joined).RawKey("start_date", start).RawKey("end_date", end);
  // One page with a count of 999 is requested, and neither caller asks for a second page.
  form.RawKey("page", "1").RawKey("count", "999").RawKey("status", "2");
  *body = form.Text();
}

// Sends the report page request of `ids`; false when no JSON object came
// back (a failed transfer or an answer that does not parse, each only
// logged).
bool RequestStoreReports(const char* tag, const std::vector<int32_t>& ids, const char* parserTag, SdkResult& result,
                         Json::Value& root) {
  std::string url;
  std::string body;
  BuildStoreReportRequest(ids, &url, &body);
  WebCall call = WebCall::Post(tag, url, body);
  call.logLimit = kDetailShortLogLine;
  std::string answer;
  if (!SendRequest(call, answer)) return false;
  // The return value is left aside on purpose: a refusal is also a JSON object and makes this
  // function return true. Callers must look at result.nCode before they use the items.
  ReadAnswer(parserTag, answer, result, root);
  return root.isObject();
}

// Takes each count only from a string or a whole number. For anything else the field keeps the
// value the caller set, which is 0 in OnGetProjectAngle.
void ReadProjectAngle(const Json::Value& data, SdkProjectAngleInfo& info) {
  const Json::Value& examine = Member(data, "examineCount");
  const Json::Value& events = Member(data, "eventCount");
  if (examine.isString() || examine.isIntegral()) info.nExamineCount = TextNumber(examine);
  if (events.isString() || events.isIntegral()) info.nEventCount = TextNumber(events);
}

// Overwrites only the fields whose values arrive as strings; the others keep the caller's presets.
// A value sent as a JSON number is therefore not taken over.
void ReadBusConfig(const Json::Value& data, SdkBusConfigInfo& config) {
  auto textValue = [&data](const char* key, int32_t* field) {
    const Json::Value& value = Member(data, key);
    if (value.isString()) *field = TextNumber(value);
  };
  textValue("password_level", &config.nPasswordLevel);
  textValue("auto_close_status", &config.nAutoCloseStatus);
  textValue("auto_close_time", &config.nAutoCloseTime);
  textValue("is_ka", &config.nIsKa);
  textValue("is_watermark", &config.nIsWatermark);
  // Must follow the read of is_watermark above. Without a watermark, colour and size stay as the
  // caller preset them.
  if (config.nIsWatermark != 0) {
    const Json::Value& colour = Member(data, "typeface_color");
    if (colour.isString()) {
      std::string digits = colour.asString();
      if (!digits.empty() && digits[0] == '#') digits.erase(0, 1);
      // Reads the colour as hexadecimal: "#FF8000" loses its "#" and becomes 16744448. The cut at
      // 8 digits keeps the value within 32 bits; eight digits from 80000000 upwards come out
      // negative in the signed field.
      config.nTypefaceColor = static_cast<int32_t>(std::strtoul(digits.substr(0, 8).c_str(), nullptr, 16));
    }
    textValue("typeface_size", &config.nTypefaceSize);
  }
}

// Expects a zeroed report, because picture slots without a matching address are not written.
void ParseStoreReport(const Json::Value& item, SdkStoreReportInfo& report) {
  report.nId = TextNumber(Member(item, "id"));
  CopyJsonText(Member(item, "group_name"), report.achGroupName);
  CopyJsonText(Member(item, "remark"), report.achRemark);
  CopyJsonText(Member(item, "start_date"), report.achStartDate);
  CopyJsonText(Member(item, "end_date"), report.achEndDate);
  CopyJsonText(Member(item, "create_time"), report.achCreateTime);
  CopyJsonText(Member(item, "real_name"), report.achRealName);
  const std::string pictures = Text(Member(item, "standard_pic_url"));
  size_t from = 0;
  // Splits the comma-separated addresses into at most three slots and ignores the rest. Empty
  // pieces keep their position: "a,,c" fills slots 0 and 2 and leaves slot 1 empty.
  for (int i = 0; i < 3 && from <= pictures.size(); ++i) {
    const size_t comma = pictures.find(',', from);
    const std::string part = pictures.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    CopyText(part, report.achPicUrl[i], sizeof(report.achPicUrl[i]));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
}

}  // namespace

// Gives the current local day as the end and the same day and month one year earlier as the start.
void ReportDateRange(int64_t wallTimeMs, std::string* start, std::string* end) {
  // The wall time is in milliseconds while time_t takes seconds; the fraction is dropped.
  const time_t seconds = static_cast<time_t>(wallTimeMs / 1000);
  struct tm day{};
  localtime_r(&seconds, &day);
  char text[32];
  // tm_year counts from 1900 and tm_mon from 0: a tm_year of 124 gives 2023 here and 2024 for the
  // end below.
  std::snprintf(text, sizeof(text), "%4d-%02d-%02d", day.tm_year + 1900 - 1, day.tm_mon + 1, day.tm_mday);
  *start = text;
  std::snprintf(text, sizeof(text), "%4d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  *end = text;
}

void OnRequestStoreDetail(CWebInterface& self, void* param1, void*) {
  RequestUrl url(kServiceBase, "/store/store_detail");
  url.Standard(1).Key("store_id", storesteps::BlockInt(param1));
  std::string answer;
  // A failed transfer is only logged.
  if (!SendRequest(ShortLoggedGet("[OnRequestStoreDetail]", url.Text()), answer)) return;
  ParseGetStoreDetailResponse(self, answer);
}

// Reports for each store whether it has a report, one notification per store, then an end mark.
// When no JSON object comes back nothing is sent, not even the end mark, so a receiver must not
// wait for it without limit.
void OnCheckStoresHaveReport(CWebInterface& self, void*, void*) {
  std::vector<int32_t> ids;
  CMainManager* manager = CMainManager::GetInstance();
  if (manager != nullptr) manager->GetReportStoreIds(&ids);
  SdkResult result{};
  Json::Value root;
  if (!RequestStoreReports("[OnCheckStoresHaveReport]", ids, "[ParseStoresHaveReportResponse]", result, root)) return;
  std::map<int32_t, uint8_t> flags;
  // Seeding the map with 0 makes stores the answer leaves out appear as "no report". The map also
  // merges repeated ids and delivers them in ascending order.
  for (const int32_t id : ids) flags[id] = 0;
  const Json::Value& items = Member(Member(root, "data"), "items");
  if (result.nCode == kSdkCodeSuccess && items.isArray()) {
    for (const Json::Value& item : items) {
      // A store that was not asked for but appears in the answer is added to the map and reported
      // too.
      if (!item.isNull()) flags[TextNumber(Member(item, "store_id"))] = 1;
    }
  }
  for (auto& [id, flag] : flags) {
    // The map's key is const, while the notification takes a pointer to a writable block, hence
    // the copy.
    int32_t storeId = id;
    self.Notify(SDKMSG_STORES_HAVE_REPORT_ITEM, &storeId, &flag, sizeof(storeId), sizeof(flag));
  }
  // A refusal still lists every store, unflagged, before the end.
  int32_t end = 0;
  // Store id 0 with no second block marks the end; the items before it carry a flag block.
  self.Notify(SDKMSG_STORES_HAVE_REPORT_ITEM, &end, nullptr, sizeof(end), 0);
}

void OnRequestStoreReportDetailReq(CWebInterface& self, void* param1, void*) {
  int32_t storeId = storesteps::BlockInt(param1);
  SdkResult result{};
  Json::Value root;
  // Without an answer nothing is reported and the kept list stays; a
  // refusal empties it.
  if (!RequestStoreReports("[OnRequestStoreReportDetailReq]", {storeId}, "[ParseStoreReportDetailResponse]", result,
                           root)) {
    return;
  }
  std::vector<SdkStoreReportInfo> reports;
  const Json::Value& items = Member(Member(root, "data"), "items");
  if (result.nCode == kSdkCodeSuccess && items.isArray()) {
    for (const Json::Value& item : items) {
      if (item.isNull()) continue;
      reports.emplace_back();
      // ParseStoreReport may leave picture slots unwritten, so the whole record is cleared first,
      // padding included.
      std::memset(&reports.back(), 0, sizeof(SdkStoreReportInfo));
      ParseStoreReport(item, reports.back());
    }
  }
  CMainManager* manager = CMainManager::GetInstance();
  // The list is handed over before the notification, which carries only the store id; a receiver
  // has to fetch the reports from the manager.
  if (manager != nullptr) manager->SetStoreReportDetail(&reports);
  self.Notify(SDKMSG_REQUEST_STORES_DETAIL_ITEM, &storeId, nullptr, sizeof(storeId), 0);
}

// Answers with one notification on each path. The caller's block is copied, completed and sent
// back, so the store and widget ids tell the receiver which check this was.
void OnCheckStoreWidget(CWebInterface& self, void* param1, void*) {
  SdkStoreWidgetParam param{};
  if (param1 != nullptr) std::memcpy(&param, param1, sizeof(param));
  RequestUrl url(kServiceStandard, "/business/group/check_store_widget");
  url.Standard(1).Key("store_ids", param.nStoreId).Key("widget_id", param.nWidgetId);
  WebCall call = WebCall::Get("[OnCheckStoreWidget]", url.Text());
  call.logRequest = false;
  SdkResult result{};
  std::string answer;
  if (!SendRequest(call, answer)) {
    MarkTransportFailure(result);
  } else {
    Json::Value root;
    if (ReadAnswer("[ParseCheckStoreWidgetResponse]", answer, result, root)) {
      const Json::Value& items = Member(Member(root, "data"), "items");
      // Only the first item is read. When there is none, nIsWidgetExpired keeps the value from the
      // caller's block, so a success code alone does not prove that it was refreshed.
      if (items.isArray() && !items.empty()) param.nIsWidgetExpired = TextNumber(Member(items[0], "is_widget_expired"));
    }
  }
  self.Notify(SDKMSG_CHECK_STORE_WIDGET, &result, &param, sizeof(result), sizeof(param));
}

void OnGetProjectAngle(CWebInterface& self, void* param1, void* param2) {
  RequestUrl url(kServiceWebsite, "/group/get_project_angle");
  url.Standard(1).Key("b_auto_id", storesteps::BlockInt(param1)).Key("user_id", storesteps::BlockInt(param2));
  WebCall call = WebCall::Get("[OnGetProjectAngle]", url.Text());
  call.logRequest = false;
  std::string answer;
  // Only counts that were read are reported: the caller keeps the ones it
  // shows.
  if (!SendRequest(call, answer)) return;
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer("[ParseProjectAngleJsonStr]", answer, result, root, ServiceErrorLine::Comma)) return;
  SdkProjectAngleInfo info{};
  // Missing counts go out as 0 here; only a failed transfer or a refused answer holds back the
  // notification.
  ReadProjectAngle(Member(root, "data"), info);
  self.Notify(SDKMSG_GET_PROJECT_ANGLE, &result, &info, sizeof(result), sizeof(info));
}

void OnGetBusConfigDetail(CWebInterface& self, void*, void*) {
  RequestUrl url(kServiceStandard, "/business/config/detail");
  url.Standard(1);
  WebCall call = WebCall::Get("[OnGetBusConfigDetail]", url.Text());
  call.logRequest = false;
  std::string answer;
  // Only a configuration that was read is reported: the caller keeps the
  // one it holds.
  if (!SendRequest(call, answer)) return;
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer("[ParseBusConfigDetailJsonStr]", answer, result, root, ServiceErrorLine::Comma)) return;
  SdkBusConfigInfo config{};
  // Preset to -1 so that a missing is_ka can be told from "0". The presets have to be in place
  // before ReadBusConfig, which leaves absent fields alone.
  config.nIsKa = -1;
  config.nReserved = -1;
  ReadBusConfig(Member(root, "data"), config);
  self.Notify(SDKMSG_GET_BUS_CONFIG_DETAIL, &result, &config, sizeof(result), sizeof(config));
}
