// End to end: the pickers and the store-manager dialogs over the signed-in
// organisation, through hublet, apigate and the simulator's demonstration
// world.
#include <apigate/car_license_api.h>
#include <hublet/hublet.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <set>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "ui/pickers/user_sel_dlg.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/sim_world_fixture.h"
#include "tests/store_picker_answer.h"
#include "ui/pickers/device_sel_dlg.h"
#include "ui/lang_text.h"
#include "ui/pickers/store_list_dlg.h"
#include "ui/pickers/store_manager_dlgs.h"
#include "ui/pickers/store_sel_dlg.h"

namespace {

using DirectUICore::CControlUI;

// Upper limit, in milliseconds, for the sign-in and each wait on an answer; a wait that is met
// earlier ends earlier.
constexpr int kPickerWaitMs = 20000;

// Looks inside one row only, since many rows hold a control of the same name. A row that is null
// or no container gives null, which ClickOn reports as a failure.
CControlUI* E2eSub(CControlUI* row, const wchar_t* name) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  return container ? container->FindSubControl(name) : nullptr;
}

// Leaves the sign-in to each test, because the user picker test must edit the simulator's world
// before the program reads it.
class FrontdeskPickersE2eTest : public SimWorldTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("demo")); }

  // The device list page's loader fills the stores with their channels.
  void SignInDemo(CFrontdeskApp& app) { ASSERT_NO_FATAL_FAILURE(SignInWithDeviceList(app, kPickerWaitMs, debug_)); }


  // Pumps first so that rows just expanded have their final position, then clicks the centre: a
  // control from 10 to 30 is hit at 20. With twice set, the second press goes out as
  // WM_LBUTTONDBLCLK, as Windows reports it.
  void ClickOn(CControlUI* control, bool twice = false) {
    ASSERT_NE(control, nullptr);
    ui().Pump();
    const RECT rc = control->GetPos();
    const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ui().ClickAt(*control->GetManager(), centre);
    if (twice) ui().ClickAt(*control->GetManager(), centre, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
  }

  static CMonitorRefList* TreeOf(DirectUICore::CAppWindow& dialog) {
    return dynamic_cast<CMonitorRefList*>(dialog.FindControl(L"MointorList"));
  }

  vexbase::DebugOutputCapture debug_;
};

