// The loss-prevention page's two small dialogs on the fake: the kind filter
// (check boxes from the service's kind list, the all box, the mask handed
// back) and the mark dialog (a row per flagged kind, OK only once every row
// has a verdict, the verdict text sent in one request, nothing on cancel).
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cash/protect/cash_protect_mark_dlg.h"
#include "cash/protect/cash_protect_types_dlg.h"
#include "cash/tests/cash_protect_page_fixture.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// The struct starts zeroed and at most size - 1 characters are copied, so a name that is too long
// is cut but still ends in a zero.
SdkCashAbnormalItem CashProtectKind(int code, const char* name) {
  SdkCashAbnormalItem kind{};
  kind.nAbnormalType = code;
  std::strncpy(kind.achTypeName, name, sizeof(kind.achTypeName) - 1);
  return kind;
}

// Lists the codes 1 to 7 in order, so the box at position p belongs to code p + 1 and the bit 1 <<
// p. The tests below rely on this when they tick by position.
std::vector<SdkCashAbnormalItem> SevenCashProtectKinds() {
  std::vector<SdkCashAbnormalItem> kinds;
  const char* names[] = {"vip", "large", "relate", "sale", "chargeback", "ai", "pay"};
  for (int code = 1; code <= 7; ++code) kinds.push_back(CashProtectKind(code, names[code - 1]));
  return kinds;
}

// The kind filter as the exception tab opens it: the tab's kinds button
// clicked, the boxes ticked with the mouse, the modal result and the mask
// the page keeps read back from the button.
class FrontdeskCashProtectKindFilter : public CashProtectPageTest {
 protected:
  // Collects the boxes afresh at each call, so no pointer is kept from a dialog that has closed. A
  // missing tile gives an empty result, and a child that is no check box stays in as null, which
  // keeps positions equal to those in the tile. Another type of window makes the reference cast
  // throw.
  static std::vector<DirectUICore::CCheckBoxUI*> KindBoxes(DirectUICore::CWindowWnd& window) {
    std::vector<DirectUICore::CCheckBoxUI*> boxes;
    auto& dialog = dynamic_cast<CDlgCashProtectTypes&>(window);
    auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(L"TlCasheStates"));
    for (int k = 0; tile && k < tile->GetCount(); ++k)
      boxes.push_back(dynamic_cast<DirectUICore::CCheckBoxUI*>(tile->GetItemAt(k)));
    return boxes;
  }
  // The state of the kind boxes by position. The all box isn't among them and is read by
  // AllChecked.
  static std::vector<bool> Checks(DirectUICore::CWindowWnd& window) {
    std::vector<bool> checks;
    for (auto* box : KindBoxes(window)) checks.push_back(box && box->GetCheck());
    return checks;
  }
  static bool AllChecked(DirectUICore::CWindowWnd& window) {
    auto& dialog = dynamic_cast<CDlgCashProtectTypes&>(window);
    auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(dialog.FindControl(L"BtnCasheStateAll"));
    return all && all->GetCheck();
  }
  // Clicks the box instead of setting its check, so the dialog's own handling runs and can bring
  // the all box into line. A position past the end gives false.
  bool Tick(DirectUICore::CWindowWnd& window, size_t box) {
    const std::vector<DirectUICore::CCheckBoxUI*> boxes = KindBoxes(window);
    return box < boxes.size() && ClickControl(boxes[box]);
  }
  // The exception tab shown with the stores, over the service's kinds.
  void OpenExceptTab(std::vector<SdkCashAbnormalItem> kinds) {
    // The kinds have to be in the hub before the page is shown, because the tab begins with all of
    // them chosen.
    hub().main().abnormalKinds = std::move(kinds);
    ShowWithStores();
    ASSERT_TRUE(ui().Click(L"BtnCashpExceptPage"));
  }
  // Clicks the tab's kinds button, the filter answered by `answer`.
  void ChooseKinds(std::function<void(DirectUICore::CWindowWnd&)> answer) {
    // The count before the click tells whether this click opened a dialog. The ASSERTs here leave
    // just this helper, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    const int before = ui().ModalCount();
    // Set up before the click, since the modal dialog has to be answered while the click is still
    // being handled.
    ui().AnswerModal(std::move(answer));
    ASSERT_TRUE(ui().Click(L"BtnCasheStateType"));
    ASSERT_EQ(ui().ModalCount(), before + 1) << "the kind filter opened";
  }
  std::wstring KindsButton() { return Text(L"BtnCasheStateType"); }
};

