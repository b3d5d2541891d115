// End to end against the simulator through hublet and apigate: a check of
// store 301's task 61 asks the events related to one of its items from
// the item's task start until now, the service's event list answers with
// the store's events of that item in that time, and the related-event
// window shows them; the result taken there is the item's score.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <json/json.h>

#include <set>
#include <string>

#include "cloudsim/services.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/records/dlg_check_relate_event.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/check_list/widget_check_item.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

// Runs the related-event path against a started simulator, from sign-in to the changed score. The
// fixture owns the simulator and undoes the static state the window and the picture queue keep
// between tests. The test adds its store before sign-in, begins the check, and seeds events only
// once the rows are there, because their item id is read from a row's button. A click then leads
// to one request in the simulator's journal, to the cards in the window, and through its OK button
// to the row's score box.
constexpr int kEventsWaitMs = 15000;
constexpr int kEventsStore = 301;
constexpr int kEventsTask = 61;  // one of the store's running tasks

// An event of store `store` for check item `item`, as the event list sends it.
cloudsim::SeedEvent ItemEvent(int64_t id, int64_t store, int64_t item, const std::string& created,
                              const std::string& score) {
  // The event id and the score travel as text, the store id as a number, and the score sits one
  // level down in an object of its own.
  Json::Value listed(Json::objectValue);
  listed["event_id"] = std::to_string(id);
  listed["store_id"] = static_cast<Json::Int64>(store);
  listed["event_status"] = "1";
  listed["store_name"] = "North One";
  listed["create_time"] = created;
  listed["event_type_name"] = "Hygiene";
  listed["pic_info"] = Json::Value(Json::arrayValue);
  Json::Value points(Json::objectValue);
  points["type"] = "0";
  points["get_score"] = score;
  listed["score"] = points;
  // The same id, store and time are repeated outside the JSON. The item id is set only here, since
  // the listed object has no field for it.
  cloudsim::SeedEvent event;
  event.eventId = id;
  event.storeId = store;
  event.propertyId = item;
  event.createTime = created;
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  event.itemJson = Json::writeString(compact, listed);
  return event;
}

class FrontdeskOnlineCheckEventsE2eTest : public FrontdeskUiBase {
 protected:
  // The simulator must be up before the base fixture is set up. When it fails to start, the
  // assertion leaves this method at once and the error text says why.
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    FrontdeskUiBase::SetUp();
    PicLoadQueue::Get().Clear();
  }
  void TearDown() override {
    // The window and its score taker are static and would reach into the next test, so both are
    // dropped here. The picture loader is stopped before its queue is cleared, and the simulator
    // stops last, after the hublet that talks to it is freed.
    inspection::CDlgCheckRelateEvent::DestroyInstance();
    inspection::CDlgCheckRelateEvent::SetScoreTaker(nullptr);
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the pointer can be null
    // here.
    if (sim_) sim_->Stop();
  }
  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};

