#pragma once
// Records of the cash overlay requests (request group 3): POS trades with
// their receipts, cash statistics and overlay settings, and the cashier
// loss-prevention lists and analyses. Every record holds only numbers and
// character arrays, so the host copies each as plain bytes; every text is
// NUL-terminated and cut to its array.
#include <cstddef>
#include <cstdint>

// --- trade lists

// The trade-list query. Modes: 1 trades with one trade number; 2 one
// store's trades on given devices in a time range (ascending); 3 the trades
// of several stores in a time range, page by page; any other value one
// store's trades by cursor, or by time scope when both times are set.
struct SdkTradeListParam {
  int32_t nKey;  // handed back in every trade and in the closing result
  int32_t nStoreId;
  int32_t nCallerValue;  // the caller's own, not read
  int32_t nMode;
  int32_t nPage;   // modes 1 to 3
  int32_t nCount;  // trades per page, modes 1 to 3
  int32_t anCallerValues[4];
  char achTradeNo[64];
  char achCursor[64];
  char achStartTime[64];
  char achEndTime[64];
  char achDeviceIds[256];  // comma-separated
};
static_assert(sizeof(SdkTradeListParam) == 552);
static_assert(offsetof(SdkTradeListParam, achTradeNo) == 40);
static_assert(offsetof(SdkTradeListParam, achStartTime) == 168);
static_assert(offsetof(SdkTradeListParam, achDeviceIds) == 296);

struct TradeGoodsItem {
  int32_t nCount;
  char achTitle[128];
  double dStandardPrice;
  double dSoldPrice;
  double dStandardPayment;
  double dDiscountPayment;
  double dDiscount;
  char achSaleType[128];
  char achSaleModel[128];
};
static_assert(sizeof(TradeGoodsItem) == 432);

struct TradeSettlementItem {
  char achTitle[24];
  double dAmount;
};
static_assert(sizeof(TradeSettlementItem) == 32);

struct TradePromotionItem {
  char achTitle[128];
};

inline constexpr int kTradeGoodsRows = 100;
inline constexpr int kTradeSettlementRows = 10;
inline constexpr int kTradePromotionRows = 5;

// One POS trade with its receipt.
struct TradeInfo {
  int32_t nKey;  // the query's key (the window a trade belongs to)
  char achCurrentCursor[64];
  char achNextCursor[64];
  int32_t nStoreId;
  char achTradeId[32];
  char achStoreName[64];
  char achDeviceAutoId[64];
  char achDeviceTitle[376];
  char achAlias[128];
  char achDeviceSn[128];
  char achTradeNo[256];
  char achTradeTime[32];
  char achUploadTime[32];
  char achCreateTime[32];
  char achVipCode[64];
  int32_t nVipBalance;
  double dVipScore;
  int32_t nGoodsTotal;
  double dTotalAccount;
  double dTotalPayment;
  double dChange;
  double dTotalBenefit;
  double dTotalDiscount;
  char achCashierName[64];
  char achSalesmanName[32];
  char achCoupon[64];
  char achShipAddress[256];
  char achShipTel[16];
  char achOriginalTradeNo[256];
  char achPayType[32];
  char achSubPayType[32];
  char achPayCard[32];
  char achTradePlaces[64];
  char achTradeType[64];
  int32_t nGoodsCount;
  TradeGoodsItem stGoods[kTradeGoodsRows];
  int32_t nSettlementCount;
  TradeSettlementItem stSettlements[kTradeSettlementRows];
  int32_t nPromotionCount;
  TradePromotionItem stPromotions[kTradePromotionRows];
  char achCaseText[256];  // empty in trade lists; the receipt detail's case
  // The fields above, naturally aligned, make a 46760-byte record; the
  // record that the client's pages and the player module exchange is 46792
  // bytes long, so 32 bytes after the case text stay free (zero).
  uint8_t abReserved[32];
};
static_assert(offsetof(TradeInfo, nVipBalance) == 1344);
static_assert(offsetof(TradeInfo, dVipScore) == 1352);
static_assert(offsetof(TradeInfo, nGoodsCount) == 2320);
static_assert(offsetof(TradeInfo, stGoods) == 2328);
static_assert(offsetof(TradeInfo, stSettlements) == 45536);
static_assert(offsetof(TradeInfo, achCaseText) == 46500);
static_assert(offsetof(TradeInfo, abReserved) == 46756);
static_assert(sizeof(TradeInfo) == 46792);

