#pragma once
// The receipt renderer every receipt of a point-of-sale trade derives from:
// the label and value of each receipt item (the service's title replacing
// the built-in label, coded values, money as "¥%.2f"), the goods columns,
// and the row styles that fill one receipt row (a horizontal layout of the
// seven labels KeyOne .. KeySeven). `ComposeReceipt` lays a whole receipt
// out in the common order; the owners choose its options. The service's
// receipt settings are fetched afresh on every call. GUI thread only.
#include <apigate/cash_records.h>

#include <functional>
#include <string>

namespace DirectUICore {
class CContainerUI;
}

// Receipt field numbers (GetReceiptField) and goods columns (GetGoodsField).
enum CashReceiptField : int {
  kCashFieldTitle = 0,
  kCashFieldDeviceSn = 1,
  kCashFieldTradeNo = 2,
  kCashFieldTradeTime = 3,
  kCashFieldCashier = 4,
  kCashFieldSalesman = 5,
  kCashFieldStoreName = 6,
  kCashFieldPromotions = 7,
  kCashFieldVipCode = 8,
  kCashFieldVipBalance = 9,
  kCashFieldVipScore = 10,
  kCashFieldCoupon = 11,
  kCashFieldShipAddress = 12,
  kCashFieldShipTel = 13,
  kCashFieldOriginalTradeNo = 14,
  kCashFieldPayType = 15,
  kCashFieldPayCard = 16,
  kCashFieldTradeType = 17,
  kCashFieldTradePlaces = 18,
  kCashFieldTotal = 19,
  kCashFieldTotalCount = 20,
  kCashFieldDiscount = 21,
  kCashFieldReceivable = 22,
  kCashFieldSettlements = 23,
  kCashFieldChange = 24,
  kCashFieldWelcome = 25,
  kCashGoodsName = 26,
  kCashGoodsUnitPrice = 27,
  kCashGoodsDiscount = 28,
  kCashGoodsAmount = 29,
  kCashGoodsCount = 30,
  kCashGoodsSaleType = 31,
  kCashGoodsSaleModel = 32,
};

// The counts of a trade's lists, each held to its array (a trade from the
// service or a file may carry any number).
int CashGoodsCount(const TradeInfo& trade);
int CashSettlementCount(const TradeInfo& trade);
int CashPromotionCount(const TradeInfo& trade);

// The service's receipt settings as the business layer holds them now
// (zero, every item shown, when it has none).
SdkCashOverlaySetting CurrentCashSetting();

// Whether a goods column (26 to 32) is hidden by the setting.
bool CashGoodsColumnHidden(const SdkCashOverlaySetting& setting, int column);

// The options a receipt owner chooses for ComposeReceipt.
struct CashReceiptOptions {
  bool titleLine = true;
  bool storeNameLine = false;
  bool separators = false;
  bool paymentRows = true;  // original ticket number, pay type, pay card
  bool welcomeLine = true;
  int receiptWidth = 450;
  int font = 4;
};

class CashContainerInfoImp {
 public:
  using Row = DirectUICore::CContainerUI;
  // The row layouts: the video cells' popup rows (white, font 4) and the
  // dialogs' rows.
  static constexpr const wchar_t* kPopupRowLayout = L"WIDGET_CASHINFO_ITEM.xml";
  static constexpr const wchar_t* kDialogRowLayout = L"Cash_Overlay/WIDGET_CASHINFO_ITEM.xml";

  virtual ~CashContainerInfoImp() = default;
  virtual void SetPairRow(Row* row, const std::wstring& leftLabel, const std::wstring& leftValue,
                          const std::wstring& rightLabel, const std::wstring& rightValue, int font);
  virtual void SetGoodsRow(Row* row, TradeGoodsItem commodity, const wchar_t* currencyFormat, int receiptWidth,
                           int font);
  // Styles 0 centred line, 1 label and value, 3 right-hand pair, 5 label
  // then value from the left; any other style does nothing.
  virtual void SetLineRow(int style, Row* row, const std::wstring& first, const std::wstring& second, int font);
  virtual void SetGoodsHeader(Row* row, int receiptWidth, int font);
  virtual void SetSettlementRow(Row* row, const std::wstring& leftLabel, const std::wstring& leftValue,
                                const std::wstring& rightLabel, const std::wstring& rightValue, int font);
  // Fields 0 to 22, 24 and 25; any other number leaves both outputs. Fields
  // 0 and 6 may copy the store's name into the trade.
  virtual void GetReceiptField(int field, TradeInfo& trade, std::wstring& label, std::wstring& value);
  // Columns 26 to 32: index 0 the header, 1 .. count the commodity's value;
  // any other index leaves the output.
  virtual void GetGoodsField(int column, const TradeInfo& trade, int index, std::wstring& text);

  // Lays the trade's receipt out, one row from `newRow` per line, in the
  // common order; the number of rows built.
  int ComposeReceipt(TradeInfo& trade, const CashReceiptOptions& options, const std::function<Row*()>& newRow);
};
