// The my-list page in the main window and its add/edit dialog on the fake
// business layer: uploading local groups to an empty service, taking the
// service's list, the menu, deleting, the posts to the live view, the
// dialog's save checks and the store written on the service's answer.
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/list.h>
#include <vexor/win32/headless.h>

#include <filesystem>

#include "base/stores/device_file.h"
#include "devices/monitor_page.h"
#include "base/stores/monitor_ref_list.h"
#include "devices/mylist_page.h"
#include "base/stores/org_tree_cache.h"
#include "devices/poll_list.h"
#include "tests/main_wnd_fixture.h"
#include "tests/north_store.h"
#include "shell/msg_recver.h"
#include "base/wm_ui_ids.h"
#include "ui/pickers/add_mylist_dlg.h"
#include "ui/lang_text.h"

namespace {

// Drives the page and dialog with clicks and window messages, while a fake service records each
// request and the tests deliver its answers by hand. A test sets the fake's customChannels and any
// local groups, calls OpenPage, then sends WM_UI_MYLIST_LOADED with the result: 0 for success,
// another number for an error. The checks compare three places: the requests recorded by the fake,
// the groups in MyListGroupStore and the rows in the page's list. The store and the organisation
// cache are shared singletons, so the store is reset around each test. Rows are looked up again
// for each use, as a new list may replace them.
SdkChannelInfo MyListTestChannel(int store, int device, bool online) {
  SdkChannelInfo record{};
  record.nStoreId = store;
  record.nDeviceAutoId = device;
  record.nChannelId = 1;
  record.nChannelStatus = online ? 1 : 0;
  vexbase::CopyToField("SN" + std::to_string(device), record.achSerial, sizeof(record.achSerial));
  vexbase::CopyToField("cam" + std::to_string(device), record.achAlias, sizeof(record.achAlias));
  return record;
}

// The local record of the camera that MyListTestChannel builds for the service side. Both derive
// the serial from the device id, 601 giving "SN601", so the two sides can be matched.
MyListChannel MyListTestRecord(int device, bool online) {
  MyListChannel channel{};
  WideToField(L"North", channel.storeName);
  WideToField(L"cam" + std::to_wstring(device), channel.deviceName);
  WideToField(L"SN" + std::to_wstring(device), channel.serial);
  WideToField(L"101", channel.storeKey);
  channel.online = online ? 1 : 0;
  channel.deviceId = device;
  return channel;
}

// Camera 603 is the offline one here as in SetUp. Ids are not checked against the organisation:
// 999 gives a record "SN999" with no camera behind it.
MyListGroup MyListTestGroup(const wchar_t* name, std::vector<int> devices) {
  MyListGroup group;
  WideToField(name, group.name);
  for (int device : devices) group.channels.push_back(MyListTestRecord(device, device != 603));
  return group;
}

// A service group holds device ids without names or serials, so the serials seen in the store
// after a load have to come from the organisation's cameras. The order of the ids is kept, and the
// tests rely on it.
SdkCustomChannelInfo MyListServiceGroup(const char* name, int id, std::vector<int> devices) {
  SdkCustomChannelInfo info{};
  vexbase::CopyToField(name, info.group_name, sizeof(info.group_name));
  info.group_id = id;
  for (int device : devices) info.channels.push_back(SdkCustomChannelEntry{device, 1});
  return info;
}

std::vector<int> PairDevices(const SdkCustomChannelInfo& info) {
  std::vector<int> devices;
  for (const SdkCustomChannelEntry& pair : info.channels) devices.push_back(pair.device_auto_id);
  return devices;
}

// Store 101 "North" with cameras 601, 602 (online) and 603 (offline).
class FrontdeskMyListPageTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    vexbase::CopyToField("dana", hub().login().lastLogin.achUser, sizeof(hub().login().lastLogin.achUser));
    // Files saved by an earlier test would otherwise still be there to be read by the next one.
    std::filesystem::remove_all(DataFolder() + "Users");
    std::vector<SdkChannelInfo> channels;
    for (int device : {601, 602, 603}) channels.push_back(MyListTestChannel(101, device, device != 603));
    SeedNorthStore(channels);
    MyListGroupStore::GetInstance()->Reset();
  }
  void TearDown() override {
    // A test that stops at a failed assertion can leave the dialog open, so it is destroyed before
    // the main window goes. IsWindow guards against a handle whose window has already closed.
    if (HWND dialog = GetAppContext()->hAddMyListDlg; dialog && IsWindow(dialog)) DestroyWindow(dialog);
    MainWndFixture::TearDown();
    MyListGroupStore::GetInstance()->Reset();
    OrgTreeCache::GetInstance()->Clear();
  }
  // Local groups in mylistgroup.data before the page loads it.
  void KeepLocally(std::vector<MyListGroup> groups) {
    MyListGroupStore* store = MyListGroupStore::GetInstance();
    store->groups = std::move(groups);
    store->Save();
    // Without this reset the groups would still be in memory, and a page that failed to read the
    // file would pass unnoticed.
    store->Reset();
  }
  // Until a test sends WM_UI_MYLIST_LOADED the page shows what the local file holds, so the state
  // before and after the service's answer can be checked in turn.
  CDevMyListPage& OpenPage() {
    Open();
    EXPECT_TRUE(ui().Click(L"BtnMyList"));
    CDevMyListPage* page = CMainWnd::Current() ? CMainWnd::Current()->myListPage() : nullptr;
    EXPECT_NE(page, nullptr);
    return *page;
  }
  // Null when the page has no list or the list has no such group, so the tests also use it to
  // check that a group has gone. The row should not be kept across messages that may rebuild the
  // list.
  DirectUICore::CControlUI* GroupRow(CDevMyListPage& page, const std::wstring& name) {
    DirectUICore::TreeListNode* node = page.list() ? page.list()->FindFolder(name) : nullptr;
    return node ? node->row : nullptr;
  }
  POINT CentreOf(DirectUICore::CControlUI* control) {
    // A row from left 0 to right 240 and top 60 to bottom 90 gives the point (120, 75).
    const RECT rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void RightClick(CDevMyListPage& page, const std::wstring& name) {
    // Waiting messages may move or replace the row, so they are handled before it is looked up.
    // The second pump lets the menu open before the caller looks for its items.
    ui().Pump();
    DirectUICore::CControlUI* row = GroupRow(page, name);
    ASSERT_NE(row, nullptr);
    ui().ClickAt(*ui().ManagerOf(L"MyPollList"), CentreOf(row), WM_RBUTTONDOWN, WM_RBUTTONUP);
    ui().Pump();
  }
  void Click(CDevMyListPage& page, const std::wstring& name) {
    ui().Pump();
    DirectUICore::CControlUI* row = GroupRow(page, name);
    // An ASSERT leaves this helper but not the test that called it, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(ui().ClickAt(*ui().ManagerOf(L"MyPollList"), CentreOf(row)));
    ui().Pump();
  }
  // The left button pressed on, or let go over, the middle of the group's
  // row as it stands now.
  void PressOrRelease(CDevMyListPage& page, const std::wstring& name, UINT message) {
    ui().Pump();
    DirectUICore::CControlUI* row = GroupRow(page, name);
    ASSERT_NE(row, nullptr);
    const POINT at = CentreOf(row);
    const HWND window = ui().ManagerOf(L"MyPollList")->GetPaintWindow();
    // A press follows a move to the same point, as with a real mouse. A release sends no move, so
    // a test decides what happens between the two.
    if (message == WM_LBUTTONDOWN) {
      ASSERT_TRUE(vexwin32::headless::InjectMouse(window, WM_MOUSEMOVE, at.x, at.y));
    }
    // The key state names the left button on the press and is 0 on the release, since the button
    // is no longer down by then.
    ASSERT_TRUE(
        vexwin32::headless::InjectMouse(window, message, at.x, at.y, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0));
    ui().Pump();
  }
  // The serials of the group's channel rows shown, in order.
  std::vector<std::wstring> ShownChannels(CDevMyListPage& page, const std::wstring& name) {
    ui().Pump();
    std::vector<std::wstring> shown;
    DirectUICore::TreeListNode* group = page.list() ? page.list()->FindFolder(name) : nullptr;
    // An unknown group gives the same empty result as a closed one. A test that needs the group to
    // exist has to check that separately.
    if (!group) return shown;
    for (const DirectUICore::TreeListNode* channel : group->children) {
      // Visibility of the row is what tells an open group from a closed one, so a closed group
      // yields an empty list.
      if (channel->row->IsVisible()) shown.push_back(channel->key);
    }
    return shown;
  }
  // Asks the page afresh on each call, so it turns null once the page has let go of a closed
  // dialog. It is also null while there is no main window or page.
  CAddMyListDlg* Dialog() {
    CMainWnd* main = CMainWnd::Current();
    return main && main->myListPage() ? main->myListPage()->OpenedDialog() : nullptr;
  }
  void SetName(const wchar_t* name) {
    ASSERT_NE(Dialog(), nullptr);
    // Writes the text without keystrokes. The test of refused characters uses ui().Type instead.
    Dialog()->FindControl(L"EditPollSub")->SetText(name);
  }
  // Searches depth first, a child before what lies below it, and returns the first match or null.
  // The starting node itself is not compared, so the search can begin at the root.
  static RefNode* RowByKey(RefNode* node, const std::wstring& key) {
    for (RefNode* child : node->children) {
      if (child->key == key) return child;
      if (RefNode* below = RowByKey(child, key)) return below;
    }
    return nullptr;
  }
  static std::vector<std::wstring> Serials(const MyListGroup& group) {
    std::vector<std::wstring> serials;
    for (const MyListChannel& channel : group.channels) serials.push_back(FieldToWide(channel.serial));
    return serials;
  }
};

