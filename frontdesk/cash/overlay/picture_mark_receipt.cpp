// The receipt picture of a point-of-sale trade: one row every 30 pixels,
// white text on black, the whole picture at alpha 0x7F.
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>

#include <algorithm>
#include <cstring>

#include "video/overlays/cash_receipt_texts.h"
#include "cash/overlay/picture_mark.h"

namespace {

constexpr double kReceiptFontPixels = 10.0 * 96.0 / 72.0;  // 10 points
constexpr vexgfx::Argb kReceiptInk = 0xFFFFFFFF;

struct ReceiptColumnGeometry {
  int first;
  int other;
};

// The goods columns' widths by their number.
ReceiptColumnGeometry ReceiptColumns(size_t count) {
  // The widths fit the offset rule in DrawReceiptPicture, which puts 2 pixels between columns. One
  // to five columns fill the 450 pixels exactly: with four, 141 + 3 x 2 + 3 x 101 = 450. No
  // columns at all also lands in the default, harmlessly, since SetTrade then leaves no goods rows
  // to paint.
  switch (count) {
    case 1: return {450, 0};
    case 2: return {225, 223};
    case 3: return {150, 148};
    case 4: return {141, 101};
    case 5: return {142, 75};
    default: return {80, 60};
  }
}

class ReceiptPainter {
 public:
  explicit ReceiptPainter(vexgfx::Picture& picture) : graphics_(picture) {}
  // `left` and `right` are both edges in picture pixels, not an edge and a width. The row number
  // alone fixes the height: row 3 fills y 90 to 120, with the text centred vertically in it.
  void Text(const std::wstring& text, int row, int left, int right, vexgfx::TextAlign align) {
    if (text.empty()) return;
    const vexgfx::StringFormat format{align, vexgfx::TextAlign::Center, false, false};
    const double top = static_cast<double>(row) * CPictureMark::kReceiptRowHeight;
    graphics_.DrawString(vexbase::WideToUtf8(text), font_,
                         vexgfx::RectF{double(left), top, double(right - left), double(CPictureMark::kReceiptRowHeight)},
                         format, kReceiptInk);
  }

 private:
  vexgfx::PictureGraphics graphics_;
  const vexgfx::Font font_{"微软雅黑", kReceiptFontPixels, false};
};

}  // namespace

// make_unique value-initialises the record, so painting without a SetTrade reads a zeroed trade
// rather than a null pointer.
CPictureMark::CPictureMark() : trade_(std::make_unique<TradeInfo>()) {}
CPictureMark::~CPictureMark() = default;

void CPictureMark::SetTrade(const TradeInfo& trade) {
  *trade_ = trade;
  const SdkCashOverlaySetting s = CurrentCashSetting();
  // Fields are appended in call order, and the painter walks the lists from front to back, so the
  // order of the calls below is the order of the rows on the picture.
  auto take = [](std::vector<int>& list, int field, bool hidden) {
    if (!hidden) list.push_back(field);
  };
  headerFields_.clear();
  take(headerFields_, kCashFieldDeviceSn, s.stDeviceSn.byIgnore != 0);
  take(headerFields_, kCashFieldTradeNo, s.stTradeNo.byIgnore != 0);
  take(headerFields_, kCashFieldTradeTime, s.stTradeTime.byIgnore != 0);
  take(headerFields_, kCashFieldCashier, s.stCashierName.byIgnore != 0);
  take(headerFields_, kCashFieldSalesman, s.stSalesmanName.byIgnore != 0);
  goodsColumns_.clear();
  for (int column = kCashGoodsName; column <= kCashGoodsSaleModel; ++column)
    take(goodsColumns_, column, CashGoodsColumnHidden(s, column));
  // One row more than the trade has goods: the painter hands GetGoodsField the row numbers 0 to
  // the count inclusive. With all columns hidden no row is reserved, so the picture has no blank
  // band.
  goodsRows_ = goodsColumns_.empty() ? 0 : CashGoodsCount(*trade_) + 1;
  leftFields_ = cashreceipt::LeftFields(s, false);
  rightFields_.clear();
  if (s.bySettlementsIgnore == 0) {
    rightFields_.push_back(kCashFieldTotal);
    take(rightFields_, kCashFieldTotalCount, s.stTotalCount.byIgnore != 0);
    rightFields_.push_back(kCashFieldDiscount);
    rightFields_.push_back(kCashFieldReceivable);
    // Each settlement adds the same field number. The painter tells them apart only by a running
    // counter, so three settlements are three equal entries here.
    for (int i = 0; i < CashSettlementCount(*trade_); ++i) rightFields_.push_back(kCashFieldSettlements);
    rightFields_.push_back(kCashFieldChange);
  }
  extraFields_.clear();
  take(extraFields_, kCashFieldShipAddress, s.stShipAddress.byIgnore != 0);
  take(extraFields_, kCashFieldOriginalTradeNo, s.stOriginalTradeNo.byIgnore != 0);
}

