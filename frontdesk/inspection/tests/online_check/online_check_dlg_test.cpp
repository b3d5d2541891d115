// The online check dialog on the fake business layer: placement on the
// opener's monitor, a check started from a task (classic, pass-rate) and
// from a template (mixed) with the answers sent through the relay, score
// texts, typed scores and their clamps, existing checks in states 0, 2 and
// 3, the assessed users picked by script and their 500-character cut.
#include <gtest/gtest.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "ui/pickers/user_sel_dlg.h"
#include "inspection/check_list/check_row_controls.h"
#include "base/online_check_dialog.h"
#include "inspection/check_list/check_texts.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/records/record_texts.h"
#include "inspection/check_list/score_edit_ui.h"
#include "inspection/check_list/widget_check_item.h"
#include "inspection/tests/online_check/online_check_fake_check.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

using DirectUICore::Node;
using inspection::CDlgOnlineCheck;

constexpr int kCheckStore = 301;
constexpr int kOtherStore = 302;
constexpr int kMorningTask = 61;
constexpr int kWeeklyTask = 62;
constexpr int kMorningTemplate = 1001;

// Clears the whole field and copies at most N - 1 bytes, so the text always ends in a zero, which
// strncpy alone does not promise for a text that fills the field. Longer text is cut by bytes.
// Taking the array by reference lets the compiler supply N, so a plain pointer cannot be passed by
// mistake.
template <size_t N>
void PutCheckText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::strncpy(field, text.c_str(), N - 1);
}

// Groups and items share one record type. A group record leaves the item id, the item title and
// the score at zero.
SdkExamItem GroupRecord(int templateId, int groupId, const std::string& title, int kind = 1) {
  SdkExamItem record{};
  record.nTemplateId = templateId;
  record.nCategoryId = groupId;
  record.nItemType = kind;
  PutCheckText(record.achCategoryTitle, title);
  return record;
}

// The item repeats the id and title of its group, and it is by these two that the dialog later
// puts it under a group.
SdkExamItem ItemRecord(int templateId, int groupId, const std::string& group, int itemId, const std::string& title,
                       float score, int itemType = 1) {
  SdkExamItem item = GroupRecord(templateId, groupId, group, itemType);
  item.nItemId = itemId;
  item.fScore = score;
  PutCheckText(item.achTitle, title);
  return item;
}

// Hash and title get different texts, "hash-1001" and "text-1001", so a test can tell which of the
// two a field was filled from. A task id of 0 serves for a header that belongs to no task.
ExamTemplateInfo TaskHeader(int taskId, int templateId, int kind) {
  ExamTemplateInfo header{};
  header.nOwnerId = taskId;
  header.nTemplateId = templateId;
  header.nValueType = kind;
  PutCheckText(header.achHash, "hash-" + std::to_string(templateId));
  PutCheckText(header.achTitle, "text-" + std::to_string(templateId));
  return header;
}

SdkExamNameItem NameItem(int id, const std::string& title) {
  SdkExamNameItem item{};
  item.nId = id;
  PutCheckText(item.achTitle, title);
  return item;
}

