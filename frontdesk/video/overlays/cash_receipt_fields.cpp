// The receipt items of a trade: labels (the service's title or the built-in
// text), values and their formats, the goods columns and the hide flags.
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "video/overlays/cash_container_info_imp.h"
#include "video/overlays/cash_receipt_texts.h"
#include "ui/lang_text.h"

namespace {

std::wstring ReceiptText(const char* field, size_t capacity) {
  return vexbase::Utf8ToWide(vexbase::FieldText(field, capacity));
}

// Takes the capacity from the array type, so it fits only real array fields; a pointer has to go
// through the overload with an explicit size.
template <size_t N>
std::wstring ReceiptText(const char (&field)[N]) {
  return ReceiptText(field, N);
}

// The format must consume exactly one double, because nothing else is passed. The size given to
// swprintf counts wide characters, 64 including the terminator, not bytes.
std::wstring ReceiptFormat(const wchar_t* format, double amount) {
  wchar_t text[64] = {};
  std::swprintf(text, sizeof(text) / sizeof(text[0]), format, amount);
  return text;
}

// The yen sign is written as an escape, so it does not depend on the encoding of the source file.
// 12.5 becomes the sign followed by 12.50.
std::wstring ReceiptMoney(double amount) { return ReceiptFormat(L"\u00A5%.2f", amount); }

std::wstring ReceiptInteger(int value) { return std::to_wstring(value); }

// The setting's title when it is set, else the built-in text.
std::wstring ReceiptLabel(const char* title, size_t titleBytes, const char* key) {
  // Only the first byte decides whether a title is set; a title of a single space still replaces
  // the built-in text.
  if (title && title[0] != 0) return ReceiptText(title, titleBytes);
  return LangText(key);
}

// Works for the settings that come as a display item; sizeof gives the title array's capacity here
// because the item is passed by reference, not as a bare character pointer.
std::wstring ReceiptLabel(const SdkCashDisplayItem& item, const char* key) {
  return ReceiptLabel(item.achTitle, sizeof(item.achTitle), key);
}

struct ReceiptCode {
  wchar_t first;
  const char* key;
};

// Only the first character of a coded text counts; an unknown one shows the
// text as it is.
std::wstring ReceiptCoded(const char* field, size_t capacity, const ReceiptCode* codes, size_t count) {
  const std::wstring text = ReceiptText(field, capacity);
  // Returns before text[0] is compared, so an empty code stays empty instead of being looked up.
  if (text.empty()) return text;
  for (size_t i = 0; i < count; ++i) {
    // With the pay type table, "2" and "25" both give the text of STRING_CASH_PAYMENT, while "9"
    // matches no entry and is shown as "9".
    if (codes[i].first == text[0]) return LangText(codes[i].key);
  }
  return text;
}

constexpr ReceiptCode kPayTypeCodes[] = {{L'0', "STRING_UNKNOW"},
                                         {L'1', "STRING_MOBILE_PAYMENT"},
                                         {L'2', "STRING_CASH_PAYMENT"},
                                         {L'3', "STRING_OTHER"},
                                         {L'4', "STRING_MIXED_PAYMENT"}};
// Unlike the pay types, this table has no entry for '0', so a trade type of "0" is shown as "0".
constexpr ReceiptCode kTradeTypeCodes[] = {{L'1', "STRING_TRADE_TYPE1"}, {L'2', "STRING_TRADE_TYPE2"},
                                           {L'3', "STRING_TRADE_TYPE3"}, {L'4', "STRING_TRADE_TYPE4"},
                                           {L'5', "STRING_TRADE_TYPE5"}, {L'6', "STRING_TRADE_TYPE6"}};
constexpr ReceiptCode kTradePlaceCodes[] = {{L'1', "STRING_TRADE_PLACES1"}, {L'2', "STRING_TRADE_PLACES2"}};

// The store's name, fetched from the store registry into the trade when the
// trade came without one.
std::wstring ReceiptStoreName(TradeInfo& trade) {
  // Filling the trade's own field means later calls for the same trade skip the registry. If the
  // lookup does not return 1, the field stays empty and the next call asks again.
  if (trade.achStoreName[0] == 0) {
    SdkStoreInfo store{};
    HubletMain* main = GetMainPtr();
    if (main && main->GetStoreInfo(trade.nStoreId, &store) == 1)
      vexbase::CopyToField(vexbase::FieldText(store.achStoreName), trade.achStoreName, sizeof(trade.achStoreName));
  }
  return ReceiptText(trade.achStoreName);
}

}  // namespace

