#include "hub/notify_queue.h"

#include <deque>
#include <new>
#include <utility>

#include <corekit/mutex.h>
#include <vexor/win32/win_user.h>

#include "hub/module_set.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/wm_hub_ids.h"

namespace {

struct NotifyQueue {
  lMutex lock;
  std::deque<HubEvent> events;
  BOOL posted = FALSE;  // what the last post of the drain message returned
};

NotifyQueue& Queue() {
  static NotifyQueue* queue = new NotifyQueue;  // lives as long as the process
  return *queue;
}

void ReleaseEvent(HubEvent& event) {
  ReleasePayload(event.data);
  ReleasePayload(event.extra);
}

// Called with the queue's lock held. The driver window is created only by
// the GUI thread; until it exists the events wait and the flag stays 0, so
// the next report or the window's creation posts the drain.
void PostDrain(NotifyQueue& queue) {
  HWND window = CMsgDriverWnd::ExistingWindow();
  queue.posted = window ? PostMessageW(window, WM_HUB_DRAIN_QUEUE, 0, 0) : FALSE;
}

}  // namespace

int OnHubNotify(int id, void* data, void* extra, int dataSize, int extraSize) {
  HubEvent event;
  event.id = id;
  try {
    event.data = CopyDataRecord(id, data, dataSize);
    event.extra = CopyExtraRecord(id, extra, extraSize);
    NotifyQueue& queue = Queue();
    vex_AutoLock hold(&queue.lock);
    bool wasEmpty = queue.events.empty();
    queue.events.push_back(event);
    if (wasEmpty || !queue.posted) PostDrain(queue);
  } catch (const std::bad_alloc&) {
    ReleaseEvent(event);
  }
  return 0;
}

void DrainNotifyQueue() {
  CModuleSet* modules = CModuleSet::Existing();
  if (!modules) return;
  std::deque<HubEvent> taken;
  {
    NotifyQueue& queue = Queue();
    vex_AutoLock hold(&queue.lock);
    taken.swap(queue.events);
  }
  CMsgDriverWnd* driver = CMsgDriverWnd::GetInstance();
  for (HubEvent& event : taken) {
    // By index: a handler may create a module, which joins the list.
    for (size_t i = 0; i < driver->ModuleCount(); ++i) {
      driver->ModuleAt(i)->OnEvent(event.id, event.data.payload, event.extra.payload);
    }
    ReleaseEvent(event);
  }
}

void DiscardNotifyQueue() {
  std::deque<HubEvent> dropped;
  {
    NotifyQueue& queue = Queue();
    vex_AutoLock hold(&queue.lock);
    dropped.swap(queue.events);
  }
  for (HubEvent& event : dropped) ReleaseEvent(event);
}

void PostDrainIfPending() {
  NotifyQueue& queue = Queue();
  vex_AutoLock hold(&queue.lock);
  if (!queue.events.empty()) PostDrain(queue);
}