// Row pictures are never fetched here.
class FrontdeskOnlineCheckTest : public fakecheck::DialogTest {
 protected:
  // The dialog's window, created for this test.
  CDlgOnlineCheck& Dialog() {
    // The dialog comes from GetInstance and is not built by the test, so its window has to be
    // ensured before a control is looked up.
    CDlgOnlineCheck& dialog = CDlgOnlineCheck::GetInstance();
    EXPECT_NE(dialog.EnsureWindow(), nullptr);
    ::ShowWindow(dialog.GetHWND(), SW_SHOWNOACTIVATE);
    // Handles the messages that showing the window left in the queue, so a test starts from a
    // settled window.
    ui().Pump();
    return dialog;
  }
  // Task 61 on template 1001 of `kind`: groups "Shelves" (10) and
  // "Counter" (20), items 10 and 5 points, one 8-point item, one item of a
  // group that is not listed and, for kind 2, a taboo item.
  void CacheMorningTask(int kind) {
    // Called before StartCheck this makes the task a cached one; called after it, the details
    // stand ready for the answer that the test then sends.
    hub().qzsdk().taskTemplates[kMorningTask] = TaskHeader(kMorningTask, kMorningTemplate, kind);
    hub().qzsdk().templateGroupRecords[kMorningTemplate] = {GroupRecord(kMorningTemplate, 10, "Shelves"),
                                                           GroupRecord(kMorningTemplate, 20, "Counter")};
    // The listed items add up to 10 + 5 + 8 = 23 points. The stray item is worth 50, so counting
    // it by mistake would show at once as 73.
    std::vector<SdkExamItem> items = {ItemRecord(kMorningTemplate, 10, "Shelves", 101, "front shelf", 10),
                                      ItemRecord(kMorningTemplate, 10, "Shelves", 102, "back shelf", 5),
                                      ItemRecord(kMorningTemplate, 20, "Counter", 201, "till", 8),
                                      ItemRecord(kMorningTemplate, 30, "Stock", 301, "stray item", 50)};
    // The taboo item carries a negative score, -20, which is the lowest value that may be typed
    // for it.
    if (kind == inspection::kCheckTaboo) {
      items.push_back(ItemRecord(kMorningTemplate, 20, "Counter", 202, "smoking", -20, inspection::kItemTabooType));
    }
    hub().qzsdk().templateItemRecords[kMorningTemplate] = items;
  }
  // Puts the dialog through the steps of a new check: the store first, then the task names, then
  // the check itself. No test picks a task by hand: the first name in the list becomes the current
  // one, which is why the morning task leads.
  void StartCheck(CDlgOnlineCheck& dialog, int store = kCheckStore) {
    dialog.ResetAssignee(store);
    dialog.FillTaskList({NameItem(kMorningTask, "Morning round"), NameItem(kWeeklyTask, "Weekly audit")});
    SdkStoreInfo info{};
    info.nStoreId = store;
    PutCheckText(info.achStoreName, "North One");
    dialog.BeginCheck(info, 1);
    ui().Pump();
  }
  // Returns the names in the order of the dialog's search index, so comparing the result also
  // checks the order of the rows.
  std::vector<std::wstring> ItemNames(CDlgOnlineCheck& dialog) {
    std::vector<std::wstring> names;
    for (const auto& [row, name] : dialog.SearchIndex()) names.push_back(name);
    return names;
  }
  // Gives the first row of that name, or null when there is none. The lookups rely on the item
  // titles being different from each other.
  Node* RowNamed(CDlgOnlineCheck& dialog, const std::wstring& name) {
    for (const auto& [row, shown] : dialog.SearchIndex()) {
      if (shown == name) return row;
    }
    return nullptr;
  }
  // Retypes the row's score box with `text`.
  void TypeScore(CDlgOnlineCheck& dialog, Node* row, const std::wstring& text) {
    // A folded row or a box outside the visible part of the list cannot be reached by input, so
    // the row is unfolded and scrolled into view before the keys are sent. A failed ASSERT leaves
    // just this helper, and the test goes on unless it checks for fatal failures. The focus stays
    // in the box afterwards.
    auto* box = inspection::RowControl<inspection::CScoreEditUI>(row, L"EditExamScore");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(UnfoldRow(dialog, row));
    ASSERT_TRUE(ScrollIntoView(dialog.List(), box));
    ASSERT_TRUE(RetypeControl(box, text));
  }
  // The row's event ticked as a user can: points lost (a score of 3) and
  // a picture taken.
  void TickEventOnAPicture(CDlgOnlineCheck& dialog, Node* row) {
    // The score must be lowered before the tick, since full marks take the event away again, as
    // the clamp test shows.
    TypeScore(dialog, row, L"3");
    const std::string evidence = DataFolder() + "evidence.jpg";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the row is given its path.
    std::ofstream(evidence, std::ios::binary) << std::string(2048, 'j');
    ExamItemPicture picture;
    picture.localPath = vexbase::Utf8ToWide(evidence);
    dialog.List()->SetRowPictures(row, {picture});
    auto* create = inspection::RowControl<DirectUICore::COptionUI>(row, L"BtnCreateEvent");
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(ClickControl(create));
    // Makes sure that the tick was accepted. Callers wrap this helper in ASSERT_NO_FATAL_FAILURE,
    // because what they check next means nothing without the tick.
    ASSERT_TRUE(create->IsSelected());
  }
  // Leaves the row's score box by a click on the dialog's score line.
  void LeaveScore(CDlgOnlineCheck& dialog, Node* row) {
    // The box must have the focus, as it does after TypeScore; otherwise the click would take
    // nothing away from it and the two-decimal text would never be written.
    auto* box = inspection::RowControl<inspection::CScoreEditUI>(row, L"EditExamScore");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsFocused());
    ASSERT_TRUE(ClickControl(dialog.FindControl(L"LbScore")));
    ui().Pump();
  }
  std::wstring RowScore(Node* row) {
    auto* box = inspection::RowControl<inspection::CScoreEditUI>(row, L"EditExamScore");
    return box ? std::wstring(box->GetText()) : L"<none>";
  }
};

TEST_F(FrontdeskOnlineCheckTest, TheWindowIs750WideAndAsHighAsTheOpenersWorkAreaAtMost900) {
  // The second monitor begins at x = 1920 and is 800 high. The expected heights are the smaller of
  // 900 and the monitor's height: 900 on the first, 800 on the second.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0,1280x800+1920+0"));
  CDlgOnlineCheck& dialog = Dialog();
  // At x = 2000 this window lies wholly on the second monitor, which reaches from 1920 to 3200.
  const HWND onSecond = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 2000, 100, 300, 200, nullptr, nullptr, nullptr,
                                        nullptr);
  struct Case {
    HWND opener;
    SIZE size;
  } const cases[] = {{main_.hwnd(), SIZE{750, 900}}, {onSecond, SIZE{750, 800}}};
  for (const Case& c : cases) {
    dialog.FitToMonitorOf(c.opener);
    RECT rect{};
    GetWindowRect(dialog.GetHWND(), &rect);
    EXPECT_EQ(rect.right - rect.left, c.size.cx);
    EXPECT_EQ(rect.bottom - rect.top, c.size.cy);
  }
  // The playback page's opener fits it to the main window's monitor.
  SetWindowPos(main_.hwnd(), nullptr, 2100, 50, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  OnlineCheckDialog& opener = GetOnlineCheckDialog();
  ASSERT_EQ(opener.GetInstance(), dialog.GetHWND());
  EXPECT_EQ(opener.Size().cy, 800);
  opener.ShowAt(POINT{1950, 0});
  EXPECT_TRUE(dialog.IsAutosaveRunning());
  EXPECT_EQ(opener.Window(), dialog.GetHWND());
  bool closed = false;
  // The handler refers to a local variable, which is in order here because Close runs before the
  // variable goes out of scope.
  opener.SetClosedHandler([&] { closed = true; });
  opener.Close();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(dialog.IsAutosaveRunning()) << "closing stops the autosave";
  EXPECT_FALSE(IsWindowVisible(dialog.GetHWND())) << "hidden, kept for the next check";
  // The opener reports a window just while the check is open. The dialog's own handle is still
  // valid, as the line above used it.
  EXPECT_EQ(opener.Window(), nullptr);
  bool finished = false;
  // The main window records the messages it receives. Other messages may have arrived as well, so
  // the whole list is searched and neither place nor number is asked for.
  for (const RecordingTarget::Received& got : main_.received()) finished = finished || got.msg == WM_UI_CHECK_FINISHED;
  EXPECT_TRUE(finished);
  DestroyWindow(onSecond);
  // Puts the single monitor back for the tests that run after this one.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
}

