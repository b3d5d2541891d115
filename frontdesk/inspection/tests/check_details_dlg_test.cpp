// The inspection details dialog on the fake: header texts per value type,
// people and title, the lost-score filter, the export refused while
// pictures load, event mode (right 30, the picker's users, batch buttons,
// the store events submitted) and its event table walked.
#include <gtest/gtest.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ui/pickers/user_sel_dlg.h"
#include "inspection/records/check_details_opener.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/records/dlg_oc_details.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "inspection/tests/event_table_walk.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

using DirectUICore::COptionUI;
using DirectUICore::Node;
using inspection::CDlgOCDetails;

// SetUp registers a store under this id in the fake, and ExamRecord puts the same id into the
// record. The two must agree, and the event test expects the user list request and the submitted
// event to carry it.
constexpr int kDetailsStoreId = 301;
// Set in both the detail and the record. It comes back as the tag of the export button and as the
// examine_id of a submitted event.
constexpr int kDetailsExamId = 7001;

// Takes the array by reference so that N is deduced from the field itself. Text of N characters or
// more is cut to N - 1.
template <size_t N>
void PutDetailsText(char (&field)[N], const std::string& text) {
  // strncpy writes at most N - 1 bytes here, so this fill is what guarantees the terminating zero
  // in the last one.
  std::memset(field, 0, N);
  std::strncpy(field, text.c_str(), N - 1);
}

// A score below the total makes the item a lost one. The remark is built from the title because it
// later has to turn up as the description of the submitted event.
SdkExamResultItem ResultItem(int id, const char* title, float score, float total, int itemType = 1) {
  SdkExamResultItem item;
  item.nItemId = id;
  item.fScore = score;
  item.fTotalScore = total;
  item.nItemType = itemType;
  PutDetailsText(item.achTitle, title);
  PutDetailsText(item.achRemark, std::string("remark of ") + title);
  return item;
}

// The two picture ids differ on purpose: picId 11 gives nExaminePicId 880011, and the event test
// expects the plain 11 in the submitted event. The file name is also the end of the URL, so both
// name the same picture.
SdkExamItemPicture ResultPicture(int picId, const std::string& fileName) {
  SdkExamItemPicture picture;
  picture.nExaminePicId = 880000 + picId;
  picture.nPicId = picId;
  picture.nDeviceAutoId = 88;
  picture.nChannelId = 1;
  PutDetailsText(picture.achFileName, fileName);
  PutDetailsText(picture.achUrl, "http://127.0.0.1:9/exam/" + fileName);
  return picture;
}

// Two groups: the first with a lost item (with a picture) and a full one,
// the second all full; or every item at full marks.
SdkStoreExamDetail TwoGroupDetail(int valueType, bool anyLost) {
  // With anyLost the scores are 4 of 10, 5 of 5 and 1 of 5, which is 10 of 20 points. Without it
  // they are 20 of 20, and the pictures stay on the same two items.
  SdkStoreExamDetail detail;
  detail.nExamineId = kDetailsExamId;
  detail.nTemplateId = 1001;
  detail.nValueType = valueType;
  detail.nKind = 1;
  // The header cases of value type 1 expect this number before the slash, as in 3/4.
  detail.nIntScore = 3;
  PutDetailsText(detail.achMissionTitle, "Morning round");
  PutDetailsText(detail.achInspectorName, "Alice Owner");
  PutDetailsText(detail.achAuditorName, "Bob Clerk");
  SdkExamCategory first;
  PutDetailsText(first.achTitle, "Shelves");
  first.nItemType = 1;
  SdkExamResultItem lost = ResultItem(11, "front shelf", anyLost ? 4 : 10, 10);
  // The picture has to be added before the item is pushed, since push_back stores a copy. The
  // event tests save a file of this name beforehand, so the name must match there.
  lost.lstPictures.push_back(ResultPicture(11, "shelf-front.jpg"));
  first.lstItems.push_back(lost);
  first.lstItems.push_back(ResultItem(12, "back shelf", 5, 5));
  SdkExamCategory second;
  PutDetailsText(second.achTitle, "Counter");
  second.nItemType = 1;
  SdkExamResultItem counter = ResultItem(21, "till", anyLost ? 1 : 5, 5);
  counter.lstPictures.push_back(ResultPicture(21, "till.jpg"));
  second.lstItems.push_back(counter);
  detail.lstCategories = {first, second};
  SdkUserInfo assessed{};
  PutDetailsText(assessed.achRealName, "Carl");
  detail.lstAssessors.push_back(assessed);
  return detail;
}

// Builds the record half of an exam, whose scores and counts are independent of the detail's rows.
// Tests use that to tell which of the two a header text was read from.
SdkStoreExamInfo ExamRecord(int type, float score, float total, int items, int valid) {
  SdkStoreExamInfo exam{};
  exam.nType = type;
  exam.nStoreId = kDetailsStoreId;
  exam.nExamineId = kDetailsExamId;
  exam.fScore = score;
  exam.fTotalScore = total;
  exam.nItemCount = items;
  exam.nFullMark = valid;
  exam.nPicItemCount = 2;
  // With this status the opener chooses the plain view for kind 1 and event mode for kind 6.
  exam.nAuditStatus = 1;
  // Seconds since the epoch, 600 apart, so the header's range runs from midnight to ten minutes
  // past. The expected text has no time zone offset in it.
  exam.nStartExamine = 1767225600;
  exam.nEndExamine = 1767226200;
  PutDetailsText(exam.achStoreName, "North One");
  PutDetailsText(exam.achStoreCode, "C301");
  PutDetailsText(exam.achTitle, "Template 1");
  return exam;
}

