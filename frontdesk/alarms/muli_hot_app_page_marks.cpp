// Step 2 and 3 of the multi heat-map page: the device tiles, the marks of
// the selected camera on the mark control with its point editor bar, the
// checks and projection of a saved camera, and the fusion.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>

#include "alarms/mark_map_ui.h"
#include "alarms/muli_hot_app_page.h"
#include "base/stores/device_item.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/pictures/picture_helpers.h"
#include "ui/lang_text.h"

namespace {

constexpr int kMuliHotTileSize = 120;
constexpr int kMuliHotTileLabelHeight = 28;
constexpr DWORD kMuliHotSelectedBorder = 0xFFF9911B;
constexpr DWORD kMuliHotTileBorder = 0xFFF2F2F2;
// PlaceMarkOpBar sizes the bar from these two and also centres and clamps with the width, so
// position and size change together.
constexpr int kMuliHotBarWidth = 160;
constexpr int kMuliHotBarHeight = 30;

// The error_code overload makes an unreadable or missing path answer false instead of throwing. A
// mark with an empty file name yields just the folder, which is no regular file and so also
// answers false.
bool MuliHotFileThere(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Device id and channel must both match, since the device id alone does not tell two channels of
// one device apart. Null entries in the store's list are skipped.
CDeviceItem* MuliHotTileDevice(const CGroup& store, const SdkHotDeviceMarkInfo& mark) {
  for (CDeviceItem* device : store.devices) {
    if (device && device->deviceId == mark.device_auto_id && device->channelId == mark.mark_flag) return device;
  }
  return nullptr;
}

}  // namespace

std::string CMuliHot_AppPage::PlayPicFolder() const {
  HubletCfg* config = GetConfigPtr();
  return config ? config->GetPlayPicPath() : std::string();
}

// Folder and file name are joined as they stand, so the configured folder has to end with its
// separator. Without a configuration the folder is empty and the bare file name remains.
std::string CMuliHot_AppPage::TilePicturePath(const SdkHotDeviceMarkInfo& mark) const {
  return PlayPicFolder() + vexbase::FieldText(mark.file_name, sizeof(mark.file_name));
}

// A disabled placing button shows which mode is active: the handlers below switch off the button
// just pressed and switch the other one back on.
void CMuliHot_AppPage::EnableMarkButtons(bool centre, bool point, bool clear) {
  Enable(L"btnMuliHotMarkCenter", centre);
  Enable(L"btnMuliHotMarkPoint", point);
  Enable(L"btnMuliHotMarkClear", clear);
}

// One tile a mark, in list order; a mark whose camera the organisation
// tree does not know gets an empty hidden tile, so tile and mark indexes
// stay equal.
void CMuliHot_AppPage::BuildDeviceTiles() {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"htMuliHotDevice"));
  if (!row) return;
  // Emptied before the early returns, so a page without marks or without a known store shows no
  // tiles left from an earlier list.
  row->RemoveAll();
  if (marks_.empty()) return;
  // The store of the first mark serves the whole list; a mark from another store would find no
  // device here and get a hidden tile.
  CGroup* store = OrgTreeCache::GetInstance()->FindStore(marks_.front().store_id);
  if (!store) return;
  for (size_t i = 0; i < marks_.size(); ++i) {
    auto* tile = new DirectUICore::CVerticalLayoutUI();
    tile->SetFixedWidth(kMuliHotTileSize);
    tile->SetFixedHeight(kMuliHotTileSize);
    tile->SetInset(RECT{2, 2, 2, 2});
    // Added before the device lookup, so the hidden tile takes up its index too. SelectDevice
    // compares the row index with selected_ and relies on this.
    row->Add(tile);
    const CDeviceItem* device = MuliHotTileDevice(*store, marks_[i]);
    if (!device) {
      tile->SetVisible(false);
      continue;
    }
    auto* label = new DirectUICore::CLabelUI();
    label->SetFixedHeight(kMuliHotTileLabelHeight);
    label->SetText(device->name);
    label->SetToolTip(device->name);
    label->SetAttribute(L"endellipsis", L"true");
    tile->Add(label);
    auto* picture = new CDownLoadPicUI();
    picture->SetName(kTilePictureName);
    // The tag is the index into marks_; OnDeviceTileClick reads it back into selected_.
    picture->SetTag(i);
    // A camera whose screenshot has not come can still be chosen (and be
    // given a new background).
    picture->SetClickableWhileMissing(true);
    tile->Add(picture);
    picture->SetUrl(vexbase::FieldText(marks_[i].back_img, sizeof(marks_[i].back_img)));
    picture->SetLocalFile(TilePicturePath(marks_[i]));
  }
}

