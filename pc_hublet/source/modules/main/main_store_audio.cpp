// In-store listening: the audio recordings of a query key (a repeated query
// inside five minutes is answered from the cache inside the call) and the
// bindings of a store's cameras to audio devices (a key above 2 is asked at
// most once a minute). The entries live in the data cache; the listening
// lock is held for the cache step only, never while a request is sent or
// the client is told.
#include <apigate/apigate.h>
#include <apigate/sdk_result.h>
#include <apigate/tymbr_api.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "hublet/wm_hub_ids.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

namespace {

using mainmodule::AsParam;
using mainmodule::CodeOf;
using mainmodule::ResultOf;

CDataCache* ListenCache() { return CDataCache::GetInstance(); }

// Keys up to this one are asked every time; the minute rule is for the
// keys above it.
constexpr int kListenUnthrottledKey = 2;

int ListenStoreIdOf(const char* storeIdText) {
  const long value = std::strtol(storeIdText, nullptr, 10);
  return value > 0 && value <= INT32_MAX ? static_cast<int>(value) : 0;
}

}  // namespace

int CMain::FindTymbrAudio(const char* queryKey, const char* audioId, SdkTymbrAudioItem* out) {
  std::lock_guard<std::mutex> guard(m_listenLock);
  return ListenCache()->FindTymbrAudio(queryKey, audioId, out);
}

void CMain::GetTymbrBindData(int storeId, std::vector<SdkTymbrBindItem>* out) {
  std::lock_guard<std::mutex> guard(m_listenLock);
  ListenCache()->GetTymbrBinds(storeId, out);
}

int CMain::GetTymbrAudioData(const char* queryKey, uint32_t from, uint32_t to,
                             std::vector<SdkTymbrAudioItem>* out) {
  std::lock_guard<std::mutex> guard(m_listenLock);
  // Times up to 2038 compare alike signed or unsigned.
  return ListenCache()->GetTymbrAudios(queryKey, static_cast<int>(from), static_cast<int>(to), out);
}

int CMain::TymbrAudioList(const SdkTymbrAudioListParam* query) {
  if (!query) return -1;
  bool ask = false;
  {
    std::lock_guard<std::mutex> guard(m_listenLock);
    ask = ListenCache()->CheckTymbrQuery(query) == 1;
  }
  if (ask) return Sdk_Tymbr_AudioList(query);
  mainmodule::Notify(WM_HUB_TYMBR_AUDIO_LIST_RSP, 0, AsParam(query));
  return 0;
}

void CMain::RemoveTymbrAudio(const char* queryKey) {
  std::lock_guard<std::mutex> guard(m_listenLock);
  ListenCache()->RemoveTymbrAudio(queryKey);
}

int CMain::TymbrBindList(const char* storeId, int key) {
  if (!storeId || key == 0) return 0;
  {
    std::lock_guard<std::mutex> guard(m_listenLock);
    CDataCache* cache = ListenCache();
    if (key > kListenUnthrottledKey && !cache->CanQueryTymbrBind(key)) return 0;
    // The answer lists the store's bindings whole.
    cache->ForgetTymbrBinds(ListenStoreIdOf(storeId));
  }
  Sdk_Tymbr_BindList(storeId, key);
  return 0;
}

int CMain::FindTymbrBind(int storeId, const char* sn, int channelId) {
  std::lock_guard<std::mutex> guard(m_listenLock);
  return ListenCache()->FindTymbrBind(storeId, sn, channelId) ? 1 : 0;
}

int CMain::OnTymbrAudiolistRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG_FAILURE_CODE(result, "[OnTymbrAudiolistRsp] get tymbr audio list failed");
  mainmodule::Notify(WM_HUB_TYMBR_AUDIO_LIST_RSP, static_cast<uintptr_t>(CodeOf(result)), AsParam(extra));
  return 0;
}

int CMain::OnPlayVideoItem(void* data, void*) {
  if (!data || !SignedIn()) return 0;
  std::lock_guard<std::mutex> guard(m_listenLock);
  ListenCache()->AddTymbrAudio(static_cast<const SdkTymbrAudioItem*>(data));
  return 0;
}

int CMain::OnBindListItem(void* data, void*) {
  if (!data || !SignedIn()) return 0;
  std::lock_guard<std::mutex> guard(m_listenLock);
  ListenCache()->AddTymbrBind(static_cast<const SdkTymbrBindItem*>(data));
  return 0;
}

int CMain::OnTymbrBindListRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG_FAILURE_CODE(result, "[OnTymbrBindListRsp] get tymbr bind list failed");
  if (!result || result->nCode != 0) return 0;
  mainmodule::Notify(WM_HUB_TYMBR_BIND_LIST_RSP, static_cast<uintptr_t>(result->nExtra), 0);
  return 0;
}
