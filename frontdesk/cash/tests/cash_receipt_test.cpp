// The receipt renderer: the service's settings turned into receipt rows
// (hide flags, titles, the address split, settlements, coded values, the
// goods-name width) and trades whose counts exceed their arrays.
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/label.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "video/overlays/cash_container_info_imp.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// Every item hidden: a receipt then has only its title and welcome lines.
SdkCashOverlaySetting ReceiptAllHidden() {
  // Value-initialised, so each hide flag starts at 0, meaning shown, and has to be set to 1 here.
  // A case then clears just the flags it is about, and any row beyond title and welcome comes from
  // those.
  SdkCashOverlaySetting s{};
  for (SdkCashDisplayItem* item :
       {&s.stDeviceSn, &s.stTradeNo, &s.stTradeTime, &s.stTotalCount, &s.stCashierName, &s.stSalesmanName,
        &s.stStoreName, &s.stCommodityTitle, &s.stStandardPrice, &s.stCommodityDiscount, &s.stDiscountPayment,
        &s.stCommodityCount, &s.stPromotions, &s.stVipCode, &s.stVipBalance, &s.stVipScore, &s.stCoupon,
        &s.stShipAddress, &s.stShipTel, &s.stOriginalTradeNo, &s.stPayType, &s.stPayCard, &s.stTradeType,
        &s.stTradePlaces})
    item->byIgnore = 1;
  // These three are plain flags and not display items, so the loop above cannot reach them.
  s.nSaleTypeIgnore = 1;
  s.nSaleModelIgnore = 1;
  s.bySettlementsIgnore = 1;
  return s;
}

void ReceiptPutText(char* field, size_t size, const char* text) {
  // Clearing the whole field removes the rest of a longer earlier text and supplies the
  // terminator, since strncpy writes at most size - 1 characters. Longer text is cut.
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}
// The field must be a true array: for a pointer, sizeof would give the pointer's size, and on a
// 64-bit build the text would be cut to 7 characters.
#define RECEIPT_SET(field, text) ReceiptPutText(field, sizeof(field), text)

// The common starting trade, which the cases then alter. Its numbers agree with each other: 12.5 -
// 1 = 11.5 to pay, settled as 10 + 1.5, and 2 + 3 = 5 goods. Milk has no sale type while Bread has
// one, so both the "--" and the plain text appear.
std::unique_ptr<TradeInfo> ReceiptTrade() {
  auto trade = std::make_unique<TradeInfo>();
  // The same id is entered in the store registry by SettingsBecomeRows, which is what the fallback
  // for an empty store name finds.
  trade->nStoreId = 31;
  RECEIPT_SET(trade->achStoreName, "North");
  RECEIPT_SET(trade->achDeviceTitle, "Till cam");
  RECEIPT_SET(trade->achDeviceSn, "POS-7");
  RECEIPT_SET(trade->achTradeNo, "T-100");
  RECEIPT_SET(trade->achPayType, "21");
  trade->dTotalAccount = 12.5;
  trade->dTotalBenefit = 1;
  trade->dTotalPayment = 11.5;
  trade->nGoodsTotal = 5;
  trade->nGoodsCount = 2;
  RECEIPT_SET(trade->stGoods[0].achTitle, "Milk");
  trade->stGoods[0].nCount = 2;
  trade->stGoods[0].dStandardPrice = 3;
  RECEIPT_SET(trade->stGoods[1].achTitle, "Bread");
  trade->stGoods[1].nCount = 3;
  RECEIPT_SET(trade->stGoods[1].achSaleType, "promo");
  trade->nSettlementCount = 2;
  RECEIPT_SET(trade->stSettlements[0].achTitle, "Cash");
  trade->stSettlements[0].dAmount = 10;
  RECEIPT_SET(trade->stSettlements[1].achTitle, "Card");
  trade->stSettlements[1].dAmount = 1.5;
  return trade;
}