// Holds back picture downloads behind a gate, so a picture that is not yet in the picture folder
// stays in the loading state for the whole test. Messages for the main window go to a recording
// target.
class FrontdeskCheckDetailsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The queue is a singleton that outlives a single test, so the loader is stopped and emptied
    // before the downloader is replaced.
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    gateOpen_ = false;
    // The lambda captures this fixture, so the loader must be stopped before the fixture is
    // destroyed; TearDown does that. The predicate makes a wake-up without an open gate go back to
    // waiting.
    PicLoadQueue::Get().SetDownloader([this](const char*, const char*) {
      std::unique_lock<std::mutex> hold(gateLock_);
      gateChanged_.wait(hold, [this] { return gateOpen_; });
      return 0;
    });
    std::error_code error;
    // The error_code overload does not throw, and a folder that already exists is no error.
    // KeepPictures needs the folder to be there.
    std::filesystem::create_directories(CKeepPicUI::PictureFolder(), error);
    // The export sends its message to the main window, so this is where the export test looks for
    // it.
    GetAppContext()->hMainWnd = mainTarget_.hwnd();
    SdkStoreInfo store{};
    store.nStoreId = kDetailsStoreId;
    store.nUserId = 77;
    std::strcpy(store.achUserName, "Mia");
    hub().main().stores[kDetailsStoreId] = store;
  }
  // The gate opens before StopLoader, because a download may still be waiting in it and its thread
  // could not finish otherwise.
  void TearDown() override {
    {
      // The flag changes under the lock, so a waiting thread cannot miss the change between
      // testing it and going to sleep. The block ends before the notify, so the woken thread finds
      // the lock free.
      std::lock_guard<std::mutex> hold(gateLock_);
      gateOpen_ = true;
    }
    gateChanged_.notify_all();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    FrontdeskUiTest::TearDown();
  }
  // The two load calls take the record and the detail in opposite order. Pumping before the return
  // lets posted messages run, so a test sees the dialog after they were handled.
  CDlgOCDetails* Open(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail, bool forEvents) {
    // The tests never delete the dialog. Those that check its window after it closed keep the
    // window handle and leave this pointer alone.
    auto* dialog = new CDlgOCDetails();
    // An EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a pointer.
    EXPECT_NE(dialog->Create(nullptr, L"details", WS_POPUP, 0, 0, 0, 1000, 760), nullptr);
    if (forEvents) {
      dialog->LoadForEvents(exam, detail);
    } else {
      dialog->LoadDetails(detail, exam);
    }
    dialog->ShowWindow(true);
    ui().Pump();
    return dialog;
  }
  // The pictures already in the picture folder, so the rows hold them.
  void KeepPictures(const std::vector<std::string>& names) {
    // Each name must equal the achFileName of a picture in the detail, since that is the link
    // between file and row. A failed save ends the loop, leaving the later names unwritten.
    for (const std::string& name : names) {
      ASSERT_TRUE(vexgfx::Picture(32, 24, 0xFF336699).SaveJpeg(CKeepPicUI::PictureFolder() + name));
    }
  }
  // A missing control gives a marker instead of an empty string, so a wrong control name does not
  // pass for an empty text.
  std::wstring Text(CDlgOCDetails* dialog, const wchar_t* name) {
    DirectUICore::CControlUI* control = dialog->FindControl(name);
    return control ? std::wstring(control->GetText()) : L"<none>";
  }
  // A control that does not exist counts as not shown.
  bool Shown(CDlgOCDetails* dialog, const wchar_t* name) {
    DirectUICore::CControlUI* control = dialog->FindControl(name);
    return control && control->IsVisible();
  }
  // Item rows of all groups in one sequence, without the group rows and closing lines. For
  // TwoGroupDetail, index 0 is the front shelf, 1 the back shelf and 2 the till, and a closed
  // group still contributes its rows.
  std::vector<Node*> Rows(CDlgOCDetails* dialog) { return dialog->List()->ItemRows(); }

  RecordingTarget mainTarget_;
  // Guards gateOpen_, which the test thread writes and the loader's download callback reads.
  std::mutex gateLock_;
  std::condition_variable gateChanged_;
  bool gateOpen_ = false;
};

// One record and the header it should produce. A null invalidText means the invalid count is not
// compared.
struct HeaderCase {
  int type;
  float score;
  float total;
  int items;
  int valid;
  const wchar_t* scoreText;
  const wchar_t* totalText;
  bool invalidShown;
  const wchar_t* invalidText;
};

