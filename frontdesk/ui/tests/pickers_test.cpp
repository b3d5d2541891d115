// The reference device list and the pickers built on it, on the fake
// business layer: rows, lazy child rows, search, the collected records, the
// store list's modes and saving, the store and device pickers, the filter
// popup and the split and path dialogs.
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <set>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/custom_wnd_dlg.h"
#include "ui/pickers/device_sel_dlg.h"
#include "ui/pickers/path_choice_dlg.h"
#include "ui/pickers/screen_dev_list_dlg.h"
#include "ui/pickers/store_list_dlg.h"
#include "ui/pickers/store_sel_dlg.h"
#include "ui/lang_text.h"

namespace {

using DirectUICore::CControlUI;

// Builds a channel record with the key the tests look for: device 501 and channel 1 give the
// serial "501#7@1" and the alias "cam501". The 7 in the serial repeats nPropertyId. An open
// channel has status 1, a closed one 0, and the fields not set here stay zero.
SdkChannelInfo PickerChannel(int store, int device, int channel, bool open) {
  SdkChannelInfo record{};
  record.nStoreId = store;
  record.nDeviceAutoId = device;
  record.nChannelId = channel;
  record.nPropertyId = 7;
  record.nChannelStatus = open ? 1 : 0;
  const std::string key = std::to_string(device) + "#7@" + std::to_string(channel);
  vexbase::CopyToField(key, record.achSerial, sizeof(record.achSerial));
  vexbase::CopyToField("cam" + std::to_string(device), record.achAlias, sizeof(record.achAlias));
  return record;
}

// Searches within a single row, because the rows share control names. The result is null if the
// row is null, is no container or has no such control.
CControlUI* PickerSub(CControlUI* row, const wchar_t* name) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  return container ? container->FindSubControl(name) : nullptr;
}

// The organisation of these tests: company 10 (below the root) with group
// 20 (stores 101 "North" and 102 "South"), group 30 (store 103 "East") and
// group 40 without stores.
class FrontdeskPickersTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The cache is a single instance shared by the tests, so its observer and old nodes are
    // dropped first. Each record gives the kind (0 group, 1 store), the id, the parent id and the
    // name; BuildTree links them once all are added.
    OrgTreeCache* cache = OrgTreeCache::GetInstance();
    cache->SetObserver(nullptr);
    cache->Clear();
    cache->AddNode(MakeOrgNodeRecord(0, 10, 1, "Company"));
    cache->AddNode(MakeOrgNodeRecord(0, 20, 10, "Group A"));
    cache->AddNode(MakeOrgNodeRecord(1, 101, 20, "North"));
    cache->AddNode(MakeOrgNodeRecord(1, 102, 20, "South"));
    cache->AddNode(MakeOrgNodeRecord(0, 30, 10, "Group B"));
    cache->AddNode(MakeOrgNodeRecord(1, 103, 30, "East"));
    cache->AddNode(MakeOrgNodeRecord(0, 40, 10, "Group C"));
    cache->BuildTree();
    // Devices are attached after BuildTree, through the finished stores. Only 502 is closed, so
    // store 101 has one channel that can be chosen and one that cannot.
    for (const SdkChannelInfo& channel : {PickerChannel(101, 501, 1, true), PickerChannel(101, 502, 1, false),
                                          PickerChannel(102, 503, 1, true), PickerChannel(103, 504, 1, true)}) {
      cache->FindStore(channel.nStoreId)->AddDevice(channel);
    }
  }
  void TearDown() override {
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }

  // Clicks the control itself (several rows share control names).
  void ClickOn(CControlUI* control, bool twice = false) {
    ASSERT_NE(control, nullptr);
    // Lets a pending layout finish, so that GetPos gives the place where the control is now.
    ui().Pump();
    const RECT rc = control->GetPos();
    const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ui().ClickAt(*control->GetManager(), centre);
    if (twice) ui().ClickAt(*control->GetManager(), centre, WM_LBUTTONDBLCLK, WM_LBUTTONUP);
  }

  // For tests that work on the dialog without a modal loop. Tests that call ShowModal use Create
  // alone. Callers wrap this in ASSERT_NO_FATAL_FAILURE, because a failed assertion here leaves
  // only this helper.
  template <class Dialog>
  void Open(Dialog& dialog) {
    ASSERT_TRUE(dialog.Create(nullptr, L"picker", WS_POPUP, 0));
    dialog.ShowWindow(true);
    ui().Pump();
  }

  // Walks the rows of the list control from top to bottom, not the tree. A node whose row has not
  // yet joined the list is therefore absent, as is a row that is hidden.
  static std::vector<std::wstring> ShownKeys(CMonitorRefList& tree) {
    std::vector<std::wstring> keys;
    for (int index = 0; index < tree.GetCount(); ++index) {
      CControlUI* row = tree.GetItemAt(index);
      RefNode* node = tree.NodeOfRow(row);
      if (node && row->IsVisible()) keys.push_back(node->key);
    }
    return keys;
  }
  // Walks the nodes themselves, depth first and without the starting node, so it also finds rows
  // that are not in the list yet. From group 20 it gives 101, then 102.
  static std::vector<std::wstring> AllKeys(RefNode* node) {
    std::vector<std::wstring> keys;
    for (RefNode* child : node->children) {
      keys.push_back(child->key);
      for (const std::wstring& below : AllKeys(child)) keys.push_back(below);
    }
    return keys;
  }
  static RefNode* RowByKey(RefNode* node, const std::wstring& key) {
    for (RefNode* child : node->children) {
      if (child->key == key) return child;
      if (RefNode* below = RowByKey(child, key)) return below;
    }
    return nullptr;
  }
  // The pointer belongs to a control of the dialog and must not be used once the dialog is gone.
  static CMonitorRefList* TreeOf(DirectUICore::CAppWindow& dialog) {
    return dynamic_cast<CMonitorRefList*>(dialog.FindControl(L"MointorList"));
  }
};

