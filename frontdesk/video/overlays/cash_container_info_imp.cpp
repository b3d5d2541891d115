// The row styles of the receipt renderer and the common receipt order.
#include "video/overlays/cash_container_info_imp.h"

#include <vexor/directui/container.h>
#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/text_format.h>

#include <algorithm>
#include <vector>

#include "video/overlays/cash_receipt_texts.h"

namespace {

// The seven labels of one receipt row, reached by name.
struct ReceiptRowLabels {
  // May be null; Find then returns null, and the small Receipt helpers below do nothing for a null
  // label.
  DirectUICore::CContainerUI* row;
  DirectUICore::CLabelUI* Find(const wchar_t* name) const {
    // The cast also gives null when a control of that name exists but is not a label, so a row
    // layout without one of the names is tolerated.
    return row ? dynamic_cast<DirectUICore::CLabelUI*>(row->FindSubControl(name)) : nullptr;
  }
};

// Room past a measured text for the ink that anti-aliasing spills.
constexpr int kReceiptInkRoom = 2;

// The position matters: entry i shows the goods column at position i of kReceiptGoodsColumns, so
// the two arrays must keep the same order and length.
constexpr const wchar_t* kReceiptKeys[] = {L"KeyOne", L"KeyTwo", L"KeyThree", L"KeyFour",
                                           L"KeyFive", L"KeySix", L"KeySeven"};

void ReceiptShow(DirectUICore::CLabelUI* label, bool show) {
  if (label) label->SetVisible(show);
}

// Filling a label also makes it visible, even with an empty text. A row style therefore has to
// hide the labels it leaves out, and must not fill a label it wants hidden.
void ReceiptPut(DirectUICore::CLabelUI* label, const std::wstring& text, int font) {
  if (!label) return;
  label->SetText(text);
  label->SetAttribute(L"font", std::to_wstring(font).c_str());
  label->SetVisible(true);
}

void ReceiptAlign(DirectUICore::CLabelUI* label, const wchar_t* align) {
  if (label) label->SetAttribute(L"align", align);
}

void ReceiptWidth(DirectUICore::CLabelUI* label, int width) {
  if (label) label->SetAttribute(L"width", std::to_wstring(width).c_str());
}

void ReceiptFixedWidth(DirectUICore::CLabelUI* label, int width) {
  if (label) label->SetFixedWidth(width);
}

// A pair row's left label keeps its width, widened where its text needs
// more (English labels are longer than the Chinese ones it was laid out
// for): the whole label shows before its value.
void ReceiptLabelWidth(DirectUICore::CLabelUI* label, int least) {
  // Measures the text and font the label holds now, so it has to run after ReceiptPut. Without a
  // paint manager no font can be looked up, and the label gets the least width.
  if (!label) return;
  int width = least;
  if (DirectUICore::CPaintManagerUI* manager = label->GetManager()) {
    const vexgfx::Rect measured =
        vexgfx::MeasureTextLine(vexbase::WideToUtf8(label->GetText()), manager->GetFont(label->GetFont()));
    const RECT padding = label->GetTextPadding();
    // With a least width of 100, a text measuring 110 with 4 of padding on either side gives 118 +
    // 2 = 120, while one measuring 60 stays at 100.
    width = std::max(width, static_cast<int>(measured.Width() + padding.left + padding.right) + kReceiptInkRoom);
  }
  label->SetFixedWidth(width);
}

// The goods name takes what the other shown columns leave.
void ReceiptGoodsNameWidth(const ReceiptRowLabels& labels, const bool shown[7], int receiptWidth) {
  // With the name column hidden there is nothing to size; the other columns are not touched here
  // in either case.
  if (!shown[0]) return;
  // The count includes the name column itself.
  const int columns = static_cast<int>(std::count(shown, shown + 7, true));
  int width = 180;
  // On a receipt 400 wide the name gets 180 with one or two columns shown, 150 with three and 100
  // from four on. At 320 or less it gets 100 whatever the count.
  if (receiptWidth <= 320 || columns > 3) {
    width = 100;
  } else if (columns == 3) {
    width = 150;
  }
  ReceiptFixedWidth(labels.Find(L"KeyOne"), width);
}

// The columns of the seven labels, in label order.
constexpr int kReceiptGoodsColumns[7] = {kCashGoodsName,   kCashGoodsUnitPrice, kCashGoodsDiscount, kCashGoodsCount,
                                         kCashGoodsAmount, kCashGoodsSaleType,  kCashGoodsSaleModel};

void ReceiptShownColumns(const SdkCashOverlaySetting& setting, bool shown[7]) {
  for (int i = 0; i < 7; ++i) shown[i] = !CashGoodsColumnHidden(setting, kReceiptGoodsColumns[i]);
}

// A nonzero byIgnore hides the field. Each case pairs one field code with its own switch in the
// setting, so a new field that can be hidden needs a case here.
bool ReceiptFieldHidden(const SdkCashOverlaySetting& s, int field) {
  switch (field) {
    case kCashFieldDeviceSn: return s.stDeviceSn.byIgnore != 0;
    case kCashFieldTradeNo: return s.stTradeNo.byIgnore != 0;
    case kCashFieldTradeTime: return s.stTradeTime.byIgnore != 0;
    case kCashFieldCashier: return s.stCashierName.byIgnore != 0;
    case kCashFieldSalesman: return s.stSalesmanName.byIgnore != 0;
    case kCashFieldStoreName: return s.stStoreName.byIgnore != 0;
    case kCashFieldPromotions: return s.stPromotions.byIgnore != 0;
    case kCashFieldVipCode: return s.stVipCode.byIgnore != 0;
    case kCashFieldVipBalance: return s.stVipBalance.byIgnore != 0;
    case kCashFieldVipScore: return s.stVipScore.byIgnore != 0;
    case kCashFieldCoupon: return s.stCoupon.byIgnore != 0;
    case kCashFieldShipAddress: return s.stShipAddress.byIgnore != 0;
    case kCashFieldShipTel: return s.stShipTel.byIgnore != 0;
    case kCashFieldOriginalTradeNo: return s.stOriginalTradeNo.byIgnore != 0;
    case kCashFieldPayType: return s.stPayType.byIgnore != 0;
    case kCashFieldPayCard: return s.stPayCard.byIgnore != 0;
    case kCashFieldTradeType: return s.stTradeType.byIgnore != 0;
    case kCashFieldTradePlaces: return s.stTradePlaces.byIgnore != 0;
    case kCashFieldTotalCount: return s.stTotalCount.byIgnore != 0;
    // Codes without a case count as shown, which leaves it to the caller whether to list them.
    default: return false;
  }
}

// Cuts a text into pieces of `size` characters (the last holds the rest).
std::vector<std::wstring> ReceiptPieces(const std::wstring& text, size_t size) {
  std::vector<std::wstring> pieces;
  // 25 characters with a size of 11 give pieces of 11, 11 and 3. An empty text gives no piece at
  // all, so a caller must check the length before it takes the first one. The size must not be 0,
  // or the loop would never advance.
  for (size_t at = 0; at < text.size(); at += size) pieces.push_back(text.substr(at, size));
  return pieces;
}

// The right-hand items: the totals with the settlements, or only the count.
std::vector<int> ReceiptRightFields(const SdkCashOverlaySetting& setting, const TradeInfo& trade) {
  std::vector<int> right;
  const bool countShown = !ReceiptFieldHidden(setting, kCashFieldTotalCount);
  // Ignoring the settlements also drops the total, discount, receivable and change, leaving the
  // count alone or, if that is hidden too, an empty list.
  if (setting.bySettlementsIgnore != 0) {
    if (countShown) right.push_back(kCashFieldTotalCount);
    return right;
  }
  right.push_back(kCashFieldTotal);
  if (countShown) right.push_back(kCashFieldTotalCount);
  right.push_back(kCashFieldDiscount);
  right.push_back(kCashFieldReceivable);
  // The entry is listed only when there is a settlement to draw. ComposeReceipt makes one row per
  // settlement for it, so with none it would make no row and lose the left-hand item paired with
  // it.
  if (CashSettlementCount(trade) > 0) right.push_back(kCashFieldSettlements);
  right.push_back(kCashFieldChange);
  return right;
}

}  // namespace

