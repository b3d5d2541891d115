// The real client under Xvfb against the simulator's demonstration world, on
// a 1280x800 screen: a playback cell plays a camera while the user maximises
// the main window with its title button and restores it again. The cell's
// own X window, as the X server places it, sits over the cell each time and
// shows the moving picture there, not shifted by the window's move over the
// title bar and the tree.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_outside_x11.h"
#include "realapp_tree.h"

namespace {

constexpr int kResizeSignInWaitMs = 60000;
constexpr int kResizePlaceWaitMs = 15000;
constexpr int kResizePictureWaitMs = 10000;
constexpr int kCornerSide = 40;

class FrontdeskRealAppReplayResize : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    realapp::Session::Options options;
    options.width = 1280;
    options.height = 800;
    // Signed in through the login dialog, the main window opens centred on
    // the screen, so maximising it moves its origin as well as its size.
    options.signIn = false;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kResizeSignInWaitMs));
    ASSERT_TRUE(session_.DismissUpdateOffer());
    ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kResizeSignInWaitMs)) << "signed in";
    ASSERT_TRUE(session_.DismissAnnouncement());
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
    ASSERT_TRUE(outside_.Open(session_.x().Display(), &error)) << error;
  }

  realapp::Control Cell() { return session_.probe().Find("ReplayWnd1").value_or(realapp::Control{}); }

  // The main window's shown X children as the server places them, for a
  // failure's message.
  std::string ChildrenText(uint32_t window) {
    std::ostringstream text;
    for (const realapp::OutsideView& child : outside_.ShownChildren(window)) text << " " << child.rect.Text();
    return text.str();
  }

  // Waits until one shown X child of the cell's window covers exactly the
  // cell as the client lays it out.
  bool CellWindowOverTheCell(realapp::Control* cell) {
    return realapp::WaitUntil(
        [&] {
          *cell = Cell();
          if (cell->rect.Empty()) return false;
          for (const realapp::OutsideView& child : outside_.ShownChildren(cell->window)) {
            if (child.rect.Text() == cell->rect.Text()) return true;
          }
          return false;
        },
        kResizePlaceWaitMs);
  }

  // The cell's window is over the cell and the camera's picture moves there.
  void ExpectThePictureOverTheCell(const char* when) {
    SCOPED_TRACE(when);
    realapp::Control cell;
    EXPECT_TRUE(CellWindowOverTheCell(&cell))
        << "cell " << cell.rect.Text() << ", X children" << ChildrenText(cell.window) << "; "
        << session_.SaveScreen("cell-window-astray");
    // Both far corners of the cell: a picture shifted off the cell leaves
    // one of them showing the still window behind it.
    const realapp::Rect inner = cell.rect.Inset(8);
    const realapp::Rect corners[] = {
        {inner.left, inner.top, inner.left + kCornerSide, inner.top + kCornerSide},
        {inner.right - kCornerSide, inner.bottom - kCornerSide, inner.right, inner.bottom},
    };
    for (const realapp::Rect& corner : corners) {
      EXPECT_TRUE(session_.screen().Moves(corner, kResizePictureWaitMs))
          << "the picture plays in the cell's corner " << corner.Text() << "; "
          << session_.SaveScreen("no-picture-there");
    }
  }

  realapp::Session session_;
  realapp::OutsideClient outside_;
};

TEST_F(FrontdeskRealAppReplayResize, APlayingCellsWindowFollowsTheCellWhenTheWindowIsMaximisedAndRestored) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstReplayCell(session_, &problem))
      << problem << "; " << session_.SaveScreen("no-picture");
  ExpectThePictureOverTheCell("before the resize");
  const realapp::Rect normal = Cell().rect;
  const std::optional<realapp::Control> main = session_.probe().Window("CMainWnd");
  ASSERT_TRUE(main.has_value());
  ASSERT_GT(main->rect.left, 0) << "the main window opens away from the screen's corner";

  ASSERT_TRUE(session_.Click("BtnMax"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return Cell().rect.Text() != normal.Text(); }, kResizePlaceWaitMs))
      << "the cell moves with the maximised window";
  ExpectThePictureOverTheCell("maximised");

  ASSERT_TRUE(session_.Click("BtnRestore"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return Cell().rect.Text() == normal.Text(); }, kResizePlaceWaitMs))
      << "the cell goes back with the restored window";
  ExpectThePictureOverTheCell("restored");
}

}  // namespace