TEST_F(FrontdeskPickersE2eTest, TheStoreListReturnsExactlyTheCheckedStoresAndCarPark) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  const cloudsim::World world = sim_->WorldCopy();
  const int first = static_cast<int>(world.stores[0].id);
  const int fourth = static_cast<int>(world.stores[3].id);

  CStoreListDlg stores;
  ASSERT_TRUE(stores.Create(GetAppContext()->hMainWnd, L"stores", WS_POPUP, 0));
  stores.SetSelection({}, {});
  // Queued before ShowModal, which returns only when the dialog is closed, with 1 for a save and 2
  // for a cancel.
  TickStoresInPicker(ui(), {first, fourth});
  ASSERT_EQ(stores.ShowModal(), 1u);
  std::vector<int> chosen = stores.chosenStores;
  // The order of the ids does not matter here; the expected list relies on the first store having
  // the lower id.
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(chosen, (std::vector<int>{first, fourth}));
  EXPECT_TRUE(stores.chosenGroups.empty());

  CStoreListDlg cancelled;
  ASSERT_TRUE(cancelled.Create(GetAppContext()->hMainWnd, L"stores", WS_POPUP, 0));
  cancelled.SetSelection({}, {});
  TickStoresInPicker(ui(), {first}, {}, L"BtnCancel");
  EXPECT_EQ(cancelled.ShowModal(), 2u);
  EXPECT_TRUE(cancelled.chosenStores.empty());

  // The plate cameras and their car parks, as the licence-plate page asks.
  std::string plateStores;
  for (const cloudsim::PlateCamera& camera : world.plates.cameras) {
    plateStores += (plateStores.empty() ? "" : ",") + std::to_string(camera.storeId);
  }
  Sdk_Get_Cheliu_Devlist(plateStores.c_str());
  // The answer arrives later, so the list is polled. At least two car parks are awaited because
  // the checks below expect one under each of the first two cameras.
  ASSERT_TRUE(PumpUntilRealTime(
      [] {
        std::vector<SdkCheliuParkingInfo> parks;
        return GetMainPtr()->GetCheliuPacklistData(nullptr, &parks) >= 2;
      },
      kPickerWaitMs));
  CStoreListDlg cars;
  ASSERT_TRUE(cars.Create(GetAppContext()->hMainWnd, L"cars", WS_POPUP, 0));
  cars.SetMode(CStoreListDlg::kModeCarPark, {});
  cars.SetSelection({}, {});
  const std::string secondCamera = world.plates.cameras[1].cardeviceId;
  // Ticking a store ticks everything below it. The second store then loses its camera and gets one
  // car park back, so the three result lists must differ.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    CMonitorRefList* tree = TreeOf(cars);
    RefNode* firstStore = tree->FindNode(std::to_wstring(world.plates.cameras[0].storeId));
    RefNode* secondStore = tree->FindNode(std::to_wstring(world.plates.cameras[1].storeId));
    ASSERT_NE(firstStore, nullptr);
    ASSERT_NE(secondStore, nullptr);
    ClickOn(E2eSub(firstStore->row, L"chkEmployee"));
    ClickOn(E2eSub(secondStore->row, L"chkEmployee"));
    // Child rows enter the list only when their parent is first expanded; until then the camera
    // row has no place that could be clicked.
    tree->SetChildVisible(secondStore, true);
    RefNode* camera = secondStore->children.front();
    ClickOn(E2eSub(camera->row, L"chkEmployee"));  // unchecks the camera and its car parks
    tree->SetChildVisible(camera, true);
    ClickOn(E2eSub(camera->children.front()->row, L"chkEmployee"));
    ui().Click(L"BtnSave");
  });
  ASSERT_EQ(cars.ShowModal(), 1u);
  std::vector<int> carStores = cars.chosenStores;
  std::sort(carStores.begin(), carStores.end());
  EXPECT_EQ(carStores, (std::vector<int>{static_cast<int>(world.plates.cameras[0].storeId),
                                         static_cast<int>(world.plates.cameras[1].storeId)}));
  // The second camera is left out although one of its car parks is chosen and its store is still
  // reported: each level is saved by its own tick.
  EXPECT_EQ(cars.chosenDeviceIds, (std::vector<std::string>{world.plates.cameras[0].cardeviceId}));
  EXPECT_EQ(cars.chosenCarPortIds,
            (std::vector<std::string>{world.plates.cameras[0].cardeviceId + "#1", secondCamera + "#1"}));
}

TEST_F(FrontdeskPickersE2eTest, TheStorePickerAddsASearchedStoresChannelsOnce) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  // The device module's records of every channel the organisation holds.
  std::vector<SdkChannelInfo> channels;
  // Walks the stores of the signed-in organisation and keeps the channels the device module knows;
  // a return value other than 1 drops the channel.
  for (const CGroup* node : OrgTreeCache::GetInstance()->Stores()) {
    for (const CDeviceItem* item : node->devices) {
      SdkChannelInfo record{};
      if (GetDevicePtr()->GetDeviceInfo(item->storeId, item->deviceId, item->channelId, &record) == 1) channels.push_back(record);
    }
  }
  ASSERT_FALSE(channels.empty());
  const cloudsim::World world = sim_->WorldCopy();
  const cloudsim::Store& store = world.stores[1];
  // Counts what the picker should add. With three channels, one of them at status 0, open is 2,
  // since a closed channel cannot be added.
  size_t open = 0;
  for (const SdkChannelInfo& channel : channels) {
    if (channel.nStoreId == store.id && channel.nChannelStatus == 1) ++open;
  }
  ASSERT_GT(open, 0u) << "the store has channels that can be chosen";
  CStoreSelDlg dialog;
  ASSERT_TRUE(dialog.Create(GetAppContext()->hMainWnd, L"channels", WS_POPUP, 0));
  dialog.SetStores(channels);
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    dialog.FindControl(L"EditSearch")->SetText(vexbase::Utf8ToWide(store.name));
    ui().Click(L"BtnSearch");
    RefNode* row = TreeOf(dialog)->FindNode(std::to_wstring(store.id));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->shown);
    ASSERT_FALSE(row->children.empty());
    EXPECT_TRUE(row->children.front()->shown) << "the searched store shows its channels";
    // The second pass offers the same channels again and must add none. The click on the row comes
    // first to bring the pointer there, as the button is hidden otherwise.
    for (int pass = 0; pass < 2; ++pass) {
      ClickOn(row->row);
      EXPECT_TRUE(E2eSub(row->row, L"BtnAddGroup")->IsVisible()) << "shown while the pointer is over the store";
      ClickOn(E2eSub(row->row, L"BtnAddGroup"));
    }
    ui().Click(L"BtnSave");
  });
  ASSERT_EQ(dialog.ShowModal(), 1u);
  std::set<std::wstring> keys;
  for (const MyListChannel& record : dialog.chosen) {
    keys.insert(FieldToWide(record.serial));
    EXPECT_EQ(FieldToWide(record.storeKey), std::to_wstring(store.id));
  }
  // A repeated serial would merge in the set and leave it smaller than the vector.
  EXPECT_EQ(keys.size(), dialog.chosen.size()) << "no channel twice";
  EXPECT_EQ(dialog.chosen.size(), open);
}

