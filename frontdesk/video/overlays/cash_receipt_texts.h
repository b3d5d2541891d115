#pragma once
// Texts of the receipt renderer shared by its row styles and its pictures.
#include <apigate/cash_records.h>

#include <string>
#include <vector>

namespace cashreceipt {

// A goods cell of column 26 to 32 with the amounts in `currencyFormat`
// ("¥%.2f" when null); the two sale columns show "--" when empty.
std::wstring GoodsCellText(int column, const TradeGoodsItem& goods, const wchar_t* currencyFormat);
// A settlement's title followed by ":", and its account as money.
std::wstring SettlementTitle(const TradeSettlementItem& item);
std::wstring SettlementAmount(const TradeSettlementItem& item);
// The left-hand items of a receipt's paired lines that the setting shows,
// in receipt order, with or without the original ticket number, pay type
// and pay card.
std::vector<int> LeftFields(const SdkCashOverlaySetting& setting, bool paymentRows);

}  // namespace cashreceipt