namespace cashreceipt {

// The left-hand items of the paired lines, in receipt order (the
// telephone before the address).
std::vector<int> LeftFields(const SdkCashOverlaySetting& setting, bool paymentRows) {
  std::vector<int> left;
  // Appends the fields in the order given and skips the hidden ones, so the remaining items move
  // up and leave no gaps.
  auto take = [&](std::initializer_list<int> fields) {
    for (int field : fields)
      if (!ReceiptFieldHidden(setting, field)) left.push_back(field);
  };
  take({kCashFieldPromotions, kCashFieldVipCode, kCashFieldVipBalance, kCashFieldVipScore, kCashFieldCoupon});
  if (paymentRows) take({kCashFieldOriginalTradeNo, kCashFieldPayType, kCashFieldPayCard});
  take({kCashFieldShipTel, kCashFieldShipAddress, kCashFieldTradeType, kCashFieldTradePlaces});
  return left;
}

}  // namespace cashreceipt

void CashContainerInfoImp::SetPairRow(Row* row, const std::wstring& leftLabel, const std::wstring& leftValue,
                                      const std::wstring& rightLabel, const std::wstring& rightValue, int font) {
  const ReceiptRowLabels labels{row};
  // A null row is accepted and skipped, as in the other row setters, so a row factory may return
  // null.
  if (!row) return;
  ReceiptPut(labels.Find(L"KeyOne"), leftLabel, font);
  // 100 is only the minimum here; a longer label pushes its value to the right instead of being
  // cut.
  ReceiptLabelWidth(labels.Find(L"KeyOne"), 100);
  ReceiptPut(labels.Find(L"KeyTwo"), leftValue, font);
  ReceiptAlign(labels.Find(L"KeyTwo"), L"left");
  ReceiptShow(labels.Find(L"KeyThree"), false);
  ReceiptPut(labels.Find(L"KeyFour"), rightLabel, font);
  ReceiptAlign(labels.Find(L"KeyFour"), L"right");
  ReceiptWidth(labels.Find(L"KeyFour"), 80);
  ReceiptPut(labels.Find(L"KeyFive"), rightValue, font);
  ReceiptWidth(labels.Find(L"KeyFive"), 80);
}

