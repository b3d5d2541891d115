// Cash overlay, cashier loss prevention and scan-code analytics: the
// paged lists (unusual cashiers, cashiers and trades, SKUs, the store
// ranking and analysis) and the statistics are kept in the data cache for
// the client to read after the notification; the scan-code answers are
// passed on unchanged.
#include <apigate/cash_overlay_api.h>
#include <apigate/scan_code_api.h>
#include <vexor/base/text.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "hublet/wm_hub_ids.h"
#include "modules/main/data_cache.h"
#include "modules/main/data_cache_support.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

namespace {

using mainmodule::AsParam;
using mainmodule::CodeOf;
using mainmodule::ResultOf;

CDataCache* Cache() { return CDataCache::GetInstance(); }

// Reduces an answer to its bare code for handlers whose message carries no result record.
uintptr_t CashCode(const void* data) { return static_cast<uintptr_t>(CodeOf(ResultOf(data))); }
// This is the nExtra field inside the result, not the extra argument of a handler.
// OnCashExceptListRsp narrows it back to int32_t to compare it with the request tag.
uintptr_t CashExtra(const void* data) {
  const SdkResult* result = ResultOf(data);
  return result ? static_cast<uintptr_t>(result->nExtra) : 0;
}
// A null answer counts as a failure, whatever code CodeOf gives for it.
bool CashSucceeded(const void* data) { return data && CodeOf(ResultOf(data)) == 0; }

// The paging of a successful list answer, kept as it came.
void KeepCashPaging(SdkCashPageInfo& paging, const void* data, const void* extra) {
  // After a failure the paging stays as it was, which is the empty value if the request method has
  // just reset it.
  if (CashSucceeded(data) && extra) paging = *static_cast<const SdkCashPageInfo*>(extra);
}

// The exception kind a case's trade-list query filters on: the decimal value
// of its type text (the text sent as "&type="), 0 when it is no number. The
// kind is not the trade's own type: a sale can be flagged as any kind.
int32_t CashierFilterOf(const SdkLossPreventParam& query) {
  const std::string text = vexbase::FieldText(query.achType);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "3" gives 3, while "3,4" gives 0 because strtol stops at the
  // comma and end does not reach the terminator.
  if (text.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

// Replaces the content of out with the cached list. The count is returned for a null out too, so a
// caller can ask for the size alone.
template <class Record>
int CopyCashList(const std::vector<Record>& list, std::vector<Record>* out) {
  if (out) *out = list;
  return static_cast<int>(list.size());
}

// The built-in abnormal trade types, when the service cannot name them.
// The names are the language keys; the client shows their texts.
struct CashBuiltInType {
  int32_t type;
  const char* key;
};
// The entries reach the client in this order, and position is not type: 7 stands sixth, ahead of
// 6. Look entries up by the type field.
constexpr CashBuiltInType kCashBuiltInTypes[] = {
    {1, "STRING_CASHP_VIP"},  {2, "STRING_CASHP_LARGE"}, {3, "STRING_CASHP_RELATE"}, {4, "STRING_CASHP_SALE"},
    {5, "STRING_CASHP_BACK"}, {7, "STRING_CASHP_PAY"},   {6, "STRING_CASHP_TRADE"},
};

}  // namespace

// Nothing is cached on this path, so a receiver has just these two parameters to work from.
void CMain::Forward(int msg, void* data, void* extra) { mainmodule::Notify(msg, AsParam(data), AsParam(extra)); }

// Starts the request whose answer, in OnStaticsisCashStoreRsp, fills what GetCashStatistics and
// GetCashStoreList read.
int CMain::StatisticsCashStores() { return Sdk_Statictis_Cash_Stores(); }

// Returns 0 in every case, so the result does not tell whether statistics have arrived yet.
int CMain::GetCashStatistics(SdkCashStatisticsInfo* out) {
  if (out) *out = Cache()->CashSummary();
  return 0;
}

int CMain::GetCashStoreList(int type, std::vector<int32_t>* out) {
  // A type without a list yields null here. Then out is left as it was, and the result is still 0.
  const std::vector<int32_t>* ids = Cache()->CashStoreIds(type);
  if (ids && out) *out = *ids;
  return 0;
}

int CMain::StatisticsCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) {
  return Sdk_Statictis_Cash_Overlay(storeIds, kind, startTime, dayCount);
}

int CMain::AnalysisCashOverlay(const char* storeIds, int kind, int startTime, int dayCount) {
  return Sdk_Analysis_Cash_Overlay(storeIds, kind, startTime, dayCount);
}

// Reads the setting last stored by OnGetCashOverlaySettingRsp; no request is sent from here.
int CMain::GetCashOverlaySetting(SdkCashOverlaySetting* out) {
  if (out) *out = Cache()->CashOverlay();
  return 0;
}

// Tag, paging and list are set up before the request goes out, because the handlers compare
// incoming items with the tag and add to this list. Items of an older request that still arrive
// then fail the comparison. A null query leaves the previous tag in force.
int CMain::GetCashExceptList(const SdkLossPreventParam* query, const char* storeIds) {
  CDataCache* cache = Cache();
  if (query) cache->CashExceptRequestTag() = query->nRequestTag;
  cache->CashExceptPaging() = {};
  cache->CashExceptItems().clear();
  return Sdk_Get_Cash_ExceptList(query, storeIds);
}

// The cashier list and its paging are shared with ViewTradeList, so whichever of the two is called
// last owns them. The filter is reset to 0 to undo the one a trade query may have left.
int CMain::GetCashHouseList(const SdkLossPreventParam* query, const char* storeIds) {
  CDataCache* cache = Cache();
  cache->SetCashierFilter(0);
  cache->CashierPaging() = {};
  cache->CashHouseItems().clear();
  return Sdk_Get_Cash_HouseList(query, storeIds);
}

int CMain::GetTradeInfo(const SdkTradeInfoParam* query) { return Sdk_Get_Trade_Info(query); }

// Meant to be read after WM_HUB_CASH_EXCEPT_LIST_RSP, when the paging and the items are in place.
// The result counts the records held, which is separate from the figures in the paging.
int CMain::GetCashExceptListData(SdkCashPageInfo* paging, std::vector<SdkCashExceptItem>* out) {
  if (paging) *paging = Cache()->CashExceptPaging();
  return CopyCashList(Cache()->CashExceptItems(), out);
}

// Serves the answers to GetCashHouseList and to ViewTradeList, since both fill the same list and
// paging.
int CMain::GetCashHouseListData(SdkCashPageInfo* paging, std::vector<SdkCashHouseItem>* out) {
  if (paging) *paging = Cache()->CashierPaging();
  return CopyCashList(Cache()->CashHouseItems(), out);
}

int CMain::MarkTradeCorrectAll(const char* exceptionIds) { return Sdk_Mark_Trade_CorrectAll(exceptionIds); }

int CMain::ViewTradeList(const SdkLossPreventParam* query) {
  CDataCache* cache = Cache();
  // The filter must match the query being sent, so it is set before the call. A type text of "2"
  // sets 2, and a null query sets 0.
  cache->SetCashierFilter(query ? CashierFilterOf(*query) : 0);
  cache->CashierPaging() = {};
  cache->CashHouseItems().clear();
  return Sdk_View_Trade_List(query);
}

// The list is emptied before the request, as the items are added one by one by OnGetCashSkuItem
// and would otherwise join those of the previous trade.
int CMain::GetCashSku(const char* tradeId, int tag) {
  Cache()->CashSkus().clear();
  return Sdk_Get_Cash_Sku(tradeId, tag);
}

// Returns the number of SKUs held, which is 0 between the request and the first item.
int CMain::GetCashSkuData(std::vector<SdkCashSkuItem>* out) { return CopyCashList(Cache()->CashSkus(), out); }

int CMain::FindCashUnusual(const char* tradeId) { return Sdk_Find_Cash_Unusual(tradeId); }

// Keeps nothing in the cache: OnOverviewCashRsp passes the answer straight on, so there is no
// getter to pair with it.
int CMain::OverviewCash(const SdkLossPreventParam* query, const char* storeIds) {
  return Sdk_OverviewCash(query, storeIds);
}

// The ranking has its own paging and list, apart from those of AnalyCashStore, although the
// records are of the same type. The two requests can therefore be open together without mixing.
int CMain::AnalyCashStoreRank(const SdkLossPreventParam* query, const char* storeIds) {
  Cache()->StoreRankingPaging() = {};
  Cache()->CashRankItems().clear();
  return Sdk_AnalyCash_StoreRank(query, storeIds);
}

int CMain::AnalyCashStore(const SdkLossPreventParam* query, const char* storeIds) {
  Cache()->StoreAnalysisPaging() = {};
  Cache()->CashStoreItems().clear();
  return Sdk_AnalyCash_Store(query, storeIds);
}

int CMain::GetCashStoreRankData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) {
  if (paging) *paging = Cache()->StoreRankingPaging();
  return CopyCashList(Cache()->CashRankItems(), out);
}

