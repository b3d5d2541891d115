// The licence-plate page on the fake business layer: the statistics tab's
// event host, the recognition tab's reset and plate-place chain, the
// quick-date ranges and their highlight, the query with its lane filter,
// paging, the empty state, failures, and the row and merge actions.
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/helpers/local_date.h"
#include "recognition/plates/car_license_page.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "video/snapshots/event_dlg.h"

namespace {

// Drives the licence-plate page by clicks, typing and window messages, with a clock the tests
// advance by hand. An answer has two halves: a test first puts data into the fake behind hub(),
// then sends the matching WM_UI_CAR_ message, whose wParam is 0 for success. Opening the
// recognition tab needs the car parks first, then the tags, and only then is the first list query
// sent; a sent query holds the filters back until its answer comes. The page's pop-up windows and
// tips are replaced by overrides that log a line in `opened` or `tips`, and the tests check those
// logs together with the calls and queries the fake kept.
int64_t PlatePageSeconds(int year, int month, int day, int hour = 10, int minute = 30) {
  LocalSystemTime t;
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  return static_cast<int64_t>(LocalTimeToUnixTime(t));
}

// The page with the windows it opens recorded instead of shown.
class RecordingPlatePage : public CCarLicense_AppPage {
 public:
  // One line for each window the page would have opened, in call order, so a test can check both
  // which action ran and which record it was given.
  std::vector<std::string> opened;
  std::vector<std::string> tips;
  // What the tag dialog returns. With 1 the page asks for its list again.
  int tagAnswer = 2;
  // Handed back through tagsChanged; the row action test sets it to 1 to have the tag combo
  // refilled.
  int tagChange = 0;
  // The next answer of the place chooser: a store id first, then one-based positions of spaces.
  // Left empty, the chooser reports that nothing was chosen. {12, 2} means store 12 with the
  // second space, and {12} means store 12 with no space.
  std::vector<int32_t> placesAnswer;

 protected:
  bool ChoosePlatePlaces(std::vector<int32_t>* stores, std::vector<int32_t>* cameras,
                         std::vector<int32_t>* spaces) override {
    // The sizes are logged before the vectors are overwritten, so the line shows the selection the
    // page passed in. The stores vector carries a leading mark, so two stores are logged as 3.
    opened.push_back("places " + std::to_string(stores->size()) + " " + std::to_string(cameras->size()) + " " +
                     std::to_string(spaces->size()));
    // This also guards the element access and the begin() + 1 below, which need at least one
    // entry.
    if (placesAnswer.empty()) return false;
    *stores = {kPlacesMark, placesAnswer[0]};
    *cameras = {};
    *spaces = {placesAnswer.begin() + 1, placesAnswer.end()};
    return true;
  }
  void OpenArrivals(const SdkCheliuRecordInfo& record) override {
    opened.push_back("arrivals " + vexbase::FieldText(record.id));
  }
  int OpenPlateTags(const SdkCheliuRecordInfo& record, int* tagsChanged) override {
    opened.push_back("tags " + vexbase::FieldText(record.id));
    *tagsChanged = tagChange;
    return tagAnswer;
  }
  void OpenDetail(const SdkCheliuRecordInfo& record) override {
    opened.push_back("detail " + vexbase::FieldText(record.id));
  }
  void OpenMerge(int interval) override { opened.push_back("merge " + std::to_string(interval)); }
  // Keeps the text key and not the translated text, so the expectations do not depend on the
  // language.
  void ShowTip(const char* key) override { tips.push_back(key); }
};

// The page supplies the custom controls of its own layout, so the host passes CreateControl on to
// it. The page is a member and therefore is not yet constructed while the base constructor runs;
// controls may be created only from Create() on.
class PlatePageHost : public DirectUICore::CAppWindow {
 public:
  PlatePageHost() : CAppWindow(CCarLicense_AppPage::kLayout) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return page.CreateControl(className); }
  RecordingPlatePage page;
};

