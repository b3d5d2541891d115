// The face list page and the blacklist arrivals dialog on the fake
// business layer: the query of each range and its highlight, the rows and
// their pager, the two empty views and the web-console guide, the store
// picker, a hidden page's stale answer, the per-person arrivals, the
// arrival detail opened from a row or from a message, and the picture
// folder that the queries keep.
#include <apigate/account_records.h>
#include <apigate/message_records.h>
#include <hublet/face_list_page.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/helpers/local_date.h"
#include "recognition/faces/black_arrive_dlg.h"
#include "recognition/faces/black_list_detail_dlg.h"
#include "recognition/faces/face_list_page.h"
#include "recognition/web_console_guide.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/pictures/picture_tiles.h"

namespace {

// Builds the expected times from local calendar dates, so they agree with the dates shown on the
// page in whatever time zone the test runs. Hour 0 gives the start of a day, which the chosen
// ranges are compared with.
int64_t FaceTestSeconds(int year, int month, int day, int hour = 10) {
  LocalSystemTime t;
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  return static_cast<int64_t>(LocalTimeToUnixTime(t));
}

// The record starts zeroed, and only the id, the person and the count differ between rows. The id
// also names the picture, so "a1" gives a1.jpg. The host ends in .invalid, a domain reserved so
// that it never resolves. The fixed mark, store and camera names are the texts that the row checks
// look for.
SdkFaceListItem FaceTestArrival(const std::string& id, const std::string& user, int count) {
  SdkFaceListItem item{};
  vexbase::CopyToField(id, item.id, sizeof(item.id));
  vexbase::CopyToField(user, item.user_id, sizeof(item.user_id));
  item.store_id = 301;
  item.device_auto_id = 900;
  item.channel_id = 1;
  item.sex = 1;
  item.arrive_num = count;
  vexbase::CopyToField("2023-11-14 20:00:00", item.arrive_time, sizeof(item.arrive_time));
  vexbase::CopyToField("http://pictures.invalid/" + id + ".jpg", item.arrive_imgurl, sizeof(item.arrive_imgurl));
  vexbase::CopyToField("Shoplifter", item.mark, sizeof(item.mark));
  vexbase::CopyToField("Harbour Store", item.group_name, sizeof(item.group_name));
  vexbase::CopyToField("Door cam", item.alias, sizeof(item.alias));
  return item;
}

// The page with its store picker answered by the test.
class PickingFaceListPage : public CFaceList_AppPage {
 public:
  // The stores passed to the last PickStores call, kept also when the picker is cancelled.
  std::vector<int> offered;
  // False plays a cancelled picker: PickStores then returns false and leaves the caller's stores
  // untouched.
  bool save = true;
  // What the picker hands back when saved; empty stands for a saved choice of no store.
  std::vector<int32_t> chosen;

 protected:
  // Takes the place of the real picker, so the test goes on without a dialog waiting for input.
  // The last parameter is left alone.
  bool PickStores(const std::vector<int>& faceStores, std::vector<int32_t>* stores,
                  std::vector<int32_t>*) override {
    offered = faceStores;
    if (!save) return false;
    *stores = chosen;
    return true;
  }
};

// A window made from the page's own layout. It passes CreateControl on to the page, so that the
// layout's custom controls are built by the page, and it holds that page as a member.
class FaceListPageHost : public DirectUICore::CAppWindow {
 public:
  FaceListPageHost() : CAppWindow(CFaceList_AppPage::kLayout) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return page.CreateControl(className); }
  PickingFaceListPage page;
};

