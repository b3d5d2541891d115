// The device list page and its group-device tree on the fake business
// layer, in the main window: the loader's requests, the row pool over a
// large tree, Groupinfo.db, filters and search, the context menu's "open
// all", activation and the drag record.
#include <apigate/widget_records.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/testsupport/full_disk.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "devices/expand_state_file.h"
#include "devices/group_device_tree.h"
#include "devices/monitor_list.h"
#include "devices/monitor_page.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "tests/main_wnd_fixture.h"
#include "base/wm_ui_ids.h"
#include "devconfig/device_config_dlg.h"
#include "testkit/real_time_pump.h"
#include "tests/listed_store.h"
#include "ui/lang_text.h"
#include "base/helpers/pinyin_search.h"
#include "video/video_play_controller.h"

namespace {

// Id of the company node, the parent of the "North" group; its own parent id is 1.
constexpr int kCompanyId = 10;
// Upper limit in real milliseconds for waits on the loader. The waits take a condition as well, so
// a passing test normally ends them far sooner.
constexpr int kLoaderWaitMs = 10000;

// The serial is built from the device id, so device 10001 is "SN10001", and the tests find cameras
// by either. The list position is the device id too, which makes the expected order follow the
// ids. Fields not set here stay zero.
SdkChannelInfo ListChannel(int store, int device, bool online, const std::string& name) {
  SdkChannelInfo channel{};
  channel.nStoreId = store;
  channel.nDeviceAutoId = device;
  channel.nChannelId = 1;
  channel.nChannelStatus = online ? 1 : 0;
  channel.nListPos = device;
  vexbase::CopyToField("SN" + std::to_string(device), channel.achSerial, sizeof(channel.achSerial));
  vexbase::CopyToField(name, channel.achAlias, sizeof(channel.achAlias));
  return channel;
}

// Binary mode keeps the bytes as they are on disk, without line-end translation. A file that
// cannot be opened gives an empty string.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The main window as the live page sees it: it keeps the open lists the
// controller hands over (they live only while the message is sent).
class OpenListCatcher {
 public:
  OpenListCatcher() {
    // A window class name can be registered once per process, so the static runs the registration
    // for the first catcher and later ones reuse the class.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &OpenListCatcher::Procedure;
      wc.lpszClassName = L"FrontdeskOpenListCatcher";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindowExW(0, L"FrontdeskOpenListCatcher", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Set after CreateWindowExW returns, so messages sent during creation find a null pointer;
    // Procedure tests self for that reason.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~OpenListCatcher() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  const std::vector<std::vector<std::string>>& lists() const { return lists_; }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<OpenListCatcher*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Copies the serials out while the request is still valid. Each message adds one entry, so an
    // empty lists() means nothing has been handed over yet.
    if (self && msg == WM_UI_GROUP_POLL_TIP && lParam) self->lists_.push_back(reinterpret_cast<const OpenListRequest*>(lParam)->serials);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
  std::vector<std::vector<std::string>> lists_;
};

// Widens ASCII text to little-endian UTF-16 in a zero-filled field of fixed size: "11" becomes
// '1', 0, '1', 0 and then zeros. The text may take at most half of bytes.
std::string Utf16Field(const std::string& text, size_t bytes) {
  std::string out(bytes, '\0');
  for (size_t i = 0; i < text.size(); ++i) out[2 * i] = text[i];
  return out;
}

class FrontdeskDeviceListTest : public MainWndFixture {
 protected:
  // The cache, the tour store and the settings dialog are singletons that outlive a test, so their
  // state is reset here before each one. The login name "dana" decides the user folder that
  // ExpandFile points into, and removing "Users" makes each test start with no remembered groups.
  void SetUp() override {
    MainWndFixture::SetUp();
    OrgTreeCache::GetInstance()->SetObserver(nullptr);
    OrgTreeCache::GetInstance()->Clear();
    OrgTreeCache::GetInstance()->ready = false;
    OrgTreeCache::GetInstance()->searching = false;
    PollGroupStore::GetInstance()->Reset();
    CDeviceConfigDlg::ReleaseInstance();
    vexbase::CopyToField("dana", hub().login().lastLogin.achUser, sizeof(hub().login().lastLogin.achUser));
    std::filesystem::remove_all(DataFolder() + "Users");
  }
  void TearDown() override {
    // The fixture is torn down before the cache is emptied, so whatever the base class does here
    // still finds the nodes in place.
    MainWndFixture::TearDown();
    OrgTreeCache::GetInstance()->SetObserver(nullptr);
    OrgTreeCache::GetInstance()->Clear();
    PollGroupStore::GetInstance()->Reset();
  }
  std::filesystem::path ExpandFile() const { return DataFolder() + "Users/dana/Groupinfo.db"; }

  // A company with one group of `stores` stores, each with `cameras`
  // cameras (device ids store*100 + n; every third offline).
  void ScriptOrganisation(int stores, int cameras) {
    hub().main().groups = {listedstore::Group(kCompanyId, 1, "Demo Retail", false), listedstore::Group(11, kCompanyId, "North", false)};
    // The order matters to tests that edit the script afterwards: index 0 is the company, 1 is
    // "North" and 2 is the first store, with id 100.
    FakeDevice::ChannelBatch batch;
    // With 2 stores and 3 cameras the ids are 10001 to 10003 and 10101 to 10103. Cameras 10003 and
    // 10103 are offline, which leaves 4 of 6 online.
    for (int s = 0; s < stores; ++s) {
      const int store = 100 + s;
      hub().main().groups.push_back(listedstore::Group(store, 11, "Store " + std::to_string(s), true));
      for (int c = 1; c <= cameras; ++c)
        batch.channels.push_back(ListChannel(store, store * 100 + c, c % 3 != 0, "Cam " + std::to_string(c)));
    }
    // The cameras of all stores go into a single answer; a test that wants several answers has to
    // split this batch.
    hub().device().channelBatches.push_back(batch);
  }
  GroupDeviceTree& Tree() {
    auto* tree = dynamic_cast<GroupDeviceTree*>(ui().Find(L"GroupDeviceList"));
    EXPECT_NE(tree, nullptr);
    return *tree;
  }
  // Announces the groups before asking for the devices, since a reload sent first loads nothing
  // until the groups are there. The wait looks at store 100, so a scripted organisation needs a
  // store with that id and at least one camera.
  bool LoadAll() {
    Send(WM_UI_ORG_TREE_READY);
    Send(WM_UI_DEVICE_LIST_RELOAD);
    return PumpUntilRealTime([this] {
      CGroup* last = OrgTreeCache::GetInstance()->FindNode(100);
      return last && !last->devices.empty() && Tree().GetCount() > 0;
    }, kLoaderWaitMs);
  }
  GroupDeviceElement* RowOf(const std::function<bool(GroupDeviceNode*)>& wanted) {
    GroupDeviceTree& tree = Tree();
    // The qualified call counts the pooled row controls, while the tree's own GetCount counts its
    // shown nodes. With the unqualified one a large tree would run past the pool.
    for (int i = 0; i < tree.CListUI::GetCount(); ++i) {
      auto* row = static_cast<GroupDeviceElement*>(tree.GetItemAt(i)->GetInterface(L"GroupDeviceElement"));
      // A pooled row may be hidden or have no node, so both are checked first. A node scrolled out
      // of the pool has no row, and the search then gives null.
      if (row && row->IsVisible() && row->node() && wanted(row->node())) return row;
    }
    return nullptr;
  }
  GroupDeviceElement* GroupRow(int id) {
    return RowOf([id](GroupDeviceNode* node) {
      // The kind is checked before the cast, because group and device nodes are different types
      // behind the same base pointer.
      return node->kind == GroupDeviceNode::kGroup && static_cast<GroupNode*>(node)->data->id == id;
    });
  }
  GroupDeviceElement* DeviceRow(int deviceId) {
    return RowOf([deviceId](GroupDeviceNode* node) {
      return node->kind == GroupDeviceNode::kDevice && static_cast<DeviceNode*>(node)->data->deviceId == deviceId;
    });
  }
  // Taken from the control's present position, so it has to be asked for again after a scroll or a
  // refresh.
  POINT CentreOf(DirectUICore::CControlUI* control) {
    const RECT& rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  DirectUICore::CPaintManagerUI& Pm() { return *ui().ManagerOf(L"GroupDeviceList"); }
  void Press(DirectUICore::CControlUI* row) {
    // A failed ASSERT leaves Press but not the calling test, which goes on with its next line.
    ASSERT_NE(row, nullptr);
    ui().ClickAt(Pm(), CentreOf(row));
    ui().Pump();
  }
  // Lists the texts of bound, visible rows from top to bottom. Group rows keep their label in
  // "GroupName" and camera rows in "employee". Nodes outside the row pool are missing, so it suits
  // small trees.
  std::vector<std::wstring> VisibleTexts() {
    std::vector<std::wstring> texts;
    GroupDeviceTree& tree = Tree();
    for (int i = 0; i < tree.CListUI::GetCount(); ++i) {
      auto* row = static_cast<GroupDeviceElement*>(tree.GetItemAt(i)->GetInterface(L"GroupDeviceElement"));
      if (!row || !row->IsVisible() || !row->node()) continue;
      auto* container = static_cast<DirectUICore::CContainerUI*>(row->GetInterface(L"Container"));
      const bool group = row->node()->kind == GroupDeviceNode::kGroup;
      texts.push_back(container->FindSubControl(group ? L"GroupName" : L"employee")->GetText());
    }
    return texts;
  }
};

TEST_F(FrontdeskDeviceListTest, TheLoaderFetchesStoreByStoreAndAskesAgainWhileTheListHasMore) {
  ScriptOrganisation(2, 3);
  // The first answer has its "more" flag: the loader asks again.
  FakeDevice::ChannelBatch& first = hub().device().channelBatches.front();
  FakeDevice::ChannelBatch second;
  // Copies the second store's three cameras before the resize below cuts them from the first
  // batch. The first answer then holds store 100 and the second store 101.
  second.channels.assign(first.channels.begin() + 3, first.channels.end());
  first.channels.resize(3);
  first.more = true;
  hub().device().channelBatches.push_back(second);
  Open();
  vexbase::DebugOutputCapture debug;
  // Devices are asked for before the groups: nothing loads until they are.
  Send(WM_UI_DEVICE_LIST_RELOAD);
  // The condition is never true, so this pumps for the whole 60 ms and gives a wrongly sent
  // request time to show up before the count is checked.
  PumpUntilRealTime([] { return false; }, 60);
  EXPECT_EQ(hub().device().channelListCalls, 0);
  EXPECT_TRUE(OrgTreeCache::GetInstance()->ready);
  Send(WM_UI_ORG_TREE_READY);
  // Store 101 is found only in the second answer, so once it has its cameras both answers have
  // been taken in.
  ASSERT_TRUE(PumpUntilRealTime([] {
    CGroup* store = OrgTreeCache::GetInstance()->FindNode(101);
    return store && store->devices.size() == 3;
  }, kLoaderWaitMs));
  EXPECT_EQ(hub().device().channelListCalls, 2) << "request 3 again after the answer with more";
  EXPECT_EQ(OrgTreeCache::GetInstance()->FindNode(100)->devices.size(), 3u);
  ASSERT_TRUE(PumpUntilRealTime([&] {
    for (const std::string& line : debug.Lines()) {
      // rfind with position 0 tests for a prefix, so the rest of the line may vary. The row texts
      // are compared after this line has appeared.
      if (line.rfind("[DEVICE_LIST_TEST] ui success", 0) == 0) return true;
    }
    return false;
  }, kLoaderWaitMs));
  // The top groups are open, the stores remembered as nothing: closed.
  EXPECT_EQ(VisibleTexts(), (std::vector<std::wstring>{L"Demo Retail   4/6/2", L"North   4/6/2"}));
  EXPECT_EQ(Tree().GetCount(), 2);
}

TEST_F(FrontdeskDeviceListTest, TenThousandNodesKeepOneRowControlPerPooledRow) {
  ScriptOrganisation(100, 99);
  Open();
  ASSERT_TRUE(LoadAll());
  GroupDeviceTree& tree = Tree();
  ASSERT_EQ(tree.CListUI::GetCount(), CMonitorPage::kRowControls);
  // Remembers the control pointers, to show later that scrolling rebinds the same rows.
  std::vector<DirectUICore::CControlUI*> pool;
  for (int i = 0; i < tree.CListUI::GetCount(); ++i) pool.push_back(tree.GetItemAt(i));
  // Opens the top nodes only, yet the count below expects all 10,002 nodes, so opening a node has
  // to open everything under it.
  for (TreeNode* child = tree.Root()->firstChild; child; child = child->nextSibling) child->SetExpanded(true);
  tree.Refresh(true);
  ui().Pump();
  // The company and "North", 100 stores, and 99 cameras in each store: 2 + 100 + 9,900 = 10,002.
  const int nodes = 2 + 100 + 100 * 99;
  EXPECT_EQ(tree.GetCount(), nodes);
  // Spacing lies between rows, so n rows have n - 1 gaps and the last one is taken off.
  EXPECT_EQ(tree.ContentHeight(), nodes * (tree.ItemHeight() + tree.ItemSpacing()) - tree.ItemSpacing());
  const int step = tree.ItemHeight() + tree.ItemSpacing();
  // Half a row past node 5000 the top index is still 5000, because a partly hidden row counts as
  // the top one.
  tree.SetScrollPos(SIZE{0, step * 5000 + step / 2});
  ui().Pump();
  EXPECT_EQ(tree.TopIndex(), 5000);
  for (int i = 0; i < tree.CListUI::GetCount(); ++i) EXPECT_EQ(tree.GetItemAt(i), pool[i]) << "no row made or freed";
  // A scroll of less than a row keeps the rows' entries.
  auto* first = static_cast<GroupDeviceElement*>(tree.GetItemAt(0)->GetInterface(L"GroupDeviceElement"));
  GroupDeviceNode* bound = first->node();
  // Three pixels further is still inside node 5000, so the first row has to keep its node.
  tree.SetScrollPos(SIZE{0, step * 5000 + step / 2 + 3});
  ui().Pump();
  EXPECT_EQ(first->node(), bound);
  // Collapsing the company leaves one row: the others are hidden.
  tree.Root()->firstChild->SetExpanded(false);
  tree.Refresh(true);
  ui().Pump();
  EXPECT_EQ(tree.GetCount(), 1);
  EXPECT_EQ(VisibleTexts().size(), 1u);
  // The old offset lies far beyond a tree of one row, so the top index has to come back to 0.
  EXPECT_EQ(tree.TopIndex(), 0);
}

TEST_F(FrontdeskDeviceListTest, AToggledGroupIsWrittenToGroupinfoAndReadBackByTheNextTree) {
  ScriptOrganisation(2, 2);
  // Added before Open, so that the loaded tree has a top-level neighbour of "North" with id 2.
  hub().main().groups.push_back(listedstore::Group(2, kCompanyId, "Unsaved", false));
  Open();
  ASSERT_TRUE(LoadAll());
  // "North" starts closed, so this press opens it, and the toggle itself writes the file.
  Press(GroupRow(11));
  const std::string bytes = FileBytes(ExpandFile());
  // The header, then one 42-byte record per group node in ascending id: 2,
  // 10, 11, 100, 101.
  ASSERT_EQ(bytes.size(), 64u + 42u * 5u);
  // The header is 17 characters, so 34 bytes of UTF-16 followed by 30 zero bytes.
  EXPECT_EQ(bytes.substr(0, 64), Utf16Field("Group Version 1.6", 64));
  // The company and the group just pressed are open, the others closed. The records are compared
  // through a map, so their order in the file does not decide the result.
  const std::pair<std::string, char> records[] = {{"2", 0}, {"10", 1}, {"100", 0}, {"101", 0}, {"11", 1}};
  std::map<std::string, char> read;
  for (size_t i = 0; i < 5; ++i) {
    // A record is a 40-byte id field of 20 UTF-16 units, the open flag at byte 40 and a zero at
    // byte 41. For "100" the id takes 6 bytes and the other 34 have to be zero.
    const std::string record = bytes.substr(64 + 42 * i, 42);
    std::string id;
    for (size_t u = 0; u < 20 && record[2 * u]; ++u) id += record[2 * u];
    EXPECT_EQ(record.substr(2 * id.size(), 40 - 2 * id.size()), std::string(40 - 2 * id.size(), '\0'));
    EXPECT_EQ(record[41], '\0');
    read[id] = record[40];
  }
  for (const auto& [id, flag] : records) EXPECT_EQ(read[id], flag) << id;
  EXPECT_EQ(VisibleTexts().size(), 5u) << "the group opened onto its two stores";
  // The group whose id is 2 is never saved.
  std::filesystem::remove(ExpandFile());
  Press(GroupRow(2));
  EXPECT_FALSE(std::filesystem::exists(ExpandFile()));

  // A file with a trailing partial record and a duplicate keeps the whole
  // records, the first of a pair winning, and stays as it was.
  std::string file = Utf16Field("Group Version 1.6", 64);
  for (const auto& [id, flag] : std::vector<std::pair<std::string, char>>{{"11", 1}, {"100", 1}, {"100", 0}}) {
    file += Utf16Field(id, 40);
    file += flag;
    file += '\0';
  }
  file += std::string(20, 'x');
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the next tree reads it.
  std::ofstream(ExpandFile(), std::ios::binary | std::ios::trunc) << file;
  // A new tree has its memory filled as soon as it is made. The 20 trailing bytes are less than a
  // 42-byte record and are left out, and "100" keeps the flag 1 of its first record.
  GroupDeviceTree next;
  EXPECT_EQ(next.ExpandMemory(), (std::map<std::wstring, uint8_t>{{L"11", 1}, {L"100", 1}}));
  EXPECT_EQ(FileBytes(ExpandFile()), file);
  // A foreign header is deleted.
  std::ofstream(ExpandFile(), std::ios::binary | std::ios::trunc) << Utf16Field("Group Version 1.5", 64);
  GroupDeviceTree foreign;
  EXPECT_TRUE(foreign.ExpandMemory().empty());
  EXPECT_FALSE(std::filesystem::exists(ExpandFile()));
}

TEST_F(FrontdeskDeviceListTest, FiltersAndSearchNarrowTheTree) {
  ScriptOrganisation(2, 3);
  // Index 2 is store 100. The new name has the pinyin initials "bjd", which the search below
  // types.
  hub().main().groups[2] = listedstore::Group(100, 11, "\u5317\u4EAC\u5E97", true);  // 北京店
  Open();
  ASSERT_TRUE(LoadAll());
  GroupDeviceTree& tree = Tree();
  Press(GroupRow(11));
  Press(GroupRow(100));
  Press(GroupRow(101));
  // Two groups, two stores and six cameras, all open; the last check expects the same 10 after the
  // search is emptied.
  ASSERT_EQ(tree.GetCount(), 10);
  // Shows the area with the choices directly instead of through its button, and expects the click
  // on a choice to hide it again.
  auto filter = [&](const wchar_t* choice) {
    ui().Find(L"SearchResultArea")->SetVisible(true);
    ui().Pump();
    EXPECT_TRUE(ui().Click(choice));
    EXPECT_FALSE(ui().Visible(L"SearchResultArea"));
  };
  // Online only: each store's cameras 1 and 2.
  filter(L"CbSearchOn");
  EXPECT_EQ(ui().Text(L"BtnSearchOnline"), LangText("STRING_ONLINE_MEP"));
  EXPECT_EQ(GetAppContext()->nDeviceFilter, 1);
  // Walks the tree's nodes rather than its row controls, so the check does not depend on how many
  // rows are pooled.
  for (TreeNode* node = tree.Root()->NextVisible(); node; node = node->NextVisible()) {
    auto* typed = static_cast<GroupDeviceNode*>(node);
    if (typed->kind == GroupDeviceNode::kDevice) {
      EXPECT_TRUE(static_cast<DeviceNode*>(typed)->data->online);
    }
  }
  filter(L"CbSearchOff");
  int offline = 0;
  for (TreeNode* node = tree.Root()->NextVisible(); node; node = node->NextVisible()) {
    auto* typed = static_cast<GroupDeviceNode*>(node);
    if (typed->kind == GroupDeviceNode::kDevice) {
      EXPECT_FALSE(static_cast<DeviceNode*>(typed)->data->online);
      ++offline;
    }
  }
  // Cameras 10003 and 10103. The count also proves that the loop met cameras at all, since its
  // inner check would pass on a tree without any.
  EXPECT_EQ(offline, 2);
  filter(L"CbSearchAll");
  EXPECT_EQ(GetAppContext()->nDeviceFilter, 0);
  EXPECT_EQ(ui().Text(L"BtnSearchOnline"), LangText("STRING_ALL_MEP"));

  // Search by pinyin initials finds the Chinese store and opens its path.
  ASSERT_TRUE(LoadPinyinTable());
  ui().Find(L"EditSearch")->SetText(L"bjd");
  ASSERT_TRUE(ui().Click(L"BtnSearch"));
  EXPECT_TRUE(OrgTreeCache::GetInstance()->searching);
  const std::vector<std::wstring> found = VisibleTexts();
  // The company, "North", the matching store and its three cameras; "Store 1" is left out. The
  // store is therefore at index 2, with 2 of its 3 cameras online.
  ASSERT_EQ(found.size(), 6u);
  EXPECT_EQ(found[2], L"\u5317\u4EAC\u5E97   2/3");
  // The same text again does nothing; a text that finds nothing hides the
  // tree and says so.
  ui().Find(L"EditSearch")->SetText(L"zzz");
  ASSERT_TRUE(ui().Click(L"BtnSearch"));
  EXPECT_FALSE(ui().Visible(L"GroupDeviceList"));
  EXPECT_EQ(ui().Text(L"TipText"), LangText("STRING_NO_MATCH_RESULT"));
  // Emptying the box while a result is shown brings the whole tree back.
  ASSERT_TRUE(ui().Type(L"EditSearch", L""));
  // The box holds "zzz", so one backspace for each letter empties it by keyboard.
  for (int i = 0; i < 3; ++i) ui().Key(VK_BACK);
  ui().Pump();
  EXPECT_EQ(ui().Text(L"EditSearch"), L"");
  EXPECT_FALSE(OrgTreeCache::GetInstance()->searching);
  EXPECT_TRUE(ui().Visible(L"GroupDeviceList"));
  EXPECT_FALSE(ui().Visible(L"TipContainer"));
  EXPECT_EQ(Tree().GetCount(), 10) << "every node again, the stores open as before";
}

TEST_F(FrontdeskDeviceListTest, OpenAllHandsAtMostTwentyFiveIdleOnlineCamerasOutsideTours) {
  hub().main().groups = {listedstore::Group(kCompanyId, 1, "Demo Retail", false), listedstore::Group(100, kCompanyId, "Big", true)};
  FakeDevice::ChannelBatch batch;
  // Cameras 1 to 32 with just number 7 offline, enough to pass the limit of 25 after the skipped
  // ones are taken out.
  for (int c = 1; c <= 32; ++c) batch.channels.push_back(ListChannel(100, c, c != 7, "Cam " + std::to_string(c)));
  hub().device().channelBatches.push_back(batch);
  hub().qzsdk().channelStates[5] = 1;  // live in a window
  PollGroupStore* tours = PollGroupStore::GetInstance();
  tours->tourType = 1;
  // The tour is tied to its running state by name: "Morning" is both the group's name and the key
  // in groupStates. Its one channel names camera 3 by serial.
  PollGroup tour{};
  vexbase::CopyToField(u"Morning", tour.name, 64);
  PollChannel inTour{};
  vexbase::CopyToField(u"SN3", inTour.serial, 128);
  tour.channels.push_back(inTour);
  tours->groups.push_back(tour);
  hub().qzsdk().groupStates["Morning"] = 3;
  Open();
  ASSERT_TRUE(LoadAll());
  // The store hangs directly under the company, which is open from the start, so its row is there
  // without opening a group first.
  GroupDeviceElement* store = GroupRow(100);
  ASSERT_NE(store, nullptr);
  ui().ClickAt(Pm(), CentreOf(store), WM_RBUTTONDOWN, WM_RBUTTONUP);
  ui().Pump();
  ASSERT_TRUE(ui().Visible(L"MenuOpenPlayer")) << "a store with online cameras on the live tab";
  OpenListCatcher grid;
  const HWND main = GetAppContext()->hMainWnd;
  // The controller sends to the main window handle in the application context, so the catcher
  // takes its place until the handle is put back below.
  GetAppContext()->hMainWnd = grid.hwnd();
  ASSERT_TRUE(ui().Click(L"MenuOpenPlayer"));
  const bool handed = PumpUntilRealTime([&] { return !grid.lists().empty(); }, kLoaderWaitMs);
  // 1, 2, 4, 6, 8 ... 28: cameras 3 (touring), 5 (live) and 7 (offline) are
  // skipped and do not count.
  ASSERT_TRUE(handed) << "the controller hands the open list to the live page";
  const std::vector<std::string>& opened = grid.lists().front();
  // Of 32 cameras 29 remain after the three are skipped, and the limit cuts them to 25: numbers 1,
  // 2, 4 and 6, then the 21 from 8 to 28.
  ASSERT_EQ(opened.size(), 25u);
  EXPECT_EQ(opened[0], "SN1");
  EXPECT_EQ(opened[2], "SN4");
  EXPECT_EQ(opened[24], "SN28");
  ui().ClickAt(Pm(), CentreOf(GroupRow(100)), WM_RBUTTONDOWN, WM_RBUTTONUP);
  ui().Pump();
  ASSERT_TRUE(ui().Click(L"MenuClosePlayer"));
  // Camera 5 is the one marked live, so closing the store's players has to stop a single window.
  // The catcher is still the main window during this wait.
  const bool stopped = PumpUntilRealTime([&] { return hub().Called("HubletQzSdk.StopPlayerWindowBySn"); }, kLoaderWaitMs);
  GetAppContext()->hMainWnd = main;
  EXPECT_TRUE(stopped) << "the one live camera is stopped through the controller";
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopPlayerWindowBySn"), 1);
}

TEST_F(FrontdeskDeviceListTest, ADoubleClickOnACameraAsksTheMainWindowToPlayIt) {
  ScriptOrganisation(1, 3);
  Open();
  ASSERT_TRUE(LoadAll());
  Press(GroupRow(11));
  Press(GroupRow(100));
  GroupDeviceElement* camera = DeviceRow(10001);
  ASSERT_NE(camera, nullptr);
  // Grants the right before the click; the request is expected under this answer.
  hub().Script("HubletLogin.HasRight", 1);
  RecordingTarget grid;
  const HWND main = GetAppContext()->hMainWnd;
  GetAppContext()->hMainWnd = grid.hwnd();
  // Follows the order Windows uses for a double click: a full first click, then WM_LBUTTONDBLCLK
  // in place of the second button-down.
  ui().ClickAt(Pm(), CentreOf(camera));
  ui().ClickAt(Pm(), CentreOf(camera), WM_LBUTTONDBLCLK, WM_LBUTTONUP);
  ui().Pump();
  // Put back before the assertion, so a failure there cannot leave the context pointing at the
  // test's window.
  GetAppContext()->hMainWnd = main;
  // Exactly one message: the first click of the pair must not ask for playback by itself.
  ASSERT_EQ(grid.received().size(), 1u);
  EXPECT_EQ(grid.received()[0].msg, WM_UI_PLAY_REQUEST);
  EXPECT_TRUE(hub().Called("HubletDevice.RequestPosBind"));
  EXPECT_EQ(Tree().CurrentDevice(), L"SN10001");
}

TEST_F(FrontdeskDeviceListTest, ADragFromACameraCarriesItsRecordAndAShortMoveStartsNone) {
  ScriptOrganisation(1, 2);
  Open();
  ASSERT_TRUE(LoadAll());
  Press(GroupRow(11));
  Press(GroupRow(100));
  GroupDeviceElement* camera = DeviceRow(10002);
  ASSERT_NE(camera, nullptr);
  const POINT from = CentreOf(camera);
  const HWND window = Pm().GetPaintWindow();
  // Starts before the mouse messages, so that a drag notice sent during any of them is seen.
  ui().Watch(Pm());
  auto at = [](POINT p) { return static_cast<LPARAM>(MAKELPARAM(p.x, p.y)); };
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
  // This move is nearly 13 pixels long as a diagonal but under 10 on both axes, so it shows that
  // the axes are measured separately.
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, at(POINT{from.x + 9, from.y + 9}));
  ui().Pump();
  EXPECT_FALSE(ui().SawMessage(DirectUICore::WM_UI_DRAGDONE)) << "9 pixels both ways start no drag";
  // Measured from the point where the button went down, not from the last move: 2 pixels across
  // and 10 down.
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, at(POINT{from.x + 2, from.y + 10}));
  ui().Pump();
  EXPECT_TRUE(ui().SawMessage(DirectUICore::WM_UI_DRAGDONE)) << "10 pixels down start one";
  SendMessageW(window, WM_LBUTTONUP, 0, at(from));
  const std::vector<DragDeviceRecord> chain = CMonitorPage::LastDragPayload();
  ASSERT_EQ(chain.size(), 1u);
  const auto* bytes = reinterpret_cast<const uint8_t*>(chain.data());
  EXPECT_EQ(std::u16string(chain[0].serial), u"SN10002");
  EXPECT_EQ(std::u16string(chain[0].storeId), u"100");
  // "100" is stored as UTF-16 from byte 128, so '1' is at 128 and '0' two bytes later. Reading raw
  // bytes checks the layout as well as the field.
  EXPECT_EQ(bytes[128], '1');
  EXPECT_EQ(bytes[130], '0');
  // A single dragged camera has no following record, so its link is 0.
  EXPECT_EQ(chain[0].next, 0u);
  // Checked when the test is compiled, so moving these fields fails the build rather than a run.
  static_assert(offsetof(DragDeviceRecord, storeId) == 128 && offsetof(DragDeviceRecord, next) == 172);
}

TEST_F(FrontdeskDeviceListTest, DeviceParametersAreRefusedForVirtualAndOfflineCamerasAndOpenTheDialogForOthers) {
  ScriptOrganisation(1, 3);
  // Index 1 is camera 10002. The flag is set in the script before loading, so it reaches the tree
  // with the camera.
  hub().device().channelBatches.front().channels[1].nShareDeviceFlag = 1;
  hub().Script("HubletQzSdk.GetDeviceFunctionUser", 1);
  Open();
  ASSERT_TRUE(LoadAll());
  Press(GroupRow(11));
  Press(GroupRow(100));
  // Returns whether the menu entry could be clicked. It can be for refused cameras too, so the
  // refusal shows in the missing dialog, not in this result.
  auto menuOn = [&](int deviceId) {
    ui().ClickAt(Pm(), CentreOf(DeviceRow(deviceId)), WM_RBUTTONDOWN, WM_RBUTTONUP);
    ui().Pump();
    return ui().Click(L"DeviceParam");
  };
  // Camera 10002 is online, so its share flag is what refuses it; 10003 is not shared, so there it
  // is the offline state.
  ASSERT_TRUE(menuOn(10002));
  EXPECT_EQ(CDeviceConfigDlg::Instance(), nullptr) << "virtual";
  ASSERT_TRUE(menuOn(10003));
  EXPECT_EQ(CDeviceConfigDlg::Instance(), nullptr) << "offline";
  hub().Script("HubletQzSdk.GetDeviceFunctionUser", 0);  // the capability not known yet
  ASSERT_TRUE(menuOn(10001));
  CDeviceConfigDlg* dialog = CDeviceConfigDlg::Instance();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->currentRequest().dwDeviceAutoId, 10001);
  EXPECT_EQ(dialog->currentRequest().dwChannelId, 1);
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND())) << "waits, hidden, for the capability answer";
  EXPECT_FALSE(hub().Called("HubletDevice.GetDeviceSetting"));

  // The functions answer of another channel changes nothing; the bound
  // channel's shows the dialog loading its first page.
  SdkDeviceFunctionInfo record{};
  record.nDeviceAutoId = 10002;
  record.nChannelId = 1;
  // Device 10002 is not the one the dialog was opened for, although the channel number 1 is the
  // same, so the device id has to be compared as well.
  Send(WM_UI_DEVICE_FUNCTION_LIST, reinterpret_cast<WPARAM>(&record));
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  record.nDeviceAutoId = 10001;
  Send(WM_UI_DEVICE_FUNCTION_LIST, reinterpret_cast<WPARAM>(&record));
  EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
  // The settings are requested only now: the same call was checked as absent while the dialog was
  // hidden.
  EXPECT_TRUE(hub().Called("HubletDevice.GetDeviceSetting"));
  // The dialog is a single shared instance, so it is released here rather than left for the next
  // test.
  CDeviceConfigDlg::ReleaseInstance();
}

