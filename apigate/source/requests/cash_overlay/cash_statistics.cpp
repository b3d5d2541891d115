// Cash statistics on the pos service (today's stores 1948, a range's totals
// 1949 and its counts per time slot and store 1950) and the overlay's
// display settings on the standard service (1951). Each request ends with
// exactly one result.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apigate/cash_overlay_api.h"
#include "core/main_manager.h"
#include "requests/cash_overlay/cash_commands.h"
#include "requests/cash_overlay/cash_steps.h"
#include "requests/reports/pos_option.h"
#include "requests/web_request.h"

namespace cashstats {

using cashsteps::ArrayOrEmpty;
using cashsteps::Has;
using cashsteps::Send;

// Starting value of both times in the overlay setting, kept when the answer gives none.
constexpr int kDefaultSeconds = 10;
// Takes the place of a display time below 1 and is not the same as the default for an absent one.
constexpr int kShortDisplayReplacement = 20;

// Builds the POST that the three statistics requests share, so address parameters, log limit and
// failure line stay alike. Callers add only the tag, the path and a finished body.
WebCall PosPost(const char* tag, const char* path, const std::string& body) {
  RequestUrl url(kServicePos, path);
  url.Standard(1);
  WebCall call = WebCall::Post(tag, url.Text(), body);
  call.logLimit = 1000;
  call.failureLine = SendFailureLine::SendFailed;
  return call;
}

// The range of a statistics query: "store_ids" only for a non-empty text,
// then the start date and the date `dayCount` days later.
std::string RangeBody(const std::string& storeIds, const SdkCashStatisticsParam& range) {
  // The keys go in a fixed order with the store list first, and the return line depends on that:
  // without stores the body has to start with "&start_date=".
  FormBody body;
  if (!storeIds.empty()) body.Key("store_ids", storeIds);
  body.Key("start_date", cashsteps::LocalDate(range.nStartTime));
  // The end is counted in calendar days from the start: a start on 30 January with nDayCount 3
  // gives 2 February, and nDayCount 0 gives the start date again.
  body.Key("end_date", cashsteps::LocalDateAfter(range.nStartTime, range.nDayCount));
  // The first key goes without its ampersand only when it is the store list.
  return storeIds.empty() ? "&" + body.Text() : body.Text();
}

// Copies the caller's block into a local record. A null block gives a zeroed range, whose start is
// then the local date of second 0 of the system clock's epoch.
SdkCashStatisticsParam RangeOf(const void* block) {
  SdkCashStatisticsParam range{};
  if (block != nullptr) std::memcpy(&range, block, sizeof(range));
  return range;
}

// The store ids of one array of the answer, in order, repeats kept.
int32_t ReadStoreList(const Json::Value& array, std::vector<int32_t>& out) {
  // Anything that is not an array adds nothing and counts 0, so the count returned equals the
  // number of ids appended.
  for (const Json::Value& id : ArrayOrEmpty(array)) out.push_back(TextNumber(id));
  return static_cast<int32_t>(ArrayOrEmpty(array).size());
}

// The analysis block: the head, the slot counts, then the store rows.
std::vector<uint8_t> AnalysisBlock(const Json::Value& slots, const Json::Value& stores,
                                   const SdkCashStatisticsParam& range) {
  // The head carries both counts, which is how a reader finds where the slot numbers end and the
  // store rows begin.
  const SdkCashAnalysisInfo head{range.nStartTime, range.nDayCount, static_cast<int32_t>(slots.size()),
                                 static_cast<int32_t>(stores.size())};
  // The whole size is fixed before the copying starts, so the loops below must write exactly one
  // int32_t per slot and one row per store. With 24 slots and 3 stores, 96 bytes of counts follow
  // the head and then come three rows. A field added to one part must be added to this sum too.
  std::vector<uint8_t> block(sizeof(head) + sizeof(int32_t) * slots.size() +
                             sizeof(SdkCashAnalysisStoreRow) * stores.size());
  uint8_t* at = block.data();
  std::memcpy(at, &head, sizeof(head));
  at += sizeof(head);
  for (const Json::Value& slot : slots) {
    const int32_t count = TextNumber(Member(slot, "num"));
    // Values are copied bytewise because the block is plain bytes; `at` moves on by the size just
    // written, which keeps the parts packed without gaps.
    std::memcpy(at, &count, sizeof(count));
    at += sizeof(count);
  }
  for (const Json::Value& store : stores) {
    // The row is filled by position, count first and store id second, so the order of the struct's
    // fields matters here.
    const SdkCashAnalysisStoreRow row{TextNumber(Member(store, "num")), TextNumber(Member(store, "store_id"))};
    std::memcpy(at, &row, sizeof(row));
    at += sizeof(row);
  }
  return block;
}

// Reads one display item: the ignore flag, with `fallback` for an absent or null one, and the
// title, which keeps its present text unless the answer has one. A null `titleKey` skips the
// title.
void ReadFlag(const Json::Value& ignores, const char* flagKey, const char* titleKey, int8_t fallback,
              SdkCashDisplayItem& item) {
  const Json::Value& flag = Member(ignores, flagKey);
  // An explicit 0 in the answer wins over a fallback of 1, because only null counts as absent.
  item.byIgnore = flag.isNull() ? fallback : static_cast<int8_t>(TextNumber(flag));
  if (titleKey != nullptr && Has(ignores, titleKey)) CopyJsonText(ignores[titleKey], item.achTitle);
}

// A flag read only when its key is there; the default stays otherwise.
void ReadPresentFlag(const Json::Value& ignores, const char* flagKey, const char* titleKey,
                     SdkCashDisplayItem& item) {
  if (Has(ignores, flagKey)) item.byIgnore = static_cast<int8_t>(TextNumber(ignores[flagKey]));
  if (Has(ignores, titleKey)) CopyJsonText(ignores[titleKey], item.achTitle);
}

// The variant for items whose flag is a 32-bit field outside SdkCashDisplayItem. An absent flag
// becomes 1 here, and the array reference ties the title to exactly 32 characters.
void ReadWideFlag(const Json::Value& ignores, const char* flagKey, const char* titleKey, int32_t& flag,
                  char (&title)[32]) {
  const Json::Value& value = Member(ignores, flagKey);
  flag = value.isNull() ? 1 : TextNumber(value);
  if (Has(ignores, titleKey)) CopyJsonText(ignores[titleKey], title);
}

// Overwrites the defaults the caller has put into `out`, so those must be set before the call.
// Flags come from "ignores", the two times from `data` itself.
void ReadOverlaySetting(const Json::Value& data, SdkCashOverlaySetting& out) {
  const Json::Value& ignores = Member(data, "ignores");
  // An answer without "advance_time" keeps the default, as every other field does.
  if (Has(data, "advance_time")) out.nAdvanceTime = TextNumber(data["advance_time"]);
  if (Has(data, "display_time")) out.nDisplayTime = TextNumber(data["display_time"]);
  // Runs after the read, so it tells a bad value from an absent one: "display_time" 0 or -5
  // becomes 20, while an answer without the key keeps the caller's 10. The advance time has no
  // such lower limit.
  if (out.nDisplayTime < 1) out.nDisplayTime = kShortDisplayReplacement;
  // The fourth argument is the flag used when the key is absent: 0 for most items, 1 for the store
  // name, the trade type and the trade places.
  ReadFlag(ignores, "device_sn", "device_sn_title", 0, out.stDeviceSn);
  ReadFlag(ignores, "trade_no", "trade_no_title", 0, out.stTradeNo);
  ReadFlag(ignores, "trade_time", "trade_time_title", 0, out.stTradeTime);
  ReadFlag(ignores, "total_count", "total_count_title", 0, out.stTotalCount);
  ReadFlag(ignores, "cashier_name", "cashier_name_title", 0, out.stCashierName);
  ReadFlag(ignores, "salesman_name", "salesman_name_title", 0, out.stSalesmanName);
  ReadFlag(ignores, "store_name", "store_name_title", 1, out.stStoreName);
  ReadFlag(ignores, "commodities_commodity_title", "commodities_commodity_title_title", 0, out.stCommodityTitle);
  ReadFlag(ignores, "commodities_standard_price", "commodities_standard_price_title", 0, out.stStandardPrice);
  ReadFlag(ignores, "commodities_commodity_discount", "commodities_commodity_discount_title", 0,
           out.stCommodityDiscount);
  ReadFlag(ignores, "commodities_discount_payment", "commodities_discount_payment_title", 0, out.stDiscountPayment);
  ReadFlag(ignores, "commodities_count", "commodities_count_title", 0, out.stCommodityCount);
  ReadWideFlag(ignores, "commodities_sale_type", "commodities_sale_type_title", out.nSaleTypeIgnore,
               out.achSaleTypeTitle);
  ReadWideFlag(ignores, "commodities_sale_model", "commodities_sale_model_title", out.nSaleModelIgnore,
               out.achSaleModelTitle);
  ReadFlag(ignores, "promotions", "promotions_title", 0, out.stPromotions);
  ReadFlag(ignores, "vip_code", "vip_code_title", 0, out.stVipCode);
  ReadFlag(ignores, "vip_balance", "vip_balance_title", 0, out.stVipBalance);
  ReadFlag(ignores, "vip_score", "vip_score_title", 0, out.stVipScore);
  ReadFlag(ignores, "coupon", "coupon_title", 0, out.stCoupon);
  ReadFlag(ignores, "ship_address", "ship_address_title", 0, out.stShipAddress);
  ReadFlag(ignores, "ship_tel", "ship_tel_title", 0, out.stShipTel);
  // Settlements have a flag but no title, so the flag is read directly.
  out.bySettlementsIgnore = static_cast<int8_t>(TextNumber(Member(ignores, "settlements")));
  ReadFlag(ignores, "original_trade_no", "original_trade_no_title", 0, out.stOriginalTradeNo);
  // Payment type and card have no fallback of their own: an absent flag leaves what `out` held on
  // entry.
  ReadPresentFlag(ignores, "pay_type", "pay_type_title", out.stPayType);
  ReadPresentFlag(ignores, "pay_card", "pay_card_title", out.stPayCard);
  ReadFlag(ignores, "trade_type", "trade_type_title", 1, out.stTradeType);
  ReadFlag(ignores, "trade_places", "trade_places_title", 1, out.stTradePlaces);
}

}  // namespace cashstats

