#pragma once
// Reading one trade of an answer into a TradeInfo: the head fields that the
// trade lists and the receipt detail share, and the three row tables, whose
// keys differ between the two answers.
#include <json/json.h>

#include "apigate/cash_records.h"

namespace tradereader {

struct RowKeys {
  const char* goodsTitle;
  const char* settlementTitle;
  const char* settlementAmount;
  const char* promotionTitle;
  const char* overflowTag;  // "<tag> parse error array overflow!" when an array holds more rows
};

// The trade lists' keys and the receipt detail's.
extern const RowKeys kTradeListRows;
extern const RowKeys kReceiptRows;

// Store id, names, device, numbers, times, member, amounts, cashier,
// shipping and the optional pay and trade texts. Leaves the key, the
// cursors, the trade id, the goods total and the rows alone.
void ReadTradeHead(const Json::Value& trade, TradeInfo& out);

// The goods, settlement and promotion rows: element i fills row i up to the
// table's size (a null element leaves its row empty but counts), each count
// is the array's size cut to the table. Returns the sum of the goods rows'
// counts.
int32_t ReadTradeRows(const Json::Value& trade, const RowKeys& keys, TradeInfo& out);

}  // namespace tradereader