TEST_F(FrontdeskCheckDetailsTest, TheHeaderFollowsTheValueType) {
  // Types 0 and 2 print points with two decimals, type 1 a percentage and a pair of counts. For
  // the third case the invalid count is 5 items less 4 valid ones, which is 1; for the last, 4
  // less 6 would be -2.
  const HeaderCase cases[] = {
      {0, 45.5f, 60, 4, 0, L"45.50", L"60.00", false, nullptr},
      {2, 12.0f, 20, 4, 0, L"12.00", L"20.00", false, nullptr},
      {1, 75.0f, 4, 5, 4, L"75.00%", L"3/4", true, L"1"},
      // More valid items than items: the invalid count stays 0.
      {1, 50.0f, 6, 4, 6, L"50.00%", L"3/6", true, L"0"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.type);
    CDlgOCDetails* dialog = Open(ExamRecord(c.type, c.score, c.total, c.items, c.valid), TwoGroupDetail(c.type, true), false);
    EXPECT_EQ(Text(dialog, L"LblScore"), c.scoreText);
    EXPECT_EQ(Text(dialog, L"LblTotalScoreText"), c.totalText);
    EXPECT_EQ(Shown(dialog, L"HLayoutInvalid"), c.invalidShown);
    if (c.invalidText) {
      EXPECT_EQ(Text(dialog, L"LblInvalidCount"), c.invalidText);
    }
    EXPECT_TRUE(Shown(dialog, L"lyScore"));
    EXPECT_FALSE(Shown(dialog, L"lyScoreMultiple"));
    EXPECT_EQ(Text(dialog, L"LblStoreName"), L"North One");
    EXPECT_EQ(Text(dialog, L"LblStoreCode"), L"C301");
    // This count comes from the record, 4 or 5 here, while the list below has three rows built
    // from the detail.
    EXPECT_EQ(Text(dialog, L"LblCheckCount"), std::to_wstring(c.items));
    EXPECT_EQ(Text(dialog, L"LblDate"), L"2026/01/01 00:00:00-2026/01/01 00:10:00");
    EXPECT_EQ(Rows(dialog).size(), 3u);
    // Closing and pumping lets the dialog go before the next case opens its own.
    dialog->Close(2);
    ui().Pump();
  }
}

// The record carries 0 of 0 points, so the expected figures can only come from the rows. The front
// and back shelf give 4 + 5 = 9 of 10 + 5 = 15, and the pass/fail item is left out of the points
// and counted as 0 passed of 1.
TEST_F(FrontdeskCheckDetailsTest, AMixedHeaderReadsItsTotalsFromItsOwnRows) {
  SdkStoreExamDetail detail = TwoGroupDetail(3, true);
  // The second group judges: its item failed.
  detail.lstCategories.back().lstItems.front().nItemType = inspection::kItemPassFail;
  detail.lstCategories.back().lstItems.front().fScore = 0;
  SdkStoreExamInfo exam = ExamRecord(3, 0, 0, 3, 0);
  // A negative count in the record must still show as 0.
  exam.nIgnoreItemCount = -2;
  CDlgOCDetails* dialog = Open(exam, detail, false);
  EXPECT_FALSE(Shown(dialog, L"lyScore"));
  EXPECT_TRUE(Shown(dialog, L"lyScoreMultiple"));
  EXPECT_EQ(Text(dialog, L"LbScoreMultiple"), L"Score 9.00");
  EXPECT_EQ(Text(dialog, L"LbScoreTotalMultiple2"), L"15.00");
  EXPECT_TRUE(Shown(dialog, L"LbScoreTotalMultiple"));
  EXPECT_TRUE(Shown(dialog, L"LblItemMultiple"));
  EXPECT_EQ(Text(dialog, L"LblItemMultiple"), L"0/1");
  EXPECT_EQ(Text(dialog, L"LblInvalidCount"), L"0");
  // The summary belongs to this dialog: a second one shown meanwhile
  // does not change it.
  SdkStoreExamDetail scoredOnly = TwoGroupDetail(3, false);
  // This detail has no pass/fail item, so its summary is 10 + 5 + 5 = 20 points with nothing after
  // them.
  CDlgOCDetails* other = Open(ExamRecord(3, 0, 0, 3, 0), scoredOnly, false);
  EXPECT_EQ(other->BuildScoreSummary(), L"20.00 points    ");
  EXPECT_EQ(dialog->BuildScoreSummary(), L"9.00 points    " + LangText("STRING_ITEM_VALUE_DESC") + L"0/1");
}

