// The tour dialogs on the fake business layer: the manager's checks, rows
// and results.
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "devices/poll_list.h"
#include "devices/poll_config_dlg.h"
#include "devices/poll_manager_dlg.h"
#include "devices/poll_order_dlg.h"
#include "devices/poll_share_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/lang_text.h"

namespace {

using DirectUICore::CControlUI;

// The serial text, such as "501#7@1" for device 501, is the key under which tests find the camera
// again: in the fake device module's channel map and in the tree rows. It has to stay the same
// text that TourSerial builds.
SdkChannelInfo TourDevice(int store, int device) {
  SdkChannelInfo record{};
  record.nStoreId = store;
  record.nDeviceAutoId = device;
  record.nChannelId = 1;
  record.nPropertyId = 7;
  record.nChannelStatus = 1;
  vexbase::CopyToField(std::to_string(device) + "#7@1", record.achSerial, sizeof(record.achSerial));
  vexbase::CopyToField("cam" + std::to_string(device), record.achAlias, sizeof(record.achAlias));
  return record;
}

// Wide twin of the serial written by TourDevice. RowByKey compares it with a row's key, so a
// change to one format without the other makes the camera lookups return null.
std::wstring TourSerial(int device) { return std::to_wstring(device) + L"#7@1"; }

// An interval of 20 s is the lowest value the manager accepts, as the 19 s and 20 s rows of the
// form test show. Start and end both 0 stand for a group without an automatic period.
PollGroupInfo ServiceGroup(const char* name, int id, uint32_t start = 0, uint32_t end = 0) {
  PollGroupInfo info{};
  vexbase::CopyToField(name, info.group_name, sizeof(info.group_name));
  info.group_id = id;
  info.time_interval = 20;
  info.auto_start_time = start;
  info.auto_end_time = end;
  return info;
}

// Flattens the arguments of a callback into one string, so a single vector comparison checks
// values, order and number of calls. Task 77 for group "New" with flag 1 is recorded as "77 New
// 1".
class RecordingTourObserver : public IPolllnterface {
 public:
  void OnGroupAdded(PollGroup group) override { added.push_back(GroupNameOf(group)); }
  void OnGroupPending(int task, std::wstring name, int flag) override {
    pending.push_back(std::to_wstring(task) + L" " + name + L" " + std::to_wstring(flag));
  }
  std::vector<std::wstring> added;
  std::vector<std::wstring> pending;
};

// Company 10 below the root with group 20 (stores 101 "North" with
// cameras 501 and 502, 102 "South" with 503) and store 103 "East" (504,
// 505) directly below the company.
class FrontdeskTourDialogTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The tips and dialogs are reached through the application context, so the recording window is
    // entered there as the main window before a dialog is created. It also owns the dialogs and
    // collects the messages sent to it.
    GetAppContext()->hMainWnd = main_.hwnd();
    OrgTreeCache* cache = OrgTreeCache::GetInstance();
    // The cache is a singleton, so an observer set elsewhere is taken off before the tree is
    // emptied and refilled.
    cache->SetObserver(nullptr);
    cache->Clear();
    // The arguments are the kind (0 for company and group, 1 for a store), the id, the parent's id
    // and the name. Parent 1 is the root.
    cache->AddNode(MakeOrgNodeRecord(0, 10, 1, "Company"));
    cache->AddNode(MakeOrgNodeRecord(0, 20, 10, "Group A"));
    cache->AddNode(MakeOrgNodeRecord(1, 101, 20, "North"));
    cache->AddNode(MakeOrgNodeRecord(1, 102, 20, "South"));
    cache->AddNode(MakeOrgNodeRecord(1, 103, 10, "East"));
    cache->BuildTree();
    // A camera is registered twice: below its store in the tree cache, and in the fake device
    // module under its serial. The two are independent, which lets a test make the device module
    // forget a camera that the tree still shows.
    for (const SdkChannelInfo& channel : {TourDevice(101, 501), TourDevice(101, 502), TourDevice(102, 503),
                                          TourDevice(103, 504), TourDevice(103, 505)}) {
      cache->FindStore(channel.nStoreId)->AddDevice(channel);
      hub().device().channels[vexbase::FieldText(channel.achSerial)] = channel;
    }
    // Reset comes before the observer is set, so the recording starts empty with the test's own
    // actions.
    PollGroupStore::GetInstance()->Reset();
    PollGroupStore::GetInstance()->observer = &observer_;
  }
  void TearDown() override {
    // The store outlives the fixture while observer_ is a member of it, so the pointer is removed
    // first. Otherwise the Reset below, or a later test, could call into a destroyed object.
    PollGroupStore::GetInstance()->observer = nullptr;
    PollGroupStore::GetInstance()->Reset();
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }

  // A group the store holds (and the service, with `id`).
  void HoldGroup(const wchar_t* name, int id, std::vector<int> devices, uint32_t start = 0, uint32_t end = 0) {
    PollGroup group;
    WideToField(name, group.name);
    group.autoStart = static_cast<int32_t>(start);
    group.autoEnd = static_cast<int32_t>(end);
    for (int device : devices) {
      PollChannel channel{};
      WideToField(name, channel.groupName);
      WideToField(L"North", channel.storeName);
      WideToField(L"cam" + std::to_wstring(device), channel.deviceName);
      WideToField(TourSerial(device), channel.serial);
      channel.online = 1;
      // Repeats the assignment made in SetUp: 501 and 502 belong to store 101, 503 to 102, 504 and
      // 505 to 103. A camera added there needs its place here too.
      channel.storeId = device < 503 ? 101 : device == 503 ? 102 : 103;
      group.channels.push_back(channel);
    }
    // The group goes to the store without an id; the id exists only in the service's entry pushed
    // below under the same name. Tests that modify a group expect the request to carry that id.
    PollGroupStore::GetInstance()->groups.push_back(group);
    PollGroupStore::GetInstance()->SaveGroups();
    hub().device().pollGroups.push_back(ServiceGroup(vexbase::WideToUtf8(name).c_str(), id, start, end));
  }

  // The caller gets a bare pointer and never deletes it; the tests end the dialog by destroying
  // its window or by sending it a result. `group` is null for a new group (mode 0) and points to
  // the edited one in mode 1. Pumping at the end lets the window settle before controls are looked
  // up and clicked.
  CPollManagerDlg* OpenManager(int mode, const PollGroup* group) {
    auto* dialog = new CPollManagerDlg();
    EXPECT_TRUE(dialog->Create(main_.hwnd(), L"tour", WS_POPUP, 0));
    dialog->SetMode(mode, group);
    dialog->ShowWindow(true);
    ui().Pump();
    return dialog;
  }
  // Gives null when the control is absent or of another class; AddFromTree asserts on that before
  // using it.
  static CMonitorRefList* TreeOf(CPollManagerDlg& dialog) {
    return dynamic_cast<CMonitorRefList*>(dialog.FindControl(L"MointorList"));
  }
  // Depth-first search below `node`; the node itself is not compared. Stores and groups are keyed
  // by their id as text, cameras by their serial. Null means that no row has the key.
  static RefNode* RowByKey(RefNode* node, const std::wstring& key) {
    for (RefNode* child : node->children) {
      if (child->key == key) return child;
      if (RefNode* below = RowByKey(child, key)) return below;
    }
    return nullptr;
  }
  // Selects a camera's row of the device tree (its groups opened) and
  // presses the add button.
  void AddFromTree(CPollManagerDlg& dialog, int device) {
    CMonitorRefList* tree = TreeOf(dialog);
    ASSERT_NE(tree, nullptr);
    RefNode* node = RowByKey(tree->GetRoot(), TourSerial(device));
    ASSERT_NE(node, nullptr) << device;
    std::vector<RefNode*> chain;
    // Walks from the camera up to the root, which is left out, and inserts at the front, so the
    // outermost group comes first. For camera 501 group 20 stands before store 101, and the loop
    // below opens them in that order.
    for (RefNode* up = node->parent; up && up != tree->GetRoot(); up = up->parent) chain.insert(chain.begin(), up);
    for (RefNode* up : chain) tree->SetChildVisible(up, true);
    // The index is asked for after the groups are opened, so it is the row's position in the list
    // as it now stands.
    tree->SelectItem(tree->GetItemIndex(node->row));
    Click(dialog, dialog.FindControl(L"BtnAdd"));
  }
  void Click(CPollManagerDlg& dialog, CControlUI* control) {
    // A fatal assertion only leaves this helper, not the test that called it. Callers that must
    // stop as well wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(control, nullptr);
    // Pending layout work has to run before GetPos, or the click could land where the control used
    // to be. The second pump lets the effects of the click finish before the caller checks them.
    ui().Pump();
    const RECT rc = control->GetPos();
    ui().ClickAt(dialog.GetPaintManager(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    ui().Pump();
  }
  static void SetText(CPollManagerDlg& dialog, const wchar_t* name, const std::wstring& text) {
    dialog.FindControl(name)->SetText(text);
  }
  static void SetPeriod(CPollManagerDlg& dialog, int start, int end) {
    dynamic_cast<DirectUICore::COptionUI*>(dialog.FindControl(L"chkAutoOpen"))->Selected(true, false);
    dynamic_cast<DirectUICore::COptionUI*>(dialog.FindControl(L"chkAutoClose"))->Selected(false, false);
    // Splits seconds since midnight over the three edits. An end of 08:00 plus 119 s is 28919,
    // which gives hour 8, minute 481 % 60 = 1 and second 59.
    const std::pair<const wchar_t*, int> edits[] = {
        {L"EditStartHour", start / 3600}, {L"EditStartMin", start / 60 % 60}, {L"EditStartSec", start % 60},
        {L"EditEndHour", end / 3600},     {L"EditEndMin", end / 60 % 60},     {L"EditEndSec", end % 60}};
    for (const auto& [name, value] : edits) SetText(dialog, name, std::to_wstring(value));
  }
  std::wstring ShownTip() {
    HWND box = GetAppContext()->hNotifyMsg;
    // "-" stands for no tip window at all, so a missing tip can be told from one with an empty
    // text, and the failed comparison shows it.
    return box && IsWindow(box) ? ui().Text(L"note") : L"-";
  }
  void CloseTip() {
    // The handle in the context may belong to a window that is already gone, hence the IsWindow
    // test. Clearing it afterwards keeps a later ShownTip from reporting an earlier tip; tests
    // call this before the step whose tip they check.
    if (HWND box = GetAppContext()->hNotifyMsg; box && IsWindow(box)) DestroyWindow(box);
    GetAppContext()->hNotifyMsg = nullptr;
  }

  RecordingTarget main_;
  RecordingTourObserver observer_;
};

// Runs one table of form inputs through a fresh dialog per row. A refused row breaks a single rule
// and keeps its other values valid, so the tip identifies the check that stopped it.
TEST_F(FrontdeskTourDialogTest, ManagerChecksTheFormInOrder) {
  struct Row {
    const char* what;
    int mode;             // 1 modifies "Mine" (service id 5, or 0 for a lost id)
    std::wstring name;
    int channels;         // cameras 501.. added
    int minutes, seconds;
    int start, end;       // -1: automatic start off
    const char* tip;      // nullptr: the request goes out
  };
  // 08:00 lies clear of the periods held by "Taken" (22:00 to 23:00) and "Mine" (06:00 to 07:00),
  // so the rows of 119 s and 120 s are decided by length alone.
  const int eight = 8 * 3600;
  // The pairs of rows mark the limits: an interval from 20 s to 3600 s is accepted with both ends
  // included (60 min 0 s passes, 60 min 1 s does not), and a period needs at least 120 s. The
  // overlap row asks for 21:00 to 23:00 and so meets "Taken" in its last hour.
  const std::vector<Row> rows = {
      {"empty name", 0, L"", 2, 0, 20, -1, 0, "STRING_POLL_EMPTY_TIP"},
      {"name of another group", 0, L"Taken", 2, 0, 20, -1, 0, "STRING_POLL_NAME_EXIST_PGP"},
      {"one channel", 0, L"New", 1, 0, 20, -1, 0, "STRING_MIN_DEV_POLL_PGP"},
      {"19 s", 0, L"New", 2, 0, 19, -1, 0, "STRING_PLAY_INTER_LIM"},
      {"20 s", 0, L"New", 2, 0, 20, -1, 0, nullptr},
      {"3600 s", 0, L"New", 2, 60, 0, -1, 0, nullptr},
      {"3601 s", 0, L"New", 2, 60, 1, -1, 0, "STRING_PLAY_INTER_LIM"},
      {"period 119 s", 0, L"New", 2, 0, 20, eight, eight + 119, "STRING_POLLTIME_ERR_TIP"},
      {"period 120 s", 0, L"New", 2, 0, 20, eight, eight + 120, nullptr},
      {"overlap", 0, L"New", 2, 0, 20, 21 * 3600, 23 * 3600, "overlap"},
      {"renamed onto another", 1, L"Taken", 2, 0, 20, -1, 0, "STRING_POLL_NAME_EXIST_PGP"},
      {"own name kept", 1, L"Mine", 2, 0, 20, -1, 0, nullptr},
      {"own period does not overlap itself", 1, L"Mine", 2, 0, 20, 6 * 3600, 7 * 3600, nullptr},
      {"id lost", 1, L"Mine", 2, 0, 20, -1, 0, "STRING_POLL_EMPTY_TIP"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Store, service list and recorded requests are emptied for each row. Without that, the size
    // check and index 0 further down would refer to requests of earlier rows.
    PollGroupStore::GetInstance()->Reset();
    hub().device().pollGroups.clear();
    hub().device().sentPollGroups.clear();
    // "Taken" holds camera 505, which no row adds, so its membership cannot get in the way of 501
    // and 502.
    HoldGroup(L"Taken", 4, {505}, 22 * 3600, 23 * 3600);
    // "Mine" has no cameras, so the dialog's channel count equals row.channels in mode 1 as well.
    // A service id of 0 plays the group whose id cannot be found. It is held last because the next
    // line takes it with back().
    HoldGroup(L"Mine", std::string(row.what) == "id lost" ? 0 : 5, {}, 6 * 3600, 7 * 3600);
    // A copy, so the pointer given to the dialog does not refer into the store's own vector.
    PollGroup mine = PollGroupStore::GetInstance()->groups.back();
    CPollManagerDlg* dialog = OpenManager(row.mode, row.mode == 1 ? &mine : nullptr);
    for (int n = 0; n < row.channels; ++n) ASSERT_NO_FATAL_FAILURE(AddFromTree(*dialog, 501 + n));
    ASSERT_EQ(dialog->Channels().size(), static_cast<size_t>(row.channels));
    SetText(*dialog, L"EditPollSub", row.name);
    SetText(*dialog, L"EditPlayInterM", std::to_wstring(row.minutes));
    SetText(*dialog, L"EditPlayInterS", std::to_wstring(row.seconds));
    // A start of -1 leaves the period as the dialog set it up: none for a new group, the loaded
    // one for "Mine".
    if (row.start >= 0) SetPeriod(*dialog, row.start, row.end);
    // A tip that came up while the form was filled in must not be taken for the answer to the save
    // below.
    CloseTip();
    Click(*dialog, dialog->FindControl(L"BtnSave"));
    if (!row.tip) {
      ASSERT_EQ(hub().device().sentPollGroups.size(), 1u);
      const PollGroupInfo& sent = hub().device().sentPollGroups[0];
      EXPECT_EQ(vexbase::Utf8ToWide(sent.group_name), row.name);
      EXPECT_EQ(sent.group_id, row.mode == 1 ? 5 : 0);
      EXPECT_EQ(sent.time_interval, row.minutes * 60 + row.seconds);
      // "Mine" is loaded with its own period, 06:00 to 07:00.
      const int start = row.start >= 0 ? row.start : row.mode == 1 ? 6 * 3600 : 0;
      const int end = row.start >= 0 ? row.end : row.mode == 1 ? 7 * 3600 : 0;
      EXPECT_EQ(sent.auto_start_time, static_cast<uint32_t>(start));
      EXPECT_EQ(sent.auto_end_time, static_cast<uint32_t>(end));
      // After a request goes out the button stays disabled, since the answer is still awaited and
      // a second click would send the group again. A refused form leaves it enabled, so the entry
      // can be corrected.
      EXPECT_FALSE(dialog->FindControl(L"BtnSave")->IsEnabled());
      EXPECT_TRUE(hub().Called(row.mode == 1 ? "HubletDevice.ModifyPollGroup" : "HubletDevice.AddPollGroup"));
    } else {
      EXPECT_TRUE(hub().device().sentPollGroups.empty());
      // The overlap tip contains the name of the other group, so the check looks for the quoted
      // name instead of comparing the complete text.
      if (std::string(row.tip) == "overlap") {
        EXPECT_NE(ShownTip().find(L"\"Taken\""), std::wstring::npos) << vexbase::WideToUtf8(ShownTip());
      } else {
        EXPECT_EQ(ShownTip(), LangText(row.tip));
      }
      EXPECT_TRUE(dialog->FindControl(L"BtnSave")->IsEnabled());
    }
    CloseTip();
    DestroyWindow(dialog->GetHWND());
    ui().Pump();
  }
}

TEST_F(FrontdeskTourDialogTest, ManagerRowsGoUnderTheirOwnStoreAndEveryWayOfAddingKeepsOneChannel) {
  // Camera 504 belongs to another group from the start. Its tree row has to be disabled, and the
  // add button of store 103 has to pass over it.
  HoldGroup(L"Other", 4, {504});
  CPollManagerDlg* dialog = OpenManager(0, nullptr);
  // The manager enters itself under the same context handle as the configuration dialog does in
  // its own tests.
  EXPECT_EQ(GetAppContext()->hPollConfigDlg, dialog->GetHWND());
  CMonitorRefList* tree = TreeOf(*dialog);
  EXPECT_FALSE(RowByKey(tree->GetRoot(), TourSerial(504))->row->IsEnabled()) << "another group holds it";
  // 503 comes between the two cameras of store 101, so an order by time of adding would differ
  // from the grouping by store checked below. The second 501 has to be ignored, which leaves three
  // channels.
  for (int device : {501, 503, 502, 501}) ASSERT_NO_FATAL_FAILURE(AddFromTree(*dialog, device));
  // The name is typed instead of set as in the other tests, because the check concerns what the
  // edit accepts as input.
  ASSERT_TRUE(ui().Type(L"EditPollSub", L"a&b"));
  EXPECT_EQ(dialog->FindControl(L"EditPollSub")->GetText(), L"ab") << "the name takes no \"&\"";
  CPollList* tours = dialog->TourList();
  ASSERT_NE(tours, nullptr);
  // Keys of the direct children in their display order; comparing them checks both the set of rows
  // and their sequence.
  auto keys = [](const DirectUICore::TreeListNode* node) {
    std::vector<std::wstring> out;
    for (const auto* child : node->children) out.push_back(child->key);
    return out;
  };
  ASSERT_EQ(keys(tours->GetRootNode()), (std::vector<std::wstring>{L"101", L"102"}));
  EXPECT_EQ(keys(tours->GetRootNode()->children[0]), (std::vector<std::wstring>{TourSerial(501), TourSerial(502)}));
  EXPECT_EQ(dialog->Channels().size(), 3u);

  // A group's add button: the held camera is skipped, the added ones stay once.
  for (const wchar_t* group : {L"103", L"20"}) {
    RefNode* node = RowByKey(tree->GetRoot(), group);
    ASSERT_NE(node, nullptr);
    CControlUI* add = dynamic_cast<DirectUICore::CContainerUI*>(node->row)->FindSubControl(L"BtnAddGroup");
    // The test shows the button itself, so the click does not depend on when the tree would make
    // it visible.
    add->SetVisible(true);
    Click(*dialog, add);
  }
  // Store 103 contributes 505 alone, as 504 is held elsewhere. Group 20 covers 501 to 503, which
  // are already present, so three channels become four.
  ASSERT_EQ(dialog->Channels().size(), 4u);
  EXPECT_EQ(keys(tours->GetRootNode()), (std::vector<std::wstring>{L"101", L"102", L"103"}));
  EXPECT_EQ(keys(tours->GetRootNode()->children[2]), (std::vector<std::wstring>{TourSerial(505)}));
  EXPECT_EQ(tours->Part(tours->GetRootNode()->children[2]->children[0], L"employee")->GetBkImage(),
            L"file='OFF_LINE.png' dest='3,6,18,21'")
      << "the device module says offline";

  // The last camera of a store takes its store row with it.
  DirectUICore::TreeListNode* south = tours->GetRootNode()->children[1];
  Click(*dialog, tours->Part(south->children[0], L"BtnDelDevice"));
  EXPECT_EQ(keys(tours->GetRootNode()), (std::vector<std::wstring>{L"101", L"103"}));
  // The rows are read again, because the removal above shifted them. Deleting store 101 takes 501
  // and 502 in one step, so three channels drop to one.
  Click(*dialog, tours->Part(tours->GetRootNode()->children[0], L"BtnDelStore"));
  EXPECT_EQ(keys(tours->GetRootNode()), (std::vector<std::wstring>{L"103"}));
  ASSERT_EQ(dialog->Channels().size(), 1u);
  EXPECT_EQ(FieldToWide(dialog->Channels()[0].serial), TourSerial(505));
  DestroyWindow(dialog->GetHWND());
  ui().Pump();
  EXPECT_EQ(GetAppContext()->hPollConfigDlg, nullptr);
}

// Plays a successful save in which one camera cannot be sent, then a refused change to the group
// that resulted. The service's answers are sent by hand as window messages; a first parameter of 0
// means success.
TEST_F(FrontdeskTourDialogTest, ManagerKeepsExactlyTheSentChannelsAndAFailureChangesNothing) {
  ::EnableWindow(main_.hwnd(), FALSE);
  // The main window was disabled beforehand, as the owner of a modal dialog is. That makes the
  // later check meaningful: closing the dialog has to enable it again.
  CPollManagerDlg* dialog = OpenManager(0, nullptr);
  HWND window = dialog->GetHWND();
  for (int device : {501, 502, 503}) ASSERT_NO_FATAL_FAILURE(AddFromTree(*dialog, device));
  // Only the device module's map loses the camera; the dialog still lists it. The request
  // therefore carries two of the three channels, and the tip after the save names cam503.
  hub().device().channels.erase(vexbase::WideToUtf8(TourSerial(503)));  // no longer known to the device module
  SetText(*dialog, L"EditPollSub", L"New");
  Click(*dialog, dialog->FindControl(L"BtnSave"));
  ASSERT_EQ(hub().device().sentPollGroups.size(), 1u);
  const auto& sent = hub().device().sentPollGroups[0].channels;
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].device_auto_id, 501);
  EXPECT_EQ(sent[1].device_auto_id, 502);
  EXPECT_EQ(sent[1].store_id, 101);
  ::SendMessageW(window, WM_UI_POLL_GROUP_ADDED, 0, 77);
  // The answer carried 77, which the observer must receive as the task number together with the
  // group's name.
  ui().Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindowEnabled(main_.hwnd()));
  std::vector<PollGroup> held;
  PollGroupStore::GetInstance()->GetPollGroups(&held);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(GroupNameOf(held[0]), L"New");
  ASSERT_EQ(held[0].channels.size(), 2u) << "the store keeps what the service was sent";
  EXPECT_EQ(FieldToWide(held[0].channels[1].groupName), L"New");
  EXPECT_EQ(held[0].onlineCount, 2);
  EXPECT_EQ(observer_.added, (std::vector<std::wstring>{L"New"}));
  EXPECT_EQ(observer_.pending, (std::vector<std::wstring>{L"77 New 1"}));
  EXPECT_EQ(ShownTip(), LangFormatText("STRING_POLL_CHANNELS_LEFT_OUT_TIP", L"cam503"));
  CloseTip();

  // A refused modification closes with its text; the store keeps the group.
  hub().device().pollGroups.push_back(ServiceGroup("New", 8));
  // The service's entry "New" with id 8 was added just above, since the id for the request comes
  // from there. The dialog gets a pointer into `held`, which is refilled only after its window has
  // closed.
  dialog = OpenManager(1, &held[0]);
  window = dialog->GetHWND();
  EXPECT_EQ(dialog->Channels().size(), 2u);
  EXPECT_TRUE(RowByKey(TreeOf(*dialog)->GetRoot(), TourSerial(501))->row->IsEnabled()) << "the edited group's own";
  SetText(*dialog, L"EditPlayInterS", L"45");
  Click(*dialog, dialog->FindControl(L"BtnSave"));
  // The recorded requests keep growing in this test: index 0 is the earlier addition, index 1 the
  // modification.
  ASSERT_EQ(hub().device().sentPollGroups.size(), 2u);
  EXPECT_EQ(hub().device().sentPollGroups[1].group_id, 8);
  ::SendMessageW(window, WM_UI_POLL_GROUP_MODIFIED, 3, 0);
  // Result 3 is a refusal. This dialog closes on it all the same, unlike the order and
  // configuration dialogs, which stay open after a failure.
  ui().Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(ShownTip(), LangText("STRING_MD_POLL_LIST_FAIL_PGP"));
  PollGroupStore::GetInstance()->GetPollGroups(&held);
  // 45 s was requested, so an interval still at 20 shows that the edit never reached the store.
  // The unchanged number of pending records shows that the observer was not told of it either.
  EXPECT_EQ(held[0].interval, 20);
  EXPECT_EQ(observer_.pending.size(), 1u);
}

