// The real client under Xvfb against the simulator's demonstration world:
// a guard plan's rule dialog opened from its row's edit, and its receiver
// picker, whose people of the world ("Dana Demo", "Mia Manager") are each
// drawn whole, ticked as the plan has them; the plan list's "more" menu
// opening at its button; the rule dialog's state option naming the state a
// plan saved with it ticked takes; a removed plan's row reading otherwise
// than a protecting one's.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"

namespace {

// Longest time, in milliseconds, that a polled step may take before its test fails. A wait ends as
// soon as its condition holds, so a large value costs time only on failure.
constexpr int kRuleWaitMs = 45000;
// Service number under which the simulator's journal is read for the /Human/ requests the plan
// tests expect.
constexpr int kRuleBaseService = 14;

// Drives the client by control name and screen position, then checks what the probe reads back and
// what the simulator's journal received. gtest builds a new fixture for each test, so SetUp starts
// session_ anew and no test can rely on a page or dialog another one opened.
class FrontdeskRealAppHumanAlarmRule : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests may take a started session
  // with its main window and app centre button for granted.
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
  // Takes one reading of the window without waiting, in the probe's order. Controls with an empty
  // rectangle are left out because they have no place to click or measure. An empty result may
  // just mean "not drawn yet", so callers poll it.
  std::vector<realapp::Control> Shown(const std::string& name, const std::string& windowClass) {
    std::vector<realapp::Control> found;
    for (const realapp::Control& control : session_.probe().Controls(windowClass)) {
      if (control.name == name && control.visible && !control.rect.Empty()) found.push_back(control);
    }
    return found;
  }
  // The settings tab with the world's guard plans listed.
  void OpenThePlanList() {
    // An ASSERT leaves only this helper, not the test that called it, which is why callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceAlarm"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnFaceAlarm", "BtnAlarmSetPage"));
    ASSERT_TRUE(session_.ClickUntilShown("BtnAlarmSetPage", "btnHumanSetEdit", true));
    // The step before is satisfied by a single edit button. Tests look up both Store 1 and Store
    // 2, so wait until two rows are there.
    ASSERT_TRUE(realapp::WaitUntil([&] { return Shown("btnHumanSetEdit", "CMainWnd").size() >= 2; }, kRuleWaitMs))
        << "both plans of the world listed";
  }
  // The shown control `name` of the plan row whose store is `store`.
  std::optional<realapp::Control> InRowOf(const std::string& store, const std::string& name) {
    // Rows repeat the same control names, so a row is recognised by its store label and the
    // control by its height on the screen beside that label.
    for (const realapp::Control& label : Shown("LbStoreName", "CMainWnd")) {
      if (label.text != store) continue;
      for (const realapp::Control& control : Shown(name, "CMainWnd")) {
        // With a label from 300 to 320, a control centred between 260 and 360 counts as its row's.
        // The first match wins, so the margin of 40 must stay too small to reach the neighbouring
        // row's control.
        if (control.rect.CentreY() >= label.rect.top - 40 && control.rect.CentreY() <= label.rect.bottom + 40)
          return control;
      }
    }
    // Reached both when the store is not listed and when its row lacks the control; callers poll
    // or substitute an empty control.
    return std::nullopt;
  }
  // Compares the whole text, so a name with anything added or missing does not count.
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
  // The dialog's window can exist before its button has a place on the screen, so the button is
  // awaited separately.
  ASSERT_TRUE(realapp::WaitUntil([&] { return !Shown("btnHumanUsers", "CHumanAlarmSetDlg").empty(); }, kRuleWaitMs));
  ASSERT_TRUE(session_.ClickIn("CHumanAlarmSetDlg", "btnHumanUsers"));
  ASSERT_TRUE(session_.WaitForWindow("CUserSelDlg", kRuleWaitMs)) << "the receiver picker";
  std::vector<realapp::Control> boxes;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        // Each poll replaces the whole reading, so both names must be present in the same one.
        boxes = Shown("UserListItem", "CUserSelDlg");
        return Lists(boxes, "Dana Demo") && Lists(boxes, "Mia Manager");
      },
      kRuleWaitMs))
      << "the store's people listed";
  session_.SaveScreen("receiver-picker");
  // Measured only once the people are listed: an empty picker would have no cuts and pass.
  const std::vector<realapp::TextCut> cuts = session_.probe().TextCutsIn("CUserSelDlg", {"UserListItem"});
  // ADD_FAILURE does not stop the test, so each cut name gets its own report.
  for (const realapp::TextCut& cut : cuts) ADD_FAILURE() << cut.Describe();
  EXPECT_TRUE(cuts.empty()) << "every name whole";
}