TEST_F(FrontdeskCashProtectKindFilter, ChecksFromTheTabsKindsAndFollowsTheAllBox) {
  OpenExceptTab(SevenCashProtectKinds());
  ASSERT_NO_FATAL_FAILURE(ChooseKinds([this](DirectUICore::CWindowWnd& window) {
    auto& dialog = dynamic_cast<CDlgCashProtectTypes&>(window);
    // Codes 1 to 7 take the bits 0 to 6, which together give 0x7F.
    EXPECT_EQ(dialog.AllMask(), 0x7Fu);
    ASSERT_EQ(dialog.KindBoxCount(), 7);
    EXPECT_EQ(KindBoxes(window)[6]->GetText(), L"pay");
    // A box carries its bit as its tag: code 7 gives 1 << 6 = 0x40.
    EXPECT_EQ(KindBoxes(window)[6]->GetTag(), 0x40u);
    EXPECT_TRUE(AllChecked(window)) << "the tab starts with every kind";
    EXPECT_EQ(Checks(window), std::vector<bool>(7, true));
    // Unchecking one kind unchecks the all box; checking it again rechecks it.
    EXPECT_TRUE(Tick(window, 2));
    EXPECT_FALSE(AllChecked(window));
    EXPECT_TRUE(Tick(window, 2));
    EXPECT_TRUE(AllChecked(window));
    // The all box takes every kind box with it.
    EXPECT_TRUE(ui().Click(L"BtnCasheStateAll"));
    // The all box was checked before the click, so one click clears all seven; the two ticks that
    // follow start from nothing.
    EXPECT_EQ(Checks(window), std::vector<bool>(7, false));
    EXPECT_TRUE(Tick(window, 0));
    EXPECT_TRUE(Tick(window, 2));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  }));
  // Boxes 0 and 2 are the codes 1 and 3: 0x1 | 0x4 = 0x5. The button shows how many kinds are
  // chosen, and the query turns the bits back into codes.
  EXPECT_EQ(page_->KindMask(), 0x5u);
  EXPECT_EQ(KindsButton(), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 2));
  EXPECT_STREQ(page_->BuildExceptQuery().achType, "1,3");
}

TEST_F(FrontdeskCashProtectKindFilter, CancelKeepsTheChosenKindsAndAnEmptyChoiceSavesNone) {
  OpenExceptTab(SevenCashProtectKinds());
  ASSERT_NO_FATAL_FAILURE(ChooseKinds([this](DirectUICore::CWindowWnd& window) {
    EXPECT_TRUE(ui().Click(L"BtnCasheStateAll"));
    EXPECT_TRUE(Tick(window, 0));
    EXPECT_TRUE(Tick(window, 2));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  }));
  ASSERT_EQ(page_->KindMask(), 0x5u);
  for (const wchar_t* closer : {L"BtnCancel", L"BtnTitleClose"}) {
    SCOPED_TRACE(vexbase::WideToUtf8(closer));
    ASSERT_NO_FATAL_FAILURE(ChooseKinds([this, closer](DirectUICore::CWindowWnd& window) {
      EXPECT_FALSE(AllChecked(window));
      EXPECT_EQ(Checks(window), (std::vector<bool>{true, false, true, false, false, false, false}))
          << "the kinds chosen before";
      // Changes the boxes before closing. The all box was unchecked, so this checks all seven; had
      // cancel saved them, the mask would be 0x7F and not 0x5.
      EXPECT_TRUE(ui().Click(L"BtnCasheStateAll"));
      EXPECT_TRUE(ui().Click(closer));
    }));
    EXPECT_EQ(page_->KindMask(), 0x5u);
    EXPECT_EQ(KindsButton(), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 2));
  }
  // Opens with the two kinds still ticked, so unticking them leaves none. OK accepts that empty
  // choice, unlike the mark dialog, which waits for a full set of verdicts.
  ASSERT_NO_FATAL_FAILURE(ChooseKinds([this](DirectUICore::CWindowWnd& window) {
    EXPECT_TRUE(Tick(window, 0));
    EXPECT_TRUE(Tick(window, 2));
    EXPECT_FALSE(AllChecked(window));
    EXPECT_EQ(Checks(window), std::vector<bool>(7, false));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  }));
  EXPECT_EQ(page_->KindMask(), 0u);
  EXPECT_EQ(KindsButton(), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 0));
}

