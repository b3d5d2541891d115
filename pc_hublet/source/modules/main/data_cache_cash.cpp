/*
 * Keeps the cash-protect lists together with the filter and request flags that go with them. Rows
 * of an answer enter through the Add methods, which upsert them using the Same... predicates as
 * the definition of one row, and the Get methods copy whole lists out. AddCashHouseItem also
 * consults the cashier filter, so the filter has to be set before the rows it should apply to
 * arrive.
 */
#include <vexor/base/text.h>

#include <algorithm>

#include "modules/main/data_cache.h"
#include "modules/main/data_cache_support.h"

using datacache::Upsert;

namespace {

// Both fields must match: one trade reported under types 1 and 2 makes two entries, while a second
// report under type 1 replaces the first.
bool SameUnusualCashier(const SdkCashExceptItem& a, const SdkCashExceptItem& b) {
  return vexbase::FieldText(a.stHead.achTradeId) == vexbase::FieldText(b.stHead.achTradeId) &&
         a.stHead.nType == b.stHead.nType;
}

// A cashier row is one trade under one exception kind, as an unusual-cashier
// entry is; the kind is also what a case's trade list filters on.
bool SameCashierTrade(const SdkCashHouseItem& a, const SdkCashHouseItem& b) {
  return vexbase::FieldText(a.stHead.achTradeId) == vexbase::FieldText(b.stHead.achTradeId) &&
         a.stHead.nType == b.stHead.nType;
}

// Serves both the analysis and the ranking list. They are separate vectors, so a store can have a
// row in each.
bool SameAnalysedStore(const SdkCashStoreAnalysisItem& a, const SdkCashStoreAnalysisItem& b) {
  return a.nStoreId == b.nStoreId;
}

}  // namespace

void CDataCache::ClearCash() {
  m_cashSummary = {};
  m_cashOverlay = {};
  // Only the contents go; the three vectors stay in place, so a pointer from CashStoreIds still
  // points to its list.
  for (auto& list : m_cashStoreIds) list.clear();
  m_cashierPaging = {};
  m_cashExceptPaging = {};
  m_cashExcept.clear();
  m_cashExceptTag = 0;
  m_cashHouse.clear();
  m_cashierFilter = 0;
  m_analysisPaging = {};
  m_cashStores.clear();
  m_rankingPaging = {};
  m_cashRanking.clear();
  m_cashSkus.clear();
  // The reset is used instead of a bare clear because the allowed flag has to return to true.
  ResetAbnormalTypes();
}

std::vector<int32_t>* CDataCache::CashStoreIds(int type) {
  return type >= 0 && type < 3 ? &m_cashStoreIds[type] : nullptr;
}

void CDataCache::ResetAbnormalTypes() {
  m_abnormalTypes.clear();
  m_abnormalRequestAllowed = true;
  // A mark left set would hold back the next request, as pages do not post while one is on its
  // way.
  m_abnormalRequestInFlight = false;
}

void CDataCache::AddCashExceptItem(const SdkCashExceptItem* item) {
  if (item) Upsert(m_cashExcept, *item, SameUnusualCashier);
}

void CDataCache::AddCashHouseItem(const SdkCashHouseItem* item) {
  if (!item) return;
  // With filter 3, rows of type 3 and of type 0 pass and a row of type 5 is dropped; filter 0 lets
  // each row through. Rows already stored are not checked again when the filter changes.
  if (m_cashierFilter != 0 && item->stHead.nType != 0 && item->stHead.nType != m_cashierFilter) return;
  Upsert(m_cashHouse, *item, SameCashierTrade);
}

void CDataCache::GetCashHouseList(std::vector<SdkCashHouseItem>* out) const {
  if (out) *out = m_cashHouse;
}

void CDataCache::AddCashStoreItem(const SdkCashStoreAnalysisItem* item) {
  if (item) Upsert(m_cashStores, *item, SameAnalysedStore);
}

void CDataCache::GetCashStoreList(std::vector<SdkCashStoreAnalysisItem>* out) const {
  if (out) *out = m_cashStores;
}

void CDataCache::AddCashStoreRankItem(const SdkCashStoreAnalysisItem* item) {
  if (item) Upsert(m_cashRanking, *item, SameAnalysedStore);
}

void CDataCache::GetCashStoreRankList(std::vector<SdkCashStoreAnalysisItem>* out) const {
  if (out) *out = m_cashRanking;
}

void CDataCache::GetCashSkuList(std::vector<SdkCashSkuItem>* out) const {
  if (out) *out = m_cashSkus;
}
