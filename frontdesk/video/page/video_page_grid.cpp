// The live page's grid: the split buttons and the custom split, the
// heights of the cells as the layout's size changes, fitting the grid to a
// number of plays, the tour's guard of a split change, a cell expanded to
// the whole grid and the grid a tour shows.
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "base/notify_boxes.h"
#include "base/stores/poll_store.h"
#include "base/upload_statistics.h"
#include "ui/custom_wnd_dlg.h"
#include "ui/lang_text.h"
#include "video/cells/video_wnd_ui.h"
#include "video/page/video_page.h"
#include "video/page/video_page_splits.h"
#include "video/video_play_controller.h"

namespace {

constexpr int kUsageSplitChanged = 6000006;
// The poll mode in which an in-group tour lets the split change without asking.
constexpr int kPollModeOwnRule = 3;
// The value of a tour state that carries a new grid.
constexpr LPARAM kPollStateGridChanged = 255;
// Words of the in-group tour's runtime record: the previous step's window
// count and the current one.
constexpr int kRuntimePreviousCount = 4;
constexpr int kRuntimeWindowCount = 5;
// Index of the custom button in splitButtons_. The entries before it are the square splits, where
// entry i stands for a side of i + 1.
constexpr int kCustomButton = video_page_splits::kCustom;

// The slice of BTN_SCREEN_CHANGE.png that shows a grid, closed or open.
std::wstring ChangeScreenImage(int rows, int columns, bool open) {
  // Squares of side 1 to 5 take slices 0 to 4 and every uneven grid shares slice 5. A larger
  // square gives an empty string, on which the caller keeps the present image.
  int slice = -1;
  if (rows != columns) {
    slice = 5;
  } else if (rows >= 1 && rows <= 5) {
    slice = rows - 1;
  }
  if (slice < 0) return std::wstring();
  // Each slice has a closed and an open picture side by side, 65 pixels wide. An open 3 by 3 grid
  // is slice 2, so left is (2 * 2 + 1) * 65 = 325 and the source is 325,0,390,65.
  const int left = (slice * 2 + (open ? 1 : 0)) * 65;
  return L"file='BTN_SCREEN_CHANGE.png' source='" + std::to_wstring(left) + L",0," + std::to_wstring(left + 65) + L",65'";
}

}  // namespace

// Marks the button of the current split and releases the previous one. A square's button is marked
// by disabling it; the custom button changes its image instead and stays enabled, so another
// custom size can be chosen while one is in use. Null just clears the mark.
void CVideoPage::SetCurrentSplitButton(DirectUICore::CControlUI* button) {
  if (currentSplit_) {
    currentSplit_->SetEnabled(true);
    if (currentSplit_ == splitButtons_[kCustomButton]) {
      if (auto* custom = dynamic_cast<DirectUICore::CButtonUI*>(currentSplit_)) {
        custom->SetNormalImage(L"file='BTN_CUSTOM_SCREEN.png' source='0,0,30,30'");
      }
    }
  }
  currentSplit_ = button;
  if (!currentSplit_) return;
  if (currentSplit_ == splitButtons_[kCustomButton]) {
    if (auto* custom = dynamic_cast<DirectUICore::CButtonUI*>(currentSplit_)) {
      custom->SetNormalImage(L"file='BTN_CUSTOM_SCREEN.png' source='90,0,120,30'");
    }
  } else {
    currentSplit_->SetEnabled(false);
  }
}

// The number of cells of the marked square split, such as 9 for the third button; 0 when the
// custom button or none is marked.
int CVideoPage::CurrentSplitCells() const {
  for (int i = 0; i < kCustomButton; ++i) {
    if (currentSplit_ && currentSplit_ == splitButtons_[i]) return (i + 1) * (i + 1);
  }
  return 0;
}

void CVideoPage::UpdateChangeScreenImage() {
  auto* button = dynamic_cast<DirectUICore::CButtonUI*>(changeScreen_);
  if (!button) return;
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  const bool open = screenContainer_ && screenContainer_->IsVisible();
  const std::wstring image =
      expanded_ ? ChangeScreenImage(1, 1, open) : ChangeScreenImage(controller->gridRows, controller->gridColumns, open);
  if (!image.empty()) button->SetNormalImage(image);
}

// Makes a grid current: stores it in the controller, ends an expansion, marks the button and
// resizes the cells. If either argument is zero or less, both are replaced by the controller's
// grid, so SetLayout(0, 0) applies the stored grid again.
void CVideoPage::SetLayout(int rows, int columns) {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  if (rows <= 0 || columns <= 0) {
    rows = controller->gridRows;
    columns = controller->gridColumns;
  }
  // Sides outside 1 to 5 are pulled in, so 7 by 2 becomes 5 by 2. The button lookup by rows - 1
  // below depends on this range.
  rows = std::clamp(rows, 1, 5);
  columns = std::clamp(columns, 1, 5);
  controller->gridRows = rows;
  controller->gridColumns = columns;
  if (expanded_) {
    expanded_->expandedMode = 0;
    expanded_ = nullptr;
  }
  DirectUICore::CControlUI* current = splitButtons_[1];
  if (rows != columns) {
    current = splitButtons_[kCustomButton];
  } else {
    current = splitButtons_[rows - 1];
  }
  SetCurrentSplitButton(current);
  ApplySplit(rows, columns);
  UpdateChangeScreenImage();
  if (m_pPaintManager && layout_) m_pPaintManager->SetTimer(layout_, kTimerPark, kParkDelayMs);
}

