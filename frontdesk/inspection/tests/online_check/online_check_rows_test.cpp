// The online check dialog's row buttons, related events, modify-all menu
// and quick searches on the fake business layer: each click goes through
// the dialog's event table, the score line and the modified flag follow;
// the related-event answer comes through the relay; the menus are the
// toolkit's own, their confirmations answered by script. TZ is UTC.
#include <gtest/gtest.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/text_cuts.h>
#include <vexor/gfx/font.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/records/dlg_audit_progress.h"
#include "inspection/records/dlg_check_relate_event.h"
#include "inspection/records/record_texts.h"
#include "base/online_check_dialog.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/online_check/online_check_uploads.h"
#include "inspection/check_list/widget_check_item.h"
#include "inspection/tests/online_check/online_check_fake_check.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "base/helpers/pinyin_search.h"

namespace {

using DirectUICore::Node;
using inspection::CDlgOnlineCheck;

// These ids travel through the dialog into the requests the fake hub records, so the assertions on
// store 301 and task 71 also prove that the dialog passed its own check on.
constexpr int kRowsStore = 301;
constexpr int kRowsTask = 71;
constexpr int kRowsTemplate = 2001;
// Seconds since the epoch as decimal text, which is the form RowsRecord puts into each record. The
// related-event request must turn it into "2023-11-14 22:13:20", so that expectation holds only
// while the time zone is UTC.
constexpr const char* kRowsTaskStart = "1700000000";  // 2023-11-14 22:13:20 UTC

// N is deduced from the array itself, so each copy is bounded by the size of the field it fills. A
// pointer does not compile here, which keeps a wrong length from slipping in.
template <size_t N>
void PutRowsText(char (&field)[N], const std::string& text) {
  vexbase::CopyToField(text, field, N);
}

// Builds both kinds of record the check needs: itemId 0 gives a group heading without events,
// other ids give an item with two. The score is the item's full marks, negative for a taboo item.
// Tests that need another item type overwrite nItemType afterwards.
SdkExamItem RowsRecord(int groupId, const std::string& group, int itemId, const std::string& title, float score) {
  SdkExamItem record{};
  record.nTemplateId = kRowsTemplate;
  record.nCategoryId = groupId;
  record.nItemType = 1;
  record.nItemId = itemId;
  record.fScore = score;
  record.nEventCount = itemId == 0 ? 0 : 2;
  PutRowsText(record.achCategoryTitle, group);
  PutRowsText(record.achTitle, title);
  PutRowsText(record.achLastExamineTime, kRowsTaskStart);
  return record;
}

// Writes each unit low byte first, so U+5E97 becomes the bytes 97 5E. Plain letters produce zero
// bytes ('d' is 64 00), so the result has to be handled by its length and never as a C string.
std::string RowsUtf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Serves for task entries and template entries alike. An id of 0 makes an entry that a menu lists
// but that a choice must not select.
SdkExamNameItem RowsName(int id, const std::string& title) {
  SdkExamNameItem item{};
  item.nId = id;
  PutRowsText(item.achTitle, title);
  return item;
}

// The score is text, as the service sends it, and may be empty for a judged event. Score type 0
// leads the window to kScored and 1 to kJudged; the other fields are the same for each event.
SdkExamEventItem RowsEvent(int64_t id, const char* score, int scoreType) {
  SdkExamEventItem event{};
  event.event_id = id;
  event.score_type = scoreType;
  PutRowsText(event.score, score);
  PutRowsText(event.store_name, "North One");
  PutRowsText(event.create_time, "2024-05-20 10:00:00");
  PutRowsText(event.event_type_name, "Hygiene");
  return event;
}

// Drives a real dialog over the fake hub. A test starts a check with StartTask, finds its rows by
// title with Row, clicks through ClickRow and the menu helpers, then reads the labels and the
// modified flag. Many helpers use ASSERT, which leaves only the helper itself, so a test that must
// stop on their failure wraps the call in ASSERT_NO_FATAL_FAILURE.
class FrontdeskOnlineCheckRowsTest : public fakecheck::DialogTest {
 protected:
  // The small pinyin table is written anew for each test, after the base set-up and after any
  // table still loaded has been dropped, so the task filter works from these four characters
  // alone.
  void SetUp() override {
    fakecheck::DialogTest::SetUp();
    // 门 m, 店 d, 卫 w, 生 s.
    UnloadPinyinTable();
    // The table starts with the UTF-16LE byte order mark, then has one entry per line: the letter,
    // a blank, the character and CR LF. These four initials are what lets "mdws" find the task
    // 门店卫生.
    const std::string plain = std::string("\xFF\xFE") + RowsUtf16Le(u"d \u5E97\r\nm \u95E8\r\ns \u751F\r\nw \u536B\r\n");
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a test body can read it. Binary mode matters: text mode on Windows would expand each
    // 0A byte to 0D 0A and shift the UTF-16 units after it.
    std::ofstream(vexbase::DataFolder() + "pytable.txt", std::ios::binary) << ScramblePinyinTable(plain);
  }
  // The pinyin table, the open menu, the related-event window and its score taker are all reached
  // through free functions or their class, not through this fixture, so they would carry over into
  // the next test. They are released before the base takes its own set-up down.
  void TearDown() override {
    UnloadPinyinTable();
    DirectUICore::CMenuWnd::CloseCurrent();
    inspection::CDlgCheckRelateEvent::DestroyInstance();
    inspection::CDlgCheckRelateEvent::SetScoreTaker(nullptr);
    fakecheck::DialogTest::TearDown();
  }
  // Task 71 of `kind` on template 2001: "Shelves" (front 10, back 5) and
  // "Counter" (till 8) unless other items are given, started by task and
  // shown, not modified.
  CDlgOnlineCheck& StartTask(int kind, std::vector<SdkExamItem> items = {}, bool noEvents = false) {
    fakecheck::TaskCheck check;
    check.storeId = kRowsStore;
    check.storeName = "North One";
    check.taskId = kRowsTask;
    check.taskTitle = "Morning round";
    check.templateId = kRowsTemplate;
    check.checkKind = kind;
    check.noEvents = noEvents ? 1 : 0;
    // Items belong to a group through the category id, 10 or 20, not through the order of the two
    // lists. With the default items the full marks are 10 + 5 + 8 = 23, the total that the scored
    // tests start from.
    check.groups = {RowsRecord(10, "Shelves", 0, "", 0), RowsRecord(20, "Counter", 0, "", 0)};
    check.items = {RowsRecord(10, "Shelves", 101, "front shelf", 10), RowsRecord(10, "Shelves", 102, "back shelf", 5),
                   RowsRecord(20, "Counter", 201, "till", 8)};
    // Replacement items are still shown under the two groups above, so they have to use category
    // 10 or 20. An empty list means the defaults, so a check without items cannot be asked for
    // here.
    if (!items.empty()) check.items = std::move(items);
    // These entries follow task 71 in the task combo: 71 is at index 0 and 72 at index 1. The
    // third has no id and serves the test that such an entry is not selected.
    check.moreTasks = {RowsName(72, "\u95E8\u5E97\u536B\u751F"), RowsName(0, "No id")};
    CDlgOnlineCheck& dialog = fakecheck::BeginTaskCheck(check, ui());
    // Storing the check resets the modified flag, so a later IsModified() answers for the test's
    // own actions and not for the loading.
    fakecheck::StoreDraft(dialog, ui());
    return dialog;
  }
  // A missing row is reported as a non-fatal failure and null is returned, so callers check the
  // pointer before they use it.
  Node* Row(CDlgOnlineCheck& dialog, const std::wstring& name) {
    Node* row = fakecheck::RowNamed(dialog, name);
    if (!row) ADD_FAILURE() << "no row " << vexbase::WideToUtf8(name);
    return row;
  }
  // A click on a row's control, the list wheeled until it shows.
  void ClickRow(CDlgOnlineCheck& dialog, Node* row, const wchar_t* name) {
    // The control has to exist and be scrolled into the list's view before it is clicked, since
    // the click goes to its position on screen. The pump afterwards lets queued messages run, so
    // callers can read the result at once.
    DirectUICore::CControlUI* control = inspection::RowControl(row, name);
    ASSERT_NE(control, nullptr) << vexbase::WideToUtf8(name);
    ASSERT_TRUE(ScrollIntoView(dialog.List(), control)) << vexbase::WideToUtf8(name);
    ASSERT_TRUE(ClickControl(control)) << vexbase::WideToUtf8(name);
    ui().Pump();
  }
  static bool RowSelected(Node* row, const wchar_t* name) { return inspection::IsRowOptionSelected(row, name); }
  // False covers both a hidden control and one the row does not have, so a negative check does not
  // prove that the control exists.
  static bool RowShows(Node* row, const wchar_t* name) {
    DirectUICore::CControlUI* control = inspection::RowControl(row, name);
    return control && control->IsVisible();
  }
  // A picture imported from a file into the row, as a user adds one: the
  // file picker's answer, the click and the upload's answer.
  void ImportPicture(CDlgOnlineCheck& dialog, Node* row) {
    // The file is really written, 2048 bytes long, and the same size goes into the upload's answer
    // below.
    const std::string file = DataFolder() + "evidence.jpg";
    std::ofstream(file, std::ios::binary) << std::string(2048, 'j');
    // The picker's answer is queued before the click, because the picker opens inside the click's
    // handler and needs its answer there.
    shell().AnswerFiles({file});
    ClickRow(dialog, row, L"BtnLocalImportImage");
    DirectUICore::CControlUI* add = inspection::RowControl(row, L"BtnLocalImportImage");
    inspection::CheckPictureFile picture;
    picture.path = vexbase::Utf8ToWide(file);
    // The answer carries the tag of the row's add button and the dialog's window handle. These tie
    // the finished upload to this row, so the tag is read from the same button that was clicked.
    inspection::YunFileRecord answer = inspection::MakeYunFileRecord(
        static_cast<uint32_t>(add->GetTag()), picture, 2048, VexHandleValue(dialog.GetHWND()));
    // The answer's address is sent with SendMessageW, which returns only after the receiving
    // window has handled the message, so this local record is still alive while it is read.
    std::strncpy(answer.url, "https://files.example/b/evidence.jpg", sizeof(answer.url) - 1);
    ::SendMessageW(Relay(), WM_HUB_UPLOAD_YUN_FILE_RSP, reinterpret_cast<WPARAM>(&answer), 0);
    ui().Pump();
  }
  // The row's event part as a user reaches it: the item failed (the
  // ineligible choice, or a score below full marks), a picture added and
  // the event box ticked, which shows the people; the check then stored,
  // so the flag tells what the next click changes.
  void TickEvent(CDlgOnlineCheck& dialog, Node* row) {
    // Pass/fail rows show the ineligible choice and scored rows do not, so its visibility tells
    // which way to fail the item. The typed 3 is below the full marks of each default item (10, 5
    // and 8), so it fails whichever of them is given.
    if (RowShows(row, L"BtnIneligible")) {
      ClickRow(dialog, row, L"BtnIneligible");
    } else {
      auto* score = inspection::RowControl(row, L"EditExamScore");
      ASSERT_NE(score, nullptr);
      ASSERT_TRUE(ScrollIntoView(dialog.List(), score));
      ASSERT_TRUE(RetypeControl(score, L"3"));
    }
    // ImportPicture's assertions would leave only that helper. The wrapper stops here as well, so
    // the event box is not ticked on a row that got no picture.
    ASSERT_NO_FATAL_FAILURE(ImportPicture(dialog, row));
    ClickRow(dialog, row, L"BtnCreateEvent");
    ASSERT_TRUE(RowSelected(row, L"BtnCreateEvent"));
    ASSERT_TRUE(RowShows(row, L"HLayOutAppointee"));
    fakecheck::StoreDraft(dialog, ui());
  }
  // The elements of the open menu, by name and text.
  static std::vector<DirectUICore::CMenuElementUI*> MenuElements() {
    // The pointers belong to the open menu and are good only until it closes. With no menu open
    // the list is null and the result is empty; items of another class are skipped.
    std::vector<DirectUICore::CMenuElementUI*> elements;
    DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
    DirectUICore::CContainerUI* list = menu ? menu->GetItemList() : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      if (auto* element = dynamic_cast<DirectUICore::CMenuElementUI*>(list->GetItemAt(i))) elements.push_back(element);
    }
    return elements;
  }
  // The texts of the open menu's elements, all of that name; the menu is
  // closed after.
  std::vector<std::wstring> ShownAndClosed(const wchar_t* elementName) {
    // An empty result means either that no menu opened or that it had no elements, and the search
    // tests accept both as "nothing found". Closing the menu keeps the next case from reading this
    // one's elements.
    std::vector<std::wstring> shown;
    for (DirectUICore::CMenuElementUI* element : MenuElements()) {
      EXPECT_EQ(element->GetName(), std::wstring(elementName));
      shown.push_back(element->GetText());
    }
    DirectUICore::CMenuWnd::CloseCurrent();
    ui().Pump();
    return shown;
  }
  // Takes the first element of that name. The search and filter menus give all their elements one
  // name, so there the first match is chosen, and a test has to type a text that puts the wanted
  // entry first.
  void ChooseMenuElement(const std::wstring& name) {
    for (DirectUICore::CMenuElementUI* element : MenuElements()) {
      if (element->GetName() == name) {
        // A menu is a window of its own, so the click has to go to the element's manager and not
        // to the dialog's. The layout is brought up to date first, as the click point is the
        // centre of the element's rectangle.
        DirectUICore::CPaintManagerUI* menu = element->GetManager();
        ASSERT_NE(menu, nullptr);
        menu->UpdateLayout();
        const RECT rc = element->GetPos();
        ASSERT_TRUE(ui().ClickAt(*menu, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
        // Choosing closes the menu and its elements with it, so the loop must not go on to the
        // next pointer.
        return;
      }
    }
    ADD_FAILURE() << "no menu element " << vexbase::WideToUtf8(name);
  }
  // A command of the "modify all" menu, its question answered with OK.
  void ModifyAll(const wchar_t* element) {
    // The answer is queued between opening the menu and choosing from it, because the question
    // runs modally inside the choice and would otherwise wait with nobody to answer it.
    ASSERT_TRUE(ui().Click(L"BtnCleanUp"));
    ui().AnswerModal(1);
    ChooseMenuElement(element);
  }
};

// Pass/fail checks of three items start all eligible (3/3), scored ones
// at full marks (23 of 23); the rows of the first, unfolded group.
TEST_F(FrontdeskOnlineCheckRowsTest, EachRowButtonRefreshesTheLineAndSetsTheFlagWhereTheCheckChanged) {
  // Each case names a row, a click and the state expected after it. In the pass/fail check one
  // failed item of three gives 2/3, or 66.67%, while an invalid item leaves both sides of the
  // count and gives 2/2. In the scored check TickEvent first lowers the back shelf to 3, so the
  // score is 10 + 3 + 8 = 21; ignoring the item then drops it from score and total alike, which
  // leaves 10 + 8 = 18.
  struct Case {
    const char* what;
    int kind;
    const wchar_t* row;
    const wchar_t* control;
    bool eventTicked;       // the row's event part before the click
    bool modified;          // the flag after the click
    bool eventKept;         // the event box still ticked after the click
    const wchar_t* score;   // LbScore after
    const wchar_t* counts;  // LbTotalScore after
  } const cases[] = {
      {"ineligible keeps its event part", inspection::kCheckPassFail, L"back shelf", L"BtnIneligible", true, true, true,
       L"66.67%", L"2/3"},
      {"eligible clears the event part", inspection::kCheckPassFail, L"back shelf", L"BtnEligible", true, true, false,
       L"100.00%", L"3/3"},
      {"invalid leaves the valid ones", inspection::kCheckPassFail, L"front shelf", L"BtnInvalid", true, true, false,
       L"100.00%", L"2/2"},
      {"an ignored item leaves the total and clears its event part", inspection::kCheckScored, L"back shelf",
       L"BtnIgnoreItem", true, true, false, L"18.00", L"18.00"},
      {"folding a group changes nothing", inspection::kCheckPassFail, L"front shelf", L"BtnStretch", false, false, false,
       L"100.00%", L"3/3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgOnlineCheck& dialog = StartTask(c.kind);
    Node* row = Row(dialog, c.row);
    ASSERT_NE(row, nullptr);
    // TickEvent leaves the item failed and the check stored. In the first case the ineligible
    // choice is therefore already selected when it is clicked, and that second click is still
    // expected to set the flag and to keep the event box ticked.
    if (c.eventTicked) {
      ASSERT_NO_FATAL_FAILURE(TickEvent(dialog, row));
    }
    // The fold button sits on the group's heading, the parent node of the item's row, so it is
    // looked up there and clicked directly. Folding is no result, so this branch does not expect
    // the looked-at mark.
    if (std::wstring(c.control) == L"BtnStretch") {
      auto* stretch = inspection::RowControl<DirectUICore::COptionUI>(row->parent(), L"BtnStretch");
      ASSERT_NE(stretch, nullptr);
      ASSERT_TRUE(ClickControl(stretch));
      ui().Pump();
      EXPECT_FALSE(row->data().listElement->IsVisible()) << "the group folded";
    } else {
      ClickRow(dialog, row, c.control);
      EXPECT_TRUE(RowShows(row, L"BtnHaveCheck")) << "the row is marked as looked at";
    }
    EXPECT_EQ(dialog.IsModified(), c.modified);
    EXPECT_EQ(RowSelected(row, L"BtnCreateEvent"), c.eventKept);
    // When a click unticks the event box, the people chosen for the event must disappear as well.
    // Rows whose box was never ticked are left out, as they would prove nothing.
    if (c.eventTicked && !c.eventKept) {
      EXPECT_FALSE(RowShows(row, L"HLayOutAppointee"));
    }
    EXPECT_EQ(ui().Text(L"LbScore"), c.score);
    EXPECT_EQ(ui().Text(L"LbTotalScore"), c.counts);
  }
}

TEST_F(FrontdeskOnlineCheckRowsTest, ATypedRemarkMarksTheRowAndTheCheckAsChanged) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  // The back shelf is in the first group, which starts unfolded, so its remark box can be typed
  // into without opening a group.
  Node* till = Row(dialog, L"back shelf");
  ASSERT_NE(till, nullptr);
  DirectUICore::CControlUI* remark = inspection::RowControl(till, L"EditRemark");
  ASSERT_NE(remark, nullptr);
  // Checked before typing, so the mark found afterwards can only come from the remark.
  EXPECT_FALSE(RowShows(till, L"BtnHaveCheck"));
  ASSERT_TRUE(RetypeControl(remark, L"dusty"));
  EXPECT_TRUE(RowShows(till, L"BtnHaveCheck"));
  EXPECT_TRUE(dialog.IsModified()) << "the remark is part of the saved check";
}

// The ignore box puts the ignored mark in place of the row's score and
// hides its event box; counted again, the score is back and so is the box,
// where the template's items may get events.
TEST_F(FrontdeskOnlineCheckRowsTest, TheIgnoreBoxSwapsTheScoreForTheIgnoredMarkAndTheEventBoxFollowsTheTemplate) {
  for (const bool noEvents : {false, true}) {
    SCOPED_TRACE(noEvents ? "a template without events" : "a template with events");
    CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored, {}, noEvents);
    Node* back = Row(dialog, L"back shelf");
    ASSERT_NE(back, nullptr);
    // The starting state is pinned first: the event box is there only when the template allows
    // events.
    ASSERT_EQ(RowShows(back, L"BtnCreateEvent"), !noEvents);
    // The same button is clicked twice. The first click ignores the item and the second counts it
    // again, so the second round checks that nothing of the ignored state is left over.
    for (const bool ignored : {true, false}) {
      SCOPED_TRACE(ignored ? "ignored" : "counted again");
      ClickRow(dialog, back, L"BtnIgnoreItem");
      ASSERT_EQ(RowSelected(back, L"BtnIgnoreItem"), ignored);
      // These four parts make up the row's score display. They hide and return together, while the
      // ignored mark shows exactly when they do not.
      for (const wchar_t* part : {L"ly_exam_score", L"LblExamTotalScore", L"lb_total_score_desc", L"lb_exam_score_desc"}) {
        EXPECT_EQ(RowShows(back, part), !ignored) << vexbase::WideToUtf8(part);
      }
      EXPECT_EQ(RowShows(back, L"lb_exam_score_ignored"), ignored);
      // The box needs both conditions: on a template without events it must stay hidden even when
      // the item counts again. The total moves by the back shelf's 5 points, 23 to 18 and back.
      EXPECT_EQ(RowShows(back, L"BtnCreateEvent"), !ignored && !noEvents);
      EXPECT_EQ(ui().Text(L"LbTotalScore"), ignored ? L"18.00" : L"23.00");
    }
  }
}

TEST_F(FrontdeskOnlineCheckRowsTest, IgnoringInAuditModeAndCountingAgainLeavesTheEventBoxHidden) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  Node* back = Row(dialog, L"back shelf");
  ASSERT_NE(back, nullptr);
  // The event part is ticked first, so the ignore click has something to clear. This half is the
  // contrast for the audit below: in a new check the box comes back with the second click.
  ASSERT_NO_FATAL_FAILURE(TickEvent(dialog, back));
  ClickRow(dialog, back, L"BtnIgnoreItem");
  ClickRow(dialog, back, L"BtnIgnoreItem");
  EXPECT_TRUE(RowShows(back, L"BtnCreateEvent")) << "a new check's counted item may get an event again";