// A count of -3 becomes 0 and one above kTradeGoodsRows becomes kTradeGoodsRows, so an index below
// the result stays inside stGoods.
int CashGoodsCount(const TradeInfo& trade) { return std::clamp(trade.nGoodsCount, 0, kTradeGoodsRows); }
int CashSettlementCount(const TradeInfo& trade) {
  return std::clamp(trade.nSettlementCount, 0, kTradeSettlementRows);
}
// GetReceiptField relies on this before it reads the first promotion.
int CashPromotionCount(const TradeInfo& trade) { return std::clamp(trade.nPromotionCount, 0, kTradePromotionRows); }

SdkCashOverlaySetting CurrentCashSetting() {
  // Zeroed because the result of the call below is not looked at. Zero hide flags show every item,
  // and empty titles select the built-in labels.
  SdkCashOverlaySetting setting{};
  if (HubletMain* main = GetMainPtr()) main->GetCashOverlaySetting(&setting);
  return setting;
}

bool CashGoodsColumnHidden(const SdkCashOverlaySetting& setting, int column) {
  switch (column) {
    case kCashGoodsName: return setting.stCommodityTitle.byIgnore != 0;
    case kCashGoodsUnitPrice: return setting.stStandardPrice.byIgnore != 0;
    case kCashGoodsDiscount: return setting.stCommodityDiscount.byIgnore != 0;
    case kCashGoodsAmount: return setting.stDiscountPayment.byIgnore != 0;
    case kCashGoodsCount: return setting.stCommodityCount.byIgnore != 0;
    // The sale type and sale model have plain integer flags in the setting instead of a display
    // item with byIgnore.
    case kCashGoodsSaleType: return setting.nSaleTypeIgnore != 0;
    case kCashGoodsSaleModel: return setting.nSaleModelIgnore != 0;
    // A number that is not a goods column counts as hidden, so a caller that checks first leaves
    // it out.
    default: return true;
  }
}

