/*
 * Maps event ids to member handlers; registering an id again replaces its handler, and OnEvent
 * returns 0 for an unknown id, 1 after a call.
 */
#include "hublet/disp_event.h"

CDispEvent::~CDispEvent() { m_events.clear(); }

int CDispEvent::OnEvent(int eventId, void* data, void* extra) {
  auto found = m_events.find(eventId);
  if (found == m_events.end()) return 0;
  (this->*(found->second))(data, extra);
  return 1;
}

void CDispEvent::RegisterEvent(int eventId, EventHandler handler) { m_events[eventId] = handler; }

bool CDispEvent::HasEvent(int eventId) const { return m_events.count(eventId) != 0; }

void CDispEvent::ClearEvents() { m_events.clear(); }