// The middle of the order list's row `index`, in the dialog's client area.
POINT OrderRowMiddle(CPollOrderDlg& dialog, int index) {
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(L"vtPollAll"));
  DirectUICore::CControlUI* row = list ? list->GetItemAt(index) : nullptr;
  // A point outside the client area marks a missing row. DropForeignDrag asserts on it before it
  // converts the position.
  if (!row) return POINT{-1, -1};
  const RECT rc = row->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Drops a payload of another window's drag (a camera of the device tree)
// at the centre of a row, as the drag loop does.
void DropForeignDrag(CPollOrderDlg& dialog, int32_t payload, int onto, UINT format) {
  POINT at = OrderRowMiddle(dialog, onto);
  ASSERT_GE(at.x, 0);
  ::ClientToScreen(dialog.GetHWND(), &at);
  ::SetCursorPos(at.x, at.y);
  // The data object and the payload live on the stack. That works because SendMessage returns only
  // after the dialog has handled the message, so neither is used once this function ends.
  DirectUICore::CDragDataUI data(format, &payload, sizeof(payload));
  ::SendMessageW(dialog.GetHWND(), DirectUICore::WM_UI_DRAGENTER, reinterpret_cast<WPARAM>(&data), 0);
  // The dialog writes its answer to the drag-over into this variable, and the same address goes
  // along with the drop.
  DWORD effect = 0;
  ::SendMessageW(dialog.GetHWND(), DirectUICore::WM_UI_DRAGOVER, static_cast<WPARAM>(MAKELPARAM(at.x, at.y)),
                 reinterpret_cast<LPARAM>(&effect));
  ::SendMessageW(dialog.GetHWND(), DirectUICore::WM_UI_DROP, reinterpret_cast<WPARAM>(&data), reinterpret_cast<LPARAM>(&effect));
}