// --- the reference device list

TEST_F(FrontdeskPickersTest, ChannelRowsAreCollectedAsBothRecordsFieldByField) {
  // The key joins device, channel and property with "&&", matching the first channel offered
  // below; 502 has no entry and must come out with mark 0.
  FakeHublet::Get().device().alarmTelephones["501&&1&&7"] = 1;
  CStoreSelDlg dialog;
  ASSERT_NO_FATAL_FAILURE(Open(dialog));
  // Set before SetStores, which fills the rows and their telephone marks.
  dialog.telephoneMarkOption = true;
  dialog.SetStores({PickerChannel(101, 501, 1, true), PickerChannel(101, 502, 1, false)});
  EXPECT_TRUE(dialog.telephoneMarkShown);
  CMonitorRefList* tree = TreeOf(dialog);
  ASSERT_NE(tree, nullptr);
  RefNode* store = tree->FindNode(L"101");
  ASSERT_NE(store, nullptr);

  // The records follow the order of the rows, so index 0 is 501 and index 1 is 502.
  const std::vector<MyListChannel> records = tree->CollectDevices(store);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(FieldToWide(records[0].groupName), L"");
  EXPECT_EQ(FieldToWide(records[0].storeName), L"North");
  EXPECT_EQ(FieldToWide(records[0].deviceName), L"cam501");
  EXPECT_EQ(FieldToWide(records[0].serial), L"501#7@1");
  EXPECT_EQ(FieldToWide(records[0].storeKey), L"101");
  EXPECT_EQ(records[0].online, 1);
  EXPECT_EQ(records[0].deviceId, 501);
  EXPECT_EQ(records[0].telephoneMark, 1);
  // A closed channel keeps its row but gets this addition to its name, and the collected record
  // carries the longer text.
  EXPECT_EQ(FieldToWide(records[1].deviceName), L"cam502 (not open device function)");
  EXPECT_EQ(records[1].online, 0);
  EXPECT_EQ(records[1].deviceId, 502);
  EXPECT_EQ(records[1].telephoneMark, 0);

  const std::vector<PollChannel> tour = tree->CollectStoreRecords(store);
  ASSERT_EQ(tour.size(), 2u);
  EXPECT_EQ(FieldToWide(tour[0].groupName), L"");
  EXPECT_EQ(FieldToWide(tour[0].storeName), L"North");
  EXPECT_EQ(FieldToWide(tour[0].deviceName), L"cam501");
  EXPECT_EQ(FieldToWide(tour[0].serial), L"501#7@1");
  EXPECT_EQ(tour[0].online, 1) << "the row has user data";
  // In this record storeId is filled with the device id, 501, and not with store 101.
  EXPECT_EQ(tour[0].storeId, 501) << "the row's tag";
  // The dialog is a local object, so it is closed and its remaining messages are handled while it
  // still exists.
  dialog.Close(2);
  ui().Pump();
}

TEST_F(FrontdeskPickersTest, ChildRowsJoinTheListAtTheirParentsFirstExpansion) {
  CStoreListDlg dialog;
  ASSERT_NO_FATAL_FAILURE(Open(dialog));
  dialog.SetSelection({}, {});
  CMonitorRefList* tree = TreeOf(dialog);
  ASSERT_NE(tree, nullptr);
  RefNode* groupA = tree->FindNode(L"20");
  ASSERT_NE(groupA, nullptr);
  EXPECT_FALSE(groupA->expanded);
  // Group 40 has no stores and gets no row, which leaves 10, 20 and 30.
  EXPECT_EQ(tree->GetCount(), 3) << "the company and its two groups; the stores wait";
  EXPECT_FALSE(groupA->children.front()->inList);
  EXPECT_EQ(ShownKeys(*tree), (std::vector<std::wstring>{L"10", L"20", L"30"}));
  // The two stores are inserted directly below their group, in front of group 30, and the count
  // goes from 3 to 5.
  tree->SetChildVisible(groupA, true);
  EXPECT_EQ(tree->GetCount(), 5);
  EXPECT_EQ(ShownKeys(*tree), (std::vector<std::wstring>{L"10", L"20", L"101", L"102", L"30"}));
  // Collapsing only hides the two rows, so the count stays at 5 while the visible keys go back to
  // three.
  tree->SetChildVisible(groupA, false);
  EXPECT_EQ(tree->GetCount(), 5) << "rows stay once inserted";
  EXPECT_EQ(ShownKeys(*tree), (std::vector<std::wstring>{L"10", L"20", L"30"}));
}

