// Scanned commodity records of the report service: the detail, the lists
// by cursor and by page, and the deletion of a record.
#include <string>

#include "core/text_helpers.h"
#include "requests/scan_code/scan_commands.h"
#include "requests/scan_code/scan_steps.h"

namespace scancommodities {

using scansteps::Bounded;
using scansteps::Number;
using scansteps::Text;
using scansteps::Typed;

// The two list commands share one path through the code; the kind picks the address, the position
// fields read from the answer and the message that reports it.
enum class ListKind { Cursor, Page };

// Fields 2 to 11 of a record from one commodity object. "extra" and
// "images" of another type leave their fields empty.
void ReadRecord(const Json::Value& item, ScanCodeRecord& record) {
  record.id = Text(item, "id");
  record.store_id = Text(item, "store_id");
  record.store_name = Text(item, "store_name");
  record.commodity_id = Text(item, "commodity_id");
  record.commodity_name = Text(item, "commodity_name");
  const Json::Value& extra = Member(item, "extra");
  record.tread_pattern = Text(extra, "tread_pattern");
  record.tread_size = Text(extra, "tread_size");
  const Json::Value& images = Member(item, "images");
  // Bounded gives 0 when "images" is no array, so neither index below is touched. With five images
  // it gives 2 and the other three are ignored.
  const Json::ArrayIndex imageCount = Bounded(images, 2);
  // Each image keeps its position: if the first element is no string, first_image stays empty and
  // the second does not move up.
  if (imageCount > 0 && images[0].isString()) record.first_image = images[0].asString();
  if (imageCount > 1 && images[1].isString()) record.second_image = images[1].asString();
  record.create_time = Text(item, "create_time");
}

// A date covers its whole day; date-times (mode 1) go as given.
std::string Bound(const ScanCodeQuery& query, const std::string& time, const char* dayBound) {
  // For a day D in a mode other than 1, the start becomes "D 00:00:00" and the end "D 23:59:59",
  // so one day given twice spans that whole day.
  return query.mode == 1 ? time : time + dayBound;
}

std::string ListAddress(const ScanCodeQuery& query, ListKind kind) {
  RequestUrl url = scansteps::ScanUrl(scansteps::kServiceReport,
                                      kind == ListKind::Cursor ? "/scan/commodity/cursor" : "/scan/commodity/page");
  url.Key("count", query.count);
  // The cursor goes out only in mode 0 and above 0: a cursor of 0, or any cursor in mode 1, leaves
  // the key out.
  if (kind == ListKind::Cursor && query.mode == 0 && query.cursor > 0) url.Key("cursor", query.cursor);
  if (kind == ListKind::Page) url.Key("page", query.page);
  // The times are encoded before they are added because the day bounds bring in a space and
  // colons.
  url.Key("store_ids", query.store_id)
      .RawKey("start_time", UrlEncode(Bound(query, query.first_time, " 00:00:00")))
      .RawKey("end_time", UrlEncode(Bound(query, query.second_time, " 23:59:59")))
      .Key("sort", query.sort);
  return url.Text();
}

// Items of a wrong type set the result to 3 and leave the counts untouched. Absent items are no
// error: the counts are still read and the list stays empty.
void ReadList(const Json::Value& data, ListKind kind, SdkResult& result, SdkScanCommodityListInfo& info) {
  const Json::Value* items = Typed(Member(data, "items"), Json::arrayValue, result);
  if (items == nullptr) return;
  info.page_count = Number(data, "page_count");
  info.current_count = Number(data, "current_count");
  if (kind == ListKind::Cursor) {
    info.current_cursor = Number(data, "current_cursor");
    info.next_cursor = Number(data, "next_cursor");
  } else {
    info.total_count = Number(data, "total_count");
  }
  // Of 1200 items the first 1000 are read, while the counts above stay as the service gave them.
  for (Json::ArrayIndex i = 0; i < Bounded(*items, scansteps::kMaxCommodities); ++i) {
    ScanCodeRecord record;
    ReadRecord((*items)[i], record);
    // Read for page lists only; a record of a cursor list keeps the field's default.
    if (kind == ListKind::Page) record.could_destroy = Number((*items)[i], "could_destroy");
    info.items.push_back(std::move(record));
  }
}

// Builds the address, reads the answer and sends one message for it, for both kinds of list.
void RunList(CScanCodeOverlayInterface& self, const void* param1, ListKind kind) {
  const ScanCodeQuery query = scansteps::QueryOf(param1);
  const bool cursor = kind == ListKind::Cursor;
  SdkResult result{};
  SdkScanCommodityListInfo info;
  // Mode and page are copied from the query, not from the answer, so the receiver can tell which
  // request the list belongs to.
  info.mode = query.mode;
  info.page = query.page;
  Json::Value root;
  // A list that could not be read (a failed transfer, an answer that is no
  // JSON object, a refusal) is only logged; the caller asks again.
  if (!scansteps::Exchange(
          WebCall::Get(cursor ? "[OnGetScanCommmodityListReq]" : "[OnGetScanCommmodityList2Req]",
                       ListAddress(query, kind)),
          cursor ? "[ParseScanCommmodityListJsonStr]" : "[ParseScanCommmodityList2JsonStr]", result, root)) {
    return;
  }
  // "data" of a wrong type does not end the request: the message still goes out, with result 3 and
  // no items.
  if (const Json::Value* data = Typed(Member(root, "data"), Json::objectValue, result)) {
    ReadList(*data, kind, result, info);
  }
  scansteps::Send(self, cursor ? SDKMSG_SCAN_GET_COMMMODITY_LIST : SDKMSG_SCAN_GET_COMMMODITY_LIST2, result, &info,
                  sizeof(info));
}

}  // namespace scancommodities