int CMain::GetCashStoreData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) {
  if (paging) *paging = Cache()->StoreAnalysisPaging();
  return CopyCashList(Cache()->CashStoreItems(), out);
}

// Loads the types on first use. While the list is empty the call returns 0 with an empty out and
// may start a request, so the caller has to ask again later; the two abnormal-list handlers send
// no notification when the types arrive.
int CMain::GetAbnormalList(std::vector<SdkCashAbnormalItem>* out) {
  if (out) out->clear();
  CDataCache* cache = Cache();
  if (cache->AbnormalTypes().empty()) {
    if (cache->AbnormalRequestAllowed() && !cache->AbnormalRequestInFlight()) {
      // The flag is set just when the request really started. If the call fails at once, the next
      // GetAbnormalList tries again instead of waiting for an answer that will not come.
      cache->AbnormalRequestInFlight() = Sdk_Get_AbnormalList() == 0;
    }
    return 0;
  }
  return CopyCashList(cache->AbnormalTypes(), out);
}

// The scan-code calls from here on touch no cache state, so unlike the paged cash lists they have
// nothing to reset before sending.
int CMain::ScanGetStoreStatistics(const char* storeIds, const char* startDate, const char* endDate) {
  return Sdk_Scan_Get_Store_Statistics(storeIds, startDate, endDate);
}