TEST_F(FrontdeskPickersTest, ASearchThatMatchesNothingAfterFilteringLeavesNoRowAndNothingToCollect) {
  CStoreSelDlg dialog;
  ASSERT_NO_FATAL_FAILURE(Open(dialog));
  dialog.SetStores({PickerChannel(101, 501, 1, true), PickerChannel(103, 504, 1, true)});
  CMonitorRefList* tree = TreeOf(dialog);
  // Marks every row as filtered out; a search then brings back the matches. Without this step rows
  // that do not match could stay visible.
  tree->FilterAll(true);
  EXPECT_FALSE(tree->SearchGroups(L"zzz"));
  EXPECT_TRUE(ShownKeys(*tree).empty());
  RefNode* north = tree->FindNode(L"101");
  // Expanding the store by hand tries to show its channel again, yet collecting goes by the filter
  // mark and still returns nothing.
  tree->SetChildVisible(north, true);
  EXPECT_TRUE(tree->CollectDevices(north).empty()) << "rows under a filtered group are not collected";
  // The text matches a channel's name, so the channel comes back together with the store and
  // company above it. Its row joins the list although nobody expanded store 103.
  EXPECT_TRUE(tree->SearchGroups(L"cam504"));
  EXPECT_EQ(ShownKeys(*tree), (std::vector<std::wstring>{L"10", L"103", L"504#7@1"}));
  // Collecting from the root passes over 501, which was expanded above but is still filtered out.
  const std::vector<MyListChannel> shown = tree->CollectDevices(tree->GetRoot());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(FieldToWide(shown[0].serial), L"504#7@1");
}

TEST_F(FrontdeskPickersTest, UpdatingTheGroupIconsHidesEveryRowWithoutChildren) {
  CStoreSelDlg dialog;
  ASSERT_NO_FATAL_FAILURE(Open(dialog));
  dialog.SetStores({PickerChannel(101, 501, 1, true)});
  CMonitorRefList* tree = TreeOf(dialog);
  // GetRoot is a holder above the visible tree; its first child is the company row.
  RefNode* root = tree->GetRoot()->children.front();
  // The company and store 101 have children and stay visible; the channel row has none and is
  // hidden.
  tree->UpdateGroupIcons(root);
  EXPECT_EQ(ShownKeys(*tree), (std::vector<std::wstring>{L"10", L"101"}));
  // A channel is addressed by its store's key and its own serial. The new state shows in the text
  // colour of its label.
  tree->SetDeviceState(L"101", L"501#7@1", 2);
  auto* label = dynamic_cast<DirectUICore::CLabelUI*>(PickerSub(tree->FindNode(L"101")->children.front()->row, L"employee"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetTextColor(), 0xFFA5AE37u);
}

// --- the store list dialog

struct StoreListModeCase {
  int mode;
  // What the ids do depends on the mode: in mode 1 they are the stores left without the extra
  // label, in modes 2 and 5 they limit which rows are built.
  std::vector<int> preset;
  std::vector<std::wstring> keys;  // every row of the tree, depth first
  std::wstring southText;         // the row text of store 102 ("" when absent)
};

TEST_F(FrontdeskPickersTest, TheStoreListModesChooseAndLabelTheRows) {
  // Mode 1 keeps all stores and labels 102, which is not in its list. Mode 2 builds store 102 and
  // the path to it, although group 20 is not named. Mode 5 wants the group named as well: 101
  // appears under 20, but 103 does not, because 30 is absent from the list.
  const StoreListModeCase cases[] = {
      {0, {}, {L"10", L"20", L"101", L"102", L"30", L"103"}, L"South"},
      {1, {101}, {L"10", L"20", L"101", L"102", L"30", L"103"}, L"South    " + LangText("STRING_STORE_NOT_ARMED")},
      {2, {102}, {L"10", L"20", L"102"}, L"South"},
      {5, {20, 101, 103}, {L"10", L"20", L"101"}, L""},
  };
  for (const StoreListModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    CStoreListDlg dialog;
    ASSERT_NO_FATAL_FAILURE(Open(dialog));
    // The mode comes before SetSelection, since SetSelection builds the rows by it.
    dialog.SetMode(c.mode, c.preset);
    dialog.SetSelection({}, {});
    CMonitorRefList* tree = TreeOf(dialog);
    EXPECT_EQ(AllKeys(tree->GetRoot()), c.keys);
    RefNode* south = tree->FindNode(L"102");
    if (c.southText.empty()) {
      EXPECT_EQ(south, nullptr);
    } else {
      ASSERT_NE(south, nullptr);
      EXPECT_EQ(PickerSub(south->row, L"chkEmployee")->GetText(), c.southText);
    }
    // The label for stores outside the list must not appear on a group row.
    if (c.mode == 1) {
      EXPECT_EQ(PickerSub(tree->FindNode(L"20")->row, L"chkEmployee")->GetText(), L"Group A");
    }
    dialog.Close(2);
    ui().Pump();
  }
}

TEST_F(FrontdeskPickersTest, CheckingAGroupChecksItsStoresAndSaveReportsBoth) {
  CStoreListDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr, L"stores", WS_POPUP, 0));
  // Store 103 is ticked in advance. It is the only store of group 30, yet a save does not report
  // that group, because nobody ticked it.
  dialog.SetSelection({103}, {});
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    CMonitorRefList* tree = TreeOf(dialog);
    // Stores 101 and 102 are ticked along with their group although it is collapsed and their rows
    // are not in the list.
    ClickOn(PickerSub(tree->FindNode(L"20")->row, L"chkEmployee"));
    ui().Click(L"BtnSave");
  });
  EXPECT_EQ(dialog.ShowModal(), 1u);
  EXPECT_EQ(dialog.chosenGroups, (std::vector<int>{20}));
  EXPECT_EQ(dialog.chosenStores, (std::vector<int>{101, 102, 103}));
}

