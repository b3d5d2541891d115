// The score confirmation box and the audit progress pop-up on the fake:
// the box's texts and answers in a table, the pop-up's rows, failure line,
// height and place under its anchor in a table.
#include <gtest/gtest.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>

#include "inspection/records/dlg_audit_progress.h"
#include "inspection/records/dlg_exam_score.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

using inspection::CDlgAuditProgress;
using inspection::DlgExamScore;

class FrontdeskExamPopupsTest : public FrontdeskUiTest {};

// One row holds the input, the expected texts and the control clicked to end the box. Arguments
// that a form does not take are left at zero.
struct ScoreBoxCase {
  const char* what;
  int form;  // 0 scores, 1 counts, 2 both
  float score;
  float total;
  int passed;
  int judged;
  bool currentShown;
  std::wstring currentText;
  std::wstring totalText;
  const wchar_t* button;
  int result;
};

TEST_F(FrontdeskExamPopupsTest, TheScoreBoxTextsAndAnswers) {
  // A total or judged count of zero leaves both texts empty in the plain forms. The mixed form
  // with a total hides the first label and puts everything in the second; without a total it falls
  // back to the counts, as 1 of 2 gives 50.00%. The buttons answer 1 for btnOK, 2 for btnCheck and
  // 0 for btnCancel and btn_close.
  const ScoreBoxCase cases[] = {
      {"scores", 0, 45.5f, 60, 0, 0, true, L"45.50 points", L" of 60.00", L"btnOK", 1},
      {"scores without a total", 0, 45.5f, 0, 0, 0, true, L"", L"", L"btnCheck", 2},
      {"counts", 1, 0, 0, 3, 4, true, L"Passed 3/4", L" pass rate 75.00%", L"btnCancel", 0},
      {"counts without judged items", 1, 0, 0, 3, 0, true, L"", L"", L"btn_close", 0},
      {"mixed", 2, 9, 15, 1, 2, false, L"", L"Score 9.00 (of 15.00)  judged 1/2", L"btnOK", 1},
      {"mixed without a total", 2, 9, 0, 1, 2, true, L"Passed 1/2", L" pass rate 50.00%", L"btnCheck", 2},
  };
  for (const ScoreBoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool currentShown = false;
    std::wstring current;
    std::wstring total;
    // Starts at -1 so that a handler that never ran is not mistaken for a width of 0.
    int currentWidth = -1;
    // The handler must be in place before the box opens, because the Show call returns only after
    // the click. The controls are read inside it, before the click ends the box, and the values
    // are copied out for the checks below.
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      // The cast by reference throws if another kind of window has opened, which fails the test at
      // once.
      auto& box = dynamic_cast<DlgExamScore&>(window);
      currentShown = box.FindControl(L"lbCurScore")->IsVisible();
      current = box.FindControl(L"lbCurScore")->GetText();
      total = box.FindControl(L"lbTotal")->GetText();
      currentWidth = box.FindControl(L"lbCurScore")->GetFixedWidth();
      ui().Click(c.button);
    });
    int result = -1;
    if (c.form == 0) result = DlgExamScore::ShowScores(nullptr, c.score, c.total);
    if (c.form == 1) result = DlgExamScore::ShowCounts(nullptr, c.passed, c.judged);
    if (c.form == 2) result = DlgExamScore::ShowScoresAndCounts(nullptr, c.score, c.total, c.passed, c.judged);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(currentShown, c.currentShown);
    EXPECT_EQ(current, c.currentText);
    EXPECT_EQ(total, c.totalText);
    // The label is as wide as its text: none for an empty one.
    if (c.currentText.empty()) {
      // A label that kept its width without text would push the second label aside.
      EXPECT_EQ(currentWidth, 0);
    } else {
      EXPECT_GT(currentWidth, 0);
    }
  }
}

// A window holding the anchor button the pop-up opens under.
class AuditAnchorWindow : public DirectUICore::CAppWindow {
 public:
  // The unsized control in front pushes the button to the right and the last one leaves a gap of
  // 30 behind it. The anchor's right edge therefore differs from the window's, so aligning the
  // pop-up with the wrong one would show.
  AuditAnchorWindow()
      : CAppWindow(L"<Window size=\"600,300\"><VerticalLayout><HorizontalLayout height=\"40\"><Control/>"
                   L"<Button name=\"btn_audit_progress\" width=\"120\"/><Control width=\"30\"/></HorizontalLayout>"
                   L"</VerticalLayout></Window>",
                   255, false) {}
};

// A lastDeny of 0 means no earlier rejection. Otherwise it is the level, counted from one, that
// the failure line names.
struct AuditCase {
  const char* what;
  int levels;
  int lastDeny;
  int height;
  bool failureShown;
  std::wstring failure;
};

