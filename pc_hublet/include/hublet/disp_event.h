#pragma once
// The base of every business module: a table from event id (web-API result
// ids, record-client event ids, internal events, timers) to the module's
// handler. The event drain, the driver window's internal events and its
// timers reach a module only through OnEvent, always on the GUI thread.
#include <map>

#include "hublet/export.h"

class HUBLET_API CDispEvent {
 public:
  // A handler receives the event's two pointer-sized values; its own result
  // is not passed on.
  typedef int (CDispEvent::*EventHandler)(void* data, void* extra);

  CDispEvent() = default;
  CDispEvent(const CDispEvent&) = delete;
  CDispEvent& operator=(const CDispEvent&) = delete;
  virtual ~CDispEvent();

  // 1 when the module has a handler for the id (it has been called), else 0.
  virtual int OnEvent(int eventId, void* data, void* extra);

  // Adds or replaces the handler of an id. Modules register in their
  // constructors; the table is not locked.
  void RegisterEvent(int eventId, EventHandler handler);
  bool HasEvent(int eventId) const;
  void ClearEvents();

  template <class Module>
  void RegisterEvent(int eventId, int (Module::*handler)(void*, void*)) {
    RegisterEvent(eventId, static_cast<EventHandler>(handler));
  }

 private:
  std::map<int, EventHandler> m_events;
};
