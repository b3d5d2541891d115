// End to end: the human-alarm page over hublet's main module and apigate
// against the simulator's demonstration world. A week of alarms (with one
// older and one processed alarm beside it) lists as the world holds them,
// every alarm's picture is fetched off the GUI thread into the human-alarm
// folder as "<id>.jpg"; the plan search sends texts with blanks and "&" as
// one value; two plans get new times as the batch JSON; and a new plan for
// three stores, one refused by the service, leaves two plans and the text
// naming the refused store.
#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/human_alarms/human_alarm_set_dlg.h"
#include "alarms/human_alarms/human_batch_set_dlg.h"
#include "alarms/tests/human_rule_pickers.h"
#include "cloudsim/services.h"
#include "base/stores/device_item.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/e2e_texts.h"
#include "tests/hosted_page_fixture.h"
#include "tests/sim_world_fixture.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_helpers.h"
#include "ui/pictures/picture_tiles.h"

namespace {

// The limit in milliseconds handed to the real-time waits below. A wait that reaches it fails the
// test, so it may be generous without slowing a run that goes well.
constexpr int kHumanE2eWaitMs = 20000;
// The seeded alarms take the ids 9100 to 9108. The test relies on this order: 9100 to 9106 are the
// ones the page must list, 9107 is too old and 9108 is processed.
constexpr int64_t kHumanE2eFirstAlarm = 9100;

// Encodes a 64 by 48 picture of one colour in memory and returns its bytes as a string, the form
// in which the simulator takes an answer's body.
std::string HumanE2eJpeg(uint32_t colour) {
  const std::vector<uint8_t> bytes = vexgfx::EncodeJpeg(vexgfx::Picture(64, 48, colour).surface());
  return std::string(bytes.begin(), bytes.end());
}

class FrontdeskHumanAlarmE2eTest : public HumanRulePickers<HostedPageTest<CHumanAlarm_AppPage, SimWorldTest>> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("demo")); }
  // The rule dialog is a single shared instance that is hidden, not destroyed, after a save, and
  // the test still reads from it then. It is therefore destroyed here, before the base teardown
  // runs.
  void TearDown() override {
    CHumanAlarmSetDlg::DestroyInstance();
    HumanRulePickers::TearDown();
  }

  void SignInDemo(CFrontdeskApp& app) { ASSERT_NO_FATAL_FAILURE(SignInWithDeviceList(app, kHumanE2eWaitMs, debug_)); }

  // One alarm a day over the last seven days, one ten days back and one
  // processed; each picture served by the file storage.
  void SeedAWeekOfAlarms() {
    // The clock gives milliseconds; the alarm times are reckoned in seconds.
    const int64_t now = static_cast<int64_t>(vexbase::Clock().WallTimeMs() / 1000);
    // The address in each alarm record and the path scripted on the storage service must agree, or
    // the page's download finds no picture. Both are built from the same bucket, folder and id.
    const std::string base = sim_->BaseUrl(cloudsim::kStorageService) + "/" + sim_->options().storageBucket + "/human/";
    std::vector<cloudsim::HumanAlarm> alarms;
    for (int k = 0; k < 9; ++k) {
      cloudsim::HumanAlarm alarm;
      alarm.id = kHumanE2eFirstAlarm + k;
      // Even alarms belong to store 2001 and its camera, odd ones to 2002, so neighbouring alarms
      // differ in store name and a row filled from the wrong record shows.
      alarm.storeId = k % 2 == 0 ? 2001 : 2002;
      alarm.deviceAutoId = k % 2 == 0 ? 50001 : 50003;
      alarm.channelId = 1;
      alarm.deviceId = "demo-" + std::to_string(alarm.deviceAutoId);
      alarm.alias = "Entrance " + std::to_string(k);
      // Alarms 0 to 6 lie 0 to 6 days back. Alarm 7 lies ten days back, so its age alone keeps it
      // out; alarm 8 lies two days back, so only its processed state does.
      const int daysBack = k < 7 ? k : k == 7 ? 10 : 2;
      alarm.alarmTime = E2eLocalTimeText(now - daysBack * 86400);
      alarm.isDeal = k == 8 ? 1 : 0;
      alarm.pic = base + std::to_string(alarm.id) + ".jpg";
      // Two rectangles, which the row's picture must show as two frames.
      alarm.coordinatesJson = R"([{"x":4,"y":6,"w":20,"h":30},{"x":30,"y":10,"w":10,"h":12}])";
      // Each alarm gets a colour of its own: k = 1 gives 0xFF304050 and k = 8 gives 0xFFA0B0C0.
      // With nine alarms no channel carries into the next.
      sim_->Script({cloudsim::kStorageService, "GET", "/" + sim_->options().storageBucket + "/human/" +
                                                        std::to_string(alarm.id) + ".jpg"},
                   cloudsim::Answer::Text(200, HumanE2eJpeg(0xFF203040u + static_cast<uint32_t>(k) * 0x101010u),
                                          "image/jpeg"));
      alarms.push_back(alarm);
    }
    // The assignment replaces the alarms the demonstration world brought along, which makes the
    // totals of 7 listed and 9 counted exact.
    sim_->EditWorld([&](cloudsim::World& world) { world.humanAlarms.alarms = alarms; });
  }

  void HostThePage() {
    DirectUICore::CContainerUI* holder = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenHostWindow(L"PageHolder", &holder));
    ui().Pump();
    page_ = OpenHumanAlarmPage(holder, host_);
    ASSERT_NE(page_, nullptr);
    TakeTheMainWindowsAnswers();
    page_->OnShow();
  }
  // Gives null when the name is missing or is no list. The callers use the result at once, so the
  // name has to be that of a list in the hosted window.
  DirectUICore::CListUI* List(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(name));
  }
  DirectUICore::CControlUI* RowControl(const wchar_t* list, int row, const wchar_t* name) {
    auto* item = dynamic_cast<DirectUICore::CContainerUI*>(List(list)->GetItemAt(row));
    return item ? item->FindSubControl(name) : nullptr;
  }
  // A fatal assertion leaves just this helper, not the test that called it. After a failed click
  // the test runs on to its next wait or assertion.
  void Click(DirectUICore::CControlUI* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(ClickControl(control));
  }
  // Clears a field and types into it as the user does.
  void TypeInto(DirectUICore::CControlUI* field, const std::wstring& text) {
    ASSERT_NE(field, nullptr);
    field->SetText(L"");
    ASSERT_TRUE(ui().Type(field->GetName(), text));
  }
  // Counts the requests to a path since the simulator started. Paths the page has already used are
  // compared with a count taken beforehand, paths used for one step with an exact number.
  size_t Requests(const char* path) const { return sim_->JournalFor(cloudsim::kBaseService, path).size(); }

  vexbase::DebugOutputCapture debug_;
};