int CMain::ScanGetCommodityDetail(int storeId, const char* commodityId) {
  return Sdk_Scan_Get_Commodity_Detail(storeId, commodityId);
}

int CMain::ScanGetStatisticsHourly(const char* storeIds, const char* date) {
  return Sdk_Scan_Get_Statistics_Hourly(storeIds, date);
}

int CMain::ScanGetStatisticsDaily(const char* storeIds, const char* startDate, const char* endDate) {
  return Sdk_Scan_Get_Statistics_Daily(storeIds, startDate, endDate);
}

int CMain::ScanGetStatisticsExport(const char* storeIds, const char* startDate, const char* endDate) {
  return Sdk_Scan_Get_Statistics_Export(storeIds, startDate, endDate);
}

int CMain::ScanCodeDeviceSet(int deviceAutoId, int channelId, int setting) {
  return Sdk_ScanCode_Device_Set(deviceAutoId, channelId, setting);
}

int CMain::ScanCodeDeviceGet(int deviceAutoId, int channelId) { return Sdk_ScanCode_Device_Get(deviceAutoId, channelId); }

// Takes a cursor besides page and count, which ScanGetCommodityList2 does not. The event table
// sends the two answers out under different messages, so a receiver must listen for the one that
// fits its call.
int CMain::ScanGetCommodityList(int mode, int page, int count, int cursor, int storeId, const char* startTime,
                                const char* endTime, int sort) {
  return Sdk_Scan_Get_Commmodity_List(mode, page, count, cursor, storeId, startTime, endTime, sort);
}

int CMain::ScanGetCommodityList2(int mode, int page, int count, int storeId, const char* startTime,
                                 const char* endTime, int sort) {
  return Sdk_Scan_Get_Commmodity_List2(mode, page, count, storeId, startTime, endTime, sort);
}

int CMain::ScanCodeGetDeviceList(int storeId) { return Sdk_ScanCode_Get_Device_List(storeId); }

int CMain::DestroyScanCommodityInfo(int recordId, int tag) { return Sdk_Destroy_Scan_Commodity_Info(recordId, tag); }

// The first message parameter is the result itself here, whereas OnStaticsisCashStoreRsp sends the
// bare code. The handlers differ in this, so check the Notify line before decoding a message.
int CMain::OnStaticsisCashRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnStaticsisCashRsp] staticsis cash failed");
  mainmodule::Notify(WM_HUB_CASH_STATISTICS_RSP, AsParam(data), AsParam(extra));
  return 0;
}

int CMain::OnStaticsisCashStoreRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnStaticsisCashStoreRsp] staticsis cash failed");
  // The cache is updated before the notification below, so a client that reads on receiving it
  // finds the new figures. A failed answer leaves the previous summary and store lists in place.
  if (CashSucceeded(data) && extra) {
    CDataCache* cache = Cache();
    cache->CashSummary() = *static_cast<const SdkCashStatisticsInfo*>(extra);
    // Types 0 to 2 must have a list in the cache, as the pointers are used without a test.
    // Clearing first keeps ids of the earlier statistics from staying behind.
    for (int type = 0; type < 3; ++type) cache->CashStoreIds(type)->clear();
    Sdk_Get_Cash_Stores(cache->CashStoreIds(0), cache->CashStoreIds(1), cache->CashStoreIds(2));
  }
  mainmodule::Notify(WM_HUB_CASH_STORE_STATISTICS_RSP, CashCode(data), AsParam(extra));
  return 0;
}

int CMain::OnAnalysisCashRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnAnalysisCashRsp] Analysis cash failed");
  mainmodule::Notify(WM_HUB_CASH_ANALYSIS_RSP, CashCode(data), AsParam(extra));
  return 0;
}

// Sends no notification: the new setting shows at the next GetCashOverlaySetting. After a failure
// the earlier setting stays.
int CMain::OnGetCashOverlaySettingRsp(void* data, void* extra) {
  if (CashSucceeded(data) && extra) Cache()->CashOverlay() = *static_cast<const SdkCashOverlaySetting*>(extra);
  return 0;
}

// The paging of an older request is not taken: its tag is not the key of
// the list being filled.
int CMain::OnCashExceptListRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnCashExceptListRsp] get cash except list failed");
  if (static_cast<int32_t>(CashExtra(data)) == Cache()->CashExceptRequestTag())
    KeepCashPaging(Cache()->CashExceptPaging(), data, extra);
  // Sent for an outdated answer as well, with the result's nExtra as second parameter. With 8 as
  // the current tag, an answer tagged 7 leaves the paging alone but still reaches the client,
  // which can compare the tag.
  mainmodule::Notify(WM_HUB_CASH_EXCEPT_LIST_RSP, CashCode(data), CashExtra(data));
  return 0;
}

int CMain::OnGetCashExceptListItem(void* data, void* extra) {
  if (!data || !extra) return 0;
  // Here extra points to the tag of the request the item belongs to. An item tagged 7 is dropped
  // once the current tag is 8, so the list does not mix two queries.
  if (*static_cast<const int32_t*>(extra) != Cache()->CashExceptRequestTag()) return 0;
  Cache()->AddCashExceptItem(static_cast<const SdkCashExceptItem*>(data));
  return 0;
}

int CMain::OnCashHouseListRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnCashHouseListRsp] get cash house list failed");
  // The paging is stored before the notification, because the client fetches it with
  // GetCashHouseListData on receiving the message.
  KeepCashPaging(Cache()->CashierPaging(), data, extra);
  mainmodule::Notify(WM_HUB_CASH_HOUSE_LIST_RSP, CashCode(data), AsParam(extra));
  return 0;
}

// Adds to the list that GetCashHouseList and ViewTradeList empty before sending. The filter they
// set is in the cache by the time items arrive.
int CMain::OnGetCashHouseListItem(void* data, void*) {
  Cache()->AddCashHouseItem(static_cast<const SdkCashHouseItem*>(data));
  return 0;
}

int CMain::OnCashInfoRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnCashInfoRsp] get cash info failed");
  mainmodule::Notify(WM_HUB_CASH_INFO_RSP, AsParam(data), AsParam(extra));
  return 0;
}

int CMain::OnMarkCashCorrectRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnMarkCashCorrectRsp] get cash info failed");
  mainmodule::Notify(WM_HUB_MARK_CASH_CORRECT_RSP, CashCode(data), AsParam(extra));
  return 0;
}

// The paging goes to the slot shared with the cashier list, so the client reads this answer
// through GetCashHouseListData too. The message carries the result and 0, not extra.
int CMain::OnViewCashListRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE_CODE(ResultOf(data), "[OnViewCashListRsp] get cash house list failed");
  KeepCashPaging(Cache()->CashierPaging(), data, extra);
  mainmodule::Notify(WM_HUB_VIEW_CASH_LIST_RSP, AsParam(data), 0);
  return 0;
}