TEST_F(FrontdeskPickersE2eTest, TheUserPickerListsAStoresUsersAndRefusesTheTwentyFirst) {
  const int64_t storeId = sim_->WorldCopy().stores[0].id;
  // Adds accounts 9001 to 9022, which makes 22 users, two more than the limit of 20 set below.
  sim_->EditWorld([storeId](cloudsim::World& world) {
    cloudsim::StoreUsers users;
    users.storeId = storeId;
    for (int64_t id = 9001; id <= 9022; ++id) {
      cloudsim::Account account;
      account.userId = id;
      account.account = "clerk" + std::to_string(id);
      account.userName = account.account;
      account.realName = "Clerk " + std::to_string(id);
      account.password = "x";
      world.accounts.push_back(account);
      users.userIds.push_back(id);
    }
    // The store may already have a user list. The new ids then go to its end, and the trimming
    // below relies on that order.
    auto held = std::find_if(world.humanAlarms.storeUsers.begin(), world.humanAlarms.storeUsers.end(),
                             [storeId](const cloudsim::StoreUsers& entry) { return entry.storeId == storeId; });
    if (held == world.humanAlarms.storeUsers.end()) {
      world.humanAlarms.storeUsers.push_back(users);
    } else {
      held->userIds.insert(held->userIds.end(), users.userIds.begin(), users.userIds.end());
    }
  });
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  GetMainPtr()->GetHumanStoreManager2(std::to_string(storeId).c_str(), 0);
  UserRoleGroup group;
  vexbase::CopyToField("Clerks", group.role.achRolesName, sizeof(group.role.achRolesName));
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        GetDevicePtr()->GetHumanAlarmUserList(static_cast<int>(storeId), &group.users);
        return !group.users.empty();
      },
      kPickerWaitMs));
  ASSERT_GE(group.users.size(), 22u);
  // Keeps the last 22: of 25 users the first three go and 9001 leads. The size check above keeps
  // end() - 22 inside the vector.
  group.users.erase(group.users.begin(), group.users.end() - 22);
  EXPECT_EQ(vexbase::FieldText(group.users[0].achRealName), "Clerk 9001");

  CUserSelDlg dialog;
  dialog.pickLimit = 20;
  ASSERT_TRUE(dialog.Create(GetAppContext()->hMainWnd, L"users", WS_POPUP, 0));
  dialog.SetSelectType(1, {group}, {}, {0});
  int refusals = 0;
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    std::vector<DirectUICore::CCheckBoxUI*> boxes;
    auto* container = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(L"UserContainer"));
    // The picker was given one group, so item 0 is that group's block, with one check box per user
    // in its UserLayout.
    auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(
        dynamic_cast<DirectUICore::CContainerUI*>(container->GetItemAt(0))->FindSubControl(L"UserLayout"));
    for (int index = 0; index < tiles->GetCount(); ++index) {
      boxes.push_back(dynamic_cast<DirectUICore::CCheckBoxUI*>(tiles->GetItemAt(index)));
    }
    ASSERT_EQ(boxes.size(), 22u);
    for (int index = 0; index < 21; ++index) {
      if (index == 20) {
        // The refusal is itself modal and opens inside the click on the 21st box, so its answer
        // must be queued before that click or the click would not return.
        ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
          ++refusals;
          ui().Click(L"OK_Center");
        });
      }
      ASSERT_TRUE(ClickControl(boxes[static_cast<size_t>(index)])) << "user " << index << " in view";
    }
    EXPECT_FALSE(boxes[20]->GetCheck());
    ui().Click(L"BtnSave");
  });
  ASSERT_EQ(dialog.ShowModal(), 1u);
  EXPECT_EQ(refusals, 1);
  ASSERT_EQ(dialog.chosenUsers.size(), 20u);
  EXPECT_EQ(dialog.chosenUsers.front().dwUserId, 9001);
}