TEST_F(FrontdeskHumanAlarmE2eTest, AWeekOfAlarmsTheirPicturesPlanSearchBatchTimesAndAChainWithARefusal) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  // The world is changed before the page exists, so the page's first query already meets the
  // seeded alarms.
  SeedAWeekOfAlarms();
  ASSERT_NO_FATAL_FAILURE(HostThePage());
  HubletMain* main = GetMainPtr();
  ASSERT_NE(main, nullptr);

  // What the app centre asks when it shows the page; the plan stores'
  // answer queries the alarms of the last seven days.
  main->GetHumanAlarmCount();
  main->GetHumanStateStore();
  ASSERT_TRUE(PumpUntilRealTime([this] { return List(L"listFaceAlarm")->GetCount() == 7; }, kHumanE2eWaitMs))
      << "rows: " << List(L"listFaceAlarm")->GetCount();
  // The statistics count covers all nine seeded alarms, the old and the processed one included,
  // while the list holds seven.
  ASSERT_TRUE(PumpUntilRealTime([this] { return page_->Counts().alarm_count == 9; }, kHumanE2eWaitMs));
  EXPECT_EQ(page_->StoresWithPlans().size(), 2u);
  // One copy serves as the reference for alarms, store names and accounts. Plans change later on
  // and are read from fresh copies instead.
  const cloudsim::World world = sim_->WorldCopy();
  const HumanAlarmPage& entry = page_->AlarmEntry();
  EXPECT_EQ(entry.nTotal, 7);
  const std::string folder = GetConfigPtr()->GetHumanPicPath();
  for (int row = 0; row < 7; ++row) {
    // The row's tick box carries the alarm id in its tag. Looking the alarm up by that id keeps
    // the check free of the order of the rows.
    const int id = static_cast<int>(RowControl(L"listFaceAlarm", row, L"BtnChoose")->GetTag());
    const auto found = std::find_if(world.humanAlarms.alarms.begin(), world.humanAlarms.alarms.end(),
                                    [id](const cloudsim::HumanAlarm& a) { return a.id == id; });
    ASSERT_NE(found, world.humanAlarms.alarms.end()) << id;
    EXPECT_LE(found->id, kHumanE2eFirstAlarm + 6) << "only the untreated alarms of the week";
    EXPECT_EQ(RowControl(L"listFaceAlarm", row, L"LbAlarmTime")->GetText(), vexbase::Utf8ToWide(found->alarmTime));
    EXPECT_EQ(RowControl(L"listFaceAlarm", row, L"LbDeviceAddr")->GetText(), vexbase::Utf8ToWide(found->alias));
    EXPECT_EQ(RowControl(L"listFaceAlarm", row, L"LbStoreName")->GetText(),
              vexbase::Utf8ToWide(world.FindStore(found->storeId)->name));
    auto* picture = dynamic_cast<CHumanPicUI*>(RowControl(L"listFaceAlarm", row, L"hpicInvosion"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->FrameCount(), 2);
    const std::string local = folder + std::to_string(id) + ".jpg";
    EXPECT_EQ(picture->GetLocalPath(), local);
    // The rows are there before their pictures, which arrive from another thread. Waiting for a
    // complete JPEG keeps a half-written file from passing.
    EXPECT_TRUE(PumpUntilRealTime([&] { return IsCompleteJpeg(vexbase::Utf8ToWide(local)); }, kHumanE2eWaitMs)) << local;
  }

  // The plans, searched with a typed text of blanks and "&" (the search
  // field takes no "&").
  Click(host_->FindControl(L"BtnAlarmSetPage"));
  ASSERT_TRUE(PumpUntilRealTime([this] { return List(L"listFaceAlarmSet")->GetCount() == 2; }, kHumanE2eWaitMs));
  // Opening the tab has already listed the plans, so the search is recognised by the count growing
  // past this value.
  const size_t searchesBefore = Requests("/Human/list_store_alarm");
  TypeInto(host_->FindControl(L"EditHumanStoreSearch"), L"Harbour City & Co Store");
  Click(host_->FindControl(L"BtnHumanStoreSearch"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Requests("/Human/list_store_alarm") > searchesBefore; }, kHumanE2eWaitMs));
  EXPECT_EQ(sim_->JournalFor(cloudsim::kBaseService, "/Human/list_store_alarm").back().request.Value("store_name"),
            "Harbour City  Co Store");
  // The list is enabled again once the first search has been answered; the second search starts
  // only after that.
  ASSERT_TRUE(PumpUntilRealTime([this] { return host_->FindControl(L"listFaceAlarmSet")->IsEnabled(); }, kHumanE2eWaitMs));
  TypeInto(host_->FindControl(L"EditHumanStoreSearch"), L"Harbour City");
  Click(host_->FindControl(L"BtnHumanStoreSearch"));
  ASSERT_TRUE(PumpUntilRealTime([this] { return List(L"listFaceAlarmSet")->GetCount() == 2; }, kHumanE2eWaitMs));

  // New times for both plans, ticked in their rows.
  for (int row = 0; row < 2; ++row) Click(RowControl(L"listFaceAlarmSet", row, L"BtnHumanSetChoose"));
  Click(host_->FindControl(L"btnHumanBatchMore"));
  Click(host_->FindControl(L"btnHumanBatchTime"));
  CHumanBatchSetDlg* batch = CHumanBatchSetDlg::Open();
  ASSERT_NE(batch, nullptr);
  // The start minute is left as the dialog shows it, and the expected "21:00" below relies on that
  // being 00.
  TypeInto(batch->GetPaintManager().FindControl(L"EditStartHour1"), L"21");
  TypeInto(batch->GetPaintManager().FindControl(L"EditEndHour1"), L"23");
  TypeInto(batch->GetPaintManager().FindControl(L"EditEndMin1"), L"30");
  // Taken before the save, because the wait ahead of the new plan needs a listing that was asked
  // for after it.
  const size_t listsBeforeBatch = Requests("/Human/list_store_alarm");
  Click(batch->GetPaintManager().FindControl(L"BtnHumanSave"));
  // Exactly one request carries both plans, their ids joined by a comma.
  ASSERT_TRUE(PumpUntilRealTime([this] { return Requests("/Human/batchAlarmTime") == 1; }, kHumanE2eWaitMs));
  const cloudsim::Request times = sim_->JournalFor(cloudsim::kBaseService, "/Human/batchAlarmTime").back().request;
  EXPECT_EQ(times.Value("plan_id"), "11,12");
  EXPECT_EQ(times.Value("execute_time"), R"([{"s_tm":"21:00","e_tm":"23:30"}])");
  // The journal shows that the request came, not that the world has changed, so the change is
  // waited for. The size checks stand first because the indexing after them depends on them.
  ASSERT_TRUE(PumpUntilRealTime(
      [this] {
        const cloudsim::World now = sim_->WorldCopy();
        return now.humanAlarms.plans.size() >= 2 && now.humanAlarms.plans[0].times.size() == 1 &&
               now.humanAlarms.plans[1].times.size() == 1 && now.humanAlarms.plans[1].times[0].end == "23:30";
      },
      kHumanE2eWaitMs));

  // A new plan over cameras of three stores; the service refuses the first.
  // The batch's answer lists the plans again: the page's controls stay
  // locked (the create button drawn disabled) until that list has come.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        // Both conditions are needed: the count shows that the list was asked for again, the
        // enabled button that its answer has been taken.
        return Requests("/Human/list_store_alarm") > listsBeforeBatch &&
               host_->FindControl(L"btnHumanAlarmSet")->IsEnabled();
      },
      kHumanE2eWaitMs))
      << "the plans listed again after the batch";
  Click(host_->FindControl(L"btnHumanAlarmSet"));
  ASSERT_TRUE(PumpUntilRealTime([] { return CHumanAlarmSetDlg::GetInstance() != nullptr; }, kHumanE2eWaitMs))
      << "the rule dialog of a new plan";
  CHumanAlarmSetDlg* rule = CHumanAlarmSetDlg::GetInstance();
  ASSERT_TRUE(PumpUntilRealTime([&] { return ::IsWindowVisible(rule->GetHWND()); }, kHumanE2eWaitMs));
  // A camera of each of three stores chosen through the stores button's
  // picker, and the account's first user through the receivers button's.
  AnswerChannelPicker({2003, 2004, 2005});
  // The picker's answer is prepared before this click, since the click is what opens the picker.
  Click(rule->GetPaintManager().FindControl(L"btnHumanStores"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return rule->GetSelectedStoreIds() == std::vector<int>{2003, 2004, 2005}; },
                                kHumanE2eWaitMs))
      << "the three stores chosen";
  const int32_t receiver = static_cast<int32_t>(world.accounts.front().userId);
  AnswerReceiverPicker({receiver});
  Click(rule->GetPaintManager().FindControl(L"btnHumanUsers"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !rule->GetPaintManager().FindControl(L"lbHumanUsers")->GetText().empty(); },
                                kHumanE2eWaitMs))
      << "the receiver chosen";
  ASSERT_TRUE(RetypeControl(rule->GetPaintManager().FindControl(L"EditStartHour1"), L"22"));
  ASSERT_TRUE(RetypeControl(rule->GetPaintManager().FindControl(L"EditEndHour1"), L"6"));
  // The fault applies once, so of the three requests that follow the first is refused and the
  // other two succeed.
  cloudsim::Fault refused = cloudsim::Fault::ServiceCode(20001, "refused");
  refused.times = 1;
  sim_->InjectFault({cloudsim::kBaseService, "POST", "/Human/set_store_alarm"}, refused);
  Click(rule->GetPaintManager().FindControl(L"BtnHumanSave"));
  // One request goes out for each store, and three in all show that a refusal does not stop the
  // chain.
  ASSERT_TRUE(PumpUntilRealTime([this] { return Requests("/Human/set_store_alarm") == 3; }, kHumanE2eWaitMs));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !::IsWindowVisible(rule->GetHWND()); }, kHumanE2eWaitMs))
      << "the dialog goes once the chain ended";
  std::vector<std::string> stores;
  // The requests are read in the order they came, so the comparison also checks that the stores
  // were sent in the order chosen.
  for (const cloudsim::JournalEntry& add : sim_->JournalFor(cloudsim::kBaseService, "/Human/set_store_alarm"))
    stores.push_back(add.request.Value("store_id"));
  EXPECT_EQ(stores, (std::vector<std::string>{"2003", "2004", "2005"}));
  const cloudsim::Request added = sim_->JournalFor(cloudsim::kBaseService, "/Human/set_store_alarm").back().request;
  EXPECT_NE(added.Value("accept_user_id").find(std::to_string(receiver)), std::string::npos) << added.Value("accept_user_id");
  // The typed 6 goes out as "06:00". An end before the start is sent as typed, for a plan that
  // runs past midnight.
  EXPECT_EQ(added.Value("execute_time"), R"([{"s_tm":"22:00","e_tm":"06:00"}])") << "the typed times";
  std::vector<int64_t> planned;
  for (const cloudsim::GuardPlan& plan : sim_->WorldCopy().humanAlarms.plans) planned.push_back(plan.storeId);
  EXPECT_EQ(std::count(planned.begin(), planned.end(), 2003), 0);
  EXPECT_EQ(std::count(planned.begin(), planned.end(), 2004), 1);
  EXPECT_EQ(std::count(planned.begin(), planned.end(), 2005), 1);
  std::wstring failed;
  // The result is false and the text is filled when a store was refused, so both are checked.
  EXPECT_FALSE(rule->GetFailedStoresText(&failed));
  // The template takes the store's name first and keeps a "%d" for the number of refused stores,
  // which the next line fills in with 1. A translation without "%d" would make that replacement
  // throw.
  std::wstring expected = LangFormatText("STRING_SAVE_HUMANSET_TIPEX_DTL", vexbase::Utf8ToWide(world.FindStore(2003)->name));
  expected.replace(expected.find(L"%d"), 2, L"1");
  EXPECT_EQ(failed, expected) << "the refused store by name, and the count";
}

}  // namespace