SdkCheliuDeviceInfo PlateCamera(int store, const char* id) {
  SdkCheliuDeviceInfo camera{};
  camera.store_id = store;
  vexbase::CopyToField(id, camera.cardevice_id, sizeof(camera.cardevice_id));
  vexbase::CopyToField("Gate", camera.alias, sizeof(camera.alias));
  return camera;
}

// The sort number becomes the lane suffix in the list query, padded to two digits: camera CAM2
// with sort 3 is asked for as CAM2_03.
SdkCheliuParkingInfo PlateSpace(const char* camera, int sort) {
  SdkCheliuParkingInfo space{};
  vexbase::CopyToField(camera, space.cardevice_id, sizeof(space.cardevice_id));
  space.sort = sort;
  return space;
}

// The same structure serves two purposes. With an empty record id it is a tag of the company, and
// with a record id it binds that tag to one pass.
SdkCheliuTagInfo PlateTag(const char* record, int id, const char* name) {
  SdkCheliuTagInfo tag{};
  vexbase::CopyToField(record, tag.id, sizeof(tag.id));
  tag.tag_id = id;
  vexbase::CopyToField(name, tag.tag_name, sizeof(tag.tag_name));
  return tag;
}

// The number n shows up in several fields so that a row can be recognised: n = 2 gives id R2,
// plate A1002 and 2 arrivals.
SdkCheliuRecordInfo PlateRecord(int n) {
  SdkCheliuRecordInfo record{};
  vexbase::CopyToField("R" + std::to_string(n), record.id, sizeof(record.id));
  record.store_id = 11;
  vexbase::CopyToField("A" + std::to_string(1000 + n), record.szCarPlate, sizeof(record.szCarPlate));
  vexbase::CopyToField("2026-12-19 09:00:00", record.szPassTime, sizeof(record.szPassTime));
  vexbase::CopyToField("0000-00-00 00:00:00", record.leave_time, sizeof(record.leave_time));
  record.arrive_num = n;
  return record;
}

class FrontdeskCarLicensePageTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The date is fixed before the page exists, because its default range and quick dates are
    // counted from today.
    MoveClockTo(PlatePageSeconds(2026, 12, 19));  // a Saturday
    host_ = new PlatePageHost();
    ASSERT_TRUE(host_->Create(nullptr, L"plates", WS_POPUP, 0, 0, 0, 1400, 900));
    host_->ShowWindow(true);
    ui().Pump();
    auto* root = dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(L"CarLicensePage"));
    ASSERT_NE(root, nullptr);
    // Hosting needs the built control tree, so it comes after Create() and after the root control
    // has been found.
    HostPage(page(), root, host_, host_->GetPaintManager());
    // Records each start instead of running it; the statistics tab test reads the page number and
    // control from here.
    page().SetHostLauncher([this](int hostPage, CEventDlg* control) {
      launches_.emplace_back(hostPage, control);
      return 1;
    });
  }
  void TearDown() override {
    // The page is a member of the host and is tied to its paint manager, so it is unhosted while
    // the window still exists.
    UnhostPage(page(), host_->GetPaintManager());
    DestroyWindow(host_->GetHWND());
    FrontdeskUiTest::TearDown();
  }
  void MoveClockTo(int64_t seconds) {
    const uint64_t target = static_cast<uint64_t>(seconds) * 1000;
    // The clock only moves forward. A target at or before the present is ignored, which also keeps
    // the unsigned subtraction from wrapping round to a huge advance.
    if (target > static_cast<uint64_t>(clock().WallTimeMs())) clock().AdvanceMs(target - static_cast<uint64_t>(clock().WallTimeMs()));
  }
  RecordingPlatePage& page() { return host_->page; }
  void Layout() {
    // Messages already waiting are handled before the layout is computed, and the second pump
    // handles what the layout itself has queued.
    ui().Pump();
    host_->GetPaintManager().UpdateLayout();
    ui().Pump();
  }
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    // SendMessageW returns only after the page has handled the message, so the result of an answer
    // can be checked as soon as Send() returns.
    const LRESULT result = SendMessageW(host_->GetHWND(), msg, wParam, lParam);
    Layout();
    return result;
  }
  void Click(DirectUICore::CControlUI* control) {
    ASSERT_TRUE(ClickControl(control));
    Layout();
  }
  DirectUICore::CListUI* List() { return dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listCar")); }
  DirectUICore::CControlUI* RowControl(int row, const wchar_t* name) {
    // Every row holds controls of the same names, so the search starts at the row's own item and
    // not at the window.
    return host_->GetPaintManager().FindSubControlByName(List()->GetItemAt(row), name);
  }
  // Two plate cameras: CAM1 (store 11) without spaces, CAM2 (store 12)
  // with spaces 1 and 3; two tags.
  void SeedPlaces() {
    // The order matters: the page's selections are one-based positions in these lists, so space 2
    // is the one with sort 3.
    hub().main().plateCameras = {PlateCamera(11, "CAM1"), PlateCamera(12, "CAM2")};
    hub().main().parkings = {PlateSpace("CAM2", 1), PlateSpace("CAM2", 3)};
    hub().main().plateTags = {PlateTag("", 7, "Regular"), PlateTag("", 9, "Staff")};
  }
  // A range picked in the calendar's pop-up, as the user picks it.
  bool PickRange(const DirectUICore::UIDate& first, const DirectUICore::UIDate& last) {
    auto* calendar = dynamic_cast<DirectUICore::CCalendarExUI*>(host_->FindControl(L"btnCarTimeCustom"));
    return calendar && ui().PickDateRange(*calendar, first, last);
  }
  // The recognition tab after its chain answered: the first query is sent.
  void OpenRecognitionTab() {
    // The answers must be seeded before the tab is opened and in this order of messages. On return
    // the first query is still open, so a test has to call AnswerList() before it can use the
    // filters.
    SeedPlaces();
    page().OnShow();
    ASSERT_TRUE(ui().Click(L"BtnCarRegco"));
    Layout();
    Send(WM_UI_CAR_PARK_LIST, 0);
    Send(WM_UI_CAR_TAG_LIST, 0);
  }
  void AnswerList(int pageNo, int count, int rows) {
    // Slot 0 matches the list_index 0 that the page sends. Count is the total over all pages and
    // is independent of rows, so a test can report 45 records while delivering 20, 5 or none.
    hub().main().plateListPaging[0] = SdkCheliuListPage{pageNo, 20, count};
    hub().main().plateListRecords[0].clear();
    // Each answer starts again at R1 whatever its page number, so row i always holds record R(i +
    // 1).
    for (int i = 0; i < rows; ++i) hub().main().plateListRecords[0].push_back(PlateRecord(i + 1));
    Send(WM_UI_CAR_LIST, 0, 0);
  }
  std::vector<std::string> ListCalls() const {
    std::vector<std::string> found;
    // rfind with position 0 is a prefix test, and the blank after the name keeps out calls whose
    // names merely begin the same way. The calls add up over the whole test, so the tests compare
    // counts before and after an action.
    for (const std::string& call : FakeHublet::Get().Calls())
      if (call.rfind("HubletMain.GetCheliuList ", 0) == 0) found.push_back(call);
    return found;
  }
  // Needs at least one query to have been sent, since back() on an empty container is undefined.
  // Fetch it again after each new query.
  const SdkCheliuListParam& LastQuery() { return hub().main().plateListQueries.back(); }

  PlatePageHost* host_ = nullptr;
  std::vector<std::pair<int, CEventDlg*>> launches_;
};

