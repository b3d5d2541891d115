// Store duty on the fake: the plan data filled through the relay (2686-2695),
// the plan editor and its camera picker worked with the UI driver, and the
// store-duty page with its picture cells and pages.
#include <apigate/sdk_result.h>
#include <apigate/store_keep_api.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "video/overlays/flow_today_dlg.h"
#include "alarms/store_keep_data.h"
#include "alarms/store_keep_page.h"
#include "alarms/store_keep_ipc_dlg.h"
#include "alarms/store_keep_set_dlg.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "alarms/tests/store_duty_page_host.h"
#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "testkit/org_node_record.h"
#include "ui/base_page.h"
#include "ui/error_texts.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_load_queue.h"
#include "ui/lang_text.h"

namespace {

// Status 1 is a closed plan and 0 an open one, so plans are closed unless a test says otherwise.
// The picture id is a hundred times the plan id: plan 11 has picture 1100, which the page tests
// find again as the file 1100.jpg.
SdkPlanInfo DutyPlan(int planId, int storeId, const char* start, const char* end, int status = 1) {
  SdkPlanInfo plan{};
  plan.nPlanId = planId;
  plan.nStoreId = storeId;
  plan.nPlanStatus = status;
  plan.nPicId = planId * 100;
  vexbase::CopyToField(start, plan.achStartTime, sizeof(plan.achStartTime));
  vexbase::CopyToField(end, plan.achEndTime, sizeof(plan.achEndTime));
  vexbase::CopyToField("Store " + std::to_string(storeId), plan.achStoreName, sizeof(plan.achStoreName));
  vexbase::CopyToField("http://pictures.example/" + std::to_string(planId) + ".jpg", plan.achPicUrl,
                       sizeof(plan.achPicUrl));
  return plan;
}

// The extra value carries the plan id in the answers built here, and code 0 means success.
SdkResult DutyResult(int code, int extra) {
  SdkResult result{};
  result.nCode = code;
  result.nExtra = extra;
  return result;
}

// Picture ids are the page number times 1000 plus the position, so page 1 with nine pictures holds
// 1000 to 1008 and ids do not repeat between pages of this size. A next cursor of -1 says that the
// service has no further page.
MotionPage DutyPage(int planId, int number, int cursor, int next, int pictures) {
  MotionPage page;
  page.nPlanId = planId;
  page.nPageIndex = number;
  page.nCursor = cursor;
  page.nNextCursor = next;
  for (int k = 0; k < pictures; ++k) {
    SdkMotionInfo picture{};
    picture.nPlanId = planId;
    picture.nPicId = number * 1000 + k;
    vexbase::CopyToField("http://pictures.example/m" + std::to_string(picture.nPicId) + ".jpg", picture.achPicUrl,
                         sizeof(picture.achPicUrl));
    page.items.push_back(picture);
  }
  return page;
}

// The serial joins the device id and the channel number, as in 2011#1. The channel id is 1 for
// every camera made here.
SdkChannelInfo DutyCamera(int store, int device, const char* name) {
  SdkChannelInfo record{};
  record.nStoreId = store;
  record.nDeviceAutoId = device;
  record.nChannelId = 1;
  record.nChannelStatus = 1;
  vexbase::CopyToField(std::to_string(device) + "#1", record.achSerial, sizeof(record.achSerial));
  vexbase::CopyToField(name, record.achAlias, sizeof(record.achAlias));
  return record;
}

// Records what the plan data tells its listener.
struct DutyListener : IStoreKeeplnterface {
  // The counter and the two id lists keep the calls in the order they came, so a test can tell one
  // call from several and sees which plan each was about.
  int loaded = 0;
  std::vector<int> added;
  std::vector<int> removed;
  void OnPlansLoaded() override { ++loaded; }
  void OnPlanAdded(StoreKeepEntry entry) override { added.push_back(entry.plan.nPlanId); }
  void OnPlanRemoved(StoreKeepEntry entry) override { removed.push_back(entry.plan.nPlanId); }
};

class FrontdeskStoreDutyTest : public FrontdeskUiTest {
 protected:
  // The plan data is one object for the whole process, so it is emptied before this test's
  // listener is attached. The scripted answer makes the fake report every store as one that the
  // user controls.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    data().Clear();
    data().SetListener(&listener_);
    hub().Script("HubletMain.IsControlledStore", 1);
  }
  // The listener is a member of the test object, so it is detached first; the plan data outlives
  // the test and would keep a pointer to a destroyed listener. A leftover editor is removed as
  // well, because its single instance would be found by the next test.
  void TearDown() override {
    data().SetListener(nullptr);
    data().Clear();
    if (CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance()) {
      ::DestroyWindow(editor->GetHWND());
      delete editor;
    }
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
  static StoreKeepData& data() { return *StoreKeepData::GetInstance(); }

  // Stores 201 "East" (two cameras), 202 "West" (one) and 203 "Empty".
  void SeedStores() {
    OrgTreeCache* cache = OrgTreeCache::GetInstance();
    // The observer is taken off so that building this tree tells no window about it. The nodes
    // come first, then BuildTree, and only then the cameras, because they are added to stores
    // looked up in the finished tree. Store 203 stays without a camera, so it must not be offered
    // for a plan.
    cache->SetObserver(nullptr);
    cache->Clear();
    cache->AddNode(MakeOrgNodeRecord(0, 20, 1, "Company"));
    cache->AddNode(MakeOrgNodeRecord(1, 201, 20, "East"));
    cache->AddNode(MakeOrgNodeRecord(1, 202, 20, "West"));
    cache->AddNode(MakeOrgNodeRecord(1, 203, 20, "Empty"));
    cache->BuildTree();
    cache->FindStore(201)->AddDevice(DutyCamera(201, 2011, "East door"));
    cache->FindStore(201)->AddDevice(DutyCamera(201, 2012, "East till"));
    cache->FindStore(202)->AddDevice(DutyCamera(202, 2021, "West door"));
  }
  // The message carries no plans. They are put into the fake first, and the plan data fetches them
  // from there when it is told that the list is complete.
  void DeliverPlans(std::vector<SdkPlanInfo> plans) {
    hub().main().plans = std::move(plans);
    hub().Emit(WM_HUB_PLAN_LIST_FIN);
  }
  // The message carries addresses of a local result and of the caller's page, so both have to stay
  // alive while Emit delivers it. Tests read the outcome right after this call.
  void DeliverPage(const MotionPage& page) {
    const SdkResult ok = DutyResult(0, page.nPlanId);
    hub().Emit(WM_HUB_MOTION_LIST_NTF, reinterpret_cast<WPARAM>(&ok), reinterpret_cast<LPARAM>(&page));
  }
  // The record is optional. Answers about switching or deleting name the plan in the result; a
  // modify answer passes 0 there and names the plan in the record instead.
  void Answer(UINT id, int code, int planId, const void* record = nullptr, size_t bytes = 0) {
    const SdkResult result = DutyResult(code, planId);
    hub().EmitRecords(id, &result, sizeof(result), record, bytes);
  }
  // A dash stands for no notice at all, so a test can tell that from a notice with empty text.
  std::wstring ShownNotice() {
    HWND box = GetAppContext()->hNotifyMsg;
    return box && IsWindow(box) ? ui().Text(L"note") : L"-";
  }
  // The stored handle is cleared as well as the window destroyed, so the next look at the notice
  // starts from nothing.
  void CloseNotice() {
    if (HWND box = GetAppContext()->hNotifyMsg; box && IsWindow(box)) DestroyWindow(box);
    GetAppContext()->hNotifyMsg = nullptr;
  }
  // Returns null both when there is no editor and when the editor refuses to open, so callers must
  // check it before use. The messages are pumped so that the controls have their places before a
  // test clicks on them.
  CStoreKeepSetDlg* OpenEditor() {
    ShowStoreKeepSetDlg(nullptr);
    CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance();
    if (!editor) return nullptr;
    if (!editor->Open()) return nullptr;
    editor->ShowWindow(true);
    ui().Pump();
    return editor;
  }
  DirectUICore::CListUI* PlanList(CStoreKeepSetDlg* editor) {
    return dynamic_cast<DirectUICore::CListUI*>(editor->FindControl(L"PlanList"));
  }
  // The list rows of plans (not the create row).
  std::vector<int> PlanRows(CStoreKeepSetDlg* editor) {
    // The create row is recognised by its add button; for all other rows the tag is the plan id.
    // The order of the list is kept, which some tests compare.
    std::vector<int> rows;
    DirectUICore::CListUI* list = PlanList(editor);
    for (int k = 0; list && k < list->GetCount(); ++k) {
      auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(k));
      if (row && !row->FindSubControl(L"BtnAddStoreKeep")) rows.push_back(static_cast<int>(row->GetTag()));
    }
    return rows;
  }
  DirectUICore::CControlUI* RowControl(CStoreKeepSetDlg* editor, int planId, const wchar_t* name) {
    DirectUICore::CListUI* list = PlanList(editor);
    for (int k = 0; list && k < list->GetCount(); ++k) {
      auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(k));
      // The create row is left out explicitly, so its tag can't be mistaken for a plan id.
      if (row && static_cast<int>(row->GetTag()) == planId && !row->FindSubControl(L"BtnAddStoreKeep"))
        return row->FindSubControl(name);
    }
    return nullptr;
  }
  // A store may have an item in the box and still not be offered, so finding the item is not
  // enough and the editor is asked about it as well.
  bool StoreVisible(CStoreKeepSetDlg* editor, int storeId) {
    auto* stores = dynamic_cast<DirectUICore::CComboUI*>(editor->FindControl(L"CbStore"));
    const int index = stores ? stores->FindItemByTag(static_cast<uint64_t>(storeId)) : -1;
    return index >= 0 && editor->IsStoreOffered(index);
  }
  bool ClickControl(CStoreKeepSetDlg* editor, DirectUICore::CControlUI* control) {
    if (!control) return false;
    const RECT rc = control->GetPos();
    return ui().ClickAt(editor->GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  // Values go in the order start hour, minute, second, then end hour, minute, second; a shorter
  // list leaves the later edits as they are, and more than six would run past the names. The
  // editor must exist.
  void SetEdits(const std::vector<std::wstring>& values) {
    const wchar_t* names[] = {L"EditStartHour", L"EditStartMin", L"EditStartSec",
                              L"EditEndHour",   L"EditEndMin",   L"EditEndSec"};
    for (size_t k = 0; k < values.size(); ++k) CStoreKeepSetDlg::Instance()->FindControl(names[k])->SetText(values[k]);
  }
  // Ann belongs to both roles and Bob only to the first. Ticking everyone therefore ticks Ann
  // twice, which lets a test check that a user is sent once.
  void RolesWithUsers() {
    RoleUserEntry manager{};
    manager.dwRoleAutoId = 1;
    vexbase::CopyToField("Managers", manager.achRolesName, sizeof(manager.achRolesName));
    RoleUserEntry guard = manager;
    guard.dwRoleAutoId = 2;
    vexbase::CopyToField("Guards", guard.achRolesName, sizeof(guard.achRolesName));
    hub().login().roles = {manager, guard};
    SdkUserInfo ann{};
    ann.dwUserId = 71;
    vexbase::CopyToField("ann", ann.achUserName, sizeof(ann.achUserName));
    SdkUserInfo bob = ann;
    bob.dwUserId = 72;
    vexbase::CopyToField("bob", bob.achUserName, sizeof(bob.achUserName));
    hub().login().roleUsers[1] = {ann, bob};
    hub().login().roleUsers[2] = {ann};
  }
  // Ticks every user box of every role tile.
  void TickEveryone(CStoreKeepSetDlg* editor) {
    auto* users = dynamic_cast<DirectUICore::CContainerUI*>(editor->FindControl(L"UserContainer"));
    for (int k = 0; users && k < users->GetCount(); ++k) {
      auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(users->GetItemAt(k));
      for (int j = 0; tile && j < tile->GetCount(); ++j) {
        if (auto* box = dynamic_cast<DirectUICore::COptionUI*>(tile->GetItemAt(j))) box->Selected(true, false);
      }
    }
  }

  DutyListener listener_;
};

TEST_F(FrontdeskStoreDutyTest, AnEmptyFirstListAsksNothingAndStillTellsTheListener) {
  // An empty list is still an answer: the data counts as loaded and the listener is told once,
  // though there is no plan to ask pictures or cameras for.
  DeliverPlans({});
  EXPECT_EQ(listener_.loaded, 1);
  EXPECT_TRUE(data().Loaded());
  EXPECT_TRUE(hub().main().motionRequests.empty());
  EXPECT_EQ(hub().CallCount("HubletMain.GetPlanDeviceList"), 0);
}

TEST_F(FrontdeskStoreDutyTest, TheFirstListAsksFivePagesAndTheCamerasAndALaterListOnlyAddsNewPlans) {
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00"), DutyPlan(12, 202, "21:00:00", "06:00:00")});
  EXPECT_EQ(listener_.loaded, 1);
  // Each request reads plan, first page, number of pages, cursor: plan 11 from page 1, five pages,
  // starting at cursor 0.
  EXPECT_EQ(hub().main().motionRequests, (std::vector<std::string>{"11 1 5 0", "12 1 5 0"}));
  EXPECT_EQ(hub().CallCount("HubletMain.GetPlanDeviceList"), 2);
  int nextPage = 0;
  data().GetNextPage(11, &nextPage);
  // Pages 1 to 5 were just asked for, so the next page to ask for is 6 even though none of them
  // has arrived.
  EXPECT_EQ(nextPage, 6);
  DeliverPage(DutyPage(11, 1, 0, 40, 9));
  Answer(WM_HUB_CLOSE_PLAN_RSP, 0, 11);
  // The second list brings plan 11 with other times and a new plan 13.
  hub().main().motionRequests.clear();
  // Plan 11 comes back with other times and status 0. The checks below show that the known entry
  // keeps its times, its status and the page already received, so a later list can't undo what
  // answers have changed.
  DeliverPlans({DutyPlan(11, 201, "01:00:00", "02:00:00", 0), DutyPlan(13, 203, "22:00:00", "23:00:00")});
  StoreKeepEntry known;
  ASSERT_TRUE(data().GetPlan(11, &known));
  EXPECT_EQ(vexbase::FieldText(known.plan.achStartTime, sizeof(known.plan.achStartTime)), "20:00:00");
  EXPECT_EQ(known.plan.nPlanStatus, 1);
  EXPECT_EQ(known.pages.size(), 1u);
  EXPECT_EQ(listener_.added, std::vector<int>{13});
  // The batch request belongs to the first list; a plan that turns up later uses the plain
  // GetMotionList call. Its cameras are asked for too, which takes the count from 2 to 3.
  EXPECT_TRUE(hub().main().motionRequests.empty()) << "a new plan asks the single request";
  EXPECT_EQ(hub().CallCount("HubletMain.GetMotionList"), 1);
  EXPECT_EQ(hub().CallCount("HubletMain.GetPlanDeviceList"), 3);
  EXPECT_TRUE(data().GetPlan(12, nullptr)) << "a plan missing from a later list stays";
  EXPECT_EQ(data().Entries().size(), 3u);
}

struct DutyPageCase {
  const char* name;
  std::vector<MotionPage> pages;  // delivered after the first list
  int asked;                      // page number asked; the table checks whether it is there
  bool found;
};

TEST_F(FrontdeskStoreDutyTest, PicturePagesAreKeptPerPlanAndAPageForAnUnknownPlanIsDropped) {
  const DutyPageCase cases[] = {
      {"no page yet", {}, 1, false},
      {"page 1 only, page 2 asked", {DutyPage(11, 1, 0, 40, 9)}, 2, false},
      {"page 1", {DutyPage(11, 1, 0, 40, 9)}, 1, true},
      {"a page of an unknown plan", {DutyPage(99, 1, 0, 40, 9)}, 1, false},
  };
  for (const DutyPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing in each round makes the next delivery a first list again, so the cases do not
    // depend on each other.
    data().Clear();
    DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00")});
    for (const MotionPage& page : c.pages) DeliverPage(page);
    std::vector<SdkMotionInfo> pictures;
    EXPECT_EQ(data().GetPicturePage(11, c.asked, &pictures), c.found);
    // A page that is not there leaves the vector empty, so the two checks together rule out
    // pictures being filled in along with a false answer.
    EXPECT_EQ(pictures.size(), c.found ? 9u : 0u);
    // The page for plan 99 must not create that plan: pages are attached to plans already known
    // from a list.
    EXPECT_FALSE(data().GetPlan(99, nullptr));
  }
}

TEST_F(FrontdeskStoreDutyTest, TheNextBatchIsAskedOnlyWhenTheFifthPageArrivedAndTheServiceHasMore) {
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00")});
  hub().main().motionRequests.clear();
  // Every page carries the cursor of the next one: page 4 has cursor 40 and next 50. Four of the
  // five pages asked for are not yet enough to ask for more.
  for (int number = 1; number <= 4; ++number) DeliverPage(DutyPage(11, number, number * 10, number * 10 + 10, 9));
  EXPECT_FALSE(data().RequestNextBatchIfDue(11)) << "page 5 has not arrived";
  DeliverPage(DutyPage(11, 5, 50, 60, 9));
  EXPECT_TRUE(data().RequestNextBatchIfDue(11));
  // The new request starts one page after the last batch and uses the next cursor of page 5, which
  // is 60.
  EXPECT_EQ(hub().main().motionRequests, std::vector<std::string>{"11 6 5 60"});
  EXPECT_FALSE(data().RequestNextBatchIfDue(11)) << "the batch just asked has not arrived";
  for (int number = 6; number <= 9; ++number) DeliverPage(DutyPage(11, number, number * 10, number * 10 + 10, 9));
  // Page 10 completes the second batch, so the refusal that follows is due to its next cursor of
  // -1 and not to a page still on its way.
  DeliverPage(DutyPage(11, 10, 100, -1, 3));
  EXPECT_FALSE(data().RequestNextBatchIfDue(11)) << "the service has no later page";
  EXPECT_EQ(hub().main().motionRequests.size(), 1u);
}

TEST_F(FrontdeskStoreDutyTest, AnswersSetStateAndTimesAndARefusedSwitchIsPutBackAndSaidSo) {
  SeedStores();
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00", 1), DutyPlan(12, 202, "21:00:00", "06:00:00", 1)});
  CStoreKeepSetDlg* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  auto* state = dynamic_cast<DirectUICore::COptionUI*>(RowControl(editor, 11, L"BtnState"));
  ASSERT_NE(state, nullptr);
  // A selected switch means a closed plan, status 1, so the answer that opens the plan clears the
  // selection.
  EXPECT_TRUE(state->IsSelected());
  Answer(WM_HUB_OPEN_PLAN_RSP, 0, 11);
  StoreKeepEntry entry;
  ASSERT_TRUE(data().GetPlan(11, &entry));
  EXPECT_EQ(entry.plan.nPlanStatus, 0);
  EXPECT_FALSE(state->IsSelected());
  // The user clicks the switch (it moves) and the service refuses.
  state->Selected(true, false);
  Answer(WM_HUB_CLOSE_PLAN_RSP, 7, 11);
  EXPECT_FALSE(state->IsSelected()) << "the switch is back at the plan's state";
  EXPECT_EQ(ShownNotice(), GetErrorCodeText(7));
  CloseNotice();
  // The record carries status 0 while the stored plan has 1. The check below shows that a modify
  // answer hands over the times and leaves the status alone.
  SdkPlanInfo changed = DutyPlan(12, 202, "22:30:00", "05:00:00", 0);
  Answer(WM_HUB_MODIFY_PLAN_RSP, 0, 0, &changed, sizeof(changed));
  ASSERT_TRUE(data().GetPlan(12, &entry));
  EXPECT_EQ(vexbase::FieldText(entry.plan.achStartTime, sizeof(entry.plan.achStartTime)), "22:30:00");
  EXPECT_EQ(vexbase::FieldText(entry.plan.achEndTime, sizeof(entry.plan.achEndTime)), "05:00:00");
  EXPECT_EQ(entry.plan.nPlanStatus, 1) << "only the times change";
  // Two requests came with the first list, one for each plan, and the successful change adds the
  // third.
  EXPECT_EQ(hub().CallCount("HubletMain.GetPlanDeviceList"), 3) << "the cameras are asked again";
  EXPECT_NE(RowControl(editor, 12, L"LbSetTime")->GetText().find(L"22:30:00--05:00:00"), std::wstring::npos);
  Answer(WM_HUB_MODIFY_PLAN_RSP, 5, 0, &changed, sizeof(changed));
  EXPECT_EQ(ShownNotice(), GetErrorCodeText(5)) << "a refused change says so";
  CloseNotice();
  // Plan 77 was never listed. Such an answer must neither reach the listener nor remove an entry.
  Answer(WM_HUB_DELETE_PLAN_RSP, 0, 77);
  EXPECT_TRUE(listener_.removed.empty()) << "deleting an unknown plan changes nothing";
  EXPECT_EQ(data().Entries().size(), 2u);
  Answer(WM_HUB_DELETE_PLAN_RSP, 0, 12);
  EXPECT_EQ(listener_.removed, std::vector<int>{12});
  data().Clear();
  EXPECT_TRUE(data().Entries().empty());
  EXPECT_FALSE(data().Loaded()) << "sign-out empties the plan data";
}

TEST_F(FrontdeskStoreDutyTest, OpeningWithoutAStoreWithCamerasShowsTheModalNoticeAndNoWindow) {
  OrgTreeCache::GetInstance()->Clear();
  ShowStoreKeepSetDlg(nullptr);
  CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance();
  ASSERT_NE(editor, nullptr);
  // The answer is set before Open, because the notice is modal and Open does not return until it
  // has been answered.
  ui().AnswerModal(1);
  EXPECT_FALSE(editor->Open());
  EXPECT_EQ(ui().ModalCount(), 1);
  // The editor object and its window exist after a refused Open; what must not happen is the
  // window being shown.
  EXPECT_FALSE(::IsWindowVisible(editor->GetHWND()));
}

TEST_F(FrontdeskStoreDutyTest, CreatingSendsTheDefaultsTheCamerasAndEachUserOnce) {
  SeedStores();
  RolesWithUsers();
  // Store 201 already has a plan and 203 has no camera, which leaves 202 as the store the form
  // must choose.
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00", 1)});
  CStoreKeepSetDlg* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->CreateRowShown());
  ASSERT_TRUE(ui().Click(L"BtnAddStoreKeep"));
  EXPECT_FALSE(editor->ChangeMode());
  EXPECT_EQ(editor->SelectedStoreId(), 202) << "the first store without a plan";
  ASSERT_FALSE(hub().login().userListRequests.empty());
  EXPECT_EQ(hub().login().userListRequests.back(), (std::pair<int, int>{202, 1}));
  // A plan that is still being created has no state to switch, so the button is disabled in this
  // mode.
  EXPECT_FALSE(editor->FindControl(L"BtnKeepState")->IsEnabled());
  hub().Emit(WM_HUB_USER_LIST_FIN, 1, 0);
  auto* buttons = dynamic_cast<DirectUICore::CContainerUI*>(editor->FindControl(L"BtnContainer"));
  // One button for each role. The button of the role being shown is disabled, which marks it as
  // the current one.
  ASSERT_EQ(buttons->GetCount(), 2);
  EXPECT_FALSE(buttons->GetItemAt(0)->IsEnabled()) << "the current role";
  TickEveryone(editor);
  // No camera yet: the save is refused.
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ShownNotice(), LangText("STRING_SEL_IPC_NULL_SGP"));
  CloseNotice();
  EXPECT_TRUE(hub().main().createdPlans.empty());
  // The picker shows the store's camera; it is ticked and saved.
  ui().AnswerModal([this](DirectUICore::CWindowWnd& window) {
    auto& picker = dynamic_cast<CStoreKeepSelectIpcDlg&>(window);
    auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(picker.FindControl(L"SelectIPClayout"));
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->GetCount(), 1);
    EXPECT_EQ(tile->GetItemAt(0)->GetText(), L"West door");
    dynamic_cast<DirectUICore::COptionUI*>(tile->GetItemAt(0))->Selected(true, false);
    EXPECT_TRUE(ui().Click(L"BtnIpcSave"));
  });
  ASSERT_TRUE(ui().Click(L"BtnIPCSelect"));
  ASSERT_EQ(editor->ChosenCameras().size(), 1u);
  // The label puts three spaces after each camera name, and they are there after the last one too.
  EXPECT_EQ(ui().Text(L"Lbipcname"), L"West door   ");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ASSERT_EQ(hub().main().createdPlans.size(), 1u);
  const FakeMain::PlanSave& saved = hub().main().createdPlans[0];
  // When a plan is created, the id sent is that of the store, as the plan has no id of its own
  // yet.
  EXPECT_EQ(saved.id, 202);
  // The time edits were not touched, so the form's defaults are sent: the whole day up to its last
  // second.
  EXPECT_EQ(saved.start, "00:00:00");
  EXPECT_EQ(saved.end, "23:59:59");
  EXPECT_EQ(saved.userIds, (std::vector<int>{71, 72})) << "ann is in two roles and sent once";
  ASSERT_EQ(saved.channels.size(), 1u);
  EXPECT_EQ(saved.channels[0].nDeviceAutoId, 2021);
  EXPECT_TRUE(editor->FindControl(L"PlanListPage")->IsVisible()) << "saving returns to the list";
}

