#pragma once
// The timeline of the cash playback dialogs ("CashScale" in layouts): the
// playback timeline with the trades of one play window marked on it (each
// from advance seconds before its trade time, display seconds long) and the
// trade being viewed drawn over them. No index box. GUI thread only.
#include <apigate/cash_records.h>
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <string>

#include "ui/controls/replay_scale_ui.h"

class CCashScaleUI : public playback::CReplayScaleUI {
 public:
  static constexpr vexgfx::Argb kTradeMarkColour = 0xFFF8A499;
  static constexpr vexgfx::Argb kSelectedTradeColour = 0xFFD07E95;

  CCashScaleUI();

  LPCWSTR GetClass() const override { return L"CashScaleUI"; }
  void* GetInterface(LPCWSTR name) override;
  bool HasRecords() const override;
  void DrawRecords(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                   vexgfx::DrawContext& dc) override;
  bool ReusesLayer() const override { return false; }

  // 0 and the trade copied into `out` when the trade window holds a trade
  // of that number, else -1.
  int FindTrade(const char* tradeNumber, TradeInfo* out) const;

  // Set by the cell and the dialogs.
  HWND tradeWindow = nullptr;
  int32_t advanceSeconds = 10;
  int32_t displaySeconds = 20;
  uint32_t selectedTradeStart = 0;

 private:
  void DrawTradeMarks(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                      vexgfx::DrawContext& dc);
  void DrawSelectedTrade(uint32_t span, uint32_t windowStart, uint32_t windowEnd, const vexgfx::Rect& rect,
                         vexgfx::DrawContext& dc);
};

// A local time text "year-month-day hour:minute:second" as seconds since
// 1970, and a trade's trade time so; 0 when it does not parse.
uint32_t CashLocalTextSeconds(const std::string& text);
uint32_t CashTradeSeconds(const TradeInfo& trade);