TEST_F(FrontdeskDeviceListTest, ListeningBindsAlwaysGoWithTheirMode) {
  ScriptOrganisation(1, 2);
  hub().Script("HubletLogin.HasRight", 1);
  Open();
  ASSERT_TRUE(LoadAll());
  ASSERT_TRUE(LoadPinyinTable());
  // Drops the binds recorded while loading, so that the entries checked below come from the
  // search.
  hub().main().tymbrBinds.clear();
  // Matches the store with id 100, the only one scripted here.
  ui().Find(L"EditSearch")->SetText(L"Store 0");
  ASSERT_TRUE(ui().Click(L"BtnSearch"));
  // One matched store is still asked for under the search's mode, never
  // under its own id where a mode is read.
  ASSERT_FALSE(hub().main().tymbrBinds.empty());
  // The pair is the store id and the mode, so the last bind has to carry mode 2 together with the
  // id.
  EXPECT_EQ(hub().main().tymbrBinds.back(), (std::pair<std::string, int>{"100", 2}));
}

TEST_F(FrontdeskDeviceListTest, TheScreeningButtonWaitsForTheTreeAndItsDialogsChoiceFiltersTheTree) {
  ScriptOrganisation(2, 3);
  Open();
  EXPECT_FALSE(ui().Enabled(L"BtnSearchOnline"));
  ASSERT_TRUE(LoadAll());
  // Moves the test clock to one millisecond short of the delay, and the next step completes the
  // 1,500, which pins the limit exactly without real waiting.
  ui().Advance(1499);
  EXPECT_FALSE(ui().Enabled(L"BtnSearchOnline"));
  ui().Advance(1);
  EXPECT_TRUE(ui().Enabled(L"BtnSearchOnline")) << "timer 5325 after 1,500 ms";
  ASSERT_TRUE(ui().Click(L"BtnSearchOnline"));
  EXPECT_TRUE(hub().Called("HubletMain.GetStoreTagList"));
  // Opens "North" and the first store but not the second, which is why the rows at the end show
  // cameras for "Store 0" alone.
  Press(GroupRow(11));
  Press(GroupRow(100));
  // The answer opens the dialog on the current filters; its "online"
  // choice narrows the tree, a cancel changes nothing.
  bool showedAll = false;
  // The answer is set up before the message is sent, because the modal dialog runs inside the
  // handling of that message. If no dialog opened, showedAll would stay false and fail the check.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(ui().Find(L"CbIpcAll"));
    showedAll = all && all->GetCheck();
    // Changes the choice and then cancels, so the filter staying 0 proves that a choice counts
    // only once applied.
    ui().Click(L"CbIpcOnline");
    ui().Click(L"BtnCancel");
  });
  Send(WM_UI_SCREEN_DEVICES);
  EXPECT_TRUE(showedAll);
  EXPECT_EQ(GetAppContext()->nDeviceFilter, 0);
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    ui().Click(L"CbIpcOnline");
    ui().Click(L"BtnApply");
  });
  Send(WM_UI_SCREEN_DEVICES);
  EXPECT_EQ(GetAppContext()->nDeviceFilter, 1);
  const std::vector<std::wstring> rows = VisibleTexts();
  // The filter removes "Cam 3" but leaves the counts alone: the labels still read 2/3 and 4/6/2,
  // over all cameras.
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"Demo Retail   4/6/2", L"North   4/6/2", L"Store 0   2/3", L"Cam 1", L"Cam 2",
                                             L"Store 1   2/3"}));
}