// Asks for today's totals over all stores by sending no store list, and passes the three store
// lists to the main manager, while the notification itself carries only the counts.
void OnGetCashStoresStaticis(CCashOverlayInterface& self, void*, void*) {
  using namespace cashstats;
  const std::string today = cashsteps::Today();
  // One text serves as start and end, so both dates agree even when midnight passes while the body
  // is built.
  const std::string body = FormBody(true).Key("start_date", today).Key("end_date", today).Text();
  WebCall call = PosPost("[OnGetCashStoresStaticis]", "/store/trade/tradeNum", body);
  SdkResult result{};
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_STATICTIS_CASH_STORES, call, answer)) return;
  SdkCashStatisticsInfo info{};
  cashsteps::Guarded("[ParseStaCashStoreResponse]", "parse exception", [&] {
    Json::Value root;
    if (!cashsteps::ReadCashAnswer("[ParseStaCashStoreResponse]", answer, result, root).ok()) return;
    const Json::Value& data = Member(root, "data");
    // Without "data" the lists an earlier answer left stay for the reader.
    if (data.isNull()) return;
    // The lists are gathered locally and handed over only after all three have been read, so an
    // exception midway leaves the manager with its earlier lists.
    std::vector<int32_t> lists[3];
    info.nTradeTotal = TextNumber(Member(data, "tTotalNum"));
    info.nBoundStores = ReadStoreList(Member(data, "bindDeviceStoreArr"), lists[0]);
    info.nBoundStoresWithoutTrades = ReadStoreList(Member(data, "bindNOTradeStoreArr"), lists[1]);
    info.nUnboundStores = ReadStoreList(Member(data, "noBindStoreArr"), lists[2]);
    // The order is fixed: bound stores, bound stores without trades, unbound stores. Without a
    // manager the counts are still sent.
    if (CMainManager* manager = CMainManager::GetInstance()) manager->SetCashStores(&lists[0], &lists[1], &lists[2]);
  });
  Send(self, SDKMSG_STATICTIS_CASH_STORES, result, &info, sizeof(info));
}

