/*
 * Forwards dialog requests to callbacks held in a function-local static, answering 0 when the one
 * needed is empty. Setting them replaces the whole set, so both must be supplied together.
 */
#include "base/event_type_dialogs.h"

#include <utility>

namespace {

EventTypeDialogs& EventTypeDialogsSlot() {
  static EventTypeDialogs dialogs;
  return dialogs;
}

}  // namespace

void SetEventTypeDialogs(EventTypeDialogs dialogs) { EventTypeDialogsSlot() = std::move(dialogs); }

int PickEventTemplateItem(HWND owner, EventTempleItem* record, bool reportMode) {
  return EventTypeDialogsSlot().pick ? EventTypeDialogsSlot().pick(owner, record, reportMode) : 0;
}

int ShowTemplateItemDetail(const SdkExamItem& item, HWND owner) {
  return EventTypeDialogsSlot().showItemDetail ? EventTypeDialogsSlot().showItemDetail(item, owner) : 0;
}
