/*
 * Answers detail look-ups from a process-wide map keyed by template id and item key, which outside
 * callers fill and clear, and turns a request to show a detail into one log line. Nothing is
 * loaded on a miss, so a key must be set before a look-up can succeed.
 */
#include "standins/event_dialog_services.h"

#include <vexor/base/text.h>

#include <map>
#include <utility>

#include "standins/standin_log.h"

namespace {

struct EventDialogStandinState {
  std::map<std::pair<int32_t, int32_t>, standins::ExamItemRecord> details;
};

EventDialogStandinState& EventDialogStandins() {
  static EventDialogStandinState state;
  return state;
}

}  // namespace

namespace standins {

bool FindTempleItemDetail(int32_t templateId, int32_t itemKey, ExamItemRecord* out) {
  const auto& details = EventDialogStandins().details;
  const auto found = details.find({templateId, itemKey});
  // A miss leaves `out` untouched; a null `out` still tells whether the key is there.
  if (found == details.end()) return false;
  if (out) *out = found->second;
  return true;
}

void SetTempleItemDetail(int32_t templateId, int32_t itemKey, const ExamItemRecord& record) {
  EventDialogStandins().details[{templateId, itemKey}] = record;
}

void ClearTempleItemDetails() { EventDialogStandins().details.clear(); }

void TempleItemDetailShow(const ExamItemRecord& record, HWND) {
  Record("DlgTempleItemDetail.Show " + record.standardText + " " + std::to_string(record.pictureCount));
}

}  // namespace standins
