/*
 * Copies one trade from a parsed JSON answer into the fixed-size TradeInfo record. ReadTradeHead
 * fills the single fields under keys that do not vary, while ReadTradeRows fills the goods,
 * settlement and promotion tables under the keys of the RowKeys it is given. The two touch
 * different fields and can run in either order. RowCount bounds every table before its loop
 * starts, so an answer with too many rows is cut and logged, and the rest of the trade is still
 * read.
 */
#include "requests/cash_overlay/trade_reader.h"

#include <cmath>

#include "core/web_log.h"
#include "requests/cash_overlay/cash_steps.h"
#include "requests/web_request.h"

namespace tradereader {

// The values are matched to RowKeys by position, so a member added or moved there must be added or
// moved in both tables. All of them are char pointers, and the compiler would not notice a swap.
const RowKeys kTradeListRows = {"commodity_title", "settlement_title", "settlement_account", "promotion_title",
                                "[ParseGetTradeListResponse]"};
// The receipt uses "title" in all three row arrays; only the array a row sits in tells them apart.
const RowKeys kReceiptRows = {"title", "title", "account", "title", "[ParseCashInfoResponse]"};

namespace {

using cashsteps::AmountFromText;

// The element count of a row array, cut to the table; the cut is written.
int32_t RowCount(const Json::Value& rows, int32_t limit, const RowKeys& keys) {
  // Anything but an array, an object included, counts as no rows, and the caller's loop does not
  // run.
  if (!rows.isArray()) return 0;
  // Compared as unsigned before the cast, so a huge array cannot turn into a negative count. With
  // a limit of 10, 12 rows are logged and give 10, while exactly 10 pass without a log line.
  if (rows.size() > static_cast<Json::ArrayIndex>(limit)) {
    WEB_LOG_ERROR("%s parse error array overflow!", keys.overflowTag);
    return limit;
  }
  return static_cast<int32_t>(rows.size());
}

// A value of another type leaves the field as it was. The capacity is passed along because the
// array's size is lost once it becomes a pointer.
void CopyIfString(const Json::Value& value, char* field, size_t capacity) {
  if (value.isString()) CopyJsonText(value, field, capacity);
}

// Only the title key differs between the two answers; the other goods keys are the same in both
// and are written out here.
void ReadGoods(const Json::Value& row, const RowKeys& keys, TradeGoodsItem& goods) {
  goods.nCount = TextNumber(Member(row, "count"));
  CopyJsonText(Member(row, keys.goodsTitle), goods.achTitle);
  goods.dStandardPrice = AmountFromText(Member(row, "standard_price"));
  goods.dSoldPrice = AmountFromText(Member(row, "sold_price"));
  goods.dStandardPayment = AmountFromText(Member(row, "standard_payment"));
  goods.dDiscountPayment = AmountFromText(Member(row, "discount_payment"));
  goods.dDiscount = AmountFromText(Member(row, "commodity_discount"));
  CopyIfString(Member(row, "sale_type"), goods.achSaleType, sizeof(goods.achSaleType));
  CopyIfString(Member(row, "sale_model"), goods.achSaleModel, sizeof(goods.achSaleModel));
}

}  // namespace

void ReadTradeHead(const Json::Value& trade, TradeInfo& out) {
  out.nStoreId = TextNumber(Member(trade, "store_id"));
  CopyJsonText(Member(trade, "store_name"), out.achStoreName);
  CopyJsonText(Member(trade, "device_auto_id"), out.achDeviceAutoId);
  CopyJsonText(Member(trade, "device_title"), out.achDeviceTitle);
  CopyJsonText(Member(trade, "alias"), out.achAlias);
  CopyJsonText(Member(trade, "device_sn"), out.achDeviceSn);
  CopyJsonText(Member(trade, "trade_no"), out.achTradeNo);
  CopyJsonText(Member(trade, "trade_time"), out.achTradeTime);
  CopyJsonText(Member(trade, "upload_time"), out.achUploadTime);
  CopyJsonText(Member(trade, "create_time"), out.achCreateTime);
  CopyJsonText(Member(trade, "vip_code"), out.achVipCode);
  // The record keeps the balance as a whole number, so the fraction is cut toward zero: 12.75
  // becomes 12 and -12.75 becomes -12. The other amounts keep their fractions.
  out.nVipBalance = static_cast<int32_t>(std::trunc(AmountFromText(Member(trade, "vip_balance"))));
  out.dVipScore = AmountFromText(Member(trade, "vip_score"));
  out.dTotalAccount = AmountFromText(Member(trade, "total_account"));
  out.dTotalPayment = AmountFromText(Member(trade, "total_payment"));
  out.dChange = AmountFromText(Member(trade, "change"));
  out.dTotalBenefit = AmountFromText(Member(trade, "total_benefit_account"));
  out.dTotalDiscount = AmountFromText(Member(trade, "total_discount"));
  CopyJsonText(Member(trade, "cashier_name"), out.achCashierName);
  CopyJsonText(Member(trade, "salesman_name"), out.achSalesmanName);
  CopyJsonText(Member(trade, "coupon"), out.achCoupon);
  CopyJsonText(Member(trade, "ship_address"), out.achShipAddress);
  CopyJsonText(Member(trade, "ship_tel"), out.achShipTel);
  CopyJsonText(Member(trade, "original_trade_no"), out.achOriginalTradeNo);
  CopyJsonText(Member(trade, "pay_type"), out.achPayType);
  CopyJsonText(Member(trade, "sub_pay_type"), out.achSubPayType);
  CopyJsonText(Member(trade, "pay_card"), out.achPayCard);
  CopyJsonText(Member(trade, "trade_places"), out.achTradePlaces);
  CopyJsonText(Member(trade, "trade_type"), out.achTradeType);
}

// Rows past the new counts are not cleared, so a reused record may still hold older ones there and
// readers must go by the counts.
int32_t ReadTradeRows(const Json::Value& trade, const RowKeys& keys, TradeInfo& out) {
  const Json::Value& goods = Member(trade, "commodities");
  out.nGoodsCount = RowCount(goods, kTradeGoodsRows, keys);
  // Summing in 64 bits avoids signed overflow in the loop. Two counts of 2,000,000,000 add up to
  // 4,000,000,000, which the final cast returns as -294,967,296.
  int64_t total = 0;  // the low 32 bits are kept, whatever the counts
  for (int32_t i = 0; i < out.nGoodsCount; ++i) {
    ReadGoods(goods[static_cast<Json::ArrayIndex>(i)], keys, out.stGoods[i]);
    // Only stored rows are summed; goods cut off by the table limit are missing from the total as
    // well.
    total += out.stGoods[i].nCount;
  }
  const Json::Value& settlements = Member(trade, "settlements");
  // Each table is cut on its own, so too many goods do not shorten the settlements or promotions.
  out.nSettlementCount = RowCount(settlements, kTradeSettlementRows, keys);
  for (int32_t i = 0; i < out.nSettlementCount; ++i) {
    const Json::Value& row = settlements[static_cast<Json::ArrayIndex>(i)];
    CopyJsonText(Member(row, keys.settlementTitle), out.stSettlements[i].achTitle);
    out.stSettlements[i].dAmount = AmountFromText(Member(row, keys.settlementAmount));
  }
  const Json::Value& promotions = Member(trade, "promotions");
  out.nPromotionCount = RowCount(promotions, kTradePromotionRows, keys);
  for (int32_t i = 0; i < out.nPromotionCount; ++i) {
    CopyJsonText(Member(promotions[static_cast<Json::ArrayIndex>(i)], keys.promotionTitle),
                 out.stPromotions[i].achTitle);
  }
  return static_cast<int32_t>(total);
}

}  // namespace tradereader
