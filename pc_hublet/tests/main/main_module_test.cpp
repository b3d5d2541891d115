// The main module's own parts: its slot order, its event table, its
// teardown and the texts of pushed messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <vexor/testsupport/temp_dir.h>

#include "modules/login/store_registry.h"
#include "modules/main/human_alarm_pages.h"
#include "modules/main/main_event_table.h"
#include "modules/main/main_module.h"
#include "modules/main/main_push_text.h"
#include "modules/main/main_slot_table.h"
#include "modules/main/main_worker.h"
#include "main_held_runner.h"
#include "vtable_index.h"

namespace {

// The module's slot numbers count one destructor slot; the ABI has two.
#define VEXOR_MAIN_SLOT(slot, name) {slot, hubtest::VtableIndexOf(&HubletMain::name) - 1, #name}

// Pairs the number the slot table states with the position measured on HubletMain. The measured
// value is the raw vtable index less one, so the first operation, at raw index 2 behind the two
// destructor slots, has to come out as 1.
struct SlotRow {
  int slot;
  ptrdiff_t actual;
  const char* name;
};

TEST(MainModuleSlots, TheOperationsSitInTheModulesSlotOrder) {
#define VEXOR_MAIN_SLOT_ROW(slot, name) VEXOR_MAIN_SLOT(slot, name),
  const SlotRow rows[] = {VEXOR_MAIN_SLOT_TABLE(VEXOR_MAIN_SLOT_ROW)};
#undef VEXOR_MAIN_SLOT_ROW
  int expected = 1;
  for (const SlotRow& row : rows) {
    EXPECT_EQ(row.slot, expected++) << "the list skips or repeats a slot at " << row.name;
    EXPECT_EQ(row.actual, row.slot) << row.name;
  }
}

struct TableRow {
  int id;
  const char* handler;
};

#define VEXOR_MAIN_TABLE_ROW(id, handler) {id, #handler},
const TableRow kMainTable[] = {VEXOR_MAIN_EVENT_TABLE(VEXOR_MAIN_TABLE_ROW)};

TEST(MainModuleEvents, EveryIdOfTheTableIsHandledAndNoOther) {
  CMain main;
  std::set<int> ids;
  for (const TableRow& row : kMainTable) {
    EXPECT_TRUE(main.HasEvent(row.id)) << row.id << " " << row.handler;
    EXPECT_TRUE(ids.insert(row.id).second) << "registered twice: " << row.id;
  }
  // The reverse check sweeps 2000 to 3099 and skips the ids collected above, so a handler
  // registered in that range but left out of the table fails here.
  for (int id = 2000; id < 3100; ++id) {
    if (ids.count(id)) continue;
    EXPECT_FALSE(main.HasEvent(id)) << id;
  }
  EXPECT_EQ(main.OnEvent(2999, nullptr, nullptr), 0) << "an id outside the table is not handled";
  EXPECT_EQ(main.OnEvent(SDKMSG_UPDATE_MSG_STATE, nullptr, nullptr), 1) << "handled, and ignored";
}

TEST(MainModuleEvents, ResetTwiceLeavesTheOrganisationEmpty) {
  CMain main;
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  // The registry is a singleton outside the module. One store and one group go in first, so the
  // zero counts below show that Reset cleared them and that a second Reset leaves them at zero.
  SdkStoreInfo store{};
  store.nStoreId = 41;
  registry->AddStore(store);
  registry->AddGroup(GroupInfo{});
  main.Reset();
  main.Reset();
  EXPECT_EQ(registry->StoreCount(), 0);
  EXPECT_EQ(registry->GroupCount(), 0);
  EXPECT_EQ(main.OrgRefreshing(), 0);
}

TEST(MainModuleTeardown, ATeardownWithTheWorkerBusyReturnsAndDropsTheWorkersLateJobs) {
  auto runner = std::make_shared<maintest::HeldRunner>();
  runner->HoldAt(JOB_FETCH_CONTROLLED_STORES);
  {
    CMain main([runner](int32_t job) { runner->Run(job); });
    main.Worker().Start();
    main.Worker().Push(JOB_FETCH_CONTROLLED_STORES);
    // The teardown has to meet a running job. Without this wait the block could end before the
    // worker had taken the first job. The second push then queues behind the held one and is the
    // job that must be dropped.
    ASSERT_TRUE(runner->WaitForJobs(1));
    main.Worker().Push(JOB_FETCH_STORE_LIST);
  }
  // The module is gone; its worker's job ends late and nothing follows it.
  runner->Release();
  // The test's own pointer is the one reference left once the last copy of the module's callback
  // is gone. From then on no job can reach the runner, so the list compared next is final; reading
  // it earlier could miss a late job.
  ASSERT_TRUE(vextest::WaitUntil([&] { return runner.use_count() == 1; }, 10000));
  EXPECT_EQ(runner->Jobs(), (std::vector<int32_t>{JOB_FETCH_CONTROLLED_STORES}));
}

GroupInfo Node(int id, int parent, int sort) {
  GroupInfo group{};
  group.nGroupId = id;
  group.nParentId = parent;
  group.nSort = sort;
  return group;
}

TEST(MainModuleGroups, TheRootComesFirstThenGroupsByParentAndSortKeepingTiesInOrder) {
  CMain main;
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  registry->ClearGroups();
  // Parent -1 compares as the largest parent; sort -1 before sort 0.
  for (const GroupInfo& group : {Node(40, -1, 0), Node(30, 10, 5), Node(31, 10, 5), Node(32, 10, -1), Node(10, 2, 0)})
    registry->AddGroup(group);
  // Node 99 is already in the caller's vector. Group 2 is the root that GetGroupList adds itself;
  // then comes 10 under parent 2, then parent 10 with sorts -1, 5, 5 giving 32, 30, 31, and 40
  // last. The groups were registered in another order, so the result cannot come from insertion
  // order.
  std::vector<GroupInfo> groups{Node(99, 0, 0)};
  main.GetGroupList(&groups);
  std::vector<int> ids;
  for (const GroupInfo& group : groups) ids.push_back(group.nGroupId);
  EXPECT_EQ(ids, (std::vector<int>{99, 2, 10, 32, 30, 31, 40})) << "appended, not cleared";
  EXPECT_STREQ(groups[1].achGroupName, "企业") << "no company name without a login answer";
  EXPECT_EQ(groups[1].nParentId, 1);
  EXPECT_EQ(groups[1].nDepth, 1);
  registry->ClearGroups();
}

// A pushed message of kind 2 with the given sub-type and its pictures.
SdkMsgInfo Pushed(int subType) {
  SdkMsgInfo message{};
  message.push_kind = 2;
  message.sub_type = subType;
  message.store_id = 301;
  // The two picture addresses differ so that a verdict shows which field it was taken from:
  // first.jpg means title, second.jpg means category_area.
  std::strcpy(message.title, "http://pics/first.jpg");
  std::strcpy(reinterpret_cast<char*>(message.category_area), "http://pics/second.jpg");
  std::strcpy(message.group_name, "Pushed Store");
  std::strcpy(message.alias, "Door");
  std::strcpy(message.time, "2024-01-02 03:04:05");
  std::strcpy(message.text, "as pushed");
  return message;
}

MsgFilterSetting AllPushed() {
  MsgFilterSetting filter{};
  for (MsgFilterGroup* group : {&filter.event, &filter.alarm, &filter.system, &filter.human_alarm, &filter.examine,
                                &filter.black_list, &filter.face, &filter.detachment})
    group->push_on = 1;
  return filter;
}

// The store lookup handed to JudgePushedMessage. It knows store 301 alone and fills just the name,
// which differs from the pushed one so that the rows show which name was used.
bool FindNorthOne(int storeId, SdkStoreInfo* out) {
  if (storeId != 301) return false;
  std::strcpy(out->achStoreName, "North One");
  return true;
}

TEST(MainPushTexts, EachSubTypeGetsItsTextAndPicture) {
  struct Row {
    int subType;
    bool keep;
    int kind;
    const char* url;
    const char* text;
    const char* storeName;
  };
  // Sub-type 20 puts the looked-up name into the text yet leaves group_name, while 21 replaces
  // both and 23 keeps the pushed name. Picture kind 0 alone does not mean dropped: 7 is dropped,
  // 42 and 99 are kept without a picture.
  const Row rows[] = {
      {0, true, 2, "http://pics/second.jpg", "as pushed", "North One"},
      {47, true, 2, "http://pics/second.jpg", "as pushed", "Pushed Store"},
      {21, true, 3, "http://pics/second.jpg", "North One( Door ),于2024年01月02日03时04分05秒侦测报警。", "North One"},
      {20, true, 4, "http://pics/second.jpg", "已成功完成对门店( North One )的考评，请查看门店考评详情。", "Pushed Store"},
      {22, true, 4, "http://pics/second.jpg", "as pushed", "Pushed Store"},
      {23, true, 5, "http://pics/first.jpg", "有一个黑名单顾客，来自门店 Pushed Store （Door）。", "Pushed Store"},
      {18, true, 6, "http://pics/first.jpg", "as pushed", "Pushed Store"},
      {8, true, 7, "http://pics/first.jpg", "as pushed", "Pushed Store"},
      {36, true, 9, "http://pics/first.jpg", "STRING_NEAR_EVENT_TIP", "Pushed Store"},
      {37, true, 10, "http://pics/second.jpg", "as pushed", "Pushed Store"},
      {17, true, 11, "http://pics/second.jpg", "as pushed", "Pushed Store"},
      {50, true, 13, "http://pics/second.jpg", "as pushed", "Pushed Store"},
      {7, false, 0, "", "as pushed", "Pushed Store"},
      {42, true, 0, "", "as pushed", "Pushed Store"},
      {99, true, 0, "", "as pushed", "Pushed Store"},
  };
  for (const Row& row : rows) {
    // Built anew for each row, because judging rewrites text and group_name in place.
    SdkMsgInfo message = Pushed(row.subType);
    const PushVerdict verdict = JudgePushedMessage(AllPushed(), &message, &FindNorthOne);
    EXPECT_EQ(verdict.keep, row.keep) << row.subType;
    EXPECT_EQ(verdict.pictureKind, row.kind) << row.subType;
    EXPECT_EQ(verdict.pictureUrl, row.url) << row.subType;
    EXPECT_STREQ(message.text, row.text) << row.subType;
    EXPECT_STREQ(message.group_name, row.storeName) << row.subType;
  }
  SdkMsgInfo evaluated = Pushed(43);
  JudgePushedMessage(AllPushed(), &evaluated, &FindNorthOne);
  EXPECT_EQ(evaluated.reserved[0], 1) << "an evaluated inspection is flagged, its text kept";
}

TEST(MainPushTexts, AShieldedCategoryFallsToTheAlarmRule) {
  MsgFilterSetting filter = AllPushed();
  // Sub-type 0 first depends on the event switch. With it off the alarm switch decides: on keeps
  // the message with picture kind 0 instead of 2, off as well drops it.
  filter.event.push_on = 0;
  SdkMsgInfo message = Pushed(0);
  PushVerdict verdict = JudgePushedMessage(filter, &message, &FindNorthOne);
  EXPECT_TRUE(verdict.keep);
  EXPECT_EQ(verdict.pictureKind, 0) << "kept as an alarm, without its picture";
  filter.alarm.push_on = 0;
  message = Pushed(0);
  EXPECT_FALSE(JudgePushedMessage(filter, &message, &FindNorthOne).keep);
  message = Pushed(42);
  EXPECT_TRUE(JudgePushedMessage(filter, &message, &FindNorthOne).keep) << "42 is kept whatever the filter";
  message = Pushed(50);
  EXPECT_EQ(JudgePushedMessage(filter, &message, &FindNorthOne).pictureKind, 13);
}

TEST(MainPushTexts, AnAlarmTimeIsWrittenWithItsUnitsAndATimeThatDoesNotReadGivesNothing) {
  EXPECT_EQ(AlarmTimeText("2024-01-02 03:04:05"), "2024年01月02日03时04分05秒");
  EXPECT_EQ(AlarmTimeText("yesterday"), "");
}

}  // namespace