TEST_F(FrontdeskOnlineCheckEventsE2eTest, AnItemsRelatedEventsComeFromTheServicesEventListIntoTheirWindow) {
  CFrontdeskApp app(L"vexor");
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  // The new store starts as a copy of an existing one, so the fields not set here keep usable
  // values.
  sim_->EditWorld([](cloudsim::World& world) {
    cloudsim::Store store = world.stores.front();
    store.id = kEventsStore;
    store.name = "North One";
    store.code = "C301";
    world.stores.push_back(store);
  });
  // A fatal assertion inside a helper only leaves the helper. Without this wrapper the test would
  // go on with nobody signed in.
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kEventsWaitMs));
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  ASSERT_NE(dialog.EnsureWindow(), nullptr);
  ShowWindow(dialog.GetHWND(), SW_SHOWNOACTIVATE);
  dialog.ResetAssignee(kEventsStore);
  SdkExamNameItem task{};
  task.nId = kEventsTask;
  vexbase::CopyToField("Opening check", task.achTitle, sizeof(task.achTitle));
  // The task is listed before the check begins, because BeginCheck is given the store but no task.
  dialog.FillTaskList({task});
  SdkStoreInfo store{};
  store.nStoreId = kEventsStore;
  vexbase::CopyToField("North One", store.achStoreName, sizeof(store.achStoreName));
  dialog.BeginCheck(store, 1);
  // The rows arrive only while messages are pumped. The wait must succeed before front() is called
  // on the index, which is undefined when it is empty.
  ASSERT_TRUE(PumpUntilRealTime([&] { return !dialog.SearchIndex().empty(); }, kEventsWaitMs))
      << "the task's details filled the list";

  DirectUICore::Node* row = dialog.SearchIndex().front().first;
  DirectUICore::CControlUI* related = inspection::RowControl(row, L"BtnRelateEvent");
  ASSERT_NE(related, nullptr);
  ASSERT_TRUE(related->IsVisible()) << "the service counts events for the item";
  // The button's tag holds the item id. Reading it here keeps the test free of the ids in the
  // simulator's template.
  const int64_t item = static_cast<int64_t>(related->GetTag());
  ASSERT_GT(item, 0);
  // The store's events: two of the item since its task started, one of
  // another item, one of the item from before the task, one of another store.
  sim_->EditWorld([&](cloudsim::World& world) {
    auto& events = world.events.events;
    // Only 8101 and 8105 match on all counts, with scores 4 and 2. 8102 differs by item, 8104 by
    // store, and 8103 lies before the start of 2026-02-10 10:00:00 that the request is checked for
    // below.
    events.push_back(ItemEvent(8101, kEventsStore, item, "2026-02-11 09:00:00", "4"));
    events.push_back(ItemEvent(8102, kEventsStore, item + 1, "2026-02-12 09:00:00", "1"));
    events.push_back(ItemEvent(8103, kEventsStore, item, "2025-12-01 09:00:00", "2"));
    events.push_back(ItemEvent(8104, kEventsStore + 1, item, "2026-02-13 09:00:00", "3"));
    events.push_back(ItemEvent(8105, kEventsStore, item, "2026-02-14 09:00:00", "2"));
  });

  ASSERT_TRUE(ClickControl(related));
  inspection::CDlgCheckRelateEvent* window = inspection::CDlgCheckRelateEvent::GetInstance();
  // The handle is tested first because the window may not have been created when the pumping
  // starts.
  ASSERT_TRUE(PumpUntilRealTime([&] { return window->GetHWND() && IsWindowVisible(window->GetHWND()); },
                                kEventsWaitMs))
      << "the answer opened the related-event window";
  EXPECT_EQ(window->ItemKey(), item);
  ASSERT_EQ(window->CardCount(), 2) << "the item's events of the store since the task started";

  const std::vector<cloudsim::JournalEntry> asked = sim_->JournalFor(cloudsim::kEventService, "/event/page");
  // One click must cause exactly one request; a repeated or a missing one fails here, before
  // front() is read.
  ASSERT_EQ(asked.size(), 1u);
  const auto& query = asked.front().request;
  EXPECT_EQ(query.Value("type"), "visible");
  EXPECT_EQ(query.Value("count"), "20");
  EXPECT_EQ(query.Value("page"), "1");
  EXPECT_EQ(query.Value("property_ids"), std::to_string(item));
  EXPECT_EQ(query.Value("store_ids"), std::to_string(kEventsStore));
  EXPECT_EQ(query.Value("start_time"), "2026-02-10 10:00:00") << "the task's start";
  // The end is the current time, so only its length is compared: "2026-02-10 10:00:00" has 19
  // characters too.
  EXPECT_EQ(query.Value("end_time").size(), 19u);

  // Both cards ticked: their average becomes the item's score.
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(window->FindControl(L"CkExamEventList"));
  ASSERT_NE(list, nullptr);
  // A set makes the comparison below independent of the order of the cards.
  std::set<std::wstring> scores;
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* card = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    ASSERT_NE(card, nullptr);
    if (auto* pick = dynamic_cast<DirectUICore::COptionUI*>(card->FindSubControl(L"CbAsCheckItem"))) {
      // A card that is already ticked is left alone, since a second click could clear it.
      if (!pick->IsSelected()) {
        ASSERT_TRUE(ClickControl(pick));
      }
      EXPECT_TRUE(pick->IsSelected());
    }
    if (DirectUICore::CControlUI* score = card->FindSubControl(L"LbEventScore")) scores.insert(score->GetText());
  }
  EXPECT_EQ(scores, (std::set<std::wstring>{L"4", L"2"}));
  // Ticking cards must not touch the check; only the OK button below may mark it as modified.
  ASSERT_FALSE(dialog.IsModified()) << "nothing changed yet";
  ASSERT_TRUE(ClickControl(window->FindControl(L"BtnOk")));
  DirectUICore::CControlUI* box = inspection::RowControl(row, L"EditExamScore");
  ASSERT_NE(box, nullptr);
  // The average is (4 + 2) / 2 = 3, written with two decimals.
  EXPECT_EQ(std::wstring(box->GetText()), L"3.00");
  EXPECT_TRUE(dialog.IsModified());
}

}  // namespace
