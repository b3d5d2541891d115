// The create-event box of check rows as a table (full marks, qualified
// items, evidence, default appointees) and the appointee lines, batch
// queries through the list's operations.
#include <gtest/gtest.h>

#include <cstring>

#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "inspection/tests/check_list_fixture.h"
#include "testkit/fake_hublet.h"
#include "ui/lang_text.h"

namespace {

using DirectUICore::COptionUI;
using DirectUICore::Node;

// Links the fake store, its recent creators and the list's current store; the default appointees
// are looked up under this one id.
constexpr int kEventStoreId = 300;

// kUpperMov is a clip whose file does not exist, which shows that a video counts as evidence by
// its name without being opened.
enum class Evidence { kNone, kJpeg, kUpperMov };

// For pass/fail rows ItemFor ignores itemType, score and total; the result comes from the button
// named in choice.
struct CreateEventCase {
  const char* what;
  int kind;
  int itemType;
  const wchar_t* score;
  const wchar_t* total;
  Evidence evidence;
  const wchar_t* choice;  // pass/fail rows: the choice clicked first
  bool staysTicked;
  const char* notice;  // the last notice shown, or null
};

class FrontdeskCheckEventRulesTest : public CheckListTest {
 protected:
  void SetUp() override {
    CheckListTest::SetUp();
    SdkStoreInfo store{};
    store.nStoreId = kEventStoreId;
    std::strcpy(store.achUserName, "Mia");
    // Mia is the name shown for the store manager. The store is registered before it becomes the
    // list's current one, so that it can be found from then on.
    FakeHublet::Get().main().stores[kEventStoreId] = store;
    list().SetCurrentStoreId(kEventStoreId);
  }
  ExamItemInfo ItemFor(const CreateEventCase& c, int id) {
    ExamItemInfo item = c.kind == inspection::kCheckPassFail ? PassFailItem(id, L"p", L"")
                                                              : ScoredItem(id, L"s", c.score, c.total, c.itemType);
    if (c.evidence == Evidence::kJpeg) item.pictures = {LocalPicture(WriteJpeg("evidence.jpg"))};
    if (c.evidence == Evidence::kUpperMov) {
      ExamItemPicture clip = LocalPicture(TempFolder() + "missing.MOV");
      // The same path is also set as the video path; that marks the entry as a clip rather than a
      // picture.
      clip.videoPath = clip.localPath;
      item.pictures = {clip};
    }
    return item;
  }
  // Clicks the row's box; the window runs the rule as the online check
  // dialog does.
  COptionUI* Tick(Node* row) {
    // Hands the box back whether or not the tick was accepted, so the caller can check the
    // outcome. ASSERT cannot be used in a function returning a value, hence the EXPECT followed by
    // the null test.
    auto* box = inspection::RowControl<COptionUI>(row, L"BtnCreateEvent");
    EXPECT_NE(box, nullptr);
    if (!box) return nullptr;
    EXPECT_FALSE(box->IsSelected());
    EXPECT_TRUE(ClickInRow(row, L"BtnCreateEvent"));
    return box;
  }
  std::wstring LastNotice() {
    // With no notice window there is nothing to read, and the empty text stands for no notice.
    return IsWindow(GetAppContext()->hNotifyMsg) ? std::wstring(ui().Text(L"note")) : std::wstring();
  }
};

TEST_F(FrontdeskCheckEventRulesTest, TickingTheBoxChecksResultAndEvidence) {
  // A taboo item's marks run from 0 down to a negative total, so 0.00 is its best result and is
  // refused, while -2.00 has lost points. A plain item is refused at 10 of 10 but not at 0 of 0.
  // With full marks and no picture the picture notice comes second, so it is the one seen last.
  const CreateEventCase cases[] = {
      {"taboo at full marks", 0, inspection::kItemTabooType, L"0.00", L"-5.00", Evidence::kJpeg, nullptr, false,
       "STRING_FULLSCORE_UNCREATE_EVENT"},
      {"taboo that lost points", 0, inspection::kItemTabooType, L"-2.00", L"-5.00", Evidence::kJpeg, nullptr, true,
       nullptr},
      {"plain at full marks", 0, inspection::kItemPlain, L"10.00", L"10.00", Evidence::kJpeg, nullptr, false,
       "STRING_FULLSCORE_UNCREATE_EVENT"},
      {"plain whose full marks are 0", 0, inspection::kItemPlain, L"0.00", L"0.00", Evidence::kJpeg, nullptr, true,
       nullptr},
      {"video in upper case, never opened", 0, inspection::kItemPlain, L"3.00", L"10.00", Evidence::kUpperMov,
       nullptr, true, nullptr},
      {"no picture and full marks: both notices", 0, inspection::kItemPlain, L"10.00", L"10.00", Evidence::kNone,
       nullptr, false, "STRING_UNIMAGE_UNCREATE_EVENT"},
      {"no picture", 0, inspection::kItemPlain, L"3.00", L"10.00", Evidence::kNone, nullptr, false,
       "STRING_UNIMAGE_UNCREATE_EVENT"},
      // A qualified item's box is disabled: the click ticks nothing.
      {"qualified", 1, 0, L"", L"", Evidence::kJpeg, L"BtnEligible", false, nullptr},
      {"unqualified", 1, 0, L"", L"", Evidence::kJpeg, L"BtnIneligible", true, nullptr},
  };
  int id = 100;
  for (const CreateEventCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A notice left by the case before would otherwise be read as this case's own.
    if (IsWindow(GetAppContext()->hNotifyMsg)) DestroyWindow(GetAppContext()->hNotifyMsg);
    std::vector<Node*> rows = Fill(c.kind, {{CheckGroup(1, L"G"), {ItemFor(c, ++id)}}});
    ASSERT_EQ(rows.size(), 1u);
    // The choice has to come before the tick, since it decides whether the event box is enabled.
    if (c.choice) {
      ASSERT_TRUE(ClickInRow(rows[0], c.choice));
    }
    COptionUI* box = Tick(rows[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->IsSelected(), c.staysTicked);
    EXPECT_EQ(LastNotice(), c.notice ? LangText(c.notice) : std::wstring());
    // The appointee lines and the batch box follow the tick: shown and selected when it stays,
    // neither when it is refused.
    EXPECT_EQ(VisibleIn(rows[0], L"HLayOutAppointee"), c.staysTicked);
    EXPECT_EQ(SelectedIn(rows[0], L"ckBatchAssign"), c.staysTicked);
  }
}

TEST_F(FrontdeskCheckEventRulesTest, DefaultAppointeesComeFromTheManagerAndTheRecentCreators) {
  auto creator = [](int type, int id, const char* name) {
    SdkRecentCreateItem item{};
    item.nStoreId = kEventStoreId;
    item.nUserType = type;
    item.nUserId = id;
    std::strcpy(item.achRealName, name);
    return item;
  };
  // Type 2 users go to the second appointee line, joined by commas in order: "Ola,Per" with ids
  // "7,9". Type 3 appears in neither line.
  FakeHublet::Get().login().recentCreators[kEventStoreId] = {creator(2, 7, "Ola"), creator(3, 8, "Nobody"),
                                                              creator(2, 9, "Per")};
  // Both items are below full marks and have a picture, so their boxes can be ticked.
  ExamItemInfo first = ScoredItem(41, L"a", L"3.00", L"10.00");
  first.pictures = {LocalPicture(WriteJpeg("a.jpg"))};
  ExamItemInfo second = ScoredItem(42, L"b", L"1.00", L"10.00");
  second.pictures = {LocalPicture(WriteJpeg("b.jpg"))};
  std::vector<Node*> rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"G"), {first, second}}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(list().IsAllAssigned()) << "no box ticked";