TEST_F(FrontdeskMyListPageTest, AnEmptyServiceListWithLocalGroupsUploadsEachOnceAndKeepsShowingThem) {
  // Camera 603 is offline but known, and 999 is in no store. Being offline does not keep a channel
  // out of the upload, while being unknown does.
  KeepLocally({MyListTestGroup(L"Doors", {601, 602}), MyListTestGroup(L"Back", {603, 999})});
  CDevMyListPage& page = OpenPage();
  // The fake's customChannels is empty, so this is a successful answer with no groups: the one
  // case in which local groups are uploaded.
  Send(WM_UI_MYLIST_LOADED, 0);
  const std::vector<SdkCustomChannelInfo>& sent = hub().device().addedCustomChannels;
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(vexbase::FieldText(sent[0].group_name), "Doors");
  // The order fits a load from the file that puts each online channel in front of the earlier
  // ones: 601 gives {601}, then 602 gives {602, 601}. A list from the service keeps its own order,
  // as the next test shows.
  EXPECT_EQ(PairDevices(sent[0]), (std::vector<int>{602, 601})) << "online channels were loaded first";
  EXPECT_EQ(vexbase::FieldText(sent[1].group_name), "Back");
  EXPECT_EQ(PairDevices(sent[1]), (std::vector<int>{603})) << "a channel the organisation lacks has no pair";
  EXPECT_EQ(MyListGroupStore::GetInstance()->groups.size(), 2u) << "the store is not changed by the upload";
  EXPECT_NE(GroupRow(page, L"Doors"), nullptr);
  EXPECT_NE(GroupRow(page, L"Back"), nullptr);
  EXPECT_TRUE(ui().Visible(L"MyPollList"));
  EXPECT_FALSE(ui().Visible(L"DevMyListTipContainer"));

  // Any result but 0 is an error. It must not be taken for an empty list, or the local groups
  // would be sent again.
  Send(WM_UI_MYLIST_LOADED, 3);
  EXPECT_EQ(hub().device().addedCustomChannels.size(), 2u) << "an error changes nothing";
  Send(WM_UI_MYLIST_LOADED, 0);
  EXPECT_EQ(hub().device().addedCustomChannels.size(), 2u) << "a second empty list sends nothing again";
}