// Tests act on the page, read the query recorded by the fake hub, and then play the service with
// Answer() or a message of their own. No answer comes by itself, so the state between a query and
// its answer can be checked at leisure.
class FrontdeskFaceListPageTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Pictures are fetched by the loader thread; here it fetches nothing.
    PicLoadQueue::Get().StopLoader();
    // The queue is reached through Get() and outlives a test, so entries left by an earlier one
    // are dropped before the new downloader is set.
    PicLoadQueue::Get().Clear();
    PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
    host_ = new FaceListPageHost();
    ASSERT_TRUE(host_->Create(nullptr, L"face list", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    // Null when the name is missing or belongs to a control that is not a container; the assert
    // below then stops the setup before the page is hosted.
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"FaceListPage"));
    ASSERT_NE(root, nullptr);
    HostPage(page(), root, host_, host_->GetPaintManager());
    GetAppContext()->hMainWnd = host_->GetHWND();
  }
  void TearDown() override {
    // The detail and the arrivals dialog were opened from the page, so they go while the page and
    // its window still exist.
    if (CBlackListDetailDlg* open = CBlackListDetailDlg::Open()) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
    CBlackArriveDlg::DestroyInstance();
    ui().Pump();
    // Cleared before the window is destroyed, so the context does not keep a dead handle.
    GetAppContext()->hMainWnd = nullptr;
    UnhostPage(page(), host_->GetPaintManager());
    DestroyWindow(host_->GetHWND());
    // The loader is stopped before its downloader is taken away.
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    FrontdeskUiTest::TearDown();
  }
  // Sets the clock by the difference to its present time, in milliseconds. A target in the past,
  // as from 12 to 7 November 2023 in the range cases, gives -432000000, which the cast turns into
  // its value modulo 2 to the 64th.
  void SetNow(int64_t t) { clock().AdvanceMs(static_cast<uint64_t>(t * 1000 - clock().WallTimeMs())); }
  PickingFaceListPage& page() { return host_->page; }
  HWND Owner() const { return host_->GetHWND(); }
  // The control must exist, as in Shown(): neither tests the result of FindControl for null.
  std::wstring Text(const wchar_t* name) { return host_->FindControl(name)->GetText(); }
  bool Shown(const wchar_t* name) { return host_->FindControl(name)->IsVisible(); }
  // The assert ends only this helper. A failed click marks the test as failed, but the lines after
  // the call still run.
  void Click(const wchar_t* name) { ASSERT_TRUE(ClickControl(host_->FindControl(name))) << vexbase::WideToUtf8(name); }
  // Clears a field, types into it and presses Enter.
  void TypeAndEnter(const wchar_t* name, const std::wstring& text) {
    DirectUICore::CControlUI* field = host_->FindControl(name);
    field->SetText(L"");
    ASSERT_TRUE(TypeInto(field, text));
    ASSERT_TRUE(PressEnterIn(field));
  }
  DirectUICore::CListUI* List() { return dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listBlack")); }
  // Every row repeats the same control names, so the search has to start at the row's own item.
  DirectUICore::CControlUI* InRow(int row, const wchar_t* name) {
    return host_->GetPaintManager().FindSubControlByName(List()->GetItemAt(row), name);
  }
  // The main list answers `total` arrivals on `page` with the given rows.
  void Answer(int total, int pageNo, std::vector<SdkFaceListItem> rows, LPARAM list = 0) {
    // Plays a successful answer. With `list` 0 it fills the first cache and tells the main window;
    // any other value fills the second and tells the arrivals dialog, which must exist by then.
    FaceListPage& cached = hub().main().faceLists[list != 0 ? 1 : 0];
    cached.nTotal = total;
    cached.nPageNo = pageNo;
    // Fixes the page size that the pager checks count with: 41 arrivals make three pages, 40 make
    // two.
    cached.nPageSize = 20;
    // Taken before the move below, after which the size of `rows` can no longer be relied on.
    cached.nCount = static_cast<int>(rows.size());
    cached.entries = std::move(rows);
    // The cache must be complete by now, because SendMessageW returns only after the window has
    // handled the answer. The pump then lets posted messages through.
    SendMessageW(list ? CBlackArriveDlg::Instance()->GetHWND() : Owner(), WM_UI_FACE_LIST, 0, list);
    ui().Pump();
  }
  // Needs at least one recorded query, as back() on an empty container is undefined.
  const SdkFaceListParam& LastQuery() { return hub().main().faceQueries.back(); }

  // Created in SetUp with new; TearDown ends it through DestroyWindow and not with delete.
  FaceListPageHost* host_ = nullptr;
};