TEST_F(FrontdeskStoreDutyTest, ChangingAPlanSendsTheSwitchFirstKeepsUnknownCamerasAndAcrossMidnightTimes) {
  SeedStores();
  RolesWithUsers();
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00", 0)});
  // Camera 2012 is in the tree under store 201; 9999 is not in the tree at all. The answer sent
  // next makes the plan data read both from the fake.
  hub().main().planChannels[11] = {SdkPlanChannelItem{11, 2012, 1}, SdkPlanChannelItem{11, 9999, 3}};
  Answer(WM_HUB_PLAN_DEVICE_LIST_RSP, 0, 11);
  // The receiver is the second user of role 1, Bob. If he is the one sent at the end, the tick
  // came from the service's receivers, as the test ticks nobody itself.
  hub().main().planReceivers[11] = {hub().login().roleUsers[1][1]};
  CStoreKeepSetDlg* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(ClickControl(editor, RowControl(editor, 11, L"BtnModifyStoreKeep")));
  EXPECT_TRUE(editor->ChangeMode());
  EXPECT_FALSE(editor->FindControl(L"CbStore")->IsEnabled());
  EXPECT_EQ(ui().Text(L"EditStartHour"), L"20");
  EXPECT_EQ(ui().Text(L"EditEndHour"), L"23");
  ASSERT_EQ(editor->ChosenCameras().size(), 2u) << "an unknown camera stays in the form";
  // An unknown camera has a null device, so code that walks over the chosen cameras must check it
  // before use. The ids are kept apart from the device and are what gets saved.
  EXPECT_EQ(editor->ChosenCameras()[1].device, nullptr);
  hub().Emit(WM_HUB_RECV_USER_LIST_RSP);
  // The start minute is left empty on purpose. The end lies before the start, and the editor hands
  // both times on as they are, without refusing or splitting them.
  SetEdits({L"22", L"", L"00", L"06", L"00", L"00"});
  hub().main().modifiedPlans.clear();
  // The fake lists every call since the start, so its length is noted here and only the calls made
  // by this save are looked at.
  const size_t before = hub().Calls().size();
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  std::vector<std::string> order;
  for (size_t k = before; k < hub().Calls().size(); ++k) {
    const std::string& call = hub().Calls()[k];
    // Other calls may come in between and are left out, so the test fixes the order of the switch
    // and the change only.
    if (call == "HubletMain.OpenPlan" || call == "HubletMain.ClosePlan" || call == "HubletMain.ModifyPlan")
      order.push_back(call);
  }
  // The plan has status 0, open, so the save sends the open call and not the close call, and sends
  // it before the change.
  EXPECT_EQ(order, (std::vector<std::string>{"HubletMain.OpenPlan", "HubletMain.ModifyPlan"}));
  ASSERT_EQ(hub().main().modifiedPlans.size(), 1u);
  const FakeMain::PlanSave& saved = hub().main().modifiedPlans[0];
  EXPECT_EQ(saved.start, "22:00:00") << "an empty edit saves as 00";
  EXPECT_EQ(saved.end, "06:00:00");
  EXPECT_EQ(saved.userIds, std::vector<int>{72}) << "the receivers from the service are ticked";
  ASSERT_EQ(saved.channels.size(), 2u);
  // The unknown camera is sent back with its device id and channel 3 unchanged; dropping it would
  // take it out of the plan without the user having asked for that.
  EXPECT_EQ(saved.channels[1].nDeviceAutoId, 9999);
  EXPECT_EQ(saved.channels[1].nChannelId, 3);
}