// Loads the mark at selected_ into the mark control: tile borders, background picture, points and
// placing mode. It overwrites the points on the control, so edits there must already have gone
// through SaveMark, as OnDeviceTileClick sees to. An index outside marks_ leaves everything as it
// is.
void CMuliHot_AppPage::SelectDevice() {
  if (selected_ < 0 || selected_ >= static_cast<int>(marks_.size())) return;
  if (auto* row = dynamic_cast<DirectUICore::CContainerUI*>(Find(L"htMuliHotDevice"))) {
    for (int i = 0; i < row->GetCount(); ++i) {
      DirectUICore::CControlUI* tile = row->GetItemAt(i);
      tile->SetBorderColor(i == selected_ ? kMuliHotSelectedBorder : kMuliHotTileBorder);
      tile->SetBorderSize(i == selected_ ? 2 : 1);
      tile->Invalidate();
    }
  }
  if (!markMap_) return;
  const SdkHotDeviceMarkInfo& mark = marks_[static_cast<size_t>(selected_)];
  // Kept in a member because the timer handler needs the path later. A timer still running from an
  // earlier selection then checks the picture of the present one.
  markMapPicture_ = TilePicturePath(mark);
  markMap_->SetBkImage(PictureFileImage(markMapPicture_));
  // The screenshot may not have been downloaded yet; the timer polls for the file and
  // OnMarkMapTimer sets the background once it exists.
  if (!MuliHotFileThere(markMapPicture_) && m_pPaintManager) {
    m_pPaintManager->SetTimer(markMap_, kMarkMapTimer, kMarkMapTimerMs);
  }
  std::array<MuliHotMarkPoint, CMarkMapUI::kPoints> points{};
  for (int i = 0; i < CMarkMapUI::kPoints; ++i) points[static_cast<size_t>(i)] = mark.mark_points[i];
  markMap_->SetPoints(points);
  markMap_->mode = CMarkMapUI::kNoPlacing;
  EnableMarkButtons(true, true, true);
}

// While the file is missing the handler returns without stopping the timer, so the next tick looks
// again. Once the file is there the timer is stopped first and the picture is set once.
void CMuliHot_AppPage::OnMarkMapTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kMarkMapTimer || !markMap_ || !MuliHotFileThere(markMapPicture_)) return;
  if (m_pPaintManager) m_pPaintManager->KillTimer(markMap_, kMarkMapTimer);
  markMap_->SetBkImage(PictureFileImage(markMapPicture_));
  markMap_->Invalidate();
}

void CMuliHot_AppPage::OnDeviceTileClick(DirectUICore::CControlUI* picture) {
  // Must come before selected_ changes: SaveMark copies the control's points into the mark at
  // selected_, so in the other order the old camera's points would land in the newly chosen mark.
  // With no valid selection it returns at once.
  SaveMark(false);
  selected_ = static_cast<int>(picture->GetTag());
  SelectDevice();
  Show(L"htMuliHotMarkOp", false);
}

// --- the point editor bar

void CMuliHot_AppPage::ShowMarkOpBar(bool show, int index) {
  Show(L"htMuliHotMarkOp", show);
  if (!show || !markMap_ || index < 0 || index >= CMarkMapUI::kPoints) return;
  const MuliHotMarkPoint& point = markMap_->points[static_cast<size_t>(index)];
  if (!CMarkMapUI::Placed(point)) return;
  // A zero in either floor-plan coordinate counts as not entered yet. A point at (0,400) opens the
  // two edits, one at (120,400) shows its figures and the modify button.
  PlaceMarkOpBar(index, point.cad_x == 0 || point.cad_y == 0);
}