TEST_F(FrontdeskPickersE2eTest, TheDevicePickerAsksTheBindingsOfTwentyThreeStoresInThreeBatches) {
  // Only one store of the world has a binding: the batches without any
  // still end, and the picker goes on to the next.
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  const int64_t boundStore = sim_->WorldCopy().cash.bindings.front().storeId;
  CDeviceSelDlg dialog;
  // The ids must be in place before Create, because the dialog then starts asking without a
  // further call.
  for (const cloudsim::Store& store : sim_->WorldCopy().stores) dialog.storeIds.push_back(static_cast<int>(store.id));
  // Fills the list up to 23 whatever the world holds: six stores would be followed by 3001 to
  // 3017.
  for (int id = 3001; dialog.storeIds.size() < 23; ++id) dialog.storeIds.push_back(id);
  const std::string batches[3] = {CDeviceSelDlg::BatchText(dialog.storeIds, 0, nullptr),
                                  CDeviceSelDlg::BatchText(dialog.storeIds, 10, nullptr),
                                  CDeviceSelDlg::BatchText(dialog.storeIds, 20, nullptr)};
  sim_->ClearJournal();
  ASSERT_TRUE(dialog.Create(GetAppContext()->hMainWnd, L"devices", WS_POPUP, 0));
  // Takes only requests whose store_id text equals a whole batch, so other questions about stores
  // do not disturb the count, and keeps them in journal order.
  auto asked = [&] {
    std::vector<std::string> texts;
    for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
      const std::string ids = entry.request.Value("store_id");
      if (std::find(std::begin(batches), std::end(batches), ids) != std::end(batches)) texts.push_back(ids);
    }
    return texts;
  };
  // 22 is the index of the last of the 23 stores. Both conditions are needed, since the third
  // request is in the journal before its answer has been worked in.
  EXPECT_TRUE(PumpUntilRealTime([&] { return asked().size() == 3 && dialog.loadedEnd == 22; }, kPickerWaitMs));
  EXPECT_EQ(asked(), (std::vector<std::string>{batches[0], batches[1], batches[2]}));
  EXPECT_EQ(std::count(batches[2].begin(), batches[2].end(), ',') + 1, 3) << "10, 10 and 3 stores";
  RefNode* bound = TreeOf(dialog)->FindNode(std::to_wstring(boundStore));
  ASSERT_NE(bound, nullptr);
  EXPECT_FALSE(bound->children.empty()) << "the bound camera channel under its store";
  // The dialog never went through ShowModal and no button closed it, so the test removes its
  // window.
  DestroyWindow(dialog.GetHWND());
}

