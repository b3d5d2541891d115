// The device tree's report marks beside the panel's collapse tab, in the
// real client at 1366x768: the tab floats over the tree's right edge, and
// a store row's report mark, the row's last part, lay partly under it
// (Harbour City Store 2's, at the tab's height). The rows now keep clear
// of the strip the tab covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr uint32_t kTabColour = 0xD5DBE5;  // BtnHideLeft's background

class FrontdeskRealAppReportMark : public ::testing::Test {
 protected:
  std::vector<realapp::Control> Marks() {
    std::vector<realapp::Control> found;
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.visible && control.name == "StoreReportIcon" && !control.rect.Empty()) found.push_back(control);
    }
    return found;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppReportMark, AStoresReportMarkIsNotCoveredByThePanelsCollapseTab) {
  realapp::Session::Options options;
  options.width = 1366;
  options.height = 768;
  std::string error;
  ASSERT_TRUE(session_.Start(options, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
  // The city's stores shown, not their channels: no scroll bar beside the
  // rows.
  ASSERT_TRUE(session_.OpenTreePath({"All stores", "East region", "Harbour City", "Harbour City Store 2"}))
      << session_.Problem();
  std::vector<realapp::Control> marks;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        marks = Marks();
        return marks.size() >= 2;
      },
      30000))
      << "the marks of Harbour City Store 2 and 3";
  const auto tab = session_.probe().Find("BtnHideLeft");
  ASSERT_TRUE(tab && tab->visible);
  const bool besideTheTab = std::any_of(marks.begin(), marks.end(), [&](const realapp::Control& mark) {
    return mark.rect.top < tab->rect.bottom && mark.rect.bottom > tab->rect.top;
  });
  EXPECT_TRUE(besideTheTab) << "a mark at the tab's height, as at this screen size";
  for (const realapp::Control& mark : marks) {
    SCOPED_TRACE(mark.rect.Text());
    EXPECT_LE(mark.rect.right, tab->rect.left) << "the mark reaches into the tab's strip " << tab->rect.Text();
    EXPECT_LT(session_.screen().Grab(mark.rect).Share(kTabColour, 6), 0.02)
        << "the tab covers the mark (" << session_.SaveScreen("covered-mark") << ")";
  }
}

}  // namespace