  // The same items in an inspection opened for its audit, as the audit
  // box's button opens one.
  SdkStoreExamInfo record{};
  // The list record and the detail describe one inspection, so they carry the same examine id and
  // both name the scored kind. The audit status in the record is what puts the dialog into its
  // audit page mode.
  record.nType = inspection::kCheckScored;
  record.nStoreId = kRowsStore;
  record.nExamineId = 7002;
  record.nAuditStatus = inspection::kPageAudit;
  SdkStoreExamDetail detail;
  detail.nMissionId = kRowsTask;
  detail.nTemplateId = kRowsTemplate;
  detail.nExamineId = 7002;
  detail.nValueType = inspection::kCheckScored;
  detail.nMayAudit = 1;
  // Earned and total score are set to the same value, so the loaded inspection starts at full
  // marks, 23 of 23, and the numbers compare directly with the new check above.
  const auto resultItem = [](int id, const std::string& title, float score) {
    SdkExamResultItem item;
    item.nItemId = id;
    item.fScore = score;
    item.fTotalScore = score;
    PutRowsText(item.achTitle, title);
    return item;
  };
  SdkExamCategory shelves;
  PutRowsText(shelves.achTitle, "Shelves");
  shelves.lstItems = {resultItem(101, "front shelf", 10), resultItem(102, "back shelf", 5)};
  SdkExamCategory counter;
  PutRowsText(counter.achTitle, "Counter");
  counter.lstItems = {resultItem(201, "till", 8)};
  detail.lstCategories = {shelves, counter};
  dialog.LoadCheck(record, detail);
  ui().Pump();
  ASSERT_EQ(dialog.PageMode(), inspection::kPageAudit);
  // LoadCheck fills the list with the inspection's own rows, so the node found before it must not
  // be used any more and the row is looked up again.
  back = Row(dialog, L"back shelf");
  ASSERT_NE(back, nullptr);
  // The score still follows the ignored item, 23 - 5 = 18, so auditing blocks only the event box
  // and not the ignore button.
  ClickRow(dialog, back, L"BtnIgnoreItem");
  EXPECT_FALSE(RowShows(back, L"BtnCreateEvent"));
  EXPECT_EQ(ui().Text(L"LbScore"), L"18.00") << "the ignored item no longer counts";
  ClickRow(dialog, back, L"BtnIgnoreItem");
  EXPECT_FALSE(RowShows(back, L"BtnCreateEvent")) << "an auditor creates no events";
  EXPECT_EQ(ui().Text(L"LbScore"), L"23.00");
}