// A receipt built into a list of rows of the dialogs' row layout.
class ReceiptBench : public CashContainerInfoImp {
 public:
  ReceiptBench() : list_(std::make_unique<DirectUICore::CVerticalLayoutUI>()) {}
  // The first call parses the row layout; later calls pass no source, so the builder creates
  // another row from the markup it already holds. Each row is added to list_ as its parent, which
  // is where Compose reads it back. The result is null if the layout's root is not a Row.
  Row* NewRow() {
    DirectUICore::CControlUI* row = built_ ? builder_.Create(nullptr, nullptr, list_.get())
                                           : builder_.Create(CashContainerInfoImp::kDialogRowLayout, nullptr,
                                                             nullptr, list_.get());
    built_ = true;
    return dynamic_cast<Row*>(row);
  }
  // Each row as its shown labels' texts joined by "|".
  std::vector<std::wstring> Compose(TradeInfo& trade, const CashReceiptOptions& options) {
    // Without this, rows of an earlier receipt would stand in front of the new ones.
    list_->RemoveAll();
    // ComposeReceipt asks for a row each time it needs one, so the order of the calls is the order
    // of the list.
    ComposeReceipt(trade, options, [this] { return NewRow(); });
    std::vector<std::wstring> rows;
    for (int i = 0; i < list_->GetCount(); ++i) rows.push_back(Summary(static_cast<Row*>(list_->GetItemAt(i))));
    return rows;
  }
  // Leaves out hidden labels but keeps visible empty ones, so the text shows which columns a row
  // uses. A row with an empty left half reads "||Total:|" and the amount: two empty labels, then
  // the right-hand pair.
  static std::wstring Summary(Row* row) {
    std::wstring text;
    // A flag is needed because testing for empty text would swallow the separators after leading
    // empty labels.
    bool first = true;
    for (const wchar_t* name : {L"KeyOne", L"KeyTwo", L"KeyThree", L"KeyFour", L"KeyFive", L"KeySix", L"KeySeven"}) {
      DirectUICore::CControlUI* label = row->FindSubControl(name);
      if (!label || !label->IsVisible()) continue;
      if (!first) text += L"|";
      text += label->GetText();
      first = false;
    }
    return text;
  }
  Row* RowAt(int index) { return static_cast<Row*>(list_->GetItemAt(index)); }

 private:
  std::unique_ptr<DirectUICore::CVerticalLayoutUI> list_;
  DirectUICore::CDialogBuilder builder_;
  bool built_ = false;
};

using FrontdeskCashReceiptTest = FrontdeskUiTest;

// One table entry: setting is applied to the all-hidden settings and trade to a fresh
// ReceiptTrade, and rows is the full expected receipt, so an extra row fails as well as a missing
// one.
struct ReceiptCase {
  const char* name;
  std::function<void(SdkCashOverlaySetting&)> setting;
  std::function<void(TradeInfo&)> trade;
  bool paymentRows;
  std::vector<std::wstring> rows;
};