TEST_F(FrontdeskCashProtectKindFilter, BuildsAFullMaskOfThirtyTwoAndIgnoresOutOfRangeCodes) {
  std::vector<SdkCashAbnormalItem> kinds;
  for (int code = 1; code <= 32; ++code) kinds.push_back(CashProtectKind(code, "k"));
  // The 33rd kind has no bit left in a 32-bit mask, and it is also one more than the dialog shows.
  kinds.push_back(CashProtectKind(33, "beyond"));
  OpenExceptTab(kinds);
  ASSERT_NO_FATAL_FAILURE(ChooseKinds([this](DirectUICore::CWindowWnd& window) {
    auto& dialog = dynamic_cast<CDlgCashProtectTypes&>(window);
    EXPECT_EQ(dialog.KindBoxCount(), 32) << "at most 32 boxes";
    // The mask has to be gathered bit by bit. A shortcut such as (1u << count) - 1 would shift by
    // 32 here, which C++ leaves undefined.
    EXPECT_EQ(dialog.AllMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(AllChecked(window));
    // The highest code, 32, takes bit 31. The value needs an unsigned type, as a signed one would
    // turn negative.
    EXPECT_EQ(KindBoxes(window)[31]->GetTag(), 0x80000000u);
    // Taking the top bit away and putting it back shows that the all box also follows the last
    // kind.
    EXPECT_TRUE(Tick(window, 31));
    EXPECT_FALSE(AllChecked(window));
    EXPECT_TRUE(Tick(window, 31));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  }));
  EXPECT_EQ(page_->KindMask(), 0xFFFFFFFFu);
  EXPECT_EQ(KindsButton(), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 32));
}

TEST_F(FrontdeskCashProtectKindFilter, ACodeOutsideTheBitsGetsABoxThatAddsNone) {
  OpenExceptTab({CashProtectKind(1, "vip"), CashProtectKind(40, "odd")});
  ASSERT_NO_FATAL_FAILURE(ChooseKinds([this](DirectUICore::CWindowWnd& window) {
    ASSERT_EQ(dynamic_cast<CDlgCashProtectTypes&>(window).KindBoxCount(), 2);
    // Code 40 has no bit, so its tag is 0. The box still obeys the all box, though checking it
    // can't change the mask.
    EXPECT_EQ(KindBoxes(window)[1]->GetTag(), 0u);
    EXPECT_TRUE(ui().Click(L"BtnCasheStateAll"));
    EXPECT_EQ(Checks(window), std::vector<bool>(2, false));
    EXPECT_TRUE(ui().Click(L"BtnCasheStateAll"));
    EXPECT_EQ(Checks(window), std::vector<bool>(2, true));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  }));
  // Both boxes were checked at OK, yet just code 1 has a bit to give.
  EXPECT_EQ(page_->KindMask(), 0x1u);
}

// The service's list need not hold the codes 1..n: the demonstration
// world's holds 1 and 5. Each box shows and saves its own kind, and a
// choice of every listed kind is "all" to the page.
TEST_F(FrontdeskCashProtectKindFilter, AListOfCodesOutOfOrderKeepsEachBoxOnItsOwnKind) {
  OpenExceptTab({CashProtectKind(5, "Cancelled trade"), CashProtectKind(1, "Refund")});
  // Code 5 gives 0x10 and code 1 gives 0x1, together 0x11. Bits taken from the positions in the
  // list would have given 0x3.
  EXPECT_EQ(page_->KindMask(), 0x11u);
  EXPECT_EQ(KindsButton(), LangFormat("STRING_CASHP_SELECT_TYPE_FORMAT", 2));
  // The sort and count rows are shown together when all listed kinds are chosen, and are hidden
  // for a narrower choice.
  const auto allShown = [this] {
    return host_->FindControl(L"htCasheSort")->IsVisible() && host_->FindControl(L"htCasheCount")->IsVisible();
  };
  ASSERT_NO_FATAL_FAILURE(ChooseKinds([this](DirectUICore::CWindowWnd& window) {
    EXPECT_EQ(dynamic_cast<CDlgCashProtectTypes&>(window).AllMask(), 0x11u);
    EXPECT_TRUE(AllChecked(window));
    EXPECT_EQ(Checks(window), std::vector<bool>(2, true));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  }));
  EXPECT_EQ(page_->KindMask(), 0x11u);
  EXPECT_TRUE(allShown()) << "every kind chosen keeps the sort and count rows";
  // The choice equals the mask of the listed kinds, so the query asks for "0", meaning all, and
  // not for "1,5".
  EXPECT_STREQ(page_->BuildExceptQuery().achType, "0");
  ASSERT_NO_FATAL_FAILURE(ChooseKinds([this](DirectUICore::CWindowWnd& window) {
    EXPECT_TRUE(AllChecked(window));
    EXPECT_EQ(Checks(window), std::vector<bool>(2, true)) << "both kinds are still chosen";
    // Position 1 is the second kind in the list, code 1. Unticking it takes away 0x1 and leaves
    // 0x10, which the query writes as "5".
    EXPECT_TRUE(Tick(window, 1));
    EXPECT_FALSE(AllChecked(window));
    EXPECT_TRUE(ui().Click(L"BtnOk"));
  }));
  EXPECT_EQ(page_->KindMask(), 0x10u);
  EXPECT_FALSE(allShown());
  EXPECT_STREQ(page_->BuildExceptQuery().achType, "5");
  // Opened once more to see that the saved mask finds its way back to the right box: 0x10 ticks
  // position 0.
  ASSERT_NO_FATAL_FAILURE(ChooseKinds([this](DirectUICore::CWindowWnd& window) {
    EXPECT_FALSE(AllChecked(window));
    EXPECT_EQ(Checks(window), (std::vector<bool>{true, false})) << "the cancelled trade alone";
    EXPECT_TRUE(ui().Click(L"BtnCancel"));
  }));
  EXPECT_EQ(page_->KindMask(), 0x10u);
}