// Follows one page through three answers: a first page of three, a last page with hidden counts,
// and one that arrives while the page is hidden.
TEST_F(FrontdeskFaceListPageTest, ShowingAsksTheLastSevenDaysAndTheAnswerFillsRowsAndPager) {
  SetNow(FaceTestSeconds(2023, 11, 14, 22));
  page().OnShow();
  ASSERT_EQ(hub().main().faceQueries.size(), 1u);
  EXPECT_EQ(LastQuery().limit, 20);
  EXPECT_EQ(LastQuery().page, 1);
  // 518400 is six times 86400, so with today the range covers seven days. At 22:00 on 14 November
  // it starts at 22:00 on the 8th, while the ranges chosen by button or calendar further down
  // start at midnight.
  EXPECT_EQ(LastQuery().start_time, FaceTestSeconds(2023, 11, 14, 22) - 518400);
  EXPECT_EQ(LastQuery().days, 6);
  EXPECT_EQ(LastQuery().isvip, 4);
  EXPECT_EQ(hub().main().faceStoreTexts.back(), "") << "all face stores";
  EXPECT_EQ(page().Highlighted(), host_->FindControl(L"btnFaceListSeven"));
  EXPECT_EQ(page().Highlighted()->GetBkImage(), L"file='Human_Alarm/BTN_SELECTDATE.png'");
  EXPECT_EQ(Text(L"btnFaceTimeCustom"), L"2023-11-08 to 2023-11-14");
  // The query has gone out but no answer has been given, so filters and pager are still locked.
  // This keeps a second query from being started by a click.
  EXPECT_FALSE(host_->FindControl(L"btnFaceListOne")->IsEnabled()) << "filters wait for the answer";
  EXPECT_FALSE(host_->FindControl(L"btnBlackNext")->IsEnabled());

  // The total drives the pager and the rows fill the list, independently of each other: 41 needs
  // 20 + 20 + 1, so three pages, though only two rows are sent.
  Answer(41, 1, {FaceTestArrival("a1", "501", 3), FaceTestArrival("a2", "502", 1)});
  ASSERT_EQ(List()->GetCount(), 2);
  EXPECT_TRUE(Shown(L"vtBlackList"));
  EXPECT_TRUE(Shown(L"vtHaveBlack"));
  EXPECT_FALSE(Shown(L"htNoneBlackSet"));
  EXPECT_EQ(Text(L"lbBlackTotalPage"), L"3") << "41 arrivals";
  EXPECT_EQ(Text(L"edBlackNum"), L"1");
  EXPECT_FALSE(host_->FindControl(L"btnBlackPre")->IsEnabled());
  EXPECT_TRUE(host_->FindControl(L"btnBlackNext")->IsEnabled());
  EXPECT_TRUE(host_->FindControl(L"btnFaceListOne")->IsEnabled());
  EXPECT_EQ(InRow(0, L"lbSex")->GetText(), LangText("STRING_SEX_MAN"));
  EXPECT_EQ(InRow(0, L"lbPassports")->GetText(), L"Shoplifter");
  EXPECT_EQ(InRow(0, L"btnBlackCount")->GetText(), LangFormat("STRING_COUNT_FORMAT_FL", 3));
  // The two buttons of a row carry different ids: the count holds the person's, to list that
  // person's arrivals, and the video button holds the arrival's own.
  EXPECT_EQ(InRow(0, L"btnBlackCount")->GetUserData(), L"501");
  EXPECT_EQ(InRow(1, L"LbStoreName")->GetToolTip(), L"Harbour Store");
  EXPECT_EQ(InRow(1, L"btnLookVideo")->GetUserData(), L"a2");
  auto* tile = dynamic_cast<CBlackPicUI*>(InRow(0, L"blackPic"));
  ASSERT_NE(tile, nullptr);
  // The local file is named after the arrival id and not after the address, so the tile of "a1"
  // looks for black_a1.jpg.
  EXPECT_EQ(tile->GetLocalPath(), hub().config().GetBlackPicPath() + "black_a1.jpg");
  EXPECT_EQ(tile->GetUrl(), "http://pictures.invalid/a1.jpg");

  // Counts hidden by the service's privacy setting; 40 arrivals make 2 pages.
  hub().Script("HubletMain.GetFacePrivacySetting", 1);
  // 40 divides evenly by 20, which checks that no empty third page is counted.
  Answer(40, 2, {FaceTestArrival("a3", "503", 2)});
  ASSERT_EQ(List()->GetCount(), 1) << "the rows of the earlier answer went";
  EXPECT_EQ(InRow(0, L"btnBlackCount")->GetText(), L"--");
  EXPECT_EQ(Text(L"lbBlackTotalPage"), L"2");
  EXPECT_FALSE(host_->FindControl(L"btnBlackNext")->IsEnabled()) << "the last page";

  // A hidden page leaves an answer alone.
  host_->FindControl(L"FaceListPage")->SetVisible(false);
  // The cache now holds two rows, but the list must keep the one it had.
  Answer(5, 1, {FaceTestArrival("b1", "601", 1), FaceTestArrival("b2", "602", 1)});
  EXPECT_EQ(List()->GetCount(), 1);
}

