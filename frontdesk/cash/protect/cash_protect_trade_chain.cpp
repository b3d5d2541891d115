/*
 * Keeps a copy of each trade from its request until its answer. The Add methods store at the back
 * or under a new tag, dropping the oldest entry of a full store; the Take methods remove what they
 * return, and an empty result means that nothing waiting fits.
 */
#include "cash/protect/cash_protect_trade_chain.h"

#include <vexor/base/text.h>

#include <algorithm>

void CashTradeChains::AddReceipt(const SdkCashUnusualInfo& trade, const std::string& originalTicket) {
  if (receipts_.size() >= kMaxWaiting) receipts_.pop_front();
  receipts_.push_back({trade, originalTicket});
}

std::optional<SdkCashUnusualInfo> CashTradeChains::TakeReceipt(const TradeInfo* answer) {
  if (receipts_.empty()) return std::nullopt;
  // The empty check above makes this a real entry; a null answer takes it as it stands.
  auto match = receipts_.begin();
  if (answer) {
    const std::string tradeId = vexbase::FieldText(answer->achTradeId, sizeof(answer->achTradeId));
    const std::string original = vexbase::FieldText(answer->achCaseText, sizeof(answer->achCaseText));
    match = std::find_if(receipts_.begin(), receipts_.end(), [&](const WaitingReceipt& waiting) {
      // Requests with and without an original ticket never match each other's answers, even for
      // the same trade. Among equal requests the oldest wins.
      if (!original.empty()) return waiting.originalTicket == original;
      return waiting.originalTicket.empty() &&
             vexbase::FieldText(waiting.trade.achTradeId, sizeof(waiting.trade.achTradeId)) == tradeId;
    });
    if (match == receipts_.end()) return std::nullopt;
  }
  const SdkCashUnusualInfo trade = match->trade;
  receipts_.erase(match);
  return trade;
}

void CashTradeChains::AddBinding(int purpose, const SdkCashUnusualInfo& trade) {
  // The first use of a purpose creates its queue, so the limit counts per purpose.
  std::deque<SdkCashUnusualInfo>& waiting = bindings_[purpose];
  if (waiting.size() >= kMaxWaiting) waiting.pop_front();
  waiting.push_back(trade);
}

std::optional<SdkCashUnusualInfo> CashTradeChains::TakeBinding(int purpose) {
  auto found = bindings_.find(purpose);
  if (found == bindings_.end() || found->second.empty()) return std::nullopt;
  const SdkCashUnusualInfo trade = found->second.front();
  found->second.pop_front();
  return trade;
}

int32_t CashTradeChains::AddDownload(const CashDownloadChain& chain) {
  // Tags are handed out in rising order, so the map's first key is the oldest.
  if (downloads_.size() >= kMaxWaiting) downloads_.erase(downloads_.begin());
  const int32_t tag = nextTag_++;
  downloads_[tag] = chain;
  return tag;
}

std::optional<CashDownloadChain> CashTradeChains::TakeDownload(int64_t tag) {
  auto found = downloads_.find(tag);
  if (found == downloads_.end()) return std::nullopt;
  CashDownloadChain chain = found->second;
  downloads_.erase(found);
  return chain;
}