TEST_F(FrontdeskMyListPageTest, TheServicesListIsTheTruthAndUnknownPairsStayInTheGroupOnAChange) {
  KeepLocally({MyListTestGroup(L"Old", {601})});
  // "Old" exists only in the file and "Entrances" only at the service, so the row shown tells
  // which source the page used. Device 888 is listed by the service, but the organisation has no
  // such camera yet.
  hub().device().customChannels = {MyListServiceGroup("Entrances", 8001, {602, 888, 601})};
  CDevMyListPage& page = OpenPage();
  ASSERT_NE(GroupRow(page, L"Old"), nullptr) << "the local file is shown until the service answers";
  Send(WM_UI_MYLIST_LOADED, 0);
  EXPECT_TRUE(hub().device().addedCustomChannels.empty());
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  ASSERT_EQ(store->groups.size(), 1u);
  EXPECT_EQ(GroupNameOf(store->groups[0]), L"Entrances");
  // Camera 888 has no serial yet, so it is missing from the stored group and from the online count
  // of 2. The page still remembers its pair, as the request below shows.
  EXPECT_EQ(Serials(store->groups[0]), (std::vector<std::wstring>{L"SN602", L"SN601"}));
  EXPECT_EQ(store->groups[0].onlineCount, 2);
  EXPECT_EQ(GroupRow(page, L"Old"), nullptr);
  EXPECT_NE(GroupRow(page, L"Entrances"), nullptr);

  // Renamed with one channel removed: camera 888 (not loaded) is still sent.
  page.OpenDialog(&store->groups[0]);
  CAddMyListDlg* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  // The id comes from the service's list, found by the group's name. The last dialog test gets 0
  // for a name that the list lacks.
  EXPECT_EQ(dialog->GroupId(), 8001);
  EXPECT_EQ(ui().Text(L"lbTitle"), LangText("STRING_MODIFY_GROUP"));
  SetName(L"Doors");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ASSERT_EQ(hub().device().modifiedCustomChannels.size(), 1u);
  const SdkCustomChannelInfo& sent = hub().device().modifiedCustomChannels[0];
  EXPECT_EQ(sent.group_id, 8001);
  EXPECT_EQ(sent.name_flag, 0) << "a new name is sent";
  EXPECT_EQ(vexbase::FieldText(sent.group_name), "Doors");
  // The channels in the store come first and the waiting 888 follows. The request carries the
  // group's whole set of channels, so leaving 888 out would send a group without it.
  EXPECT_EQ(PairDevices(sent), (std::vector<int>{602, 601, 888}));
  // No answer is delivered for this request, so the store still holds "Entrances" unchanged and
  // the dialog has to be closed by hand.
  DestroyWindow(dialog->GetHWND());
  ui().Pump();

  // Camera 888 arrives in the organisation: the page takes the list again.
  OrgTreeCache::GetInstance()->FindStore(101)->AddDevice(MyListTestChannel(101, 888, true));
  // One resync period is enough for the page to notice the new camera and ask for the list again.
  // Camera 888 then takes its place between 602 and 601, in the service's order.
  ui().Advance(CDevMyListPage::kResyncMs);
  ASSERT_EQ(store->groups.size(), 1u);
  EXPECT_EQ(Serials(store->groups[0]), (std::vector<std::wstring>{L"SN602", L"SN888", L"SN601"}));
  EXPECT_TRUE(MyListGroupStore::GetInstance()->unlistedPairs.empty());
  // Once no pair is waiting, the count of calls must stand still over three more periods. A timer
  // that kept asking would raise it.
  const size_t calls = hub().CallCount("HubletDevice.GetCustomChannelList");
  ui().Advance(CDevMyListPage::kResyncMs * 3);
  EXPECT_EQ(static_cast<size_t>(hub().CallCount("HubletDevice.GetCustomChannelList")), calls) << "nothing left to wait for";
}

