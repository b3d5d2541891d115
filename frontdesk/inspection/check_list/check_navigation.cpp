// Bringing a row into view, the picture readiness of the check before it
// is saved, failed items with picture evidence, and detaching the picture
// tiles from the shared loader.
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/paint_manager.h>

#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/widget_check_item.h"

namespace inspection {

namespace {

using DirectUICore::CControlUI;
using DirectUICore::Node;

constexpr int kRevealMarginTop = 10;

// Visits the tiles of the given rows slot by slot and skips slots without one, so `visit` gets a
// non-null pointer.
template <class Visit>
void ForEachTile(const std::vector<Node*>& rows, Visit visit) {
  for (Node* row : rows) {
    for (int n = 1; n <= CWidgetCheckItem::kPictureSlots; ++n) {
      if (auto* tile = RowControl<CCheckPicTileUI>(row, (L"ExamPic" + std::to_wstring(n)).c_str())) visit(tile);
    }
  }
}

// Whether a tile keeps the check from being saved: its picture has an
// address and a local path but the file is not there (videos never
// block), or, when `waitForLoader`, the loader still fetches it.
bool TileBlocks(const CCheckPicTileUI& tile, bool waitForLoader) {
  if (!tile.GetFilePath().empty()) return false;
  // Stands before the loader test so that a video does not block even while it is being fetched.
  if (IsVideoAddress(tile.GetUrl())) return false;
  if (waitForLoader && tile.IsBeingLoaded()) return true;
  const std::wstring local = tile.GetUserData();
  return !tile.GetUrl().empty() && !local.empty() && !LocalFileExists(local);
}

bool RowHasPictureEvidence(const Node* row) {
  for (int n = 1; n <= CWidgetCheckItem::kPictureSlots; ++n) {
    const auto* tile = RowControl<CCheckPicTileUI>(row, (L"ExamPic" + std::to_wstring(n)).c_str());
    if (!tile) continue;
    const std::wstring local = tile->GetUserData();
    const bool holds = (!local.empty() && LocalFileExists(local) && PathHasFileName(local)) || !tile->GetUrl().empty();
    // An address alone is not evidence: the local file must open, or its name must be that of a
    // video.
    if (holds && (LocalFileOpens(local) || IsVideoName(local))) return true;
  }
  return false;
}

// Compares the score texts as they stand. For a normal item 4.00 of 5.00 has failed and 5.00 of
// 5.00 has not; a taboo item passes at 0.00. Full marks of 0.00 count as failed in both cases when
// the score is 0.00 too. An ignored row does not fail.
bool ScoredRowFailed(const Node* row) {
  if (IsRowIgnored(row)) return false;
  const std::wstring score = RowScoreText(row);
  const std::wstring total = RowTotalText(row);
  switch (RowItemType(row)) {
    case kItemPlain:
    case kItemRedLine:
    case kItemReward:
    case kItemPlain2:
      return score != total || (score == L"0.00" && total == L"0.00");
    case kItemTabooType:
      return score != L"0.00" || total == L"0.00";
    default:
      return false;
  }
}

}  // namespace

// Expands the parent group first, since a row in a collapsed group has no useful position. The row
// is then just noted in pendingScrollRow and a timer started; ScrollToPendingRow does the
// scrolling.
void CWidgetCheckItem::RevealRow(Node* item) {
  if (!item || !item->parent()) return;
  auto* stretch = RowControl<DirectUICore::COptionUI>(item->parent(), L"BtnStretch");
  if (!stretch) return;
  stretch->Selected(true, false);
  ApplyGroupExpand(static_cast<int>(stretch->GetTag()), false);
  pendingScrollRow = item->data().listElement;
  if (GetManager()) GetManager()->SetTimer(this, kRevealTimerId, kRevealPeriodMs);
}

void CWidgetCheckItem::ScrollToPendingRow() {
  // The row may have left the list since it was noted, so it is looked up by pointer before its
  // position is read.
  if (!pendingScrollRow || GetItemIndex(pendingScrollRow) < 0) return;
  const SIZE current = GetScrollPos();
  // With the row's top at 400 and the list's at 100 the offset is 290, which leaves the row 10
  // below the list's upper edge.
  const int offset = pendingScrollRow->GetPos().top - GetPos().top - kRevealMarginTop;
  SetScrollPos(SIZE{current.cx, current.cy + offset});
}

bool CWidgetCheckItem::ArePicturesDownloaded() {
  bool ready = true;
  ForEachTile(ItemRows(), [&](const CCheckPicTileUI* tile) { ready = ready && !TileBlocks(*tile, false); });
  return ready;
}

// Stricter than ArePicturesDownloaded, as a fetch still pending also counts against it. Both are
// true for a list without tiles.
bool CWidgetCheckItem::ArePicturesReady() {
  bool ready = true;
  ForEachTile(ItemRows(), [&](const CCheckPicTileUI* tile) { ready = ready && !TileBlocks(*tile, true); });
  return ready;
}

// Searches depth first and stops at the first match; null starts at the root. Closing rows are
// left out, and a mixed row is judged as scored or pass/fail by its own result area.
bool CWidgetCheckItem::HasFailedItemWithEvidence(Node* node) {
  if (!node) node = GetRoot();
  if (IsEndRow(node)) return false;
  if (node->data().level <= 0 || node->has_children()) {
    for (int i = 0; i < node->num_children(); ++i) {
      if (HasFailedItemWithEvidence(node->child(i))) return true;
    }
    return false;
  }
  if (!RowHasPictureEvidence(node)) return false;
  const int kind = RowCheckKind(node);
  const bool scored = kind == kCheckScored || kind == kCheckTaboo || (kind == kCheckMixed && IsScoreRow(node));
  const bool passFail = kind == kCheckPassFail || (kind == kCheckMixed && !IsScoreRow(node));
  if (scored) return ScoredRowFailed(node);
  return passFail && IsRowOptionSelected(node, L"BtnIneligible");
}

void CWidgetCheckItem::DetachPictureTiles() {
  // Tiles keep their pictures and values; only their entries in the queue are removed, by ticket.
  ForEachTile(ItemRows(), [](CCheckPicTileUI* tile) { PicLoadQueue::Get().RemoveOwner(tile->Ticket()); });
}

}  // namespace inspection
