#pragma once
// Stand-ins of the playback page's pieces a playback cell works with until
// they are built: the timeline attached to a cell (record sources, play
// time, audio list) and the two floating windows that follow a cell (the
// point-of-sale receipt and the heat-area dialog).
// They keep what the cell sets so that it can be read back, and record
// each change in the stand-in log (standin_log.h).
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <string>

struct TradeInfo;

class CReplayScaleUI {
 public:
  // The record sources: 1 all, 2 cloud, 3 device, 4 the third source.
  static constexpr int kSourceAll = 1;
  static constexpr int kHasRecords = 1;
  static constexpr int kNoRecords = -2;
  static constexpr int kUnknown = -1;

  std::string GetDeviceSn() const { return deviceSn_; }
  // Keeps the previous key.
  void SetDeviceSn(const std::string& serial);
  std::string GetPrevDeviceSn() const { return prevDeviceSn_; }
  void SetPrevDeviceSn(const std::string& serial) { prevDeviceSn_ = serial; }

  // Availability of source 2, 3 or 4.
  int Availability(int source) const;
  void SetAvailability(int source, int value);
  // Whether each of sources 2, 3 and 4 has records at the current time.
  void GetSegmentInfo(bool* cloud, bool* device, bool* third) const;
  void Redraw();

  int64_t playTime = 0;  // seconds since the epoch
  int selectedSource = kSourceAll;
  int audioState = 0;    // 1 or -2
  bool segments[3] = {};  // what GetSegmentInfo answers, set by the page
  // Answer from the player module's record spans at the play time instead.
  bool segmentsFromPlayer = false;
  int redraws = 0;

 private:
  std::string deviceSn_;
  std::string prevDeviceSn_;
  int availability_[3] = {kUnknown, kUnknown, kUnknown};
};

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
// The cash cache's area look-up of a loading cell's channel (recorded as
// "CashInfoCache.QueryAreas <store> <device> <channel>").
void QueryCashAreas(int storeId, int deviceAutoId, int channelId);
}  // namespace standins