TEST_F(FrontdeskMyListPageTest, AGroupTheUserOpenedStaysOpenWhenTheServicesListComesAndAgainWhenALateCameraArrives) {
  // The local group and the service's group differ in their channels and share a name, so the name
  // is what carries the open state from one to the other.
  KeepLocally({MyListTestGroup(L"Entrances", {601})});
  hub().device().customChannels = {MyListServiceGroup("Entrances", 8001, {602, 888, 601})};
  CDevMyListPage& page = OpenPage();
  ASSERT_TRUE(ShownChannels(page, L"Entrances").empty()) << "a group shows closed";
  ASSERT_NO_FATAL_FAILURE(Click(page, L"Entrances"));
  ASSERT_EQ(ShownChannels(page, L"Entrances"), (std::vector<std::wstring>{L"SN601"}))
      << "the last session's group opened";

  Send(WM_UI_MYLIST_LOADED, 0);
  EXPECT_EQ(ShownChannels(page, L"Entrances"), (std::vector<std::wstring>{L"SN602", L"SN601"}))
      << "the service's list keeps the group open";

  OrgTreeCache::GetInstance()->FindStore(101)->AddDevice(MyListTestChannel(101, 888, true));
  ui().Advance(CDevMyListPage::kResyncMs);
  EXPECT_EQ(ShownChannels(page, L"Entrances"), (std::vector<std::wstring>{L"SN602", L"SN888", L"SN601"}))
      << "the list taken again for the late camera keeps the group open";

  // The second click closes the group. This catches a page that remembers a group as open once it
  // has been opened and opens it again with the next list.
  ASSERT_NO_FATAL_FAILURE(Click(page, L"Entrances"));
  Send(WM_UI_MYLIST_LOADED, 0);
  EXPECT_TRUE(ShownChannels(page, L"Entrances").empty()) << "a group the user closed stays closed";
}