// Two clicks ask twice from the item's task start until now; the answer
// through the relay fills the related-event window, a second answer
// refills the same window, and the result taken there changes the check.
TEST_F(FrontdeskOnlineCheckRowsTest, RelatedEventsAreAskedPerClickAndTheirAnswerFillsOneWindow) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  Node* front = Row(dialog, L"front shelf");
  ASSERT_NE(front, nullptr);
  DirectUICore::CControlUI* related = inspection::RowControl(front, L"BtnRelateEvent");
  ASSERT_NE(related, nullptr);
  ASSERT_TRUE(related->IsVisible());
  // Two clicks in a row must give two requests: the button is usable again once the first click's
  // handler has ended, without waiting for an answer.
  ClickRow(dialog, front, L"BtnRelateEvent");
  ClickRow(dialog, front, L"BtnRelateEvent");
  EXPECT_TRUE(related->IsEnabled()) << "held only while the handler runs";
  const auto& requests = hub().qzsdk().eventListRequests;
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.type, "visible");
    EXPECT_EQ(request.count, 20);
    EXPECT_EQ(request.page, 1);
    EXPECT_EQ(request.start, "2023-11-14 22:13:20");
    // "YYYY-MM-DD HH:MM:SS" is 19 characters long. With fixed widths and the largest unit first,
    // comparing two such texts as strings also compares them in time, which the next line relies
    // on.
    EXPECT_EQ(request.end.size(), 19u);
    EXPECT_GT(request.end, request.start);
    EXPECT_EQ(request.itemId, 101);
    EXPECT_EQ(request.storeId, kRowsStore);
  }

  SdkResult result{};
  // property_id is the item's id and decides which row the answer belongs to. The result travels
  // in the first message parameter and the event list in the second; both are locals that live
  // through the synchronous send.
  SdkEventListInfo answer;
  answer.property_id = 101;
  answer.items = {RowsEvent(900, "4", 0), RowsEvent(901, "8", 0)};
  SendMessageW(Relay(), WM_HUB_EXAM_RELATED_EVENT_RSP, reinterpret_cast<WPARAM>(&result),
               reinterpret_cast<LPARAM>(&answer));
  ui().Pump();
  inspection::CDlgCheckRelateEvent* window = inspection::CDlgCheckRelateEvent::GetInstance();
  ASSERT_NE(window->GetHWND(), nullptr);
  EXPECT_TRUE(IsWindowVisible(window->GetHWND()));
  EXPECT_EQ(window->CardCount(), 2);
  EXPECT_EQ(window->ItemKey(), 101);
  EXPECT_EQ(window->ScoreType(), inspection::CDlgCheckRelateEvent::kScored);
  // The handle is kept to tell a refill from a new window: after the second answer it must be the
  // same one.
  const HWND first = window->GetHWND();
  answer.items = {RowsEvent(902, "6", 0)};
  SendMessageW(Relay(), WM_HUB_EXAM_RELATED_EVENT_RSP, reinterpret_cast<WPARAM>(&result),
               reinterpret_cast<LPARAM>(&answer));
  ui().Pump();
  EXPECT_EQ(window->GetHWND(), first) << "the same window is refilled";
  // One card and not three: the second answer replaces the cards of the first instead of adding to
  // them.
  ASSERT_EQ(window->CardCount(), 1);

  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(window->FindControl(L"CkExamEventList"));
  ASSERT_NE(list, nullptr);
  auto* card = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(0));
  auto* pick = card ? dynamic_cast<DirectUICore::COptionUI*>(card->FindSubControl(L"CbAsCheckItem")) : nullptr;
  ASSERT_NE(pick, nullptr);
  // The card may come up already picked, and a click would then unpick it, so it is clicked only
  // when needed.
  if (!pick->IsSelected()) {
    ASSERT_TRUE(ClickControl(pick));
  }
  ASSERT_TRUE(pick->IsSelected());
  // Opening the window and picking a card must leave the check as stored; only OK hands the result
  // over. The flag is therefore read on both sides of that click.
  ASSERT_FALSE(dialog.IsModified()) << "nothing changed yet";
  ASSERT_TRUE(ClickControl(window->FindControl(L"BtnOk")));
  ui().Pump();
  // The single picked event scored 6, so the average is 6 and replaces the front shelf's 10,
  // written with two decimals.
  EXPECT_EQ(std::wstring(inspection::RowControl(front, L"EditExamScore")->GetText()), L"6.00");
  EXPECT_TRUE(dialog.IsModified()) << "a related-event result is a change";
}

