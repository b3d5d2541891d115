// POS bindings of stores (1946) and POS trade lists (1947). A trade list
// makes one exchange; a list by trade number then asks for the bindings of
// the stores of its trades on the same worker, before its own results.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apigate/cash_overlay_api.h"
#include "core/web_log.h"
#include "requests/cash_overlay/cash_commands.h"
#include "requests/cash_overlay/cash_steps.h"
#include "requests/cash_overlay/trade_reader.h"
#include "requests/reports/pos_option.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace cashtrades {


// Marks a binding request started by a trade list. It silences failure and closing notifications,
// while stores and bindings that were found are still sent.
constexpr int kFollowUpTag = 4;
// Modes outside these three ask for one store's trades, by time span or by cursor.
constexpr int kModeTradeNo = 1;
constexpr int kModeDeviceRange = 2;
constexpr int kModeStorePages = 3;
constexpr char kTradeListParser[] = "[ParseGetTradeListResponse]";

// Two flat lists: the bindings are not grouped under their store, because stores and bindings go
// out in separate rounds.
struct StoreBindings {
  std::vector<int32_t> stores;  // in answer order, repeats included
  std::vector<PosBindInfo> bindings;
};

void ReadStoreBindings(const Json::Value& data, StoreBindings& out) {
  for (const Json::Value& store : cashsteps::ArrayOrEmpty(data)) {
    // The store is recorded before its bindings are looked at, so one without bindings is still
    // reported.
    out.stores.push_back(TextNumber(Member(store, "store_id")));
    for (const Json::Value& item : cashsteps::ArrayOrEmpty(Member(store, "bindings"))) out.bindings.push_back(ReadPosBinding(item));
  }
}

// The request of a trade list by mode.
WebCall TradeListCall(CCashOverlayInterface& self, const SdkTradeListParam& query, const void* storeIds) {
  static constexpr char kTag[] = "[OnGetTradeListReq]";
  std::string url, body;
  WebCall call;
  if (query.nMode == kModeTradeNo || query.nMode == kModeDeviceRange) {
    // Modes 1 and 2 take address and body as the builder made them.
    self.Pos().BuildTradePageUrl(&query, &url, &body);
    call = WebCall::Post(kTag, url, body);
  } else if (query.nMode == kModeStorePages) {
    // Only the address is used in this mode; the body is put together below from the store list,
    // the page and the time range.
    self.Pos().BuildTradePageUrl(&query, &url, &body);
    FormBody form(true);
    if (storeIds != nullptr) form.Key("store_ids", static_cast<const char*>(storeIds));
    form.Key("count", query.nCount).Key("page", query.nPage);
    form.Key("start_time", vexbase::FieldText(query.achStartTime)).Key("end_time", vexbase::FieldText(query.achEndTime));
    call = WebCall::Post(kTag, url, form.Text());
  } else if (query.achStartTime[0] != '\0' && query.achEndTime[0] != '\0') {
    // Needs both ends of the time range and a single store; the store list in `storeIds` plays no
    // part here.
    RequestUrl scope(kServiceStandard, "/pos/trade/store/timescope");
    scope.Standard(1).Key("store_id", query.nStoreId).Key("start_time", vexbase::FieldText(query.achStartTime));
    scope.Key("end_time", vexbase::FieldText(query.achEndTime)).Key("device_ids", vexbase::FieldText(query.achDeviceIds));
    call = WebCall::Get(kTag, scope.Text());
  } else {
    // Also reached when only one of the two times is filled; that time is then not sent.
    RequestUrl cursor(kServiceStandard, "/pos/trade/store/cursor");
    cursor.Standard(1).Key("store_id", query.nStoreId).Key("cursor", vexbase::FieldText(query.achCursor));
    cursor.Key("device_ids", vexbase::FieldText(query.achDeviceIds));
    call = WebCall::Get(kTag, cursor.Text());
  }
  call.logLimit = 2000;
  return call;
}

// Collects everything read from one answer, so that an exception can be undone by replacing this
// one object.
struct TradeAnswer {
  std::vector<TradeInfo> trades;
  std::vector<int32_t> stores;  // distinct, in order of first appearance (mode 1)
  SdkTradePageInfo page{};
};

// Keeps the order of first appearance: 7, 3, 7 becomes 7, 3. The search is linear.
void AddDistinct(std::vector<int32_t>& stores, int32_t store) {
  for (int32_t known : stores) {
    if (known == store) return;
  }
  stores.push_back(store);
}