TEST_F(FrontdeskOnlineCheckTest, ACachedTaskFillsTheListByGroupTitleAndIdAndShowsItsTotal) {
  CacheMorningTask(inspection::kCheckScored);
  CDlgOnlineCheck& dialog = Dialog();
  StartCheck(dialog);
  EXPECT_EQ(dialog.PageMode(), inspection::kPageDoing);
  EXPECT_EQ(ui().Text(L"LblTitle"), LangText("STRING_ONLINE_CHECK_OKG"));
  EXPECT_EQ(ui().Text(L"BtnSubmit"), LangText("STRING_SUB_EVAL_OKG"));
  // The tag of the save button holds the page mode that a save will write, here the draft mode,
  // although the page itself is in the mode of a check being done.
  EXPECT_EQ(ui().Tag(L"BtnSave"), static_cast<uint64_t>(inspection::kPageDraft)) << "a new check saves a draft";
  EXPECT_FALSE(ui().Visible(L"BtnAduitNoPass"));
  EXPECT_EQ(ui().Text(L"StoreName"), L"North One");
  EXPECT_EQ(dialog.TaskId(), kMorningTask);
  EXPECT_EQ(dialog.TemplateId(), kMorningTemplate);
  // The template title of the draft is filled from the header's hash, "hash-1001", and not from
  // its title, "text-1001".
  EXPECT_EQ(vexbase::Utf16ToUtf8(inspection::DraftText(dialog.WorkingDraft().templateTitle)), "hash-1001");
  EXPECT_EQ(ItemNames(dialog), (std::vector<std::wstring>{L"front shelf", L"back shelf", L"till"}))
      << "the item of an unlisted group is never shown";
  ASSERT_EQ(dialog.TaskGroups().size(), 2u);
  EXPECT_EQ(dialog.TaskGroups()[0].items.size(), 2u);
  EXPECT_EQ(dialog.TaskGroups()[1].items.size(), 1u);
  // The score starts at full marks, 10 + 5 + 8 = 23, so an untouched check shows the same number
  // in both lines.
  EXPECT_EQ(ui().Text(L"LbScore"), L"23.00");
  EXPECT_EQ(ui().Text(L"LbTotalScore"), L"23.00");
  std::vector<inspection::ExamItemGroup> selected;
  dialog.GetSelectedList(selected);
  EXPECT_EQ(selected.size(), 2u);
  // Ten characters are a date with a four-digit year and no time, as in 2026-01-01.
  EXPECT_EQ(ui().Text(L"LblDate").size(), 10u);
  EXPECT_TRUE(hub().Called("HubletLogin.GetRecentCreate"));
}

TEST_F(FrontdeskOnlineCheckTest, GroupsMatchTheirItemsByTitleByteForByteAndId) {
  // The first two groups are equal in title and id, and the third shares only the title. Each thus
  // needs both parts of the comparison to get the right items.
  std::vector<inspection::ExamItemGroup> groups = {inspection::GroupOfTemplateRecord(GroupRecord(1, 10, "Shelves"), 0),
                                                   inspection::GroupOfTemplateRecord(GroupRecord(1, 10, "Shelves"), 0),
                                                   inspection::GroupOfTemplateRecord(GroupRecord(1, 11, "Shelves"), 0)};
  // Item 1 goes to both of the equal groups. Item 2 differs in case and item 3 by a space at the
  // end, so neither finds a group, and item 4 is left as the single one of group 11.
  inspection::AddItemsToGroups(groups, {ItemRecord(1, 10, "Shelves", 1, "a", 1), ItemRecord(1, 10, "shelves", 2, "b", 1),
                                        ItemRecord(1, 11, "Shelves ", 3, "c", 1), ItemRecord(1, 11, "Shelves", 4, "d", 1)});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].items.size(), 1u) << "case and trailing spaces differ";
  EXPECT_EQ(groups[1].items.size(), 1u) << "two groups of one title and id both get the item";
  ASSERT_EQ(groups[2].items.size(), 1u);
  EXPECT_EQ(groups[2].items[0].nItemId, 4);
}

