/*
 * Routes a notification to the code that handles it inside the relay. HandleInPlaceNotice first
 * checks the id against three tables, then offers it to the organisation tree, the tips and the
 * dialog rows in turn, and finally deals with device status and the ready channel list itself.
 * Records arrive as pointers in wParam and are used to update singleton caches.
 */
#include "shell/inplace_notices.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include "video/overlays/cash_info_cache.h"
#include "base/stores/keliu_logic.h"
#include "base/stores/mylist_store.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "shell/inplace_dialogs.h"
#include "shell/inplace_tips.h"
#include "base/wm_ui_ids.h"

namespace {

// Reinterprets the message parameter without checking its type, so the id must guarantee which
// record it is. A zero parameter becomes a null pointer, which callers test before reading.
template <class Record>
const Record* InPlaceRecord(uintptr_t pointer) {
  return reinterpret_cast<const Record*>(pointer);
}

HWND InPlaceMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// Three 32-bit values: device id, channel id, viewer count.
struct ViewerCountRecord {
  int32_t deviceId;
  int32_t channelId;
  int32_t viewers;
};

// Returns true for its own ids even when the record is null, which ends the search in
// HandleInPlaceNotice.
bool HandleOrgNotice(unsigned id, WPARAM wParam) {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  switch (id) {
    case WM_UI_ORG_NODE_ADD:
      if (const auto* node = InPlaceRecord<OrgNodeRecord>(wParam)) cache->AddNode(*node);
      return true;
    case WM_UI_ORG_NODE_UPDATE:
      if (const auto* channel = InPlaceRecord<SdkChannelInfo>(wParam)) {
        // A channel whose store has no node in the tree is dropped.
        if (CGroup* node = cache->FindNode(channel->nStoreId)) node->AddDevice(*channel);
      }
      return true;
    case WM_UI_ORG_TREE_CLEAR:
      cache->Clear();
      return true;
    case WM_UI_ORG_TREE_LINK:
      cache->LinkNodes();
      return true;
    case WM_HUB_ORG_CHANGED:
      if (const auto* node = InPlaceRecord<OrgNodeRecord>(wParam)) cache->AddNode(*node);
      // A single change adds its node and links the tree at once, whereas the separate add
      // messages leave linking to WM_UI_ORG_TREE_LINK.
      cache->LinkNodes();
      return true;
    case WM_HUB_DEVICE_VIEWING_RSP:
      if (const auto* count = InPlaceRecord<ViewerCountRecord>(wParam))
        cache->SetDeviceState(count->deviceId, count->channelId, count->viewers);
      return true;
    default:
      return false;
  }
}

void OnDeviceStatus(WPARAM wParam) {
  const auto* channel = InPlaceRecord<SdkChannelInfo>(wParam);
  if (!channel) return;
  // Store id 0 skips the tree lookup, but the tour and my-list stores below are updated all the
  // same. Any channel status other than 0 counts as online.
  if (CGroup* store = channel->nStoreId ? OrgTreeCache::GetInstance()->FindStore(channel->nStoreId) : nullptr)
    store->SetDeviceOnline(channel->nDeviceAutoId, channel->nChannelId, channel->nChannelStatus != 0);
  PollGroupStore::GetInstance()->UpdateDevice(*channel);
  MyListGroupStore::GetInstance()->UpdateDevice(*channel);
}

void OnFastChannelListReady() {
  // The device list page's loader fetches the lists; the page fills the
  // cache and sets its ready flag on this message.
  if (HWND main = InPlaceMainWindow()) ::PostMessageW(main, WM_UI_DEVICE_LIST_RELOAD, 0, 0);
  // The reload above is only posted, so these two loads do not wait for the page to act on it.
  CKeliuLogic::GetInstance()->LoadCache();
  CashInfoCache::GetInstance()->Load();
}

// An id handled by HandleOrgNotice or by the final switch must also be listed here, or
// HandleInPlaceNotice turns it away before reaching them.
constexpr unsigned kInPlaceIds[] = {
    WM_UI_ORG_NODE_ADD,         WM_UI_ORG_NODE_UPDATE,   WM_UI_ORG_TREE_CLEAR,
    WM_UI_ORG_TREE_LINK,        WM_HUB_ORG_CHANGED,      WM_HUB_DEVICE_VIEWING_RSP,
    WM_HUB_DEVICE_STATUS_RSP,   WM_HUB_FAST_CHANNEL_LIST_READY,
};

}  // namespace

bool IsInPlaceNotice(unsigned id) {
  if (IsInPlaceTip(id) || IsInPlaceDialogRow(id)) return true;
  for (unsigned known : kInPlaceIds) {
    if (known == id) return true;
  }
  return false;
}

bool HandleInPlaceNotice(unsigned id, WPARAM wParam, LPARAM lParam) {
  if (!IsInPlaceNotice(id)) return false;
  // Each handler returns false for an id that is not its own, so the chain stops at the first one
  // that claims it.
  if (HandleOrgNotice(id, wParam) || HandleInPlaceTip(id, wParam, lParam) || HandleInPlaceDialogRow(id, wParam, lParam))
    return true;
  switch (id) {
    case WM_HUB_DEVICE_STATUS_RSP:
      OnDeviceStatus(wParam);
      return true;
    case WM_HUB_FAST_CHANNEL_LIST_READY:
      OnFastChannelListReady();
      return true;
    default:
      return false;
  }
}