TEST_F(FrontdeskCashReceiptTest, SettingsBecomeRows) {
  const std::wstring title = L"North-Till cam";
  const std::wstring welcome = L"Welcome to patronize";
  const ReceiptCase cases[] = {
      {"everything hidden", [](SdkCashOverlaySetting&) {}, [](TradeInfo&) {}, true, {title, welcome}},
      {"built-in label",
       [](SdkCashOverlaySetting& s) { s.stDeviceSn.byIgnore = 0; },
       [](TradeInfo&) {},
       true,
       {title, L"Cash register no.:|POS-7", welcome}},
      {"the service's title",
       [](SdkCashOverlaySetting& s) {
         s.stDeviceSn.byIgnore = 0;
         // The service's title replaces the built-in label, and the receipt adds the colon itself:
         // "Till" becomes "Till:".
         RECEIPT_SET(s.stDeviceSn.achTitle, "Till");
       },
       [](TradeInfo&) {},
       true,
       {title, L"Till:|POS-7", welcome}},
      {"two goods columns, the sale type shows -- when empty",
       [](SdkCashOverlaySetting& s) {
         // With the title and the sale type shown, a goods row has two visible labels; the others
         // are hidden and so absent from the expected text.
         s.stCommodityTitle.byIgnore = 0;
         s.nSaleTypeIgnore = 0;
       },
       [](TradeInfo&) {},
       true,
       {title, L"goods name|" + LangText("STRING_CASH_SALE_TYPE"), L"Milk|--", L"Bread|promo", welcome}},
      {"settlements beside an empty left list",
       [](SdkCashOverlaySetting& s) { s.bySettlementsIgnore = 0; },
       [](TradeInfo&) {},
       true,
       {title, L"||Total:|\u00A512.50", L"||Discount:|\u00A51.00", L"||Accounts receivable:|\u00A511.50",
        L"||Cash:|\u00A510.00", L"||Card:|\u00A51.50", L"||The change:|\u00A50.00", welcome}},
      {"only the count when settlements are hidden",
       [](SdkCashOverlaySetting& s) { s.stTotalCount.byIgnore = 0; },
       [](TradeInfo&) {},
       true,
       {title, L"||Count:|5", welcome}},
      {"a long address beside the total",
       [](SdkCashOverlaySetting& s) {
         s.stShipAddress.byIgnore = 0;
         s.bySettlementsIgnore = 0;
       },
       [](TradeInfo& t) {
         // Thirty characters. Beside the right-hand list a line holds 11, giving 11 + 11 + 8, and
         // the total sits on the first of them while the discount waits until the address has
         // ended. Alone, in the later case, a line holds 22, giving 22 + 8.
         RECEIPT_SET(t.achShipAddress, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
         // No settlements, so the right-hand side is just the total, discount, receivable and
         // change.
         t.nSettlementCount = 0;
       },
       true,
       {title, L"Shop address:|ABCDEFGHIJK|Total:|\u00A512.50", L"|LMNOPQRSTUV||", L"|WXYZ0123||",
        L"||Discount:|\u00A51.00", L"||Accounts receivable:|\u00A511.50", L"||The change:|\u00A50.00", welcome}},
      {"a long address alone",
       [](SdkCashOverlaySetting& s) { s.stShipAddress.byIgnore = 0; },
       [](TradeInfo& t) { RECEIPT_SET(t.achShipAddress, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"); },
       true,
       {title, L"Shop address:|ABCDEFGHIJKLMNOPQRSTUV", L"|WXYZ0123", welcome}},
      {"a pay type coded by its first character",
       [](SdkCashOverlaySetting& s) { s.stPayType.byIgnore = 0; },
       [](TradeInfo&) {},
       true,
       {title, L"pay type:|cash payment", welcome}},
      {"an unknown code shown as it is",
       [](SdkCashOverlaySetting& s) { s.stPayType.byIgnore = 0; },
       [](TradeInfo& t) { RECEIPT_SET(t.achPayType, "9x"); },
       true,
       {title, L"pay type:|9x", welcome}},
      {"payment rows left out",
       [](SdkCashOverlaySetting& s) {
         // The pay type is switched on and still has to be missing, because paymentRows is false
         // for this case; the telephone shows that other left-hand rows remain.
         s.stPayType.byIgnore = 0;
         s.stShipTel.byIgnore = 0;
       },
       [](TradeInfo& t) { RECEIPT_SET(t.achShipTel, "5550100"); },
       false,
       {title, L"Shop telephone:|5550100", welcome}},
      {"the store's name from the registry",
       [](SdkCashOverlaySetting&) {},
       [](TradeInfo& t) { t.achStoreName[0] = 0; },
       true,
       {L"Registry name-Till cam", welcome}},
  };
  // The registry entry is present for all the cases, yet those with a store name in the trade
  // still show "North": the registry is used just when the trade's name is empty.
  SdkStoreInfo store{};
  store.nStoreId = 31;
  RECEIPT_SET(store.achStoreName, "Registry name");
  hub().main().stores[31] = store;
  for (const ReceiptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The hub's settings outlive a case, so they are reset here before the case's own change;
    // otherwise flags cleared by one case would show rows in the next.
    hub().main().cashSetting = ReceiptAllHidden();
    c.setting(hub().main().cashSetting);
    auto trade = ReceiptTrade();
    c.trade(*trade);
    CashReceiptOptions options;
    options.paymentRows = c.paymentRows;
    ReceiptBench bench;
    EXPECT_EQ(bench.Compose(*trade, options), c.rows);
  }
}

TEST_F(FrontdeskCashReceiptTest, EverythingShownGivesTheWholeReceiptInOrder) {
  // Zeroed settings show each item and carry no titles, so the built-in labels are expected.
  hub().main().cashSetting = SdkCashOverlaySetting{};
  auto trade = ReceiptTrade();
  trade->nGoodsCount = 3;
  RECEIPT_SET(trade->stGoods[2].achTitle, "Tea");
  ReceiptBench bench;
  const std::vector<std::wstring> rows = bench.Compose(*trade, CashReceiptOptions{});
  // Title, five header lines, goods header and three goods, twelve paired
  // lines (the second settlement adds one), welcome.
  ASSERT_EQ(rows.size(), 1u + 5 + 1 + 3 + 13 + 1);
  // Row 0 is the title, 1 to 5 the header lines, 6 the goods header, 7 to 9 the goods, 10 to 22
  // the paired lines and 23 the welcome. The size is asserted first because these lookups are
  // unchecked.
  EXPECT_EQ(rows[2], L"Transaction no.:|T-100");
  EXPECT_EQ(rows[6], L"goods name|unit price|discount|cout|price|" + LangText("STRING_CASH_SALE_TYPE") + L"|" +
                         LangText("STRING_CASH_SALE_MODEL"));
  // The price column reads 0.00 although two pieces at 3.00 were sold: the receipt does not
  // multiply count by unit price.
  EXPECT_EQ(rows[7], L"Milk|\u00A53.00|0.000|2|\u00A50.00|--|--");
  EXPECT_EQ(rows[10], L"Coupon information:||Total:|\u00A512.50");
  EXPECT_EQ(rows[14], L"Coupon card:||Cash:|\u00A510.00");
  // The left list pauses on this line and goes on in row 16, beside the change.
  EXPECT_EQ(rows[15], L"||Card:|\u00A51.50") << "a later settlement gets its own line";
  EXPECT_EQ(rows[16], L"original ticket number:||The change:|\u00A50.00");
  EXPECT_EQ(rows[19], L"Shop telephone:|") << "the telephone before the address";
  EXPECT_EQ(rows[20], L"Shop address:|");
}

TEST_F(FrontdeskCashReceiptTest, GoodsNameWidthFollowsTheShownColumns) {
  struct WidthCase {
    int shownColumns;
    int receiptWidth;
    int nameWidth;
  };
  // On a 450-pixel receipt the name gives way as columns are added: 180 for one or two, 150 for
  // three, 100 for four. At 300 pixels, two columns already bring it down to 100.
  const WidthCase cases[] = {{4, 450, 100}, {3, 450, 150}, {2, 450, 180}, {1, 450, 180}, {2, 300, 100}};
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.shownColumns) + " columns, " + std::to_string(c.receiptWidth) + " px");
    SdkCashOverlaySetting setting = ReceiptAllHidden();
    // Columns are switched on from the front, so the name is shown in each case and the count
    // comes last.
    SdkCashDisplayItem* columns[] = {&setting.stCommodityTitle, &setting.stStandardPrice,
                                     &setting.stCommodityDiscount, &setting.stCommodityCount};
    for (int i = 0; i < c.shownColumns; ++i) columns[i]->byIgnore = 0;
    // Has to be stored before SetGoodsHeader, which is passed no settings and takes the shown
    // columns from the hub.
    hub().main().cashSetting = setting;
    ReceiptBench bench;
    CashContainerInfoImp::Row* row = bench.NewRow();
    bench.SetGoodsHeader(row, c.receiptWidth, 2);
    EXPECT_EQ(row->FindSubControl(L"KeyOne")->GetFixedWidth(), c.nameWidth);
    EXPECT_EQ(row->FindSubControl(L"KeyOne")->GetFont(), 2);
  }
}

