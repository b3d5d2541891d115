// The tour group list on a window of its own: tour groups with their store
// rows and channels, the manager's rows, pending groups and their tip, the
// my-list groups, and removal.
#include <vexor/directui/animation.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include "base/stores/device_file.h"
#include "devices/poll_list.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

using DirectUICore::TreeListNode;

// Puts one PollList into a real window, so that the tests can query the visibility, texts and
// positions of its rows. The PollList element of the markup reaches CreateControl as a class name
// and becomes the list there, and List() then finds it by its name attribute. The fixture creates
// the window before it asks for the list.
class PollListHost : public DirectUICore::CAppWindow {
 public:
  PollListHost()
      : CAppWindow(L"<Window size=\"400,600\"><VerticalLayout><PollList name=\"PollList\" vscrollbar=\"true\"/>"
                   L"</VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return CreatePollListControl(className); }
  // Gives null both when no control has this name and when the control is of another type. SetUp
  // asserts on it, so the tests use list_ unchecked.
  CPollList* List() const { return dynamic_cast<CPollList*>(FindControl(L"PollList")); }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"PollListHost"; }
};

// Fields not set here stay zero. The device name follows from the serial: serial "A" gives "cam
// A". The manager's rows pass an empty group name.
PollChannel TourChannel(const wchar_t* group, int store, const wchar_t* storeName, const wchar_t* serial, bool online) {
  PollChannel channel{};
  WideToField(group, channel.groupName);
  WideToField(storeName, channel.storeName);
  WideToField(std::wstring(L"cam ") + serial, channel.deviceName);
  WideToField(serial, channel.serial);
  channel.online = online ? 1 : 0;
  channel.storeId = store;
  return channel;
}

// The online count is summed from the channels, so it cannot disagree with them: flags 1, 0 and 1
// give 2. The sum relies on a new PollGroup starting at 0.
PollGroup TourGroup(const wchar_t* name, std::vector<PollChannel> channels) {
  PollGroup group;
  WideToField(name, group.name);
  group.channels = std::move(channels);
  for (const PollChannel& channel : group.channels) group.onlineCount += channel.online;
  return group;
}

class FrontdeskPollListTest : public FrontdeskUiTest {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no test runs with a null list_.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ASSERT_TRUE(host_.Create(nullptr, L"tours", WS_POPUP, 0));
    host_.ShowWindow(true);
    list_ = host_.List();
    ASSERT_NE(list_, nullptr);
  }
  // The window goes before the base fixture is torn down, the reverse of SetUp. list_ is a
  // borrowed pointer and is not used after this.
  void TearDown() override {
    DestroyWindow(host_.GetHWND());
    FrontdeskUiTest::TearDown();
  }
  // A missing part gives "?", so that a failed comparison tells it apart from a part with empty
  // text.
  std::wstring Text(const TreeListNode* node, const wchar_t* part) const {
    DirectUICore::CControlUI* control = list_->Part(node, part);
    return control ? std::wstring(control->GetText()) : L"?";
  }
  // Covers the direct children only, in their order; deeper levels need a call of their own.
  std::vector<std::wstring> Keys(const TreeListNode* node) const {
    std::vector<std::wstring> keys;
    for (const TreeListNode* child : node->children) keys.push_back(child->key);
    return keys;
  }
  // The index counts top-level nodes, not rows of the list. at() throws when there is no such node
  // instead of reading past the end.
  TreeListNode* Top(int index) const { return list_->GetRootNode()->children.at(static_cast<size_t>(index)); }

  PollListHost host_;
  CPollList* list_ = nullptr;
};