// Lays out the cells without touching the controller, the buttons or the expansion, which lets a
// hidden page use it alone.
void CVideoPage::ApplySplit(int rows, int columns) {
  if (!layout_) return;
  layout_->SetColumns(columns);
  // The gaps between rows come off before dividing: a height of 604 with padding 2 and 3 rows
  // gives (604 - 4) / 3 = 200. The minimum of 1 covers a layout that has no height yet.
  const int height = std::max(1, (layout_->GetHeight() - (rows - 1) * layout_->GetChildPadding()) / rows);
  const int count = rows * columns;
  // No selection counts as an index past every grid, so the first cell is selected below just as
  // when the selected cell gets hidden. With cell 5 selected, a change to 2 by 2 selects cell 0.
  const int selectedIndex = selected_ ? selected_->gridIndex : kCells;
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = dynamic_cast<CVideoWndUI*>(layout_->GetItemAt(i));
    if (!cell) continue;
    cell->gridCells = count;
    if (i >= count) {
      cell->SetVisible(false);
      continue;
    }
    cell->SetFixedHeight(height);
    cell->SetVisible(true);
    if (i == 0 && selectedIndex >= count) SelectCell(cell);
  }
  layout_->NeedUpdate();
}

// Runs inside the layout pass that gave VideoLayout its new size, before
// the tile layout places the cells, so the new heights apply at once.
void CVideoPage::OnLayoutResized() {
  if (!layout_) return;
  // Has to come before the SetLayout call, which would end the expansion on a mere resize.
  if (expanded_) {
    layout_->SetColumns(1);
    expanded_->SetFixedHeight(std::max(1, layout_->GetHeight()));
    return;
  }
  if (m_pRoot && m_pRoot->IsVisible()) {
    SetLayout(0, 0);
    return;
  }
  // A hidden page still keeps its cells' heights right for when it shows.
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  ApplySplit(std::clamp(controller->gridRows, 1, 5), std::clamp(controller->gridColumns, 1, 5));
}

// Keeps an uneven grid that has room for the plays; otherwise takes the smallest square that does,
// which may also shrink the grid. 5 plays turn 4 by 4 into 3 by 3, while 2 by 5 stays. More than
// 25 plays stop at 5 by 5, and a count below 1 changes nothing.
void CVideoPage::FitLayout(int count) {
  if (count < 1) return;
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  const int rows = controller->gridRows;
  const int columns = controller->gridColumns;
  if (rows != columns && rows * columns >= count) {
    SetLayout(rows, columns);
  } else {
    int side = 1;
    while (side < 5 && side * side < count) ++side;
    SetLayout(side, side);
  }
  if (m_pRoot) m_pRoot->Invalidate();
}

// Returns 0 when no tour is concerned and the caller may change the split itself. Returns 1 when
// the caller must stop, either because the user declined or because the new grid was handed to the
// tour.
int CVideoPage::ConfirmTourLayout(int rows, int columns) {
  PollGroupStore* tours = PollGroupStore::GetInstance();
  HubletQzSdk* player = GetQzSdkPtr();
  const bool acrossGroups = tours->tourType == 2;
  const bool insideGroup = tours->tourType == 1 && player && player->GetPollMode() != kPollModeOwnRule;
  if (!acrossGroups && !insideGroup) return 0;
  std::wstring text = LangText("STRING_POLLWND_CHANGE_FORMAT");
  // Each pass fills the first place holder still left, so rows goes into the first and columns
  // into the second.
  for (int value : {rows, columns}) {
    const size_t mark = text.find(L"%d");
    if (mark != std::wstring::npos) text.replace(mark, 2, std::to_wstring(value));
  }
  if (ShowModalNotifyMsg(MainWindow(), LangText("STRING_TIP"), text, 1) != 1) return 1;
  // The grid itself changes at the tour's next step.
  VideoPlayController* controller = VideoPlayController::GetInstance();
  controller->gridRows = rows;
  controller->gridColumns = columns;
  HubletCfg* config = GetConfigPtr();
  if (!config) return 1;
  const int count = rows * columns;
  if (acrossGroups) {
    config->SetRotatePollList(nullptr, count);
    return 1;
  }
  PollRuntime runtime{};
  config->GetPollRuntime(&runtime);
  // The runtime record counts windows, not sides. Going from 4 to 9 windows stores 4 as the
  // previous count and 9 as the current one; going from 2 by 3 to 3 by 2 leaves the record as it
  // is, and just the controller's sides change.
  if (runtime.words[kRuntimeWindowCount] != count) {
    runtime.words[kRuntimePreviousCount] = runtime.words[kRuntimeWindowCount];
    runtime.words[kRuntimeWindowCount] = count;
    config->SetPollRuntime(runtime);
    if (screenContainer_) screenContainer_->SetVisible(false);
    UpdateChangeScreenImage();
  }
  return 1;
}

