// Loss-prevention analyses on the standard service: the SKU lines of a
// receipt (1958), whether a receipt is abnormal (1959), the overview of a
// set of stores (1960), the store ranking (1961) and the store analysis
// (1962), and the abnormal-trade types (1963).
#include <cstring>
#include <string>
#include <vector>

#include "apigate/cash_overlay_api.h"
#include "requests/cash_overlay/cash_commands.h"
#include "requests/cash_overlay/cash_steps.h"
#include "requests/cash_overlay/loss_query.h"
#include "requests/web_request.h"

namespace cashanalysis {

using cashsteps::ArrayOrEmpty;
using cashsteps::Has;
using cashsteps::Send;
using cashsteps::SendItem;

WebCall AnalysisGet(const char* tag, const char* path, const void* tradeId) {
  RequestUrl url(kServiceStandard, path);
  url.Standard(1);
  // Without a trade id the key is left out, which is how the abnormal-type list uses this
  // function.
  if (tradeId != nullptr) url.Key("trade_id", static_cast<const char*>(tradeId));
  WebCall call = WebCall::Get(tag, url.Text());
  call.logLimit = 2000;
  call.failureLine = SendFailureLine::SendFailed;
  return call;
}

// Sends the call and reads the envelope into `result`; `read` is given
// "data" of an accepted answer. False when nothing could be sent.
bool Exchange(const WebCall& call, const char* parserTag, bool copyMessage, SdkResult& result,
              const std::function<void(const Json::Value& data)>& read) {
  std::string answer;
  // False is returned for this case alone. A refused or unreadable answer still gives true, so
  // callers must test result.nCode before using what `read` collected.
  if (!SendOrMarkFailure(call, answer, result)) return false;
  const bool readable = cashsteps::Guarded(parserTag, "parse exception", [&] {
    Json::Value root;
    // `root` lives only inside this lambda, so `read` has to copy what it needs and must not keep
    // references to "data". It may also change the result's code to reject the content.
    if (cashsteps::ReadCashAnswer(parserTag, answer, result, root, copyMessage).ok()) read(Member(root, "data"));
  });
  // Replaces whatever code was set before the reading broke off. By then `read` may have filled
  // part of its output, which is why the handlers drop their data when the code is not 0.
  if (!readable) result.nCode = kSdkCodeUnparsableAnswer;
  return true;
}

void ReadRates(const Json::Value& list, SdkCashUnusualRate (&rates)[kCashUnusualRates]) {
  // The target is a fixed array, so the count is held to kCashUnusualRates and further elements
  // are ignored. With fewer elements the remaining slots keep the caller's zeros.
  const Json::ArrayIndex count = cashsteps::BoundedSize(list, kCashUnusualRates);
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    const Json::Value& element = list[i];
    SdkCashUnusualRate& rate = rates[i];
    rate.nType = TextNumber(Member(element, "type"));
    CopyJsonText(Member(element, "name"), rate.achName);
    rate.nCount = TextNumber(Member(element, "cnt"));
    CopyJsonText(Member(element, "rate"), rate.achRate);
  }
}

std::string StoreRangeBody(const SdkLossPreventParam& query, const void* storeIds, bool paged, bool ordered) {
  FormBody body(true);
  lossquery::AddDateRange(body, query);
  // `ordered` counts only together with `paged`. The overview passes false for both; the ranking
  // passes true for both but still sends "order" only when the query's bOrder is set. A page or
  // page size of 0 is left out.
  if (paged) {
    if (query.nPage != 0) body.Key("page", query.nPage);
    if (query.nPageSize != 0) body.Key("page_size", query.nPageSize);
    if (ordered && query.bOrder != 0) body.RawKey("order", "1");
  }
  if (storeIds != nullptr) body.Key("store_ids", static_cast<const char*>(storeIds));
  return body.Text();
}

SdkCashStoreAnalysisItem ReadStoreItem(const Json::Value& element) {
  // Zeroed first, so rate slots the answer does not fill stay 0.
  SdkCashStoreAnalysisItem item{};
  item.nStoreId = TextNumber(Member(element, "store_id"));
  item.nUnusualCount = TextNumber(Member(element, "unusual_cnt"));
  item.nUnusualTradeCount = TextNumber(Member(element, "unusual_trade_cnt"));
  ReadRates(Member(element, "unusual_list"), item.stRates);
  return item;
}