// The result a user takes from an item's related events: the row's
// button clicked, the service's answer of one event, its card ticked and
// OK pressed.
TEST_F(FrontdeskOnlineCheckRowsTest, ARelatedEventsResultMarksItsRowAndChangesTheLine) {
  // The front shelf has 10 full marks and the other two items add 5 + 8 = 13. A result of 7.5
  // gives a line of 20.50; 12.5 is cut to 10 and gives 23.00; -1 is raised to 0 and gives 13.00.
  // The judged event with score "0" fails one pass/fail item of three, so the line reads 2/3. A
  // null score marks the case whose row has no score box to read.
  struct Case {
    const char* what;
    int kind;
    const wchar_t* row;
    int itemId;
    const char* eventScore;
    int scoreType;
    const wchar_t* score;   // the row's score box after, if it has one
    const wchar_t* line;    // LbScore after
    const wchar_t* counts;  // LbTotalScore after
  } const cases[] = {
      {"a scored item takes the average", inspection::kCheckScored, L"front shelf", 101, "7.5", 0, L"7.50", L"20.50",
       L"23.00"},
      {"a result above full marks gives the full marks", inspection::kCheckScored, L"front shelf", 101, "12.5", 0, L"10.00",
       L"23.00", L"23.00"},
      {"a result below nothing gives nothing", inspection::kCheckScored, L"front shelf", 101, "-1", 0, L"0.00", L"13.00",
       L"23.00"},
      {"a pass/fail item turns ineligible", inspection::kCheckPassFail, L"till", 201, "0", 1, nullptr, L"66.67%", L"2/3"},
  };
  // The layout font and the log of cut texts are set before a related-event window is opened, so
  // the check below can tell whether the card's pick label fits into its space.
  ASSERT_TRUE(vexgfx::UseLayoutFont());
  DirectUICore::TextCutLog::Enable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgOnlineCheck& dialog = StartTask(c.kind);
    Node* row = Row(dialog, c.row);
    ASSERT_NE(row, nullptr);
    // The till is in the second group, which starts folded, so its group is opened before its
    // button can be clicked. The front shelf's cases skip this.
    if (!row->data().listElement->IsVisible()) {
      auto* stretch = inspection::RowControl<DirectUICore::COptionUI>(row->parent(), L"BtnStretch");
      ASSERT_TRUE(ScrollIntoView(dialog.List(), stretch));
      ASSERT_TRUE(ClickControl(stretch));
      ui().Pump();
    }
    if (c.score) {
      ASSERT_FALSE(RowShows(row, L"BtnHaveCheck"));
    }
    ClickRow(dialog, row, L"BtnRelateEvent");
    SdkResult result{};
    SdkEventListInfo answer;
    answer.property_id = c.itemId;
    answer.items = {RowsEvent(903, c.eventScore, c.scoreType)};
    SendMessageW(Relay(), WM_HUB_EXAM_RELATED_EVENT_RSP, reinterpret_cast<WPARAM>(&result),
                 reinterpret_cast<LPARAM>(&answer));
    ui().Pump();
    inspection::CDlgCheckRelateEvent* window = inspection::CDlgCheckRelateEvent::GetInstance();
    auto* list = dynamic_cast<DirectUICore::CContainerUI*>(window->FindControl(L"CkExamEventList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    // The window is drawn to a picture first and the log is read after it, so cuts met while
    // drawing are included. Only cuts of the pick label count as failures; those of other controls
    // are let through.
    ASSERT_TRUE(ui().SavePng(window->GetHWND(), DataFolder() + "related.png"));
    for (const DirectUICore::TextCut& cut : DirectUICore::TextCutLog::Take()) {
      EXPECT_NE(cut.control, L"CbAsCheckItem") << vexbase::WideToUtf8(cut.how + L": " + cut.text);
    }
    auto* card = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(0));
    auto* pick = card ? dynamic_cast<DirectUICore::COptionUI*>(card->FindSubControl(L"CbAsCheckItem")) : nullptr;
    ASSERT_NE(pick, nullptr);
    if (!pick->IsSelected()) {
      ASSERT_TRUE(ClickControl(pick));
    }
    ASSERT_TRUE(ClickControl(window->FindControl(L"BtnOk")));
    ui().Pump();
    if (c.score) {
      EXPECT_EQ(std::wstring(inspection::RowControl(row, L"EditExamScore")->GetText()), c.score);
    } else {
      // The judged result has to move the choice, not add a second one: ineligible is selected and
      // eligible no longer is.
      EXPECT_TRUE(RowSelected(row, L"BtnIneligible"));
      EXPECT_FALSE(RowSelected(row, L"BtnEligible"));
      EXPECT_TRUE(inspection::RowControl(row, L"BtnCreateEvent")->IsEnabled()) << "a failed item may get an event";
    }
    EXPECT_TRUE(RowShows(row, L"BtnHaveCheck"));
    EXPECT_EQ(ui().Text(L"LbScore"), c.line);
    EXPECT_EQ(ui().Text(L"LbTotalScore"), c.counts);
    EXPECT_TRUE(dialog.IsModified());
    // The window is a single shared instance. Destroying it here makes each case open and fill a
    // new one, so no card is left from the case before.
    inspection::CDlgCheckRelateEvent::DestroyInstance();
  }
  DirectUICore::TextCutLog::Enable(false);
}

