// The snapshot and event dialog on the fake business layer: the capture
// poll, the picture slots, the score box, the priority levels, the event
// handed over and the saving of a plain snapshot.
#include <hublet/play_wnd_info.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/app_context.h"
#include "base/stores/template_item_cache.h"
#include "inspection/records/dlg_temple_item_detail.h"
#include "video/snapshots/snap_shot_dlg_openers.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "video/tests/temple_pick_answer.h"
#include "video/snapshots/pic_mark_dlg.h"
#include "ui/lang_text.h"
#include "video/snapshots/snap_shot_dlg.h"
#include "video/snapshots/snap_shot_rules.h"
#include "video/video_play_controller.h"

namespace {

// The store of the cell. The fake's store records are filed under this number, so the dialog finds
// an assignee and a store name there.
constexpr int kStore = 12;

SdkUserInfo SnapUser(int32_t id, const char* name) {
  SdkUserInfo user{};
  user.dwUserId = id;
  vexbase::CopyToField(name, user.achRealName, sizeof(user.achRealName));
  return user;
}

// The last parameters do not carry the names of the fields they fill: `noScore` goes into
// `nValueType`, `maximum` into `fScore` and `valueType` into `nItemType`. A parent of 0 marks the
// template's own entry, as in (7, 0, 7).
EventTempleItem SnapItem(int32_t templateId, int32_t parent, int32_t id, const char* title, int32_t noScore,
                         float maximum, int32_t valueType) {
  EventTempleItem item{};
  item.nTemplateId = templateId;
  item.nParentId = parent;
  item.nId = id;
  item.nValueType = noScore;
  item.fScore = maximum;
  item.nItemType = valueType;
  vexbase::CopyToField(title, item.achTitle, sizeof(item.achTitle));
  return item;
}

// Plays one cell of store 12 on the fake. The helpers below open the dialog, deliver pictures and
// pick a type, so that a test has only its own step left to do.
class FrontdeskSnapshotDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The cache is shared by the whole process, and one of the tests stores standards for template
    // 7 in it, so it is emptied before each test.
    inspection::TemplateItemCache::Get().Clear();
    std::strcpy(hub().login().lastLogin.achUser, "dana");
    // The id goes into the upload names, which begin with `pc_900_`.
    hub().login().userInfo.dwUserId = 900;
    ASSERT_TRUE(vexbase::EnsureFolder(Folder()));
    cell_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5151));
    info_.hWnd = 0x5151;
    info_.nStoreId = kStore;
    info_.nDeviceAutoId = 31;
    info_.nChannelIndex = 2;
    // The slash is deliberate: the name of a plain snapshot contains this alias and must not turn
    // it into a folder.
    std::strcpy(info_.achAlias, "Gate/1");
    // What the fake reports as playing in the cell. Adding a picture reads it again, so a test can
    // change the store or remove the video after the dialog has opened.
    hub().qzsdk().playStates[cell_] = info_;
    GetAppContext()->nCurTab = 1;
    VideoPlayController::GetInstance()->SetSelectedWnd(cell_);
  }
  // The dialog is a single instance and goes first, while the fake it works with still stands.
  void TearDown() override {
    CSnapShotDlg::Destroy();
    FrontdeskUiTest::TearDown();
  }
  std::string Folder() { return vexbase::UserFolder("dana") + "snapshot/"; }
  // Usable only between an opening call and Destroy, because it dereferences the instance without
  // a check.
  CSnapShotDlg& Dialog() { return *CSnapShotDlg::Get(); }
  DirectUICore::CControlUI* Control(const wchar_t* name) { return Dialog().FindControl(name); }
  static void WriteJpeg(const std::wstring& path, uint32_t colour = 0xFF808080) {
    ASSERT_TRUE(vexgfx::Picture(64, 48, colour).SaveJpeg(vexbase::WideToUtf8(path)));
  }
  // An event from a snapshot of the cell whose first picture arrived.
  void OpenEventWithFirstPicture() {
    // Prepare opens the dialog and returns the path at which it expects the picture; `true` asks
    // for an event, `false` for a plain snapshot. Refresh may follow only when the file has been
    // written.
    const std::wstring path = SnapshotDialogPrepare(info_, true, L"");
    ASSERT_NE(CSnapShotDlg::Get(), nullptr);
    WriteJpeg(path);
    SnapshotDialogRefresh(path);
  }
  // One more picture through the add button, arriving at the first poll.
  void AddPicture() {
    ASSERT_TRUE(ui().Click(L"BtnAdd"));
    WriteJpeg(Dialog().CurrentPath());
    // One period is enough because the file was there before the clock moved. The assertion after
    // it makes sure that no poll is left running into the next step.
    ui().Advance(CSnapShotDlg::kCapturePeriodMs);
    ASSERT_FALSE(Dialog().CapturePolling());
  }
  // Gives one digit for each slot in order: "101" means that the first and third slots are filled
  // and the middle one is empty.
  std::string Filled() {
    std::string mask;
    for (const EventPicture& slot : Dialog().Slots()) mask += snapshot_rules::SlotFilled(slot) ? '1' : '0';
    return mask;
  }
  // The item ticked in the picker the dialog opens once the templates
  // arrived, listed under its template's own entry (added when missing);
  // the template's details answered when the picker asks on opening it.
  void ChooseEventType(const EventTempleItem& item) {
    // The index operator creates the entry when it is missing, so the picker gets an answer for
    // this template even if the test set none.
    SdkExamTemplateDetail& details = hub().qzsdk().templateDetails[item.nTemplateId];
    details.stHead.nTemplateId = item.nTemplateId;
    std::vector<EventTempleItem>& entries = hub().device().templateItems;
    // Compares parent and id together, since an id alone does not tell where an entry hangs. It
    // captures the list by reference and so sees an entry inserted after its definition.
    const auto holds = [&entries](int parent, int id) {
      return std::any_of(entries.begin(), entries.end(),
                         [&](const EventTempleItem& e) { return e.nParentId == parent && e.nId == id; });
    };
    if (!holds(0, item.nTemplateId)) {
      // Inserted at the front, so the template's own entry comes before its children.
      entries.insert(entries.begin(), SnapItem(item.nTemplateId, 0, item.nTemplateId, "Hygiene", 0, 0, 0));
    }
    // A test may choose the same item twice. The check keeps the second call from listing it
    // again.
    if (!holds(item.nParentId, item.nId)) entries.push_back(item);
    // Prepared ahead of the message below, since the picker runs as a modal window while that
    // message is handled.
    AnswerTemplePickerWithEntry(ui(), item.nId);
    ASSERT_TRUE(ui().Click(L"BtnEventChoose"));
    EXPECT_FALSE(ui().Enabled(L"BtnEventChoose")) << "until the templates arrive";
    const int modals = ui().ModalCount();
    SendMessageW(Dialog().GetHWND(), WM_UI_EVENT_TEMPLATES, 0, 0);
    ASSERT_EQ(ui().ModalCount(), modals + 1) << "the picker opened";
    ui().Pump();
  }
  // One role group with Ann (id 5), who is the store's own assignee.
  void StoreWithOneUser() {
    RoleUserEntry role{};
    // The number joins the two records: the role carries 40, and its users are filed under the
    // same 40.
    role.dwRoleAutoId = 40;
    hub().login().roles = {role};
    hub().login().roleUsers[40] = {SnapUser(5, "Ann")};
    SdkStoreInfo store{};
    store.nUserId = 5;
    hub().main().stores[kStore] = store;
  }
  // Empties the score box and types `text` into it key by key, then
  // leaves it for the description box, as the user does.
  void TypeScore(const std::wstring& text) {
    ASSERT_TRUE(ui().Click(L"EditScore"));
    // The length is read once, before the loop, because each backspace shortens the text.
    for (size_t left = ui().Text(L"EditScore").size(); left > 0; --left) ASSERT_TRUE(ui().Key(VK_BACK));
    ASSERT_TRUE(ui().Type(L"EditScore", text));
    // Leaving the box is what writes the value with two decimals, so a score typed without this
    // click would still stand as typed.
    ASSERT_TRUE(ui().Click(L"EditEventDes"));
  }

  HWND cell_ = nullptr;
  PlayWndInfo info_{};
};