TEST_F(FrontdeskExamPopupsTest, TheAuditPopUpListsItsLevelsUnderTheAnchor) {
  // The heights fit 60 plus 35 for each level and 35 more for the failure line: 3 levels give 165,
  // a rejection makes it 200, and 5 levels with a rejection give 270. For level 6 the line is
  // still shown, but its text is empty.
  const AuditCase cases[] = {
      {"three levels", 3, 0, 165, false, L""},
      {"three levels, the second rejected", 3, 2, 200, true, L"The previous audit was rejected at level two"},
      {"a rejection beyond five levels", 5, 6, 270, true, L""},
  };
  AuditAnchorWindow owner;
  ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP, 0, 100, 50, 600, 300), nullptr);
  // The window has to be shown and pumped before the pop-up opens, so that the layout has given
  // the anchor its position.
  owner.ShowWindow(true);
  ui().Pump();
  DirectUICore::CControlUI* anchor = owner.FindControl(L"btn_audit_progress");
  ASSERT_NE(anchor, nullptr);
  for (const AuditCase& c : cases) {
    SCOPED_TRACE(c.what);
    SdkStoreExamDetail detail;
    detail.nAuditLevel = c.levels;
    detail.nLastDenyLevel = c.lastDeny;
    // A status of 1 selects the row's first page, which holds the name, and 0 selects the second.
    // Two finished levels and one open one cover both.
    detail.anAuditStatus[0] = 1;
    std::strcpy(detail.achAuditRealNames[0], "Ann");
    std::strcpy(detail.achAuditRoleNames[0], "Boss");
    detail.anAuditStatus[1] = 1;
    std::strcpy(detail.achAuditRealNames[1], "Bartholomew");
    std::strcpy(detail.achAuditRoleNames[1], "Area");
    detail.anAuditStatus[2] = 0;
    // The pop-up is given only the id, so the detail must be registered under 7001 before it
    // opens.
    hub().qzsdk().examDetails[7001] = detail;
    int height = 0;
    RECT placed{};
    bool rows[5] = {};
    bool failureShown = false;
    std::wstring failure, first, firstTip, second, secondTip;
    int pages[3] = {-1, -1, -1};
    // Runs while the pop-up is open and copies out everything needed, since the controls cannot be
    // read after the click on close.
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      auto& popup = dynamic_cast<CDlgAuditProgress&>(window);
      RECT client{};
      ::GetClientRect(popup.GetHWND(), &client);
      // The height is taken from the client area, while the window rectangle is kept in screen
      // coordinates for the placement check.
      height = client.bottom - client.top;
      ::GetWindowRect(popup.GetHWND(), &placed);
      // The rows are named from lyAudit1 to lyAudit5, hence the i + 1.
      for (int i = 0; i < 5; ++i) rows[i] = popup.FindControl(L"lyAudit" + std::to_wstring(i + 1))->IsVisible();
      failureShown = popup.FindControl(L"lbAuditFaild")->IsVisible();
      failure = popup.FindControl(L"lbAuditFaild")->GetText();
      for (int i = 0; i < 3; ++i) {
        auto* row = dynamic_cast<DirectUICore::CContainerUI*>(popup.FindControl(L"lyAudit" + std::to_wstring(i + 1)));
        auto* tab = dynamic_cast<DirectUICore::CTabLayoutUI*>(row->GetItemAt(1));
        pages[i] = tab->GetCurSel();
        auto* page = dynamic_cast<DirectUICore::CContainerUI*>(tab->GetItemAt(0));
        // Searched for within the page, because every row read here has a control of this name.
        DirectUICore::CControlUI* name = page->FindSubControl(L"lbAuditUseName");
        if (i == 0) {
          first = name->GetText();
          firstTip = name->GetToolTip();
        }
        if (i == 1) {
          second = name->GetText();
          secondTip = name->GetToolTip();
        }
      }
      ui().Click(L"close");
    });
    EXPECT_EQ(CDlgAuditProgress::Show(anchor, 7001), 0);
    EXPECT_EQ(height, c.height);
    // All five rows always exist; those beyond the level count are only hidden.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i], i < c.levels) << i;
    EXPECT_EQ(failureShown, c.failureShown);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(pages[0], 0);
    EXPECT_EQ(pages[1], 0);
    EXPECT_EQ(pages[2], 1);
    // "Ann[Boss]" has 9 characters: no tip; the longer one has one.
    EXPECT_EQ(first, L"Ann[Boss]");
    EXPECT_EQ(firstTip, L"");
    // With 17 characters this name is long enough to get the tool tip.
    EXPECT_EQ(second, L"Bartholomew[Area]");
    EXPECT_EQ(secondTip, L"Bartholomew[Area]");
    // Right-aligned with the anchor, 5 pixels below it.
    POINT corner{anchor->GetPos().right, anchor->GetPos().bottom + 5};
    ::ClientToScreen(owner.GetHWND(), &corner);
    EXPECT_EQ(placed.top, corner.y);
    // The pop-up is 400 wide, so its left edge lies that far left of the anchor's right edge.
    EXPECT_EQ(placed.left, corner.x - 400);
  }
  // No anchor, or no paint manager: nothing opens.
  EXPECT_EQ(CDlgAuditProgress::Show(nullptr, 7001), 0);
  // A control that was never put in a window has no paint manager.
  DirectUICore::CControlUI loose;
  EXPECT_EQ(CDlgAuditProgress::Show(&loose, 7001), 0);
  // One modal window for each table row; the two calls without a usable anchor add none.
  EXPECT_EQ(ui().ModalCount(), 3);
}

}  // namespace