int CPictureMark::DrawReceiptPicture(const char* path) {
  if (!path) return 0;
  const std::string target(path, strnlen(path, kReceiptPathLimit + 1));
  if (vexbase::Utf8ToWide(target).size() > kReceiptPathLimit) {
    vexbase::OutputDebugText("the receipt picture's path is too long\n");
    return 0;
  }
  const size_t paired = std::max(leftFields_.size(), rightFields_.size());
  // The left and right lists share rows, so only the longer one counts; the 2 are the title and
  // the closing welcome line. With 5 header fields, 4 goods rows, 4 left, 6 right and 2 extra
  // fields that makes 19 rows and a height of 580.
  const int rowCount = static_cast<int>(headerFields_.size() + extraFields_.size() + paired) + goodsRows_ + 2;
  const int height = std::max(kReceiptRowHeight * rowCount + 10, kReceiptMinHeight);
  vexgfx::Picture picture(kReceiptWidth, height, 0xFF000000);
  if (!picture.IsValid()) return 0;
  {
    // The inner block ends the painter, and with it the drawing on the picture, before the alpha
    // is changed and the file is saved.
    ReceiptPainter paint(picture);
    std::wstring label, value;
    int row = 0;
    GetReceiptField(kCashFieldTitle, *trade_, label, value);
    paint.Text(value, row++, 0, kReceiptWidth, vexgfx::TextAlign::Center);
    for (int field : headerFields_) {
      label.clear();
      value.clear();
      GetReceiptField(field, *trade_, label, value);
      paint.Text(label, row, 0, 100, vexgfx::TextAlign::Near);
      paint.Text(value, row++, 105, kReceiptWidth, vexgfx::TextAlign::Far);
    }
    const ReceiptColumnGeometry geometry = ReceiptColumns(goodsColumns_.size());
    for (int goods = 0; goods < goodsRows_; ++goods, ++row) {
      for (size_t i = 0; i < goodsColumns_.size(); ++i) {
        std::wstring text;
        GetGoodsField(goodsColumns_[i], *trade_, goods, text);
        const int index = static_cast<int>(i);
        // For the third of three columns: 150 + 2 x 2 + 1 x 148 = 302, and its width of 148 ends
        // at 450.
        const int left = i == 0 ? 0 : geometry.first + index * 2 + (index - 1) * geometry.other;
        const int width = i == 0 ? geometry.first : geometry.other;
        // A lone column is centred; only with a second one beside it does the first align left.
        const bool near = goodsColumns_.size() >= 2 && i == 0;
        paint.Text(text, row, left, left + width, near ? vexgfx::TextAlign::Near : vexgfx::TextAlign::Center);
      }
    }
    int settlement = 0;
    for (size_t i = 0; i < paired; ++i, ++row) {
      if (i < leftFields_.size()) {
        label.clear();
        value.clear();
        GetReceiptField(leftFields_[i], *trade_, label, value);
        paint.Text(label, row, 0, 100, vexgfx::TextAlign::Near);
        paint.Text(value, row, 100, 230, vexgfx::TextAlign::Near);
      }
      // The loop header still advances the row here, so left fields beyond the right list keep
      // their own rows.
      if (i >= rightFields_.size()) continue;
      label.clear();
      value.clear();
      if (rightFields_[i] == kCashFieldSettlements) {
        // The index stops at the array's last element, however many settlement entries the list
        // holds.
        const TradeSettlementItem& item = trade_->stSettlements[std::min(settlement++, kTradeSettlementRows - 1)];
        label = cashreceipt::SettlementTitle(item);
        value = cashreceipt::SettlementAmount(item);
      } else {
        GetReceiptField(rightFields_[i], *trade_, label, value);
      }
      paint.Text(label, row, 230, 330, vexgfx::TextAlign::Far);
      paint.Text(value, row, 330, kReceiptWidth, vexgfx::TextAlign::Far);
    }
    for (int field : extraFields_) {
      label.clear();
      value.clear();
      GetReceiptField(field, *trade_, label, value);
      paint.Text(label, row, 0, 100, vexgfx::TextAlign::Near);
      paint.Text(value, row++, 100, kReceiptWidth, vexgfx::TextAlign::Near);
    }
    GetReceiptField(kCashFieldWelcome, *trade_, label, value);
    paint.Text(label, row, 0, kReceiptWidth, vexgfx::TextAlign::Center);
  }
  // Applied after the painting, so the text becomes as transparent as the black behind it.
  picture.SetAlpha(kReceiptAlpha);
  if (picture.SavePng(target)) return height;
  vexbase::OutputDebugText("the receipt picture could not be written: " + target + "\n");
  return 0;
}