// The paging of a mode-3 trade list.
struct SdkTradePageInfo {
  int32_t nCurrentPage;
  int32_t nPageSize;
  int32_t nTotalCount;
  int32_t nPages;  // total / page size rounded up; 0 for a page size below 1
};

// --- statistics and overlay settings

struct SdkCashStatisticsParam {
  int32_t nKind;       // handed back by the statistics request
  int32_t nStartTime;  // seconds since 1970; its local date starts the range
  int32_t nDayCount;   // days added to the start date for the end date
};

struct SdkCashStatisticsInfo {
  int32_t nTradeTotal;
  int32_t nStoresWithTrades;
  int32_t nBoundStores;
  int32_t nBoundStoresWithoutTrades;
  int32_t nUnboundStores;
};

// The head of the per-slot and per-store trade counts; the slot counts
// (int32 each) and then the store rows follow it in the same block.
struct SdkCashAnalysisInfo {
  int32_t nStartTime;
  int32_t nDayCount;
  int32_t nSlotCount;
  int32_t nStoreCount;
};
static_assert(sizeof(SdkCashAnalysisInfo) == 16);

struct SdkCashAnalysisStoreRow {
  int32_t nTradeCount;
  int32_t nStoreId;
};

struct SdkCashDisplayItem {
  int8_t byIgnore;
  char achTitle[32];
};
static_assert(sizeof(SdkCashDisplayItem) == 33);

struct SdkCashOverlaySetting {
  SdkCashDisplayItem stDeviceSn;
  SdkCashDisplayItem stTradeNo;
  SdkCashDisplayItem stTradeTime;
  SdkCashDisplayItem stTotalCount;
  SdkCashDisplayItem stCashierName;
  SdkCashDisplayItem stSalesmanName;
  SdkCashDisplayItem stStoreName;
  SdkCashDisplayItem stCommodityTitle;
  SdkCashDisplayItem stStandardPrice;
  SdkCashDisplayItem stCommodityDiscount;
  SdkCashDisplayItem stDiscountPayment;
  SdkCashDisplayItem stCommodityCount;
  int32_t nSaleTypeIgnore;
  char achSaleTypeTitle[32];
  int32_t nSaleModelIgnore;
  char achSaleModelTitle[32];
  SdkCashDisplayItem stPromotions;
  SdkCashDisplayItem stVipCode;
  SdkCashDisplayItem stVipBalance;
  SdkCashDisplayItem stVipScore;
  SdkCashDisplayItem stCoupon;
  SdkCashDisplayItem stShipAddress;
  SdkCashDisplayItem stShipTel;
  int8_t bySettlementsIgnore;
  SdkCashDisplayItem stOriginalTradeNo;
  SdkCashDisplayItem stPayType;
  SdkCashDisplayItem stPayCard;
  SdkCashDisplayItem stTradeType;
  SdkCashDisplayItem stTradePlaces;
  int32_t nAdvanceTime;  // seconds; 10 unless the service says otherwise
  int32_t nDisplayTime;  // seconds; 10 by default, 20 for a value below 1
};
static_assert(offsetof(SdkCashOverlaySetting, nSaleTypeIgnore) == 396);

// --- loss prevention

