#pragma once
// Pictures painted from the account and the cash records: the on-screen
// watermark that the players burn into the live video, and the
// semi-transparent receipt of a point-of-sale trade laid over a downloaded
// clip.
#include <apigate/cash_records.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video/overlays/cash_container_info_imp.h"

class CPictureMark : public CashContainerInfoImp {
 public:
  static constexpr int kWatermarkWidth = 1920;
  static constexpr int kWatermarkHeight = 1080;
  static constexpr int kWatermarkCellWidth = 480;
  static constexpr int kWatermarkCellHeight = 360;
  static constexpr double kWatermarkAngle = -30;
  static constexpr int kReceiptWidth = 450;
  static constexpr int kReceiptRowHeight = 30;
  static constexpr int kReceiptMinHeight = 310;
  static constexpr uint8_t kReceiptAlpha = 0x7F;
  static constexpr size_t kReceiptPathLimit = 512;

  CPictureMark();
  ~CPictureMark() override;

  // Paints `text` twelve times, bold at `size` pixels, in cells of
  // 480 x 360 turned by -30 degrees about the middle of the left edge of a
  // transparent 1920 x 1080 picture, and saves it as PNG at `path` (written
  // aside and renamed, so a reader never sees half a picture). `colour`
  // holds red, green and blue in its upper three bytes and alpha in the
  // lowest. 0 when saved, -1 when the picture could not be written.
  static int DrawTradeInfo(uint32_t colour, const std::wstring& path, const std::wstring& text, int size);

  // Copies the trade and chooses its receipt items from the service's
  // current settings. Call once, before painting.
  void SetTrade(const TradeInfo& trade);
  // Paints the receipt 450 pixels wide, white on black at alpha 0x7F, and
  // saves it as PNG at `path` (UTF-8). The picture's height, or 0 when
  // nothing was saved (no path, a path over 512 characters, a failed write),
  // so no clip is ever laid under a missing picture.
  int DrawReceiptPicture(const char* path);

  // The lists SetTrade chose (receipt field and goods column numbers).
  const std::vector<int>& HeaderFields() const { return headerFields_; }
  const std::vector<int>& GoodsColumns() const { return goodsColumns_; }
  int GoodsRows() const { return goodsRows_; }
  const std::vector<int>& LeftFields() const { return leftFields_; }
  const std::vector<int>& RightFields() const { return rightFields_; }
  const std::vector<int>& ExtraFields() const { return extraFields_; }

 private:
  std::unique_ptr<TradeInfo> trade_;
  std::vector<int> headerFields_;
  std::vector<int> goodsColumns_;
  int goodsRows_ = 0;
  std::vector<int> leftFields_;
  std::vector<int> rightFields_;
  std::vector<int> extraFields_;
};