TEST_F(FrontdeskCheckDetailsTest, TitleReviewersCreatorAndAssessedUsers) {
  SdkStoreExamDetail detail = TwoGroupDetail(0, true);
  detail.nAuditType = 2;
  // Three levels mean that name slots 0 to 2 are read. Slot 1 is empty and skipped without leaving
  // a comma, and slot 3 lies beyond the levels, which gives "Ann,Cid".
  detail.nAuditLevel = 3;
  PutDetailsText(detail.achAuditRealNames[0], "Ann");
  PutDetailsText(detail.achAuditRealNames[2], "Cid");
  PutDetailsText(detail.achAuditRealNames[3], "Beyond");
  // Nine characters are the longest name that gets no tip; the second dialog repeats this with
  // ten.
  PutDetailsText(detail.achInspectorName, "123456789");
  detail.nPlatform = 2;
  SdkStoreExamInfo exam = ExamRecord(0, 1, 2, 3, 0);
  exam.nAuditStatus = 0;
  CDlgOCDetails* dialog = Open(exam, detail, false);
  EXPECT_EQ(Text(dialog, L"LblTitle"), LangText("STRING_EXAM_AUDIT_DETAILS_COG"));
  EXPECT_EQ(Text(dialog, L"LblExamineReviewer"), L"Ann,Cid");
  EXPECT_TRUE(Shown(dialog, L"LblExamineReviewer"));
  EXPECT_EQ(dialog->FindControl(L"LblExamineCreateuser")->GetToolTip(), L"");
  EXPECT_EQ(Text(dialog, L"LblExamFrom"), L"APP");
  EXPECT_EQ(Text(dialog, L"LblExamineUser"), L"Carl");
  EXPECT_EQ(Text(dialog, L"LblExamTask"), L"Morning round");
  // The button carries the exam id as its tag.
  EXPECT_EQ(dialog->FindControl(L"BtnExport")->GetTag(), static_cast<uint64_t>(kDetailsExamId));

  // Kind 2: the auditor's name, hidden; a 10-character creator gets a tip;
  // a long assessed list is cut after 500 characters.
  detail.nKind = 2;
  PutDetailsText(detail.achInspectorName, "1234567890");
  detail.nPlatform = 1;
  detail.lstAssessors.clear();
  for (int i = 0; i < 60; ++i) {
    SdkUserInfo user{};
    PutDetailsText(user.achRealName, "user" + std::to_string(1000 + i));
    detail.lstAssessors.push_back(user);
  }
  exam.nAuditStatus = 2;
  CDlgOCDetails* second = Open(exam, detail, false);
  EXPECT_EQ(Text(second, L"LblTitle"), LangText("STRING_ELAV_INFO_COG"));
  EXPECT_EQ(Text(second, L"LblExamineReviewer"), L"Bob Clerk");
  EXPECT_FALSE(Shown(second, L"LblExamineReviewer"));
  EXPECT_EQ(second->FindControl(L"LblExamineCreateuser")->GetToolTip(), L"1234567890");
  EXPECT_EQ(Text(second, L"LblExamFrom"), LangText("STRING_EXAM_FROM_PC"));
  std::wstring expected;
  // Mirrors the cut: names are added while the text is at most 500 characters long. Each takes 9
  // with its comma, so 55 names make 495 and a 56th is still added, giving 504, or 507 with the
  // dots. The last name is therefore whole.
  for (int i = 0; i < 60 && expected.size() <= 500; ++i) expected += L"user" + std::to_wstring(1000 + i) + L",";
  expected += L"...";
  EXPECT_EQ(Text(second, L"LblExamineUser"), expected);

  // An empty list shows a text of its own rather than a blank label.
  detail.lstAssessors.clear();
  CDlgOCDetails* third = Open(exam, detail, false);
  EXPECT_EQ(Text(third, L"LblExamineUser"), LangText("STRING_NO_ASS_USER"));
}

TEST_F(FrontdeskCheckDetailsTest, TheLostScoreFilterShowsOnlyLostItemsOrTheHint) {
  CDlgOCDetails* dialog = Open(ExamRecord(0, 5, 20, 3, 0), TwoGroupDetail(0, true), false);
  // Selected means that all items are listed, so the first click clears the button and turns the
  // filter on.
  EXPECT_TRUE(ui().Selected(L"BtnViewMissItem"));
  // The filter hides and shows rows without rebuilding them, so these pointers are used again
  // after each click.
  std::vector<Node*> rows = Rows(dialog);
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(ui().Click(L"BtnViewMissItem"));
  EXPECT_FALSE(ui().Selected(L"BtnViewMissItem"));
  // The front shelf has 4 of 10 and the till 1 of 5, so both stay; the back shelf has 5 of 5 and
  // goes. The till appears although its group was closed before.
  EXPECT_TRUE(rows[0]->data().listElement->IsVisible());
  EXPECT_FALSE(rows[1]->data().listElement->IsVisible());
  EXPECT_TRUE(rows[2]->data().listElement->IsVisible());
  EXPECT_FALSE(Shown(dialog, L"LbCheckListText"));
  // Back to all items: the first group open, the second closed.
  ASSERT_TRUE(ui().Click(L"BtnViewMissItem"));
  EXPECT_TRUE(rows[1]->data().listElement->IsVisible());
  EXPECT_FALSE(rows[2]->data().listElement->IsVisible());
  dialog->Close(2);
  ui().Pump();

  CDlgOCDetails* full = Open(ExamRecord(0, 20, 20, 3, 0), TwoGroupDetail(0, false), false);
  // With full marks everywhere the filter leaves nothing, and the hint takes the place of the
  // list.
  ASSERT_TRUE(ui().Click(L"BtnViewMissItem"));
  EXPECT_TRUE(Shown(full, L"LbCheckListText"));
  EXPECT_FALSE(full->List()->IsVisible());
}

