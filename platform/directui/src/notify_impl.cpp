/*
 * Dispatches notifications and window messages to member functions listed in static tables. The
 * search begins at the table GetMessageMap returns and follows the base links, and the first match
 * ends it, so an entry nearer the start hides a later one.
 */
#include "vexor/directui/notify_impl.h"

#include "vexor/directui/control.h"

namespace DirectUICore {

// The End entry stops the walk, so each table needs one as its last row.
const UIEventEntry CNotifyUIImpl::eventEntries_[] = {
    {0, L"", L"", UISignature::End, nullptr, nullptr, nullptr}};
const UIEventTable CNotifyUIImpl::eventTable_ = {nullptr, &CNotifyUIImpl::eventEntries_[0]};

const UIEventTable* CNotifyUIImpl::GetMessageMap() const { return &eventTable_; }

bool CNotifyUIImpl::Notify(TNotifyUI& msg) {
  // A message without a sender has an empty name and matches just the entries that name no
  // control.
  const UIString name = msg.sender ? msg.sender->GetName() : UIString();
  for (const UIEventTable* table = GetMessageMap(); table; table = table->base) {
    for (const UIEventEntry* e = table->entries; e->signature != UISignature::End; ++e) {
      if (e->signature != UISignature::Notify || e->message != 0) continue;
      if (msg.type != e->type) continue;
      if (e->control && *e->control && name != e->control) continue;
      (this->*(e->onNotify))(msg);
      return true;
    }
  }
  return false;
}

LRESULT CNotifyUIImpl::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  for (const UIEventTable* table = GetMessageMap(); table; table = table->base) {
    for (const UIEventEntry* e = table->entries; e->signature != UISignature::End; ++e) {
      if (e->message != msg) continue;
      // The handler sets handled; with no match it stays as the caller had it and the result is 0.
      if (e->signature == UISignature::Message) return (this->*(e->onMessage))(wParam, lParam, handled);
      if (e->signature == UISignature::FullMessage) return (this->*(e->onFullMessage))(msg, wParam, lParam, handled);
    }
  }
  return 0;
}

}  // namespace DirectUICore
