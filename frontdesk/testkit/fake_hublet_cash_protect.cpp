// The loss-prevention part of the fake business layer.
#include <string>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

// The count comes from the held list, not from out, so a caller passing null still learns the
// size.
int FakeMain::GetAbnormalList(std::vector<SdkCashAbnormalItem>* out) {
  fakehub::RecordCall("HubletMain.GetAbnormalList");
  if (out) *out = abnormalKinds;
  return static_cast<int>(abnormalKinds.size());
}

// Null ids are kept as an empty text, so each call leaves one entry and the entries stay in call
// order.
int FakeMain::MarkTradeCorrectAll(const char* exceptionIds) {
  fakehub::RecordCall("HubletMain.MarkTradeCorrectAll");
  markedVerdicts.emplace_back(exceptionIds ? exceptionIds : "");
  return 0;
}

int FakeMain::GetWidgetStoreList(const char* widgetId) {
  fakehub::RecordCall("HubletMain.GetWidgetStoreList");
  widgetStoreRequests.emplace_back(widgetId ? widgetId : "");
  return 0;
}

// The group ids go to a and the store ids to b, but the returned count covers the store ids alone.
int FakeMain::GetStoreIdLists(std::vector<int>* a, std::vector<int>* b) {
  fakehub::RecordCall("HubletMain.GetStoreIdLists");
  if (a) *a = widgetGroupIds;
  if (b) *b = widgetStoreIds;
  return static_cast<int>(widgetStoreIds.size());
}

// Keeps a copy of the query paired with its store ids. A null query becomes a zero-initialised
// one, so the number of entries still equals the number of calls.
int FakeMain::GetCashExceptList(const SdkLossPreventParam* query, const char* storeIds) {
  fakehub::RecordCall("HubletMain.GetCashExceptList");
  exceptQueries.emplace_back(query ? *query : SdkLossPreventParam{}, storeIds ? storeIds : "");
  return 0;
}

// The answer is whatever the paging and entry fields hold; the query kept by GetCashExceptList
// does not filter it. The result counts the entries, whatever totals the paging states.
int FakeMain::GetCashExceptListData(SdkCashPageInfo* paging, std::vector<SdkCashExceptItem>* out) {
  fakehub::RecordCall("HubletMain.GetCashExceptListData");
  if (paging) *paging = exceptPaging;
  if (out) *out = exceptEntries;
  return static_cast<int>(exceptEntries.size());
}

int FakeMain::GetCashHouseList(const SdkLossPreventParam* query, const char* storeIds) {
  fakehub::RecordCall("HubletMain.GetCashHouseList");
  houseQueries.emplace_back(query ? *query : SdkLossPreventParam{}, storeIds ? storeIds : "");
  return 0;
}

// Works as GetCashExceptListData does, from the house fields, so the two lists can be set up
// independently.
int FakeMain::GetCashHouseListData(SdkCashPageInfo* paging, std::vector<SdkCashHouseItem>* out) {
  fakehub::RecordCall("HubletMain.GetCashHouseListData");
  if (paging) *paging = housePaging;
  if (out) *out = houseEntries;
  return static_cast<int>(houseEntries.size());
}

// Valid types run from 0 to 8. Type 9 or -1 gives 0, which a caller cannot tell from a stored 0.
int FakeConfig::GetCashCheckOption(int type) { return type >= 0 && type < 9 ? cashCheck[type] : 0; }

// An out-of-range type is still recorded as a call, but stores nothing.
void FakeConfig::SetCashCheckOption(int type, int value) {
  fakehub::RecordCall("HubletCfg.SetCashCheckOption");
  if (type >= 0 && type < 9) cashCheck[type] = value;
}

namespace {

// The three analysis requests share one list, so the label tells them apart and their order
// relative to each other is kept.
void RecordAnalysisQuery(FakeMain& main, const char* what, const SdkLossPreventParam* query) {
  main.analysisQueries.emplace_back(what, query ? *query : SdkLossPreventParam{});
}

}  // namespace

// The store ids are dropped here and in the two analysis requests below; only the query can be
// checked afterwards.
int FakeMain::OverviewCash(const SdkLossPreventParam* query, const char*) {
  fakehub::RecordCall("HubletMain.OverviewCash");
  RecordAnalysisQuery(*this, "overview", query);
  return 0;
}

int FakeMain::AnalyCashStoreRank(const SdkLossPreventParam* query, const char*) {
  fakehub::RecordCall("HubletMain.AnalyCashStoreRank");
  RecordAnalysisQuery(*this, "rank", query);
  return 0;
}

int FakeMain::AnalyCashStore(const SdkLossPreventParam* query, const char*) {
  fakehub::RecordCall("HubletMain.AnalyCashStore");
  RecordAnalysisQuery(*this, "stores", query);
  return 0;
}

int FakeMain::GetCashStoreRankData(SdkCashPageInfo* paging, std::vector<SdkCashStoreAnalysisItem>* out) {
  fakehub::RecordCall("HubletMain.GetCashStoreRankData");
  if (paging) *paging = rankPaging;
  if (out) *out = rankStores;
  return static_cast<int>(rankStores.size());
}

int FakeMain::GetTradeInfo(const SdkTradeInfoParam* query) {
  fakehub::RecordCall("HubletMain.GetTradeInfo");
  tradeInfoQueries.push_back(query ? *query : SdkTradeInfoParam{});
  return 0;
}

int FakeMain::ViewTradeList(const SdkLossPreventParam* query) {
  fakehub::RecordCall("HubletMain.ViewTradeList");
  viewTradeQueries.push_back(query ? *query : SdkLossPreventParam{});
  return 0;
}

// Trade id and tag are joined into one text: "T1" with tag 3 gives "T1 3", and a null id gives "
// 3".
int FakeMain::GetCashSku(const char* tradeId, int tag) {
  fakehub::RecordCall("HubletMain.GetCashSku");
  skuRequests.push_back(std::string(tradeId ? tradeId : "") + " " + std::to_string(tag));
  return 0;
}

int FakeMain::GetCashSkuData(std::vector<SdkCashSkuItem>* out) {
  fakehub::RecordCall("HubletMain.GetCashSkuData");
  if (out) *out = cashSkus;
  return static_cast<int>(cashSkus.size());
}

int FakeMain::FindCashUnusual(const char* tradeId) {
  fakehub::RecordCall("HubletMain.FindCashUnusual");
  unusualChecks.emplace_back(tradeId ? tradeId : "");
  return 0;
}

// A null clip counts as a call but adds no entry, so cloudClips can be shorter than the number of
// calls.
int FakeQzSdk::GetCloudSignedUrl(GB28181Session* clip) {
  fakehub::RecordCall("HubletQzSdk.GetCloudSignedUrl");
  if (clip) cloudClips.push_back(*clip);
  return 0;
}