TEST_F(FrontdeskPickersTest, CancellingTheStoreListKeepsTheCallersIds) {
  CStoreListDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr, L"stores", WS_POPUP, 0));
  dialog.SetSelection({101}, {});
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    // Ticking group 30 would add store 103 to a saved result; the cancel must leave the ids passed
    // to SetSelection as they were.
    ClickOn(PickerSub(TreeOf(dialog)->FindNode(L"30")->row, L"chkEmployee"));
    ui().Click(L"BtnCancel");
  });
  EXPECT_EQ(dialog.ShowModal(), 2u);
  EXPECT_EQ(dialog.chosenStores, (std::vector<int>{101}));
}

TEST_F(FrontdeskPickersTest, PresetModeRefusesToSaveWithoutAStore) {
  CStoreListDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr, L"stores", WS_POPUP, 0));
  dialog.SetMode(CStoreListDlg::kModePreset, {20, 101});
  dialog.SetSelection({}, {});
  bool stayedOpen = false;
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ui().Click(L"BtnSave");
    // Checked right after the click, because the cancel below closes the window in either case.
    stayedOpen = IsWindow(dialog.GetHWND());
    EXPECT_EQ(ui().Text(L"note"), LangText("STRING_CHOOSE_ONE_STORE"));
    // The note is a window of its own whose handle is kept in the application context. Both are
    // cleared so that no handle to a destroyed window stays behind.
    DestroyWindow(GetAppContext()->hNotifyMsg);
    GetAppContext()->hNotifyMsg = nullptr;
    ui().Click(L"BtnCancel");
  });
  EXPECT_EQ(dialog.ShowModal(), 2u);
  EXPECT_TRUE(stayedOpen);
}

// The store's name goes into group_name. An empty alias is allowed and leads to a fallback text in
// the row.
SdkCheliuDeviceInfo PickerCamera(int store, const char* storeName, const char* id, const char* alias) {
  SdkCheliuDeviceInfo camera{};
  camera.store_id = store;
  vexbase::CopyToField(storeName, camera.group_name, sizeof(camera.group_name));
  vexbase::CopyToField(id, camera.cardevice_id, sizeof(camera.cardevice_id));
  vexbase::CopyToField(alias, camera.alias, sizeof(camera.alias));
  return camera;
}

// The camera id is written to both id fields. Together with sort it forms the key of the space:
// "CAM-B" and 2 give "CAM-B#2".
SdkCheliuParkingInfo PickerParking(const char* camera, int sort, const char* alias) {
  SdkCheliuParkingInfo parking{};
  vexbase::CopyToField(camera, parking.cardevice_id, sizeof(parking.cardevice_id));
  vexbase::CopyToField(camera, parking.device_id, sizeof(parking.device_id));
  parking.sort = sort;
  vexbase::CopyToField(alias, parking.parking_alias, sizeof(parking.parking_alias));
  return parking;
}