// The loss-prevention query of the cashier lists and the analyses; which
// command sends which field is said at its export.
struct SdkLossPreventParam {
  int32_t nPageSize;
  int32_t nPage;
  int32_t nStartTime;  // seconds since 1970 of the first day; 0: no range
  int32_t nDayCount;
  char achType[64];
  char achTradeId[32];
  char achVipCardNo[32];
  char achTradeNo[64];
  char achCommodityTitle[1024];
  int32_t bCoupon;
  char achTradeType[32];
  int32_t nStatus;
  int32_t bOrder;
  int32_t nCountType;
  int32_t nRequestTag;  // handed back so the caller can drop stale answers
};
static_assert(sizeof(SdkLossPreventParam) == 1284);

struct SdkCashPageInfo {
  int32_t nPage;
  int32_t nPageSize;
  int32_t nTotal;
  int32_t nPageCount;  // total / page size rounded up; 0 for a page size below 1
};

// The leading part that the unusual-cashier and cashier entries share; on
// its own the abnormality of one receipt (status and event id only).
struct SdkCashUnusualInfo {
  char achId[32];
  char achTradeId[32];
  int32_t nStoreId;
  char achStoreName[64];
  char achTradeNo[256];
  char achTradeTime[32];
  char achImgUrl[256];
  int32_t nDeviceAutoId;
  int32_t nType;
  int32_t nStatus;  // 1 pending, 2 solved
  int32_t nEventId;
  int32_t bUnusual;
};
static_assert(sizeof(SdkCashUnusualInfo) == 696);

inline constexpr int kCashSubTrades = 16;

struct SdkCashSubTradeItem {
  char achId[32];
  int32_t nType;
  int32_t bUnusual;
  char achTitle[512];
  char achTitleKeys[8];  // the digits of the keys of "title_json"; not NUL-terminated when all 8
  int32_t nTitleKeyCount;
};

struct SdkCashExceptItem {
  SdkCashUnusualInfo stHead;
  char achTitle[512];
  char achTitleKeys[8];
  int32_t nTitleKeyCount;
  int32_t nUnusualSubTradeCount;
  int32_t nSubTradeCount;
  SdkCashSubTradeItem stSubTrades[kCashSubTrades];
};
static_assert(sizeof(SdkCashExceptItem) == 10252);

struct SdkCashHouseItem {
  SdkCashUnusualInfo stHead;  // status, event id and unusual flag stay 0
  char achCashierName[64];
  double dOriginPrice;
  double dDiscount;
  double dFactPrice;
  int32_t nGoodsCount;
  int32_t nTradeType;
  char achCoupon[128];
  char achVipCode[32];
  char achDeviceTitle[64];
  char achOriginalTradeNo[256];
};
static_assert(sizeof(SdkCashHouseItem) == 1272);

// The receipt-detail query.
struct SdkTradeInfoParam {
  char achTradeId[32];
  char achOriginalTradeNo[256];
  int32_t nRequestTag;
  int32_t nKey;  // not 0: the trade's key, and the original number is not sent
};
static_assert(sizeof(SdkTradeInfoParam) == 296);

struct SdkCashSkuItem {
  char achSku[128];
  char achCommodityTitle[128];
};

inline constexpr int kCashUnusualRates = 16;

struct SdkCashUnusualRate {
  int32_t nType;
  char achName[20];
  int32_t nCount;
  char achRate[16];  // as the service writes it
};
static_assert(sizeof(SdkCashUnusualRate) == 44);

struct SdkCashOverviewInfo {
  int32_t nTotalOrderCount;
  int32_t nTotalUnusualCount;
  int32_t nTotalUnusualTradeCount;
  int32_t nUnusualTradeCount;
  int32_t nAiUnusualTradeCount;
  int32_t nAiCheckCount;
  SdkCashUnusualRate stRates[kCashUnusualRates];
};

struct SdkCashStoreAnalysisItem {
  int32_t nStoreId;
  int32_t nUnusualCount;
  int32_t nUnusualTradeCount;
  SdkCashUnusualRate stRates[kCashUnusualRates];
};

struct SdkCashAbnormalItem {
  int32_t nAbnormalType;
  char achTypeName[32];
};