// Shelves and Counter at full marks, Doors with one lost item of two: the
// filter leaves only Doors, opened on its lost row; all items again opens
// the first group only.
TEST_F(FrontdeskCheckDetailsTest, TheLostScoreFilterHidesGroupsWithoutLossAndAllItemsOpensTheFirstGroupOnly) {
  SdkStoreExamDetail detail = TwoGroupDetail(0, false);
  SdkExamCategory doors;
  PutDetailsText(doors.achTitle, "Doors");
  doors.nItemType = 1;
  // These become rows 3 and 4, after the three from the two full groups. They bring the sum to 22
  // of 25, as in the record below.
  doors.lstItems = {ResultItem(31, "door", 2, 5), ResultItem(32, "exit", 5, 5)};
  detail.lstCategories.push_back(doors);
  CDlgOCDetails* dialog = Open(ExamRecord(0, 22, 25, 5, 0), detail, false);
  const std::vector<Node*> groups = dialog->List()->GroupRows();
  const std::vector<Node*> rows = Rows(dialog);
  ASSERT_EQ(groups.size(), 3u);
  ASSERT_EQ(rows.size(), 5u);
  ASSERT_TRUE(ui().Click(L"BtnViewMissItem"));
  EXPECT_FALSE(groups[0]->data().listElement->IsVisible());
  EXPECT_FALSE(groups[1]->data().listElement->IsVisible());
  EXPECT_TRUE(groups[2]->data().listElement->IsVisible());
  EXPECT_TRUE(inspection::IsRowOptionSelected(groups[2], L"BtnStretch")) << "the group with a loss is open";
  EXPECT_TRUE(rows[3]->data().listElement->IsVisible());
  EXPECT_FALSE(rows[4]->data().listElement->IsVisible()) << "its full item is left out";
  // The closing line is the last child of the group's node. It is not among the item rows, which
  // is why it is reached through the group.
  EXPECT_TRUE(groups[2]->get_last_child()->data().listElement->IsVisible()) << "its closing line";

  ASSERT_TRUE(ui().Click(L"BtnViewMissItem"));
  for (size_t g = 0; g < groups.size(); ++g) {
    SCOPED_TRACE(g);
    EXPECT_TRUE(groups[g]->data().listElement->IsVisible());
    EXPECT_EQ(inspection::IsRowOptionSelected(groups[g], L"BtnStretch"), g == 0);
    // The children include the closing line as well as the items, so a closed group must hide that
    // too.
    for (int i = 0; i < groups[g]->num_children(); ++i) {
      EXPECT_EQ(groups[g]->child(i)->data().listElement->IsVisible(), g == 0) << i;
    }
  }
}

TEST_F(FrontdeskCheckDetailsTest, ExportIsRefusedWhilePicturesLoadAndSentWhenReady) {
  CDlgOCDetails* loading = Open(ExamRecord(0, 5, 20, 3, 0), TwoGroupDetail(0, true), false);
  // The closed gate keeps the two pictures from arriving, which makes this state stable for the
  // rest of the test.
  ASSERT_FALSE(loading->List()->ArePicturesReady());
  std::wstring boxText;
  // The answer is set up before the click, because the click does not return until the message box
  // has been closed. The text is copied out while the box still exists.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
    boxText = ui().Text(L"note");
    box.Close(1);
  });
  ASSERT_TRUE(ui().Click(L"BtnExport"));
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(boxText, LangText("STRING_IMAGE_LOAD_TIP"));
  EXPECT_TRUE(::IsWindow(loading->GetHWND()));
  // Drops whatever arrived earlier, so the check after the pump sees just what the refused export
  // might have posted.
  mainTarget_.Clear();
  ui().Pump();
  EXPECT_TRUE(mainTarget_.received().empty());

  SdkStoreExamDetail plain = TwoGroupDetail(0, true);
  // Without pictures there is nothing to wait for, so the list is ready at once even though the
  // gate is still closed.
  for (SdkExamCategory& group : plain.lstCategories) {
    for (SdkExamResultItem& item : group.lstItems) item.lstPictures.clear();
  }
  CDlgOCDetails* ready = Open(ExamRecord(0, 5, 20, 3, 0), plain, false);
  // Taken before the click because a successful export closes the dialog, and the handle can still
  // be tested afterwards.
  HWND readyWindow = ready->GetHWND();
  ASSERT_TRUE(ready->List()->ArePicturesReady());
  ASSERT_TRUE(ui().Click(L"BtnExport"));
  ui().Pump();
  ASSERT_EQ(mainTarget_.received().size(), 1u);
  EXPECT_EQ(mainTarget_.received()[0].msg, static_cast<UINT>(WM_UI_EXAM_DETAIL_CLOSED));
  EXPECT_FALSE(::IsWindow(readyWindow));
}

// Scrolls the row to the top of its list.
void ScrollRowIntoView(vexuidriver::UiDriver& ui, Node* row) {
  // The parent is looked at just to make sure the row is attached; the list itself is found by
  // name through the manager. If either step fails the pointer is null and the assertion below
  // ends the helper.
  auto* list = dynamic_cast<inspection::CWidgetCheckItem*>(row->data().listElement->GetParent()
                                                                ? row->data().listElement->GetManager()->FindControl(L"CheckList")
                                                                : nullptr);
  ASSERT_NE(list, nullptr);
  const SIZE current = list->GetScrollPos();
  // Adds the row's distance from the top of the list to the present scroll position. At scroll
  // 100, with the row at 250 and the list at 50, the new position is 300.
  list->SetScrollPos(SIZE{current.cx, current.cy + row->data().listElement->GetPos().top - list->GetPos().top});
  ui.Pump();
}