TEST_F(FrontdeskOnlineCheckRowsTest, AFailedRelatedEventAnswerOpensNothing) {
  StartTask(inspection::kCheckScored);
  SdkResult result{};
  // A code other than 0 marks the answer as failed. No event list comes with it, so the second
  // message parameter is 0 and the handler must check the code before it reads a list.
  result.nCode = 1;
  SendMessageW(Relay(), WM_HUB_EXAM_RELATED_EVENT_RSP, reinterpret_cast<WPARAM>(&result), 0);
  ui().Pump();
  inspection::CDlgCheckRelateEvent* window = inspection::CDlgCheckRelateEvent::GetInstance();
  // GetInstance() gives an object even when no window was opened, so a missing handle and a hidden
  // window both count as "nothing opened".
  EXPECT_TRUE(window->GetHWND() == nullptr || !IsWindowVisible(window->GetHWND()));
}

// Pass/fail check of three items: the menu's commands after confirmation.
TEST_F(FrontdeskOnlineCheckRowsTest, TheModifyAllMenuAsksFirstThenChangesEveryRowAndTheLine) {
  // The answer is the code the question box closes with, 1 for OK and 2 for cancel. Lowest fails
  // all three items, 0/3; clear leaves no judged item, so the percentage is 0.00% and the count
  // text is empty. Cancel keeps 3/3 and the flag unset.
  struct Case {
    const char* what;
    const wchar_t* element;
    const char* key;
    UINT answer;
    const wchar_t* score;
    const wchar_t* counts;
    bool modified;
  } const cases[] = {
      {"lowest", L"menu_modify_min", "STRING_MODIFY_ALL_MIN_TIP", 1, L"0.00%", L"0/3", true},
      {"highest", L"menu_modify_max", "STRING_MODIFY_ALL_MAX_TIP", 1, L"100.00%", L"3/3", true},
      {"clear", L"menu_modify_clear", "STRING_MODIFY_ALL_CLEAR_TIP", 1, L"0.00%", L"", true},
      {"cancelled", L"menu_modify_min", "STRING_MODIFY_ALL_MIN_TIP", 2, L"100.00%", L"3/3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgOnlineCheck& dialog = StartTask(inspection::kCheckPassFail);
    // A new pass/fail check already stands at 3/3, so the highest command would have nothing
    // visible to do. The rows are lowered first and the check is stored, so both the line and the
    // flag have to come from the command under test.
    if (std::wstring(c.element) == L"menu_modify_max") {
      ModifyAll(L"menu_modify_min");
      fakecheck::StoreDraft(dialog, ui());
    }
    ASSERT_TRUE(ui().Click(L"BtnCleanUp"));
    std::vector<std::wstring> names;
    for (DirectUICore::CMenuElementUI* element : MenuElements()) names.push_back(element->GetName());
    // The comparison covers the order of the commands too, not only their presence.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"menu_modify_max", L"menu_modify_min", L"menu_modify_clear"}));
    std::wstring asked;
    // This answer also reads the question's text before it closes the box, as the text is gone
    // with the box. If the box is of another class or has no note, the text stays empty and the
    // comparison below fails.
    ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
      if (auto* window = dynamic_cast<DirectUICore::CAppWindow*>(&box)) {
        if (DirectUICore::CControlUI* text = window->FindControl(L"note")) asked = text->GetText();
      }
      box.Close(c.answer);
    });
    ChooseMenuElement(c.element);
    // The question is asked and answered within the choice above, so its text is already there
    // when this line runs.
    EXPECT_EQ(asked, LangText(c.key));
    EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "the menu closed";
    EXPECT_EQ(ui().Text(L"LbScore"), c.score);
    EXPECT_EQ(ui().Text(L"LbTotalScore"), c.counts);
    EXPECT_EQ(dialog.IsModified(), c.modified);
    EXPECT_FALSE(ui().Visible(L"BtnBatchAssign"));
  }
}