// The highlight follows the range that results and not the button clicked. Where two buttons give
// the same range, the first match wins, so a click on one may light another.
TEST_F(FrontdeskFaceListPageTest, EachQuickRangeAsksItsDaysAndTheFirstMatchingButtonIsHighlighted) {
  struct Case {
    const char* what;
    int year, month, day;  // today
    const wchar_t* button;
    // First day of the expected range. Its year is not listed but derived in the loop.
    int firstMonth, firstDay;
    // Days from the first to the last, so a single day is 0 and a full week is 6.
    int days;
    const wchar_t* highlighted;
  };
  // Counted by hand: 1 December to 10 February is 31 + 31 + 9 = 71 days, and 1 November to 10
  // January is 30 + 31 + 9 = 70. Last month ends with its own last day and not today, so December
  // gives 30.
  const Case cases[] = {
      {"a Sunday's week is today alone", 2023, 11, 12, L"btnFaceListWeek", 11, 12, 0, L"btnFaceListOne"},
      {"the 7th's month is the last seven days", 2023, 11, 7, L"btnFaceListMonth", 11, 1, 6, L"btnFaceListSeven"},
      {"this week from Sunday", 2023, 11, 15, L"btnFaceListWeek", 11, 12, 3, L"btnFaceListWeek"},
      {"February's three months start in December", 2024, 2, 10, L"btnFaceListThrMonth", 12, 1, 71,
       L"btnFaceListThrMonth"},
      {"January's last month is December", 2024, 1, 10, L"btnFaceListPreMonth", 12, 1, 30, L"btnFaceListPreMonth"},
      {"January's three months start in November", 2024, 1, 10, L"btnFaceListThrMonth", 11, 1, 70,
       L"btnFaceListThrMonth"},
  };
  // Each case's button is another than the one the case before
  // highlighted: a highlighted button takes no click.
  page().OnShow();
  // Even an empty answer is needed here, because the filter buttons stay disabled until one
  // arrives.
  Answer(0, 1, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetNow(FaceTestSeconds(c.year, c.month, c.day, 15));
    Click(c.button);
    Answer(0, 1, {});
    // A first month later than today's can only lie in the year before: 12 is greater than 2, so
    // February 2024 leads back to December 2023.
    const int firstYear = c.firstMonth > c.month ? c.year - 1 : c.year;
    EXPECT_EQ(LastQuery().start_time, FaceTestSeconds(firstYear, c.firstMonth, c.firstDay, 0));
    EXPECT_EQ(LastQuery().days, c.days);
    EXPECT_EQ(page().Highlighted(), host_->FindControl(c.highlighted));
    EXPECT_FALSE(page().Highlighted()->IsMouseEnabled());
  }
  // A custom range equal to "nearly 7 days" highlights it; another none.
  SetNow(FaceTestSeconds(2023, 11, 14, 15));
  auto* calendar = dynamic_cast<DirectUICore::CCalendarExUI*>(host_->FindControl(L"btnFaceTimeCustom"));
  ASSERT_NE(calendar, nullptr);
  // 8 to 14 November is six days apart and ends today, the same range as the quick button's,
  // although it came from the calendar.
  ASSERT_TRUE(ui().PickDateRange(*calendar, {2023, 11, 8}, {2023, 11, 14}));
  EXPECT_EQ(LastQuery().days, 6);
  EXPECT_EQ(page().Highlighted(), host_->FindControl(L"btnFaceListSeven"));
  Answer(0, 1, {});
  // Crosses the end of a month: two days to the 30th and five more make 7. No quick range fits, so
  // the highlight goes and the earlier button takes clicks again.
  ASSERT_TRUE(ui().PickDateRange(*calendar, {2023, 9, 28}, {2023, 10, 5}));
  EXPECT_EQ(LastQuery().start_time, FaceTestSeconds(2023, 9, 28, 0));
  EXPECT_EQ(LastQuery().days, 7);
  EXPECT_EQ(page().Highlighted(), nullptr);
  EXPECT_TRUE(host_->FindControl(L"btnFaceListSeven")->IsMouseEnabled());
  EXPECT_EQ(Text(L"btnFaceTimeCustom"), L"2023-09-28 to 2023-10-05");
}

// Each query is answered before the next step, since the pager is disabled while one is open. The
// answers repeat the total of 41 and give the page just asked for, so the pager always works from
// three pages.
TEST_F(FrontdeskFaceListPageTest, ThePagerAsksTheChosenPageAndAnEmptyBoxAsksPageOne) {
  SetNow(FaceTestSeconds(2023, 11, 14, 15));
  page().OnShow();
  Answer(41, 1, {FaceTestArrival("a1", "501", 1)});
  Click(L"btnBlackNext");
  EXPECT_EQ(LastQuery().page, 2);
  Answer(41, 2, {FaceTestArrival("a1", "501", 1)});
  Click(L"btnBlackEnd");
  EXPECT_EQ(LastQuery().page, 3);
  Answer(41, 3, {FaceTestArrival("a1", "501", 1)});
  // Page 7 does not exist; the query asks for page 3, the last one.
  TypeAndEnter(L"edBlackNum", L"7");
  EXPECT_EQ(LastQuery().page, 3) << "limited to the last page";
  Answer(41, 3, {FaceTestArrival("a1", "501", 1)});
  Click(L"btnBlackBegin");
  EXPECT_EQ(LastQuery().page, 1);
  Answer(41, 1, {FaceTestArrival("a1", "501", 1)});
  // SetText alone sends no query, so Query() is called directly to read the empty box.
  host_->FindControl(L"edBlackNum")->SetText(L"");
  page().Query();
  EXPECT_EQ(LastQuery().page, 1) << "an empty page box";
}