void CashContainerInfoImp::SetSettlementRow(Row* row, const std::wstring& leftLabel, const std::wstring& leftValue,
                                            const std::wstring& rightLabel, const std::wstring& rightValue,
                                            int font) {
  if (!row) return;
  // The pair layout comes first because it sets KeyFour to 80; the wider 120 for the settlement's
  // title would be overwritten in the reverse order.
  SetPairRow(row, leftLabel, leftValue, rightLabel, rightValue, font);
  const ReceiptRowLabels labels{row};
  ReceiptWidth(labels.Find(L"KeyFour"), 120);
  // The left value gets a tooltip from 10 characters on, as the wider title beside it leaves less
  // room.
  if (leftValue.size() >= 10 && labels.Find(L"KeyTwo")) labels.Find(L"KeyTwo")->SetToolTip(leftValue);
}

void CashContainerInfoImp::SetLineRow(int style, Row* row, const std::wstring& first, const std::wstring& second,
                                      int font) {
  const ReceiptRowLabels labels{row};
  if (!row) return;
  auto hide = [&](std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) ReceiptShow(labels.Find(name), false);
  };
  // The style picks which labels carry the two texts: 0 centres the first alone, 1 puts label and
  // value in KeyOne and KeyFive, 3 uses KeyFour and KeyFive on the right, and 5 is like 1 but with
  // a left-aligned value.
  switch (style) {
    // The second text is ignored. With an empty first text the row stays blank, which is how
    // ComposeReceipt makes its separators.
    case 0: {
      hide({L"KeyOne", L"KeyTwo", L"KeyFour", L"KeyFive", L"KeySix", L"KeySeven"});
      DirectUICore::CLabelUI* centre = labels.Find(L"KeyThree");
      ReceiptPut(centre, first, font);
      ReceiptAlign(centre, L"center");
      if (centre) centre->SetToolTip(first);
      return;
    }
    case 1: {
      hide({L"KeyTwo", L"KeyThree", L"KeyFour", L"KeySix", L"KeySeven"});
      ReceiptPut(labels.Find(L"KeyOne"), first, font);
      ReceiptPut(labels.Find(L"KeyFive"), second, font);
      if (labels.Find(L"KeyFive")) labels.Find(L"KeyFive")->SetToolTip(second);
      return;
    }
    case 3:
      hide({L"KeyThree", L"KeySix", L"KeySeven"});
      ReceiptPut(labels.Find(L"KeyFour"), first, font);
      ReceiptWidth(labels.Find(L"KeyFour"), 120);
      ReceiptAlign(labels.Find(L"KeyFour"), L"right");
      ReceiptPut(labels.Find(L"KeyFive"), second, font);
      ReceiptWidth(labels.Find(L"KeyFive"), 80);
      return;
    case 5:
      hide({L"KeyTwo", L"KeyThree", L"KeyFour", L"KeySix", L"KeySeven"});
      ReceiptPut(labels.Find(L"KeyOne"), first, font);
      ReceiptWidth(labels.Find(L"KeyOne"), 100);
      ReceiptPut(labels.Find(L"KeyFive"), second, font);
      ReceiptAlign(labels.Find(L"KeyFive"), L"left");
      return;
    // An unknown style leaves the row as it came.
    default: return;
  }
}