std::vector<std::wstring> OrderRowTexts(CPollOrderDlg& dialog) {
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(L"vtPollAll"));
  std::vector<std::wstring> texts;
  for (int k = 0; list && k < list->GetCount(); ++k) texts.push_back(list->GetItemAt(k)->GetText());
  return texts;
}

// Follows an order through the dialog, the request and both kinds of answer. The rows move at once
// in the dialog, but the service's list must keep its order until success is reported.
TEST_F(FrontdeskTourDialogTest, OrderDragsRowsAndOnlyTheServicesConfirmationReordersTheList) {
  // The ids are neither sorted nor equal to their positions, so a mix-up of the two would show in
  // the order text. Its entries have the form id_position, with positions counted from 1.
  hub().device().pollGroups = {ServiceGroup("one", 12), ServiceGroup("two", 15), ServiceGroup("three", 9)};
  auto* dialog = new CPollOrderDlg();
  ASSERT_TRUE(dialog->Create(main_.hwnd(), L"order", WS_POPUP, 0));
  dialog->ShowWindow(true);
  ui().Pump();
  HWND window = dialog->GetHWND();
  EXPECT_EQ(GetAppContext()->hPollOrderDlg, window);
  // A row dragged with the mouse and let go over a row.
  const auto dragRow = [&](int from, int onto) {
    return ui().DragAt(dialog->GetPaintManager(), OrderRowMiddle(*dialog, from), OrderRowMiddle(*dialog, onto));
  };
  ASSERT_TRUE(dragRow(1, 1));
  ASSERT_NO_FATAL_FAILURE(DropForeignDrag(*dialog, 0, 2, DirectUICore::DRAG_FORMAT_DEVICE));
  EXPECT_EQ(dialog->OrderText(), "12_1,15_2,9_3") << "onto itself or of another format: nothing";
  // Row 0 dropped on row 2 lands behind it: one, two, three becomes two, three, one. The positions
  // are then numbered afresh, so 12 gets 3 while 15 and 9 move up to 1 and 2.
  ASSERT_TRUE(dragRow(0, 2));
  EXPECT_EQ(OrderRowTexts(*dialog), (std::vector<std::wstring>{L"two", L"three", L"one"}));
  EXPECT_EQ(dialog->OrderText(), "15_1,9_2,12_3");

  hub().Script("HubletDevice.OrderPollGroup", 1);
  ui().Click(L"BtnSave");
  ASSERT_EQ(hub().device().pollOrders, (std::vector<std::string>{"15_1,9_2,12_3"}));
  EXPECT_FALSE(dialog->FindControl(L"vtPollAll")->IsEnabled()) << "no input while the request runs";
  ::SendMessageW(window, WM_UI_POLL_GROUP_ORDERED, 7, 0);
  // After the failure code 7 the dialog stays open and takes input again, so the user can retry
  // with the rows as arranged.
  ui().Pump();
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(ShownTip(), LangText("STRING_ORDER_POLL_FAIL"));
  EXPECT_EQ(vexbase::FieldText(hub().device().pollGroups[0].group_name), "one") << "the list stays as it was";
  EXPECT_FALSE(hub().Called("HubletDevice.ReorderPollGroups"));
  EXPECT_TRUE(dialog->FindControl(L"vtPollAll")->IsEnabled());
  CloseTip();

  // Drops the messages recorded so far. The list message looked for at the end must then come from
  // the successful answer and not from opening the dialog or from the failure.
  main_.Clear();
  ::SendMessageW(window, WM_UI_POLL_GROUP_ORDERED, 0, 0);
  ui().Pump();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(GetAppContext()->hPollOrderDlg, nullptr);
  ASSERT_EQ(hub().device().pollGroups.size(), 3u);
  EXPECT_EQ(vexbase::FieldText(hub().device().pollGroups[0].group_name), "two");
  EXPECT_EQ(vexbase::FieldText(hub().device().pollGroups[2].group_name), "one");
  bool told = false;
  for (const auto& received : main_.received()) told = told || received.msg == WM_UI_POLL_GROUP_LIST;
  EXPECT_TRUE(told);
}

