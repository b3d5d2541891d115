#pragma once
// The trades the loss-prevention page's chains wait on. Every trigger
// keeps its own trade until its answer arrives, so a second trigger while
// the first waits never plays, shows or downloads the first request's
// trade with the second's data:
// - receipts are matched to their answer by trade id (an original ticket's
//   by its number, which comes back as the answer's case text); a failure
//   drops the oldest; an answer no request waits for is another's;
// - POS binding answers carry only the purpose: each purpose keeps its
//   trades in request order;
// - a download waits for its play token under a tag of its own, handed to
//   the token request and back with its answer.
// GUI thread only.
#include <apigate/cash_records.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

struct CashDownloadChain {
  SdkCashUnusualInfo trade{};
  int kind = 0;  // 1 the video, 2 the video with the receipt over it
  int32_t deviceId = 0;
  int32_t channelId = 0;
};

class CashTradeChains {
 public:
  // At most this many trades wait per kind of answer; the oldest goes.
  static constexpr size_t kMaxWaiting = 16;
  // Tags of the token requests: in a range no pointer or small code takes.
  static constexpr int32_t kFirstTokenTag = 0x43500001;

  void AddReceipt(const SdkCashUnusualInfo& trade, const std::string& originalTicket);
  // The trade the receipt answer belongs to, by the answer's trade id or
  // original ticket number; for a failure (null) the oldest waiting.
  std::optional<SdkCashUnusualInfo> TakeReceipt(const TradeInfo* answer);

  void AddBinding(int purpose, const SdkCashUnusualInfo& trade);
  std::optional<SdkCashUnusualInfo> TakeBinding(int purpose);

  // The trade a device choice was opened for (its answer names none).
  void SetChoice(const SdkCashUnusualInfo& trade) { choice_ = trade; }
  const std::optional<SdkCashUnusualInfo>& Choice() const { return choice_; }

  int32_t AddDownload(const CashDownloadChain& chain);
  std::optional<CashDownloadChain> TakeDownload(int64_t tag);
  // Leaves a download waiting (its token answer did not carry what it needs).
  bool HasDownload(int64_t tag) const { return downloads_.count(tag) != 0; }

 private:
  struct WaitingReceipt {
    SdkCashUnusualInfo trade;
    std::string originalTicket;
  };
  std::deque<WaitingReceipt> receipts_;
  std::map<int, std::deque<SdkCashUnusualInfo>> bindings_;
  std::optional<SdkCashUnusualInfo> choice_;
  std::map<int64_t, CashDownloadChain> downloads_;
  int32_t nextTag_ = kFirstTokenTag;
};