void CashContainerInfoImp::SetGoodsHeader(Row* row, int receiptWidth, int font) {
  if (!row) return;
  const ReceiptRowLabels labels{row};
  bool shown[7];
  // The setting is read afresh for the header and for each goods row, so the columns line up only
  // while it stays the same between these calls.
  ReceiptShownColumns(CurrentCashSetting(), shown);
  const TradeInfo none{};
  for (int i = 0; i < 7; ++i) {
    DirectUICore::CLabelUI* label = labels.Find(kReceiptKeys[i]);
    if (!shown[i]) {
      ReceiptShow(label, false);
      continue;
    }
    std::wstring header;
    // Only the column's heading is wanted, so an empty trade and index 0 serve as placeholders.
    GetGoodsField(kReceiptGoodsColumns[i], none, 0, header);
    ReceiptPut(label, header, font);
  }
  ReceiptGoodsNameWidth(labels, shown, receiptWidth);
}

void CashContainerInfoImp::SetGoodsRow(Row* row, TradeGoodsItem commodity, const wchar_t* currencyFormat,
                                       int receiptWidth, int font) {
  if (!row) return;
  const ReceiptRowLabels labels{row};
  bool shown[7];
  ReceiptShownColumns(CurrentCashSetting(), shown);
  for (int i = 0; i < 7; ++i) {
    DirectUICore::CLabelUI* label = labels.Find(kReceiptKeys[i]);
    if (!shown[i]) {
      ReceiptShow(label, false);
      continue;
    }
    ReceiptPut(label, cashreceipt::GoodsCellText(kReceiptGoodsColumns[i], commodity, currencyFormat), font);
  }
  // Uses the same rule as the header; both need the same receiptWidth, or the name column would
  // differ in width between them.
  ReceiptGoodsNameWidth(labels, shown, receiptWidth);
}