// Ticks the row's create-event box with a click.
void TickEventBox(vexuidriver::UiDriver& ui, Node* row) {
  // A failed ASSERT in the helper returns from the helper alone, so this wrapper is needed to stop
  // here too. Scrolling comes first because it changes the position read below.
  ASSERT_NO_FATAL_FAILURE(ScrollRowIntoView(ui, row));
  auto* box = inspection::RowControl<COptionUI>(row, L"BtnCreateEvent");
  ASSERT_NE(box, nullptr);
  RECT at = box->GetPos();
  POINT centre{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
  ASSERT_TRUE(ui.ClickAt(*box->GetManager(), centre));
}

// Picks the users of these ids in the user picker, then presses OK.
void PickUsersInPicker(vexuidriver::UiDriver& ui, const std::vector<int>& ids) {
  // Call this before the click that opens the picker, since it just registers the answer. The ids
  // are captured by value because the handler runs after this function has returned.
  ui.AnswerModal([&ui, ids](DirectUICore::CWindowWnd& window) {
    // A cast to a reference throws if some other window opened, so the handler cannot go on with
    // the wrong one.
    auto& picker = dynamic_cast<CUserSelDlg&>(window);
    // Walks the control tree with an explicit stack. The order of visiting does not matter, since
    // each matching box is ticked on its own.
    std::vector<DirectUICore::CControlUI*> stack{picker.GetPaintManager().GetRoot()};
    while (!stack.empty()) {
      DirectUICore::CControlUI* control = stack.back();
      stack.pop_back();
      // Both the type and the name must match, and the tag holds the user id. An id with no box in
      // the picker is passed over silently.
      if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(control); box && control->GetName() == L"UserListItem") {
        for (int id : ids) {
          if (box->GetTag() == static_cast<uint64_t>(id)) box->SetCheck(true, false);
        }
      }
      if (auto* container = dynamic_cast<DirectUICore::CContainerUI*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i) stack.push_back(container->GetItemAt(i));
      }
    }
    ui.Click(L"BtnSave");
  });
}

// Adds what event mode needs: the right to create events, two users to pick from and the pictures
// on disk.
class FrontdeskCheckDetailsEventsTest : public FrontdeskCheckDetailsTest {
 protected:
  void SetUp() override {
    FrontdeskCheckDetailsTest::SetUp();
    hub().Script("HubletLogin.HasRight", 1);
    SdkRoleInfo role{};
    role.dwRoleLevel = 1;
    // The same number is the key of roleUsers below; the two must agree for Dan and Eve to be
    // listed under this role.
    role.dwRoleAutoId = 5;
    hub().login().roles = {role};
    SdkUserInfo dan{};
    dan.dwUserId = 41;
    std::strcpy(dan.achRealName, "Dan");
    SdkUserInfo eve{};
    eve.dwUserId = 42;
    std::strcpy(eve.achRealName, "Eve");
    hub().login().roleUsers[5] = {dan, eve};
    // With the downloads held at the gate, files already in the folder are what lets the rows hold
    // their pictures. The names are those used in TwoGroupDetail.
    KeepPictures({"shelf-front.jpg", "till.jpg"});
  }
};

