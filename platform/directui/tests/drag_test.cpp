/*
 * Drives drags of a device row from a list window to a grid window with simulated pointer input. A
 * message filter on the list turns a press and enough movement into a DoDragDropProc call with the
 * row's tag as payload, and keeps the effect that call returns. The grid window answers the
 * WM_UI_DRAG messages, logs them and copies the payload out on a drop. The tests then compare the
 * two ends: the effects at the source against the log, cell name and payload at the target.
 */
#include "vexor/directui/drag_drop.h"

#include <cstring>

#include "ui_driver.h"
#include "vexor/base/text.h"
#include "vexor/directui/control.h"
#include "vexor/directui/list.h"
#include "vexor/uidriver/ui_driver.h"

namespace directui_test {
namespace {

// A grid of cells accepting device drags on its cells only.
class GridWindow : public CAppWindow {
 public:
  GridWindow() : CAppWindow(L"grid.xml", 255, false) {}
  std::vector<std::string> log;
  std::string droppedOn;
  // Stays -1 until a drop lands on a cell; the rows carry tags 100 to 102, so the start value
  // can't pass for a payload.
  int32_t payload = -1;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_UI_DRAGENTER:
        // A missing device format is logged as "enter?", which makes the log comparisons fail
        // instead of passing unnoticed.
        log.push_back(reinterpret_cast<CDragDataUI*>(wParam)->HasFormat(DRAG_FORMAT_DEVICE) ? "enter" : "enter?");
        return 0;
      // lParam points at the effect to answer with. Moves are not logged, so the expected logs
      // don't depend on how many a drag makes.
      case WM_UI_DRAGOVER:
        *reinterpret_cast<DWORD*>(lParam) = CellAt(wParam) ? 1 : 0;
        return 0;
      case WM_UI_DRAGLEAVE:
        log.push_back("leave");
        return 0;
      // wParam carries the data here, not a point, so the cursor position is packed the way
      // WM_UI_DRAGOVER packs it, in screen coordinates as CellAt expects.
      case WM_UI_DROP: {
        POINT cursor{};
        GetCursorPos(&cursor);
        CControlUI* cell = CellAt(static_cast<WPARAM>(MAKELPARAM(cursor.x, cursor.y)));
        size_t size = 0;
        const void* data = reinterpret_cast<CDragDataUI*>(wParam)->GetData(DRAG_FORMAT_DEVICE, &size);
        // The size has to match before the copy into payload; otherwise only "drop" is logged and
        // both result fields keep their values.
        if (cell && data && size == sizeof(payload)) {
          std::memcpy(&payload, data, sizeof(payload));
          droppedOn = vexbase::WideToUtf8(cell->GetName());
        }
        log.push_back("drop");
        return 0;
      }
      default:
        return CAppWindow::HandleMessage(msg, wParam, lParam);
    }
  }

 private:
  CControlUI* CellAt(WPARAM packed) {
    POINT pt{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)};
    ScreenToClient(hwnd_, &pt);
    CControlUI* control = pm_.FindControl(pt);
    // A prefix test: "cell3" passes, while "footer" or an empty spot gives null.
    return control && control->GetName().rfind(L"cell", 0) == 0 ? control : nullptr;
  }
};

// Starts a device drag from a list row once the pointer moved 10 pixels.
class RowDragSource : public IMessageFilterUI {
 public:
  // Registers itself by pointer, so it must be destroyed while the paint manager still exists.
  explicit RowDragSource(CPaintManagerUI& pm) : pm_(pm) { pm.AddMessageFilter(this); }
  ~RowDragSource() override { pm_.RemoveMessageFilter(this); }
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool&) override {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (msg == WM_LBUTTONDOWN) down_ = pt;
    if (msg == WM_MOUSEMOVE && (wParam & MK_LBUTTON) && down_.x >= 0 &&
        (std::abs(pt.x - down_.x) >= 10 || std::abs(pt.y - down_.y) >= 10)) {
      // Looks under the press point, not the current one: rows are 20 pixels high, so 10 pixels of
      // travel may already be over a neighbour.
      CControlUI* row = pm_.FindControl(down_);
      // Cleared before the drag runs, so further moves with the button held can't start a second
      // drag from the same press.
      down_ = POINT{-1, -1};
      if (row && row->GetName().rfind(L"row", 0) == 0) {
        const int32_t index = static_cast<int32_t>(row->GetTag());
        effects.push_back(DoDragDropProc(DRAG_FORMAT_DEVICE, &index, sizeof(index), pm_.GetPaintWindow()));
      }
    }
    return 0;
  }
  std::vector<DWORD> effects;

 private:
  CPaintManagerUI& pm_;
  POINT down_{-1, -1};
};

class DirectUIDragTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    list_ = new RecordingWindow(L"driver_main.xml");
    ASSERT_NE(list_->Create(nullptr, L"list", WS_POPUP, 0, 0, 0, 300, 300), nullptr);
    list_->ShowWindow(true);
    auto* list = static_cast<CListUI*>(list_->FindControl(L"List"));
    for (int i = 0; i < 3; ++i) {
      auto* row = new CListLabelElementUI();
      row->SetName(L"row" + std::to_wstring(i));
      row->SetText(L"device " + std::to_wstring(i));
      row->SetFixedHeight(20);
      // Tags start at 100 so that a payload of 101 proves the tag travelled, not the row's
      // position.
      row->SetTag(static_cast<uint64_t>(100 + i));
      list->Add(row);
    }
    grid_ = std::make_unique<GridWindow>();
    ASSERT_NE(grid_->Create(nullptr, L"grid", WS_POPUP, 0, 400, 0, 200, 240), nullptr);
    grid_->ShowWindow(true);
    ASSERT_TRUE(RegisterDropTarget(grid_->GetHWND(), {DRAG_FORMAT_DEVICE, DRAG_FORMAT_VIDEO_CELL}));
    Pump();
    source_ = std::make_unique<RowDragSource>(list_->GetPaintManager());
  }
  void TearDown() override {
    // The filter goes first, since its destructor still uses the list window's paint manager.
    source_.reset();
    RevokeDropTarget(grid_->GetHWND());
    DestroyWindow(grid_->GetHWND());
    DestroyWindow(list_->GetHWND());
    UiTest::TearDown();
  }

  RecordingWindow* list_ = nullptr;
  std::unique_ptr<GridWindow> grid_;
  std::unique_ptr<RowDragSource> source_;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(DirectUIDragTest, ARowDraggedOntoAGridCellDropsItsPayloadThere) {
  ASSERT_TRUE(driver_.Drag(L"row1", L"cell3"));
  ASSERT_EQ(source_->effects.size(), 1u);
  EXPECT_EQ(source_->effects[0], 1u);
  EXPECT_EQ(grid_->droppedOn, "cell3");
  EXPECT_EQ(grid_->payload, 101);
  EXPECT_EQ(grid_->log, (std::vector<std::string>{"enter", "drop"}));
  EXPECT_EQ(GetCapture(), nullptr) << "the drag gives the capture back";
}

TEST_F(DirectUIDragTest, ReleasingWhereTheTargetRefusesDropsNothing) {
  // This drag enters the grid but ends on effect 0, so the grid gets a leave and no drop. The next
  // one ends over the list and adds nothing to the log.
  ASSERT_TRUE(driver_.Drag(L"row2", L"footer")) << "the grid answers effect 0 off its cells";
  ASSERT_TRUE(driver_.Drag(L"row0", L"EditName")) << "released back over the source window";
  EXPECT_EQ(source_->effects, (std::vector<DWORD>{0, 0}));
  EXPECT_TRUE(grid_->droppedOn.empty());
  EXPECT_EQ(grid_->log, (std::vector<std::string>{"enter", "leave"}));
  // A drag after two refused ones still works, so nothing is left over from them.
  ASSERT_TRUE(driver_.Drag(L"row0", L"cell0"));
  EXPECT_EQ(source_->effects.back(), 1u);
  EXPECT_EQ(grid_->droppedOn, "cell0");
  EXPECT_EQ(grid_->payload, 100);
}

// A window of its own lying over the grid (an overlay over a video cell)
// that takes no drops hands them to its owner at the same point.
TEST_F(DirectUIDragTest, AnOwnedOverlayThatTakesNoDropsHandsThemToItsOwner) {
  auto overlay = std::make_unique<GridWindow>();
  // Same layout, place and size as the grid but never registered as a target, so its cell3 covers
  // the grid's cell3 exactly.
  ASSERT_NE(overlay->Create(grid_->GetHWND(), L"overlay", WS_POPUP, 0, 400, 0, 200, 240), nullptr);
  overlay->ShowWindow(true);
  Pump();
  ASSERT_TRUE(driver_.Drag(L"row1", L"cell3")) << "the overlay's own cell3, over the grid's";
  ASSERT_EQ(source_->effects.size(), 1u);
  EXPECT_EQ(source_->effects[0], 1u);
  EXPECT_EQ(grid_->droppedOn, "cell3");
  EXPECT_TRUE(overlay->log.empty()) << "no messages to the overlay";
  DestroyWindow(overlay->GetHWND());
}

TEST_F(DirectUIDragTest, AWindowAcceptsOnlyItsRegisteredFormats) {
  // The old registration is dropped first, so the device format that the rows carry is no longer
  // among the accepted ones.
  RevokeDropTarget(grid_->GetHWND());
  ASSERT_TRUE(RegisterDropTarget(grid_->GetHWND(), {DRAG_FORMAT_POLL_ITEM}));
  ASSERT_TRUE(driver_.Drag(L"row1", L"cell2"));
  ASSERT_EQ(source_->effects.size(), 1u);
  EXPECT_EQ(source_->effects[0], 0u);
  EXPECT_TRUE(grid_->log.empty()) << "no messages for a format the window did not register";
  EXPECT_FALSE(RegisterDropTarget(nullptr, {DRAG_FORMAT_DEVICE}));
}

TEST_F(DirectUIDragTest, ADragWithoutTheButtonHeldEndsAtOnceWithoutADrop) {
  const int32_t value = 5;
  // The pointer over the list, which takes no drops (an earlier drag in the
  // process may have left it on a cell).
  SetCursorPos(10, 10);
  // No button is down, so the call returns 0 straight away instead of waiting for a release.
  EXPECT_EQ(DoDragDropProc(DRAG_FORMAT_DEVICE, &value, sizeof(value), list_->GetHWND()), 0u);
  CDragDataUI data(DRAG_FORMAT_VIDEO_CELL, &value, sizeof(value));
  EXPECT_TRUE(data.HasFormat(DRAG_FORMAT_VIDEO_CELL));
  EXPECT_FALSE(data.HasFormat(DRAG_FORMAT_VIDEO_CELL, DRAG_ASPECT_CONTENT, 4)) << "only global memory";
  EXPECT_FALSE(data.HasFormat(DRAG_FORMAT_DEVICE));
  // Asking for a format the object doesn't hold gives null, and the size argument may be left out.
  EXPECT_EQ(data.GetData(DRAG_FORMAT_DEVICE), nullptr);
}

}  // namespace
}  // namespace directui_test
