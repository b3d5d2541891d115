/*
 * Adds goods-scan marks to the playback timeline. The base class draws the recorded stretches,
 * then DrawRecords turns each scan time into pixel columns and fills them on top. Marks need both
 * a bound window and a goods list.
 */
#include "cash/scan_code/scan_scale_ui.h"

#include <vexor/gfx/draw_context.h>

#include <cwchar>

#include "cash/scan_code/scan_tip_dlg.h"
#include "playback/scale_marks.h"
#include "base/helpers/formats.h"

namespace {

constexpr vexgfx::Argb kScanMarkColour = 0xFFF8A499;
constexpr int64_t kScanMarkHalf = 10;

}  // namespace

void* CScanScaleUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"ScanScale") == 0) return this;
  return CReplayScaleUI::GetInterface(name);
}

// Scans alone are enough to count as records, under the same conditions as their drawing.
bool CScanScaleUI::HasRecords() const {
  return CReplayScaleUI::HasRecords() || (boundWindow_ && goods_ && !goods_->empty());
}

void CScanScaleUI::SetGoodsList(std::shared_ptr<const ScanGoodsList> goods) {
  goods_ = std::move(goods);
  ResetDC();
}

// Relies on SetDeviceSn remembering the serial it replaces; the second call restores the current
// one.
void CScanScaleUI::SetPrevDeviceSn(const std::string& serial) {
  const std::string current = GetDeviceSn();
  SetDeviceSn(serial);
  SetDeviceSn(current);
}

void CScanScaleUI::DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                               vexgfx::DrawContext& dc) {
  CReplayScaleUI::DrawRecords(span, windowStart, windowEnd, rect, dc);
  if (!boundWindow_ || !goods_) return;
  const playback::ScaleMarkView view{GetZoomLevel(), rect.right - rect.left, span, windowStart, windowEnd};
  for (const ScanCodeRecord& record : *goods_) {
    const int64_t scanned = scancode::ScanCreateSeconds(record);
    // Skips times that are missing or not numeric, which parse to 0.
    if (scanned <= 0) continue;
    // A scan at second 1000 marks 990 to 1010.
    const auto columns = playback::MarkColumnsOf(view, scanned - kScanMarkHalf,
                                                 scanned + kScanMarkHalf, true);
    if (!columns) continue;
    dc.FillRect(vexgfx::Rect{rect.left + columns->left, rect.top + 1, rect.left + columns->right, rect.bottom},
                kScanMarkColour);
  }
}