// A mixed check: Shelves with a plain item (10), a taboo one (-5) and a
// pass/fail one, Counter with a plain one (4): each kind goes to its own
// lowest and highest result, and each group's closing line follows.
TEST_F(FrontdeskOnlineCheckRowsTest, ModifyAllOnAMixedCheckGivesEachKindItsLowestOrHighestAndRefreshesTheGroupLines) {
  // A taboo item carries its deduction as a negative score: -5 is its lowest result, for a broken
  // taboo, and 0 its highest. That turns the usual range round and is why it needs its own rule
  // here.
  SdkExamItem taboo = RowsRecord(10, "Shelves", 103, "smoking", -5);
  taboo.nItemType = inspection::kItemTabooType;
  SdkExamItem door = RowsRecord(10, "Shelves", 104, "door", 1);
  door.nItemType = inspection::kItemPassFail;
  CDlgOnlineCheck& dialog = StartTask(
      inspection::kCheckMixed,
      {RowsRecord(10, "Shelves", 101, "front shelf", 10), taboo, door, RowsRecord(20, "Counter", 201, "till", 4)});
  Node* front = Row(dialog, L"front shelf");
  Node* smoking = Row(dialog, L"smoking");
  Node* doorRow = Row(dialog, L"door");
  Node* till = Row(dialog, L"till");
  ASSERT_TRUE(front && smoking && doorRow && till);
  const auto score = [](Node* row) { return std::wstring(inspection::RowControl(row, L"EditExamScore")->GetText()); };
  // A group's closing line is the last child of the group's node, after its items, so it is
  // reached from an item's row through the parent.
  const auto line = [](Node* row, const wchar_t* name) {
    return std::wstring(inspection::RowControl(row->parent()->get_last_child(), name)->GetText());
  };

  ModifyAll(L"menu_modify_min");
  EXPECT_EQ(score(front), L"0.00");
  EXPECT_EQ(score(smoking), L"-5.00");
  EXPECT_TRUE(RowSelected(doorRow, L"BtnIneligible"));
  // The group earns 0 for the plain item and -5 for the taboo one, so its score goes below zero.
  // The total stays 10, since a deduction adds no full marks, and the pass/fail door is counted
  // apart as 0/1 instead of in points.
  EXPECT_EQ(line(front, L"LbGroupScore"), L"-5.00 points of 10.00");
  EXPECT_EQ(line(front, L"LbGroupItem"), L"0/1");
  EXPECT_EQ(line(till, L"LbGroupScore"), L"0.00 points of 4.00");
  EXPECT_TRUE(dialog.IsModified());

  // The flag is already set by the first command. Storing here makes the last check of this test
  // speak for the second command alone.
  fakecheck::StoreDraft(dialog, ui());
  ModifyAll(L"menu_modify_max");
  EXPECT_EQ(score(front), L"10.00");
  EXPECT_EQ(score(smoking), L"0.00");
  EXPECT_TRUE(RowSelected(doorRow, L"BtnEligible"));
  EXPECT_FALSE(RowSelected(doorRow, L"BtnIneligible"));
  for (Node* row : {front, smoking, doorRow}) EXPECT_TRUE(RowShows(row, L"BtnHaveCheck"));
  EXPECT_EQ(line(front, L"LbGroupScore"), L"10.00 points of 10.00");
  EXPECT_EQ(line(front, L"LbGroupItem"), L"1/1");
  EXPECT_EQ(line(till, L"LbGroupScore"), L"4.00 points of 4.00");
  // The highest results add up to 10 + 0 + 4 = 14 points. The door adds nothing to this number
  // although its record has a score of 1, as it counts only in the pass/fail part.
  EXPECT_EQ(ui().Text(L"LbScoreMultiple"), inspection::FillPlaceholders(LangText("STRING_SCORE_VALUE_MULTIPLE"), {L"14.00"}));
  EXPECT_TRUE(dialog.IsModified());
}

// The till ignored, its group folded again: the highest results count it
// again, though its box is out of sight.
TEST_F(FrontdeskOnlineCheckRowsTest, ModifyAllGivesAnItemIgnoredInAFoldedGroupItsFullMarksBack) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  Node* till = Row(dialog, L"till");
  ASSERT_NE(till, nullptr);
  auto* stretch = inspection::RowControl<DirectUICore::COptionUI>(till->parent(), L"BtnStretch");
  ASSERT_NE(stretch, nullptr);
  ASSERT_TRUE(ScrollIntoView(dialog.List(), stretch));
  ASSERT_TRUE(ClickControl(stretch));
  ui().Pump();
  ASSERT_TRUE(till->data().listElement->IsVisible()) << "the group opened";
  ClickRow(dialog, till, L"BtnIgnoreItem");
  ASSERT_TRUE(RowSelected(till, L"BtnIgnoreItem"));
  // Without the till's 8 points the score is 10 + 5 = 15. This number shows later that the command
  // brought exactly this item back.
  ASSERT_EQ(ui().Text(L"LbScore"), L"15.00");
  ASSERT_TRUE(ScrollIntoView(dialog.List(), stretch));
  ASSERT_TRUE(ClickControl(stretch));
  ui().Pump();
  ASSERT_FALSE(till->data().listElement->IsVisible()) << "the group folded";

  // The group is folded while the command runs, so the item has to be counted again from its data
  // and not by way of a control that can be seen.
  ModifyAll(L"menu_modify_max");
  EXPECT_EQ(ui().Text(L"LbScore"), L"23.00");
  EXPECT_EQ(ui().Text(L"LbTotalScore"), L"23.00");
  // The group is opened again before the row is read, so that its parts show or hide by their own
  // state and not because of the fold.
  ASSERT_TRUE(ScrollIntoView(dialog.List(), stretch));
  ASSERT_TRUE(ClickControl(stretch));
  ui().Pump();
  EXPECT_FALSE(RowSelected(till, L"BtnIgnoreItem"));
  EXPECT_EQ(std::wstring(inspection::RowControl(till, L"EditExamScore")->GetText()), L"8.00");
  EXPECT_TRUE(RowShows(till, L"ly_exam_score")) << "the score shows again in place of the ignored mark";
  EXPECT_FALSE(RowShows(till, L"lb_exam_score_ignored"));
  EXPECT_EQ(std::wstring(inspection::RowControl(till->parent()->get_last_child(), L"LbGroupScore")->GetText()), L"8.00");
}

// Clear on a scored check: a remarked row keeps its checked mark, a row
// with one picture and no remark loses it, an ignored row counts again;
// every score box is emptied and the group lines follow.
TEST_F(FrontdeskOnlineCheckRowsTest, ClearAllKeepsTheMarkOfARemarkedRowOnlyAndCountsAnIgnoredOneAgain) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  Node* front = Row(dialog, L"front shelf");
  Node* back = Row(dialog, L"back shelf");
  Node* till = Row(dialog, L"till");
  ASSERT_TRUE(front && back && till);
  // The two rows differ only in what marked them: a remark here and a picture on the back shelf.
  // Both show the mark before the command, so the different outcome afterwards comes from
  // clearing.
  ASSERT_TRUE(RetypeControl(inspection::RowControl(front, L"EditRemark"), L"dusty"));
  ASSERT_NO_FATAL_FAILURE(ImportPicture(dialog, back));
  ASSERT_TRUE(RowShows(back, L"BtnHaveCheck"));
  auto* stretch = inspection::RowControl<DirectUICore::COptionUI>(till->parent(), L"BtnStretch");
  ASSERT_TRUE(ScrollIntoView(dialog.List(), stretch));
  ASSERT_TRUE(ClickControl(stretch));
  ui().Pump();
  ClickRow(dialog, till, L"BtnIgnoreItem");
  ASSERT_TRUE(RowSelected(till, L"BtnIgnoreItem"));

  ModifyAll(L"menu_modify_clear");
  EXPECT_TRUE(RowShows(front, L"BtnHaveCheck")) << "its remark is a result";
  EXPECT_FALSE(RowShows(back, L"BtnHaveCheck"));
  EXPECT_FALSE(RowSelected(till, L"BtnIgnoreItem"));
  EXPECT_TRUE(RowShows(till, L"ly_exam_score"));
  // The cleared boxes are empty and do not read "0.00": clearing means no result yet, which
  // differs from the lowest result.
  for (Node* row : {front, back, till}) {
    EXPECT_EQ(std::wstring(inspection::RowControl(row, L"EditExamScore")->GetText()), L"");
  }
  // The empty scores add up to 0 while the full marks stay, 10 + 5 = 15 for the group. The total
  // of 23 below includes the till's 8 again, which shows that the ignored item is back.
  Node* end = front->parent()->get_last_child();
  EXPECT_EQ(std::wstring(inspection::RowControl(end, L"LbGroupScore")->GetText()), L"0.00");
  EXPECT_EQ(std::wstring(inspection::RowControl(end, L"LbGroupTotalScore")->GetText()), L"15.00");
  EXPECT_EQ(ui().Text(L"LbScore"), L"0.00");
  EXPECT_EQ(ui().Text(L"LbTotalScore"), L"23.00");
}