// Follows the whole path: the boxes wait for the user list, two ticks bring the batch buttons,
// assignees enable the submit, and submitting closes the dialog and leaves one event for each
// ticked row in the fake.
TEST_F(FrontdeskCheckDetailsEventsTest, TickedItemsBecomeStoreEventsWithTheirPicturesAndUsers) {
  SdkStoreExamDetail detail = TwoGroupDetail(0, true);
  detail.nKind = 6;
  CDlgOCDetails* dialog = Open(ExamRecord(0, 5, 20, 3, 0), detail, true);
  HWND window = dialog->GetHWND();
  EXPECT_EQ(CDlgOCDetails::CurrentEventDialog(), dialog);
  EXPECT_TRUE(hub().Called("HubletLogin.GetRecentCreate"));
  ASSERT_EQ(hub().login().userListRequests.size(), 1u);
  EXPECT_EQ(hub().login().userListRequests[0].first, kDetailsStoreId);
  EXPECT_FALSE(Shown(dialog, L"BtnExport"));
  EXPECT_TRUE(Shown(dialog, L"btnSubmitCreateEvent"));
  EXPECT_FALSE(ui().Enabled(L"btnSubmitCreateEvent"));
  std::vector<Node*> rows = Rows(dialog);
  ASSERT_EQ(rows.size(), 3u);
  // Only the lost items with pictures are listed; their boxes wait for
  // the user list.
  EXPECT_TRUE(rows[0]->data().listElement->IsVisible());
  EXPECT_FALSE(rows[1]->data().listElement->IsVisible());
  auto* firstBox = inspection::RowControl<COptionUI>(rows[0], L"BtnCreateEvent");
  ASSERT_NE(firstBox, nullptr);
  EXPECT_FALSE(firstBox->IsEnabled());
  // Stands for the arrival of the user list, which the test has to trigger itself; until then the
  // boxes stay disabled and a click would do nothing.
  dialog->EnableCreateEvent();
  ui().Pump();
  EXPECT_TRUE(firstBox->IsEnabled());

  // Both lost rows ticked: batch buttons appear; without assignees the
  // submit stays disabled.
  ASSERT_NO_FATAL_FAILURE(TickEventBox(ui(), rows[0]));
  EXPECT_TRUE(firstBox->IsSelected());
  // One ticked row is not enough for the batch buttons; they appear with the second.
  EXPECT_FALSE(Shown(dialog, L"BtnBatchAssign"));
  ui().Pump();
  ASSERT_NO_FATAL_FAILURE(TickEventBox(ui(), rows[2]));
  EXPECT_TRUE(Shown(dialog, L"BtnBatchAssign"));
  EXPECT_TRUE(Shown(dialog, L"BtnBatchAssign2"));
  EXPECT_FALSE(ui().Enabled(L"btnSubmitCreateEvent"));

  // Batch assignees for both rows, a follower for the first.
  PickUsersInPicker(ui(), {41, 42});
  ASSERT_TRUE(ui().Click(L"BtnBatchAssign"));
  EXPECT_TRUE(ui().Enabled(L"btnSubmitCreateEvent"));
  auto* firstFollow = inspection::RowControl(rows[0], L"BtnSelect2");
  ASSERT_NE(firstFollow, nullptr);
  PickUsersInPicker(ui(), {42});
  // The first row was scrolled away when the third was ticked, so it is brought back before the
  // button's position is read.
  ASSERT_NO_FATAL_FAILURE(ScrollRowIntoView(ui(), rows[0]));
  RECT at = firstFollow->GetPos();
  ASSERT_TRUE(ui().ClickAt(*firstFollow->GetManager(), POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2}));
  EXPECT_EQ(inspection::RowControl(rows[0], L"LblAppointeeName2")->GetText(), L"Eve");

  ASSERT_TRUE(ui().Click(L"btnSubmitCreateEvent"));
  ui().Pump();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(CDlgOCDetails::CurrentEventDialog(), nullptr);
  // The list belongs to the fake, so it can be read after the dialog is gone.
  const std::vector<SdkStoreEventInfo>& events = hub().qzsdk().storeEvents;
  ASSERT_EQ(events.size(), 2u);
  const SdkStoreEventInfo& first = events[0];
  // The item id is expected both here and as the event type.
  EXPECT_EQ(first.property_id, 11);
  EXPECT_EQ(first.store_id, kDetailsStoreId);
  EXPECT_EQ(first.event_type, 11);
  EXPECT_EQ(first.priority, 2);
  EXPECT_FLOAT_EQ(first.got_score, 4);
  EXPECT_FLOAT_EQ(first.total_score, 10);
  EXPECT_EQ(first.score_mode, 0);
  EXPECT_EQ(first.examine_id, kDetailsExamId);
  EXPECT_EQ(first.template_id, 1001);
  // Ids are joined with commas. The assignees were set for both rows, the follower for the first
  // alone, so the second event has an empty concern_ids.
  EXPECT_EQ(first.user_ids, "41,42");
  EXPECT_EQ(first.concern_ids, "42");
  EXPECT_STREQ(first.description, "remark of front shelf");
  EXPECT_EQ(first.caller_value, 1);
  ASSERT_EQ(first.pictures.size(), 1u);
  EXPECT_EQ(first.pictures[0].nPicId, 11);
  EXPECT_EQ(first.pictures[0].nDeviceAutoId, 88);
  EXPECT_EQ(first.pictures[0].nChannelId, 1);
  EXPECT_STREQ(first.pictures[0].achUrl, "http://127.0.0.1:9/exam/shelf-front.jpg");
  EXPECT_EQ(events[1].property_id, 21);
  EXPECT_EQ(events[1].user_ids, "41,42");
  EXPECT_EQ(events[1].concern_ids, "");
  EXPECT_EQ(events[1].pictures[0].nPicNumber, 1);
}

TEST_F(FrontdeskCheckDetailsEventsTest, WithoutRight30TheTickIsUndone) {
  // Takes away the one right while the others stay granted.
  hub().login().missingRights = {30};
  CDlgOCDetails* dialog = Open(ExamRecord(0, 5, 20, 3, 0), TwoGroupDetail(0, true), true);
  // Without this the box would still be disabled, and the click could not show that the missing
  // right undoes the tick.
  dialog->EnableCreateEvent();
  std::vector<Node*> rows = Rows(dialog);
  ASSERT_NO_FATAL_FAILURE(TickEventBox(ui(), rows[0]));
  EXPECT_FALSE(inspection::RowControl<COptionUI>(rows[0], L"BtnCreateEvent")->IsSelected());
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_EVENT_RIGHT_TIP_VEP"));
  EXPECT_FALSE(inspection::RowControl(rows[0], L"HLayOutAppointee")->IsVisible());
}