// The SKUs themselves are not in the message; the client takes them from GetCashSkuData.
int CMain::OnGetCashSkuRsp(void* data, void*) {
  MAIN_LOG_FAILURE_CODE(ResultOf(data), "[OnGetCashSkuRsp] get cash sku failed");
  mainmodule::Notify(WM_HUB_CASH_SKU_RSP, AsParam(data), 0);
  return 0;
}

int CMain::OnGetCashSkuItem(void* data, void*) {
  Cache()->AddCashSku(static_cast<const SdkCashSkuItem*>(data));
  return 0;
}

// The message holds extra as its first parameter and no result code, so a receiver has to judge
// the outcome from extra alone.
int CMain::OnFindCashUnusualRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE_CODE(ResultOf(data), "[OnFindCashUnusualRsp] failed");
  mainmodule::Notify(WM_HUB_FIND_CASH_UNUSUAL_RSP, AsParam(extra), 0);
  return 0;
}

int CMain::OnOverviewCashRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE_CODE(ResultOf(data), "[OnOverviewCashRsp] failed");
  mainmodule::Notify(WM_HUB_OVERVIEW_CASH_RSP, AsParam(extra), 0);
  return 0;
}

// The second parameter is the nExtra value of the result, while OnAnalyseCashStoreRsp sends the
// extra pointer in that place. The two messages cannot share one decoder.
int CMain::OnAnalyseCashRankStoreRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnAnalyseCashRankStoreRsp] failed");
  KeepCashPaging(Cache()->StoreRankingPaging(), data, extra);
  mainmodule::Notify(WM_HUB_CASH_STORE_RANK_RSP, CashCode(data), CashExtra(data));
  return 0;
}

// Fills the ranking list; OnAnalyCashStoreItem takes the same record type but fills the analysis
// list.
int CMain::OnAnalyCashStoreRankItem(void* data, void*) {
  Cache()->AddCashStoreRankItem(static_cast<const SdkCashStoreAnalysisItem*>(data));
  return 0;
}

int CMain::OnAnalyseCashStoreRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnAnalyseCashStoreRsp] failed");
  KeepCashPaging(Cache()->StoreAnalysisPaging(), data, extra);
  mainmodule::Notify(WM_HUB_CASH_STORE_ANALYSE_RSP, CashCode(data), AsParam(extra));
  return 0;
}

int CMain::OnAnalyCashStoreItem(void* data, void*) {
  Cache()->AddCashStoreItem(static_cast<const SdkCashStoreAnalysisItem*>(data));
  return 0;
}

// A failed answer gives the built-in types and stops further requests for
// this account.
int CMain::OnGetAbnormalListRsp(void* data, void*) {
  CDataCache* cache = Cache();
  // Reset before the early return, so that it happens on success and failure alike. Left set, it
  // would keep GetAbnormalList from ever asking again while the list is empty.
  cache->AbnormalRequestInFlight() = false;
  // On success nothing is stored here, since the types come through OnGetAbnormalListItem. If none
  // came, the list stays empty and the next GetAbnormalList sends a new request.
  if (CodeOf(ResultOf(data)) == 0 && data) return 0;
  // Drops types that arrived before the failure, so the built-in ones do not stand beside a
  // partial list.
  cache->AbnormalTypes().clear();
  cache->AbnormalRequestAllowed() = false;
  for (const CashBuiltInType& builtIn : kCashBuiltInTypes) {
    SdkCashAbnormalItem item{};
    item.nAbnormalType = builtIn.type;
    vexbase::CopyToField(builtIn.key, item.achTypeName, sizeof(item.achTypeName));
    cache->AbnormalTypes().push_back(item);
  }
  MAIN_LOG_FAILURE(ResultOf(data), "[OnPosAbnormalListRsp] failed");
  return 0;
}

// Kept once per type: two requests asked before the first answer do not
// list a type twice.
int CMain::OnGetAbnormalListItem(void* data, void*) {
  if (!data) return 0;
  // A repeated type is overwritten in place: it takes the newer name and keeps its position in the
  // list.
  datacache::Upsert(Cache()->AbnormalTypes(), *static_cast<const SdkCashAbnormalItem*>(data),
                    [](const SdkCashAbnormalItem& a, const SdkCashAbnormalItem& b) {
                      return a.nAbnormalType == b.nAbnormalType;
                    });
  return 0;
}