TEST_F(FrontdeskMyListPageTest, AClickOnAGroupWhoseListIsTakenAgainBetweenItsPressAndReleaseOpensIt) {
  hub().device().customChannels = {MyListServiceGroup("Entrances", 8001, {602, 888, 601})};
  CDevMyListPage& page = OpenPage();
  Send(WM_UI_MYLIST_LOADED, 0);
  // Press and release are separate steps so that the list can change between them. If the new list
  // put another control in place of the pressed row, the release would not complete a click on it.
  ASSERT_NO_FATAL_FAILURE(PressOrRelease(page, L"Entrances", WM_LBUTTONDOWN));
  OrgTreeCache::GetInstance()->FindStore(101)->AddDevice(MyListTestChannel(101, 888, true));
  ui().Advance(CDevMyListPage::kResyncMs);
  ASSERT_EQ(MyListGroupStore::GetInstance()->groups.size(), 1u);
  ASSERT_EQ(Serials(MyListGroupStore::GetInstance()->groups[0]),
            (std::vector<std::wstring>{L"SN602", L"SN888", L"SN601"}))
      << "the list was taken again for the late camera";
  ASSERT_NO_FATAL_FAILURE(PressOrRelease(page, L"Entrances", WM_LBUTTONUP));
  EXPECT_EQ(ShownChannels(page, L"Entrances"), (std::vector<std::wstring>{L"SN602", L"SN888", L"SN601"}))
      << "the click opened the group";
  const DirectUICore::CControlUI* count = page.list()->Part(page.list()->FindFolder(L"Entrances"), L"GroupName");
  ASSERT_NE(count, nullptr);
  // With 888 added the group has three channels, all online, so both numbers are 3. A count left
  // from before the new list would show fewer.
  EXPECT_EQ(count->GetText(), L"Entrances   3/3") << "the group's count renewed";
}