// The tree list of layouts that name "MonitorList": one real row per node.
class FrontdeskMonitorListTest : public FrontdeskUiTest {
 protected:
  // Fills the cache by hand, without the loader: all nodes are added first, then linked to their
  // parents, and then the store gets its cameras. The fake reports devices as online by serial.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    OrgTreeCache* cache = OrgTreeCache::GetInstance();
    cache->SetObserver(nullptr);
    cache->Clear();
    vexbase::CopyToField("dana", hub().login().lastLogin.achUser, sizeof(hub().login().lastLogin.achUser));
    hub().Script("HubletDevice.IsDeviceOnlineBySn", 1);
    for (const GroupInfo& group : {listedstore::Group(10, 1, "Demo", false), listedstore::Group(11, 10, "North", false),
                                   listedstore::Group(100, 11, "Store A", true)}) {
      OrgNodeRecord record{};
      record.kind = group.bIsStore ? 1 : 0;
      record.id = group.nGroupId;
      record.parentId = group.nParentId;
      vexbase::CopyToField(vexbase::FieldText(group.achGroupName), record.name, sizeof(record.name));
      cache->AddNode(record);
    }
    cache->LinkNodes();
    CGroup* store = cache->FindNode(100);
    store->AddDevice(ListChannel(100, 1, true, "Door"));
    store->AddDevice(ListChannel(100, 2, true, "Till"));
    // Makes "Till" (SN2) the shared camera, which the icon checks expect to have the virtual
    // image.
    store->devices[1]->shared = true;
  }
  void TearDown() override {
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
};