TEST_F(FrontdeskTourDialogTest, OrderScrollsTheListNearItsBottomEdge) {
  // Forty rows make the list longer than its visible area; otherwise it could not scroll. The ids
  // start at 1.
  for (int n = 0; n < 40; ++n) hub().device().pollGroups.push_back(ServiceGroup(("g" + std::to_string(n)).c_str(), n + 1));
  auto* owned = new CPollOrderDlg();  // frees itself with its window
  CPollOrderDlg& dialog = *owned;
  ASSERT_TRUE(dialog.Create(main_.hwnd(), L"order", WS_POPUP, 0));
  dialog.ShowWindow(true);
  ui().Pump();
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(dialog.FindControl(L"vtPollAll"));
  const RECT area = list->GetPos();
  const int before = list->GetScrollPos().cy;
  // The first row dragged down to 5 px above the list's bottom edge.
  const POINT nearEdge{(area.left + area.right) / 2, area.bottom - 5};
  ASSERT_TRUE(ui().DragAt(dialog.GetPaintManager(), OrderRowMiddle(dialog, 0), nearEdge));
  // Only the direction is checked, since the distance depends on how many scroll steps the drag
  // causes.
  EXPECT_GT(list->GetScrollPos().cy, before);
  DestroyWindow(dialog.GetHWND());
}

