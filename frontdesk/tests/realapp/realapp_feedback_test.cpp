// A feedback longer than its box's width, typed into the real client's
// feedback dialog as a user does: the box shows all of it, line under line
// from its top, and the service receives it whole.
#include <gtest/gtest.h>

#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kFeedbackService = 9;
constexpr char kFeedbackPath[] = "/form/add";

TEST(FrontdeskRealAppFeedback, ALongFeedbackWrapsFromTheTopOfItsBoxAndReachesTheServiceWhole) {
  realapp::Session session;
  std::string error;
  ASSERT_TRUE(session.Start({}, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", 60000)) << "signed in by hand-over";
  ASSERT_TRUE(session.ClickUntilShown("BtnMenu", "menu_feedback")) << "the account menu";
  ASSERT_TRUE(session.Click("menu_feedback"));
  ASSERT_TRUE(session.WaitForWindow("CFeedBackDlg"));

  const std::string text =
      "The tills camera of Lakeside Store 2 has been dark since Monday morning, and the entrance camera "
      "shows the picture of yesterday. Could somebody look at both?";
  ASSERT_TRUE(session.TypeInto("EditFeedBack", text)) << session.Problem();
  const realapp::Rect box = session.probe().Find("EditFeedBack").value_or(realapp::Control{}).rect.Inset(3);
  ASSERT_FALSE(box.Empty());
  std::pair<int, int> rows{-1, -1};
  // Three lines of 13-pixel text at least: one line is under 20 rows high.
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        rows = session.screen().Grab(box).RowsOfInk(110);
        return rows.first >= 0 && rows.second - rows.first > 40;
      },
      10000))
      << "the text stands on one line (rows " << rows.first << " to " << rows.second << " of " << box.Height()
      << "); " << session.SaveScreen("one-line");
  EXPECT_LT(rows.first, box.Height() / 4) << "the text starts at the box's top; " << session.SaveScreen("not-at-top");

  ASSERT_TRUE(session.Click("BtnSubmit"));
  std::string sent;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        for (const Json::Value& entry : session.sim().JournalFor(kFeedbackService, kFeedbackPath)) {
          sent = realapp::RequestValue(entry, "content");
        }
        return !sent.empty();
      },
      30000))
      << "no feedback reached the service";
  EXPECT_EQ(sent, text);
}

}  // namespace