TEST_F(FrontdeskStoreDutyTest, AnOpenPlanIsNeverDeletedAndAClosedOneOnlyAfterConfirmation) {
  SeedStores();
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00", 0), DutyPlan(12, 202, "21:00:00", "06:00:00", 1)});
  CStoreKeepSetDlg* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  // Plan 11 has status 0, so it is open: the click gives a notice and does not even ask for
  // confirmation.
  ASSERT_TRUE(ClickControl(editor, RowControl(editor, 11, L"BtnDelStoreKeep")));
  EXPECT_EQ(ShownNotice(), LangText("STRING_DEL_FAIL_PLAN_SGP"));
  EXPECT_EQ(ui().ModalCount(), 0) << "no confirmation for an open plan";
  CloseNotice();
  // Answer 2 declines the question and answer 1 confirms it. Both clicks ask, which makes two
  // modal windows, but only the second reaches the service.
  ui().AnswerModal(2);
  ASSERT_TRUE(ClickControl(editor, RowControl(editor, 12, L"BtnDelStoreKeep")));
  EXPECT_EQ(hub().CallCount("HubletMain.DeletePlan"), 0);
  ui().AnswerModal(1);
  ASSERT_TRUE(ClickControl(editor, RowControl(editor, 12, L"BtnDelStoreKeep")));
  EXPECT_EQ(hub().CallCount("HubletMain.DeletePlan"), 1);
  EXPECT_EQ(ui().ModalCount(), 2);
}

}  // namespace

