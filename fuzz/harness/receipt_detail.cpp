// A trade's receipt as the service answers it: the point-of-sale envelope,
// then the trade's head (store, names, numbers, times, amounts, cashier)
// and its goods, settlement and promotion rows into one TradeInfo, with the
// receipt detail's keys or the trade lists' (each item of "items"), under
// the guard that turns a value of an unexpected type into a failed answer.
// The first byte picks the keys; the rest is the answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "requests/cash_overlay/cash_steps.h"
#include "requests/cash_overlay/trade_reader.h"
#include "requests/web_request.h"

namespace {

constexpr char kReceiptFuzzTag[] = "[FuzzReceipt]";

// Each row count stays inside its table, however long the answer's arrays.
bool ReceiptRowsFit(int32_t count, size_t rows) { return count >= 0 && static_cast<size_t>(count) <= rows; }

void CheckRowCounts(const TradeInfo& trade) {
  if (!ReceiptRowsFit(trade.nGoodsCount, std::size(trade.stGoods)) ||
      !ReceiptRowsFit(trade.nSettlementCount, std::size(trade.stSettlements)) ||
      !ReceiptRowsFit(trade.nPromotionCount, std::size(trade.stPromotions))) {
    std::abort();
  }
}

void ReadReceiptRows(const Json::Value& data) {
  TradeInfo trade{};
  tradereader::ReadTradeHead(data, trade);
  trade.nGoodsTotal = TextNumber(Member(data, "total_count"));
  tradereader::ReadTradeRows(data, tradereader::kReceiptRows, trade);
  CheckRowCounts(trade);
}

void ReadListedTrades(const Json::Value& data) {
  for (const Json::Value& item : cashsteps::ArrayOrEmpty(Member(data, "items"))) {
    TradeInfo trade{};
    CopyJsonText(Member(item, "trade_id"), trade.achTradeId);
    tradereader::ReadTradeHead(item, trade);
    trade.nGoodsTotal = tradereader::ReadTradeRows(item, tradereader::kTradeListRows, trade);
    CheckRowCounts(trade);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string answer(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool receipt = (data[0] & 1) == 0;
  cashsteps::Guarded(kReceiptFuzzTag, "parse exception", [&] {
    SdkResult result{};
    Json::Value root;
    if (!cashsteps::ReadCashAnswer(kReceiptFuzzTag, answer, result, root).ok()) return;
    const Json::Value& body = Member(root, "data");
    if (body.isNull()) return;
    if (receipt) {
      ReadReceiptRows(body);
    } else {
      ReadListedTrades(body);
    }
  });
  return 0;
}