// A save the disk cannot take leaves the remembered groups as they were,
// not an empty file that the next start reads as nothing remembered.
TEST_F(FrontdeskMonitorListTest, ARememberedStateSavedOnAFullDiskKeepsThePreviousFile) {
  WriteExpandStateFile(ExpandStateFilePath(), {{11, true}, {100, false}});
  const std::filesystem::path path = vexbase::WideToUtf8(ExpandStateFilePath());
  // The size of the good file serves both as the disk's room and as the value to compare with
  // after the failed save.
  const uintmax_t before = std::filesystem::file_size(path);
  {
    // The block ends the full disk before the file is read back. The 50 groups need more room than
    // the two of the first save, so this save cannot fit.
    vextest::FullDisk full(before);
    std::vector<std::pair<uint32_t, bool>> many;
    for (uint32_t id = 1; id <= 50; ++id) many.emplace_back(id, true);
    WriteExpandStateFile(ExpandStateFilePath(), many);
  }
  EXPECT_EQ(std::filesystem::file_size(path), before);
  ExpandMemory memory;
  ReadExpandStateFile(ExpandStateFilePath(), memory);
  // The contents are compared as well, since a file of equal size could still hold other records.
  EXPECT_EQ(memory, (ExpandMemory{{L"11", 1}, {L"100", 0}}));
}