// For the mark dialog, which is opened by its own function and needs no page around it.
class FrontdeskCashProtectDialogs : public FrontdeskUiTest {
 protected:
  // Clicks the middle of a control. The pump and the layout update come first, because a control's
  // position is valid only after layout. A null control gives false, so a missing row fails the
  // expectation and doesn't crash.
  bool ClickIn(DirectUICore::CAppWindow& window, DirectUICore::CControlUI* control) {
    if (!control) return false;
    ui().Pump();
    window.GetPaintManager().UpdateLayout();
    const RECT rc = control->GetPos();
    return ui().ClickAt(window.GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
};

// An entry covering the cases the dialog must sort out: a flagged head of kind 2, a flagged
// sub-trade of kind 7, an unflagged one of kind 3 and a flagged one of kind 20, which isn't in the
// kind list. The count of 4 includes a last sub-trade that is all zero.
SdkCashExceptItem TwoKindEntry() {
  SdkCashExceptItem entry{};
  std::strcpy(entry.stHead.achTradeId, "T-head");
  entry.stHead.nType = 2;
  entry.stHead.bUnusual = 1;
  entry.stHead.nStatus = 1;
  // Semicolons separate the reasons: this title makes three lines in the dialog's row.
  std::strcpy(entry.achTitle, "large amount;over 500;twice today");
  entry.nUnusualSubTradeCount = 2;
  entry.nSubTradeCount = 4;
  std::strcpy(entry.stSubTrades[0].achId, "T-pay");
  entry.stSubTrades[0].nType = 7;
  entry.stSubTrades[0].bUnusual = 1;
  std::strcpy(entry.stSubTrades[0].achTitle, "card declined");
  std::strcpy(entry.stSubTrades[1].achId, "T-plain");
  entry.stSubTrades[1].nType = 3;
  entry.stSubTrades[1].bUnusual = 0;
  std::strcpy(entry.stSubTrades[2].achId, "T-odd");
  entry.stSubTrades[2].nType = 20;
  entry.stSubTrades[2].bUnusual = 1;
  return entry;
}

// Rows are found by the kind's place in the kind list, not by its code: kind 2 is position 1.
// Within a row, child 1 is the option for normal and child 2 the one for confirm. Anything missing
// gives null.
DirectUICore::CControlUI* MarkRowOption(DirectUICore::CAppWindow& window, int position, int option) {
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(window.FindControl(L"vtExceptMark"));
  auto* row = list ? dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(position)) : nullptr;
  return row ? row->GetItemAt(option) : nullptr;
}

TEST_F(FrontdeskCashProtectDialogs, MarkDialogSendsOneVerdictPerFlaggedTradeOnceEveryRowIsDecided) {
  hub().main().abnormalKinds = SevenCashProtectKinds();
  hub().main().markedVerdicts.clear();

  ui().AnswerModal([this](DirectUICore::CWindowWnd& window) {
    auto& mark = dynamic_cast<CDlgCashProtectMark&>(window);
    // Kind 2 sits at position 1 of the list, kind 7 at position 6; the
    // trade of kind 3 is not flagged and kind 20 is out of range.
    EXPECT_EQ(mark.Verdict(1), 0);
    EXPECT_EQ(mark.Verdict(6), 0);
    // Verdict gives -1 where there is no row to decide and 0 where the row is still open; later 1
    // means confirmed and 2 normal.
    EXPECT_EQ(mark.Verdict(2), -1);
    EXPECT_EQ(mark.LineCount(1), 3);
    EXPECT_EQ(mark.LineCount(6), 1);
    EXPECT_EQ(mark.ClientHeight(), 44 * 2 + 24 * 2 + 140);
    EXPECT_FALSE(ui().Enabled(L"btnOk"));
    // Confirm kind 2, then change it to normal: the confirm option is let go.
    EXPECT_TRUE(ClickIn(mark, MarkRowOption(mark, 1, 2)));
    EXPECT_EQ(mark.Verdict(1), 1);
    EXPECT_FALSE(ui().Enabled(L"btnOk")) << "kind 7 has no verdict yet";
    EXPECT_TRUE(ClickIn(mark, MarkRowOption(mark, 1, 1)));
    EXPECT_EQ(mark.Verdict(1), 2);
    // The two options of a row exclude each other, so choosing one has to release the other.
    EXPECT_FALSE(dynamic_cast<DirectUICore::COptionUI*>(MarkRowOption(mark, 1, 2))->IsSelected());
    EXPECT_TRUE(dynamic_cast<DirectUICore::COptionUI*>(MarkRowOption(mark, 1, 1))->IsSelected());
    EXPECT_TRUE(ClickIn(mark, MarkRowOption(mark, 6, 2)));
    EXPECT_TRUE(ui().Enabled(L"btnOk"));
    // A trade id and its verdict are joined by an underscore, and the pairs by a comma. The head
    // was changed to normal (2) and T-pay confirmed (1); T-plain and T-odd have no row and don't
    // appear.
    EXPECT_EQ(mark.VerdictText(), "T-head_2,T-pay_1");
    // The caption band drags the window, but not over its close button.
    RECT frame{};
    GetWindowRect(mark.GetHWND(), &frame);
    const RECT close = mark.FindControl(L"BtnTitleClose")->GetPos();
    // The hit test takes screen coordinates, so the window's corner is added to the client
    // offsets.
    const auto hit = [&](int x, int y) {
      return SendMessageW(mark.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(frame.left + x, frame.top + y));
    };
    EXPECT_EQ(hit(100, 20), HTCAPTION);
    // The band reaches past 70 but ends before 80, where the next check finds the client area.
    EXPECT_EQ(hit(100, 70), HTCAPTION);
    EXPECT_EQ(hit(100, 80), HTCLIENT);
    EXPECT_EQ(hit((close.left + close.right) / 2, (close.top + close.bottom) / 2), HTCLIENT);
    EXPECT_TRUE(ui().Click(L"btnOk"));
  });
  // The call returns once the answer above has closed the dialog. It gives 1 after a cancel too,
  // so the recorded verdicts are what tells the two apart.
  EXPECT_EQ(ShowCashProtectMarkDlg(TwoKindEntry(), nullptr), 1);
  ASSERT_EQ(hub().main().markedVerdicts.size(), 1u);
  EXPECT_EQ(hub().main().markedVerdicts[0], "T-head_2,T-pay_1");
}

TEST_F(FrontdeskCashProtectDialogs, MarkDialogCancelSendsNothingAndTwoTradesOfOneKindShareARow) {
  hub().main().abnormalKinds = SevenCashProtectKinds();
  hub().main().markedVerdicts.clear();
  SdkCashExceptItem entry = TwoKindEntry();
  // Moves T-pay to the head's kind 2, so both trades belong to one row and kind 7 has none.
  entry.stSubTrades[0].nType = 2;
  for (const wchar_t* closer : {L"btnCancel", L"BtnTitleClose"}) {
    ui().AnswerModal([this, closer](DirectUICore::CWindowWnd& window) {
      auto& mark = dynamic_cast<CDlgCashProtectMark&>(window);
      // Three lines from the head's title and one from T-pay's.
      EXPECT_EQ(mark.LineCount(1), 4) << "both trades' lines in the one row";
      EXPECT_EQ(mark.Verdict(6), -1);
      // Decides the single row before closing, so there is a complete set of verdicts that cancel
      // has to throw away. One click settles both trades, as the text below shows.
      EXPECT_TRUE(ClickIn(mark, MarkRowOption(mark, 1, 2)));
      EXPECT_EQ(mark.VerdictText(), "T-head_1,T-pay_1");
      EXPECT_TRUE(ui().Click(closer));
    });
    EXPECT_EQ(ShowCashProtectMarkDlg(entry, nullptr), 1);
  }
  // Checked after both ways of closing, so neither the cancel button nor the title bar's close
  // button may have sent anything.
  EXPECT_TRUE(hub().main().markedVerdicts.empty());
}

}  // namespace