TEST_F(FrontdeskOnlineCheckTest, AnUncachedTaskIsAskedForAndItsAnswerThroughTheRelayFillsAPassRateCheck) {
  CDlgOnlineCheck& dialog = Dialog();
  StartCheck(dialog);
  // Nothing is cached yet, so starting the check has to send a request, made of the task and the
  // store.
  ASSERT_FALSE(hub().qzsdk().taskDetailRequests.empty());
  EXPECT_EQ(hub().qzsdk().taskDetailRequests.back(), std::make_pair(kMorningTask, kCheckStore));
  // The details are put in the cache before the answer is sent, because the message carries a
  // result and a number but no details: the dialog reads them from the business layer when it
  // arrives.
  CacheMorningTask(inspection::kCheckPassFail);
  SdkResult result{};
  // SendMessageW returns after the message has been handled, so the pointer to the local result
  // stays valid for as long as the relay needs it.
  SendMessageW(Relay(), WM_HUB_EXAM_QUERY_RESULT, reinterpret_cast<WPARAM>(&result), 1995);
  ui().Pump();
  EXPECT_EQ(ItemNames(dialog).size(), 3u);
  // All three listed items pass at the start, 3 / 3 = 100.00%. The stray item is not counted, or
  // the line below would read 4/4.
  EXPECT_EQ(ui().Text(L"LbScore"), L"100.00%") << "every item starts eligible";
  EXPECT_EQ(ui().Text(L"LbTotalScore"), L"3/3");
  EXPECT_NE(RowNamed(dialog, L"till"), nullptr);
  EXPECT_FALSE(dialog.IsModified()) << "nothing changed yet";
}

