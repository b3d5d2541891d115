// The pictures of item rows: replacing or shortening a row's list and
// redrawing its six slots from it.
#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/widget_check_item.h"

namespace inspection {

// Redraws the slots from the list given and does not store it; SetRowPictures and RemoveRowPicture
// keep the stored list in step.
void CWidgetCheckItem::RefreshRowPictures(Node* row, const std::vector<ExamItemPicture>& pictures) {
  if (!row) return;
  if (CControlUI* mark = RowControl(row, L"BtnHaveCheck")) mark->SetVisible(true);
  for (int n = 1; n <= kPictureSlots; ++n) {
    const std::wstring number = std::to_wstring(n);
    // Slot n shows entry n - 1. Slots past the end of the list get null and are hidden below.
    const ExamItemPicture* picture = n - 1 < static_cast<int>(pictures.size()) ? &pictures[n - 1] : nullptr;
    const bool content = picture && picture->HasContent();
    if (CControlUI* slot = RowControl(row, (L"vLayoutRealPage" + number).c_str())) slot->SetVisible(content);
    auto* tile = RowControl<CCheckPicTileUI>(row, (L"ExamPic" + number).c_str());
    if (!tile) continue;
    // Reset before the content test, so that a slot emptied by a shorter list keeps nothing of its
    // old picture.
    tile->ResetTile();
    if (!content) continue;
    const std::wstring video = tile->ShowPicture(*picture);
    tile->SetHoldsPicture(true);
    // These tile values are what CollectRowPictures later reads into the result records, so a
    // value not set here is lost to them.
    tile->SetOwnerId(picture->pictureValue1);
    tile->SetPictureKind(picture->pictureKind);
    tile->SetShot(picture->channel, picture->takenAt);
    tile->SetTag(static_cast<uint64_t>(picture->pictureId));
    if (CControlUI* button = RowControl(row, (L"btnVideoOk" + number).c_str())) {
      button->SetUserData(video);
      button->SetVisible(!video.empty());
    }
  }
  // Eight pictures still count as six in use, while the buttons for adding more disappear as soon
  // as six are listed.
  const size_t inUse = std::min<size_t>(pictures.size(), kPictureSlots);
  for (const wchar_t* name : {L"BtnLocalImportImage", L"BtnOnlineCaptureImage"}) {
    if (CControlUI* button = RowControl(row, name)) {
      button->SetTagAt(1, inUse);
      button->SetVisible(pictures.size() < kPictureSlots);
    }
  }
}

void CWidgetCheckItem::SetRowPictures(Node* row, const std::vector<ExamItemPicture>& pictures) {
  if (!row) return;
  // The row gets its own copy, so later changes to the caller's list do not reach it.
  std::vector<ExamItemPicture>& kept = picturesByNode[row];
  kept = pictures;
  RefreshRowPictures(row, kept);
}

void CWidgetCheckItem::RemoveRowPicture(int rowId, int position) {
  Node* row = FindRowByIndex(rowId);
  const auto found = picturesByNode.find(row);
  if (!row || found == picturesByNode.end()) return;
  std::vector<ExamItemPicture>& pictures = found->second;
  // Positions count from 1 like the slots. Removing position 2 of 4 moves the later two up, and
  // the redraw then fills slots 1 to 3 and clears slot 4.
  if (position < 1 || position > static_cast<int>(pictures.size())) return;
  pictures.erase(pictures.begin() + (position - 1));
  RefreshRowPictures(row, pictures);
}

}  // namespace inspection