// Picks label and value by field number, then adds a colon to the label at the end. Cases that
// break get the colon, and those that return do not. A service title of "Till" thus comes out as
// "Till:". The setting is fetched on each call, so a new title shows up at the next call.
void CashContainerInfoImp::GetReceiptField(int field, TradeInfo& trade, std::wstring& label, std::wstring& value) {
  const SdkCashOverlaySetting setting = CurrentCashSetting();
  switch (field) {
    case kCashFieldTitle:
      label.clear();
      // The hyphen is added even when one of the two names is empty. There is no label, so this
      // case returns before the colon.
      value = ReceiptStoreName(trade) + L"-" + ReceiptText(trade.achDeviceTitle);
      return;
    case kCashFieldDeviceSn:
      label = ReceiptLabel(setting.stDeviceSn, "STRING_CASH_ID_CGP");
      value = ReceiptText(trade.achDeviceSn);
      break;
    case kCashFieldTradeNo:
      label = ReceiptLabel(setting.stTradeNo, "STRING_TRANS_ID_CGP");
      value = ReceiptText(trade.achTradeNo);
      break;
    case kCashFieldTradeTime:
      label = ReceiptLabel(setting.stTradeTime, "STRING_TRANS_TIME_CGP");
      value = ReceiptText(trade.achTradeTime);
      break;
    case kCashFieldCashier:
      label = ReceiptLabel(setting.stCashierName, "STRING_OPERATOR_CGP");
      value = ReceiptText(trade.achCashierName);
      break;
    case kCashFieldSalesman:
      label = ReceiptLabel(setting.stSalesmanName, "STRING_SALEMAN_CGP");
      value = ReceiptText(trade.achSalesmanName);
      break;
    case kCashFieldStoreName:
      label = ReceiptLabel(setting.stStoreName, "STRING_STORE_NAME_MD");
      value = ReceiptStoreName(trade);
      break;
    case kCashFieldPromotions:
      label = ReceiptLabel(setting.stPromotions, "STRING_COUPON_INFO_CGP");
      // Shows only the first promotion. The clamped count keeps entry 0 from being read when the
      // trade has none.
      value = CashPromotionCount(trade) > 0 ? ReceiptText(trade.stPromotions[0].achTitle) : std::wstring();
      break;
    case kCashFieldVipCode:
      label = ReceiptLabel(setting.stVipCode, "STRING_VIP_ID_CGP");
      value = ReceiptText(trade.achVipCode);
      break;
    case kCashFieldVipBalance:
      label = ReceiptLabel(setting.stVipBalance, "STRING_VIP_BALANCE_CGP");
      value = ReceiptInteger(trade.nVipBalance);
      break;
    case kCashFieldVipScore:
      label = ReceiptLabel(setting.stVipScore, "STRING_VIP_INTEGRAL_CGP");
      // The score has two decimals like money but no currency sign.
      value = ReceiptFormat(L"%.2f", trade.dVipScore);
      break;
    case kCashFieldCoupon:
      label = ReceiptLabel(setting.stCoupon, "STRING_COUPON_CGP");
      value = ReceiptText(trade.achCoupon);
      break;
    case kCashFieldShipAddress:
      label = ReceiptLabel(setting.stShipAddress, "STRING_SHOPADDRESS_CGP");
      value = ReceiptText(trade.achShipAddress);
      break;
    case kCashFieldShipTel:
      label = ReceiptLabel(setting.stShipTel, "STRING_SHOPTEL_CGP");
      value = ReceiptText(trade.achShipTel);
      break;
    case kCashFieldOriginalTradeNo:
      label = ReceiptLabel(setting.stOriginalTradeNo, "STRING_OLD_TICKET_NO");
      value = ReceiptText(trade.achOriginalTradeNo);
      break;
    case kCashFieldPayType:
      label = ReceiptLabel(setting.stPayType, "STRING_PAY_TYPE");
      // The size is passed explicitly because ReceiptCoded takes a pointer and cannot work it out.
      value = ReceiptCoded(trade.achPayType, sizeof(trade.achPayType), kPayTypeCodes, std::size(kPayTypeCodes));
      break;
    case kCashFieldPayCard:
      label = ReceiptLabel(setting.stPayCard, "STRING_PAY_CARD");
      value = ReceiptText(trade.achPayCard);
      break;
    case kCashFieldTradeType:
      label = ReceiptLabel(setting.stTradeType, "STRING_TRADE_TYPE");
      value = ReceiptCoded(trade.achTradeType, sizeof(trade.achTradeType), kTradeTypeCodes, std::size(kTradeTypeCodes));
      break;
    case kCashFieldTradePlaces:
      label = ReceiptLabel(setting.stTradePlaces, "STRING_TRADE_PLACES");
      value = ReceiptCoded(trade.achTradePlaces, sizeof(trade.achTradePlaces), kTradePlaceCodes,
                           std::size(kTradePlaceCodes));
      break;
    case kCashFieldTotal:
      // Total, discount, receivable and change use the built-in label only; the service's setting
      // is not consulted for their titles.
      label = LangText("STRING_TOTAL_CGP");
      value = ReceiptMoney(trade.dTotalAccount);
      break;
    case kCashFieldTotalCount:
      label = ReceiptLabel(setting.stTotalCount, "STRING_TOTAL_COUNT_CGP");
      value = ReceiptInteger(trade.nGoodsTotal);
      break;
    case kCashFieldDiscount:
      label = LangText("STRING_DISCOUNTS_CGP");
      value = ReceiptMoney(trade.dTotalBenefit);
      break;
    case kCashFieldReceivable:
      label = LangText("STRING_RECEIVABLE_CGP");
      value = ReceiptMoney(trade.dTotalPayment);
      break;
    case kCashFieldChange:
      label = LangText("STRING_GIVE_CHANGE_CGP");
      value = ReceiptMoney(trade.dChange);
      break;
    case kCashFieldWelcome:
      // The welcome text travels in the label, with an empty value, and returns so that no colon
      // follows it.
      label = LangText("STRING_WELCOME_CGP");
      value.clear();
      return;
    // Settlements (23) and the goods columns (26 to 32) end here with both outputs untouched;
    // GetGoodsField and the settlement helpers below supply their texts.
    default: return;
  }
  label += L":";
}

