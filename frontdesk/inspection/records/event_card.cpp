/*
 * Builds an event card from a layout and fills in its fields by control name. BuildEventCard tags
 * the row with the event id, takes the status caption from EventStatusText, and swaps the score
 * for a verdict when the event failed.
 */
#include "inspection/records/event_card.h"

#include <vexor/base/text.h>
#include <vexor/directui/container.h>

#include "ui/lang_text.h"

namespace inspection {

std::wstring EventStatusText(int status) {
  switch (status) {
    case 0:
      return LangText("STRING_STATUS_PENDING");
    case 1:
      return LangText("STRING_STATUS_SOLVED");
    case 2:
      return LangText("STRING_STATUS_TO_ACCEPT");
    default: return {};
  }
}

DirectUICore::CContainerUI* BuildEventCard(DirectUICore::CDialogBuilder& builder, const wchar_t* layout,
                                           DirectUICore::IDialogBuilderCallback* callback,
                                           DirectUICore::CPaintManagerUI* manager, const EventCardInfo& card,
                                           bool failed) {
  DirectUICore::CControlUI* built = builder.Create(layout, callback, manager);
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(built);
  if (!row) {
    // The layout's root may exist without being a container; it is deleted here because the caller
    // gets null and could not free it. Deleting null is harmless.
    delete built;
    return nullptr;
  }
  row->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(card.eventId)));
  const auto set = [row](const wchar_t* name, const std::wstring& text) {
    // A layout that lacks one of the named controls just goes without that text.
    if (DirectUICore::CControlUI* control = row->FindSubControl(name)) control->SetText(text);
  };
  set(L"LbEventTitle", vexbase::Utf8ToWide(card.title));
  set(L"LbEventScore", vexbase::Utf8ToWide(card.scoreText));
  set(L"LbEventStore", vexbase::Utf8ToWide(card.storeName));
  set(L"BtnEventStatus", EventStatusText(card.status));
  set(L"LbEventTime", vexbase::Utf8ToWide(card.timeText));
  // A card that did not fail keeps the visibility its layout gives both areas.
  if (failed) {
    if (DirectUICore::CControlUI* score = row->FindSubControl(L"HLScore")) score->SetVisible(false);
    if (DirectUICore::CControlUI* verdict = row->FindSubControl(L"HLNoScore")) verdict->SetVisible(true);
    set(L"LbEligible", LangText("STRING_OC_INELIGIBLE"));
  }
  return row;
}

}  // namespace inspection