// Builds the receipt from top to bottom: title, header fields, goods table, paired lines, welcome
// line. Each row is requested from newRow just before it is filled, so the rows come out in
// receipt order.
int CashContainerInfoImp::ComposeReceipt(TradeInfo& trade, const CashReceiptOptions& options,
                                         const std::function<Row*()>& newRow) {
  const SdkCashOverlaySetting setting = CurrentCashSetting();
  int rows = 0;
  auto next = [&]() {
    // Counts rows requested, including any for which newRow returned null.
    ++rows;
    return newRow();
  };
  std::wstring label;
  std::wstring value;
  if (options.titleLine) {
    GetReceiptField(kCashFieldTitle, trade, label, value);
    // The title's text comes back in value, while the welcome line at the end takes its text from
    // label.
    SetLineRow(0, next(), value, std::wstring(), options.font);
  }
  const int headerLast = options.storeNameLine ? kCashFieldStoreName : kCashFieldSalesman;
  // The loop steps through the field codes by number, so the codes from the device number to the
  // store name must stay consecutive and in receipt order.
  for (int field = kCashFieldDeviceSn; field <= headerLast; ++field) {
    if (ReceiptFieldHidden(setting, field)) continue;
    // Both strings are shared by all the fields; clearing them keeps one field's text from
    // carrying over into the next row.
    label.clear();
    value.clear();
    GetReceiptField(field, trade, label, value);
    SetLineRow(1, next(), label, value, options.font);
  }
  if (options.separators) SetLineRow(0, next(), std::wstring(), std::wstring(), options.font);
  bool shown[7];
  ReceiptShownColumns(setting, shown);
  // With all seven columns hidden the header goes as well as the goods rows. With a column shown,
  // the header appears even for a trade without goods.
  if (std::count(shown, shown + 7, true) > 0) {
    SetGoodsHeader(next(), options.receiptWidth, options.font);
    for (int i = 0; i < CashGoodsCount(trade); ++i)
      SetGoodsRow(next(), trade.stGoods[i], L"\u00A5%.2f", options.receiptWidth, options.font);
  }
  if (options.separators) SetLineRow(0, next(), std::wstring(), std::wstring(), options.font);

  const std::vector<int> left = cashreceipt::LeftFields(setting, options.paymentRows);
  const std::vector<int> right = ReceiptRightFields(setting, trade);

  // Items are paired by position alone, and the longer list sets the length: 3 left and 6 right
  // items take 6 passes, the last 3 with an empty left side.
  const size_t pairs = std::max(left.size(), right.size());
  for (size_t i = 0; i < pairs; ++i) {
    std::wstring leftLabel, leftValue, rightLabel, rightValue;
    const int leftField = i < left.size() ? left[i] : -1;
    if (leftField >= 0) GetReceiptField(leftField, trade, leftLabel, leftValue);
    const bool address = leftField == kCashFieldShipAddress;
    if (i >= right.size()) {
      // With no right-hand item the address has more room, 22 characters a row. One of 50 becomes
      // rows of 22, 22 and 6, with the label on the first only.
      if (address && leftValue.size() >= 23) {
        const std::vector<std::wstring> pieces = ReceiptPieces(leftValue, 22);
        for (size_t p = 0; p < pieces.size(); ++p)
          SetLineRow(5, next(), p == 0 ? leftLabel : std::wstring(), pieces[p], options.font);
      } else {
        SetLineRow(5, next(), leftLabel, leftValue, options.font);
      }
      continue;
    }
    if (right[i] == kCashFieldSettlements) {
      // This one right-hand entry spreads over a row per settlement. The left item goes on the
      // first, and the next left item waits until all are drawn. An address landing here is not
      // split; its tooltip carries the full text.
      for (int s = 0; s < CashSettlementCount(trade); ++s) {
        const TradeSettlementItem& item = trade.stSettlements[s];
        SetSettlementRow(next(), s == 0 ? leftLabel : std::wstring(), s == 0 ? leftValue : std::wstring(),
                         cashreceipt::SettlementTitle(item), cashreceipt::SettlementAmount(item), options.font);
      }
      continue;
    }
    GetReceiptField(right[i], trade, rightLabel, rightValue);
    // Beside a right-hand item the address gets 11 characters a row. One of 30 makes rows of 11,
    // 11 and 8, and only the first carries the left label and the right-hand item.
    if (address && leftValue.size() >= 12) {
      const std::vector<std::wstring> pieces = ReceiptPieces(leftValue, 11);
      SetPairRow(next(), leftLabel, pieces[0], rightLabel, rightValue, options.font);
      for (size_t p = 1; p < pieces.size(); ++p)
        SetPairRow(next(), std::wstring(), pieces[p], std::wstring(), std::wstring(), options.font);
    } else {
      SetPairRow(next(), leftLabel, leftValue, rightLabel, rightValue, options.font);
    }
  }
  if (options.welcomeLine) {
    GetReceiptField(kCashFieldWelcome, trade, label, value);
    SetLineRow(0, next(), label, std::wstring(), options.font);
  }
  return rows;
}