// Uses the same service path as today's stores, but with a range from `param2` and an optional
// store list from `param1`; only the two totals are read.
void OnGetCashOverlayStaticsis(CCashOverlayInterface& self, void* param1, void* param2) {
  using namespace cashstats;
  const SdkCashStatisticsParam range = RangeOf(param2);
  WebCall call = PosPost("[OnGetCashOverlayStaticsis]", "/store/trade/tradeNum",
                         RangeBody(cashsteps::BlockText(param1), range));
  SdkResult result{};
  std::string answer;
  // The kind goes into the failure report as well, so the caller can match either outcome to its
  // request.
  if (!SendOrReportFailure(self, SDKMSG_STATICTIS_CASH_OVERLAY, call, answer, range.nKind)) return;
  SdkCashStatisticsInfo info{};
  cashsteps::Guarded("[ParseStaticsisCashResponse]", "parse exception", [&] {
    Json::Value root;
    if (!cashsteps::ReadCashAnswer("[ParseStaticsisCashResponse]", answer, result, root).ok()) return;
    const Json::Value& data = Member(root, "data");
    info.nTradeTotal = TextNumber(Member(data, "tTotalNum"));
    info.nStoresWithTrades = TextNumber(Member(data, "tUseTradeStore"));
  });
  // Set after the guard because reading the envelope zeroes the result.
  result.nExtra = range.nKind;
  Send(self, SDKMSG_STATICTIS_CASH_OVERLAY, result, &info, sizeof(info));
}

