/*
 * Keeps the cached trades and the queue of requested trade videos behind one mutex, which each
 * public call takes before it touches a list. Trades are refused when already cached and are
 * looked up by window or by number. A video request goes in through AddTradePlay, is handed out
 * once by TakeTradePlay or marked by number, and stays in its list until RemoveTradePlay or Clear
 * erases it. Lookups return copies, so callers hold nothing that a later change could invalidate.
 */
#include "trade_lists.h"

#include <algorithm>
#include <string_view>

#include "registry_lists.h"

namespace {

uint32_t TradeWindow(const TradeInfo& trade) { return static_cast<uint32_t>(trade.nKey); }

// The other fields do not count: a trade delivered again with changed details is still the same
// trade, and the kept copy stays as it was.
bool TradeListsSameTrade(const TradeInfo& a, const TradeInfo& b) {
  return a.nKey == b.nKey && a.nStoreId == b.nStoreId &&
         qzsdk::FieldView(a.achTradeId) == qzsdk::FieldView(b.achTradeId);
}

// Trade-play numbers are kept cut to their first 32 characters; a number
// asked about is cut the same way before it is compared.
std::string TradePlayNumber(const char* tradeNumber) {
  // Two numbers that differ only after character 32 therefore count as one play entry.
  return std::string(std::string_view(tradeNumber).substr(0, TradeLists::kTradePlayNumberLength));
}

}  // namespace

bool TradeLists::AddTrade(const TradeInfo& trade) {
  vex_AutoLock hold(&lock_);
  // Search and append share one lock, so two threads cannot both add the same trade.
  if (std::any_of(trades_.begin(), trades_.end(), [&](const TradeInfo& kept) { return TradeListsSameTrade(kept, trade); })) {
    return false;
  }
  qzsdk::AppendBounded(trades_, trade, kMaxTrades);
  return true;
}

void TradeLists::Clear() {
  vex_AutoLock hold(&lock_);
  trades_.clear();
  tradePlays_.clear();
}

void TradeLists::RemoveTrades(uint32_t window) {
  vex_AutoLock hold(&lock_);
  // Zero means every trade here, whereas GetTradesOfWindow(0) selects only those bound to no
  // window.
  if (window == 0) {
    trades_.clear();
    return;
  }
  std::erase_if(trades_, [&](const TradeInfo& trade) { return TradeWindow(trade) == window; });
}

std::string TradeLists::FirstTradeText(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  // Only the front trade is looked at: with a trade of window 7 in front, window 5 gets an empty
  // text even if it has trades further back.
  if (trades_.empty() || TradeWindow(trades_.front()) != window) return std::string();
  return std::string(qzsdk::FieldView(trades_.front().achNextCursor));
}

std::vector<TradeInfo> TradeLists::GetUnboundTrades() const { return GetTradesOfWindow(0); }

std::vector<TradeInfo> TradeLists::GetTradesOfWindow(uint32_t window) const {
  vex_AutoLock hold(&lock_);
  std::vector<TradeInfo> found;
  for (const TradeInfo& trade : trades_) {
    if (TradeWindow(trade) == window) found.push_back(trade);
  }
  return found;
}

TradeInfo TradeLists::FindTradeByNumber(const char* tradeNumber) const {
  TradeInfo found{};
  if (qzsdk::IsBlankKey(tradeNumber)) return found;
  vex_AutoLock hold(&lock_);
  for (const TradeInfo& trade : trades_) {
    // Compared with the full number asked for, without the cut to 32 characters that the play list
    // uses.
    if (qzsdk::FieldView(trade.achTradeId) != tradeNumber) continue;
    found = trade;
    break;
  }
  return found;
}

int TradeLists::CountTrades() const {
  vex_AutoLock hold(&lock_);
  return static_cast<int>(trades_.size());
}

void TradeLists::AddTradePlay(const char* tradeNumber, uint32_t window) {
  if (qzsdk::IsBlankKey(tradeNumber)) return;
  vex_AutoLock hold(&lock_);
  qzsdk::AppendBounded(tradePlays_, TradePlay{window, 0, TradePlayNumber(tradeNumber)}, kMaxTradePlays);
}

bool TradeLists::MarkTradePlayed(const char* tradeNumber) {
  if (qzsdk::IsBlankKey(tradeNumber)) return false;
  const std::string number = TradePlayNumber(tradeNumber);
  vex_AutoLock hold(&lock_);
  for (TradePlay& play : tradePlays_) {
    // The window plays no part in the match, and an entry already played still gives true.
    if (play.tradeNumber != number) continue;
    play.played = 1;
    return true;
  }
  return false;
}

std::string TradeLists::TakeTradePlay(uint32_t window) {
  vex_AutoLock hold(&lock_);
  for (TradePlay& play : tradePlays_) {
    if (play.window != window || play.played != 0) continue;
    play.played = 1;
    return play.tradeNumber;
  }
  return std::string();
}

bool TradeLists::RemoveTradePlay(uint32_t window) {
  vex_AutoLock hold(&lock_);
  // Takes the window's first entry whether played or not, and one entry per call.
  const auto found =
      std::find_if(tradePlays_.begin(), tradePlays_.end(), [&](const TradePlay& play) { return play.window == window; });
  if (found == tradePlays_.end()) return false;
  tradePlays_.erase(found);
  return true;
}