TEST_F(FrontdeskMyListPageTest, DeletingGoesToTheServiceFirstAndTheLastGroupGoneShowsTheTip) {
  // The one channel of "Dark" is camera 603, which is offline, and that is why its open and stop
  // items are disabled.
  hub().device().customChannels = {MyListServiceGroup("Entrances", 8001, {601}),
                                   MyListServiceGroup("Dark", 8002, {603})};
  CDevMyListPage& page = OpenPage();
  Send(WM_UI_MYLIST_LOADED, 0);

  RightClick(page, L"Dark");
  ASSERT_NE(ui().Find(L"menu_start_mylist"), nullptr);
  EXPECT_FALSE(ui().Enabled(L"menu_start_mylist")) << "every channel offline";
  EXPECT_FALSE(ui().Enabled(L"menu_stop_mylist"));
  // The question opens inside the click, so its answer must be set beforehand. Here 2 declines and
  // sends nothing, while 1 in the loop below confirms and sends the request.
  ui().AnswerModal(2);
  ASSERT_TRUE(ui().Click(L"menu_del_mylist"));
  EXPECT_TRUE(hub().device().deletedCustomChannels.empty()) << "not confirmed";

  // "Entrances" goes last, so the tip is checked only after the list has become empty.
  for (const wchar_t* name : {L"Dark", L"Entrances"}) {
    RightClick(page, name);
    ui().AnswerModal(1);
    ASSERT_TRUE(ui().Click(L"menu_del_mylist"));
    ASSERT_FALSE(hub().device().deletedCustomChannels.empty());
    EXPECT_EQ(hub().device().deletedCustomChannels.back(), vexbase::WideToUtf8(name));
    EXPECT_TRUE(MyListGroupStore::GetInstance()->HasGroupName(name)) << "only the answer changes the store";
    // The answer carries a result but no name, so the page has to remember which group it asked to
    // delete. It must still know this after the refusal, because the next answer, 0, removes that
    // same group.
    Send(WM_UI_MYLIST_DELETED, 7);
    EXPECT_TRUE(MyListGroupStore::GetInstance()->HasGroupName(name)) << "a refusal keeps it";
    Send(WM_UI_MYLIST_DELETED, 0);
    EXPECT_FALSE(MyListGroupStore::GetInstance()->HasGroupName(name));
    EXPECT_EQ(GroupRow(page, name), nullptr);
  }
  EXPECT_TRUE(ui().Visible(L"DevMyListTipContainer"));
  EXPECT_EQ(ui().Text(L"MyListTipText"), LangText("STRING_NO_MYLIST"));
}

TEST_F(FrontdeskMyListPageTest, OpenAllPostsACopyOfTheNameThatTheRelayFreesOnceAndThePlaybackTabDisablesIt) {
  hub().device().customChannels = {MyListServiceGroup("Entrances", 8001, {601, 602})};
  CDevMyListPage& page = OpenPage();
  Send(WM_UI_MYLIST_LOADED, 0);
  ui().Watch(*ui().ManagerOf(L"MyPollList"));
  // What reaches the main window, taken by a window standing in for it:
  // each message with its group name, read as the live page reads it.
  struct MyListPostTarget : DirectUICore::CWindowWnd {
    std::vector<std::pair<UINT, std::u16string>> seen;
    LPCWSTR GetWindowClassName() const override { return L"MyListPostTarget"; }
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == WM_UI_MYLIST_PLAY || msg == WM_UI_MYLIST_POLL) {
        // The text is copied at once, because the pointer in the message is good only until the
        // relay frees it. This window must not free it as well.
        seen.emplace_back(msg, wParam ? std::u16string(reinterpret_cast<const char16_t*>(wParam)) : u"");
        return 0;
      }
      return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
  } target;
  ASSERT_NE(target.Create(nullptr, L"", WS_POPUP, 0), nullptr);
  const HWND mainWindow = GetAppContext()->hMainWnd;
  GetAppContext()->hMainWnd = target.GetHWND();
  RightClick(page, L"Entrances");
  ASSERT_TRUE(ui().Enabled(L"menu_start_mylist"));
  ASSERT_TRUE(ui().Click(L"menu_start_mylist"));
  ui().Pump();
  RightClick(page, L"Entrances");
  ASSERT_TRUE(ui().Click(L"menu_stop_mylist"));
  ui().Pump();
  GetAppContext()->hMainWnd = mainWindow;
  DestroyWindow(target.GetHWND());
  const std::vector<std::pair<UINT, std::u16string>> expected = {{WM_UI_MYLIST_PLAY, u"Entrances"},
                                                                 {WM_UI_MYLIST_POLL, u"Entrances"}};
  EXPECT_EQ(target.seen, expected);
  EXPECT_EQ(CMsgRecver::GetInstance()->PendingDeliveries(), 0u) << "the relay freed both copies once delivered";

  // Both cameras are online and the items were enabled a moment ago, so the tab is the only thing
  // left that can disable them.
  GetAppContext()->nCurTab = 2;
  RightClick(page, L"Entrances");
  EXPECT_FALSE(ui().Enabled(L"menu_start_mylist")) << "the playback tab";
  EXPECT_FALSE(ui().Enabled(L"menu_stop_mylist"));
}