void ReadTrades(const Json::Value& data, const SdkTradeListParam& query, TradeAnswer& out) {
  // The key and both cursors belong to the whole answer but are delivered with each trade, so they
  // are set once in a base record that every trade starts from.
  TradeInfo base{};
  base.nKey = query.nKey;
  CopyJsonText(Member(data, "current_cursor"), base.achCurrentCursor);
  CopyJsonText(Member(data, "next_cursor"), base.achNextCursor);
  if (query.nMode == kModeStorePages) {
    out.page.nCurrentPage = TextNumber(Member(data, "current_page"));
    // "page_count" is used as the page size, not as the number of pages; that number is worked out
    // below. A total of 45 with a "page_count" of 20 gives 3 pages.
    out.page.nPageSize = TextNumber(Member(data, "page_count"));
    out.page.nTotalCount = TextNumber(Member(data, "total_count"));
    out.page.nPages = cashsteps::PageCount(out.page.nTotalCount, out.page.nPageSize);
  }
  for (const Json::Value& item : cashsteps::ArrayOrEmpty(Member(data, "items"))) {
    out.trades.push_back(base);
    // The reference holds only until the next push_back, which may move the trades, so it is taken
    // anew for each item.
    TradeInfo& trade = out.trades.back();
    CopyJsonText(Member(item, "trade_id"), trade.achTradeId);
    tradereader::ReadTradeHead(item, trade);
    trade.nGoodsTotal = tradereader::ReadTradeRows(item, tradereader::kTradeListRows, trade);
    // Comes after the readers because it needs the trade's store number; only mode 1 collects
    // stores, and so only mode 1 leads to a follow-up request.
    if (query.nMode == kModeTradeNo) AddDistinct(out.stores, trade.nStoreId);
  }
}

// Builds the comma-separated list for the binding request: 7 and 3 become "7,3", and no stores
// give an empty text.
std::string JoinStores(const std::vector<int32_t>& stores) {
  std::string text;
  for (int32_t store : stores) {
    if (!text.empty()) text.push_back(',');
    text += std::to_string(store);
  }
  return text;
}

}  // namespace cashtrades

// Sends one notification per store, then one per binding, then the closing one with the tag. The
// trade list calls it directly with the follow-up tag, and its notifications then come before
// those of the list.
void RequestStoresPosBind(CCashOverlayInterface& self, const std::string& storeIds, int tag) {
  using namespace cashtrades;
  std::string url;
  self.Pos().BuildPosCameraBindUrl(&url);
  WebCall call = WebCall::Post("[OnGetStoresPosBindding]", url, FormBody().Key("store_id", storeIds).Text());
  call.bodySeparator = " [post]=";
  call.logLimit = 1001;
  call.failureLine = SendFailureLine::SendFailed;
  SdkResult result{};
  std::string answer;
  if (!SendOrMarkFailure(call, answer, result)) {
    result.nExtra = tag;
    // A follow-up stays silent on failure, since the trade list goes on and reports its own
    // result.
    if (tag != kFollowUpTag) cashsteps::Send(self, SDKMSG_GET_STORES_POS_BIND, result);
    return;
  }
  StoreBindings found;
  cashsteps::Guarded("[ParseAnalysisCashResponse]", "parse exception", [&] {
    Json::Value root;
    if (cashsteps::ReadCashAnswer("[ParseAnalysisCashResponse]", answer, result, root).ok()) {
      const Json::Value& data = Member(root, "data");
      if (cashsteps::IsEmptyData(data)) {
        // Accepted but without stores: the code sends this answer down the failure branch below,
        // so it gets no closing notification.
        result.nCode = kSdkCodeUnknownServiceCode;
      } else {
        ReadStoreBindings(data, found);
      }
    }
  });
  result.nExtra = tag;
  if (result.nCode == 0) {
    for (int32_t store : found.stores) {
      // The field is cleared for each store, otherwise a shorter id would keep digits of a longer
      // one: 56 after 1234 would read "5634". The zeros also end the text.
      std::memset(result.achReserved, 0, sizeof(result.achReserved));
      const std::string id = std::to_string(store);
      std::memcpy(result.achReserved, id.data(), id.size());
      cashsteps::Send(self, SDKMSG_GET_STORES_POS_BIND, result);
    }
  } else {
    // Empties the list so that the loop below sends nothing after a failed result.
    found.bindings.clear();
    if (tag != kFollowUpTag) cashsteps::Send(self, SDKMSG_GET_STORES_POS_BIND, result);
  }
  for (PosBindInfo& binding : found.bindings) cashsteps::Send(self, SDKMSG_GET_STORES_POS_BIND2, result, &binding, sizeof(binding));
  // Every successful answer is closed, also one whose stores have no
  // bindings: a picker waits for the end before it asks its next batch.
  if (result.nCode == 0 && tag != kFollowUpTag) {
    // The first block is the bare tag here, not an SdkResult, so a receiver must tell the two
    // apart by the message number.
    int32_t closing = tag;
    self.Notify(SDKMSG_GET_STORES_POS_BIND_ITEM, &closing, nullptr, sizeof(closing), 0);
  }
}