TEST_F(FrontdeskCarLicensePageTest, TheStatisticsTabStartsHostPageTwoHalfASecondAfterShowing) {
  page().OnShow();
  Layout();
  EXPECT_FALSE(ui().Enabled(L"BtnCarStatistics")) << "the current tab shows as a disabled button";
  EXPECT_EQ(page().PendingHostPage(), 2);
  EXPECT_FALSE(ui().Visible(L"CarEventPage"));
  // The two advances pin the delay to exactly 500 ms: nothing at 499, one start at 500.
  ui().Advance(499);
  EXPECT_TRUE(launches_.empty());
  ui().Advance(1);
  Layout();
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0].first, 2);
  EXPECT_EQ(launches_[0].second, dynamic_cast<CEventDlg*>(host_->FindControl(L"CarWeb")));
  EXPECT_TRUE(ui().Visible(L"CarEventPage"));
  EXPECT_EQ(page().PendingHostPage(), 0);

  // Showing the page again arms the timer a second time; the click then leaves the tab before the
  // time is up. The 1000 ms advance is well past the delay, so a timer left running would raise
  // the count to 2.
  page().OnShow();
  ASSERT_TRUE(ui().Click(L"BtnCarRegco"));
  ui().Advance(1000);
  EXPECT_EQ(launches_.size(), 1u) << "leaving the tab before the timer cancels the start";
  EXPECT_FALSE(ui().Visible(L"CarEventPage"));
  EXPECT_TRUE(ui().Visible(L"CarRegcoPage"));
  EXPECT_TRUE(ui().Enabled(L"BtnCarStatistics"));
}

