#pragma once
// The point-of-sale trades the service delivered for the overlay, and the
// trades whose video a window was asked to play. A trade is told apart by
// its window (its first field, 0 for none), its trade key (the 32-bit field
// in front of the trade number) and its trade number. Both lists have their
// own lock and are bounded.
#include <cstdint>
#include <string>
#include <vector>

#include <apigate/cash_records.h>
#include <corekit/mutex.h>

// A trade whose video was requested for a window.
struct TradePlay {
  uint32_t window = 0;
  uint8_t played = 0;
  std::string tradeNumber;  // at most kTradePlayNumberLength characters
};

class TradeLists {
 public:
  static constexpr size_t kMaxTrades = 512;
  static constexpr size_t kMaxTradePlays = 256;
  static constexpr size_t kTradePlayNumberLength = 32;

  // False when the same trade of the same window is already cached.
  bool AddTrade(const TradeInfo& trade);
  // Window 0 empties the whole list.
  void RemoveTrades(uint32_t window);
  // The cursor that continues the window's trade list: the next cursor of
  // the first cached trade when it belongs to the window, else empty.
  std::string FirstTradeText(uint32_t window) const;
  std::vector<TradeInfo> GetUnboundTrades() const;
  std::vector<TradeInfo> GetTradesOfWindow(uint32_t window) const;
  // The first trade with that number; an all-zero record when there is none.
  TradeInfo FindTradeByNumber(const char* tradeNumber) const;
  int CountTrades() const;

  void AddTradePlay(const char* tradeNumber, uint32_t window);
  bool MarkTradePlayed(const char* tradeNumber);
  // The number of the window's oldest unplayed entry, which is marked
  // played; empty when there is none.
  std::string TakeTradePlay(uint32_t window);
  bool RemoveTradePlay(uint32_t window);
  // Forgets both lists.
  void Clear();

 private:
  mutable lMutex lock_;
  std::vector<TradeInfo> trades_;
  std::vector<TradePlay> tradePlays_;
};