TEST_F(FrontdeskOnlineCheckRowsTest, TheModifyAllCommandsOnAnEmptyListChangeNothing) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckPassFail);
  // The rows are taken from the list directly, so the line still shows the 3/3 of the loaded
  // check. The menu and its question work as usual, but the commands find no row to change.
  dialog.List()->RemoveAllRows();
  ModifyAll(L"menu_modify_max");
  ModifyAll(L"menu_modify_clear");
  EXPECT_FALSE(dialog.IsModified());
  EXPECT_EQ(ui().Text(L"LbTotalScore"), L"3/3") << "the line is left as it was";
}

TEST_F(FrontdeskOnlineCheckRowsTest, TheItemSearchListsCaseSensitiveMatchesAndAChoiceRevealsTheRow) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  // The titles are written in lower case, so "Shelf" finds nothing where "shelf" finds two, in
  // list order. An empty text lists nothing rather than everything.
  struct Case {
    const wchar_t* typed;
    std::vector<std::wstring> shown;
  } const cases[] = {
      {L"shelf", {L"front shelf", L"back shelf"}},
      {L"Shelf", {}},
      {L"till", {L"till"}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.typed));
    ASSERT_TRUE(RetypeControl(dialog.FindControl(L"edSearchCheckItem"), c.typed));
    ASSERT_TRUE(ui().Click(L"btnSearchCheckItem"));
    EXPECT_EQ(ShownAndClosed(L"SearchCheckItem"), c.shown);
  }
  // The till's group folded; choosing it opens the group again.
  Node* till = Row(dialog, L"till");
  ASSERT_NE(till, nullptr);
  auto* stretch = inspection::RowControl<DirectUICore::COptionUI>(till->parent(), L"BtnStretch");
  ASSERT_NE(stretch, nullptr);
  ASSERT_TRUE(ClickControl(stretch));
  ui().Pump();
  ASSERT_FALSE(till->data().listElement->IsVisible());
  ASSERT_TRUE(RetypeControl(dialog.FindControl(L"edSearchCheckItem"), L"till"));
  // Enter in the search box has to open the same menu as the button used in the cases above.
  ASSERT_TRUE(PressKeyIn(dialog.FindControl(L"edSearchCheckItem"), VK_RETURN));
  EXPECT_EQ(dialog.FindControl(L"edSearchCheckItem")->GetBorderColor(), 0xFFFF7D01u) << "the box shows the open menu";
  ChooseMenuElement(L"SearchCheckItem");
  EXPECT_TRUE(till->data().listElement->IsVisible());
  // The choice opens the group at once but only notes the row to scroll to; the scrolling itself
  // waits for the list's timer, which the next test runs out.
  EXPECT_EQ(dialog.List()->PendingScrollRow(), till->data().listElement) << "scrolled into view next";
  EXPECT_EQ(dialog.FindControl(L"edSearchCheckItem")->GetBorderColor(), 0xFFE6E6E6u) << "the close notice came";
  ASSERT_TRUE(ui().Click(L"btnClearSearch"));
  EXPECT_EQ(ui().Text(L"edSearchCheckItem"), L"");
  // All three items stay searchable: the button empties the text, and the index belongs to the
  // loaded check.
  EXPECT_EQ(dialog.SearchIndex().size(), 3u) << "clearing the box keeps the index";
}

// A chosen item far down the list: its row is scrolled into view when the
// list's reveal timer comes 100 ms later, through the dialog's timer
// handler, which then stops the timer.
TEST_F(FrontdeskOnlineCheckRowsTest, AChosenSearchItemBelowTheViewIsScrolledInto100MsLaterAndTheTimerStops) {
  std::vector<SdkExamItem> items;
  // Twenty rows above the till push it out of the view. Their ids run from 101 to 120, so none
  // meets the till's 201.
  for (int i = 0; i < 20; ++i) items.push_back(RowsRecord(10, "Shelves", 101 + i, "shelf " + std::to_string(i), 1));
  items.push_back(RowsRecord(20, "Counter", 201, "till", 8));
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored, items);
  inspection::CWidgetCheckItem& list = *dialog.List();
  Node* till = Row(dialog, L"till");
  ASSERT_NE(till, nullptr);
  // Row positions are valid only after a layout, so it is brought up to date before each use of
  // inView. Otherwise the test would compare rectangles from before the scroll.
  dialog.GetPaintManager().UpdateLayout();
  // The whole row has to lie inside the list's rectangle; a row cut at the edge does not count as
  // in view. Both rectangles are read anew at each call.
  const auto inView = [&] {
    const RECT row = till->data().listElement->GetPos();
    const RECT view = list.GetPos();
    return row.top >= view.top && row.bottom <= view.bottom;
  };
  ASSERT_FALSE(inView()) << "the till's row starts below the view";
  ASSERT_TRUE(RetypeControl(dialog.FindControl(L"edSearchCheckItem"), L"till"));
  ASSERT_TRUE(ui().Click(L"btnSearchCheckItem"));
  ChooseMenuElement(L"SearchCheckItem");
  // The clock stops one millisecond short of the period and the single step below completes it, so
  // both a reveal that comes too early and one that comes too late fail.
  ui().Advance(inspection::CWidgetCheckItem::kRevealPeriodMs - 1);
  dialog.GetPaintManager().UpdateLayout();
  EXPECT_FALSE(inView()) << "not before the timer";
  ui().Advance(1);
  dialog.GetPaintManager().UpdateLayout();
  EXPECT_TRUE(inView()) << "scrolled into view";
  // The timer has to be gone after one reveal, or the list would be moved back to this row each
  // time it came round.
  EXPECT_FALSE(dialog.GetPaintManager().HasTimer(&list, inspection::CWidgetCheckItem::kRevealTimerId));
}

// Tasks "Morning round" (71), 门店卫生 (72), "No id" (0); Chinese input
// matches by substring, plain letters through the pinyin-aware match (the
// initials of a small table of our own), an empty text matches nothing.
TEST_F(FrontdeskOnlineCheckRowsTest, TheTaskFilterListsMatchesAndAChoiceSelectsTheTask) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(dialog.FindControl(L"CbTemplate"));
  ASSERT_NE(combo, nullptr);
  // Typing alone opens the menu, so no key or button follows it here. "o" occurs in two titles,
  // which are listed in the combo's order, and "mdws" matches by the initials of the four
  // characters.
  struct Case {
    const wchar_t* typed;
    std::vector<std::wstring> shown;
  } const cases[] = {
      {L"\u536B\u751F", {L"\u95E8\u5E97\u536B\u751F"}},
      {L"mdws", {L"\u95E8\u5E97\u536B\u751F"}},
      {L"round", {L"Morning round"}},
      {L"o", {L"Morning round", L"No id"}},
      {L"", {}},
      {L"zz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.typed));
    ASSERT_TRUE(RetypeControl(combo, c.typed));
    EXPECT_EQ(ShownAndClosed(L"TaskItem"), c.shown);
  }
  ASSERT_TRUE(RetypeControl(combo, L"No"));
  // The menu that typing opened is closed first, so the elements chosen from below can only come
  // from the one that Enter opens.
  DirectUICore::CMenuWnd::CloseCurrent();
  ui().Pump();
  ASSERT_TRUE(PressKeyIn(combo, VK_RETURN));
  ChooseMenuElement(L"TaskItem");
  EXPECT_EQ(combo->GetCurSel(), 0) << "an entry without id is not chosen";
  ASSERT_TRUE(RetypeControl(combo, L"mdws"));
  // The count is taken before the choice, so a request made earlier cannot pass for the new one.
  // Checking that it grew also guarantees that there is a last request to read.
  const size_t asked = hub().qzsdk().taskDetailRequests.size();
  ChooseMenuElement(L"TaskItem");
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(dialog.TaskId(), 72);
  ASSERT_GT(hub().qzsdk().taskDetailRequests.size(), asked) << "the chosen task is loaded";
  EXPECT_EQ(hub().qzsdk().taskDetailRequests.back().first, 72);

  // The template combo, shown by its option, filters the same way and
  // loads the chosen template.
  ASSERT_TRUE(ClickControl(dialog.FindControl(L"BtnByTemplate")));
  ui().Pump();
  dialog.SetTemplateList({RowsName(901, "Morning book"), RowsName(902, "\u95E8\u5E97 book")});
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(dialog.FindControl(L"CbTemplate2"));
  ASSERT_NE(templates, nullptr);
  // Only the second template matches: 门店 has the initials m and d, while "Morning book" contains
  // no d at all. The single entry also makes the choice below unambiguous.
  ASSERT_TRUE(RetypeControl(templates, L"md"));
  DirectUICore::CMenuWnd::CloseCurrent();
  ui().Pump();
  ASSERT_TRUE(PressKeyIn(templates, VK_RETURN));
  ASSERT_EQ(MenuElements().size(), 1u);
  EXPECT_EQ(std::wstring(MenuElements().front()->GetName()), L"TemplateItem");
  const size_t templatesAsked = hub().qzsdk().templateDetailRequests.size();
  ChooseMenuElement(L"TemplateItem");
  EXPECT_EQ(templates->GetCurSel(), 1);
  ASSERT_GT(hub().qzsdk().templateDetailRequests.size(), templatesAsked);
  EXPECT_EQ(hub().qzsdk().templateDetailRequests.back().first, 902);
}

}  // namespace