TEST_F(FrontdeskCarLicensePageTest, TheRecognitionTabSelectsEveryPlacePlaceAndQueriesWithTheLaneFilter) {
  SeedPlaces();
  page().OnShow();
  ASSERT_TRUE(ui().Click(L"BtnCarRegco"));
  Layout();
  EXPECT_TRUE(hub().Called("HubletMain.GetStoreListEx"));
  EXPECT_FALSE(ui().Enabled(L"btnQueryCar")) << "filters wait for the chain";
  EXPECT_EQ(page().HighlightedRange(), L"btnCarSeven");
  // Both ends belong to the range: the 13th to the 19th are seven days.
  EXPECT_EQ(ui().Text(L"btnCarTimeCustom"), L"2026-12-13 to 2026-12-19");
  auto* arrive = dynamic_cast<DirectUICore::CComboUI*>(host_->FindControl(L"cbCarArrive"));
  auto* regco = dynamic_cast<DirectUICore::CComboUI*>(host_->FindControl(L"cbCarRegco"));
  ASSERT_TRUE(arrive && regco);
  ASSERT_EQ(arrive->GetCount(), 3);
  EXPECT_EQ(arrive->GetItemAt(2)->GetTag(), 2u);
  ASSERT_EQ(regco->GetCount(), 3);
  EXPECT_EQ(regco->GetItemAt(0)->GetTag(), 2u) << "'all' plates is kind 2";
  EXPECT_EQ(regco->GetItemAt(1)->GetText(), LangText("STRING_CAR_REGCO_NONE"));

  Send(WM_UI_CAR_PARK_LIST, 0);
  // The first entry is not a store. The seeded stores are 11 and 12, and the label below counts
  // only 2.
  EXPECT_EQ(page().SelectedStores(), (std::vector<int32_t>{2, 11, 12}));
  // Positions, not ids: the first and second seeded camera, and below it the first and second
  // seeded space.
  EXPECT_EQ(page().SelectedCameras(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(page().SelectedSpaces(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(ui().Text(L"lbCarStores"), L"select 2 stores 2 devices 2 cars");
  EXPECT_FALSE(ui().Enabled(L"btnQueryCar")) << "still waiting for the tags";
  EXPECT_TRUE(ListCalls().empty());

  Send(WM_UI_CAR_TAG_LIST, 0);
  auto* tags = dynamic_cast<DirectUICore::CComboUI*>(host_->FindControl(L"cbCarTag"));
  // The two seeded tags follow a leading entry, so a tag's combo index is one higher than its
  // place in the seeded list.
  ASSERT_EQ(tags->GetCount(), 3);
  EXPECT_EQ(tags->GetItemAt(1)->GetText(), L"Regular");
  EXPECT_EQ(tags->GetItemAt(2)->GetTag(), 9u);
  ASSERT_EQ(ListCalls(), std::vector<std::string>{"HubletMain.GetCheliuList CAM1_01,CAM2_01,CAM2_03"})
      << "a camera with spaces contributes only its spaces";
  const SdkCheliuListParam& q = LastQuery();
  EXPECT_EQ(q.limit, 20);
  EXPECT_EQ(q.page, 1);
  EXPECT_EQ(q.start_time, PlatePageSeconds(2026, 12, 13, 0, 0));
  // The difference between the last and first day, not the number of days covered: 19 - 13 = 6 for
  // a range of seven days.
  EXPECT_EQ(q.day_count, 6);
  EXPECT_EQ(q.haveCarPlate, 2);
  EXPECT_EQ(q.arrive_num_type, 0);
  EXPECT_STREQ(q.tag_id, "");
  EXPECT_EQ(q.list_index, 0);
  EXPECT_EQ(q.data_type, 1);
  EXPECT_FALSE(ui().Enabled(L"btnQueryCar")) << "filters wait for the list";

  // A narrower choice: one space only, no camera.
  page().placesAnswer = {12, 2};
  // Closes the query that the chain sent; the filters stay disabled until that answer is in.
  AnswerList(1, 0, 0);
  ASSERT_TRUE(ui().Click(L"btnCarStores"));
  Layout();
  EXPECT_EQ(page().opened.back(), "places 3 2 2");
  EXPECT_EQ(ui().Text(L"lbCarStores"), L"select 1 stores 0 devices 1 cars");
  tags->SelectItem(2);
  Layout();
  EXPECT_EQ(page().SelectedTagId(), 9);
  // The third entry stands for kind 1 in the query, as the check below shows, so the index must
  // not be taken for the kind.
  regco->SelectItem(2, false, false);
  arrive->SelectItem(1, false, false);
  ASSERT_TRUE(ui().Type(L"edCarPlate", L"A1&#%2"));
  ASSERT_TRUE(ui().Click(L"opt_car_dedu_data"));
  Layout();
  // The first call is the chain's and the second comes from the deduplication option. Choosing
  // places, a tag and the combo entries and typing a plate sent nothing; their values all travel
  // with this one query.
  ASSERT_EQ(ListCalls().size(), 2u);
  EXPECT_EQ(ListCalls().back(), "HubletMain.GetCheliuList CAM2_03");
  EXPECT_EQ(LastQuery().haveCarPlate, 1);
  EXPECT_EQ(LastQuery().arrive_num_type, 1);
  EXPECT_STREQ(LastQuery().tag_id, "9");
  EXPECT_STREQ(LastQuery().szCarPlate, "A12") << "'&', '#' and '%' cannot be typed";
  EXPECT_EQ(LastQuery().data_type, 2);

  // No camera and no space: no lane filter at all.
  page().placesAnswer = {12};
  AnswerList(1, 0, 0);
  ASSERT_TRUE(ui().Click(L"btnCarStores"));
  ASSERT_TRUE(ui().Click(L"btnQueryCar"));
  // The dash is what the fake's call log shows when no lane filter is given. The chosen store does
  // not narrow the query by itself.
  EXPECT_EQ(ListCalls().back(), "HubletMain.GetCheliuList -");
}

TEST_F(FrontdeskCarLicensePageTest, PagesFollowTheAnswerAndTheTypedPageIsKeptInRange) {
  OpenRecognitionTab();
  // 45 records at 20 a page make 3 pages: 20, 20 and 5.
  AnswerList(1, 45, 20);
  EXPECT_TRUE(ui().Enabled(L"btnQueryCar"));
  EXPECT_EQ(List()->GetCount(), 20);
  EXPECT_EQ(page().TotalPages(), 3);
  EXPECT_EQ(ui().Text(L"lbCarTotalPage"), L"3");
  EXPECT_EQ(ui().Text(L"edCarNum"), L"1");
  EXPECT_FALSE(ui().Enabled(L"btnCarPre"));
  EXPECT_TRUE(ui().Enabled(L"btnCarNext"));
  EXPECT_EQ(RowControl(0, L"LbCarPlate")->GetText(), L"A1001");

  struct Step {
    const wchar_t* control;
    const wchar_t* typed;  // null: a click
    // The page number the query must carry, followed by the one the fake's answer reports.
    int sent;
    int answered;
  };
  // The steps build on each other, each starting on the page the one before left. Typed numbers
  // are brought into 1 to 3, so 0 asks for page 1 and 9 for page 3. The query button comes last,
  // from page 2, to show that it starts again at page 1.
  const Step steps[] = {
      {L"btnCarNext", nullptr, 2, 2}, {L"btnCarEnd", nullptr, 3, 3},   {L"btnCarPre", nullptr, 2, 2},
      {L"btnCarBegin", nullptr, 1, 1}, {L"edCarNum", L"0", 1, 1},       {L"edCarNum", L"9", 3, 3},
      {L"edCarNum", L"2", 2, 2},       {L"btnQueryCar", nullptr, 1, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(vexbase::WideToUtf8(step.control) + (step.typed ? vexbase::WideToUtf8(step.typed) : ""));
    if (step.typed) {
      auto* number = host_->FindControl(L"edCarNum");
      // Emptied first so that the typed digit is the whole number.
      number->SetText(L"");
      ASSERT_TRUE(TypeInto(number, step.typed));
      ASSERT_TRUE(PressEnterIn(number));
      Layout();
    } else {
      ASSERT_TRUE(ui().Click(step.control));
      Layout();
    }
    EXPECT_EQ(LastQuery().page, step.sent);
    EXPECT_FALSE(ui().Enabled(L"listCar")) << "the list waits for the answer";
    AnswerList(step.answered, 45, step.answered == 3 ? 5 : 20);
    EXPECT_EQ(ui().Text(L"edCarNum"), std::to_wstring(step.answered));
    EXPECT_EQ(ui().Enabled(L"btnCarNext"), step.answered != 3);
    EXPECT_EQ(ui().Enabled(L"btnCarBegin"), step.answered != 1);
  }

  // The empty state follows from the rows delivered, not from the total, which is still 45 here.
  AnswerList(2, 45, 0);
  EXPECT_TRUE(ui().Visible(L"htNoneCar"));
  EXPECT_FALSE(ui().Visible(L"vtHaveCar"));
  EXPECT_EQ(ui().Text(L"lbCarTotalPage"), L"3") << "an empty answer leaves the pager";
}

TEST_F(FrontdeskCarLicensePageTest, QuickDatesGiveTheirRangesAndRangesHighlightTheirButton) {
  struct Case {
    int64_t now;
    const wchar_t* button;
    DirectUICore::UIDate first;
    DirectUICore::UIDate last;
    const wchar_t* rehighlighted;  // what the same range highlights when it is reset or chosen
  };
  // The cases must stay in order of time because the clock cannot go back. Weeks begin on Sunday:
  // on Saturday the 19th the week covers the 13th to the 19th, the same days as the last seven,
  // and the seven-day button wins when that range is picked. On Sunday the 20th the week is one
  // day long and matches the one-day button. Three months means the current one and the two before
  // it, so 10 March gives 1 January onwards.
  const Case cases[] = {
      {PlatePageSeconds(2026, 12, 19), L"btnCarWeek", {2026, 12, 13}, {2026, 12, 19}, L"btnCarSeven"},
      {PlatePageSeconds(2026, 12, 19), L"btnCarOne", {2026, 12, 19}, {2026, 12, 19}, L"btnCarOne"},
      {PlatePageSeconds(2026, 12, 20), L"btnCarWeek", {2026, 12, 20}, {2026, 12, 20}, L"btnCarOne"},
      {PlatePageSeconds(2026, 12, 20), L"btnCarMonth", {2026, 12, 1}, {2026, 12, 20}, L"btnCarMonth"},
      {PlatePageSeconds(2027, 1, 15), L"btnCarPreMonth", {2026, 12, 1}, {2026, 12, 31}, L"btnCarPreMonth"},
      {PlatePageSeconds(2027, 3, 10), L"btnCarThrMonth", {2027, 1, 1}, {2027, 3, 10}, L"btnCarThrMonth"},
      {PlatePageSeconds(2027, 3, 10), L"btnCarPreMonth", {2027, 2, 1}, {2027, 2, 28}, L"btnCarPreMonth"},
  };
  OpenRecognitionTab();
  AnswerList(1, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.button) + " " + std::to_string(c.now));
    MoveClockTo(c.now);
    const size_t queries = ListCalls().size();
    Click(host_->FindControl(c.button));
    EXPECT_EQ(ListCalls().size(), queries) << "a quick date sends nothing";
    EXPECT_EQ(page().HighlightedRange(), c.button);
    EXPECT_EQ(host_->FindControl(c.button)->GetBkImage(), L"file='Human_Alarm/BTN_SELECTDATE.png'");
    EXPECT_EQ(page().ChosenRange(), (DirectUICore::UIDateRange{c.first, c.last}));
    // Picking the same range by hand drops the knowledge of which button was pressed, so the page
    // has to find the highlight from the dates alone.
    ASSERT_TRUE(PickRange(c.first, c.last));
    EXPECT_EQ(page().HighlightedRange(), c.rehighlighted);
    // Converting to wstring makes this compare the text and not the two pointers. In the first
    // case the week button loses its picture, because the seven-day button takes the highlight.
    EXPECT_EQ(host_->FindControl(c.button)->GetBkImage(), c.rehighlighted == std::wstring(c.button)
                                                              ? L"file='Human_Alarm/BTN_SELECTDATE.png'"
                                                              : L"");
  }
  // Today is 10 March here, left by the last case, so the range stops one day short of it.
  ASSERT_TRUE(PickRange({2027, 2, 25}, {2027, 3, 9}));
  EXPECT_EQ(page().HighlightedRange(), L"") << "a range ending before today highlights nothing";
  EXPECT_EQ(ui().Text(L"btnCarTimeCustom"), L"2027-02-25 to 2027-03-09");
  ASSERT_TRUE(ui().Click(L"btnQueryCar"));
  EXPECT_EQ(LastQuery().start_time, PlatePageSeconds(2027, 2, 25, 0, 0));
  // From 25 February to 9 March: 3 days to the 28th and 9 more make 12.
  EXPECT_EQ(LastQuery().day_count, 12);
}

TEST_F(FrontdeskCarLicensePageTest, RowActionsFindTheirRecordAndTheMergeIntervalGoesThroughTheService) {
  OpenRecognitionTab();
  // The bindings are in place before the answer, as the rows built from it show the tag names in
  // their tooltip.
  hub().main().plateBindings = {PlateTag("R2", 7, "Regular"), PlateTag("R2", 9, "Staff")};
  AnswerList(1, 3, 3);
  EXPECT_EQ(RowControl(1, L"LbCarTag")->GetToolTip(), L"Regular, Staff");
  // The button's tag is the row's index, from which the action finds its record: row 1 leads to
  // R2.
  EXPECT_EQ(RowControl(1, L"btnCarTag")->GetTag(), 1u);

  Click(RowControl(1, L"btnCarArrive"));
  Click(RowControl(2, L"btnCarVideo"));
  const size_t queries = ListCalls().size();
  page().tagAnswer = 1;
  page().tagChange = 1;
  // The new tag is in the fake before the dialog is answered, so the refill can pick it up: the
  // leading entry and three tags make 4.
  hub().main().plateTags.push_back(PlateTag("", 12, "Van"));
  Click(RowControl(0, L"btnCarTag"));
  EXPECT_EQ(page().opened, (std::vector<std::string>{"arrivals R2", "detail R3", "tags R1"}));
  EXPECT_EQ(ListCalls().size(), queries + 1) << "a taken tag dialog asks the page again";
  EXPECT_EQ(dynamic_cast<DirectUICore::CComboUI*>(host_->FindControl(L"cbCarTag"))->GetCount(), 4)
      << "changed tags refill the combo";

  AnswerList(1, 3, 3);
  ASSERT_TRUE(ui().Click(L"btnCarMerge"));
  EXPECT_TRUE(hub().Called("HubletMain.GetCheliuFilter"));
  // The merge button only asks for the current interval. The dialog opens when the answer arrives,
  // with the interval taken from lParam.
  Send(WM_UI_CAR_FILTER, 0, 7500);
  EXPECT_EQ(page().opened.back(), "merge 7500");
  Send(WM_UI_CAR_FILTER, 5, 0);
  Send(WM_UI_CAR_FILTERED, 0);
  Send(WM_UI_CAR_FILTERED, 5);
  EXPECT_EQ(page().tips,
            (std::vector<std::string>{"STRING_CAR_FILTER_FAIL", "STRING_FILTER_CAR_SUC", "STRING_FILTER_CAR_FAIL"}));
}

TEST_F(FrontdeskCarLicensePageTest, FailuresReopenTheFiltersAndAHiddenPageIgnoresAnswers) {
  SeedPlaces();
  page().OnShow();
  ASSERT_TRUE(ui().Click(L"BtnCarRegco"));
  // A wParam other than 0 reports a failure. The chain breaks here, yet the filters open again so
  // that the user is not left with a locked page.
  Send(WM_UI_CAR_PARK_LIST, 5);
  EXPECT_TRUE(ui().Enabled(L"btnQueryCar"));
  EXPECT_TRUE(page().SelectedCameras().empty());
  for (const wchar_t* arrow : {L"btnCarBegin", L"btnCarPre", L"btnCarNext", L"btnCarEnd"})
    EXPECT_FALSE(ui().Enabled(arrow)) << "no list, no page to step to";
  Send(WM_UI_CAR_TAG_LIST, 5);
  Send(WM_UI_CAR_LIST, 5, 0);
  EXPECT_EQ(page().tips, (std::vector<std::string>{"STRING_CAR_PARKLIST_FAIL", "STRING_CAR_TAGLIST_FAIL",
                                                   "STRING_CAR_LIST_FAIL"}));
  // Neither failed answer leads on to a list query.
  EXPECT_TRUE(ListCalls().empty());

  // From here on the answers report success and the places are still seeded, so a visible page
  // would select cameras and open the merge dialog.
  host_->FindControl(L"CarLicensePage")->SetVisible(false);
  Layout();
  Send(WM_UI_CAR_PARK_LIST, 0);
  Send(WM_UI_CAR_FILTER, 0, 300);
  EXPECT_TRUE(page().SelectedCameras().empty()) << "a hidden page takes no answer";
  EXPECT_EQ(page().tips.size(), 3u);
  EXPECT_EQ(page().opened, std::vector<std::string>{});
}

TEST_F(FrontdeskCarLicensePageTest, TheEntryFunctionBuildsAndHostsThePage) {
  // A plain window without a CreateControl override, so the CarWeb control found below must come
  // from the page's own building.
  auto* holderHost =
      new DirectUICore::CAppWindow(L"<Window size=\"1400,900\"><VerticalLayout name=\"PageHolder\"/></Window>");
  ASSERT_TRUE(holderHost->Create(nullptr, L"holder", WS_POPUP, 0, 0, 0, 1400, 900));
  holderHost->ShowWindow(true);
  ui().Pump();
  auto* holder = dynamic_cast<DirectUICore::CContainerUI*>(holderHost->FindControl(L"PageHolder"));
  ASSERT_NE(holder, nullptr);
  std::unique_ptr<CCarLicense_AppPage> hosted(CreateCarLicensePage(holder, holderHost, holderHost->GetPaintManager()));
  ASSERT_NE(hosted, nullptr);
  std::vector<int> pages;
  hosted->SetHostLauncher([&pages](int hostPage, CEventDlg* control) {
    // A missing control is recorded as -1, so the single check on {2} covers both the page number
    // and the control.
    pages.push_back(control ? hostPage : -1);
    return 1;
  });
  hosted->OnShow();
  ui().Advance(500);
  EXPECT_EQ(pages, std::vector<int>{2});
  EXPECT_NE(dynamic_cast<CEventDlg*>(holderHost->GetPaintManager().FindControl(L"CarWeb")), nullptr);
  // Unhost first, while page and window both exist, then release the page, then destroy the
  // window. The launcher also refers to `pages`, which would go out of scope before `hosted`, so
  // the explicit reset ends that reference in time.
  UnhostPage(*hosted, holderHost->GetPaintManager());
  hosted.reset();
  DestroyWindow(holderHost->GetHWND());
}

}  // namespace