TEST_F(FrontdeskPickersE2eTest, TheManagerDialogsListAndEditAManagerThroughTheService) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInDemo(app));
  const cloudsim::World world = sim_->WorldCopy();
  const int64_t storeId = world.stores[2].id;
  // Without this check the search at the end could find a manager that was there before the edit.
  ASSERT_TRUE(std::none_of(world.humanAlarms.managers.begin(), world.humanAlarms.managers.end(),
                           [&](const cloudsim::StoreManager& manager) { return manager.storeId == storeId; }))
      << "the store has no manager of its own yet";

  // The list shows the managers of the last query.
  HubletMain* main = GetMainPtr();
  ASSERT_NE(main, nullptr);
  main->GetHumanStoreManager(std::to_string(storeId).c_str(), static_cast<int>(VexHandleValue(GetAppContext()->hMainWnd)));
  // One record comes back even though the store has no manager, and it carries the store's name,
  // which the list row shows below.
  ASSERT_TRUE(PumpUntilRealTime([&] {
    std::vector<SdkHumanStoreManager> asked;
    main->GetHumanStoreManagerData(&asked);
    return asked.size() == 1;
  }, kPickerWaitMs));
  CStoreManagerDlg list;
  ASSERT_TRUE(list.Create(GetAppContext()->hMainWnd, L"managers", WS_POPUP, 0));
  EXPECT_EQ(list.FillManagers(), 1);
  auto* rows = dynamic_cast<DirectUICore::CListUI*>(list.FindControl(L"listStoreManager"));
  ASSERT_EQ(rows->GetCount(), 1);
  EXPECT_EQ(E2eSub(rows->GetItemAt(0), L"LbStoreName")->GetText(), vexbase::Utf8ToWide(world.stores[2].name));
  DestroyWindow(list.GetHWND());

  // The settings dialog asks the managers before it opens the editor.
  main->GetHumanStoreManager2(std::to_string(storeId).c_str(), static_cast<int>(VexHandleValue(GetAppContext()->hMainWnd)));
  // This query has a result list of its own, so the answer to the earlier one cannot satisfy the
  // wait.
  ASSERT_TRUE(PumpUntilRealTime([&] {
    std::vector<SdkHumanStoreManager> asked;
    main->GetHumanStoreManagerData2(&asked);
    return asked.size() == 1;
  }, kPickerWaitMs));
  CStoreManagerEditDlg editor;
  ASSERT_TRUE(editor.Create(GetAppContext()->hMainWnd, L"managers", WS_POPUP, 0));
  std::wstring refusal;
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ASSERT_EQ(editor.managers.size(), 1u);
    auto* lines = dynamic_cast<DirectUICore::CListUI*>(editor.FindControl(L"listStoreManager"));
    CControlUI* row = lines->GetItemAt(0);
    // The first number, beginning with 2, is refused with a note; the second, beginning with 1, is
    // accepted. The field is emptied before each attempt because typing adds to what it holds.
    ClickOn(E2eSub(row, L"btn_edit_tel"));
    editor.FindControl(L"ed_Tel1")->SetText(L"");
    ui().Type(L"ed_Tel1", L"23900000000");
    ui().Key(VK_RETURN);
    // Read before the second attempt and kept, since the comparison comes only after the dialog
    // has closed.
    refusal = ui().Text(L"note");
    ClickOn(E2eSub(row, L"btn_edit_tel"));
    editor.FindControl(L"ed_Tel1")->SetText(L"");
    ui().Type(L"ed_Tel1", L"13912345678");
    ui().Key(VK_RETURN);
    ui().Click(L"BtnOk");
    // BtnOk only sends the change and the window closes on the answer, so messages are pumped here
    // until it is gone.
    PumpUntilRealTime([&] { return !IsWindow(editor.GetHWND()); }, kPickerWaitMs);
  });
  EXPECT_EQ(editor.ShowModal(), 1u) << "closed on the service's answer";
  EXPECT_EQ(refusal, LangText("STRING_ACTIVE_THIS_TIP4"));
  // Takes a new copy, since the one from the start of the test does not follow later changes.
  const cloudsim::World after = sim_->WorldCopy();
  const auto added = std::find_if(after.humanAlarms.managers.begin(), after.humanAlarms.managers.end(),
                                  [&](const cloudsim::StoreManager& manager) { return manager.storeId == storeId; });
  ASSERT_NE(added, after.humanAlarms.managers.end()) << "the store has its manager now";
  EXPECT_EQ(added->mobile, "13912345678");
}

}  // namespace