TEST_F(FrontdeskPollListTest, TourGroupShowsClosedWithOneRowPerStoreAndChannelsUnderTheirOwnStore) {
  // Channels of store 7 on both sides of one of store 9: each goes under
  // its own store's row.
  list_->AddTourGroup(-1, TourGroup(L"Morning", {TourChannel(L"Morning", 7, L"North", L"A", true),
                                                 TourChannel(L"Morning", 9, L"South", L"B", false),
                                                 TourChannel(L"Morning", 7, L"North", L"C", true)}));
  TreeListNode* group = Top(0);
  EXPECT_EQ(Text(group, L"GroupName"), L"Morning   2/3");
  EXPECT_FALSE(group->expanded);
  // Store rows are keyed by the store id as text and stand in the order of first appearance: 7, 9,
  // 7 gives "7", "9".
  ASSERT_EQ(Keys(group), (std::vector<std::wstring>{L"7", L"9"}));
  EXPECT_EQ(Text(group->children[0], L"GroupName"), L"North");
  EXPECT_EQ(Keys(group->children[0]), (std::vector<std::wstring>{L"A", L"C"}));
  EXPECT_EQ(Keys(group->children[1]), (std::vector<std::wstring>{L"B"}));
  EXPECT_FALSE(group->children[0]->row->IsVisible()) << "a closed group hides its store rows";

  // Opening a node shows its direct children only; each store row keeps its own open or closed
  // state.
  list_->SetChildVisible(group, true);
  EXPECT_TRUE(group->children[0]->row->IsVisible());
  EXPECT_FALSE(group->children[0]->children[0]->row->IsVisible()) << "the store itself is still closed";
  list_->SetChildVisible(group->children[0], true);
  EXPECT_TRUE(group->children[0]->children[1]->row->IsVisible());
  // A channel's row carries its serial as user data, the same text as its node key.
  EXPECT_EQ(group->children[0]->children[0]->row->GetUserData(), L"7");
}

TEST_F(FrontdeskPollListTest, PositionsPutGroupsAtTheTopBeforeARowOrAtTheEnd) {
  // Step by step: -1 appends b, 0 gives a, b, then 1 gives a, ab, b, and 50 lies past the end, so
  // z is appended rather than refused.
  list_->AddTourGroup(-1, TourGroup(L"b", {TourChannel(L"b", 1, L"S", L"1", true)}));
  list_->AddTourGroup(0, TourGroup(L"a", {TourChannel(L"a", 1, L"S", L"2", true)}));
  list_->AddTourGroup(1, TourGroup(L"ab", {TourChannel(L"ab", 1, L"S", L"3", true)}));
  list_->AddTourGroup(50, TourGroup(L"z", {TourChannel(L"z", 1, L"S", L"4", true)}));
  EXPECT_EQ(Keys(list_->GetRootNode()), (std::vector<std::wstring>{L"a", L"ab", L"b", L"z"}));
  // The list's rows follow the same order, each group's subtree after it.
  std::vector<std::wstring> rowKeys;
  // The closed groups' hidden rows count too: four groups of one group row, one store row and one
  // channel row make 12. Key "1" turns up for several stores and a channel, so a key alone does
  // not identify a row.
  for (int index = 0; index < list_->GetCount(); ++index) rowKeys.push_back(list_->FindNode(list_->GetItemAt(index))->key);
  EXPECT_EQ(rowKeys, (std::vector<std::wstring>{L"a", L"1", L"2", L"ab", L"1", L"3", L"b", L"1", L"1", L"z", L"1", L"4"}));
}

TEST_F(FrontdeskPollListTest, NamesAreMatchedWithoutCaseAndReplaceKeepsThePosition) {
  list_->AddTourGroup(-1, TourGroup(L"First", {TourChannel(L"First", 1, L"S", L"1", true)}));
  list_->AddTourGroup(-1, TourGroup(L"Tour", {TourChannel(L"Tour", 1, L"S", L"2", true)}));
  list_->AddTourGroup(-1, TourGroup(L"Last", {TourChannel(L"Last", 1, L"S", L"3", true)}));
  // The old group is looked up without regard to case, but the node takes the new group's
  // spelling. The new content sits in store 2, which shows that the children were exchanged as
  // well.
  list_->ReplaceTourGroup(L"tOUR", TourGroup(L"tour", {TourChannel(L"tour", 2, L"T", L"5", false)}));
  ASSERT_EQ(Keys(list_->GetRootNode()), (std::vector<std::wstring>{L"First", L"tour", L"Last"}));
  EXPECT_EQ(Keys(Top(1)), (std::vector<std::wstring>{L"2"})) << "the group of the other case was replaced in place";
  list_->RemoveGroup(L"LAST");
  EXPECT_EQ(Keys(list_->GetRootNode()), (std::vector<std::wstring>{L"First", L"tour"}));
  // Removing a name that is not listed changes nothing.
  list_->RemoveGroup(L"Lost");
  EXPECT_EQ(list_->GetRootNode()->children.size(), 2u);
}