SdkUserInfo ShareUser(int id, const char* name) {
  SdkUserInfo user{};
  user.dwUserId = id;
  vexbase::CopyToField(name, user.achRealName, sizeof(user.achRealName));
  return user;
}

// Each entry of `stores` becomes one channel with a device number derived from it, such as 1010
// for store 101. A store named twice gives a group with two channels of the same store.
PollGroupInfo ShareGroup(const char* name, int id, std::vector<int> stores) {
  PollGroupInfo info = ServiceGroup(name, id);
  for (int store : stores) info.channels.push_back(SdkPollChannel{store * 10, 1, store});
  return info;
}

class FrontdeskTourShareTest : public FrontdeskTourDialogTest {
 protected:
  void SetUp() override {
    FrontdeskTourDialogTest::SetUp();
    // The stores are chosen for the ticks in the tests: groups 12 and 15 together touch store 101
    // alone, although they have three channels, and adding group 9 brings in 103 as a second
    // store.
    hub().device().pollGroups = {ShareGroup("twelve", 12, {101, 101}), ShareGroup("fifteen", 15, {101}),
                                 ShareGroup("nine", 9, {103, 101})};
    hub().login().userInfo = ShareUser(7, "Me");
    // The dialog is given the tour list and asks it whether a group has a task running. As a
    // member, the list lasts until after TearDown has destroyed the window.
    dialog_ = new CPollShareDlg(&tours_);
    ASSERT_TRUE(dialog_->Create(main_.hwnd(), L"share", WS_POPUP, 0));
    dialog_->ShowWindow(true);
    ui().Pump();
    window_ = dialog_->GetHWND();
  }
  void TearDown() override {
    // A test that plays the service's answer has already lost the window by now, so the handle is
    // checked first. The dialog goes before the base fixture clears the store and the tree.
    if (IsWindow(window_)) DestroyWindow(window_);
    FrontdeskTourDialogTest::TearDown();
  }
  DirectUICore::CCheckBoxUI* Box(int index) {
    auto* list = dynamic_cast<DirectUICore::CContainerUI*>(dialog_->FindControl(L"vtShareList"));
    return dynamic_cast<DirectUICore::CCheckBoxUI*>(list->GetItemAt(index));
  }
  void Tick(int index) {
    ui().Pump();
    const RECT rc = Box(index)->GetPos();
    ui().ClickAt(dialog_->GetPaintManager(), POINT{rc.left + 6, (rc.top + rc.bottom) / 2});
    ui().Pump();
  }
  // The picker opens on the user-list answer; `answer` runs inside it.
  void AnswerUserList(bool extended, const std::function<void()>& answer) {
    // The answer has to be registered before the message is sent: the picker is modal and opens
    // inside that SendMessage, which does not return until it closes. `answer` must therefore end
    // by closing the picker.
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) { answer(); });
    ::SendMessageW(window_, WM_UI_USER_LIST, 0, extended ? 1 : 0);
    ui().Pump();
  }

  CPollList tours_;
  CPollShareDlg* dialog_ = nullptr;
  HWND window_ = nullptr;
};