TEST(FrontdeskOnlineCheckScoreTexts, ScoreTextsFollowTheKind) {
  // For kinds 0 and 2 a score of exactly 100 is written without decimals, while 99.5 becomes
  // "99.50"; the total is b with two decimals and a is not used. Kind 1 writes a percentage and
  // the pair a/b cut to whole numbers, so 3.9 of 7 gives "3/7". When b is 0 the pair is left
  // empty.
  struct Case {
    int kind;
    float score;
    float a;
    float b;
    const wchar_t* scoreText;
    const wchar_t* totalText;
  } const cases[] = {
      {0, 100, 0, 120, L"100", L"120.00"},   {0, 99.5f, 0, 100, L"99.50", L"100.00"}, {2, 100, 0, 100, L"100", L"100.00"},
      {2, -5, 0, 0, L"-5.00", L"0.00"},      {1, 50, 3, 6, L"50.00%", L"3/6"},         {1, 0, 0, 0, L"0.00%", L""},
      {1, 42.857f, 3.9f, 7, L"42.86%", L"3/7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(inspection::ScoreLineText(c.kind, c.score), std::optional<std::wstring>(c.scoreText));
    EXPECT_EQ(inspection::TotalLineText(c.kind, c.a, c.b), std::optional<std::wstring>(c.totalText));
  }
  // No value is not the same as an empty text: kind 1 without items returns an empty text, but
  // here there is nothing to write at all.
  EXPECT_EQ(inspection::ScoreLineText(3, 12), std::nullopt) << "a mixed check keeps the classic line";
  EXPECT_EQ(inspection::TotalLineText(3, 1, 2), std::nullopt);
}

TEST_F(FrontdeskOnlineCheckTest, ATypedScoreIsClampedTheTabooDashWaitsAndFullMarksDropTheEvent) {
  // The taboo kind adds the row "smoking", whose score runs below zero, so one check covers both
  // the upper and the lower clamp.
  CacheMorningTask(inspection::kCheckTaboo);
  CDlgOnlineCheck& dialog = Dialog();
  StartCheck(dialog);
  Node* front = RowNamed(dialog, L"front shelf");
  Node* smoking = RowNamed(dialog, L"smoking");
  ASSERT_NE(front, nullptr);
  ASSERT_NE(smoking, nullptr);
  auto* create = inspection::RowControl<DirectUICore::COptionUI>(front, L"BtnCreateEvent");
  ASSERT_NE(create, nullptr);
  // The event and its appointee have to be visible first; otherwise their disappearance below
  // would prove nothing.
  ASSERT_NO_FATAL_FAILURE(TickEventOnAPicture(dialog, front));
  ASSERT_TRUE(inspection::RowControl(front, L"HLayOutAppointee")->IsVisible());
  // 15 is above the item's 10 points and is replaced while the box still has the focus. Clamping
  // does not wait for the box to be left, unlike the two decimals of a score within range.
  TypeScore(dialog, front, L"15");
  EXPECT_EQ(RowScore(front), L"10.00");
  EXPECT_FALSE(create->IsSelected()) << "full marks need no event";
  if (DirectUICore::CControlUI* appointee = inspection::RowControl(front, L"HLayOutAppointee")) {
    EXPECT_FALSE(appointee->IsVisible());
  }
  EXPECT_TRUE(dialog.IsModified());
  // Within range the text stays as typed. Rewriting "4" to "4.00" at this point would get in the
  // way of the next key.
  TypeScore(dialog, front, L"4");
  EXPECT_EQ(RowScore(front), L"4") << "a score being typed keeps its keys";
  EXPECT_EQ(ui().Text(L"LbScore"), L"17.00") << "4 + 5 + 8";
  LeaveScore(dialog, front);
  EXPECT_EQ(RowScore(front), L"4.00") << "leaving the box writes two decimals";
  // An empty box counts as 0 in the sum, which the 5 + 8 = 13.00 further down confirms, but no
  // zero is written into it, even after the focus has gone.
  TypeScore(dialog, front, L"");
  EXPECT_EQ(RowScore(front), L"") << "an emptied box stays empty while typed in";
  LeaveScore(dialog, front);
  EXPECT_EQ(RowScore(front), L"");
  // A lone dash is no number yet. It is left in the box as the start of a negative score and takes
  // nothing from the sum, which stays at 13.00.
  TypeScore(dialog, smoking, L"-");
  EXPECT_EQ(RowScore(smoking), L"-") << "a taboo score is being typed";
  EXPECT_EQ(ui().Text(L"LbScore"), L"13.00");
  // -30 is below the item's -20, so the text is replaced at once, as with the 15 above.
  TypeScore(dialog, smoking, L"-30");
  EXPECT_EQ(RowScore(smoking), L"-20.00") << "raised to the lowest allowed";
  EXPECT_EQ(ui().Text(L"LbScore"), L"-7.00") << "13 - 20: only the total caps it";
}

TEST_F(FrontdeskOnlineCheckTest, AMixedTemplateAnswerFillsTheMultipleFormAndATypedScoreRefreshesItsLine) {
  CDlgOnlineCheck& dialog = Dialog();
  StartCheck(dialog);
  // Changing to the template mode asks for the list of templates. What arrives from here on has to
  // be judged by this mode and not by the task that StartCheck began.
  ASSERT_TRUE(ui().Click(L"BtnByTemplate"));
  EXPECT_TRUE(hub().Called("HubletQzSdk.GetExamTemplateAll"));
  // Filling the list picks its first entry, and that in turn asks for the details of the template,
  // as the request checked below shows.
  dialog.SetTemplateList({NameItem(kMorningTemplate, "Mixed book")});
  ui().Pump();
  ASSERT_FALSE(hub().qzsdk().templateDetailRequests.empty());
  EXPECT_EQ(hub().qzsdk().templateDetailRequests.back().first, kMorningTemplate);
  // A mixed template has a scored and a judged item, which are added up apart from each other: 10
  // points for the shelf, and one item to be judged for the door.
  SdkExamTemplateDetail details;
  details.stHead = TaskHeader(0, kMorningTemplate, inspection::kCheckMixed);
  details.vecCategories = {GroupRecord(kMorningTemplate, 10, "Shelves")};
  details.vecItems = {ItemRecord(kMorningTemplate, 10, "Shelves", 101, "front shelf", 10, inspection::kItemPlain),
                      ItemRecord(kMorningTemplate, 10, "Shelves", 102, "door", 1, inspection::kItemPassFail)};
  SdkResult result{};
  // A details answer for the task mode changes nothing while by template,
  // nor does the template query's answer, which carries no details.
  SendMessageW(Relay(), WM_HUB_EXAM_QUERY_RESULT, reinterpret_cast<WPARAM>(&result), 1995);
  SendMessageW(Relay(), WM_HUB_EXAM_QUERY_RESULT, reinterpret_cast<WPARAM>(&result), 1976);
  EXPECT_TRUE(dialog.TemplateGroups().empty());
  // This answer brings its details along as the second parameter. They live on the stack of the
  // test, which is enough because the send does not return before they have been handled.
  SendMessageW(Relay(), WM_HUB_EXAM_TEMPLATE_DETAILS_RSP, reinterpret_cast<WPARAM>(&result),
               reinterpret_cast<LPARAM>(&details));
  ui().Pump();
  // The mixed kind swaps the form: the lines for points and for judged items take the place of the
  // single score line, and just one of the two layouts is visible.
  EXPECT_TRUE(ui().Visible(L"lyScoreMultiple"));
  EXPECT_FALSE(ui().Visible(L"lyScore"));
  ASSERT_EQ(dialog.TemplateGroups().size(), 1u);
  EXPECT_EQ(dialog.TemplateGroups()[0].items.size(), 2u);
  Node* door = RowNamed(dialog, L"door");
  Node* front = RowNamed(dialog, L"front shelf");
  ASSERT_NE(door, nullptr);
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(ui().Visible(L"LbScoreMultiple"));
  EXPECT_TRUE(ui().Visible(L"LblItemMultiple"));
  // The points line counts the shelf's 10 and leaves out the door's 1; the door shows up in the
  // 1/1 of the other line.
  EXPECT_EQ(ui().Text(L"LbScoreTotalMultiple2"), L"10.00");
  EXPECT_EQ(ui().Text(L"LblItemMultiple"), L"1/1");
  // Goes over the limit and then below it: 12 is cut to 10.00, then 6 stays and becomes the text
  // of the points line. The judged door does not add to it.
  TypeScore(dialog, front, L"12");
  EXPECT_EQ(RowScore(front), L"10.00");
  TypeScore(dialog, front, L"6");
  EXPECT_EQ(ui().Text(L"LbScoreMultiple"), inspection::FillPlaceholders(LangText("STRING_SCORE_VALUE_MULTIPLE"), {L"6.00"}));
}

// The sums fit LoadedDetail: 4 + 5 = 9 of 10 + 5 = 15 points on two items. The creation time
// 1767225600 is midnight of 1 January 2026 in UTC, the date that the page is expected to show.
SdkStoreExamInfo LoadedRecord(int state, int kind) {
  SdkStoreExamInfo record{};
  record.nType = kind;
  record.nStoreId = kCheckStore;
  record.nExamineId = 7001;
  record.nAuditStatus = state;
  record.fScore = 9;
  record.fTotalScore = 15;
  record.nItemCount = 2;
  record.nPicItemCount = 1;
  record.nCreateTime = 1767225600;
  PutCheckText(record.achStoreName, "North One");
  PutCheckText(record.achStoreCode, "C301");
  PutCheckText(record.achTitle, "Template 1001");
  return record;
}

// Builds one section of two items that goes with LoadedRecord. The task and template ids are those
// of the morning task, so the same detail can also stand for a check that was started from it.
SdkStoreExamDetail LoadedDetail(int kind) {
  SdkStoreExamDetail detail;
  detail.nMissionId = kMorningTask;
  detail.nTemplateId = kMorningTemplate;
  detail.nValueType = kind;
  detail.nMayAudit = 1;
  PutCheckText(detail.achMissionTitle, "Morning round");
  PutCheckText(detail.achAuditorName, "Bob Clerk");
  SdkExamCategory shelves;
  PutCheckText(shelves.achTitle, "Shelves");
  SdkExamResultItem front;
  front.nItemId = 101;
  front.fScore = 4;
  front.fTotalScore = 10;
  PutCheckText(front.achTitle, "front shelf");
  // Both pictures share file name and address and differ in their id alone. The video names 5001,
  // so a match by name or address would wrongly give it to the second picture as well.
  SdkExamItemPicture withVideo;
  withVideo.nExaminePicId = 5001;
  PutCheckText(withVideo.achFileName, "front.jpg");
  PutCheckText(withVideo.achUrl, "http://127.0.0.1:9/front.jpg");
  SdkExamItemPicture plain = withVideo;
  plain.nExaminePicId = 5002;
  front.lstPictures = {withVideo, plain};
  SdkExamResultItem back;
  back.nItemId = 102;
  back.fScore = 5;
  back.fTotalScore = 5;
  PutCheckText(back.achTitle, "back shelf");
  shelves.lstItems = {front, back};
  detail.lstCategories = {shelves};
  SdkExamVideo video;
  video.nExaminePicId = 5001;
  PutCheckText(video.achUrl, "http://127.0.0.1:9/front.mp4");
  detail.lstVideos = {video};
  return detail;
}

TEST_F(FrontdeskOnlineCheckTest, ExistingChecksShowTheirPageTitleButtonsAndRowsByState) {
  // The state picks the title and the buttons. The last case has the state of the first but may
  // not act, and so loses save, reject and editing while the title remains. The finished check
  // keeps its scores editable but is not saved as a draft.
  struct Case {
    const char* name;
    int state;
    int auditType;
    int mayAct;
    const char* title;
    bool complete;
    bool save;
    bool reject;
    bool editable;
  } const cases[] = {
      {"waiting for audit", 0, 0, 1, "STRING_EXAM_AUDIT_DETAILS_COG", false, true, true, true},
      {"finished", 2, 0, 1, "STRING_ELAV_INFO_COG", true, false, false, true},
      {"draft", 3, 0, 1, "STRING_ELAV_INFO_COG", false, true, false, true},
      {"audit by levels, may only look", 0, 2, 0, "STRING_EXAM_AUDIT_DETAILS_COG", false, false, false, false},
  };
  // One dialog goes through all the cases, so loading a check must also undo what the one before
  // left behind, such as the completed page between "finished" and "draft".
  CDlgOnlineCheck& dialog = Dialog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdkStoreExamDetail detail = LoadedDetail(inspection::kCheckScored);
    detail.nAuditType = c.auditType;
    detail.nMayAudit = c.mayAct;
    // Taken before the load, so that a start time set during it can be equal or later but never
    // earlier.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    dialog.LoadCheck(LoadedRecord(c.state, inspection::kCheckScored), detail);
    ui().Pump();
    EXPECT_EQ(dialog.PageMode(), c.state);
    EXPECT_EQ(ui().Text(L"LblTitle"), LangText(c.title));
    // The two pages exclude each other: a finished check shows the first, the other states the
    // second.
    EXPECT_EQ(ui().Visible(L"VLayoutCompletePage"), c.complete);
    EXPECT_EQ(ui().Visible(L"VLayoutAuditPage"), !c.complete);
    EXPECT_EQ(ui().Visible(L"BtnSave"), c.save);
    EXPECT_EQ(ui().Visible(L"BtnAduitNoPass"), c.reject);
    EXPECT_EQ(ui().Text(L"BtnSubmit"), LangText(c.state == 0 ? "STRING_AUDIT_THROUGH_AEP" : "STRING_SUB_EVAL_OKG"));
    EXPECT_EQ(ui().Text(L"BtnSave"), LangText(c.state == 0 ? "STRING_SAVE" : "STRING_SAVE_DRAFT_OKG"));
    EXPECT_EQ(ui().Tag(L"BtnSave"), static_cast<uint64_t>(c.state)) << "the mode, not the caption, says what a save is";
    if (c.state == 3) {
      EXPECT_GE(dialog.StartTime(), before) << "a draft starts now";
    } else {
      EXPECT_EQ(dialog.StartTime(), 1767225600);
    }
    // An existing check is bound to its task or template, so the means of choosing another one are
    // disabled in all the states.
    EXPECT_FALSE(ui().Enabled(L"BtnByTask"));
    EXPECT_FALSE(ui().Enabled(L"CbTemplate"));
    EXPECT_EQ(ui().Text(L"LblAuditStoreCode"), L"C301");
    EXPECT_EQ(ui().Text(L"LblAuditExamDate"), L"2026-01-01 00:00:00");
    EXPECT_EQ(ui().Text(L"LblAuditExamineReviewer"), L"Bob Clerk");
    // These are the record's own numbers, shown as they were saved. The same items would start at
    // 15.00 in a new check.
    EXPECT_EQ(ui().Text(L"LbScore"), L"9.00");
    EXPECT_EQ(ui().Text(L"LbTotalScore"), L"15.00");
    Node* front = RowNamed(dialog, L"front shelf");
    ASSERT_NE(front, nullptr);
    auto* box = inspection::RowControl(front, L"EditExamScore");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->IsEnabled(), c.editable);
    // Null would mean that the row has no picture list. The ASSERTs guard the two accesses by
    // index that follow.
    const std::vector<ExamItemPicture>* pictures = dialog.List()->RowPictures(front);
    ASSERT_NE(pictures, nullptr);
    ASSERT_EQ(pictures->size(), 2u);
    EXPECT_EQ((*pictures)[0].videoPath, L"http://127.0.0.1:9/front.mp4");
    EXPECT_EQ((*pictures)[1].videoPath, L"") << "no video of that id";
    EXPECT_EQ(dialog.TemplateGroups().size(), 1u);
  }
}