TEST_F(FrontdeskFaceListPageTest, AFailedAnswerLeadsToNoDataOrToTheGuideWhoseConsoleAddressIsEncoded) {
  SetNow(FaceTestSeconds(2023, 11, 14, 15));
  page().OnShow();
  // A search without rows does not decide the view yet. The page first asks whether there are
  // blacklisted persons, with mode 0 and an empty user id, and keeps its filters locked until that
  // is known.
  SendMessageW(Owner(), WM_UI_FACE_LIST, kFaceListNoArrival, 0);
  ASSERT_EQ(hub().main().faceUserChecks.size(), 1u) << "is there a blacklist at all?";
  EXPECT_EQ(hub().main().faceUserChecks[0].mode, 0);
  EXPECT_EQ(hub().main().faceUserChecks[0].user_id[0], '\0');
  EXPECT_FALSE(host_->FindControl(L"btnFaceListOne")->IsEnabled()) << "until the check answers";
  // Two persons on the blacklist mean that it is set up and merely had no arrival, so the plain
  // empty view comes up and not the guide. The record is passed by address, which holds because
  // SendMessageW returns before it goes out of scope.
  SdkFaceUserInfo some{};
  some.count = 2;
  SendMessageW(Owner(), WM_UI_FACE_USER, 0, reinterpret_cast<LPARAM>(&some));
  EXPECT_TRUE(Shown(L"vtBlackList"));
  EXPECT_TRUE(Shown(L"htNoneBlack"));
  EXPECT_FALSE(Shown(L"vtHaveBlack"));
  EXPECT_FALSE(Shown(L"htNoneBlackSet"));
  EXPECT_TRUE(host_->FindControl(L"btnFaceListOne")->IsEnabled());

  // A picture answer of a tip meanwhile changes nothing.
  SdkFaceUserInfo none{};
  // A count of 0 would lead to the guide if the page were waiting for a check. Its own check is
  // already answered, so the message is ignored.
  SendMessageW(Owner(), WM_UI_FACE_USER, 0, reinterpret_cast<LPARAM>(&none));
  EXPECT_TRUE(Shown(L"htNoneBlack"));

  // A new query that fails opens a new check, and this time the same empty record counts.
  page().Query();
  SendMessageW(Owner(), WM_UI_FACE_LIST, 1, 0);
  SendMessageW(Owner(), WM_UI_FACE_USER, 0, reinterpret_cast<LPARAM>(&none));
  EXPECT_FALSE(Shown(L"vtBlackList"));
  EXPECT_TRUE(Shown(L"htNoneBlackSet")) << "no blacklist: the set-up guide";

  // Characters with a meaning of their own in a query string: the space becomes +, while &, + and
  // @ become %26, %2B and %40. Left as they are, the & would cut the token short.
  std::strcpy(hub().login().loginResult.achToken, "tok en&1");
  std::strcpy(hub().login().lastLogin.achUser, "dana+b@shop");
  const std::string settings = DataFolder() + "service.ini";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the address is read from it.
  std::ofstream(settings) << "[client]\nportal_host=https://portal.example.test/\n";
  // The variable belongs to the whole process, so it is unset again below, where the address must
  // then come out empty.
  setenv("VEXOR_SERVICE_INI", settings.c_str(), 1);
  // The scheme and the closing slash of portal_host are gone from the result; the launch below
  // puts the scheme back in front.
  EXPECT_EQ(BlacklistConsoleAddress(),
            "portal.example.test/#/Customer/StoreRecord?token=tok+en%261&username=dana%2Bb%40shop");
  Click(L"btnBlackSet");
  const std::string wanted =
      "launch xdg-open https://portal.example.test/#/Customer/StoreRecord?token=tok+en%261&username=dana%2Bb%40shop";
  // Polled, as the launch may be recorded some time after the click has returned.
  EXPECT_TRUE(vextest::WaitUntil([&] {
    for (const std::string& call : shell().Calls()) {
      if (call == wanted) return true;
    }
    return false;
  })) << ::testing::PrintToString(shell().Calls());
  unsetenv("VEXOR_SERVICE_INI");
  EXPECT_EQ(BlacklistConsoleAddress(), "") << "no host, no token sent";
}