// Checks which user request follows from the ticked groups, and that the chosen users are tied to
// exactly that set of groups.
TEST_F(FrontdeskTourShareTest, OneStoreAsksItsUsersSeveralTheExtendedListAndNeverOffersTheSignedInUser) {
  ui().Click(L"btnShareUsers");
  EXPECT_EQ(ShownTip(), LangText("STRING_SHARE_POLL_LIST_TIP"));
  CloseTip();
  Tick(0);
  Tick(1);
  EXPECT_EQ(dialog_->ChosenGroups(), (std::vector<int32_t>{12, 15}));
  ui().Click(L"btnShareUsers");
  // Three channels in two groups lead to a single request, because they share store 101.
  EXPECT_EQ(hub().login().userListRequests, (std::vector<std::pair<int, int>>{{101, 4}}));
  Tick(2);
  EXPECT_EQ(dialog_->ChosenStores(), (std::vector<int32_t>{101, 103}));
  ui().Click(L"btnShareUsers");
  EXPECT_TRUE(hub().Called("HubletLogin.GetUserListEx"));

  // The signed-in user 7 is put into the answer on purpose; the names collected in the picker must
  // not include "Me".
  hub().login().extendedUsers = {ShareUser(7, "Me"), ShareUser(8, "Ann"), ShareUser(9, "Bob")};
  std::vector<std::wstring> offered;
  AnswerUserList(true, [&] {
    auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"UserLayout"));
    // The assertion leaves only the lambda. The picker would then not be closed by the click at
    // its end.
    ASSERT_NE(tiles, nullptr);
    for (int k = 0; k < tiles->GetCount(); ++k) {
      auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(tiles->GetItemAt(k));
      offered.push_back(box->GetText());
      box->SetCheck(true, false);
    }
    ui().Click(L"BtnSave");
  });
  EXPECT_EQ(offered, (std::vector<std::wstring>{L"Ann", L"Bob"}));
  EXPECT_EQ(dialog_->ChosenUsers(), (std::vector<int32_t>{8, 9}));
  // Each name is followed by a space, the last one included.
  EXPECT_EQ(dialog_->FindControl(L"lbShareUsers")->GetText(), L"Ann Bob ");

  Tick(2);  // another set of groups: the users go
  EXPECT_TRUE(dialog_->ChosenUsers().empty());
  EXPECT_EQ(dialog_->FindControl(L"lbShareUsers")->GetText(), L"");
}

TEST_F(FrontdeskTourShareTest, RoleUsersArePickedUpToTheLimitAndTheShareSendsBothTexts) {
  SdkRoleInfo role{};
  role.dwRoleAutoId = 3;
  vexbase::CopyToField("Clerks", role.achRolesName, sizeof(role.achRolesName));
  hub().login().roles = {role};
  // 25 users with ids 100 to 124, and the signed-in user 7 after them, so the role exceeds the
  // limit of 20 even when user 7 is left out.
  for (int id = 100; id < 125; ++id) hub().login().roleUsers[3].push_back(ShareUser(id, ("P" + std::to_string(id)).c_str()));
  hub().login().roleUsers[3].push_back(ShareUser(7, "Me"));
  Tick(0);
  Tick(1);
  // Groups are ticked but no users chosen yet, so the submit has to stop with a tip.
  ui().Click(L"BtnSubmit");
  EXPECT_EQ(ShownTip(), LangText("STRING_SHARE_POLL_USER_TIP"));
  CloseTip();
  int refusals = 0;
  AnswerUserList(false, [&] {
    auto* group = dynamic_cast<DirectUICore::CCheckBoxUI*>(ui().Find(L"GroupName"));
    ASSERT_NE(group, nullptr);
    // Ticking the role exceeds the limit and brings up a message box inside the picker. Its answer
    // is registered before the click for the same reason as the picker's own, and the counter
    // proves that it appeared once.
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
      ++refusals;
      ui().Click(L"OK_Center");
    });
    const RECT rc = group->GetPos();
    // The role's box belongs to the picker's window, so the click goes through that control's own
    // manager and not through the share dialog's.
    ui().ClickAt(*group->GetManager(), POINT{rc.left + 6, (rc.top + rc.bottom) / 2});
    ui().Click(L"BtnSave");
  });
  EXPECT_EQ(refusals, 1) << "more than 20 users";
  ASSERT_EQ(dialog_->ChosenUsers().size(), 20u);
  EXPECT_EQ(std::count(dialog_->ChosenUsers().begin(), dialog_->ChosenUsers().end(), 7), 0);

  // While task 5 runs on group "fifteen" nothing may be shared, not even the other ticked group.
  // Finishing the task lifts the block, and the same click then sends the request.
  tours_.SetGroupPending(5, L"fifteen", true);
  ui().Click(L"BtnSubmit");
  EXPECT_NE(ShownTip().find(L"fifteen"), std::wstring::npos);
  EXPECT_TRUE(hub().device().pollShares.empty());
  CloseTip();
  tours_.FinishTask(5);
  ui().Click(L"BtnSubmit");
  ASSERT_EQ(hub().device().pollShares.size(), 1u);
  EXPECT_EQ(hub().device().pollShares[0].first, "12,15");
  // The first eight characters cover two ids with their commas, enough to show the separator and
  // the order without writing out twenty ids.
  EXPECT_EQ(hub().device().pollShares[0].second.substr(0, 8), "100,101,");
  ::SendMessageW(window_, WM_UI_POLL_GROUP_SHARED, 2, 0);
  ui().Pump();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(ShownTip(), LangText("STRING_SHARE_POLL_FAIL"));
}