  Tick(rows[0]);
  // No role-1 users: the manager is shown but nobody is chosen.
  EXPECT_EQ(TextOf(rows[0], L"LblAppointeeName"), JoinWords({LangText("STRING_STORE_MANAGER"), L"Mia"}));
  EXPECT_EQ(TextOf(rows[0], L"LblAppointeeName2"), L"Ola,Per");
  EXPECT_EQ(inspection::RowControl(rows[0], L"LblAppointeeName2")->GetUserData(), L"7,9");
  EXPECT_FALSE(list().IsAllAssigned());

  // Added after the first row was ticked. Defaults are filled in at the tick, so just the second
  // row gets Kim and Lea and the first stays without a chosen user.
  FakeHublet::Get().login().recentCreators[kEventStoreId].push_back(creator(1, 5, "Kim"));
  FakeHublet::Get().login().recentCreators[kEventStoreId].push_back(creator(1, 6, "Lea"));
  Tick(rows[1]);
  EXPECT_EQ(TextOf(rows[1], L"LblAppointeeName"), L"Kim,Lea");
  EXPECT_EQ(inspection::RowControl(rows[1], L"LblAppointeeName")->GetUserData(), L"5,6");
  EXPECT_EQ(inspection::RowControl(rows[1], L"LblAppointeeName")->GetToolTip(), L"Kim,Lea");
  EXPECT_FALSE(list().IsAllAssigned()) << "the first row is still unassigned";

  list().SetAppointee(41, L"Ann", L"12");
  list().SetSecondAppointee(41, L"Bo,Cy", L"13,14");
  // No row has item 999, so the call changes nothing.
  list().SetAppointee(999, L"Ghost", L"1");
  EXPECT_EQ(TextOf(rows[0], L"LblAppointeeName"), L"Ann");
  EXPECT_EQ(inspection::RowControl(rows[0], L"LblAppointeeName2")->GetUserData(), L"13,14");
  EXPECT_TRUE(list().IsAllAssigned());

  // Ticking the event boxes had selected both batch boxes. Clicking the first clears it, leaving
  // item 42 in the batch.
  EXPECT_EQ(list().CountBatchChecked(), 2);
  ASSERT_TRUE(ClickInRow(rows[0], L"ckBatchAssign"));
  std::vector<int> batch;
  list().GetBatchChecked(batch);
  EXPECT_EQ(batch, std::vector<int>({42}));
}

}  // namespace