// The ranking (ordered, the request tag handed back) and the store
// analysis share one road.
void RunStoreAnalysis(CCashOverlayInterface& self, void* param1, void* param2, bool ranking) {
  const SdkLossPreventParam query = lossquery::QueryOf(param1);
  const char* tag = ranking ? "[OnAnalyseCashStoreRankReq]" : "[OnAnalyseCashStoreReq]";
  const char* path = ranking ? "/pos/loss_prevent/analyse/store_rank" : "/pos/loss_prevent/analyse/store";
  const char* parser = ranking ? "[ParseAnalyseCashRankStoreResponse]" : "[ParseAnalyseCashStoreResponse]";
  const WebCall call = lossquery::ListPost(tag, path, StoreRangeBody(query, param2, true, ranking));
  std::vector<SdkCashStoreAnalysisItem> items;
  // The lambda collects the items while the list is read; nothing is sent until the final code is
  // known.
  lossquery::ListAnswer page = lossquery::RunList(call, parser, query, "total", true, [&](const Json::Value& list) {
    for (const Json::Value& element : list) items.push_back(ReadStoreItem(element));
  });
  // The ranking returns the caller's request tag so that its result can be matched to the request;
  // the plain store analysis reports 0.
  page.result.nExtra = ranking ? query.nRequestTag : 0;
  if (page.result.nCode == 0) {
    const int itemId = ranking ? SDKMSG_ANALY_CASH_STORE_RANK_ITEM : SDKMSG_ANALY_CASH_STORE_ITEM;
    for (SdkCashStoreAnalysisItem& item : items) SendItem(self, itemId, item);
  }
  // The page block depends on whether the request was sent and not on its code, so a refused
  // answer still carries one, while a failed transfer has none.
  Send(self, ranking ? SDKMSG_ANALY_CASH_STORE_RANK : SDKMSG_ANALY_CASH_STORE, page.result,
       page.sent ? &page.page : nullptr, sizeof(page.page));
}

}  // namespace cashanalysis

void OnGetCashSkuReq(CCashOverlayInterface& self, void* param1, void* param2) {
  using namespace cashanalysis;
  // The second block is an int32 tag that is not sent to the service; it comes back in nExtra of
  // the closing result, on failures too.
  const int32_t tag = param2 != nullptr ? *static_cast<const int32_t*>(param2) : 0;
  SdkResult result{};
  std::vector<SdkCashSkuItem> items;
  // The return value can be ignored because a failed transfer leaves a code other than 0, which
  // the check below catches. The false argument keeps the service's message out of the result.
  Exchange(AnalysisGet("[OnGetCashSkuReq]", "/pos/loss_prevent/sku", param1), "[ParseGetCashSkuResponse]", false,
           result, [&](const Json::Value& data) {
             if (data.isNull()) {
               // `result` is the same object Exchange works on, so this turns an accepted answer
               // into a failure. An empty array, by contrast, is a success without items.
               result.nCode = kSdkCodeUnknownServiceCode;
               return;
             }
             for (const Json::Value& element : ArrayOrEmpty(data)) {
               SdkCashSkuItem item{};
               CopyJsonText(Member(element, "sku"), item.achSku);
               CopyJsonText(Member(element, "commodity_title"), item.achCommodityTitle);
               items.push_back(item);
             }
           });
  if (result.nCode == 0) {
    for (SdkCashSkuItem& item : items) SendItem(self, SDKMSG_GET_CASH_SKU_ITEM, item);
  }
  result.nExtra = tag;
  Send(self, SDKMSG_GET_CASH_SKU, result);
}