namespace {

// A page block as the copy table hands it over: the header, then the records.
std::vector<unsigned char> HumanPageBlock(int32_t count, size_t sent) {
  // The fields are page size, page number, total and record count. The count is what the header
  // claims and may differ from the records sent, which lets a test build a header with a false
  // count.
  SdkPageHeader header{20, 3, 61, count};
  std::vector<unsigned char> block(sizeof(header) + sent * sizeof(SdkHumanAlarmOp));
  std::memcpy(block.data(), &header, sizeof(header));
  for (size_t i = 0; i < sent; ++i) {
    SdkHumanAlarmOp op{};
    op.id = static_cast<int32_t>(100 + i);
    std::memcpy(block.data() + sizeof(header) + i * sizeof(op), &op, sizeof(op));
  }
  return block;
}

TEST(MainHumanAlarmPages, APageKeepsItsOwnRecordsAndACountOutOfRangeAddsNone) {
  struct Row {
    int32_t count;
    size_t sent;
    int index;
  };
  for (const Row& row : {Row{2, 2, 0}, Row{0, 0, 0}, Row{-1, 0, -1}, Row{kHumanAlarmMaxRecords + 1, 0, -1}}) {
    HumanAlarmPages pages;
    std::vector<unsigned char> block = HumanPageBlock(row.count, row.sent);
    // Add is given the record size but no block length, so the header's count alone says how much
    // to read. A count of kHumanAlarmMaxRecords + 1 over a bare header must be refused before
    // copying, while 0 is a valid empty page with index 0.
    EXPECT_EQ(pages.Add(reinterpret_cast<const SdkPageHeader*>(block.data()), sizeof(SdkHumanAlarmOp)), row.index)
        << row.count;
    if (row.index < 0) continue;
    std::fill(block.begin(), block.end(), 0);  // the answer's block goes after the drain
    HumanAlarmPage page{};
    pages.Get(row.index, &page);
    EXPECT_EQ(page.nPageNo, 3) << "the page number first, though the answer gives the size first";
    EXPECT_EQ(page.nPageSize, 20);
    EXPECT_EQ(page.nTotal, 61);
    ASSERT_EQ(page.nCount, row.count);
    // Record 1 is read, so a row with a count above zero needs at least two records.
    if (row.count > 0) {
      EXPECT_EQ(static_cast<const SdkHumanAlarmOp*>(page.pRecords)[1].id, 101);
    }
  }
  HumanAlarmPages pages;
  EXPECT_EQ(pages.Add(nullptr, sizeof(SdkHumanAlarmOp)), -1);
}

}  // namespace