TEST_F(FrontdeskPollListTest, PendingGroupIsDisabledAnimatedAndStaysSoWhenRebuilt) {
  list_->AddTourGroup(-1, TourGroup(L"Big", {TourChannel(L"Big", 1, L"S", L"1", true)}));
  list_->AddTourGroup(-1, TourGroup(L"Other", {TourChannel(L"Other", 1, L"S", L"2", true)}));
  // Opened first, so that the later check for a closed group really shows a change.
  list_->SetChildVisible(Top(0), true);
  list_->SetGroupPending(41, L"Big", true);
  list_->SetGroupPending(42, L"Other", true);
  // The pending mark is held by group name and not by row, so the rebuilt group has to get it
  // again.
  list_->ReplaceTourGroup(L"Big", TourGroup(L"Big", {TourChannel(L"Big", 1, L"S", L"3", true)}));
  // Read after the replacement, so that the checks look at the node that now stands for the group.
  TreeListNode* big = Top(0);
  auto* anim = dynamic_cast<DirectUICore::CAnimationUI*>(list_->Part(big, L"RecordAnim"));
  ASSERT_NE(anim, nullptr);
  EXPECT_FALSE(big->row->IsEnabled());
  EXPECT_TRUE(anim->IsVisible());
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_FALSE(big->expanded);
  EXPECT_TRUE(list_->Part(big, L"GroupNameLoad")->IsVisible());
  // While pending, a label of its own shows the bare name, without the online count.
  EXPECT_EQ(Text(big, L"GroupNameLoad"), L"Big");
  EXPECT_EQ(list_->GetPendingTask(L"Big"), 41);

  std::wstring tip;
  // "Free" is not in the list and has no task, so it counts as ready; the tip names only the two
  // pending groups, in the order asked.
  EXPECT_FALSE(list_->CheckGroupsReady(&tip, {L"Big", L"Free", L"Other"}));
  EXPECT_NE(tip.find(L"Big" + LangText("STRING_LIST_SEPARATOR") + L"Other round"), std::wstring::npos) << std::string(tip.begin(), tip.end());
  // The tip still holds the previous text here, so a successful check must clear it.
  EXPECT_TRUE(list_->CheckGroupsReady(&tip, {L"Free"}));
  EXPECT_TRUE(tip.empty());

  // A task is finished by its id: 41 frees "Big" while "Other" stays pending under 42.
  list_->FinishTask(41);
  EXPECT_TRUE(big->row->IsEnabled());
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_TRUE(list_->Part(big, L"GroupName")->IsVisible());
  EXPECT_EQ(list_->GetPendingTask(L"Big"), -1);
  list_->RemoveAll();
  EXPECT_EQ(list_->GetPendingTask(L"Other"), 42) << "pending groups outlive a rebuild";
}

TEST_F(FrontdeskPollListTest, ChannelStateAndOnlineReachEveryStoreRowOfTheGroup) {
  // The same serial stands under two stores, so an update by group and serial must not stop at the
  // first match.
  list_->AddTourGroup(-1, TourGroup(L"G", {TourChannel(L"G", 1, L"S", L"X", true),
                                           TourChannel(L"G", 2, L"T", L"X", true)}));
  list_->SetChannelOnline(L"G", L"X", false);
  list_->SetChannelState(L"G", L"X", 3);
  for (TreeListNode* store : Top(0)->children) {
    auto* label = dynamic_cast<DirectUICore::CLabelUI*>(list_->Part(store->children[0], L"employee"));
    ASSERT_NE(label, nullptr);
    // The icon's place depends on the kind of list: here its top is at 11, in the manager's rows
    // at 6.
    EXPECT_EQ(label->GetBkImage(), L"file='OFF_LINE.png' dest='3,11,18,26'");
    EXPECT_EQ(label->GetTextColor(), PollStateColour(3));
  }
  list_->SetGroupState(L"G", 2);
  EXPECT_EQ(dynamic_cast<DirectUICore::CLabelUI*>(list_->Part(Top(0), L"GroupName"))->GetTextColor(), PollStateColour(2));
}