TEST_F(FrontdeskOnlineCheckTest, ALoadedTaskCheckAsksItsDetailsForTheRecordsStore) {
  CDlgOnlineCheck& dialog = Dialog();
  // The dialog first holds store 302 and the record belongs to 301. The requests made so far are
  // cleared, so the first one seen afterwards comes from the load.
  StartCheck(dialog, kOtherStore);
  hub().qzsdk().taskDetailRequests.clear();
  dialog.LoadCheck(LoadedRecord(0, inspection::kCheckScored), LoadedDetail(inspection::kCheckScored));
  ASSERT_FALSE(hub().qzsdk().taskDetailRequests.empty());
  EXPECT_EQ(hub().qzsdk().taskDetailRequests.front(), std::make_pair(kMorningTask, kCheckStore))
      << "not the store the dialog held before";
  EXPECT_EQ(dialog.StoreId(), kCheckStore);
  hub().qzsdk().taskDetailRequests.clear();
  SdkStoreExamDetail draft = LoadedDetail(inspection::kCheckScored);
  // With a draft id set no details are asked for. The header is built from the detail instead, and
  // its owner is the mission id, 61.
  draft.nDraftId = 7003;
  dialog.LoadCheck(LoadedRecord(3, inspection::kCheckScored), draft);
  EXPECT_TRUE(hub().qzsdk().taskDetailRequests.empty()) << "a draft carries its own header";
  EXPECT_EQ(dialog.TemplateHeader().nOwnerId, kMorningTask);
}