void OnGetScanCommodityDetailReq(CScanCodeOverlayInterface& self, void* param1, void* param2) {
  const int32_t storeId = scansteps::IntOf(param1);
  RequestUrl url = scansteps::ScanUrl(scansteps::kServiceReport, "/scan/commodity/detail");
  // Store id 0 stands for a record without a store: the key is left out and store_less is 1.
  if (storeId != 0) url.Key("store_id", storeId);
  url.RawKey("commodity_id", UrlEncode(scansteps::TextOf(param2)));
  SdkResult result{};
  ScanCodeRecord record;
  record.store_less = storeId == 0 ? 1 : 0;
  Json::Value root;
  // Every answer is reported, as the record or as its failure; a failed
  // transfer is only logged.
  const scansteps::Reply reply = scansteps::Converse(WebCall::Get("[OnGetScanCommodityDetailReq]", url.Text()),
                                                     "[ParseScanCommodityDetailJsonStr]", result, root);
  if (reply == scansteps::Reply::kNone) return;
  bool filled = false;
  if (reply == scansteps::Reply::kRead) {
    // Absent "data" still counts as filled and gives a record with empty texts; "data" of another
    // type sets the result to 3 and leaves filled false.
    if (const Json::Value* data = scansteps::Typed(Member(root, "data"), Json::objectValue, result)) {
      scancommodities::ReadRecord(*data, record);
      filled = true;
    }
  }
  // The first message carries a record that was read, the second a refusal or an unreadable
  // answer, where only store_less is set.
  scansteps::Send(self, filled ? SDKMSG_SCAN_GET_COMMODITY_DETAIL : SDKMSG_SCAN_GET_COMMODITY_DETAIL2, result,
                  &record, sizeof(record));
}

void OnGetScanCommmodityListReq(CScanCodeOverlayInterface& self, void* param1, void*) {
  scancommodities::RunList(self, param1, scancommodities::ListKind::Cursor);
}

void OnGetScanCommmodityList2Req(CScanCodeOverlayInterface& self, void* param1, void*) {
  scancommodities::RunList(self, param1, scancommodities::ListKind::Page);
}

void OnDestroyScanCodeCommodityReq(CScanCodeOverlayInterface& self, void* param1, void* param2) {
  // The tag is not sent to the service; it only goes back to the caller with the result.
  int32_t tag = scansteps::IntOf(param2);
  FormBody body(true);
  body.Key("id", scansteps::IntOf(param1));
  SdkResult result{};
  Json::Value root;
  // Every answer is reported with the tag; a failed transfer is only logged.
  const scansteps::Reply reply = scansteps::Converse(
      WebCall::Post("[OnDestroyScanCodeCommodityReq]",
                    scansteps::ScanUrl(scansteps::kServiceReport, "/scan/commodity/destroy").Text(), body.Text()),
      "[ParseScanCodeDestroyCommodityJsonStr]", result, root);
  // Only a failed transfer stops here. A refusal passes on, so its code reaches the caller.
  if (reply == scansteps::Reply::kNone) return;
  scansteps::Send(self, SDKMSG_DESTROY_SCAN_COMMODITY_INFO, result, &tag, sizeof(tag));
}
