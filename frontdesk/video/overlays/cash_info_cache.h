#pragma once
// The channels whose point-of-sale overlay is on, per store, kept in
// Cashinfo.db of the signed-in account's user folder:
//   0          64 bytes  UTF-16LE "Cash Version 1.6", NUL-padded
//   64+1776i   one DeviceAreaInfo, stores by ascending id, each store's
//              records in the order they were added; no count.
// Every 10 s (timer 5316 of the main window) the cache asks the player
// module for the trades of the overlay channels playing in the client's
// cells, and it decides whether an arriving trade concerns a cell on
// screen. GUI thread only.
#include <apigate/cash_records.h>
#include <vexor/win32/win_types.h>

#include <map>
#include <string>
#include <vector>

#include "base/stores/device_area_info.h"

class CashInfoCache {
 public:
  static constexpr UINT kRebuildTimer = 5316;
  static constexpr UINT kRebuildPeriodMs = 10000;
  static constexpr int kCashOverlayRight = 70;

  // The process-wide cache, created on the first call.
  static CashInfoCache* GetInstance();

  // Reads the signed-in account's file (once per account and run). A file
  // without the cash header is moved aside as Cashinfo.db.foreign and
  // logged; a cut-off last record is left out.
  void Load();
  // Rewrites the file from the map (a temporary file renamed over it).
  void Save();
  void AddArea(DeviceAreaInfo record);
  void UpdateArea(DeviceAreaInfo record);
  // A cell started showing the channel: its trades are asked at once when
  // its overlay is on.
  void QueryAreas(DeviceAreaInfo record);
  // 1 when the trade concerns a cell on screen, else 0.
  int OnAreaInfo(TradeInfo trade);
  // Asks the trades of every overlay channel playing in a client cell.
  void Rebuild();
  // Forgets the map and its account (logout); the next account's file is
  // read at its own first Load.
  void Reset();

  // The channel's receipt overlay is on.
  bool HasChannel(uint32_t storeId, int32_t deviceAutoId, int32_t channelId) const;
  const std::map<uint32_t, std::vector<DeviceAreaInfo>>& Channels() const { return channels_; }
  bool Active() const { return active_ != 0; }

 private:
  CashInfoCache() = default;
  // Another account's map is dropped and the signed-in account's read, so
  // no change ever reaches another account's file.
  void FollowSignedInUser();
  void StartRebuildTimer();
  // The store (0: none) of an overlay channel, of `onlyStore` unless 0,
  // that `window` shows live or back.
  uint32_t OverlayStoreShownIn(HWND window, uint32_t onlyStore) const;
  // The client's video cells as they are now: the live page's and the
  // playback page's.
  static std::vector<HWND> ClientCells();

  int32_t active_ = 0;
  bool loaded_ = false;
  std::wstring folder_;  // the user folder the map was read from
  std::map<uint32_t, std::vector<DeviceAreaInfo>> channels_;
};

// Called on logout.
void ResetCashInfoCache();
// The record of a channel as the device configuration and the cells build
// it: the three ids, every other byte zero.
DeviceAreaInfo CashAreaOf(uint32_t storeId, int32_t deviceAutoId, int32_t channelId);

// The range of a cash statistics request: the kind the answer echoes, the
// start (seconds since 1970) and the day count.
struct CashRangeQuery {
  int32_t nKind = 0;
  int32_t nStartTime = 0;
  int32_t nDayCount = 0;
  // The business layer's result; store ids null means all stores.
  int Send(const char* storeIds) const;
  void SendAnalysis(const char* storeIds) const;
};