namespace {

// The check under audit opens the audit progress of its own inspection,
// modally, under the button.
TEST_F(FrontdeskOnlineCheckRowsTest, TheAuditProgressOfTheLoadedInspectionOpensUnderItsButton) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  SdkStoreExamInfo record{};
  record.nType = inspection::kCheckScored;
  record.nStoreId = kRowsStore;
  record.nExamineId = 7001;
  record.nAuditStatus = inspection::kPageAudit;
  SdkStoreExamDetail detail;
  detail.nMissionId = kRowsTask;
  detail.nTemplateId = kRowsTemplate;
  detail.nExamineId = 7001;
  detail.nAuditType = 2;  // audited by levels
  detail.nAuditLevel = 2;
  // The detail is given to the dialog and also stored in the fake service under the same id, so a
  // query for inspection 7001 finds the audit type and level that the dialog was loaded with.
  hub().qzsdk().examDetails[7001] = detail;
  dialog.LoadCheck(record, detail);
  ui().Pump();
  ASSERT_EQ(dialog.ExamId(), 7001);
  DirectUICore::CControlUI* button = dialog.FindControl(L"btn_audit_progress");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->IsVisible()) << "audited by levels, at level 2";
  // The place and the class of the window are noted inside the answer, because the window is gone
  // once it is closed. The answer is set before the click, as the click does not return while the
  // modal window is open.
  bool shown = false;
  LONG top = 0;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    shown = dynamic_cast<inspection::CDlgAuditProgress*>(&window) != nullptr;
    RECT placed{};
    ::GetWindowRect(window.GetHWND(), &placed);
    top = placed.top;
    window.Close(0);
  });
  ASSERT_TRUE(ClickControl(button));
  ui().Pump();
  EXPECT_TRUE(shown);
  // The button's rectangle is relative to the dialog's client area and the window's rectangle is
  // in screen coordinates, so the lower edge is converted before the two are compared. Only the y
  // value is used; the 0 for x has no meaning.
  POINT below{0, button->GetPos().bottom};
  ::ClientToScreen(dialog.GetHWND(), &below);
  EXPECT_EQ(top, below.y + inspection::CDlgAuditProgress::kGapBelowAnchor);
}

}  // namespace

namespace {

// A mixed template (a scored item and a pass/fail one) chosen by template:
// the choices refresh the mixed line and set the flag, and the related
// events of its items are timed from the template's own item list.
TEST_F(FrontdeskOnlineCheckRowsTest, AMixedChecksChoicesRefreshItsLineAndItsRelatedEventsUseTheTemplatesItems) {
  CDlgOnlineCheck& dialog = StartTask(inspection::kCheckScored);
  // The dialog starts with a task so that task items are cached, and then switches to the template
  // choice. The last part of this test depends on both lists being there.
  ASSERT_TRUE(ui().Click(L"BtnByTemplate"));
  dialog.SetTemplateList({RowsName(kRowsTemplate, "Mixed book")});
  ui().Pump();
  SdkExamTemplateDetail details;
  // The detail has the id of the template offered in the list above, and its value type is what
  // makes the dialog show the mixed line.
  details.stHead.nTemplateId = kRowsTemplate;
  details.stHead.nValueType = inspection::kCheckMixed;
  details.vecCategories = {RowsRecord(10, "Shelves", 0, "", 0)};
  SdkExamItem front = RowsRecord(10, "Shelves", 101, "front shelf", 10);
  front.nItemType = inspection::kItemPlain;
  SdkExamItem door = RowsRecord(10, "Shelves", 102, "door", 1);
  door.nItemType = inspection::kItemPassFail;
  // The door gets a start time of its own, different from kRowsTaskStart, so the request shows
  // which of the two item lists it was read from. It is already a formatted date and is expected
  // in the request unchanged.
  PutRowsText(door.achLastExamineTime, "2026-02-10 10:00:00");
  details.vecItems = {front, door};
  SdkResult result{};
  SendMessageW(Relay(), WM_HUB_EXAM_TEMPLATE_DETAILS_RSP, reinterpret_cast<WPARAM>(&result),
               reinterpret_cast<LPARAM>(&details));
  ui().Pump();
  Node* doorRow = Row(dialog, L"door");
  ASSERT_NE(doorRow, nullptr);
  // Only the door is a pass/fail item, so the count is out of 1 and the front shelf's points do
  // not enter it. Ineligible then gives 0/1, and invalid takes the item out of both sides, 0/0.
  ASSERT_EQ(ui().Text(L"LblItemMultiple"), L"1/1");
  ASSERT_FALSE(dialog.IsModified()) << "nothing changed yet";
  ClickRow(dialog, doorRow, L"BtnIneligible");
  EXPECT_EQ(ui().Text(L"LblItemMultiple"), L"0/1");
  EXPECT_TRUE(dialog.IsModified());
  // The first choice has already set the flag, so the check is stored before the second one is
  // clicked.
  fakecheck::StoreDraft(dialog, ui());
  ClickRow(dialog, doorRow, L"BtnInvalid");
  EXPECT_EQ(ui().Text(L"LblItemMultiple"), L"0/0");
  EXPECT_TRUE(dialog.IsModified());

  // Earlier requests are dropped, so the single one found below belongs to this click.
  hub().qzsdk().eventListRequests.clear();
  ClickRow(dialog, doorRow, L"BtnRelateEvent");
  ASSERT_EQ(hub().qzsdk().eventListRequests.size(), 1u);
  EXPECT_EQ(hub().qzsdk().eventListRequests[0].itemId, 102);
  // The task's cached items hold item 102 too, started at kRowsTaskStart.
  EXPECT_EQ(hub().qzsdk().eventListRequests[0].start, "2026-02-10 10:00:00")
      << "by template the template's own items are read";

  SdkEventListInfo answer;
  answer.property_id = 102;
  // A judged event may come without a score; its type 1 alone has to bring the window into the
  // judged form.
  answer.items = {RowsEvent(903, "", 1)};
  SendMessageW(Relay(), WM_HUB_EXAM_RELATED_EVENT_RSP, reinterpret_cast<WPARAM>(&result),
               reinterpret_cast<LPARAM>(&answer));
  ui().Pump();
  EXPECT_EQ(inspection::CDlgCheckRelateEvent::GetInstance()->ScoreType(), inspection::CDlgCheckRelateEvent::kJudged)
      << "a pass/fail item is judged";
}

}  // namespace
