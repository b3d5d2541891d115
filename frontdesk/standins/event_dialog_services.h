#pragma once
// Stand-ins for what the snapshot and event dialog opens of other areas:
// the event template items' details with the inspection detail cache,
// the picture marking dialog, and the stored-picture tile's reload. Each records its use (standin_log.h); the answers they give are
// set by tests.
#include <hublet/event_records.h>
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <string>


namespace standins {

// The inspection detail of a template item as the dialog reads it: its
// standard text (UTF-8) and its number of standard pictures.
struct ExamItemRecord {
  std::string standardText;
  int32_t pictureCount = 0;
};

// The cached inspection detail of (template id, item key).
bool FindTempleItemDetail(int32_t templateId, int32_t itemKey, ExamItemRecord* out);
void SetTempleItemDetail(int32_t templateId, int32_t itemKey, const ExamItemRecord& record);
void ClearTempleItemDetails();
// The item detail dialog over `parent`.
void TempleItemDetailShow(const ExamItemRecord& record, HWND parent);

}  // namespace standins