TEST_F(FrontdeskMyListPageTest, TheDialogRefusesBeforeAnyRequestAndStoresOnlineChannelsFirstOnTheAnswer) {
  hub().device().customChannels = {MyListServiceGroup("Entrances", 8001, {601})};
  CDevMyListPage& page = OpenPage();
  Send(WM_UI_MYLIST_LOADED, 0);
  page.OpenDialog(nullptr);
  CAddMyListDlg* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui().Text(L"lbTitle"), LangText("STRING_ADD_NEWGROUP"));
  EXPECT_FALSE(IsWindowEnabled(GetAppContext()->hMainWnd)) << "the page's window waits for the dialog";
  auto* tree = dynamic_cast<CMonitorRefList*>(dialog->FindControl(L"MointorList"));
  ASSERT_NE(tree, nullptr);

  // Save checks in order, each shown over the dialog before any request.
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_MYLIST_EMPTY_TIP"));
  // Dropping the & leaves "Entrances", which is the existing group's name, so the same text serves
  // the check for a name in use.
  ASSERT_TRUE(ui().Type(L"EditPollSub", L"Entr&ances"));
  EXPECT_EQ(ui().Text(L"EditPollSub"), L"Entrances") << "& is refused";
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_MYLIST_NAMEEXIST_TIP"));
  SetName(L"Tills");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_DEV_NULL_AGP"));
  EXPECT_TRUE(hub().device().addedCustomChannels.empty()) << "no request after a refusal";

  // A (601 online), B (603 offline), C (602 online) chosen in that order.
  for (const wchar_t* serial : {L"SN601", L"SN603", L"SN602", L"SN601"}) {
    RefNode* node = RowByKey(tree->GetRoot(), serial);
    ASSERT_NE(node, nullptr);
    // Each branch above the row is opened, from the nearest one up to but not including the root,
    // so that the row is shown before it is selected.
    for (RefNode* up = node->parent; up && up != tree->GetRoot(); up = up->parent) tree->SetChildVisible(up, true);
    tree->SelectItem(tree->GetItemIndex(node->row));
    ASSERT_TRUE(ui().Click(L"BtnAdd"));
  }
  ASSERT_EQ(dialog->Chosen().size(), 3u) << "a channel is chosen once";
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ASSERT_EQ(hub().device().addedCustomChannels.size(), 1u);
  // The request keeps the order of choice, 601, 603, 602. Online channels move to the front only
  // when the answer is stored.
  EXPECT_EQ(PairDevices(hub().device().addedCustomChannels[0]), (std::vector<int>{601, 603, 602}));
  EXPECT_FALSE(ui().Enabled(L"BtnSave")) << "until the answer";
  EXPECT_FALSE(MyListGroupStore::GetInstance()->HasGroupName(L"Tills")) << "only the answer changes the store";

  // The answer goes straight to the dialog's window and closes it. The old pointer is not used
  // after this, and the checks go through Dialog() and the app context.
  SendMessageW(dialog->GetHWND(), WM_UI_MYLIST_ADDED, 0, 0);
  ui().Pump();
  const MyListGroup* stored = nullptr;
  for (const MyListGroup& group : MyListGroupStore::GetInstance()->groups) {
    if (GroupNameOf(group) == L"Tills") stored = &group;
  }
  ASSERT_NE(stored, nullptr);
  // Each online channel goes to the front and an offline one to the end: 601 gives {601}, 603
  // gives {601, 603}, and 602 gives {602, 601, 603}.
  EXPECT_EQ(Serials(*stored), (std::vector<std::wstring>{L"SN602", L"SN601", L"SN603"}));
  EXPECT_EQ(stored->onlineCount, 2);
  EXPECT_EQ(FieldToWide(stored->channels[0].groupName), L"Tills");
  EXPECT_EQ(GetAppContext()->hAddMyListDlg, nullptr) << "the dialog closed";
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetAppContext()->hMainWnd));
  EXPECT_NE(GroupRow(page, L"Tills"), nullptr);
}