TEST_F(FrontdeskPickersTest, CarParkChoicesAreSavedAndRestoredByTheirIds) {
  FakeMain& main = FakeHublet::Get().main();
  // The spaces of the two cameras are mixed on purpose: the tree must sort them under their camera
  // by id and not by position.
  main.plateCameras = {PickerCamera(101, "North", "CAM-A", "Gate"), PickerCamera(103, "East", "CAM-B", "")};
  main.parkings = {PickerParking("CAM-B", 1, "Bay 1"), PickerParking("CAM-A", 1, ""),
                   PickerParking("CAM-B", 2, "Bay 2")};
  CStoreListDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr, L"cars", WS_POPUP, 0));
  dialog.SetMode(CStoreListDlg::kModeCarPark, {});
  EXPECT_EQ(dialog.FindControl(L"lbTitle")->GetText(), L"select car");
  dialog.SetSelection({}, {});
  CMonitorRefList* tree = TreeOf(dialog);
  // In this mode the stores hang directly below the company, without groups, and store 102 is left
  // out because it has no camera.
  EXPECT_EQ(AllKeys(tree->GetRoot()),
            (std::vector<std::wstring>{L"10", L"101", L"CAM-A", L"CAM-A#1", L"103", L"CAM-B", L"CAM-B#1", L"CAM-B#2"}));
  EXPECT_EQ(PickerSub(tree->FindNode(L"103")->children.front()->row, L"chkEmployee")->GetText(), L"device-none");
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    // One space of CAM-B is ticked by itself, and store 101 is ticked as a whole while still
    // collapsed. The second click must carry down to CAM-A and its space.
    RefNode* cameraB = tree->FindNode(L"103")->children.front();
    tree->SetChildVisible(tree->FindNode(L"103"), true);
    tree->SetChildVisible(cameraB, true);
    ClickOn(PickerSub(cameraB->children.back()->row, L"chkEmployee"));
    ClickOn(PickerSub(tree->FindNode(L"101")->row, L"chkEmployee"));
    ui().Click(L"BtnSave");
  });
  ASSERT_EQ(dialog.ShowModal(), 1u);
  // One ticked space out of two does not report its camera or its store, so 103 and CAM-B are
  // absent while CAM-B#2 is saved.
  EXPECT_EQ(dialog.chosenStores, (std::vector<int>{101}));
  EXPECT_EQ(dialog.chosenDeviceIds, (std::vector<std::string>{"CAM-A"}));
  EXPECT_EQ(dialog.chosenCarPortIds, (std::vector<std::string>{"CAM-A#1", "CAM-B#2"}));

  // The service's lists come back in another order: the same spaces stay chosen.
  std::reverse(main.parkings.begin(), main.parkings.end());
  CStoreListDlg again;
  ASSERT_TRUE(again.Create(nullptr, L"cars", WS_POPUP, 0));
  again.SetMode(CStoreListDlg::kModeCarPark, {});
  // Given before SetSelection, which ticks the spaces with these ids while it builds the rows.
  again.chosenCarPortIds = {"CAM-B#2"};
  again.SetSelection({}, {});
  RefNode* cameraB = TreeOf(again)->FindNode(L"103")->children.front();
  std::vector<std::wstring> checked;
  for (RefNode* space : cameraB->children) {
    if (dynamic_cast<DirectUICore::CCheckBoxUI*>(PickerSub(space->row, L"chkEmployee"))->GetCheck()) checked.push_back(space->key);
  }
  EXPECT_EQ(checked, (std::vector<std::wstring>{L"CAM-B#2"}));
  again.Close(2);
  ui().Pump();
}

TEST_F(FrontdeskPickersTest, ASearchForAStoreShowsItAndItsPathAndTheHintRestoresTheTree) {
  CStoreListDlg dialog;
  ASSERT_NO_FATAL_FAILURE(Open(dialog));
  dialog.SetSelection({}, {});
  CMonitorRefList* tree = TreeOf(dialog);
  ASSERT_TRUE(ui().Type(L"EditSearch", L""));
  // SetText replaces the whole content, so the hint does not end up in front of the searched name.
  dialog.FindControl(L"EditSearch")->SetText(L"East");
  ui().Click(L"BtnSearch");
  EXPECT_EQ(ShownKeys(*tree), (std::vector<std::wstring>{L"10", L"30", L"103"}));
  // Without a match the tree control is hidden as a whole and the tip takes its place.
  dialog.FindControl(L"EditSearch")->SetText(L"nothing");
  ui().Click(L"BtnSearch");
  EXPECT_FALSE(tree->IsVisible());
  EXPECT_TRUE(ui().Visible(L"TipText"));
  EXPECT_EQ(ui().Text(L"TipText"), L"There is no matching search results");
  // The hint text counts as an empty search. The groups come back collapsed, so store 103, found
  // before, is hidden again.
  dialog.FindControl(L"EditSearch")->SetText(L"Please enter a store name");
  ui().Click(L"BtnSearch");
  EXPECT_TRUE(tree->IsVisible());
  EXPECT_EQ(ShownKeys(*tree), (std::vector<std::wstring>{L"10", L"20", L"30"}));
  dialog.Close(2);
  ui().Pump();
}

// --- the store picker

TEST_F(FrontdeskPickersTest, TheStorePickerChoosesEachOpenChannelOnce) {
  CStoreSelDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr, L"channels", WS_POPUP, 0));
  // The caller's current choice holds 502, a closed channel. It must survive, although the same
  // channel could not be picked from the tree.
  std::vector<MyListChannel> current(1);
  WideToField(L"North", current[0].storeName);
  WideToField(L"cam502", current[0].deviceName);
  WideToField(L"502#7@1", current[0].serial);
  EXPECT_EQ(dialog.AddStores(current), 1);
  // Device 599 is offered but not in the organisation cache, so store 101 gets rows for 501 and
  // 502 only.
  dialog.SetStores({PickerChannel(101, 501, 1, true), PickerChannel(101, 502, 1, false), PickerChannel(101, 599, 1, true),
                    PickerChannel(103, 504, 1, true)});
  CMonitorRefList* tree = TreeOf(dialog);
  EXPECT_EQ(tree->FindNode(L"101")->children.size(), 2u) << "a channel the store does not hold adds nothing";
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    RefNode* north = tree->FindNode(L"101");
    tree->SetChildVisible(north, true);
    // A double click adds the channel. The repeat tests a duplicate, and the one on row 1 tries
    // the closed 502.
    ClickOn(north->children[0]->row, true);
    ClickOn(north->children[0]->row, true);
    ClickOn(north->children[1]->row, true);
    RefNode* east = tree->FindNode(L"103");
    tree->SetChildVisible(east, true);
    // The other way to add: a single click selects the row and BtnAdd takes it over.
    ClickOn(east->children[0]->row);
    ui().Click(L"BtnAdd");
    ui().Click(L"BtnSave");
  });
  ASSERT_EQ(dialog.ShowModal(), 1u);
  std::vector<std::wstring> keys;
  for (const MyListChannel& record : dialog.chosen) keys.push_back(FieldToWide(record.serial));
  // The given channel stays first and the others follow in the order they were added.
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"502#7@1", L"501#7@1", L"504#7@1"}))
      << "the offered closed channel stays out; the given one stays in";
  auto* list = dynamic_cast<DirectUICore::CListUI*>(dialog.FindControl(L"PollList"));
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(PickerSub(list->GetItemAt(1), L"employee")->GetText(), L"North-cam501");
}

