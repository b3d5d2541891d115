#pragma once
// Stand-ins of the three floating windows that follow a playback cell
// until they are built (the point-of-sale receipt, today's customer flow and
// the heat-area dialog), and of the area look-ups of a loading cell. They
// keep what the cell sets so that it can be read back, and record each
// change in the stand-in log (standin_log.h).
#include <vexor/win32/win_types.h>

#include <string>

struct TradeInfo;

// A floating window of a playback cell: shown or hidden, its screen
// rectangle and whether it is kept above other windows.
struct ReplayFloatingWindow {
  bool shown = false;
  bool topmost = false;
  RECT rect{};
  void Show(bool on);
  void Place(const RECT& screen) { rect = screen; }
  const char* name = "";
};

// The receipt window of the cash overlay.
struct ReplayReceiptWindow : ReplayFloatingWindow {
  ReplayReceiptWindow() { name = "CDlgCashInfo"; }
  bool active = true;    // its own active flag
  bool expanded = false;
  std::string tradeNo;   // the receipt shown
  void ShowTrade(const TradeInfo& trade);
  void Clear();
};

// Today's customer-flow window: it keeps its own size.
struct ReplayFlowWindow : ReplayFloatingWindow {
  ReplayFlowWindow() {
    name = "CDlgTodayFlow";
    rect = RECT{0, 0, 180, 90};
  }
  int flows = 0;
  void ShowFlow(const void* flowRecord);
};

// The heat-area dialog that covers the cell while it is open.
struct ReplayHotAreaDialog : ReplayFloatingWindow {
  ReplayHotAreaDialog() { name = "CDlgHotArea"; }
  bool open = false;
};

namespace standins {
// The customer-flow cache's answer whether a channel has a cash area (the
// playback cell then steps its receipts); tests set the channels.
bool KeliuHasAreas(int storeId, int deviceAutoId, int channelId);
void SetKeliuAreaChannel(int storeId, int deviceAutoId, int channelId);
void ClearKeliuAreaChannels();
// The area look-ups of a loading cell: the customer-flow cache's counting
// areas and the cash cache's areas of a channel (recorded as
// "CKeliuLogic.QueryAreas <store> <device> <channel>" and
// "CashInfoCache.QueryAreas ...").
void QueryCountingAreas(int storeId, int deviceAutoId, int channelId);
void QueryCashAreas(int storeId, int deviceAutoId, int channelId);
}  // namespace standins