// What the empty view says after a search without rows, by how the search
// and the blacklist check went.
TEST_F(FrontdeskFaceListPageTest, TheEmptyViewTellsWhichOfTheSearchAndTheCheckFailed) {
  struct Case {
    const char* what;
    // The wParam of the list answer: 0 would be success, and of the other values only
    // kFaceListNoArrival means that the search itself worked.
    WPARAM search;
    // The wParam of the check's answer, 0 when it succeeded.
    WPARAM check;
    // Persons on the blacklist; it counts only when the check succeeded.
    int32_t persons;
    bool guide;
    // Null where the guide is shown, as there is no tip text to compare then.
    const char* tip;
  };
  // The check decides first: if it succeeds with no persons, the guide shows however the search
  // ended. Otherwise the "no arrival" text needs both a search that ended with kFaceListNoArrival
  // and a check that succeeded, and all other pairs give the error text.
  const Case cases[] = {
      {"no arrival in the range", kFaceListNoArrival, 0, 2, false, "STRING_NONE_BLACK_ARRIVE_FL"},
      {"the search unsent", 1, 0, 2, false, "STRING_ERR_RSP"},
      {"the search's answer unreadable", 2, 0, 2, false, "STRING_ERR_RSP"},
      {"the service refused the search", 27, 0, 2, false, "STRING_ERR_RSP"},
      {"the check failed", kFaceListNoArrival, 1, 0, false, "STRING_ERR_RSP"},
      {"no blacklist, the search failed", 1, 0, 0, true, nullptr},
      {"no blacklist", kFaceListNoArrival, 0, 0, true, nullptr},
  };
  SetNow(FaceTestSeconds(2023, 11, 14, 15));
  page().OnShow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opens a new search for each case; without it the check's answer would be ignored, as no
    // check would be pending.
    page().Query();
    SendMessageW(Owner(), WM_UI_FACE_LIST, c.search, 0);
    SdkFaceUserInfo info{};
    info.count = c.persons;
    SendMessageW(Owner(), WM_UI_FACE_USER, c.check, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(Shown(L"htNoneBlackSet"), c.guide);
    EXPECT_EQ(Shown(L"htNoneBlack"), !c.guide);
    if (c.tip) {
      EXPECT_EQ(host_->FindControl(L"lbNoneBlackTip")->GetText(), LangText(c.tip));
    }
  }
}

// Plays the store button's answers in turn: a failure, a saved choice, a cancelled picker and a
// saved choice of nothing.
TEST_F(FrontdeskFaceListPageTest, TheStorePickerOffersTheFaceStoresAndItsChoiceIsQueried) {
  SetNow(FaceTestSeconds(2023, 11, 14, 15));
  page().OnShow();
  // Unlocks the filters, the store button among them, after the query made on showing.
  Answer(1, 1, {FaceTestArrival("a1", "501", 1)});
  Click(L"btnFaceListStores");
  EXPECT_TRUE(hub().Called("HubletMain.GetFaceStore"));
  SendMessageW(Owner(), WM_UI_FACE_STORES, 3, 0);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NONE_FACESTORE_FL"));
  // Counted here so that the checks below see only the queries caused by the picker.
  const size_t asked = hub().main().faceQueries.size();

  page().chosen = {12};
  // The stores arrive as text in which each number is followed by a comma; "12,40," must give two
  // stores and no empty third.
  SendMessageW(Owner(), WM_UI_FACE_STORES, 0, reinterpret_cast<LPARAM>("12,40,"));
  EXPECT_EQ(page().offered, (std::vector<int>{12, 40}));
  EXPECT_EQ(Text(L"lbFaceListStores"), LangFormat("STRING_HUMAN_SEL_STORE_AE", 1));
  ASSERT_EQ(hub().main().faceQueries.size(), asked + 1);
  // One more query, limited to the chosen store and without a trailing comma.
  EXPECT_EQ(hub().main().faceStoreTexts.back(), "12");

  page().save = false;
  SendMessageW(Owner(), WM_UI_FACE_STORES, 0, reinterpret_cast<LPARAM>("12,40,"));
  EXPECT_EQ(hub().main().faceQueries.size(), asked + 1) << "a cancelled picker changes nothing";
  page().save = true;
  // Saved with nothing chosen, unlike the cancelled case above: the label is emptied and a new
  // query goes out for all face stores.
  page().chosen = {};
  SendMessageW(Owner(), WM_UI_FACE_STORES, 0, reinterpret_cast<LPARAM>("12,40,"));
  EXPECT_EQ(Text(L"lbFaceListStores"), L"");
  EXPECT_EQ(hub().main().faceStoreTexts.back(), "") << "no store chosen: every face store";
}

TEST_F(FrontdeskFaceListPageTest, QueriesKeepThePictureFolder) {
  const std::string folder = hub().config().GetBlackPicPath();
  std::filesystem::create_directories(folder);
  // Three differently named files: a row's picture, one named after a message id and one with the
  // blacktip_ prefix. All must survive the query made on showing and the one made directly.
  for (const char* name : {"black_a1.jpg", "bl-7.jpg", "blacktip_bl-7.jpg"}) std::ofstream(folder + name) << "jpeg";
  SetNow(FaceTestSeconds(2023, 11, 14, 15));
  page().OnShow();
  page().Query();
  for (const char* name : {"black_a1.jpg", "bl-7.jpg", "blacktip_bl-7.jpg"})
    EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
}