TEST_F(FrontdeskPickersTest, RemovingOneChosenChannelKeepsTheOthersInOrder) {
  CStoreSelDlg dialog;
  ASSERT_NO_FATAL_FAILURE(Open(dialog));
  std::vector<MyListChannel> current(3);
  const wchar_t* keys[] = {L"a", L"b", L"c"};
  // The serial alone identifies a chosen channel, so the other fields can stay empty.
  for (size_t i = 0; i < 3; ++i) WideToField(keys[i], current[i].serial);
  dialog.AddStores(current);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(dialog.FindControl(L"PollList"));
  ClickOn(PickerSub(list->GetItemAt(1), L"BtnDelDevice"));
  ASSERT_EQ(dialog.chosen.size(), 2u);
  EXPECT_EQ(FieldToWide(dialog.chosen[0].serial), L"a");
  EXPECT_EQ(FieldToWide(dialog.chosen[1].serial), L"c");
  EXPECT_EQ(list->GetCount(), 2);
  // The delete button carries the serial of its row. After the removal the second row must carry
  // "c", or the next delete would hit the wrong channel.
  EXPECT_EQ(PickerSub(list->GetItemAt(1), L"BtnDelDevice")->GetUserData(), L"c");
  dialog.Close(2);
  ui().Pump();
}

TEST_F(FrontdeskPickersTest, TheHintTextSearchesNothingAndAnEmptiedBoxShowsTheTreeAgain) {
  CStoreSelDlg dialog;
  ASSERT_NO_FATAL_FAILURE(Open(dialog));
  dialog.SetStores({PickerChannel(101, 501, 1, true), PickerChannel(103, 504, 1, true)});
  CMonitorRefList* tree = TreeOf(dialog);
  CControlUI* box = dialog.FindControl(L"EditSearch");
  box->SetText(L"nothing here");
  ui().Click(L"BtnSearch");
  EXPECT_FALSE(tree->IsVisible());
  // This dialog has a hint of its own, worded differently from that of the store list.
  box->SetText(L"enter a name to search");
  ui().Click(L"BtnSearch");
  EXPECT_TRUE(tree->IsVisible()) << "the hint is an empty search";
  EXPECT_FALSE(ui().Visible(L"TipContainer"));
  box->SetText(L"x");
  // The click gives the box the focus so that Backspace deletes the single letter. Emptying the
  // box by key restores the tree without a press of BtnSearch.
  ASSERT_TRUE(ui().Click(L"EditSearch"));
  ui().Key(VK_BACK);
  EXPECT_TRUE(tree->IsVisible());
  EXPECT_EQ(ShownKeys(*tree), (std::vector<std::wstring>{L"10", L"101", L"103"}))
      << "the groups with channels, their channel rows hidden";
  // With no rows at all, an emptied box has no tree to show and the tip says so instead.
  tree->RemoveAll();
  box->SetText(L"x");
  ASSERT_TRUE(ui().Click(L"EditSearch"));
  ui().Key(VK_BACK);
  EXPECT_EQ(ui().Text(L"TipText"), L"The organisation has no devices");
  dialog.Close(2);
  ui().Pump();
}

// --- the device picker

TEST_F(FrontdeskPickersTest, TheDevicePickerAsksBindingsTenStoresAtATimeAndRebuildsAfterEachAnswer) {
  FakeDevice& device = FakeHublet::Get().device();
  // Each pair is a device and a channel. Store 101 has no device 777, so that pair must not
  // produce a row.
  device.posBindings[101] = {{501, 1}, {777, 1}};
  device.posBindings[103] = {{504, 1}};
  CDeviceSelDlg dialog;
  // Gives 101, 1002, 103, 1004 and so on up to 1022. With the three ids added below there are 25
  // stores, asked as 10, 10 and 5.
  for (int id = 1; id <= 22; ++id) dialog.storeIds.push_back(id == 3 ? 103 : (id == 1 ? 101 : 1000 + id));
  dialog.storeIds.insert(dialog.storeIds.end(), {2001, 2002, 2003});
  ASSERT_NO_FATAL_FAILURE(Open(dialog));
  CMonitorRefList* tree = TreeOf(dialog);
  // Opening sends the first batch only; the next one waits for an answer.
  ASSERT_EQ(device.posBindRequests.size(), 1u);
  EXPECT_EQ(device.posBindRequests[0], "101,1002,103,1004,1005,1006,1007,1008,1009,1010");
  EXPECT_TRUE(tree->FindNode(L"101")->children.empty()) << "no channels before the first answer";
  // Each message plays the part of one answer. SendMessageW returns after the dialog has handled
  // it, so the first two each lead to the next request, and the third finds no batch left and adds
  // none.
  for (int answer = 0; answer < 3; ++answer) {
    SendMessageW(dialog.GetHWND(), WM_UI_NO_BOUND_DEVICE, 0, 0);
  }
  ASSERT_EQ(device.posBindRequests.size(), 3u);
  EXPECT_EQ(device.posBindRequests[1], "1011,1012,1013,1014,1015,1016,1017,1018,1019,1020");
  EXPECT_EQ(device.posBindRequests[2], "1021,1022,2001,2002,2003");
  ASSERT_EQ(tree->FindNode(L"101")->children.size(), 1u) << "a pair without a device entry adds nothing";
  EXPECT_EQ(tree->FindNode(L"101")->children[0]->key, L"501#7@1");
  EXPECT_EQ(dialog.ChosenDevice(), nullptr);
  dialog.Close(2);
  ui().Pump();
}