// Returns a block of variable length, so the receiver has to go by the counts in its head and not
// by a fixed record size.
void OnGetCashOverlayAnalysis(CCashOverlayInterface& self, void* param1, void* param2) {
  using namespace cashstats;
  const SdkCashStatisticsParam range = RangeOf(param2);
  WebCall call = PosPost("[OnGetCashOverlayAnalysis]", "/store/trade/tradeNumByTimeQuantum",
                         RangeBody(cashsteps::BlockText(param1), range));
  SdkResult result{};
  std::string answer;
  if (!SendOrReportFailure(self, SDKMSG_ANALYSIS_CASH_OVERLAY, call, answer)) return;
  std::vector<uint8_t> block;
  cashsteps::Guarded("[ParseAnalysisCashResponse]", "parse exception", [&] {
    Json::Value root;
    if (!cashsteps::ReadCashAnswer("[ParseAnalysisCashResponse]", answer, result, root).ok()) return;
    const Json::Value& data = Member(root, "data");
    const Json::Value& slots = Member(data, "item");
    const Json::Value& stores = Member(data, "sort_by_store");
    // Both lists must be arrays, otherwise no block is built. Two empty arrays still give one,
    // consisting of the head with both counts 0.
    if (slots.isArray() && stores.isArray()) block = AnalysisBlock(slots, stores, range);
  });
  // An empty block is sent as a null pointer, for which Send reports size 0; the receiver must be
  // ready for a result without a record.
  Send(self, SDKMSG_ANALYSIS_CASH_OVERLAY, result, block.empty() ? nullptr : block.data(), block.size());
}

void OnGetCashOverlaySettingReq(CCashOverlayInterface& self, void*, void*) {
  using namespace cashstats;
  // The defaults are in place before the request goes out, so a failed exchange or a refusal sends
  // them without further work.
  SdkCashOverlaySetting setting{};
  setting.nAdvanceTime = kDefaultSeconds;
  setting.nDisplayTime = kDefaultSeconds;
  RequestUrl url(kServiceStandard, "/pos/config/play");
  url.Standard(1);
  WebCall call = WebCall::Get("[OnGetCashOverlaySettingReq]", url.Text());
  call.failureLine = SendFailureLine::SendFailed;
  SdkResult result{};
  std::string answer;
  // The variant that only marks the failure is used, because the handler has to go on and deliver
  // the defaults with the failed result.
  if (SendOrMarkFailure(call, answer, result)) {
    const bool read = cashsteps::Guarded("[ParseGetCashOverlaySettingResponse]", "parse exception", [&] {
      Json::Value root;
      if (!cashsteps::ReadCashAnswer("[ParseGetCashOverlaySettingResponse]", answer, result, root).ok()) return;
      const Json::Value& data = Member(root, "data");
      // "ignores" decides whether anything is read: without it both times stay at 10, even if the
      // answer contains them.
      if (Has(data, "ignores")) ReadOverlaySetting(data, setting);
    });
    if (!read) {
      // An exception may come after some items were read; starting over avoids sending a mix of
      // read and default values.
      setting = SdkCashOverlaySetting{};
      setting.nAdvanceTime = kDefaultSeconds;
      setting.nDisplayTime = kDefaultSeconds;
    }
  }
  // The overlay always gets a usable setting: the defaults after a failure.
  std::memset(result.achReserved, 0, sizeof(result.achReserved));
  result.nExtra = 0;
  Send(self, SDKMSG_GET_CASH_OVERLAY_SETTING, result, &setting, sizeof(setting));
}