// An item whose full marks are 0 shows with its picture; an item that
// lost points without one is no evidence and is left out.
TEST_F(FrontdeskCheckDetailsEventsTest, EventModeListsOnlyItemsWithEvidence) {
  // Supplies the header fields; its two groups are replaced below by the single group of this
  // test.
  SdkStoreExamDetail detail = TwoGroupDetail(0, false);
  SdkExamResultItem zero = ResultItem(31, "zero", 0, 0);
  // Reuses a file saved in SetUp, so the row can hold its picture without a download.
  zero.lstPictures.push_back(ResultPicture(31, "shelf-front.jpg"));
  SdkExamCategory doors;
  PutDetailsText(doors.achTitle, "Doors");
  doors.nItemType = 1;
  doors.lstItems = {zero, ResultItem(32, "unpictured", 1, 5)};
  detail.lstCategories = {doors};
  CDlgOCDetails* dialog = Open(ExamRecord(0, 1, 5, 2, 0), detail, true);
  const std::vector<Node*> rows = Rows(dialog);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(Shown(dialog, L"LbCheckListText"));
  EXPECT_TRUE(dialog->List()->IsVisible());
  EXPECT_TRUE(rows[0]->data().listElement->IsVisible());
  EXPECT_FALSE(rows[1]->data().listElement->IsVisible());
}

// The front shelf and the till have pictures but full marks, 10 of 10 and 5 of 5, so a picture
// alone does not list an item. The filter button is disabled because there is nothing to switch
// to.
TEST_F(FrontdeskCheckDetailsEventsTest, WithNoLostItemsTheHintReplacesTheList) {
  CDlgOCDetails* dialog = Open(ExamRecord(0, 20, 20, 3, 0), TwoGroupDetail(0, false), true);
  EXPECT_TRUE(Shown(dialog, L"LbCheckListText"));
  EXPECT_FALSE(dialog->List()->IsVisible());
  EXPECT_FALSE(ui().Enabled(L"BtnViewMissItem"));
}

TEST_F(FrontdeskCheckDetailsTest, TheOpenerDecidesTheModeByAuditStateAndKind) {
  // With audit state 0 the result depends on mayAudit: view without it, no dialog with it. With
  // state 1 the kind decides, 6 giving events and 1 the view, even for someone who may audit.
  // States 2 and 3 open nothing, whatever the kind in these cases.
  struct ModeCase {
    int audit;
    int kind;
    bool mayAudit;
    inspection::DetailsOpenMode mode;
  } cases[] = {
      {0, 1, false, inspection::DetailsOpenMode::kView},   {0, 1, true, inspection::DetailsOpenMode::kNone},
      {1, 6, false, inspection::DetailsOpenMode::kEvents}, {1, 1, true, inspection::DetailsOpenMode::kView},
      {2, 6, false, inspection::DetailsOpenMode::kNone},   {3, 1, false, inspection::DetailsOpenMode::kNone},
  };
  for (const ModeCase& c : cases) {
    SdkStoreExamInfo exam = ExamRecord(0, 1, 2, 3, 0);
    exam.nAuditStatus = c.audit;
    SdkStoreExamDetail detail;
    detail.nKind = c.kind;
    EXPECT_EQ(inspection::DetailsModeFor(exam, detail, c.mayAudit), c.mode) << c.audit << " " << c.kind;
  }
  // The owner stays disabled while the dialog is open.
  RecordingTarget owner;
  // The record has audit state 1 and the detail kind 1, which the table above maps to the plain
  // view.
  CDlgOCDetails* dialog = inspection::OpenCheckDetails(owner.hwnd(), ExamRecord(0, 5, 20, 3, 0), TwoGroupDetail(0, true));
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(owner.hwnd()));
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  // The owner is checked after the pump, once the closing has been worked through.
  ui().Pump();
  EXPECT_TRUE(::IsWindowEnabled(owner.hwnd()));
}

TEST_F(FrontdeskCheckDetailsTest, TheEventTableListsEveryControlInOrder) {
  // No window is created, since the table can be read from the bare object. The expected list is
  // in table order, so moving an entry there means moving it here.
  CDlgOCDetails dialog;
  ExpectEventTable(dialog.GetMessageMap(),
                   {{L"click", L"BtnExport"},       {L"click", L"BtnClose"},          {L"click", L"BtnStretch"},
                    {L"click", L"BtnEventDetail"},  {L"click", L"BtnViewMissItem"},   {L"click", L"BtnCreateEvent"},
                    {L"click", L"BtnSelect"},       {L"click", L"BtnSelect2"},        {L"click", L"ckBatchAssign"},
                    {L"click", L"btnSubmitCreateEvent"}, {L"click", L"BtnBatchAssign"}, {L"click", L"BtnBatchAssign2"},
                    {L"click", L"btnVideoOk1"},     {L"click", L"btnVideoOk2"},       {L"click", L"btnVideoOk3"},
                    {L"click", L"btnVideoOk4"},     {L"click", L"btnVideoOk5"},       {L"click", L"btnVideoOk6"}});
}

}  // namespace
