/*
 * Turns a loss-prevention query block into the text of three list requests and reads the paged
 * answer to such a call. A caller copies the block with QueryOf, builds a body or address from
 * that copy, and gives the finished call to RunList with the same query, whose page numbers start
 * the result. Filters share one rule: a zero number or an empty text field leaves its key out of
 * the request.
 */
#include "requests/cash_overlay/loss_query.h"

#include <cstring>

#include "requests/cash_overlay/cash_steps.h"
#include "vexor/base/text.h"

namespace lossquery {

namespace {


// Taking the array by reference keeps its size N in the type; a plain pointer would lose it before
// FieldText sees the field.
template <size_t N>
void AddText(FormBody& body, const char* key, const char (&field)[N]) {
  const std::string text = vexbase::FieldText(field);
  if (!text.empty()) body.Key(key, text);
}

// Zero means "not set", so it is never sent: nStatus 0 gives no "status" key, while -1 does.
void AddNumber(FormBody& body, const char* key, int32_t value) {
  if (value != 0) body.Key(key, value);
}

void AddPaging(FormBody& body, const SdkLossPreventParam& query) {
  AddNumber(body, "page", query.nPage);
  AddNumber(body, "page_size", query.nPageSize);
  AddText(body, "type", query.achType);
}

void AddListStart(FormBody& body, const SdkLossPreventParam& query, const void* storeIds) {
  AddDateRange(body, query);
  // Read as a C string, so the text must be zero-terminated. Unlike the record's text fields, an
  // empty one is still handed to Key.
  if (storeIds != nullptr) body.Key("store_ids", static_cast<const char*>(storeIds));
  AddPaging(body, query);
  AddText(body, "trade_no", query.achTradeNo);
  AddText(body, "vip_card_no", query.achVipCardNo);
}

}  // namespace

SdkLossPreventParam QueryOf(const void* block) {
  SdkLossPreventParam query{};
  // Takes the record's full size, so a non-null block must hold at least that many bytes.
  if (block != nullptr) std::memcpy(&query, block, sizeof(query));
  return query;
}

WebCall ListPost(const char* tag, const char* path, const std::string& body) {
  RequestUrl url(kServiceStandard, path);
  url.Standard(1);
  WebCall call = WebCall::Post(tag, url.Text(), body);
  call.bodySeparator = "[Post]=";
  call.logLimit = 2000;
  call.failureLine = SendFailureLine::SendFailed;
  return call;
}

void AddDateRange(FormBody& body, const SdkLossPreventParam& query) {
  // A day count without a start time is ignored, because the end date is worked out from the
  // start.
  if (query.nStartTime == 0) return;
  body.Key("start_date", cashsteps::LocalDate(query.nStartTime));
  body.Key("end_date", cashsteps::LocalDateAfter(query.nStartTime, query.nDayCount));
}

std::string ExceptListBody(const SdkLossPreventParam& query, const void* storeIds) {
  FormBody body(true);
  AddListStart(body, query, storeIds);
  AddText(body, "commodity_title", query.achCommodityTitle);
  if (query.bOrder != 0) body.RawKey("order", "1");
  AddNumber(body, "status", query.nStatus);
  AddNumber(body, "count_type", query.nCountType);
  return body.Text();
}

std::string HouseListBody(const SdkLossPreventParam& query, const void* storeIds) {
  FormBody body(true);
  AddListStart(body, query, storeIds);
  if (query.bCoupon != 0) body.RawKey("is_coupon", "1");
  AddText(body, "trade_type", query.achTradeType);
  return body.Text();
}

std::string ViewListUrl(const SdkLossPreventParam& query) {
  RequestUrl url(kServiceStandard, "/pos/loss_prevent/view_cashier_list");
  url.Standard(1);
  FormBody keys(true);
  AddPaging(keys, query);
  AddText(keys, "trade_id", query.achTradeId);
  // This list carries two values in fields named for something else: nStatus goes out as
  // "sub_type" here and achTradeType, two lines down, as "sku".
  AddNumber(keys, "sub_type", query.nStatus);
  AddText(keys, "sku", query.achTradeType);
  return url.Text() + keys.Text();
}

ListAnswer RunList(const WebCall& call, const char* parserTag, const SdkLossPreventParam& query, const char* totalKey,
                   bool copyMessage, const std::function<void(const Json::Value& list)>& readList) {
  ListAnswer read;
  read.page.nPage = query.nPage;
  read.page.nPageSize = query.nPageSize;
  std::string answer;
  if (!SendOrMarkFailure(call, answer, read.result)) return read;
  read.sent = true;
  const bool readable = cashsteps::Guarded(parserTag, "parse exception", [&] {
    Json::Value root;
    if (!cashsteps::ReadCashAnswer(parserTag, answer, read.result, root, copyMessage).ok()) return;
    const Json::Value& data = Member(root, "data");
    const Json::Value& list = Member(data, "list");
    if (!list.isArray() || list.empty()) {
      // A plain return counts as readable, so this code survives the check after the lambda. The
      // totals stay zero and readList is not called.
      read.result.nCode = kSdkCodeUnknownServiceCode;
      return;
    }
    read.page.nTotal = TextNumber(Member(data, totalKey));
    read.page.nPageCount = cashsteps::PageCount(read.page.nTotal, read.page.nPageSize);
    readList(list);
  });
  // An exception from readList also ends here, after the totals and perhaps some rows were stored,
  // so callers must judge by the code and not by the page.
  if (!readable) read.result.nCode = kSdkCodeUnparsableAnswer;
  return read;
}

}  // namespace lossquery