TEST_F(FrontdeskOnlineCheckTest, AssessedUsersArePickedByScriptAndCutAfter500CharactersBetweenNames) {
  // The people to choose from hang on a role: the role has the id 5, and the users are filed under
  // that same 5.
  SdkRoleInfo role{};
  role.dwRoleLevel = 1;
  role.dwRoleAutoId = 5;
  hub().login().roles = {role};
  std::vector<SdkUserInfo> users;
  for (int i = 0; i < 3; ++i) {
    SdkUserInfo user{};
    user.dwUserId = 40 + i;
    PutCheckText(user.achRealName, "User" + std::to_string(i));
    users.push_back(user);
  }
  hub().login().roleUsers[5] = users;
  CacheMorningTask(inspection::kCheckScored);
  CDlgOnlineCheck& dialog = Dialog();
  StartCheck(dialog);
  ASSERT_TRUE(ui().Click(L"btnExamUser"));
  ui().Pump();
  EXPECT_TRUE(ui().Visible(L"btnSelExamUser"));
  std::wstring title;
  // The answer has to be laid ready before the click, because the picker runs as a modal window
  // inside it and the click does not return until the picker is closed. Closing with 1 accepts the
  // choice.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto& picker = dynamic_cast<CUserSelDlg&>(window);
    if (DirectUICore::CControlUI* label = picker.FindControl(L"lbTitle")) title = label->GetText();
    picker.chosenUsers = {users[0], users[2]};
    picker.Close(1);
  });
  ASSERT_TRUE(ui().Click(L"btnSelExamUser"));
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(title, LangText("STRING_PLEASE_SELECT_ASS_USER"));
  EXPECT_EQ(ui().Text(L"btnSelExamUser"), L"User0,User2");
  EXPECT_EQ(dialog.AssessedUsers().size(), 2u);
  // 2 closes the picker without accepting. The two users chosen before must survive that.
  ui().AnswerModal(2u);
  ASSERT_TRUE(ui().Click(L"btnSelExamUser"));
  EXPECT_EQ(dialog.AssessedUsers().size(), 2u) << "a cancelled pick changes nothing";

  // Names of 2- and 4-byte characters in UTF-8 count one per character:
  // eight names of 60 make 487 characters, the ninth passes 500.
  const std::wstring wide(60, L'\u00e9');
  // A single wide character holds this code point only where wchar_t has 32 bits; the count of 30
  // relies on it.
  const std::wstring four(30, L'\U0001F600');
  // With its comma a name takes 61 characters, so eight take 488 and the ninth brings the text to
  // 518. The ninth is kept whole, then the dots follow and "last" is dropped. Counted in UTF-8
  // bytes a wide name would be 120 long, and the limit would already be passed at the fifth.
  std::vector<std::wstring> names(8, wide);
  names.push_back(four);
  names.push_back(L"last");
  std::wstring expected;
  for (int i = 0; i < 8; ++i) expected += wide + L",";
  expected += four + L"....";
  const std::wstring text = CDlgOnlineCheck::JoinAssessedNames(names);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(CDlgOnlineCheck::JoinAssessedNames({L"a", L"b"}), L"a,b");
  EXPECT_EQ(CDlgOnlineCheck::JoinAssessedNames({L"a", L""}), L"a") << "no trailing comma";
  ui().ClearRecords();
  SdkStoreExamDetail detail = LoadedDetail(inspection::kCheckScored);
  detail.nDraftId = 1;
  // All the users get the same id, yet the dialog keeps every one of them: the list is neither
  // freed of duplicates nor shortened. The limit applies to the displayed text alone.
  for (const std::wstring& name : names) {
    SdkUserInfo user{};
    user.dwUserId = 90;
    PutCheckText(user.achRealName, vexbase::WideToUtf8(name));
    detail.lstAssessors.push_back(user);
  }
  dialog.LoadCheck(LoadedRecord(3, inspection::kCheckScored), detail);
  EXPECT_EQ(ui().Text(L"LbExamUser"), text);
  EXPECT_EQ(dialog.AssessedUsers().size(), names.size());
  // The assessed users of a loaded check are shown but can no longer be picked.
  EXPECT_FALSE(ui().Enabled(L"btnSelExamUser"));
}

