// The real client under Xvfb against the simulator's demonstration world:
// a guard plan's rule dialog opened from its row's edit, and its receiver
// picker, whose people of the world ("Dana Demo", "Mia Manager") are each
// drawn whole, ticked as the plan has them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kRuleWaitMs = 45000;

class FrontdeskRealAppHumanAlarmRule : public ::testing::Test {
 protected:
  void SetUp() override {
    realapp::Session::Options options;
    options.width = 1280;
    options.height = 800;
    options.textCuts = true;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd"));
    ASSERT_TRUE(session_.WaitForControl("BtnAppCenter"));
  }
  std::vector<realapp::Control> Shown(const std::string& name, const std::string& windowClass) {
    std::vector<realapp::Control> found;
    for (const realapp::Control& control : session_.probe().Controls(windowClass)) {
      if (control.name == name && control.visible && !control.rect.Empty()) found.push_back(control);
    }
    return found;
  }
  bool Lists(const std::vector<realapp::Control>& boxes, const std::string& name) {
    for (const realapp::Control& box : boxes) {
      if (box.text == name) return true;
    }
    return false;
  }
  realapp::Session session_;
};

TEST_F(FrontdeskRealAppHumanAlarmRule, TheReceiverPickerOfAPlansRuleDialogShowsEveryNameWhole) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceAlarm"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnFaceAlarm", "BtnAlarmSetPage"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnAlarmSetPage", "btnHumanSetEdit", true));
  ASSERT_TRUE(session_.Click("btnHumanSetEdit")) << "the first plan's edit";
  ASSERT_TRUE(session_.WaitForWindow("CHumanAlarmSetDlg", kRuleWaitMs));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !Shown("btnHumanUsers", "CHumanAlarmSetDlg").empty(); }, kRuleWaitMs));
  ASSERT_TRUE(session_.ClickIn("CHumanAlarmSetDlg", "btnHumanUsers"));
  ASSERT_TRUE(session_.WaitForWindow("CUserSelDlg", kRuleWaitMs)) << "the receiver picker";
  std::vector<realapp::Control> boxes;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        boxes = Shown("UserListItem", "CUserSelDlg");
        return Lists(boxes, "Dana Demo") && Lists(boxes, "Mia Manager");
      },
      kRuleWaitMs))
      << "the store's people listed";
  session_.SaveScreen("receiver-picker");
  const std::vector<realapp::TextCut> cuts = session_.probe().TextCutsIn("CUserSelDlg", {"UserListItem"});
  for (const realapp::TextCut& cut : cuts) ADD_FAILURE() << cut.Describe();
  EXPECT_TRUE(cuts.empty()) << "every name whole";
}

}  // namespace