TEST_F(FrontdeskPickersTest, TheDevicePickerKeepsOneRadioChoice) {
  FakeDevice& device = FakeHublet::Get().device();
  device.posBindings[101] = {{501, 1}, {502, 1}};
  CDeviceSelDlg dialog;
  dialog.storeIds = {101};
  ASSERT_TRUE(dialog.Create(nullptr, L"devices", WS_POPUP, 0));
  // Rows for channels are built only when an answer arrives, so one is delivered before the dialog
  // is shown.
  SendMessageW(dialog.GetHWND(), WM_UI_NO_BOUND_DEVICE, 0, 0);
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    CMonitorRefList* tree = TreeOf(dialog);
    RefNode* north = tree->FindNode(L"101");
    tree->SetChildVisible(north, true);
    // The second click must clear the first box, as with radio buttons. A click on the box that is
    // already ticked clears it too and leaves no choice, so one more click is needed before
    // saving.
    ClickOn(PickerSub(north->children[0]->row, L"employee"));
    ClickOn(PickerSub(north->children[1]->row, L"employee"));
    EXPECT_FALSE(dynamic_cast<DirectUICore::CCheckBoxUI*>(PickerSub(north->children[0]->row, L"employee"))->GetCheck());
    EXPECT_TRUE(dynamic_cast<DirectUICore::CCheckBoxUI*>(PickerSub(north->children[1]->row, L"employee"))->GetCheck());
    ClickOn(PickerSub(north->children[1]->row, L"employee"));
    EXPECT_EQ(dialog.ChosenDevice(), nullptr) << "unchecked again: nothing chosen";
    ClickOn(PickerSub(north->children[1]->row, L"employee"));
    ui().Click(L"BtnSave");
  });
  ASSERT_EQ(dialog.ShowModal(), 1u);
  // The choice can still be asked for after the dialog has closed, as long as the dialog object
  // exists.
  ASSERT_NE(dialog.ChosenDevice(), nullptr);
  EXPECT_EQ(dialog.ChosenDevice()->deviceId, 502);
}

// --- the filter popup

TEST_F(FrontdeskPickersTest, TheFilterPopupHidesTheStoreStateForOtherCompaniesAndKeepsAChosenTag) {
  FakeMain& main = FakeHublet::Get().main();
  main.storeTags.resize(2);
  main.storeTags[0].nTagId = 7;
  vexbase::CopyToField("Eightch8", main.storeTags[0].achTagName, sizeof(main.storeTags[0].achTagName));
  main.storeTags[1].nTagId = 9;
  vexbase::CopyToField("Ninechar9", main.storeTags[1].achTagName, sizeof(main.storeTags[1].achTagName));
  // The chosen tag is shared by all dialogs of this class and outlives them, so the test sets it
  // to 0 at its start and again at its end.
  CScreenDevListDlg::ChosenStoreTag() = 0;
  CScreenDevListDlg dialog;
  dialog.cameraFilter = 2;
  // The company kind is not scripted yet, so Create hides the store state and resets this 1 to 0.
  // A filter the user cannot see must not stay active.
  dialog.storeFilter = 1;
  ASSERT_TRUE(dialog.Create(nullptr, L"filter", WS_POPUP, 0));
  RECT rc{};
  GetClientRect(dialog.GetHWND(), &rc);
  EXPECT_EQ(rc.right - rc.left, 600);
  EXPECT_EQ(rc.bottom - rc.top, 460);
  EXPECT_EQ(dialog.storeFilter, 0);
  EXPECT_FALSE(dialog.FindControl(L"lyStoreState")->IsVisible());
  auto* tags = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(L"lyStoreTag"));
  // The entry "All" comes first, followed by the two tags.
  ASSERT_EQ(tags->GetCount(), 3);
  EXPECT_EQ(tags->GetItemAt(0)->GetText(), L"All");
  // Eight characters get no tooltip and nine do, which fixes the limit between the two names.
  EXPECT_TRUE(tags->GetItemAt(1)->GetToolTip().empty());
  EXPECT_EQ(tags->GetItemAt(2)->GetToolTip(), L"Ninechar9");
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ClickOn(tags->GetItemAt(2));
    ui().Click(L"CbIpcOnline");
    ui().Click(L"BtnCancel");
  });
  EXPECT_EQ(dialog.ShowModal(), 2u);
  EXPECT_EQ(CScreenDevListDlg::ChosenStoreTag(), 9) << "a cancel keeps the tag";
  // The click on CbIpcOnline changed the filter from 2 to 1, and the cancel does not take that
  // back.
  EXPECT_EQ(dialog.cameraFilter, 1);

  // Scripted before the next dialog is created, since Create decides by the company kind whether
  // the store filter is kept.
  FakeHublet::Get().Script("HubletLogin.GetCompanyKind", 2);
  CScreenDevListDlg next;
  next.storeFilter = 2;
  ASSERT_TRUE(next.Create(nullptr, L"filter", WS_POPUP, 0));
  EXPECT_EQ(next.storeFilter, 2);
  EXPECT_TRUE(dynamic_cast<DirectUICore::CCheckBoxUI*>(next.FindControl(L"CbStorecUnopen"))->GetCheck());
  auto* nextTags = dynamic_cast<DirectUICore::CContainerUI*>(next.FindControl(L"lyStoreTag"));
  // The tag chosen in the first dialog, 9, is found in the shared value and its box is ticked
  // again.
  EXPECT_TRUE(dynamic_cast<DirectUICore::CCheckBoxUI*>(nextTags->GetItemAt(2))->GetCheck());
  next.Close(2);
  ui().Pump();
  CScreenDevListDlg::ChosenStoreTag() = 0;
}

