// The receipt detail of one trade (1954) and the marking of exceptions as
// correct (1955 for one, 1956 for several) on the standard service.
#include <cstring>
#include <string>

#include "apigate/cash_overlay_api.h"
#include "requests/cash_overlay/cash_commands.h"
#include "requests/cash_overlay/cash_steps.h"
#include "requests/cash_overlay/trade_reader.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace cashreceipts {


// The same tag marks both the envelope's log lines and the guard's exception line, so the two can
// be found together.
constexpr char kReceiptParser[] = "[ParseCashInfoResponse]";

// Fills the trade in three steps: head, goods total, rows. The trade id is settled separately
// because its source depends on how the receipt was asked for.
void ReadReceipt(const Json::Value& data, const SdkTradeInfoParam& query, TradeInfo& trade) {
  tradereader::ReadTradeHead(data, trade);
  // A query that carries an original trade number takes the id from the answer; any other query
  // gets its own id echoed back, whatever the answer says.
  if (query.achOriginalTradeNo[0] != '\0') {
    CopyJsonText(Member(data, "trade_id"), trade.achTradeId);
  } else {
    vexbase::CopyToField(vexbase::FieldText(query.achTradeId), trade.achTradeId, sizeof(trade.achTradeId));
  }
  // The total comes from the answer's "total_count" here, while the trade list takes it from the
  // return value of ReadTradeRows.
  trade.nGoodsTotal = TextNumber(Member(data, "total_count"));
  tradereader::ReadTradeRows(data, tradereader::kReceiptRows, trade);
}

// Sends a marking request and reports its outcome; marking changes nothing
// on this side.
void Mark(CCashOverlayInterface& self, const WebCall& call, const char* parserTag) {
  // A failed exchange leaves its code in `result` and skips the parsing; both ways meet at the
  // single Send, so one request gives one result.
  SdkResult result{};
  std::string answer;
  if (SendOrMarkFailure(call, answer, result)) {
    Json::Value root;
    cashsteps::ReadCashAnswer(parserTag, answer, result, root);
  }
  cashsteps::Send(self, SDKMSG_MARK_CASH_CORRECT, result);
}

}  // namespace cashreceipts

void OnGetCashInfoReq(CCashOverlayInterface& self, void* param1, void*) {
  using namespace cashreceipts;
  // Works on a zeroed copy of the caller's block, so a null block means an empty query with
  // neither number in the address.
  SdkTradeInfoParam query{};
  if (param1 != nullptr) std::memcpy(&query, param1, sizeof(query));
  const std::string tradeId = vexbase::FieldText(query.achTradeId);
  const std::string original = vexbase::FieldText(query.achOriginalTradeNo);
  RequestUrl url(kServiceStandard, "/pos/loss_prevent/get_receipt_detail");
  url.Standard(1);
  if (!tradeId.empty()) url.Key("trade_id", tradeId);
  // A query with a non-zero nKey leaves the original number out of the address, even when the
  // field is filled.
  if (query.nKey == 0 && !original.empty()) url.Key("original_trade_no", original);
  WebCall call = WebCall::Get("[OnGetCashInfoReq]", url.Text());
  call.failureLine = SendFailureLine::SendFailed;
  SdkResult result{};
  std::string answer;
  // This step reports a failed exchange itself, with the request tag, so the handler must return
  // without sending again.
  if (!SendOrReportFailure(self, SDKMSG_GET_TRADE_INFO, call, answer, query.nRequestTag)) return;
  TradeInfo trade{};
  // Puts the trade back to its starting state: zeroed, with the original number in achCaseText and
  // a non-zero nKey carried over. It runs before the reading and again after an exception.
  const auto startTrade = [&] {
    trade = TradeInfo{};
    vexbase::CopyToField(original, trade.achCaseText, sizeof(trade.achCaseText));
    if (query.nKey != 0) trade.nKey = query.nKey;
  };
  startTrade();
  const bool readable = cashsteps::Guarded(kReceiptParser, "parse exception", [&] {
    Json::Value root;
    if (!cashsteps::ReadCashAnswer(kReceiptParser, answer, result, root).ok()) return;
    const Json::Value& data = Member(root, "data");
    if (data.isNull()) {
      // The service accepted the request but sent no "data"; without this code the empty trade
      // would pass as a found receipt.
      result.nCode = kSdkCodeUnknownServiceCode;
      return;
    }
    ReadReceipt(data, query, trade);
  });
  if (!readable) {
    // An exception can leave the trade half filled, so it is rebuilt before it goes out with the
    // failure code.
    startTrade();
    result.nCode = kSdkCodeUnparsableAnswer;
  }
  // Set after the parsing, because ReadCashAnswer zeroes the result first and would wipe the tag.
  result.nExtra = query.nRequestTag;
  cashsteps::Send(self, SDKMSG_GET_TRADE_INFO, result, &trade, sizeof(trade));
}

void OnMarkCashCorrectReq(CCashOverlayInterface& self, void* param1, void*) {
  RequestUrl url(kServiceStandard, "/pos/loss_prevent/correct");
  url.Standard(1);
  // The block is read as zero-terminated text holding one id; without a block the key is left out.
  if (param1 != nullptr) url.Key("id", static_cast<const char*>(param1));
  WebCall call = WebCall::Get("[OnMarkCashCorrectReq]", url.Text());
  call.failureLine = SendFailureLine::SendFailed;
  cashreceipts::Mark(self, call, "[ParseMarkCashCorrectResponse]");
}

void OnMarkCashCorrectAllReq(CCashOverlayInterface& self, void* param1, void*) {
  RequestUrl url(kServiceStandard, "/pos/loss_prevent/correct_all");
  url.Standard(1);
  // All ids travel as one text under "ids"; a null block posts an empty body.
  const std::string body = param1 != nullptr ? FormBody().Key("ids", static_cast<const char*>(param1)).Text() : "";
  WebCall call = WebCall::Post("[OnMarkCashCorrectAllReq]", url.Text(), body);
  call.bodySeparator = " [post]=";
  call.logLimit = 1000;
  call.failureLine = SendFailureLine::SendFailed;
  cashreceipts::Mark(self, call, "[ParseMarkCashCorrectAllResponse]");
}