TEST_F(FrontdeskPollListTest, ManagerChannelsGoUnderOneRowPerStoreAndRootRemovalIsRefused) {
  EXPECT_TRUE(list_->AddChannel(TourChannel(L"", 5, L"Five", L"A", true)));
  EXPECT_TRUE(list_->AddChannel(TourChannel(L"", 6, L"Six", L"B", false)));
  EXPECT_TRUE(list_->AddChannel(TourChannel(L"", 5, L"Five", L"C", true)));
  EXPECT_FALSE(list_->AddChannel(TourChannel(L"", 5, L"Five", L"C", true))) << "one row per channel";
  ASSERT_EQ(Keys(list_->GetRootNode()), (std::vector<std::wstring>{L"5", L"6"}));
  EXPECT_EQ(Keys(Top(0)), (std::vector<std::wstring>{L"A", L"C"}));
  EXPECT_TRUE(Top(0)->children[1]->row->IsVisible()) << "manager stores start open";
  EXPECT_EQ(list_->Part(Top(1)->children[0], L"employee")->GetBkImage(), L"file='OFF_LINE.png' dest='3,6,18,21'");
  // The delete button holds its node's address as its tag, so the tag is good only as long as that
  // node exists.
  EXPECT_EQ(list_->Part(Top(0), L"BtnDelStore")->GetTag(), reinterpret_cast<uintptr_t>(Top(0)));

  const int rows = list_->GetCount();
  EXPECT_FALSE(list_->RemoveNode(nullptr));
  EXPECT_FALSE(list_->RemoveNode(list_->GetRootNode()));
  EXPECT_EQ(list_->GetCount(), rows);
  // Removal takes the whole subtree: of five rows, store 5 with A and C goes and two stay. Adding
  // A again brings back a store row and a channel row, which makes four.
  EXPECT_TRUE(list_->RemoveNode(Top(0)));
  EXPECT_EQ(list_->FindFolder(L"5"), nullptr);
  EXPECT_TRUE(list_->AddChannel(TourChannel(L"", 5, L"Five", L"A", true))) << "the store row comes back";
  EXPECT_EQ(list_->GetCount(), 4);
}

TEST_F(FrontdeskPollListTest, MyListGroupsShowStoreAndDeviceAndMoveDevices) {
  MyListGroup group;
  WideToField(L"Mine", group.name);
  for (const wchar_t* serial : {L"1", L"2", L"3"}) {
    MyListChannel channel{};
    WideToField(L"Shop", channel.storeName);
    WideToField(std::wstring(L"cam") + serial, channel.deviceName);
    WideToField(serial, channel.serial);
    WideToField(L"12", channel.storeKey);
    channel.online = 1;
    group.channels.push_back(channel);
  }
  // Set by hand to match the three online channels, as nothing sums them here.
  group.onlineCount = 3;
  list_->AddMyListGroup(-1, group);
  TreeListNode* top = Top(0);
  EXPECT_EQ(Text(top, L"GroupName"), L"Mine   3/3");
  // These groups have no store level; the device row itself joins store and device name.
  EXPECT_EQ(Text(top->children[0], L"employee"), L"Shop-cam1");
  list_->MoveDevice(L"Mine", L"3", 0);
  EXPECT_EQ(Keys(top), (std::vector<std::wstring>{L"3", L"1", L"2"}));
  // Row 0 is the group itself, so its devices take rows 1 to 3. The rows must move together with
  // the nodes.
  EXPECT_EQ(list_->GetItemIndex(top->children[0]->row), 1);
  EXPECT_EQ(list_->GetItemIndex(top->children[2]->row), 3);
  list_->SetDeviceOnline(L"Mine", L"2", false);
  // After the move the order is 3, 1, 2, so serial 2 is the last child.
  EXPECT_EQ(list_->Part(top->children[2], L"employee")->GetBkImage(), L"file='OFF_LINE.png' dest='3,11,18,26'");
}

}  // namespace