void CVideoPage::OnSplitButton(DirectUICore::TNotifyUI& msg) {
  int side = 0;
  for (int i = 0; i < kCustomButton; ++i) {
    if (msg.sender == splitButtons_[i]) side = i + 1;
  }
  // A side of 0 means the sender is none of the square buttons. After a 1 from ConfirmTourLayout
  // nothing here may be applied or saved, since OnPollState does both once the tour reports its
  // new grid.
  if (side == 0 || ConfirmTourLayout(side, side)) return;
  SetLayout(side, side);
  if (HubletCfg* config = GetConfigPtr()) config->SetScreenXY(side, side);
  ResumePlays();
  ReportStatisticsEvent(kUsageSplitChanged);
  if (screenContainer_) screenContainer_->SetVisible(false);
  UpdateChangeScreenImage();
}

void CVideoPage::OnCustomSplit(DirectUICore::TNotifyUI&) {
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  CCustomWndDlg dialog;
  dialog.maximum = CCustomWndDlg::kClampHigh;
  // The stored sides are capped to the dialog's maximum so that it opens with values it accepts.
  dialog.rows = std::min(controller->gridRows, CCustomWndDlg::kClampHigh);
  dialog.columns = std::min(controller->gridColumns, CCustomWndDlg::kClampHigh);
  HWND owner = m_pPaintManager ? m_pPaintManager->GetPaintWindow() : nullptr;
  if (!dialog.Create(owner, L"CCustomWndDlg", WS_POPUP, 0)) return;
  dialog.CenterWindow();
  if (dialog.ShowModal() == 1) {
    // The same rule as for the square buttons: a split that was declined or left to the tour is
    // neither applied nor saved here.
    if (ConfirmTourLayout(dialog.rows, dialog.columns)) return;
    if (screenContainer_) screenContainer_->SetVisible(false);
    SetLayout(dialog.rows, dialog.columns);
    if (HubletCfg* config = GetConfigPtr()) config->SetScreenXY(dialog.rows, dialog.columns);
  }
  ResumePlays();
  ReportStatisticsEvent(kUsageSplitChanged);
}

void CVideoPage::OnChangeScreen(DirectUICore::TNotifyUI&) {
  if (screenContainer_) screenContainer_->SetVisible(!screenContainer_->IsVisible());
  // Follows the toggle because the image depends on whether the container is now visible.
  UpdateChangeScreenImage();
}

// Shows expanded_ alone over the whole grid; the caller must have set it beforehand. The
// controller's rows and columns stay untouched, because CancelExpand restores the grid from them.
void CVideoPage::ExpandCell() {
  if (!layout_ || !expanded_) return;
  layout_->SetColumns(1);
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (cell) cell->SetVisible(cell == expanded_);
  }
  expanded_->SetFixedHeight(std::max(1, layout_->GetHeight()));
  SetCurrentSplitButton(splitButtons_[0]);
  UpdateChangeScreenImage();
  expanded_->expandedMode = 1;
  layout_->NeedUpdate();
  if (m_pPaintManager) m_pPaintManager->SetTimer(layout_, kTimerPark, kParkDelayMs);
}

void CVideoPage::CancelExpand() {
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  if (expanded_) expanded_->expandedMode = 0;
  expanded_ = nullptr;
  // Asking for exactly as many cells as the stored grid has brings that grid back: 9 gives 3 by 3
  // again, and an uneven grid is kept because it has room for its own count.
  FitLayout(controller->gridRows * controller->gridColumns);
  ResumePlays();
}

// A tour changed the grid (kind 1 or 2 with the value 255): show it and
// keep it as the saved split. A tour's stop reports other values and leaves
// the grid as it is. The message goes on to the main window.
LRESULT CVideoPage::OnPollState(WPARAM wParam, LPARAM lParam, bool&) {
  if ((wParam != 1 && wParam != 2) || lParam != kPollStateGridChanged) return 0;
  // The tour's grid is taken from the controller. SetLayout writes the clamped sides back, so the
  // values saved below lie between 1 and 5.
  SetLayout(0, 0);
  const VideoPlayController* controller = VideoPlayController::GetInstance();
  if (HubletCfg* config = GetConfigPtr()) config->SetScreenXY(controller->gridRows, controller->gridColumns);
  return 0;
}
