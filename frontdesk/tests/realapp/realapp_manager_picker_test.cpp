// The store managers of a human-alarm plan in the real client: the account
// picker that a manager's arrow opens lists the store's users in rows of
// 28 px, each text 10 px in from the row's sides, drawn in the list's grey
// (0x525252) and, when longer than the row, cut with an ellipsis (the
// client records each text it cuts: VEXOR_TEXT_CUTS=1).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kWaitMs = 30000;
constexpr int kRowHeight = 28;
constexpr int kTextInset = 10;
// One channel of the list's 0x525252; its three channels are equal, so their mean is 0x52 (82)
// too.
constexpr int kListGrey = 0x52;

// Averages the three low bytes with integer division and ignores the top byte: 0x525252 gives 82,
// white gives 255.
int Grey(uint32_t pixel) {
  return (static_cast<int>((pixel >> 16) & 0xFF) + static_cast<int>((pixel >> 8) & 0xFF) +
          static_cast<int>(pixel & 0xFF)) / 3;
}

class FrontdeskRealAppManagerPicker : public ::testing::Test {
 protected:
  // Asks the probe afresh at each call, so the rectangles are those of that moment; hidden rows
  // are left out.
  std::vector<realapp::Control> Rows() {
    std::vector<realapp::Control> rows;
    for (const realapp::Control& control : session_.probe().Controls("SelectStoreManagerDlg"))
      if (control.visible && control.className == "ListLabelElementUI") rows.push_back(control);
    return rows;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppManagerPicker, ThePickersRowsArePaddedGreyAndCutWithAnEllipsis) {
  std::string error;
  realapp::Session::Options options;
  options.textCuts = true;
  ASSERT_TRUE(session_.Start(options, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceAlarm"));
  ASSERT_TRUE(session_.Click("BtnFaceAlarm"));
  ASSERT_TRUE(session_.WaitForControl("BtnAlarmSetPage", kWaitMs));
  ASSERT_TRUE(session_.ClickUntilShown("BtnAlarmSetPage", "btnHumanSetEdit"));
  ASSERT_TRUE(session_.Click("btnHumanSetEdit"));
  ASSERT_TRUE(session_.WaitForWindow("CHumanAlarmSetDlg", kWaitMs));
  // The managers are offered once a kind of notification is chosen.
  if (!session_.WaitForControl("BtnHumanViewStorers", 2000)) {
    // Clicked only if the managers' button has not appeared within 2 seconds.
    ASSERT_TRUE(session_.Click("BtnHumanMessage"));
  }
  ASSERT_TRUE(session_.WaitForControl("BtnHumanViewStorers", kWaitMs));
  ASSERT_TRUE(session_.Click("BtnHumanViewStorers"));
  ASSERT_TRUE(session_.WaitForWindow("CStoreManagerEditDlg", kWaitMs));
  ASSERT_TRUE(session_.WaitForControl("btn_expand", kWaitMs));
  session_.probe().TextCuts();  // only the picker's cuts count
  ASSERT_TRUE(session_.Click("btn_expand")) << session_.Problem();
  ASSERT_TRUE(session_.WaitForWindow("SelectStoreManagerDlg", kWaitMs));
  std::vector<realapp::Control> rows;
  // Refills rows at each call, so the rectangles used further down come from its last run. Fewer
  // than three rows, or one with an empty rectangle, counts as not laid out yet.
  auto laidOut = [&] {
    rows = Rows();
    return rows.size() >= 3 &&
           std::none_of(rows.begin(), rows.end(), [](const realapp::Control& row) { return row.rect.Empty(); });
  };
  ASSERT_TRUE(realapp::WaitUntil(laidOut, kWaitMs)) << rows.size();
  // The condition is never true, so this is a plain one-second pause and its result is ignored.
  realapp::WaitUntil([] { return false; }, 1000);  // drawn
  // Reads the rows again after the pause, so that the grabs below use current rectangles.
  ASSERT_TRUE(laidOut());
  session_.screen().SavePng(session_.ArtifactFolder() + "picker.png");

  bool longRowSeen = false;
  for (const realapp::Control& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.rect.Height(), kRowHeight);
    const realapp::Image image = session_.screen().Grab(row.rect);
    ASSERT_FALSE(image.Empty());
    // A firstInk still at -1 after the scan means that no pixel was dark enough to be text.
    int darkest = 255, firstInk = -1, lastInk = -1;
    // Goes column by column from the left, so the first hit sets the text's left edge and the last
    // hit its right edge.
    for (int x = 0; x < image.width; ++x) {
      for (int y = 0; y < image.height; ++y) {
        const int grey = Grey(image.At(x, y));
        darkest = std::min(darkest, grey);
        // Pixels of 192 or lighter, such as the faint edges of smoothed letters, do not count as
        // ink.
        if (grey < 0xC0) {
          if (firstInk < 0) firstInk = x;
          lastInk = x;
        }
      }
    }
    ASSERT_GE(firstInk, 0) << "the row shows its text";
    // Accepts 74 to 90; black text would give about 0.
    EXPECT_NEAR(darkest, kListGrey, 8) << "drawn in the list's grey, not black";
    EXPECT_GE(firstInk, kTextInset) << "the text begins inside the row's padding";
    EXPECT_LE(firstInk, kTextInset + 3);
    // Allows one column of slack: in a row 200 px wide the last ink may be at column 190.
    EXPECT_LT(lastInk, image.width - kTextInset + 1) << "the text ends inside the row's padding";
    if (row.text.find("manager@demofresh.example[Mia Manager]") != std::string::npos) longRowSeen = true;
  }
  EXPECT_TRUE(longRowSeen) << "the world's manager, whose account and name are longer than a row";

  bool ellipsis = false;
  for (const realapp::TextCut& cut : session_.probe().TextCuts()) {
    if (cut.windowClass != "SelectStoreManagerDlg") continue;
    EXPECT_EQ(cut.how, "ellipsis") << cut.Describe();
    // The failed expectation above does not stop the test, so the box is measured for ellipsis
    // cuts only.
    if (cut.how != "ellipsis") continue;
    ellipsis = true;
    // The box is the row less 10 px a side: a row from 100 to 300 needs a box from 110 to 290.
    EXPECT_EQ(cut.box.left, cut.controlRect.left + kTextInset) << cut.Describe();
    EXPECT_EQ(cut.box.right, cut.controlRect.right - kTextInset) << cut.Describe();
  }
  // Without a recorded cut the loop above would check nothing and still pass.
  EXPECT_TRUE(ellipsis) << "the long row is cut with an ellipsis";
}

}  // namespace
