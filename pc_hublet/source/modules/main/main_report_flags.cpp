// The store-report flags: the stores the last report check flagged, kept
// in the data cache for the session under their own lock (never held while
// the client is told), so the store tree can mark a store without asking.
#include <cstdint>
#include <map>
#include <mutex>

#include "hublet/wm_hub_ids.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

int CMain::GetStoreReportFlag(int storeId) {
  std::lock_guard<std::mutex> guard(m_reportFlagLock);
  return CDataCache::GetInstance()->StoreReportFlags().count(storeId) != 0 ? 1 : 0;
}

int CMain::SetStoreReportFlag(int storeId, int on) {
  std::lock_guard<std::mutex> guard(m_reportFlagLock);
  std::map<int32_t, bool>& flags = CDataCache::GetInstance()->StoreReportFlags();
  if (on)
    flags[storeId] = true;
  else
    flags.erase(storeId);
  return 1;
}

int CMain::OnStoresHaveReportItem(void* data, void* extra) {
  if (!data) return 0;
  const int32_t storeId = *static_cast<const int32_t*>(data);
  if (storeId == 0) {
    // The end of the list.
    mainmodule::Notify(WM_HUB_STORES_HAVE_REPORT_RSP, 0, 0);
    return 0;
  }
  if (!SignedIn()) return 0;
  const bool flagged = extra && *static_cast<const uint8_t*>(extra) != 0;
  SetStoreReportFlag(storeId, flagged ? 1 : 0);
  return 0;
}
