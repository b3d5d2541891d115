#include "modules/main/data_cache.h"

#include <algorithm>

#include "modules/main/data_cache_support.h"

using datacache::FindFirst;
using datacache::Upsert;

namespace {

template <class Record>
bool SameTrade(const Record& a, const Record& b) {
  return vexbase::FieldText(a.tradeId) == vexbase::FieldText(b.tradeId) && a.filterType == b.filterType;
}

bool SameStore(const CashStoreItem& a, const CashStoreItem& b) { return a.storeId == b.storeId; }

}  // namespace

void CDataCache::ClearCash() {
  std::fill(std::begin(m_cashSummary), std::end(m_cashSummary), 0);
  m_cashOverlay = CashOverlaySetting{};
  for (auto& list : m_cashTyped) list.clear();
  std::fill(std::begin(m_cashierPaging), std::end(m_cashierPaging), 0);
  m_cashExcept.clear();
  m_cashExceptTag = 0;
  m_cashHouse.clear();
  m_cashierFilter = 0;
  std::fill(std::begin(m_analysisPaging), std::end(m_analysisPaging), 0);
  m_cashStores.clear();
  std::fill(std::begin(m_rankingPaging), std::end(m_rankingPaging), 0);
  m_cashRanking.clear();
  m_cashSkus.clear();
  ResetAbnormalPaging();
}

std::vector<CashTypeEntry>* CDataCache::CashTypedList(int type) {
  return type >= 0 && type < 3 ? &m_cashTyped[type] : nullptr;
}

void CDataCache::ResetAbnormalPaging() {
  m_abnormalTypes.clear();
  m_abnormalCounter = 0;
}

void CDataCache::AddCashExceptItem(const CashExceptItem* item) {
  if (item) Upsert(m_cashExcept, *item, SameTrade<CashExceptItem>);
}

void CDataCache::AddCashHouseItem(const CashHouseItem* item) {
  if (!item) return;
  if (m_cashierFilter != 0 && item->filterType != 0 && item->filterType != m_cashierFilter) return;
  Upsert(m_cashHouse, *item, SameTrade<CashHouseItem>);
}

void CDataCache::GetCashHouseList(std::vector<CashHouseItem>* out) const {
  if (out) *out = m_cashHouse;
}

void CDataCache::AddCashStoreItem(const CashStoreItem* item) {
  if (item) Upsert(m_cashStores, *item, SameStore);
}

void CDataCache::GetCashStoreList(std::vector<CashStoreItem>* out) const {
  if (out) *out = m_cashStores;
}

void CDataCache::AddCashStoreRankItem(const CashStoreItem* item) {
  if (item) Upsert(m_cashRanking, *item, SameStore);
}

void CDataCache::GetCashStoreRankList(std::vector<CashStoreItem>* out) const {
  if (out) *out = m_cashRanking;
}

void CDataCache::GetCashSkuList(std::vector<CashSku>* out) const {
  if (out) *out = m_cashSkus;
}
