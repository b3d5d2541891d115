/*
 * Adds trades to a playback timeline. At each paint the trades of the play window are fetched anew
 * from the player, their local time texts are turned into seconds since 1970, and each becomes a
 * time segment for the base class's segment drawing. FindTrade searches the same list by number.
 * The public fields set from outside decide which window is asked and how long a mark is.
 */
#include "ui/controls/cash_scale_ui.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <limits>
#include <vector>

#include "base/helpers/local_date.h"

namespace {

// Marks are never cut at the recent-records edge.
constexpr uint32_t kCashNoClip = std::numeric_limits<uint32_t>::max();

// Gives an empty list when there is no player or no window, so callers can loop without a check.
std::vector<TradeInfo> CashWindowTrades(HWND window) {
  std::vector<TradeInfo> trades;
  if (HubletQzSdk* player = GetQzSdkPtr(); player && window) player->GetWindowTrades(window, &trades);
  return trades;
}

}  // namespace

uint32_t CashTradeSeconds(const TradeInfo& trade) {
  return CashLocalTextSeconds(vexbase::FieldText(trade.achTradeTime));
}

// All six numbers must be read: "2024-05-06" alone yields three and so gives 0, which callers take
// as no time.
uint32_t CashLocalTextSeconds(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) return 0;
  LocalSystemTime local;
  local.wYear = static_cast<uint16_t>(year);
  local.wMonth = static_cast<uint16_t>(month);
  local.wDay = static_cast<uint16_t>(day);
  local.wHour = static_cast<uint16_t>(hour);
  local.wMinute = static_cast<uint16_t>(minute);
  local.wSecond = static_cast<uint16_t>(second);
  return static_cast<uint32_t>(LocalTimeToUnixTime(local));
}

CCashScaleUI::CCashScaleUI() { SetBoxWidth(0); }

void* CCashScaleUI::GetInterface(LPCWSTR name) {
  // A null name becomes empty text, as a std::wstring must not be built from null.
  const std::wstring wanted = name ? name : L"";
  if (wanted == L"CashScale" || wanted == L"ReplayScale") return this;
  return DirectUICore::CContainerUI::GetInterface(name);
}

// Cloud or device records count only when the source mode includes them. A trade window is enough
// by itself, even if it holds no trades.
bool CCashScaleUI::HasRecords() const {
  const int mode = GetSourceMode();
  if (GetCloudState() > 0 && (mode == kSourceAll || mode == kSourceCloud)) return true;
  if (GetDeviceState() > 0 && (mode == kSourceAll || mode == kSourceDevice)) return true;
  return tradeWindow != nullptr;
}

void CCashScaleUI::DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                               vexgfx::DrawContext& dc) {
  // Later steps paint over earlier ones, so the selected trade stays visible on top of its own
  // mark.
  DrawRecordSegments(span, windowStart, windowEnd, rect, dc);
  DrawTradeMarks(span, windowStart, windowEnd, rect, dc);
  DrawSelectedTrade(span, windowStart, windowEnd, rect, dc);
}

void CCashScaleUI::DrawTradeMarks(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                                  vexgfx::DrawContext& dc) {
  if (!tradeWindow) return;
  std::vector<TimeSegment> marks;
  for (const TradeInfo& trade : CashWindowTrades(tradeWindow)) {
    const uint32_t time = CashTradeSeconds(trade);
    if (time == 0) continue;
    // A trade at second 1000 with advance 10 and display 20 is marked from 990 to 1010.
    const uint32_t start = time - static_cast<uint32_t>(advanceSeconds);
    marks.push_back(TimeSegment{start, start + static_cast<uint32_t>(displaySeconds)});
  }
  DrawSegmentList(marks, kCashNoClip, span, windowStart, windowEnd, dc, kTradeMarkColour, rect);
}

void CCashScaleUI::DrawSelectedTrade(uint32_t span, uint32_t windowStart, uint32_t windowEnd,
                                     const vexgfx::Rect& rect, vexgfx::DrawContext& dc) {
  // 0 stands for no selection. Any other value is already the start of the mark, so the advance is
  // not taken off again here.
  if (selectedTradeStart == 0) return;
  const std::vector<TimeSegment> selected{
      TimeSegment{selectedTradeStart, selectedTradeStart + static_cast<uint32_t>(displaySeconds)}};
  DrawSegmentList(selected, kCashNoClip, span, windowStart, windowEnd, dc, kSelectedTradeColour, rect);
}

// The first trade with the number wins. `out` may be null when only the presence matters, and it
// is left untouched when -1 is returned.
int CCashScaleUI::FindTrade(const char* tradeNumber, TradeInfo* out) const {
  if (GetDeviceSn().empty() || !tradeWindow || !tradeNumber || tradeNumber[0] == 0) return -1;
  for (const TradeInfo& trade : CashWindowTrades(tradeWindow)) {
    if (vexbase::FieldText(trade.achTradeNo) != tradeNumber) continue;
    if (out) *out = trade;
    return 0;
  }
  return -1;
}