TEST_F(FrontdeskSnapshotDlgTest, TheFirstPictureOfAnEventHoldsOneSlot) {
  OpenEventWithFirstPicture();
  EXPECT_TRUE(IsWindowVisible(Dialog().GetHWND()));
  EXPECT_EQ(Filled(), "100");
  const EventPicture& first = Dialog().Slots()[0];
  EXPECT_EQ(first.nDeviceId, 31);
  EXPECT_EQ(first.nChannel, 2);
  // The clock counts milliseconds and the slot keeps whole seconds.
  EXPECT_EQ(first.nCaptureTime, clock().WallTimeMs() / 1000);
  EXPECT_EQ(vexbase::Utf8ToWide(vexbase::FieldText(first.achPath)), Dialog().CurrentPath());
  EXPECT_FALSE(ui().Enabled(L"BtnDelete"));
  EXPECT_FALSE(ui().Enabled(L"BtnPre"));
  EXPECT_FALSE(ui().Enabled(L"BtnNext"));
  EXPECT_TRUE(ui().Enabled(L"BtnAdd"));
  EXPECT_EQ(ui().Text(L"title"), LangText("STRING_CREATE_EVENT") + L" - " + LangText("STRING_SNAPSHOT_EX"));
  // Opening an event also asks for the recent creators, whose answer can replace the store's own
  // assignee.
  EXPECT_TRUE(hub().Called("HubletLogin.GetRecentCreate"));
}