// Below the point, centred on it; `entry` shows the two edits and the save
// button, otherwise the point's floor-plan position and the modify button.
void CMuliHot_AppPage::PlaceMarkOpBar(int index, bool entry) {
  DirectUICore::CControlUI* bar = Find(L"htMuliHotMarkOp");
  if (!bar || !markMap_) return;
  const MuliHotMarkPoint& point = markMap_->points[static_cast<size_t>(index)];
  const RECT map = markMap_->GetPos();
  const int width = map.right - map.left;
  const int height = map.bottom - map.top;
  RECT at;
  // Centred under its point, but kept inside the map: the box holding the
  // map cuts off whatever runs past it, so a point near the map's edge had
  // its figures cut ("0,400)").
  at.left = std::clamp(map.left + width * point.img_x / 1000 - kMuliHotBarWidth / 2, map.left,
                       std::max(map.left, map.right - kMuliHotBarWidth));
  // Point 0 is the centre and gets a gap of 11 pixels, an anchor gets 1. With the map's top at 50,
  // a height of 600 and img_y 500, the bar starts at 361 for the centre and at 351 for an anchor.
  at.top = map.top + height * point.img_y / 1000 + (index == 0 ? 11 : 1);
  at.right = at.left + kMuliHotBarWidth;
  at.bottom = at.top + kMuliHotBarHeight;
  if (DirectUICore::CControlUI* parent = bar->GetParent()) {
    const RECT origin = parent->GetPos();
    // The float position is taken relative to the parent, so the parent's origin is subtracted;
    // SetPos below gets the unshifted rectangle.
    bar->SetFloatPos(RECT{at.left - origin.left, at.top - origin.top, at.right - origin.left, at.bottom - origin.top});
  }
  bar->SetVisible(true);
  bar->SetPos(at);
  // The buttons carry the point's index in their tags, and the click handlers learn from the
  // sender's tag which point is meant. The tag therefore has to be renewed whenever the bar moves
  // to another point.
  if (DirectUICore::CControlUI* del = Find(L"btnMuliHotMarkDel")) del->SetTag(static_cast<uint64_t>(index));
  Show(L"lbMuliHotMarkOp", !entry);
  Show(L"etMuliHotMarkX", entry);
  Show(L"etMuliHotMarkY", entry);
  Show(L"btnMuliHotMarkSave", entry);
  Show(L"btnMuliHotMarkMod", !entry);
  if (entry) {
    // The edits start empty even when a position is being modified, so both figures have to be
    // typed again.
    SetText(L"etMuliHotMarkX", L"");
    SetText(L"etMuliHotMarkY", L"");
    if (DirectUICore::CControlUI* save = Find(L"btnMuliHotMarkSave")) save->SetTag(static_cast<uint64_t>(index));
  } else {
    SetText(L"lbMuliHotMarkOp", L"(" + std::to_wstring(point.cad_x) + L"," + std::to_wstring(point.cad_y) + L")");
    if (DirectUICore::CControlUI* modify = Find(L"btnMuliHotMarkMod")) modify->SetTag(static_cast<uint64_t>(index));
  }
}

void CMuliHot_AppPage::OnBtnMarkSave(DirectUICore::TNotifyUI& msg) {
  const int index = msg.sender ? static_cast<int>(msg.sender->GetTag()) : -1;
  const int x = NumberOfText(TextOf(L"etMuliHotMarkX"));
  const int y = NumberOfText(TextOf(L"etMuliHotMarkY"));
  Show(L"htMuliHotMarkOp", false);
  if (markMap_ && index >= 0 && index < CMarkMapUI::kPoints) markMap_->SetRealPosition(index, x, y);
}

void CMuliHot_AppPage::OnBtnMarkModify(DirectUICore::TNotifyUI& msg) {
  const int index = msg.sender ? static_cast<int>(msg.sender->GetTag()) : -1;
  if (!markMap_ || index < 0 || index >= CMarkMapUI::kPoints) return;
  // Calls PlaceMarkOpBar directly with the entry form, because ShowMarkOpBar would choose the
  // figures again for a point that already has both coordinates.
  if (CMarkMapUI::Placed(markMap_->points[static_cast<size_t>(index)])) PlaceMarkOpBar(index, true);
}

void CMuliHot_AppPage::OnBtnMarkDelete(DirectUICore::TNotifyUI& msg) {
  const int index = msg.sender ? static_cast<int>(msg.sender->GetTag()) : -1;
  Show(L"htMuliHotMarkOp", false);
  // Changes the control alone; the mark record in marks_ follows with the next SaveMark.
  if (markMap_ && index >= 0 && index < CMarkMapUI::kPoints) markMap_->ClearPoint(index);
}

void CMuliHot_AppPage::OnBtnMarkCenter(DirectUICore::TNotifyUI&) {
  if (markMap_) markMap_->mode = CMarkMapUI::kPlaceCentre;
  EnableMarkButtons(false, true, true);
}