TEST_F(FrontdeskRealAppHumanAlarmRule, ThePlanListsMoreMenuOpensAtItsButton) {
  ASSERT_NO_FATAL_FAILURE(OpenThePlanList());
  ASSERT_TRUE(session_.Click("chkHumanSetAll")) << "every plan checked";
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Find("btnHumanBatchMore").value_or(realapp::Control{}).enabled; },
                                 kRuleWaitMs))
      << "more enabled by the checked plans";
  // The button's place is read before the click, as the reference the menu's item is measured
  // against.
  const std::optional<realapp::Control> more = session_.ShownControl("btnHumanBatchMore");
  ASSERT_TRUE(more.has_value());
  ASSERT_TRUE(session_.Click("btnHumanBatchMore"));
  std::optional<realapp::Control> times;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<realapp::Control> shown = Shown("btnHumanBatchTime", "CMainWnd");
        if (!shown.empty()) times = shown.front();
        return times.has_value();
      },
      kRuleWaitMs))
      << "the menu's batch times";
  session_.SaveScreen("more-menu");
  // Just under the button, reaching from its right edge leftwards.
  EXPECT_GE(times->rect.top, more->rect.bottom) << times->rect.Text() << " under " << more->rect.Text();
  // For a button whose right edge is 1000 and bottom 200, the item must lie between 200 and 260
  // vertically and between 740 and 1020 horizontally.
  EXPECT_LE(times->rect.bottom, more->rect.bottom + 60) << times->rect.Text() << " under " << more->rect.Text();
  EXPECT_GE(times->rect.left, more->rect.right - 260) << times->rect.Text() << " beside " << more->rect.Text();
  EXPECT_LE(times->rect.right, more->rect.right + 20) << times->rect.Text() << " beside " << more->rect.Text();
  ASSERT_TRUE(session_.Click("btnHumanBatchTime"));
  EXPECT_TRUE(session_.WaitForWindow("CHumanBatchSetDlg", kRuleWaitMs)) << "the menu's item opens the batch dialog";
}

TEST_F(FrontdeskRealAppHumanAlarmRule, ThePlanStateOptionNamesTheStateAPlanSavedWithItTickedTakes) {
  ASSERT_NO_FATAL_FAILURE(OpenThePlanList());
  // The protecting plan of the world: its delete is disabled.
  const std::optional<realapp::Control> edit = InRowOf("Harbour City Store 2", "btnHumanSetEdit");
  ASSERT_TRUE(edit.has_value()) << "the protecting plan's edit";
  session_.screen().Click(edit->rect.CentreX(), edit->rect.CentreY());
  ASSERT_TRUE(session_.WaitForWindow("CHumanAlarmSetDlg", kRuleWaitMs));
  std::vector<realapp::Control> option;
  // The assignment inside the condition keeps the reading that ended the wait, so front() below
  // has an element.
  ASSERT_TRUE(realapp::WaitUntil([&] { return !(option = Shown("BtnKeepState", "CHumanAlarmSetDlg")).empty(); }, kRuleWaitMs));
  // Copied before ticking and saving; the same words later pick the filter entry, which ties the
  // option's wording to the state the plan really takes.
  const std::string named = option.front().text;
  ASSERT_TRUE(session_.ClickIn("CHumanAlarmSetDlg", "BtnKeepState"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Find("BtnKeepState").value_or(realapp::Control{}).selected; }, kRuleWaitMs))
      << "the option ticked";
  session_.SaveScreen("state-option-ticked");
  // Emptied just before saving, so an edit request found afterwards comes from this save.
  ASSERT_TRUE(session_.sim().ClearJournal());
  ASSERT_TRUE(session_.ClickIn("CHumanAlarmSetDlg", "BtnHumanSave"));
  std::vector<Json::Value> edits;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !(edits = session_.sim().JournalFor(kRuleBaseService, "/Human/edit_store_alarm")).empty(); },
      kRuleWaitMs))
      << "the plan saved";
  // The plan takes the state whose filter entry bears the option's words.
  ASSERT_TRUE(session_.Click("cbProtectState"));
  ASSERT_TRUE(session_.ClickText(named, kRuleWaitMs)) << "a state filter entry reading \"" << named << "\"";
  // Wait for the filter to show the state before looking for the row, which was also listed before
  // filtering.
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("cbProtectState") == named; }, kRuleWaitMs));
  EXPECT_TRUE(realapp::WaitUntil([&] { return InRowOf("Harbour City Store 2", "btnHumanSetEdit").has_value(); }, kRuleWaitMs))
      << "the saved plan listed under \"" << named << "\"";
  session_.SaveScreen("plans-of-that-state");
}

TEST_F(FrontdeskRealAppHumanAlarmRule, ARemovedPlansStateReadsOtherwiseThanAProtectingOnes) {
  ASSERT_NO_FATAL_FAILURE(OpenThePlanList());
  // Gives an empty text when the row or its button is not found.
  const auto stateOf = [&](const std::string& store) {
    return InRowOf(store, "btnHumanSetState").value_or(realapp::Control{}).text;
  };
  // The world's plan of Store 1 is removed, that of Store 2 protecting.
  const std::string removed = stateOf("Harbour City Store 1");
  const std::string protecting = stateOf("Harbour City Store 2");
  // Without these two checks, a missing row's empty text would differ from the other plan's and
  // pass the comparison below.
  ASSERT_FALSE(removed.empty());
  ASSERT_FALSE(protecting.empty());
  EXPECT_NE(removed, protecting) << "both plans read \"" << removed << "\"";
  const std::optional<realapp::Control> state = InRowOf("Harbour City Store 2", "btnHumanSetState");
  ASSERT_TRUE(state.has_value());
  session_.screen().Click(state->rect.CentreX(), state->rect.CentreY());
  // Store 1's text is the expected value, so the test holds no state word of its own.
  EXPECT_TRUE(realapp::WaitUntil([&] { return stateOf("Harbour City Store 2") == removed; }, kRuleWaitMs))
      << "the plan switched off reads \"" << stateOf("Harbour City Store 2") << "\", not \"" << removed << "\"";
  // Polled apart from the label, since the text on the screen does not prove that a request went
  // out.
  EXPECT_TRUE(realapp::WaitUntil([&] { return !session_.sim().JournalFor(kRuleBaseService, "/Human/status_store_alarm").empty(); },
                                 kRuleWaitMs))
      << "the state sent";
  session_.SaveScreen("plan-states");
}

}  // namespace