// The dialog is filled by the same kind of query and answer as the page, but with its own cache
// and window, hence the last argument 1 to Answer().
TEST_F(FrontdeskFaceListPageTest, TheArrivalCountOpensThePersonsArrivalsPageByPage) {
  SetNow(FaceTestSeconds(2023, 11, 14, 15));
  page().OnShow();
  Answer(2, 1, {FaceTestArrival("a1", "501", 21), FaceTestArrival("a2", "502", 3)});
  ASSERT_TRUE(ClickControl(InRow(0, L"btnBlackCount")));
  ui().Pump();
  CBlackArriveDlg* dialog = CBlackArriveDlg::Instance();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(::IsWindowVisible(dialog->GetHWND())) << "shown with the answer";
  EXPECT_EQ(GetAppContext()->hBlackArriveDlg, dialog->GetHWND());
  // No start and no days: the person's arrivals are asked for without a time range.
  EXPECT_EQ(LastQuery().start_time, 0);
  EXPECT_EQ(LastQuery().days, 0);
  EXPECT_EQ(LastQuery().page, 1);
  EXPECT_EQ(vexbase::FieldText(LastQuery().user_id, sizeof(LastQuery().user_id)), "501");
  // The recorded store text differs from the empty one that the main list sends for all face
  // stores.
  EXPECT_EQ(hub().main().faceStoreTexts.back(), "<null>");

  std::vector<SdkFaceListItem> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(FaceTestArrival("p" + std::to_string(i), "501", 21));
  // A full page of 20 with a total of 21, so the one arrival left over makes a second page.
  Answer(21, 1, rows, 1);
  EXPECT_TRUE(::IsWindowVisible(dialog->GetHWND()));
  auto* list = dynamic_cast<DirectUICore::CListUI*>(dialog->FindControl(L"listBlack"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 20);
  EXPECT_EQ(dialog->FindControl(L"lbBlackTotalPage")->GetText(), L"2") << "21 arrivals";
  ASSERT_TRUE(ClickControl(dialog->FindControl(L"btnBlackNext")));
  ui().Pump();
  EXPECT_EQ(LastQuery().page, 2);
  // Turning the page must keep the person, or the second page would mix in others.
  EXPECT_EQ(vexbase::FieldText(LastQuery().user_id, sizeof(LastQuery().user_id)), "501");

  // Closing hides; the next person's arrivals come in the same window.
  ASSERT_TRUE(ClickControl(dialog->FindControl(L"BtnClose")));
  EXPECT_FALSE(::IsWindowVisible(dialog->GetHWND()));
  ASSERT_TRUE(ClickControl(InRow(1, L"btnBlackCount")));
  // The same object serves the next person, so the query has to be replaced and not only the rows.
  EXPECT_EQ(CBlackArriveDlg::Instance(), dialog);
  EXPECT_EQ(vexbase::FieldText(dialog->Query().user_id, sizeof(dialog->Query().user_id)), "502");
  // One row follows twenty, which shows that the earlier person's rows are cleared, and a total of
  // 3 brings the pager back to one page.
  Answer(3, 1, {FaceTestArrival("q1", "502", 3)}, 1);
  EXPECT_TRUE(::IsWindowVisible(dialog->GetHWND()));
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(dialog->FindControl(L"lbBlackTotalPage")->GetText(), L"1");

  // A row of the dialog opens that arrival's detail.
  ASSERT_TRUE(ClickControl(dialog->GetPaintManager().FindSubControlByName(list->GetItemAt(0), L"btnLookVideo")));
  ui().Pump();
  ASSERT_NE(CBlackListDetailDlg::Open(), nullptr);
  EXPECT_EQ(vexbase::FieldText(CBlackListDetailDlg::Open()->Arrival().id, 32), "q1");
}

// Two ways lead to the detail, a row of the list and a stored message, and at most one detail
// stays open. The second way has to build the arrival from the message's fields.
TEST_F(FrontdeskFaceListPageTest, ARowOrAMessageOpensOneArrivalDetail) {
  SetNow(FaceTestSeconds(2023, 11, 14, 22));
  page().OnShow();
  Answer(2, 1, {FaceTestArrival("a1", "501", 3), FaceTestArrival("a2", "502", 1)});
  ASSERT_TRUE(ClickControl(InRow(1, L"btnLookVideo")));
  ui().Pump();
  CBlackListDetailDlg* first = CBlackListDetailDlg::Open();
  ASSERT_NE(first, nullptr);
  // The handle is kept because IsWindow can still be asked about it once the dialog is gone, when
  // `first` must no longer be used.
  const HWND firstWindow = first->GetHWND();
  EXPECT_EQ(vexbase::FieldText(first->Arrival().id, 32), "a2");

  SdkMsgInfo message{};
  // The local id is what the open message passes as its wParam; the message_id below is another
  // value and becomes the arrival's id in the detail.
  message.local_id = 77;
  message.category = MSG_CATEGORY_BLACK_LIST;
  vexbase::CopyToField("bl-77", message.message_id, sizeof(message.message_id));
  vexbase::CopyToField("2023-11-14 21:30:00", message.time, sizeof(message.time));
  message.store_id = 301;
  message.device_auto_id = 900;
  message.channel_id = 1;
  vexbase::CopyToField("North Store", message.group_name, sizeof(message.group_name));
  vexbase::CopyToField("Till cam", message.alias, sizeof(message.alias));
  const int32_t user = 702;
  const int32_t count = 4;
  // The person, the count and the mark sit at fixed offsets in a byte area. memcpy writes the
  // integers there without asking for an aligned address.
  std::memcpy(message.category_area + kMsgAreaUserId, &user, sizeof(user));
  std::memcpy(message.category_area + kMsgAreaArriveNum, &count, sizeof(count));
  std::strcpy(reinterpret_cast<char*>(message.category_area + kMsgAreaMark), "Banned");
  hub().main().msgCache.push_back(message);
  // No message has the local id 78, so the detail that is open must stay as it is.
  SendMessageW(Owner(), WM_UI_FACE_OPEN, 78, 0);
  EXPECT_EQ(CBlackListDetailDlg::Open(), first) << "no such message";
  SendMessageW(Owner(), WM_UI_FACE_OPEN, 77, 0);
  ui().Pump();
  CBlackListDetailDlg* second = CBlackListDetailDlg::Open();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(::IsWindow(firstWindow)) << "the first detail closed";
  const SdkFaceListItem& item = second->Arrival();
  EXPECT_EQ(vexbase::FieldText(item.id, 32), "bl-77");
  // The message stores the person as the integer 702, while an arrival keeps it as text.
  EXPECT_EQ(vexbase::FieldText(item.user_id, 32), "702");
  EXPECT_EQ(item.arrive_num, 4);
  // The message sets no such field; the value matches the isvip that the page's own queries use.
  EXPECT_EQ(item.isvip, 4);
  EXPECT_EQ(ui().Text(L"lbMark"), L"Banned");
  EXPECT_EQ(ui().Text(L"lbStore"), L"North Store");
  EXPECT_EQ(ui().Text(L"lbArriveTime"), L"2023-11-14 21:30:00");
}

// The other tests host the page from its own layout. Here the window offers only an empty
// container, so the page must create its controls inside it and hook itself up to the window's
// messages.
TEST_F(FrontdeskFaceListPageTest, TheEntryBuildsAndHostsThePage) {
  auto* host = new DirectUICore::CAppWindow(L"<Window size=\"1400,900\"><VerticalLayout name=\"AppPlace\"/></Window>");
  ASSERT_TRUE(host->Create(nullptr, L"app centre", WS_POPUP, 0, 0, 0, 1400, 900));
  host->ShowWindow(true);
  ui().Pump();
  auto* place = dynamic_cast<DirectUICore::CContainerUI*>(host->FindControl(L"AppPlace"));
  ASSERT_NE(place, nullptr);
  std::unique_ptr<CFaceList_AppPage> entry(CreateFaceListPage(place, host, host->GetPaintManager()));
  ASSERT_NE(entry, nullptr);
  entry->OnShow();
  // Filled by hand, since Answer() would send to the fixture's window and not to this one.
  hub().main().faceLists[0].nTotal = 1;
  hub().main().faceLists[0].nPageNo = 1;
  hub().main().faceLists[0].entries = {FaceTestArrival("e1", "801", 1)};
  // Handled before the call returns, so the row can be checked without a pump.
  SendMessageW(host->GetHWND(), WM_UI_FACE_LIST, 0, 0);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(host->GetPaintManager().FindSubControlByName(place, L"listBlack"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 1) << "the message map is hosted";
  EXPECT_NE(dynamic_cast<CBlackPicUI*>(host->GetPaintManager().FindSubControlByName(list->GetItemAt(0), L"blackPic")),
            nullptr);
  // The page is taken off the window's paint manager first, then deleted, and the window goes
  // last; in another order one would be left holding on to the other after its end.
  UnhostPage(*entry, host->GetPaintManager());
  entry.reset();
  DestroyWindow(host->GetHWND());
}

}  // namespace