void CMuliHot_AppPage::OnBtnMarkPoint(DirectUICore::TNotifyUI&) {
  if (markMap_) markMap_->mode = CMarkMapUI::kPlaceAnchors;
  EnableMarkButtons(true, false, true);
}

void CMuliHot_AppPage::OnBtnMarkClear(DirectUICore::TNotifyUI&) {
  if (markMap_) {
    markMap_->mode = CMarkMapUI::kNoPlacing;
    // As with a single deletion, the stored mark keeps its old points until SaveMark copies the
    // control's points over.
    markMap_->ClearPoints();
  }
  EnableMarkButtons(true, true, false);
}

void CMuliHot_AppPage::OnBtnMarkReshoot(DirectUICore::TNotifyUI&) {
  if (selected_ < 0 || selected_ >= static_cast<int>(marks_.size())) return;
  const SdkHotDeviceMarkInfo& mark = marks_[static_cast<size_t>(selected_)];
  HubletMain* main = GetMainPtr();
  if (!main) return;
  // The serial number is a temporary string, so the pointer passed is valid just for the duration
  // of this call.
  main->SetHotBk(vexbase::FieldText(mark.sn, sizeof(mark.sn)).c_str(), mark.id);
  SetBusy(false, kNoStep);
}

void CMuliHot_AppPage::OnBtnMarkSaveAll(DirectUICore::TNotifyUI&) { SaveMark(true); }

// --- saving, projection and fusion

void CMuliHot_AppPage::SaveMark(bool upload) {
  if (selected_ < 0 || selected_ >= static_cast<int>(marks_.size())) return;
  SdkHotDeviceMarkInfo& mark = marks_[static_cast<size_t>(selected_)];
  if (markMap_) {
    // Copied before validation, so the checks see what is on the control. A mark that is then
    // refused still keeps these points in marks_.
    for (int i = 0; i < CMarkMapUI::kPoints; ++i) mark.mark_points[i] = markMap_->points[static_cast<size_t>(i)];
  }
  HubletMain* main = GetMainPtr();
  if (!upload) {
    if (main) main->SetMuliHotDeviceMark(&mark, nullptr, 0);
    return;
  }
  const int verdict = ValidateMark(mark, PlayPicFolder());
  if (verdict == 1) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_MARK_COUNT_TIP"));
    return;
  }
  // Verdicts 2 and 3, a missing screenshot and anchors on one line, share one message.
  if (verdict != 0) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_MARK_INVALID"));
    return;
  }
  if (!ProjectMark(mark)) {
    ShowNotifyMsg(LangText("STRING_MULIHOT_MARK_LIBRARY_FAIL"));
    return;
  }
  // Both lookups go by mark id and find the result ProjectMark has just stored, so they must
  // follow it.
  const FishCadMap* projected = plugin_.Table(mark.id);
  std::unique_ptr<SdkHotTransformTable> table = plugin_.TransformTable(mark.id);
  if (!projected || !table) return;
  // The plan size and the region of interest come from the projection and go into the record
  // before it is handed on, in the order left, top, right, bottom.
  mark.cad_width = projected->cadWidth;
  mark.cad_height = projected->cadHeight;
  mark.cad_coordinate[0] = projected->roiLeft;
  mark.cad_coordinate[1] = projected->roiTop;
  mark.cad_coordinate[2] = projected->roiRight;
  mark.cad_coordinate[3] = projected->roiBottom;
  SetBusy(false, kNoStep);
  // The table stays owned here and is freed on return; the pointer is good for this call alone.
  if (main) main->SetMuliHotDeviceMark(&mark, table.get(), 1);
}

bool CMuliHot_AppPage::ProjectMark(const SdkHotDeviceMarkInfo& mark) {
  return plugin_.Project(plan_, mark, PlayPicFolder());
}

// Counts the listed marks whose projection the plug-in wrapper holds; projections kept for ids
// outside marks_ do not count.
int CMuliHot_AppPage::CountProjectedMarks() const {
  int count = 0;
  for (const SdkHotDeviceMarkInfo& mark : marks_) count += plugin_.HasProjection(mark.id) ? 1 : 0;
  return count;
}

bool CMuliHot_AppPage::FuseImages(const std::string& outPath, FishSize* size) {
  return plugin_.Fuse(plan_, marks_, outPath, size);
}