// The player writes the picture on a worker thread, seconds late on a
// loaded machine: the poll waits for it in time, not in a count of polls.
TEST_F(FrontdeskSnapshotDlgTest, TheCapturePollTakesACompletePictureWithinItsWaitAndFailsOnceItHasPassed) {
  const struct {
    uint64_t arrivesAtMs;  // when the complete picture is there; 0: never
  } cases[] = {{CSnapShotDlg::kCapturePeriodMs}, {200}, {1250}, {kSnapshotWaitMs - CSnapShotDlg::kCapturePeriodMs}, {0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arrivesAtMs);
    OpenEventWithFirstPicture();
    ui().ClearRecords();
    ASSERT_TRUE(ui().Click(L"BtnAdd"));
    ASSERT_FALSE(hub().qzsdk().screenShots.empty());
    // The dialog must ask the player for the same path it then polls.
    EXPECT_EQ(hub().qzsdk().screenShots.back(), vexbase::WideToUtf8(Dialog().CurrentPath()));
    EXPECT_FALSE(ui().Enabled(L"BtnAdd"));
    const std::wstring path = Dialog().CurrentPath();
    // Half a picture is there from the start: it never counts.
    std::ofstream(vexbase::WideToUtf8(path), std::ios::binary) << std::string("\xFF\xD8\xFF\xE0", 4);
    uint64_t waitedMs = 0;
    // The second condition ends the loop at twice the allowed wait if polling never stops. A
    // period is added before the comparison because the file has to lie there when the clock
    // reaches that poll.
    while (Dialog().CapturePolling() && waitedMs < 2 * kSnapshotWaitMs) {
      if (waitedMs + CSnapShotDlg::kCapturePeriodMs == c.arrivesAtMs) WriteJpeg(path);
      ui().Advance(CSnapShotDlg::kCapturePeriodMs);
      waitedMs += CSnapShotDlg::kCapturePeriodMs;
    }
    if (c.arrivesAtMs != 0) {
      EXPECT_EQ(waitedMs, c.arrivesAtMs) << "taken at the first poll that finds it";
      EXPECT_EQ(Filled(), "110");
      EXPECT_EQ(Dialog().CurrentSlot(), 1);
      EXPECT_EQ(vexbase::WideToUtf8(Control(L"SnapShot")->GetBkImage()), vexbase::WideToUtf8(path));
      EXPECT_NE(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
    } else {
      EXPECT_EQ(waitedMs, kSnapshotWaitMs);
      EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
      EXPECT_EQ(Filled(), "100") << "a failed capture fills no slot";
    }
    EXPECT_TRUE(ui().Enabled(L"BtnAdd"));
    // The next round expects slot 1 to be free, so each round gets a dialog of its own.
    CSnapShotDlg::Destroy();
  }
}

TEST_F(FrontdeskSnapshotDlgTest, AddingFromAnotherStoreOrWithoutVideoIsRefused) {
  OpenEventWithFirstPicture();
  // Changed after opening: the dialog still belongs to store 12 while the cell now plays store 99.
  hub().qzsdk().playStates[cell_].nStoreId = 99;
  ASSERT_TRUE(ui().Click(L"BtnAdd"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_STORE"));
  hub().qzsdk().playStates.clear();
  ASSERT_TRUE(ui().Click(L"BtnAdd"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
  // Both refusals come before the player is asked for a picture, so there is no file to wait for
  // and no poll to stop.
  EXPECT_FALSE(hub().Called("HubletQzSdk.GetScreenShot"));
  EXPECT_FALSE(Dialog().CapturePolling());
}

TEST_F(FrontdeskSnapshotDlgTest, SlotNavigationFollowsTheFilledSlots) {
  // Each case replays its clicks on a new dialog that already holds one picture. `filled` is the
  // mask from Filled, and `enabled` has one digit each for previous, next, delete and add.
  const struct {
    const char* name;
    std::vector<const wchar_t*> clicks;  // BtnAdd captures a picture
    int current;
    const char* filled;
    const char* enabled;  // previous, next, delete, add
  } cases[] = {
      {"one picture", {}, 0, "100", "0001"},
      {"two pictures", {L"BtnAdd"}, 1, "110", "1011"},
      {"three pictures", {L"BtnAdd", L"BtnAdd"}, 2, "111", "1110"},
      {"three, previous", {L"BtnAdd", L"BtnAdd", L"BtnPre"}, 1, "111", "1110"},
      {"three, next wraps round", {L"BtnAdd", L"BtnAdd", L"BtnNext"}, 0, "111", "1110"},
      {"two, delete the current", {L"BtnAdd", L"BtnDelete"}, 0, "100", "0001"},
      {"two, delete the first", {L"BtnAdd", L"BtnPre", L"BtnDelete"}, 1, "010", "0001"},
      {"three, delete the middle", {L"BtnAdd", L"BtnAdd", L"BtnPre", L"BtnDelete"}, 0, "101", "1011"},
      {"next on an empty slot stays", {L"BtnAdd", L"BtnNext"}, 1, "110", "1011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenEventWithFirstPicture();
    for (const wchar_t* click : c.clicks) {
      if (std::wstring(click) == L"BtnAdd") {
        // AddPicture also delivers the file. A bare click would leave the dialog polling, and the
        // slot would stay empty.
        AddPicture();
      } else {
        ASSERT_TRUE(ui().Click(click));
      }
    }
    EXPECT_EQ(Dialog().CurrentSlot(), c.current);
    EXPECT_EQ(Filled(), c.filled);
    // Four characters in braces make a string of four digits, in the order described for the
    // table.
    const std::string enabled = {ui().Enabled(L"BtnPre") ? '1' : '0', ui().Enabled(L"BtnNext") ? '1' : '0',
                                 ui().Enabled(L"BtnDelete") ? '1' : '0', ui().Enabled(L"BtnAdd") ? '1' : '0'};
    EXPECT_EQ(enabled, c.enabled);
    const std::string current = vexbase::FieldText(Dialog().Slots()[Dialog().CurrentSlot()].achPath);
    EXPECT_EQ(vexbase::WideToUtf8(Dialog().CurrentPath()), current);
    CSnapShotDlg::Destroy();
  }
}

TEST(FrontdeskSnapshotRules, TheScoreBoxKeepsOnlyScoresWithinTheItemsRange) {
  // The items stand for three ranges: a normal score below 10, a deduction from 0 down to -5, and
  // a maximum so small that neither rule checks the value.
  const EventTempleItem normal = SnapItem(1, 0, 2, "Shelf", 0, 10.0f, 1);
  const EventTempleItem deduction = SnapItem(1, 0, 3, "Floor", 0, -5.0f, 3);
  const EventTempleItem tiny = SnapItem(1, 0, 4, "Door", 0, 0.001f, 1);
  // While typing only a value out of range empties the box; once the box
  // is left its value is written with two decimals.
  const struct {
    const char* name;
    const EventTempleItem& item;
    const wchar_t* typed;
    std::optional<std::wstring> whileTyping;
    std::optional<std::wstring> left;
  } cases[] = {
      {"a first digit", normal, L"1", std::nullopt, L"1.00"},
      {"a point on the way to a fraction", normal, L"9.", std::nullopt, L"9.00"},
      {"a fraction", normal, L"9.5", std::nullopt, L"9.50"},
      {"the maximum itself", normal, L"10", L"", L""},
      {"above the maximum", normal, L"12", L"", L""},
      {"a deduction's sign", deduction, L"-", std::nullopt, L"0.00"},
      {"deduction within", deduction, L"-3", std::nullopt, L"-3.00"},
      {"deduction at its maximum", deduction, L"-5", std::nullopt, L"-5.00"},
      {"deduction zero", deduction, L"0", std::nullopt, L"0.00"},
      {"deduction positive", deduction, L"1", L"", L""},
      {"deduction beyond", deduction, L"-6", L"", L""},
      {"no checked range", tiny, L"7", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(snapshot_rules::TypedScoreText(c.item, c.typed), c.whileTyping);
    EXPECT_EQ(snapshot_rules::CheckedScoreText(c.item, c.typed), c.left);
  }
  // An empty text is not out of range, so the rule asks for no change.
  EXPECT_EQ(snapshot_rules::TypedScoreText(normal, L""), std::nullopt) << "a box emptied by backspace stays empty";
}

TEST(FrontdeskSnapshotRules, TheScoreRowAndTotalFollowTheItemsFlags) {
  // The row is hidden when the item is marked as not scored and its kind is 1; kinds 2 and 3 show
  // it all the same. The total depends on the maximum alone: 4 gives a text even without a row,
  // and 0 gives none. Only kind 3 accepts a minus sign.
  const struct {
    const char* name;
    int32_t noScore;
    float maximum;
    int32_t valueType;
    bool row;
    const wchar_t* total;
    const wchar_t* characters;
  } cases[] = {
      {"scored", 0, 8.0f, 1, true, L"8.00分", L"0123456789."},
      {"not scored", 1, 0.0f, 1, false, L"", L"0123456789."},
      {"not scored with a maximum", 1, 4.0f, 1, false, L"4.00分", L"0123456789."},
      {"scored even so", 1, 0.0f, 2, true, L"", L"0123456789."},
      {"deduction", 1, -6.0f, 3, true, L"-6.00分", L"-0123456789."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EventTempleItem item = SnapItem(1, 0, 2, "x", c.noScore, c.maximum, c.valueType);
    EXPECT_EQ(snapshot_rules::ShowsScoreRow(item), c.row);
    // The unit in the table is a single character at the end, so replacing the last character is
    // enough to put in the unit of the language in use.
    std::wstring total = c.total;
    // The points unit follows the number in the current language.
    if (!total.empty()) total.replace(total.size() - 1, 1, LangText("STRING_SCORE_POINTS"));
    EXPECT_EQ(snapshot_rules::TotalScoreText(item), total);
    EXPECT_EQ(snapshot_rules::ScoreCharacters(item), c.characters);
  }
}

TEST_F(FrontdeskSnapshotDlgTest, ThePriorityLevelsComeSortedFromTheServiceOrAsTheFourDefaults) {
  const auto level = [](int32_t priority, int32_t seconds) {
    EventLevelInfo info{};
    info.nPriority = priority;
    info.nSeconds = seconds;
    return info;
  };
  const struct {
    const char* name;
    std::vector<EventLevelInfo> levels;
    std::vector<std::wstring> entries;
  } cases[] = {
      {"none",
       {},
       {L"emergency(24h)", L"normal(3d)", L"general(7d)", L"not urgent(15d)"}},
      {"3, 1, 2 sorted",
       {level(3, 7200), level(1, 90000), level(2, 259200)},
       {L"emergency(1d1h)", L"normal(3d)", L"general(2h)"}},
      {"another number and level 4",
       {level(4, 15 * 86400 + 3600), level(7, 3600)},
       {L"not urgent(15d1h)", L""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(snapshot_rules::LevelEntries(c.levels), c.entries);
  }
  // Has to be set before opening, as the box is filled then. The second case is used because its
  // levels arrive unsorted.
  hub().device().eventLevels = cases[1].levels;
  OpenEventWithFirstPicture();
  auto* levels = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbEventLv"));
  ASSERT_NE(levels, nullptr);
  ASSERT_EQ(levels->GetCount(), 3);
  EXPECT_EQ(levels->GetItemAt(0)->GetText(), L"emergency(1d1h)");
  EXPECT_EQ(levels->GetCurSel(), 1) << "the second entry is preselected";
}

TEST_F(FrontdeskSnapshotDlgTest, TheEventTypeScoreAndDetailFollowTheChosenItem) {
  // Template 7 holds category 71, and the item below has 71 as its parent. That gives the three
  // parts of the label expected after the choice; ChooseEventType adds the item itself to the
  // list.
  hub().device().templateItems = {SnapItem(7, 0, 7, "Hygiene", 0, 0, 0), SnapItem(7, 7, 71, "Counter", 0, 0, 0)};
  const EventTempleItem item = SnapItem(7, 71, 72, "Dust", 0, 10.0f, 1);
  auto standard = std::make_unique<SdkExamItem>();
  standard->nTemplateId = 7;
  standard->nItemId = 72;
  std::strcpy(standard->achExplanation, "No dust on the counter");
  // Stored before the dialog opens, so the item's standard is at hand when the detail button is
  // clicked.
  inspection::TemplateItemCache::Get().Store(7, {*standard});
  OpenEventWithFirstPicture();
  ChooseEventType(item);
  EXPECT_TRUE(ui().Enabled(L"BtnEventChoose"));
  EXPECT_EQ(ui().Text(L"LbEventChoose"), L"Hygiene - Counter - Dust");
  EXPECT_TRUE(ui().Visible(L"btnShowDetail"));
  EXPECT_TRUE(ui().Visible(L"HLayOutScore"));
  EXPECT_EQ(ui().Text(L"LblTotalScore"), L"10.00" + LangText("STRING_SCORE_POINTS"));
  // With a maximum of 10 the allowed scores end below it, so the box is emptied as the last digit
  // is typed.
  TypeScore(L"10");
  EXPECT_EQ(ui().Text(L"EditScore"), L"") << "the maximum itself is refused";
  TypeScore(L"7");
  EXPECT_EQ(ui().Text(L"EditScore"), L"7.00");
  TypeScore(L"9.5");
  EXPECT_EQ(ui().Text(L"EditScore"), L"9.50") << "a fraction typed key by key, written with two decimals on leaving";
  std::wstring shownStandard;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    // A cast to a reference throws when another window opened, so the test cannot pass with the
    // wrong dialog.
    auto& detail = dynamic_cast<inspection::DlgTempleItemDetail&>(window);
    // The text is copied out before the window closes, because its controls are not to be used
    // afterwards.
    shownStandard = detail.FindControl(L"lbRemark")->GetText();
    window.Close(2);
  });
  ASSERT_TRUE(ui().Click(L"btnShowDetail"));
  EXPECT_EQ(shownStandard, L"No dust on the counter") << "the item detail dialog shows the item's standard";

  // A first parameter other than 0 reports a failed template request. The button has to come back
  // so that the user can ask again.
  SendMessageW(Dialog().GetHWND(), WM_UI_EVENT_TEMPLATES, 3, 0);
  ui().Pump();
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_ERR_TEMPLE_SGP"));
  EXPECT_TRUE(ui().Enabled(L"BtnEventChoose"));
}

TEST_F(FrontdeskSnapshotDlgTest, TheStoresAssigneeGivesWayToRecentCreators) {
  RoleUserEntry role{};
  role.dwRoleLevel = 1;
  role.dwRoleAutoId = 40;
  hub().login().roles = {role};
  // Two users are in the group, so the label shows that the store's assignee 6 was looked up and
  // not simply the first user taken.
  hub().login().roleUsers[40] = {SnapUser(5, "Ann"), SnapUser(6, "Bo")};
  SdkStoreInfo store{};
  store.nStoreId = kStore;
  store.nUserId = 6;
  hub().main().stores[kStore] = store;
  OpenEventWithFirstPicture();
  // The labels put four spaces after each name, the last one included, so the expected texts end
  // in spaces.
  EXPECT_EQ(ui().Text(L"LbUserName"), L"Bo    ");
  EXPECT_EQ(ui().Text(L"LbConcernName"), L"");

  SdkRecentCreateItem assignee{};
  assignee.nUserType = 1;
  assignee.nUserId = 8;
  std::strcpy(assignee.achRealName, "Cy");
  // Starts as a copy of the assignee and then changes kind, id and name. Kind 1 fills the assignee
  // label and kind 2 the follower label.
  SdkRecentCreateItem follower = assignee;
  follower.nUserType = 2;
  follower.nUserId = 9;
  std::strcpy(follower.achRealName, "Di");
  // Set only now, so the opening saw no recent creators. The refresh message makes the dialog read
  // them and replace the store's own assignee.
  hub().login().recentCreators[kStore] = {assignee, follower};
  SendMessageW(Dialog().GetHWND(), WM_UI_SNAPSHOT_REFRESH, 0, 0);
  EXPECT_EQ(ui().Text(L"LbUserName"), L"Cy    ");
  EXPECT_EQ(ui().Text(L"LbConcernName"), L"Di    ");
}

// The checks run in a fixed order: type, score, assignee. A test for a later field has to fill the
// earlier ones first, or it sees their message.
TEST_F(FrontdeskSnapshotDlgTest, EachMissingFieldRefusesTheEventAndNothingIsSent) {
  StoreWithOneUser();
  OpenEventWithFirstPicture();
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SEL_ATTRIBUTE_SGP"));
  ChooseEventType(SnapItem(7, 7, 72, "Dust", 0, 10.0f, 1));
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SEL_VALUETYPE_SGP"));
  TypeScore(L"3");
  // Takes away the assignee that came from the store. LoadPictures makes the dialog read its data
  // again, and the type and score are entered anew so that only the assignee is missing.
  hub().main().stores.clear();
  Dialog().LoadPictures();
  ChooseEventType(SnapItem(7, 7, 72, "Dust", 0, 10.0f, 1));
  TypeScore(L"3");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SEL_ASSIGN_SGP"));
  EXPECT_TRUE(IsWindowVisible(Dialog().GetHWND()));
  EXPECT_TRUE(hub().login().uploadedEvents.empty());
}

TEST_F(FrontdeskSnapshotDlgTest, ASubmittedEventCarriesItsPicturesFieldsAndIdArrays) {
  RoleUserEntry role{};
  role.dwRoleAutoId = 40;
  hub().login().roles = {role};
  std::vector<SdkUserInfo> many;
  // Ids 100 to 124 make 25 users, more than the 20 that the event's own array takes, which forces
  // the second way of sending them.
  for (int id = 100; id < 125; ++id) many.push_back(SnapUser(id, "U"));
  hub().login().roleUsers[40] = many;
  OpenEventWithFirstPicture();
  AddPicture();
  ChooseEventType(SnapItem(7, 7, 72, "Dust", 0, 10.0f, 1));
  TypeScore(L"7");
  auto* levels = dynamic_cast<DirectUICore::CComboUI*>(Control(L"CbEventLv"));
  // The first entry is chosen in place of the preselected second one, so the priority of 1 checked
  // below shows that the selection was read.
  levels->SelectItem(0, false, false);
  // The picker hands back every user of the group as assignees, and two as
  // followers.
  ui().AnswerModal([](DirectUICore::CWindowWnd& window) {
    auto& picker = dynamic_cast<CUserSelDlg&>(window);
    picker.chosenUsers = picker.roleGroups[0].users;
    picker.Close(1);
  });
  ASSERT_TRUE(ui().Click(L"BtnChoose"));
  ui().AnswerModal([](DirectUICore::CWindowWnd& window) {
    auto& picker = dynamic_cast<CUserSelDlg&>(window);
    picker.chosenUsers = {picker.roleGroups[0].users[0], picker.roleGroups[0].users[1]};
    picker.Close(1);
  });
  ASSERT_TRUE(ui().Click(L"BtnConcernChoose"));
  EXPECT_EQ(ui().Text(L"LbConcernName"), L"U    U    ");
  ASSERT_TRUE(ui().Click(L"BtnSave"));

  ASSERT_EQ(hub().login().uploadedEvents.size(), 1u);
  const FakeLogin::UploadedEvent& sent = hub().login().uploadedEvents[0];
  const SdkEventInfo& event = sent.event;
  EXPECT_EQ(event.store_id, kStore);
  EXPECT_EQ(event.event_type, CSnapShotDlg::kSourceVideo);
  EXPECT_EQ(event.template_id, 7);
  EXPECT_EQ(event.property_id, 72);
  // The item's maximum is a float of 10 and goes out as the whole number 10, next to the score of
  // 7 typed above.
  EXPECT_FLOAT_EQ(event.got_score, 7.0f);
  EXPECT_EQ(event.total_score, 10);
  EXPECT_EQ(event.priority, 1);
  EXPECT_EQ(event.offline, 0);
  // No description was typed, so the dialog sends its default text.
  EXPECT_EQ(vexbase::FieldText(event.description), "Create a new event");
  EXPECT_EQ(event.user_count, 25u);
  EXPECT_EQ(event.user_ids[0], 0) << "more than 20: the ids go in the array";
  // With 25 users the ids travel beside the event, in a list of their own, while `user_count`
  // still gives their number. The two followers fit into the event's own array.
  EXPECT_EQ(sent.users.front(), 100);
  EXPECT_EQ(sent.users.back(), 124);
  EXPECT_EQ(event.concern_count, 2u);
  EXPECT_EQ(event.concern_ids[1], 101);
  // The first picture came with the opening and the second through the add button. The third slot
  // stayed empty and is sent with device id 0.
  for (int slot = 0; slot < 2; ++slot) {
    const SdkEventPicture& picture = event.pictures[slot];
    EXPECT_EQ(picture.device_auto_id, 31);
    const std::string path = vexbase::FieldText(picture.local_path);
    EXPECT_EQ(picture.file_size, static_cast<int32_t>(std::filesystem::file_size(path)));
    // Both were taken in the same second: the second name is told apart.
    EXPECT_EQ(vexbase::FieldText(picture.upload_name), "pc_900_" +
                                                           std::to_string(static_cast<int32_t>(picture.screenshot_time)) +
                                                           (slot == 0 ? ".jpg" : "_1.jpg"));
    EXPECT_TRUE(std::filesystem::exists(path)) << "pictures of a submitted event stay";
  }
  EXPECT_EQ(event.pictures[2].device_auto_id, 0);
  EXPECT_FALSE(IsWindowVisible(Dialog().GetHWND()));
}

TEST_F(FrontdeskSnapshotDlgTest, OnlyAFailedCreationBringsTheDialogBack) {
  OpenEventWithFirstPicture();
  // Hidden by hand to stand for a dialog whose event has been handed over, as a submission hides
  // it before the outcome is known.
  ShowWindow(Dialog().GetHWND(), SW_HIDE);
  SendMessageW(Dialog().GetHWND(), WM_UI_EVENT_CREATED, 0, 0);
  EXPECT_FALSE(IsWindowVisible(Dialog().GetHWND())) << "code 0 is a success";
  SendMessageW(Dialog().GetHWND(), WM_UI_EVENT_CREATED, 1, 0);
  ui().Pump();
  EXPECT_TRUE(IsWindowVisible(Dialog().GetHWND()));
  // A search from position 0 that must find its text at 0 is a test for a prefix. The rest of the
  // note is left open, as it depends on the error.
  EXPECT_EQ(ui().Text(L"note").rfind(L"Event creation fail: ", 0), 0u) << vexbase::WideToUtf8(ui().Text(L"note"));
}

TEST_F(FrontdeskSnapshotDlgTest, AnOfflineEventSendsThePlaceholderWithTheOfflineFlag) {
  StoreWithOneUser();
  // Opens the dialog for device 44 and channel 3 without any picture, so the picture control is
  // hidden and the placeholder takes the first slot.
  SnapshotDialogForDevice(kStore, 44, 3);
  ASSERT_NE(CSnapShotDlg::Get(), nullptr);
  EXPECT_EQ(ui().Text(L"title"), LangText("STRING_CREATE_OFFLINE_EVENT"));
  EXPECT_FALSE(ui().Visible(L"SnapShot"));
  RECT rect{};
  GetWindowRect(Dialog().GetHWND(), &rect);
  EXPECT_EQ(rect.bottom - rect.top, 400);
  // An item marked as not scored, of kind 1 and with maximum 0: it shows the row without a score,
  // so the event can be saved with no score typed.
  ChooseEventType(SnapItem(7, 7, 72, "Door", 1, 0, 1));
  EXPECT_TRUE(ui().Visible(L"HLayOutNoScore"));
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ASSERT_EQ(hub().login().uploadedEvents.size(), 1u);
  const SdkEventInfo& event = hub().login().uploadedEvents[0].event;
  EXPECT_EQ(event.offline, 1);
  EXPECT_EQ(event.pictures[0].device_auto_id, 44);
  EXPECT_EQ(event.pictures[0].channel_id, 3);
  const std::string placeholder = vexbase::FieldText(event.pictures[0].local_path);
  EXPECT_NE(placeholder.find("OfflineEvent.png"), std::string::npos);
  // No user picker was opened. The id comes from the store record that StoreWithOneUser set up.
  EXPECT_EQ(event.user_ids[0], 5);
}

TEST_F(FrontdeskSnapshotDlgTest, EventsFromAnAlarmOrAHandedPictureCarryTheirSource) {
  StoreWithOneUser();
  const std::wstring picture = vexbase::Utf8ToWide(Folder() + "77.jpg");
  WriteJpeg(picture);
  // The expected values of one source. `reported` tells whether saving must also log an operation,
  // which holds for the alarm and not for the handed picture.
  const struct {
    bool alarm;
    int32_t kind;
    const char* tradeId;
    int alarmId;
    bool reported;
  } cases[] = {{true, CSnapShotDlg::kSourceHumanAlarm, "", 77, true},
               {false, CSnapShotDlg::kSourceHandedPicture, "T-9", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    hub().login().uploadedEvents.clear();
    // The calls build on each other: the dialog is opened for store, device and channel, then told
    // its source, and then shown the picture.
    SnapshotDialogOpenForPicture(kStore, 44, 1);
    if (c.alarm) {
      SdkHumanAlarmDeal deal{};
      // Has to be the `alarmId` of the first case, as it comes back in the source sent with the
      // event.
      deal.alarm_id = 77;
      deal.deal_way = 1;
      SnapshotDialogSetHumanAlarmEvent(picture, deal);
    } else {
      SnapshotDialogSetSnapshotEvent(picture, 3, "T-9");
    }
    SnapshotDialogShowPicture(picture, true);
    EXPECT_FALSE(ui().Visible(L"BtnAdd"));
    ChooseEventType(SnapItem(7, 7, 72, "Door", 1, 0, 1));
    // The fake counts calls across both rounds, so only the difference from this point belongs to
    // the current one.
    const int reportsBefore = hub().CallCount("HubletMain.ReportLogOperation");
    ASSERT_TRUE(ui().Click(L"BtnSave"));
    ASSERT_EQ(hub().login().uploadedEvents.size(), 1u);
    const FakeLogin::UploadedEvent& sent = hub().login().uploadedEvents[0];
    EXPECT_EQ(sent.event.event_type, c.kind);
    EXPECT_EQ(vexbase::FieldText(sent.event.trade_id), c.tradeId);
    EXPECT_EQ(sent.source.alarm_id, c.alarmId);
    EXPECT_EQ(sent.event.pictures[0].device_auto_id, 44);
    EXPECT_EQ(vexbase::FieldText(sent.event.pictures[0].local_path), vexbase::WideToUtf8(picture));
    EXPECT_EQ(hub().CallCount("HubletMain.ReportLogOperation") - reportsBefore, c.reported ? 1 : 0);
    EXPECT_TRUE(std::filesystem::exists(vexbase::WideToUtf8(picture))) << "the opener's picture stays";
  }
}

TEST_F(FrontdeskSnapshotDlgTest, APlainSnapshotIsSavedByRenameUnlessTheNameIsTaken) {
  SdkStoreInfo store{};
  // Another name with a slash. Together with the alias `Gate/1` it gives a file name beginning
  // `.._North-Gate_1-`, where each slash has become an underscore and the file stays in the
  // snapshot folder.
  std::strcpy(store.achStoreName, "../North");
  hub().main().stores[kStore] = store;
  const std::wstring path = SnapshotDialogPrepare(info_, false, L"");
  const std::string name = vexbase::WideToUtf8(ui().Text(L"EditFilePath"));
  EXPECT_EQ(name.find('/'), std::string::npos) << "the service's names name no folder: " << name;
  EXPECT_EQ(vexbase::WideToUtf8(path), Folder() + name + ".jpg");
  EXPECT_EQ(name.rfind(".._North-Gate_1-", 0), 0u) << name;
  EXPECT_TRUE(ui().Visible(L"HLSnapshot"));
  EXPECT_FALSE(ui().Visible(L"EventContainer"));
  WriteJpeg(path);
  SnapshotDialogRefresh(path);
  // Occupies the name tried first. The save must refuse it and leave the dialog open, so that the
  // user can enter another one.
  WriteJpeg(vexbase::Utf8ToWide(Folder() + "taken.jpg"), 0xFF102030);
  Control(L"EditFilePath")->SetText(L"taken");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_FILE_EXIST_SGP"));
  EXPECT_TRUE(IsWindowVisible(Dialog().GetHWND()));
  Control(L"EditFilePath")->SetText(L"kept");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_TRUE(std::filesystem::exists(Folder() + "kept.jpg"));
  // The capture has moved to the new name, so nothing may be left at the path it was taken to.
  EXPECT_FALSE(std::filesystem::exists(vexbase::WideToUtf8(path)));
  ASSERT_TRUE(IsWindow(GetAppContext()->hRecordSusDlg)) << "the saved-file box";
  EXPECT_EQ(ui().Text(L"suctip"), LangText("STRING_SNAP_LOOK_RGP"));
  // The record tells the two ends of a snapshot apart: "6 1" after saving, and "6 2" after
  // cancelling in the next test.
  EXPECT_EQ(hub().qzsdk().activities, std::vector<std::string>{"6 1"}) << "saved";
}

TEST_F(FrontdeskSnapshotDlgTest, CancellingDeletesOnlyTheDialogsOwnCapture) {
  const std::wstring path = SnapshotDialogPrepare(info_, false, L"");
  // Written by the test in place of the player. Without a file on disk the check for its deletion
  // would pass for nothing.
  WriteJpeg(path);
  SnapshotDialogRefresh(path);
  ASSERT_TRUE(ui().Click(L"BtnCancel"));
  EXPECT_FALSE(std::filesystem::exists(vexbase::WideToUtf8(path))) << "an unsaved capture";
  EXPECT_EQ(hub().qzsdk().activities, std::vector<std::string>{"6 2"}) << "not saved";
  EXPECT_FALSE(IsWindowVisible(Dialog().GetHWND()));

  const std::wstring stored = vexbase::Utf8ToWide(Folder() + "stored.jpg");
  WriteJpeg(stored);
  // Shows a file that was there before. The dialog did not capture it, so the same cancel button
  // that deleted the capture above must leave this one alone.
  Dialog().SetPictureSource(kStore, stored, nullptr);
  EXPECT_EQ(ui().Text(L"title"), LangText("STRING_PIC_INFO_SGP"));
  EXPECT_EQ(Control(L"SnapShot")->GetBkImage(), stored);
  ASSERT_TRUE(ui().Click(L"BtnCancel"));
  EXPECT_TRUE(std::filesystem::exists(vexbase::WideToUtf8(stored))) << "a stored picture is not the dialog's";
}

TEST_F(FrontdeskSnapshotDlgTest, MarkingShowsTheMarkedPicture) {
  OpenEventWithFirstPicture();
  const std::wstring path = Dialog().CurrentPath();
  bool marking = false;
  ui().AnswerModal([&marking](DirectUICore::CWindowWnd& window) {
    // The cast to a pointer gives null for another window, so a wrong dialog shows up as a failed
    // expectation after the click and not as an exception inside the answer.
    marking = dynamic_cast<CPicMarkDlg*>(&window) != nullptr;
    window.Close(1);
  });
  ASSERT_TRUE(ui().Click(L"BtnMark"));
  EXPECT_TRUE(marking) << "the picture marking dialog, saved";
  // The marked picture keeps its path, so the control has to go on showing the same file name
  // after the marking dialog closes.
  EXPECT_EQ(Control(L"SnapShot")->GetBkImage(), path);
}

}  // namespace
