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
  // A drain message is on its way: posted, and no drain has begun since.
  bool drainPosted = false;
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
// the GUI thread; until it exists the events wait and no drain is on its
// way, so the next report or the window's creation posts the drain.
void PostDrain(NotifyQueue& queue) {
  if (queue.drainPosted) return;
  HWND window = CMsgDriverWnd::ExistingWindow();
  queue.drainPosted = window && PostMessageW(window, WM_HUB_DRAIN_QUEUE, 0, 0);
}

// The oldest event, off the queue. A handler may run a message loop of its
// own (a modal dialog) until the user closes it: the events behind its own
// then have a drain message waiting for that loop, so they are not held
// back for as long.
bool TakeOldestEvent(NotifyQueue& queue, HubEvent* event) {
  vex_AutoLock hold(&queue.lock);
  if (queue.events.empty()) return false;
  *event = queue.events.front();
  queue.events.pop_front();
  if (!queue.events.empty()) PostDrain(queue);
  return true;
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
    queue.events.push_back(event);
    PostDrain(queue);
  } catch (const std::bad_alloc&) {
    ReleaseEvent(event);
  }
  return 0;
}

void DrainNotifyQueue() {
  NotifyQueue& queue = Queue();
  // A drain runs the events that wait when it begins; those that come
  // meanwhile have a drain of their own, so the window's other messages
  // are not held back by a steady stream of results.
  size_t waiting = 0;
  {
    vex_AutoLock hold(&queue.lock);
    queue.drainPosted = false;
    waiting = queue.events.size();
  }
  if (!CModuleSet::Existing()) return;
  CMsgDriverWnd* driver = CMsgDriverWnd::GetInstance();
  HubEvent event;
  for (; waiting > 0 && TakeOldestEvent(queue, &event); --waiting) {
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
