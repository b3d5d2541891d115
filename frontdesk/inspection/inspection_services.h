#pragma once
// The inspection dialogs that areas below this one open, as the start-up
// hands them down (base/live_inspection.h, base/event_type_dialogs.h,
// base/online_check_dialog.h).
#include "base/event_type_dialogs.h"
#include "base/live_inspection.h"
#include "base/online_check_dialog.h"

namespace inspection {

// The online check dialog of the live page's inspection button and the
// evaluation-content picker of a cell's collection button.
LiveInspection LiveInspectionServices();
// The event-type picker and the template item detail of the snapshot and
// report-event dialogs.
EventTypeDialogs EventTypeDialogServices();
// The online check dialog behind the playback page's requests and the store
// its check is on (online_check/online_check_dialog.cpp).
OnlineCheckDialogSource OnlineCheckDialogServices();

}  // namespace inspection