TEST_F(FrontdeskMonitorListTest, RowsFollowTheRememberedStateSearchMatchesAndNotifications) {
  // Written before the list is made, because the list has its memory filled on construction.
  WriteExpandStateFile(ExpandStateFilePath(), {{11, true}, {100, false}});
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  CMonitorList list;
  EXPECT_EQ(list.Memory(), (ExpandMemory{{L"11", 1}, {L"100", 0}}));
  // Rows are added from the top down, since each call needs the parent's node.
  DirectUICore::TreeListNode* top = list.AddGroupRow(*cache->FindNode(10), nullptr);
  DirectUICore::TreeListNode* north = list.AddGroupRow(*cache->FindNode(11), top);
  DirectUICore::TreeListNode* store = list.AddGroupRow(*cache->FindNode(100), north);
  ASSERT_TRUE(top && north && store);
  for (CDeviceItem* device : cache->FindNode(100)->devices) ASSERT_NE(list.AddDeviceRow(L"100", *device), nullptr);
  ASSERT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.DeviceTexts(), (std::vector<std::wstring>{L"SN1", L"SN2"}));
  // One character for each row in list order, '1' for a visible one: company, "North", the store,
  // then the two cameras.
  auto shown = [&] {
    std::string flags;
    for (int i = 0; i < list.GetCount(); ++i) flags += list.GetItemAt(i)->IsVisible() ? '1' : '0';
    return flags;
  };
  // The top group is closed at first, the group below it remembered open.
  EXPECT_EQ(shown(), "10000");
  list.SetChildVisible(top, true);
  // Opening the company shows "North" and, as 11 is remembered open, the store below it. Store 100
  // is remembered closed, so its cameras stay hidden.
  EXPECT_EQ(shown(), "11100");
  list.SetChildVisible(store, true);
  EXPECT_EQ(shown(), "11111");
  auto part = [](DirectUICore::TreeListNode* node, const wchar_t* name) {
    return static_cast<DirectUICore::CContainerUI*>(node->row->GetInterface(L"Container"))->FindSubControl(name);
  };
  EXPECT_EQ(part(store, L"GroupIcon")->GetBkImage(), L"file='GROUP_OPEN_ICON.png'");
  // This node is used again after the rows have been reordered, so reordering has to move nodes
  // and not make new ones.
  DirectUICore::TreeListNode* till = store->children[1];
  EXPECT_EQ(part(till, L"employee")->GetBkImage(), L"file='ON_VIRTUAL.png' dest='3,11,18,26'");
  list.SetDeviceOnlineState(L"100", L"SN2", true, false);
  // The shared camera keeps its virtual image when it goes offline; just the "on" variant changes
  // to "off".
  EXPECT_EQ(part(till, L"employee")->GetBkImage(), L"file='OFF_VIRTUAL.png' dest='3,11,18,26'");
  list.SetTalkIndicator(L"100", L"SN2", true);
  EXPECT_EQ(part(till, L"employeeFlag")->GetBkImage(), L"file='bluetooth.png' dest='45,0,61,16'");
  list.UpdateGroupLabel(L"100", L"Store A   2/2");
  EXPECT_EQ(part(store, L"GroupName")->GetText(), L"Store A   2/2");
  // The tooltip takes the store's plain name without the counts just put in the label, and lists
  // its parents from the top down.
  EXPECT_EQ(part(store, L"GroupName")->GetToolTip(), L"Name: Store A\r\nOrganization: Demo\\North");

  // The order notifications reach the list through its observer interface.
  IDeviceInterface& observer = list;
  auto rowKeys = [&] {
    std::vector<std::wstring> keys;
    // Starts at 3 to skip the three group rows and reads the cameras' keys in row order.
    for (int i = 3; i < list.GetCount(); ++i) keys.push_back(list.FindNode(list.GetItemAt(i))->key);
    return keys;
  };
  EXPECT_EQ(rowKeys(), (std::vector<std::wstring>{L"SN1", L"SN2"}));
  observer.ReorderDevices(L"100", {L"SN2", L"SN1"});
  EXPECT_EQ(rowKeys(), (std::vector<std::wstring>{L"SN2", L"SN1"}));
  // The node's children have to follow the same order as the rows, or later changes by index would
  // hit the wrong camera.
  EXPECT_EQ(store->children[0]->key, L"SN2");
  // SN1 is at index 1 after the reorder and has to end at index 0, which brings back the first
  // order.
  observer.MoveDevice(L"100", L"SN1", 0, 1);
  EXPECT_EQ(rowKeys(), (std::vector<std::wstring>{L"SN1", L"SN2"}));
  observer.ReorderDevices(L"999", {L"SN2"});
  EXPECT_EQ(rowKeys(), (std::vector<std::wstring>{L"SN1", L"SN2"})) << "an unknown group changes nothing";
  observer.SetTalkIndicator(L"100", L"SN2", false);
  EXPECT_EQ(part(till, L"employeeFlag")->GetBkImage(), L"");

  // A search hides every group; a device match opens the way to it.
  list.OnSearchModeChanged(true);
  EXPECT_EQ(shown(), "00000");
  list.ShowDeviceMatch(L"100", L"SN1");
  // The three groups on the way and SN1 are shown; SN2 did not match and stays hidden.
  EXPECT_EQ(shown(), "11110");
  EXPECT_TRUE(list.HiddenBySearch(top) == false && list.HiddenBySearch(north) == false);
  list.OnSearchModeChanged(false);
  list.ShowGroupMatch(L"11");
  // Looks at the group rows alone; what the cameras do after a group match is not checked here.
  EXPECT_EQ(shown().substr(0, 3), "111");
  // false removes the row: five rows become four. The cache keeps both devices, so index 1 below
  // is still SN2.
  list.AddOrRemoveDevice(L"100", *cache->FindNode(100)->devices[0], false);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.DeviceTexts(), (std::vector<std::wstring>{L"SN2"}));
  list.AddOrRemoveDevice(L"100", *cache->FindNode(100)->devices[1], true);
  EXPECT_EQ(list.GetCount(), 4) << "a row with that serial exists";
}

}  // namespace