TEST_F(FrontdeskMyListPageTest, AnEditedGroupKeepingItsNameSkipsTheNameCheckAndAFailedAnswerStoresNothing) {
  hub().device().customChannels = {MyListServiceGroup("Entrances", 8001, {601, 602})};
  CDevMyListPage& page = OpenPage();
  Send(WM_UI_MYLIST_LOADED, 0);
  MyListGroup unknown = MyListTestGroup(L"Elsewhere", {601});
  // Adding to the vector may move its elements, so the pointer to the first group is taken only
  // after this line.
  MyListGroupStore::GetInstance()->groups.push_back(unknown);

  page.OpenDialog(&MyListGroupStore::GetInstance()->groups[0]);
  ASSERT_NE(Dialog(), nullptr);
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  // The group's own name is already in the store, so a plain check for a name in use would refuse
  // this save. That the request went out shows the check was skipped.
  ASSERT_EQ(hub().device().modifiedCustomChannels.size(), 1u);
  EXPECT_EQ(hub().device().modifiedCustomChannels[0].name_flag, 1) << "its own name";
  SendMessageW(Dialog()->GetHWND(), WM_UI_MYLIST_MODIFIED, 4, 0);
  ui().Pump();
  EXPECT_EQ(Dialog(), nullptr) << "a failed answer closes the dialog too";
  // A stored answer would have put the online channels in the order SN602, SN601. The service's
  // order is still there, so nothing was written.
  EXPECT_EQ(Serials(MyListGroupStore::GetInstance()->groups[0]), (std::vector<std::wstring>{L"SN601", L"SN602"}));

  page.OpenDialog(&unknown);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->GroupId(), 0) << "a name the service does not list";
}

TEST_F(FrontdeskMyListPageTest, ADragStartsOnlyAfterTenPixelsWithTheChannelsSerialAndStore) {
  hub().device().customChannels = {MyListServiceGroup("Entrances", 8001, {601, 602})};
  CDevMyListPage& page = OpenPage();
  Send(WM_UI_MYLIST_LOADED, 0);
  // The channel's row needs a place on screen to be pressed, so its group is opened first.
  page.list()->SetChildVisible(page.list()->FindFolder(L"Entrances"), true);
  // The last drag is kept in static state that outlives a page, so a record from an earlier test
  // would spoil the check after nine pixels.
  CDevMyListPage::ForgetLastDrag();
  ui().Pump();
  DirectUICore::TreeListNode* channel = page.list()->FindNode(DirectUICore::UIString(L"SN602"));
  ASSERT_NE(channel, nullptr);
  const POINT press = CentreOf(channel->row);
  HWND window = GetAppContext()->hMainWnd;
  auto send = [&](UINT msg, WPARAM keys, POINT at) { SendMessageW(window, msg, keys, MAKELPARAM(at.x, at.y)); };
  send(WM_LBUTTONDOWN, MK_LBUTTON, press);
  // Nine pixels on both axes are nearly 13 in a straight line and still start nothing, so the
  // distance is measured on each axis alone. Ten on one axis, in the next move, are enough.
  send(WM_MOUSEMOVE, MK_LBUTTON, POINT{press.x + 9, press.y + 9});
  EXPECT_EQ(CDevMyListPage::LastDragRecord().serial[0], 0) << "9 pixels start nothing";
  send(WM_MOUSEMOVE, MK_LBUTTON, POINT{press.x + 10, press.y});
  send(WM_LBUTTONUP, 0, POINT{press.x + 10, press.y});
  const DragDeviceRecord& record = CDevMyListPage::LastDragRecord();
  EXPECT_EQ(FieldToWide(record.serial), L"SN602");
  EXPECT_EQ(FieldToWide(record.storeId), L"101");
  EXPECT_EQ(record.next, 0u);
}

}  // namespace