class FrontdeskTourConfigTest : public FrontdeskTourDialogTest {
 protected:
  void SetUp() override {
    FrontdeskTourDialogTest::SetUp();
    // The six groups get the ids 11 to 16 in list order, so the box at index k belongs to group 11
    // + k.
    int id = 11;
    for (const char* name : {"one", "two", "three", "four", "five", "six"}) hub().device().pollGroups.push_back(ServiceGroup(name, id++));
    // Type 1 opens the dialog on the one-key configuration, type 0 on the group tour. A test that
    // wants the other type changes it before Open.
    hub().config().pollType = 1;
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    FrontdeskTourDialogTest::TearDown();
  }
  void Open() {
    dialog_ = new CPollConfigDlg();
    ASSERT_TRUE(dialog_->Create(main_.hwnd(), L"config", WS_POPUP, 0));
    dialog_->ShowWindow(true);
    ui().Pump();
    // TearDown relies on this handle. After the window has closed, dialog_ is not to be used until
    // Open sets it again.
    window_ = dialog_->GetHWND();
  }
  static SdkPollConfigInfo Stored(int width, int height, std::vector<std::pair<int, int>> bound) {
    SdkPollConfigInfo config{};
    config.win_width = width;
    config.win_height = height;
    config.win_nums = width * height;
    // The map goes from a window, counted from 0, to a group id; 0 means that the window is
    // unbound. map_count holds the number of bindings, not of windows.
    for (const auto& [window, id] : bound) config.win_map[window] = id;
    config.map_count = static_cast<int32_t>(bound.size());
    return config;
  }
  // Hidden boxes are included, so an index stays with the same group whatever is bound. Shown
  // filters them out.
  std::vector<DirectUICore::CCheckBoxUI*> Boxes(const wchar_t* list) {
    std::vector<DirectUICore::CCheckBoxUI*> boxes;
    auto* container = dynamic_cast<DirectUICore::CContainerUI*>(dialog_->FindControl(list));
    for (int k = 0; container && k < container->GetCount(); ++k) {
      boxes.push_back(dynamic_cast<DirectUICore::CCheckBoxUI*>(container->GetItemAt(k)));
    }
    return boxes;
  }
  void ClickBox(DirectUICore::CCheckBoxUI* box) {
    ui().Pump();
    const RECT rc = box->GetPos();
    ui().ClickAt(dialog_->GetPaintManager(), POINT{rc.left + 8, (rc.top + rc.bottom) / 2});
    ui().Pump();
  }
  // Returns the ids of the visible boxes, taken from their tags. In the one-key list a group is
  // hidden while a window holds it.
  std::vector<int> Shown(const wchar_t* list) {
    std::vector<int> ids;
    for (auto* box : Boxes(list)) {
      if (box->IsVisible()) ids.push_back(static_cast<int>(box->GetTag()));
    }
    return ids;
  }
  std::wstring ComboText() { return dialog_->FindControl(L"cbWindows")->GetText(); }

  CPollConfigDlg* dialog_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(FrontdeskTourConfigTest, AnUnboundOneKeyConfigurationOpensAsFiveByFiveOnTheFirstGroups) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(GetAppContext()->hPollConfigDlg, window_);
  const SdkPollConfigInfo& copy = dialog_->OneKeyCopy();
  EXPECT_EQ(copy.win_nums, 25);
  // Seven entries are compared for six groups, so the last one shows that the window after them
  // stays unbound.
  EXPECT_EQ(std::vector<int>(copy.win_map, copy.win_map + 7), (std::vector<int>{11, 12, 13, 14, 15, 16, 0}));
  EXPECT_EQ(ComboText(), L"5*5window");
  const auto windows = Boxes(L"vtPollSelect");
  ASSERT_EQ(windows.size(), 25u);
  // The labels count windows from 1 while win_map counts from 0: window 0 reads as screen 1,
  // window 6 as screen 7 with no name behind it.
  EXPECT_EQ(windows[0]->GetText(), LangFormat("STRING_POLL_SCREEN_N", 1) + L"  one");
  EXPECT_EQ(windows[6]->GetText(), LangFormat("STRING_POLL_SCREEN_N", 7) + L"  ");
  EXPECT_TRUE(Shown(L"vtPollAll").empty()) << "every group has its window";
}

TEST_F(FrontdeskTourConfigTest, ACustomGridShowsItsSizeAndTooLargeSidesAreCut) {
  PollGroupStore::GetInstance()->oneKeyConfig = Stored(4, 2, {{0, 11}});
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(ComboText(), L"4*2window");
  EXPECT_EQ(Boxes(L"vtPollSelect").size(), 8u);
  DestroyWindow(window_);
  // 7 by 7 is above the limit of 5 per side, so the grid opens as 5 by 5. The stored configuration
  // is replaced before Open because the dialog works on its own copy.
  PollGroupStore::GetInstance()->oneKeyConfig = Stored(7, 7, {{0, 11}});
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(dialog_->OneKeyCopy().win_width, 5);
  EXPECT_EQ(ComboText(), L"5*5window");
}

TEST_F(FrontdeskTourConfigTest, ASmallerGridFreesTheWindowsBeyondItAndRightBindsOnlyWhatFits) {
  PollGroupStore::GetInstance()->oneKeyConfig = Stored(4, 4, {{0, 11}, {5, 12}, {10, 13}});
  ASSERT_NO_FATAL_FAILURE(Open());
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(dialog_->FindControl(L"cbWindows"));
  // The entry with tag 2 is the 2 by 2 grid. Of the windows 0, 5 and 10 only the first still
  // exists in it, so groups 12 and 13 come back into the list.
  combo->SelectItem(combo->FindItemByTag(2));
  ui().Pump();
  EXPECT_EQ(dialog_->OneKeyCopy().win_nums, 4);
  EXPECT_EQ(dialog_->OneKeyCopy().win_map[5], 0);
  EXPECT_EQ(Shown(L"vtPollAll"), (std::vector<int>{12, 13, 14, 15, 16}));

  // Three windows are free; four groups checked: the first three are bound.
  const auto all = Boxes(L"vtPollAll");
  // The indexes 2 to 5 are the groups 13 to 16. Windows 1 to 3 take the first three of them in
  // list order, and 16 stays in the list beside 12, which was not checked.
  for (int k : {2, 3, 4, 5}) ClickBox(all[static_cast<size_t>(k)]);
  EXPECT_TRUE(dialog_->FindControl(L"BtnRight")->IsMouseEnabled());
  ui().Click(L"BtnRight");
  EXPECT_EQ(std::vector<int>(dialog_->OneKeyCopy().win_map, dialog_->OneKeyCopy().win_map + 4),
            (std::vector<int>{11, 13, 14, 15}));
  EXPECT_EQ(Shown(L"vtPollAll"), (std::vector<int>{12, 16}));

  // An empty window's box does not stay checked; a bound one moves back.
  ui().Click(L"BtnLeft");
  const auto windows = Boxes(L"vtPollSelect");
  EXPECT_FALSE(dialog_->FindControl(L"BtnLeft")->IsMouseEnabled());
  // Window 1 holds group 13 by now, so its box keeps the check and enables the button; moving it
  // back sets the binding to 0.
  ClickBox(windows[1]);
  EXPECT_TRUE(dialog_->FindControl(L"BtnLeft")->IsMouseEnabled());
  ui().Click(L"BtnLeft");
  EXPECT_EQ(dialog_->OneKeyCopy().win_map[1], 0);
  DestroyWindow(window_);
  PollGroupStore::GetInstance()->oneKeyConfig = Stored(2, 2, {{0, 11}});
  ASSERT_NO_FATAL_FAILURE(Open());
  // Window 3 has no group here, so the check is taken back at once. The boxes are fetched again
  // for the checks that follow.
  ClickBox(Boxes(L"vtPollSelect")[3]);
  EXPECT_FALSE(Boxes(L"vtPollSelect")[3]->GetCheck());
  EXPECT_FALSE(dialog_->FindControl(L"BtnLeft")->IsMouseEnabled());
}