// --- the split and path dialogs

struct SplitClampCase {
  // The limit given to the dialog; it affects what becomes of a typed number, as the two cases
  // with 9 show.
  int maximum;
  std::wstring typed;
  std::wstring shown;  // the box after it was left
};

TEST_F(FrontdeskPickersTest, TheSplitBoxesClampToOneToFiveWhenLeft) {
  // With maximum 16, both 9 and 12 come down to 5, and 0 or an empty box goes up to 1. With
  // maximum 5, a typed 9 ends as 1, the same result as for an empty box.
  const SplitClampCase cases[] = {
      {16, L"9", L"5"}, {16, L"12", L"5"}, {16, L"0", L"1"}, {16, L"", L"1"},
      {5, L"3", L"3"},  {5, L"9", L"1"},   {5, L"", L"1"},
  };
  for (const SplitClampCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.maximum) + " " + vexbase::WideToUtf8(c.typed));
    CCustomWndDlg dialog;
    dialog.maximum = c.maximum;
    dialog.columns = 2;
    dialog.rows = 3;
    ASSERT_TRUE(dialog.Create(nullptr, L"split", WS_POPUP, 0));
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
      EXPECT_EQ(ui().Text(L"edWndW"), L"2");
      EXPECT_EQ(ui().Text(L"edWndH"), L"3");
      // Removes the 2 put there by columns, since typing adds to the text already in the box.
      dialog.FindControl(L"edWndW")->SetText(L"");
      ui().Click(L"edWndW");
      ui().Type(L"edWndW", c.typed);
      // Moves the focus to the other box. The number is corrected when its box is left, not while
      // it is being typed.
      ui().Click(L"edWndH");
      EXPECT_EQ(ui().Text(L"edWndW"), c.shown);
      ui().Click(L"BtnSave");
    });
    ASSERT_EQ(dialog.ShowModal(), 1u);
    // The save takes over the corrected number and leaves the untouched box at 3.
    EXPECT_EQ(std::to_wstring(dialog.columns), c.shown);
    EXPECT_EQ(dialog.rows, 3);
  }
  // Text that is no number and a negative number both end at the lower limit.
  EXPECT_EQ(CCustomWndDlg::ClampedSplit(L"abc"), 1);
  EXPECT_EQ(CCustomWndDlg::ClampedSplit(L"-4"), 1);
}

TEST_F(FrontdeskPickersTest, ThePathDialogWritesTheEntriesOnlyAfterOk) {
  std::wstring folder = L"/tmp/exports/";
  std::wstring name = L"report";
  // The close is posted, not sent, so this answer has returned before the window starts to close.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) { PostMessageW(window.GetHWND(), WM_CLOSE, 0, 0); });
  EXPECT_FALSE(ShowPathChoice(folder, name)) << "closed by the window's own close: cancelled";
  EXPECT_EQ(folder, L"/tmp/exports/");
  EXPECT_EQ(name, L"report");

  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_EQ(ui().Text(L"EditSaveDir"), L"/tmp/exports/");
    // The typed text holds ten letters with nine refused characters between them. It is added
    // behind "report", so sixteen characters remain.
    ui().Type(L"EditFileName", L"a:b\\c/d*e?f\"g<h>i|j");
    ui().Click(L"BtnOk");
  });
  EXPECT_TRUE(ShowPathChoice(folder, name));
  EXPECT_EQ(name, L"reportabcdefghij") << "the nine refused characters never reach the box";
  EXPECT_EQ(folder, L"/tmp/exports/");

  ui().AnswerModalByClick(L"BtnCancel");
  EXPECT_FALSE(ShowPathChoice(folder, name));
}

}  // namespace