void CashContainerInfoImp::GetGoodsField(int column, const TradeInfo& trade, int index, std::wstring& text) {
  const int count = CashGoodsCount(trade);
  // Index 0 is the header, so goods are counted from 1. With three goods, 0 to 3 are accepted, and
  // an empty trade still has its header.
  if (index < 0 || index > count) return;
  const SdkCashOverlaySetting setting = CurrentCashSetting();
  // Header texts get no colon, unlike the labels of GetReceiptField.
  if (index == 0) {
    switch (column) {
      case kCashGoodsName: text = ReceiptLabel(setting.stCommodityTitle, "STRING_SHOP_NAME"); return;
      case kCashGoodsUnitPrice: text = ReceiptLabel(setting.stStandardPrice, "STRING_UNIT_PRICE"); return;
      case kCashGoodsDiscount: text = ReceiptLabel(setting.stCommodityDiscount, "STRING_DISCOUNT_CGP"); return;
      case kCashGoodsAmount: text = ReceiptLabel(setting.stDiscountPayment, "STRING_AMOUNT"); return;
      case kCashGoodsCount: text = ReceiptLabel(setting.stCommodityCount, "STRING_NUM"); return;
      case kCashGoodsSaleType:
        // This title is a plain array in the setting, not a display item, so the choice between it
        // and the built-in text is made here.
        text = setting.achSaleTypeTitle[0] ? ReceiptText(setting.achSaleTypeTitle) : LangText("STRING_CASH_SALE_TYPE");
        return;
      case kCashGoodsSaleModel:
        text =
            setting.achSaleModelTitle[0] ? ReceiptText(setting.achSaleModelTitle) : LangText("STRING_CASH_SALE_MODEL");
        return;
      default: return;
    }
  }
  // Index 3 reads stGoods[2]. The null format selects yen amounts. An unknown column clears the
  // text here, whereas in the header row it leaves the text alone.
  text = cashreceipt::GoodsCellText(column, trade.stGoods[index - 1], nullptr);
}

namespace cashreceipt {

// Formats one cell of a commodity row. The caller's currency format applies to the unit price and
// the amount only, and must take exactly one double; null falls back to yen with two decimals.
std::wstring GoodsCellText(int column, const TradeGoodsItem& goods, const wchar_t* currencyFormat) {
  const wchar_t* format = currencyFormat ? currencyFormat : L"\u00A5%.2f";
  switch (column) {
    case kCashGoodsName: return ReceiptText(goods.achTitle);
    case kCashGoodsUnitPrice: return ReceiptFormat(format, goods.dStandardPrice);
    // Three decimals and no currency sign: 0.85 is shown as 0.850.
    case kCashGoodsDiscount: return ReceiptFormat(L"%.3f", goods.dDiscount);
    case kCashGoodsAmount: return ReceiptFormat(format, goods.dDiscountPayment);
    case kCashGoodsCount: return ReceiptInteger(goods.nCount);
    // A missing sale type or sale model shows two dashes instead of a blank cell; a missing name
    // stays blank.
    case kCashGoodsSaleType: return goods.achSaleType[0] ? ReceiptText(goods.achSaleType) : std::wstring(L"--");
    case kCashGoodsSaleModel: return goods.achSaleModel[0] ? ReceiptText(goods.achSaleModel) : std::wstring(L"--");
    default: return std::wstring();
  }
}

// The colon is added here because settlement titles come from the trade and do not pass through
// GetReceiptField. An empty title leaves the colon alone.
std::wstring SettlementTitle(const TradeSettlementItem& item) { return ReceiptText(item.achTitle) + L":"; }
// Uses the fixed yen format, not the currency format that GoodsCellText accepts.
std::wstring SettlementAmount(const TradeSettlementItem& item) { return ReceiptMoney(item.dAmount); }

}  // namespace cashreceipt