// A tree scrolled by part of its rows and then refreshed (a camera's state
// changed, a store opened) rebinds its rows from the new top row: each
// camera stays where it was drawn, and the rows reach the tree's bottom.
TEST_F(FrontdeskDeviceListTest, AScrolledTreeRefreshedKeepsEveryRowInPlace) {
  // One store with 20 cameras, so 23 nodes once open: the company is node 0, "North" 1, the store
  // 2 and camera 10001 node 3.
  ScriptOrganisation(1, 20);
  Open();
  ASSERT_TRUE(LoadAll());
  Press(GroupRow(11));
  Press(GroupRow(100));
  GroupDeviceTree& tree = Tree();
  const int step = tree.ItemHeight() + tree.ItemSpacing();
  // Three whole rows and 10 pixels more, so the top row is cut and its offset has to survive the
  // refresh.
  tree.SetScrollPos(SIZE{0, step * 3 + 10});
  ui().Pump();
  ASSERT_NE(DeviceRow(10012), nullptr);
  // Taken before the refresh as the position to compare with. Camera 10012 is node 14, well below
  // the cut row.
  const int drawnAt = DeviceRow(10012)->GetPos().top;
  tree.Refresh(false);
  ui().Pump();
  // Guards the test itself: with rows still bound from node 0 the comparison below would pass
  // without testing the shifted case.
  ASSERT_GT(tree.TopIndex(), 0) << "the rows are bound from a later node";
  // The row is looked up again by device id, because after a refresh another control may show this
  // camera.
  ASSERT_NE(DeviceRow(10012), nullptr);
  EXPECT_EQ(DeviceRow(10012)->GetPos().top, drawnAt);
  EXPECT_EQ(tree.GetList()->GetPos().top, tree.GetPos().top) << "the body stays where the tree is";
}