TEST_F(FrontdeskTourConfigTest, OneKeySaveWaitsForTheServiceAndAFailureKeepsTheStoredConfiguration) {
  // No group has the id 99, so the second binding plays that of a deleted group. The dialog drops
  // it from its copy, while the stored configuration keeps it until the service confirms.
  const SdkPollConfigInfo before = Stored(2, 2, {{0, 11}, {1, 99}});
  PollGroupStore::GetInstance()->oneKeyConfig = before;
  ASSERT_NO_FATAL_FAILURE(Open());
  ui().Click(L"BtnSave");
  ASSERT_EQ(hub().device().pollConfigs.size(), 1u);
  // A copy of the request, because the answers below pass its address back to the dialog as the
  // confirmed configuration.
  const SdkPollConfigInfo sent = hub().device().pollConfigs[0];
  EXPECT_EQ(sent.win_map[1], 0) << "a deleted group's binding is dropped";
  EXPECT_EQ(sent.map_count, 1);
  ::SendMessageW(window_, WM_UI_POLL_CONFIG_SET, 4, reinterpret_cast<LPARAM>(&sent));
  ui().Pump();
  // The failure code 4 leaves the dialog open, and the stored map still has 99 in window 1.
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_EQ(ShownTip(), LangText("STRING_SET_POLLCONFIG_FAIL_PGP"));
  EXPECT_EQ(PollGroupStore::GetInstance()->oneKeyConfig.win_map[1], 99);
  CloseTip();
  // Set to the other type, so that the 1 checked at the end can only have been written by the
  // successful answer.
  hub().config().pollType = 0;
  ::SendMessageW(window_, WM_UI_POLL_CONFIG_SET, 0, reinterpret_cast<LPARAM>(&sent));
  ui().Pump();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(PollGroupStore::GetInstance()->oneKeyConfig.map_count, 1);
  EXPECT_EQ(hub().config().pollType, 1);
  EXPECT_EQ(GetAppContext()->hPollConfigDlg, nullptr);
}

TEST_F(FrontdeskTourConfigTest, GroupTourSavesLocallyAndNeedsAGroup) {
  // Has to be set before Open, so that the dialog comes up on the group tour.
  hub().config().pollType = 0;
  PollGroupSettings settings;
  settings.width = 3;
  settings.height = 3;
  // 77 is not among the service's groups 11 to 16, so it must be gone when the dialog opens.
  settings.groupIds = {12, 77};
  PollGroupStore::GetInstance()->SetGroupSettings(settings);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(dialog_->GroupCopy().groupIds, (std::set<int32_t>{12})) << "a deleted group's id goes";
  EXPECT_EQ(ComboText(), L"3*3window");
  const auto boxes = Boxes(L"vtPollGroupAll");
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_TRUE(boxes[1]->GetCheck());
  // Takes out the last remaining group; saving with none chosen has to be refused, and the dialog
  // stays open.
  ClickBox(boxes[1]);
  EXPECT_TRUE(dialog_->GroupCopy().groupIds.empty());
  ui().Click(L"BtnSave");
  EXPECT_EQ(ShownTip(), LangText("STRING_ROTATE_POLL_EMPTY_TIP"));
  CloseTip();
  ClickBox(boxes[4]);
  // Without the old file, the settings loaded further down can only come from this save.
  std::remove(vexbase::WideToUtf8(PollGroupStore::ConfigPath()).c_str());
  ui().Click(L"BtnSave");
  ui().Pump();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_TRUE(hub().Called("HubletCfg.SetPollType"));
  EXPECT_EQ(hub().config().pollType, 0);
  // Empties the store in memory first, so that LoadConfig has to read the values from the file.
  // Box 4 was ticked, hence id 15.
  PollGroupStore::GetInstance()->Reset();
  PollGroupStore::GetInstance()->LoadConfig();
  PollGroupSettings loaded;
  PollGroupStore::GetInstance()->GetGroupSettings(&loaded);
  EXPECT_EQ(loaded.groupIds, (std::set<int32_t>{15}));
  EXPECT_EQ(loaded.width, 3);
  EXPECT_TRUE(hub().device().pollConfigs.empty()) << "nothing goes to the service";
}

TEST_F(FrontdeskTourConfigTest, ACancelledCustomSplitKeepsTheSizeButRefillsTheLists) {
  PollGroupStore::GetInstance()->oneKeyConfig = Stored(3, 3, {{0, 11}});
  ASSERT_NO_FATAL_FAILURE(Open());
  // Registered before the selection, because choosing the custom entry opens a modal window that
  // waits for its answer.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) { ui().Click(L"BtnCancel"); });
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(dialog_->FindControl(L"cbWindows"));
  combo->SelectItem(combo->FindItemByTag(CPollConfigDlg::kCustomEntry));
  ui().Pump();
  EXPECT_EQ(dialog_->OneKeyCopy().win_width, 3);
  // The combo must not stay on the custom entry after the cancel but show the size still in force.
  EXPECT_EQ(ComboText(), L"3*3window");
  EXPECT_EQ(Boxes(L"vtPollSelect").size(), 9u);
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ui().Find(L"edWndW")->SetText(L"4");
    ui().Find(L"edWndH")->SetText(L"1");
    ui().Click(L"BtnSave");
  });
  // The same entry is chosen a second time and must open the window again. 4 by 1 gives four
  // windows.
  combo->SelectItem(combo->FindItemByTag(CPollConfigDlg::kCustomEntry));
  ui().Pump();
  EXPECT_EQ(ComboText(), L"4*1window");
  EXPECT_EQ(Boxes(L"vtPollSelect").size(), 4u);
}

}  // namespace