void OnGetStoresPosBindding(CCashOverlayInterface& self, void* param1, void* param2) {
  // No second block means tag 0, which still gets a closing notification. A caller's tag must
  // differ from kFollowUpTag, or its failures and its end go unreported.
  const int tag = param2 != nullptr ? *static_cast<const int32_t*>(param2) : 0;
  RequestStoresPosBind(self, cashsteps::BlockText(param1), tag);
}

// Sends the list's result with the query, then one notification per trade, then a closing one.
// Failures end after the first, so a receiver must not wait for the closing notification after a
// non-zero code.
void OnGetTradeListReq(CCashOverlayInterface& self, void* param1, void* param2) {
  using namespace cashtrades;
  SdkTradeListParam query{};
  if (param1 != nullptr) std::memcpy(&query, param1, sizeof(query));
  SdkResult result{};
  std::string answer;
  if (!SendOrMarkFailure(TradeListCall(self, query, param2), answer, result)) {
    result.nExtra = query.nMode;
    cashsteps::Send(self, SDKMSG_GET_TRADE_LIST, result, &query, sizeof(query));
    return;
  }
  TradeAnswer read;
  const bool readable = cashsteps::Guarded(kTradeListParser, "parse exception", [&] {
    Json::Value root;
    const cashsteps::Envelope envelope = cashsteps::ReadCashAnswer(kTradeListParser, answer, result, root);
    // An answer that could not be parsed keeps the code ReadCashAnswer gave it.
    if (!envelope.parsed) return;
    const Json::Value& data = Member(root, "data");
    if (envelope.serviceCode == 0 && !cashsteps::IsEmptyData(data)) ReadTrades(data, query, read);
    // A refusal keeps its mapped code (a lost session must be told apart
    // from an empty list); an accepted answer without trades is code 3.
    if (envelope.serviceCode == 0 && read.trades.empty()) {
      WEB_LOG_ERROR("%s parse error data is empty", kTradeListParser);
      result.nCode = kSdkCodeUnknownServiceCode;
    }
  });
  if (!readable) {
    // Drops trades read before the exception and their stores as well, so no follow-up request is
    // made for half an answer.
    read = TradeAnswer{};
    result.nCode = kSdkCodeUnparsableAnswer;
  }
  result.nExtra = query.nMode;
  // Runs before the list's own result goes out, so the bindings reach the receiver ahead of the
  // trades that need them. It uses a result of its own and cannot change the code of this one.
  if (!read.stores.empty()) RequestStoresPosBind(self, JoinStores(read.stores), kFollowUpTag);
  cashsteps::Send(self, SDKMSG_GET_TRADE_LIST, result, &query, sizeof(query));
  if (result.nCode != 0) return;
  for (TradeInfo& trade : read.trades) cashsteps::Send(self, SDKMSG_GET_TRADE_LIST2, result, &trade, sizeof(trade));
  SdkResult closing{};
  // In the closing record nCode holds the mode and not an error: mode 3 ends with nCode 3 and the
  // text "3".
  closing.nCode = query.nMode;
  closing.nExtra = query.nKey;
  const std::string mode = std::to_string(query.nMode);
  // At most one byte less than the field is copied into the zeroed record, which keeps the text
  // terminated.
  std::memcpy(closing.achReserved, mode.data(), std::min(mode.size(), sizeof(closing.achReserved) - 1));
  if (query.nMode == kModeStorePages) {
    // Page numbers are read in this mode only, so the other modes close without a record.
    cashsteps::Send(self, SDKMSG_GET_TRADE_LIST3, closing, &read.page, sizeof(read.page));
  } else {
    cashsteps::Send(self, SDKMSG_GET_TRADE_LIST3, closing);
  }
}