namespace {

class FrontdeskStoreDutyPageTest : public FrontdeskStoreDutyTest {
 protected:
  void SetUp() override {
    FrontdeskStoreDutyTest::SetUp();
    // The page registers itself as the listener when it opens, so the recording listener of the
    // base fixture is taken off.
    data().SetListener(nullptr);
    ASSERT_TRUE(vexbase::EnsureFolder(CKeepPicUI::PictureFolder()));
    // The loader is stopped and the queue emptied before the downloader is replaced, so no picture
    // is being fetched with the old one meanwhile.
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    // Instead of using the network this writes a real 64 x 48 JPEG to the path asked for, so the
    // page can load and show it. It returns 1 for success and 0 for failure and counts each call.
    PicLoadQueue::Get().SetDownloader([this](const char*, const char* localPath) {
      ++downloads_;
      return vexgfx::Picture(64, 48, 0xFF406080).SaveJpeg(localPath) ? 1 : 0;
    });
  }
  // The downloader holds a pointer to this test object, so the loader is stopped and the
  // downloader removed before anything else goes. The host follows before the page it refers to,
  // and the base fixture comes last.
  void TearDown() override {
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    host_.reset();
    page_.reset();
    FrontdeskStoreDutyTest::TearDown();
  }
  void OpenPage() {
    page_ = std::make_unique<CStoreKeep_AppPage>();
    host_ = std::make_unique<DutyPageHost>(*page_);
    ASSERT_NE(host_->Create(nullptr, L"store duty", WS_POPUP, 0, 0, 0, 900, 700), nullptr);
    host_->ShowWindow(true);
    ui().Pump();
  }
  DirectUICore::CContainerUI* Tile(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CContainerUI*>(host_->FindControl(name));
  }
  CKeepPicUI* CellPicture(const wchar_t* tile, int index, const wchar_t* name) {
    auto* cell = dynamic_cast<DirectUICore::CContainerUI*>(Tile(tile)->GetItemAt(index));
    return cell ? dynamic_cast<CKeepPicUI*>(cell->FindSubControl(name)) : nullptr;
  }
  bool ClickOn(DirectUICore::CControlUI* control) {
    if (!control) return false;
    const RECT rc = control->GetPos();
    return ui().ClickAt(host_->GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }

  // The host refers to the page, so it is declared after it and is destroyed first should the
  // fixture go without its TearDown.
  std::unique_ptr<CStoreKeep_AppPage> page_;
  std::unique_ptr<DutyPageHost> host_;
  // Atomic because the picture queue may call the downloader from its own thread while the test
  // reads the count.
  std::atomic<int> downloads_{0};
};

TEST_F(FrontdeskStoreDutyPageTest, ThePlanCellsShowTheNewestPictureAndAClickPagesThroughTheAlarmPictures) {
  OpenPage();
  // Opening the page both makes it the listener and asks for the plan list once; the plans
  // delivered below then reach its cells.
  EXPECT_EQ(data().Listener(), page_.get());
  EXPECT_EQ(hub().CallCount("HubletMain.GetPlanList"), 1);
  SdkPlanInfo tricky = DutyPlan(12, 202, "21:00:00", "06:00:00");
  // The address contains steps to a parent folder. A file name taken from it could point outside
  // the picture folder, while the picture id 12 x 100 gives 1200.jpg inside it.
  vexbase::CopyToField("http://pictures.example/../../x/evil.jpg", tricky.achPicUrl, sizeof(tricky.achPicUrl));
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00"), tricky});
  ASSERT_EQ(Tile(L"PlanTile")->GetCount(), 2);
  CKeepPicUI* first = CellPicture(L"PlanTile", 0, L"KeepPic");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetLocalPath(), CKeepPicUI::PictureFolder() + "1100.jpg");
  EXPECT_EQ(CellPicture(L"PlanTile", 1, L"KeepPic")->GetLocalPath(), CKeepPicUI::PictureFolder() + "1200.jpg")
      << "the file is named by the picture id, never by the address";
  EXPECT_FALSE(first->IsEnabled()) << "no picture yet";
  // A repaint is forced because painting is what asks for the pictures. Two downloads are
  // expected, one for each plan.
  host_->GetPaintManager().GetRoot()->Invalidate();
  ui().Pump();
  ASSERT_TRUE(PumpUntilRealTime([&] { return first->IsEnabled() && downloads_.load() == 2; }, 10000))
      << "the first paint downloads each plan's picture: " << downloads_.load();
  // No page has arrived yet: the notice, and the overview stays.
  ASSERT_TRUE(ClickOn(first));
  EXPECT_EQ(ShownNotice(), LangText("STRING_LIST_LOAD_TIP_AEP"));
  CloseNotice();
  // 0 stands for no plan being shown, so the click without any page has not left the overview.
  EXPECT_EQ(page_->ShownPlanId(), 0);
  for (int number = 1; number <= 5; ++number) DeliverPage(DutyPage(11, number, number * 10, number * 10 + 10, 9));
  ASSERT_TRUE(ClickOn(first));
  EXPECT_EQ(page_->ShownPlanId(), 11);
  EXPECT_EQ(page_->ShownPage(), 1);
  EXPECT_TRUE(host_->FindControl(L"KeepDetailPage")->IsVisible());
  ASSERT_EQ(Tile(L"DetailTile")->GetCount(), CStoreKeep_AppPage::kPicturesPerPage);
  // The first picture of page 1 has the id 1 x 1000 + 0, and the file is named after it.
  EXPECT_EQ(CellPicture(L"DetailTile", 0, L"KeepDetailPic")->GetLocalPath(), CKeepPicUI::PictureFolder() + "1000.jpg");
  hub().main().motionRequests.clear();
  ASSERT_TRUE(ui().Click(L"BtnNextMotionPage"));
  EXPECT_EQ(page_->ShownPage(), 2);
  // Turning a page is also when the next batch is asked for. Pages 1 to 5 are all there and page 5
  // ended with next cursor 60, so pages 6 to 10 are requested long before the user reaches them.
  EXPECT_EQ(hub().main().motionRequests, std::vector<std::string>{"11 6 5 60"}) << "the whole batch has arrived";
  ASSERT_TRUE(ui().Click(L"BtnPreMotionPage"));
  EXPECT_EQ(page_->ShownPage(), 1);
  ASSERT_TRUE(ui().Click(L"BtnPreMotionPage"));
  EXPECT_EQ(page_->ShownPage(), 1) << "there is no page before the first";
  ASSERT_TRUE(ui().Click(L"BtnReturnList"));
  EXPECT_TRUE(host_->FindControl(L"KeepPlanPage")->IsVisible());
  // A deleted plan leaves the overview.
  Answer(WM_HUB_DELETE_PLAN_RSP, 0, 12);
  EXPECT_EQ(Tile(L"PlanTile")->GetCount(), 1);
  // The host goes first because its destructor unhooks the page. Afterwards the plan data must
  // have no listener left, as it lives on and would call a page that is gone.
  host_.reset();
  page_.reset();
  EXPECT_EQ(data().Listener(), nullptr) << "the page stops listening before it goes";
}

TEST_F(FrontdeskStoreDutyPageTest, TheEditorOpensOnlyForAUserWithTheStoreDutyRight) {
  SeedStores();
  OpenPage();
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00")});
  // The fake reports the rights listed here as missing, while the scripted answer 1 grants the
  // others. The list is emptied further down, and the same click then succeeds.
  hub().login().missingRights = {CStoreKeep_AppPage::kStoreKeepRight};
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_TRUE(ui().Click(L"BtnSetStoreKeep"));
  EXPECT_EQ(ShownNotice(), LangText("STRING_USER_RIGHT_KEEP_AEP"));
  // Without the right the editor is not even created, so there is no hidden window left that could
  // be opened later.
  EXPECT_EQ(CStoreKeepSetDlg::Instance(), nullptr);
  CloseNotice();
  hub().login().missingRights.clear();
  ASSERT_TRUE(ui().Click(L"BtnSetStoreKeep"));
  CStoreKeepSetDlg* editor = CStoreKeepSetDlg::Instance();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(IsWindowVisible(editor->GetHWND()));
  EXPECT_EQ(PlanRows(editor), std::vector<int>{11});
  // A plan added later reaches the editor through the page.
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00"), DutyPlan(13, 202, "01:00:00", "02:00:00")});
  EXPECT_EQ(PlanRows(editor), (std::vector<int>{11, 13}));
  EXPECT_EQ(Tile(L"PlanTile")->GetCount(), 2);
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_FALSE(IsWindowVisible(editor->GetHWND())) << "closing hides the editor";
  // The same object is still there after closing, so the next opening uses it again.
  EXPECT_EQ(CStoreKeepSetDlg::Instance(), editor);
}

struct DutyMapEntry {
  const wchar_t* type;
  const wchar_t* control;
};

// Walks the table to its end marker, so the table must have one. Only the window's own entries are
// collected; those of the base table are not followed.
std::vector<DutyMapEntry> DutyOwnEntries(const DirectUICore::UIEventTable* table) {
  std::vector<DutyMapEntry> entries;
  for (const DirectUICore::UIEventEntry* entry = table->entries; entry->signature != DirectUICore::UISignature::End;
       ++entry)
    entries.push_back({entry->type, entry->control});
  return entries;
}

TEST_F(FrontdeskStoreDutyTest, TheEventMapsOfTheStoreDutyWindowsBindTheirControlsInOrder) {
  // The windows are only constructed and never created, since the event tables can be read from
  // the bare objects.
  CStoreKeep_AppPage page;
  CStoreKeepSetDlg editor;
  CStoreKeepSelectIpcDlg picker(0);
  CDlgTodayFlow popup;
  struct MapCase {
    const char* window;
    const DirectUICore::UIEventTable* table;
    std::vector<DutyMapEntry> entries;
  };
  const MapCase cases[] = {
      {"store-duty page", page.GetMessageMap(),
       {{L"click", L"KeepPic"}, {L"click", L"KeepDetailPic"}, {L"click", L"BtnPreMotionPage"},
        {L"click", L"BtnNextMotionPage"}, {L"click", L"BtnReturnList"}, {L"click", L"BtnSetStoreKeep"}}},
      {"plan editor", editor.GetMessageMap(),
       {{L"click", L"BtnClose"}, {L"click", L"BtnSave"}, {L"click", L"BtnReturn"}, {L"click", L"BtnRole"},
        {L"click", L"BtnState"}, {L"click", L"BtnAddStoreKeep"}, {L"click", L"BtnModifyStoreKeep"},
        {L"click", L"BtnDelStoreKeep"}, {L"itemselect", L"CbStore"}, {L"click", L"BtnIPCSelect"}}},
      {"camera picker", picker.GetMessageMap(), {{L"click", L"BtnIpcClose"}, {L"click", L"BtnIpcSave"}}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.window);
    const std::vector<DutyMapEntry> own = DutyOwnEntries(c.table);
    // This has to be a fatal check: the loop below indexes the expected entries by the actual
    // count, and a longer table would run past their end.
    ASSERT_EQ(own.size(), c.entries.size());
    for (size_t k = 0; k < own.size(); ++k) {
      EXPECT_EQ(std::wstring(own[k].type), c.entries[k].type) << k;
      EXPECT_EQ(std::wstring(own[k].control), c.entries[k].control) << k;
    }
  }
  // The pop-up has no map of its own: every event goes to the dialog base.
  EXPECT_EQ(editor.GetMessageMap()->base, popup.GetMessageMap());
  EXPECT_EQ(picker.GetMessageMap()->base, popup.GetMessageMap());
  EXPECT_EQ(page.GetMessageMap()->base, DirectUICore::CNotifyUIImpl().GetMessageMap());
}

TEST_F(FrontdeskStoreDutyPageTest, TheCreateRowAndTheStoreListFollowThePlans) {
  SeedStores();
  OpenPage();
  // Stores 201 and 202 each have a plan, and 203 has no camera, so no store is left that a new
  // plan could be made for.
  DeliverPlans({DutyPlan(11, 201, "20:00:00", "23:00:00", 1), DutyPlan(12, 202, "21:00:00", "06:00:00", 1)});
  CStoreKeepSetDlg* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(PlanRows(editor), (std::vector<int>{11, 12}));
  EXPECT_FALSE(editor->CreateRowShown()) << "every store with cameras has a plan";
  EXPECT_FALSE(StoreVisible(editor, 201));
  EXPECT_FALSE(StoreVisible(editor, 202));
  // The user deletes the closed plan 12 with its row's button; the page,
  // the plan data's listener, takes its row away when the service confirms.
  ui().AnswerModal(1);
  ASSERT_TRUE(ClickControl(editor, RowControl(editor, 12, L"BtnDelStoreKeep")));
  ASSERT_EQ(hub().CallCount("HubletMain.DeletePlan"), 1);
  // Sending the request changes nothing in the list. The row goes when the service confirms, so a
  // refused deletion would not have to bring it back.
  EXPECT_EQ(PlanRows(editor), (std::vector<int>{11, 12})) << "the row stays until the service answers";
  Answer(WM_HUB_DELETE_PLAN_RSP, 0, 12);
  EXPECT_EQ(PlanRows(editor), std::vector<int>{11});
  EXPECT_TRUE(editor->CreateRowShown());
  EXPECT_TRUE(editor->FindControl(L"BtnAddStoreKeep")->IsVisible());
  // With plan 12 gone, store 202 has cameras but no plan again, so the create row and the store's
  // entry come back together.
  EXPECT_TRUE(StoreVisible(editor, 202)) << "the store can get a plan again";
  // A plan the service lists later goes before the create row, which then
  // hides.
  hub().main().plans = {DutyPlan(11, 201, "20:00:00", "23:00:00", 1), DutyPlan(14, 202, "19:00:00", "20:00:00")};
  hub().Emit(WM_HUB_PLAN_LIST_FIN);
  EXPECT_EQ(PlanRows(editor), (std::vector<int>{11, 14}));
  EXPECT_FALSE(editor->CreateRowShown());
  DirectUICore::CListUI* list = PlanList(editor);
  // The create row is hidden but not removed and is still the last item, so new plans must be
  // inserted before it and not appended.
  EXPECT_NE(dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(list->GetCount() - 1))
                ->FindSubControl(L"BtnAddStoreKeep"),
            nullptr);
}

}  // namespace