TEST_F(FrontdeskCashReceiptTest, CountsBeyondTheirArraysAreHeldToThem) {
  hub().main().cashSetting = ReceiptAllHidden();
  hub().main().cashSetting.stCommodityTitle.byIgnore = 0;
  hub().main().cashSetting.bySettlementsIgnore = 0;
  hub().main().cashSetting.stPromotions.byIgnore = 0;
  auto trade = ReceiptTrade();
  // Each count is wrong in its own way: 5000 goods are held to 100, 2^30 settlements to 10, and -7
  // promotions count as none.
  trade->nGoodsCount = 5000;
  trade->nSettlementCount = 1 << 30;
  trade->nPromotionCount = -7;
  // If the negative count let an entry through, this text would show up in the receipt's left-hand
  // list.
  RECEIPT_SET(trade->stPromotions[0].achTitle, "never read");
  ReceiptBench bench;
  const std::vector<std::wstring> rows = bench.Compose(*trade, CashReceiptOptions{});
  // Title, goods header, 100 goods, four right-hand lines and ten
  // settlement lines, welcome.
  EXPECT_EQ(rows.size(), 1u + 1 + 100 + 4 + 10 + 1);
  // Row 0 is the title, 1 the goods header and 2 to 101 the goods, so 102 is the first paired
  // line.
  EXPECT_EQ(rows[102], L"Coupon information:||Total:|\u00A512.50") << "a negative promotion count shows none";

  std::wstring text = L"kept";
  // Goods are numbered from 1 and index 0 stands for the column's heading, so with 100 goods held,
  // 101 is the first index out of range. The text passed in must then be left as it was.
  bench.GetGoodsField(kCashGoodsName, *trade, 101, text);
  EXPECT_EQ(text, L"kept") << "an index past the held count";
  bench.GetGoodsField(kCashGoodsName, *trade, 0, text);
  EXPECT_EQ(text, L"goods name");
  // Both start non-empty so that clearing them would be noticed as well as filling them.
  std::wstring label = L"l", value = L"v";
  bench.GetReceiptField(kCashFieldSettlements, *trade, label, value);
  EXPECT_EQ(label + value, L"lv") << "field 23 has no entry";
}

}  // namespace