void OnFindCashUnusualReq(CCashOverlayInterface& self, void* param1, void*) {
  using namespace cashanalysis;
  SdkResult result{};
  SdkCashUnusualInfo info{};
  WebCall call = AnalysisGet("[OnFindCashUnusualReq]", "/pos/loss_prevent/find_unusual", param1);
  call.logLimit = 0;
  const bool sent = Exchange(call, "[ParseFindCashUnusualResponse]", true, result, [&](const Json::Value& data) {
    for (const Json::Value& element : ArrayOrEmpty(data)) {
      // The first element marked unusual wins: with flags 0, 1, 1 and event ids 7, 8, 9 the
      // handler reports event 8. Without a match the info stays zeroed and the code stays 0.
      if (TextNumber(Member(element, "is_unusual")) != 1) continue;
      info.nStatus = TextNumber(Member(element, "status"));
      info.nEventId = TextNumber(Member(element, "event_id"));
      break;
    }
  });
  // A reading that broke off could have set the status without the event id; resetting avoids
  // reporting half an entry.
  if (result.nCode != 0) info = SdkCashUnusualInfo{};
  Send(self, SDKMSG_FIND_CASH_UNUSUAL, result, sent ? &info : nullptr, sizeof(info));
}

void OnOverviewCashReq(CCashOverlayInterface& self, void* param1, void* param2) {
  using namespace cashanalysis;
  const SdkLossPreventParam query = lossquery::QueryOf(param1);
  const WebCall call = lossquery::ListPost("[OnOverviewCashReq]", "/pos/loss_prevent/analyse/overview",
                                           StoreRangeBody(query, param2, false, false));
  SdkResult result{};
  SdkCashOverviewInfo info{};
  const bool sent = Exchange(call, "[ParseOverviewCashResponse]", true, result, [&](const Json::Value& data) {
    // No "data" is a success with all counters at 0, unlike the SKU list, where it is an error.
    if (data.isNull()) return;
    info.nTotalOrderCount = TextNumber(Member(data, "total_order_cnt"));
    info.nTotalUnusualCount = TextNumber(Member(data, "total_unusual_cnt"));
    info.nTotalUnusualTradeCount = TextNumber(Member(data, "total_unusual_trade_cnt"));
    info.nUnusualTradeCount = TextNumber(Member(data, "unusual_trade_cnt"));
    info.nAiUnusualTradeCount = TextNumber(Member(data, "ai_unusual_trade_cnt"));
    info.nAiCheckCount = TextNumber(Member(data, "ai_check_cnt"));
    ReadRates(Member(data, "unusual_rate_list"), info.stRates);
  });
  // Drops counters read before a failure, so a result with an error code comes with zeros and not
  // with a partial overview.
  if (result.nCode != 0) info = SdkCashOverviewInfo{};
  Send(self, SDKMSG_OVERVIEW_CASH, result, sent ? &info : nullptr, sizeof(info));
}

void OnAnalyseCashStoreRankReq(CCashOverlayInterface& self, void* param1, void* param2) {
  cashanalysis::RunStoreAnalysis(self, param1, param2, true);
}

void OnAnalyseCashStoreReq(CCashOverlayInterface& self, void* param1, void* param2) {
  cashanalysis::RunStoreAnalysis(self, param1, param2, false);
}

void OnPosAbnormalListReq(CCashOverlayInterface& self, void*, void*) {
  using namespace cashanalysis;
  SdkResult result{};
  std::vector<SdkCashAbnormalItem> items;
  Exchange(AnalysisGet("[OnPosAbnormalListReq]", "/pos/abnormal/list", nullptr), "[ParsePosAbnormalListResponse]",
           true, result, [&](const Json::Value& data) {
             // Stricter than the SKU list: an empty array is rejected too, so a closing code of 0
             // means at least one type was sent.
             if (!data.isArray() || data.empty()) {
               result.nCode = kSdkCodeUnknownServiceCode;
               return;
             }
             for (const Json::Value& element : data) {
               SdkCashAbnormalItem item{};
               item.nAbnormalType = TextNumber(Member(element, "abnormal_type"));
               CopyJsonText(Member(element, "type_name"), item.achTypeName);
               items.push_back(item);
             }
           });
  // Items may have been collected before the reading failed; this check keeps such a partial list
  // from going out, and the closing result is then sent alone.
  if (result.nCode == 0) {
    for (SdkCashAbnormalItem& item : items) SendItem(self, SDKMSG_GET_ABNORMAL_LIST_ITEM, item);
  }
  Send(self, SDKMSG_GET_ABNORMAL_LIST, result);
}