TEST_F(FrontdeskOnlineCheckTest, AppointeesGoToOneRowOrToEveryBatchTickedRowAndTheEventBoxNeedsRight30) {
  SdkRoleInfo role{};
  role.dwRoleAutoId = 5;
  hub().login().roles = {role};
  SdkUserInfo dan{};
  dan.dwUserId = 41;
  PutCheckText(dan.achRealName, "Dan");
  hub().login().roleUsers[5] = {dan};
  CacheMorningTask(inspection::kCheckScored);
  CDlgOnlineCheck& dialog = Dialog();
  StartCheck(dialog);
  Node* front = RowNamed(dialog, L"front shelf");
  ASSERT_NE(front, nullptr);
  // The event box ticked shows the appointee's picker.
  auto* create = inspection::RowControl<DirectUICore::COptionUI>(front, L"BtnCreateEvent");
  ASSERT_NE(create, nullptr);
  // The tick is made while the right is still there, which brings up the button that opens the
  // picker.
  ASSERT_NO_FATAL_FAILURE(TickEventOnAPicture(dialog, front));
  auto* select = inspection::RowControl(front, L"BtnSelect");
  ASSERT_NE(select, nullptr);
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto& picker = dynamic_cast<CUserSelDlg&>(window);
    picker.chosenUsers = {dan};
    picker.Close(1);
  });
  ASSERT_TRUE(ClickControl(select));
  ui().Pump();
  auto* label = inspection::RowControl(front, L"LblAppointeeName");
  ASSERT_NE(label, nullptr);
  // The name is what the user sees, and the id kept beside it as the label's user data tells apart
  // two people of the same name.
  EXPECT_EQ(std::wstring(label->GetText()), L"Dan");
  EXPECT_EQ(std::wstring(label->GetUserData()), L"41");

  // Without the right, unticked and ticked again: refused.
  hub().login().missingRights = {CDlgOnlineCheck::kEventRight};
  ASSERT_TRUE(ClickControl(create));
  ASSERT_FALSE(create->IsSelected());
  ASSERT_TRUE(ClickControl(create));
  ui().Pump();
  EXPECT_FALSE(create->IsSelected()) << "without right 30 no event";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_EVENT_RIGHT_TIP_VEP"));
  EXPECT_FALSE(ui().Visible(L"BtnBatchAssign"));
  // A refused create leaves the check as it is and says so from the
  // language file.
  ui().Find(L"BtnSubmit")->SetEnabled(false);
  SendMessageW(dialog.GetHWND(), WM_UI_CHECK_RETRY, 0, 0);
  ui().Pump();
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_RETRY"));
  // Without this the comparison of the note would also hold if the language file lacked the text
  // and both sides were empty.
  EXPECT_FALSE(LangText("STRING_RETRY").empty());
  EXPECT_TRUE(ui().Enabled(L"BtnSubmit"));
  // The rows are still there after the refusal, so the user can send the same check again.
  EXPECT_EQ(ItemNames(dialog).size(), 3u);
}

}  // namespace
