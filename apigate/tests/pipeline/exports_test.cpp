// What the exports put into their messages, and the synchronous exports.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "apigate/inspection_records.h"
#include "core/param_block.h"
#include "held_pool.h"

namespace {

// Calls the exports with known arguments and reads the raw requests they leave pending, so the
// checks concern the message itself and not what a handler makes of it. Take fetches a request by
// its sequence number, which starts at 1 in each test and rises with each queued post, so posts
// and Take calls have to stay in step. Block contents are then compared by size, by words at fixed
// byte offsets or as typed records. Other tests file lists in the manager and read them through
// the synchronous getters, some of which empty the cache while others keep it.
class ApigateExports : public HeldWorkersTest {
};

// The word is copied out with memcpy because a byte offset into a raw block need not suit an int32
// access. Nothing checks the range: the block must be non-null and hold at least offset + 4 bytes.
int32_t IntAt(const void* block, size_t offset = 0) {
  int32_t value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof(value));
  return value;
}

// Overwrites four bytes in place and does not grow the vector, so offset + 4 must stay within
// record.size(); the highest offset used here, 1272, lies well inside its 3280-byte record.
void PutInt(std::vector<unsigned char>& record, size_t offset, int32_t value) {
  std::memcpy(record.data() + offset, &value, sizeof(value));
}

TEST_F(ApigateExports, SimpleExportsPostTheirCommandGroupAndBlocks) {
  struct Case {
    std::function<int()> post;
    int command;
    int group;
    std::vector<int32_t> first;   // int32 words of block 1 (empty: no block)
    std::vector<int32_t> second;  // int32 words of block 2
  };
  // The words are listed in block order, not argument order: Sdk_Get_Exam_Task_Details(1, 2, 3)
  // yields {1, 3, 2}, its last two arguments swapped. The two template rows differ only in the
  // fourth argument: 4 gives a second block holding 4, while 0 gives no second block. A null
  // address list still queues a request.
  const Case cases[] = {
      {[] { return Sdk_Logout(); }, 1915, 0, {}, {}},
      {[] { return Sdk_Get_User_List(4, 5); }, 1919, 0, {4}, {5}},
      {[] { return Sdk_Get_User_InfoEx(8); }, 1923, 0, {8}, {}},
      {[] { return Sdk_Get_FastChannel_List(2); }, 1938, 0, {2}, {}},
      {[] { return Sdk_Get_Exam_Task_Details(1, 2, 3); }, 1995, 0, {1, 3, 2}, {}},
      {[] { return Sdk_Get_Exam_Template_Details(1, 2, 3, 4); }, 1976, 0, {1, 3, 2}, {4}},
      {[] { return Sdk_Get_Exam_Template_Details(1, 2, 3, 0); }, 1976, 0, {1, 3, 2}, {}},
      {[] { return Sdk_CheckPollGroupState(6); }, 2093, 5, {6}, {}},
      {[] { return Sdk_Get_Project_Angle(9, 10); }, 2157, 0, {9}, {10}},
      {[] { return Sdk_Batch_Marlisk_SignedUrl(nullptr, 3); }, 2072, 0, {}, {3}},
      {[] { return static_cast<int>(Sdk_Get_StoreList_From_Tag(11)); }, 2183, 0, {11}, {}},
  };
  // Raised before each Take, so the first row reads request 1. A row that queued two requests
  // would shift the rows after it by one.
  int sequence = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(c.post(), 0) << c.command;
    const SdkRequest request = Take(++sequence);
    EXPECT_EQ(request.nCmd, c.command);
    EXPECT_EQ(request.nGroup, c.group) << c.command;
    // These two are assertions because the loops below read through the pointers, and a missing
    // block would be a null read.
    ASSERT_EQ(request.pParam1 != nullptr, !c.first.empty()) << c.command;
    ASSERT_EQ(request.pParam2 != nullptr, !c.second.empty()) << c.command;
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(IntAt(request.pParam1, 4 * i), c.first[i]) << c.command;
    for (size_t i = 0; i < c.second.size(); ++i) EXPECT_EQ(IntAt(request.pParam2, 4 * i), c.second[i]) << c.command;
    if (!c.first.empty()) {
      // The size check catches surplus words that the loop would not visit: {1, 3, 2} must be
      // exactly 12 bytes.
      EXPECT_EQ(ParamBlockSize(request.pParam1), 4 * c.first.size()) << c.command;
    }
  }
}

TEST_F(ApigateExports, TextArgumentsAreCopiedAndNullTextsGiveNoBlock) {
  std::string stores = "1,2,3";
  ASSERT_EQ(Sdk_Get_Channel_List(stores.c_str()), 0);
  // Changing the caller's buffer after the post shows that the block owns its text. It has to,
  // because a request may run long after the export has returned.
  stores[0] = 'x';
  EXPECT_STREQ(static_cast<const char*>(Take(1).pParam1), "1,2,3");
  ASSERT_EQ(Sdk_Get_Channel_List(nullptr), 0);
  EXPECT_EQ(Take(2).pParam1, nullptr);
  // Null is treated per export: the channel list drops the block, while this one sends an empty
  // string, so its handler still receives a first block.
  ASSERT_EQ(Sdk_Get_Exam_Creator_List(nullptr, 4), 0);
  const SdkRequest required = Take(3);
  EXPECT_STREQ(static_cast<const char*>(required.pParam1), "") << "a required text is never absent";
  EXPECT_EQ(IntAt(required.pParam2), 4);
}

TEST_F(ApigateExports, DeviceLimitCopiesEveryItemAndRefusesAnEmptyList) {
  // Three items of 16 bytes make 48. Each byte holds its own index, so a skipped, repeated or
  // shifted item would show in the comparison.
  std::vector<unsigned char> items(48);
  for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<unsigned char>(i);
  ASSERT_EQ(Sdk_Check_Device_Limit(items.data(), 3), 0);
  const SdkRequest request = Take(1);
  ASSERT_EQ(ParamBlockSize(request.pParam1), 48u);
  EXPECT_EQ(std::memcmp(request.pParam1, items.data(), 48), 0);
  EXPECT_EQ(IntAt(request.pParam2), 3);
  EXPECT_EQ(Sdk_Check_Device_Limit(nullptr, 3), -1);
  EXPECT_EQ(Sdk_Check_Device_Limit(items.data(), 0), -1);
  // Take has already removed the one valid request, so zero means that neither refused call queued
  // anything.
  EXPECT_EQ(manager_->PendingCount(), 0u);
}

TEST_F(ApigateExports, DeviceTokenGoesToTheGb28181ClassOnlyForItsChannelsWithAMode) {
  // The fields get distinct numbers so that a value repacked into the wrong place shows up. The
  // word at 1272 is the channel's type, and 28181 there is needed for the GB28181 route but does
  // not suffice: the second argument must also be non-zero. The copied text lengths include the
  // terminator, for example 20 digits plus one.
  std::vector<unsigned char> play(3280, 0);
  PutInt(play, 0, 11);
  PutInt(play, 8, 0);  // live
  PutInt(play, 16, 22);
  PutInt(play, 24, 33);
  std::memcpy(play.data() + 36, "record-name", 12);
  PutInt(play, 548, 44);
  PutInt(play, 556, 55);
  PutInt(play, 560, 66);
  PutInt(play, 572, 77);
  std::memcpy(play.data() + 576, "34020000001320000001", 21);
  std::memcpy(play.data() + 704, "channel-code", 13);
  PutInt(play, 1272, 28181);

  // With mode 0 the request stays in group 0 despite the type, and the whole record is copied
  // unchanged.
  ASSERT_EQ(Sdk_Get_Device_Token(play.data(), 0), 0);
  const SdkRequest general = Take(1);
  EXPECT_EQ(general.nGroup, 0);
  EXPECT_EQ(general.nCmd, 1930);
  ASSERT_EQ(ParamBlockSize(general.pParam1), 3280u);
  EXPECT_EQ(std::memcmp(general.pParam1, play.data(), 3280), 0);

  // With mode 3 the same record is repacked into a 1124-byte block of another layout, so its
  // offsets differ from those above: the 22 written at 16 is read at 4, and the 33 from 24 at 216.
  // The mode itself travels in the second block.
  ASSERT_EQ(Sdk_Get_Device_Token(play.data(), 3), 0);
  const SdkRequest gb = Take(2);
  EXPECT_EQ(gb.nGroup, 13);
  EXPECT_EQ(gb.nCmd, 2073);
  EXPECT_EQ(IntAt(gb.pParam2), 3);
  ASSERT_EQ(ParamBlockSize(gb.pParam1), 1124u);
  const auto* session = static_cast<const unsigned char*>(gb.pParam1);
  EXPECT_EQ(IntAt(session, 0), 11);
  EXPECT_EQ(IntAt(session, 4), 22);
  EXPECT_STREQ(reinterpret_cast<const char*>(session + 8), "34020000001320000001");
  EXPECT_STREQ(reinterpret_cast<const char*>(session + 136), "channel-code");
  EXPECT_EQ(IntAt(session, 204), 55);
  EXPECT_EQ(IntAt(session, 208), 66);
  EXPECT_EQ(IntAt(session, 212), 77) << "a live play carries the offset";
  EXPECT_EQ(IntAt(session, 216), 33);
  EXPECT_EQ(IntAt(session, 220), 0);
  EXPECT_EQ(IntAt(session, 992), 44);
  EXPECT_STREQ(reinterpret_cast<const char*>(session + 996), "record-name");

  PutInt(play, 8, 5);  // a playback: no offset, and mode 1 copies no name
  ASSERT_EQ(Sdk_Get_Device_Token(play.data(), 1), 0);
  const auto* playback = static_cast<const unsigned char*>(Take(3).pParam1);
  // The source record still holds 77 at 572 and the record name at 36, so the zeros here and at
  // 996 show that the export left them out.
  EXPECT_EQ(IntAt(playback, 212), 0);
  EXPECT_EQ(IntAt(playback, 220), 5);
  EXPECT_EQ(playback[996], 0);
}

TEST_F(ApigateExports, DeviceSettingsAreRoutedByTheirType) {
  struct Case {
    bool set;
    int32_t type;
    int command;
    int group;
  };
  // One buffer serves all rows and only the word at 144 changes, so the type and the direction of
  // the call alone decide the route.
  std::vector<unsigned char> setting(1364, 0);
  int sequence = 0;
  // The direction matters as much as the type: 32 goes to group 3 when written and to group 2 when
  // read. The command does not tell the two apart either, because writing 32 or 33 uses 2015, the
  // command of the reads.
  for (const Case& c : {Case{true, 33, 2015, 3}, Case{true, 32, 2015, 3}, Case{true, 39, 2030, 3},
                        Case{true, 41, 2030, 13}, Case{true, 7, 2030, 2}, Case{false, 31, 2015, 3},
                        Case{false, 38, 2015, 3}, Case{false, 40, 2015, 13}, Case{false, 32, 2015, 2}}) {
    PutInt(setting, 144, c.type);
    ASSERT_EQ(c.set ? Sdk_Set_Device_Setting(setting.data()) : Sdk_Get_Device_Setting(setting.data()), 0);
    const SdkRequest request = Take(++sequence);
    EXPECT_EQ(request.nCmd, c.command) << c.type;
    EXPECT_EQ(request.nGroup, c.group) << c.type;
    EXPECT_EQ(ParamBlockSize(request.pParam1), 1364u);
  }
}

// The control value forms the first block and a copy of the channel record the second. A device
// type of 28181 moves the request from group 0 to group 13.
TEST_F(ApigateExports, PlayerControlFollowsTheChannelType) {
  SdkChannelInfo channel{};
  channel.nUploadRate = 5;
  ASSERT_EQ(Sdk_Player_Control(1, &channel), 0);
  const SdkRequest general = Take(1);
  EXPECT_EQ(general.nGroup, 0);
  EXPECT_EQ(IntAt(general.pParam1), 1);
  EXPECT_EQ(static_cast<const SdkChannelInfo*>(general.pParam2)->nUploadRate, 5);
  channel.nDeviceTypeId = 28181;
  ASSERT_EQ(Sdk_Player_Control(0, &channel), 0);
  EXPECT_EQ(Take(2).nGroup, 13);
}

TEST_F(ApigateExports, PresetPointBlocksHoldTheirArguments) {
  // The 150-character name arrives as 99 characters, cut to fit achName with its terminator. The
  // temporary string dies at the end of this statement, so the later check also shows that the
  // block keeps no pointer to it.
  ASSERT_EQ(Sdk_Set_Dev_Dot(1, 2, 3, std::string(150, 'n').c_str(), 5), 0);
  const auto* set = static_cast<const SdkDevDotInfo*>(Take(1).pParam1);
  EXPECT_EQ(set->nDeviceAutoId, 1);
  EXPECT_EQ(set->nDotId, 3);
  EXPECT_EQ(std::string(set->achName), std::string(99, 'n'));
  EXPECT_EQ(set->nValue, 5);
  EXPECT_TRUE(set->strName.empty());
  ASSERT_EQ(Sdk_Set_Dev_Dot_Watcher(1, 2, 3, 40, 1), 0);
  const auto* watcher = static_cast<const SdkDevDotInfo*>(Take(2).pParam1);
  EXPECT_EQ(watcher->nTime, 40);
  EXPECT_EQ(watcher->nEnable, 1);
}

TEST_F(ApigateExports, LoginClearsTheLoggedInFlagAndCopiesTheRecord) {
  // Raised first so that the check below proves the export lowered it. This happens in the call
  // itself, while the request is still pending.
  manager_->SetLoggedIn(true);
  SdkLoginParam login{};
  std::strcpy(login.achUser, "demo");
  login.nFlag = 1;
  ASSERT_EQ(Sdk_Login(&login), 0);
  EXPECT_FALSE(manager_->IsLoggedIn());
  const auto* copy = static_cast<const SdkLoginParam*>(Take(1).pParam1);
  EXPECT_STREQ(copy->achUser, "demo");
  EXPECT_EQ(copy->nFlag, 1);
}

TEST_F(ApigateExports, StagedListsReachTheManager) {
  const std::vector<int32_t> stores = {4, 5};
  EXPECT_EQ(Sdk_Stores_Have_Report(&stores), 0);
  std::vector<int32_t> staged;
  manager_->GetReportStoreIds(&staged);
  EXPECT_EQ(staged, stores);
  const std::vector<SdkActReportItem> reports(2);
  ASSERT_EQ(Sdk_Report_Act(&reports), 0);
  // Activity reports pile up until they are taken: two posts of two items give four. A second post
  // must not replace the first.
  ASSERT_EQ(Sdk_Report_Act(&reports), 0);
  std::vector<SdkActReportItem> queued;
  manager_->TakeActReports(&queued);
  EXPECT_EQ(queued.size(), 4u);
  const std::vector<std::string> urls = {"u1", "u2"};
  ASSERT_EQ(Sdk_Batch_Marlisk_SignedUrl(&urls, 0), 0);
  // The old entry shows that the getter replaces the vector's contents and does not append to
  // them. The second call returns 0 as well and empties the vector, so callers must look at the
  // size and not at the result.
  std::vector<std::string> taken = {"old"};
  EXPECT_EQ(Get_SignedUrl_List(&taken), 0);
  EXPECT_EQ(taken, urls);
  EXPECT_EQ(Get_SignedUrl_List(&taken), 0);
  EXPECT_TRUE(taken.empty());
}

// The fixture already holds manager_, so a further initialisation that built a new instance would
// leave that pointer stale.
TEST_F(ApigateExports, InitialiseTwiceKeepsOneManager) {
  EXPECT_EQ(Sdk_Initalize(), 1);
  EXPECT_EQ(Sdk_Initalize(), 1);
  EXPECT_EQ(CMainManager::GetInstance(), manager_);
}

TEST_F(ApigateExports, StoreListIsTakenOnceChannelListReportsEmptyWithOne) {
  std::vector<SdkStoreInfo> stores(1);
  stores[0].nStoreId = 3;
  manager_->SetStoreList(stores);
  std::vector<SdkStoreInfo> out;
  // The two getters use opposite results: here 1 means that stores were handed over and 0 that
  // there were none, while Get_ChannelList returns 0 with channels and 1 without.
  EXPECT_EQ(Get_StoreList(&out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nStoreId, 3);
  EXPECT_EQ(Get_StoreList(&out), 0);
  EXPECT_EQ(out.size(), 1u) << "an empty cache leaves the caller's vector as it was";

  std::vector<SdkChannelInfo> channels;
  EXPECT_EQ(Get_ChannelList(&channels), 1);
  EXPECT_TRUE(channels.empty());
  std::vector<SdkChannelInfo> first(2), second(1);
  first[0].nChannelId = 1;
  first[1].nChannelId = 2;
  second[0].nChannelId = 3;
  // Channel lists are appended in the order filed, so 2 + 1 entries give three, and channel 3
  // comes last. One successful read then empties the cache.
  manager_->AppendChannelList(&first);
  manager_->AppendChannelList(&second);
  EXPECT_EQ(Get_ChannelList(&channels), 0);
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(channels[2].nChannelId, 3);
  EXPECT_EQ(Get_ChannelList(&channels), 1);
}

TEST_F(ApigateExports, MapCachesAreCopiedOutAndKept) {
  std::map<std::string, int32_t> tel = {{"1&&2&&3", 1}};
  manager_->SetHumanAlarmTelList(&tel);
  std::map<std::string, int32_t> telOut;
  EXPECT_EQ(Get_HumanAlarmTelList(&telOut), 0);
  EXPECT_EQ(Get_HumanAlarmTelList(&telOut), 0);
  EXPECT_EQ(telOut, tel);
  std::map<int32_t, std::vector<SdkUserInfo>> usersOut;
  // Nothing was filed for the users, and 1 reports that. Get_OperateLogContent below returns 1
  // when it does have content, so the results of these getters cannot be handled alike.
  EXPECT_EQ(Get_HumanAlarmUserList(&usersOut), 1);
  std::map<int32_t, std::string> logs = {{9, std::string(600, 'c')}};
  manager_->SetOperateLogContent(&logs);
  std::map<int32_t, std::string> logsOut;
  EXPECT_EQ(Get_OperateLogContent(&logsOut), 1);
  EXPECT_EQ(logsOut, logs);

  SdkUserInfo user{};
  user.dwUserId = 5;
  manager_->AddAlarmSetAlias("a", true);
  manager_->AddAlarmSetUser(user, true);
  std::vector<std::string> aliases;
  // The second argument chooses between looking and taking: false leaves the aliases in place,
  // true removes them, which is why the third call returns 0.
  EXPECT_EQ(manager_->GetAlarmSetAliases(&aliases, false), 1);
  EXPECT_EQ(manager_->GetAlarmSetAliases(&aliases, true), 1);
  EXPECT_EQ(manager_->GetAlarmSetAliases(&aliases, true), 0);
  std::vector<SdkUserInfo> users;
  EXPECT_EQ(manager_->GetAlarmSetUsers(&users, true), 1);
  EXPECT_EQ(users.at(0).dwUserId, 5);
}

// These records hold std::string members, so a plain byte copy would share the caller's heap
// buffers and leave them to be freed twice. The texts of 40 and 50 characters are long enough to
// need such a buffer.
TEST_F(ApigateExports, RecordsWithTextObjectsAreCopiedMemberByMember) {
  SdkCloudStorageParam storage;
  storage.nTag = 4;
  std::strcpy(storage.achDeviceId, "dev-1");
  storage.strStartTime = std::string(40, '1');  // beyond any small-text buffer
  storage.strEndTime = "1700000100";
  ASSERT_EQ(Sdk_Get_CloudStorageContent(&storage), 0);
  // The new text has the same length, so it can overwrite the old buffer in place; a block that
  // shared the buffer would then read as nines.
  storage.strStartTime.assign(40, '9');
  const auto* copy = static_cast<const SdkCloudStorageParam*>(Take(1).pParam1);
  EXPECT_EQ(copy->nTag, 4);
  EXPECT_STREQ(copy->achDeviceId, "dev-1");
  EXPECT_EQ(copy->strStartTime, std::string(40, '1'));
  EXPECT_EQ(copy->strEndTime, "1700000100");
  ASSERT_EQ(Sdk_Get_CloudStorage(&storage), 0);
  EXPECT_EQ(Take(2).nCmd, 2069);

  SdkExamPageParam query;
  query.nQueryType = 2;
  query.nExamStatus = 1;
  query.strStoreIds = "7,8";
  query.strTemplateIds = std::string(50, 't');
  query.nPage = 3;
  query.nCount = 20;
  query.anUnused[0] = 99;
  // With every byte set, a copy that trusted the terminator would run on into the next field. The
  // block has to stop at 31 characters and terminate the text itself.
  std::memset(query.achStartTime, 'S', sizeof(query.achStartTime));  // no terminator
  std::strcpy(query.achEndTime, "2026-12-15");
  ASSERT_EQ(Sdk_Get_Exam_QueryData(&query), 0);
  ASSERT_EQ(Sdk_Get_Exam_Page_Data(&query), 0);
  // Requests 1 and 2 were the cloud storage calls. Both inspection exports build the same record
  // and differ only in their command.
  for (int sequence : {3, 4}) {
    const SdkRequest request = Take(sequence);
    EXPECT_EQ(request.nCmd, sequence == 3 ? 1989 : 1990);
    const auto* page = static_cast<const SdkExamPageParam*>(request.pParam1);
    EXPECT_EQ(page->nQueryType, 2);
    EXPECT_EQ(page->nExamStatus, 1);
    EXPECT_EQ(page->strStoreIds, "7,8");
    EXPECT_EQ(page->strTemplateIds, std::string(50, 't'));
    EXPECT_EQ(page->nPage, 3);
    EXPECT_EQ(page->nCount, 20);
    EXPECT_EQ(page->anUnused[0], 0) << "values the request does not use are not copied";
    EXPECT_EQ(std::string(page->achStartTime), std::string(31, 'S'));
    EXPECT_STREQ(page->achEndTime, "2026-12-15");
  }
}

TEST_F(ApigateExports, InspectionCreateCarriesItsOwnListsAndRecords) {
  SdkStoreExamInfo exam{};
  exam.nExamineId = 17;
  std::vector<unsigned char> templateRecord(420, 0x3C);
  std::vector<SdkExamItem> items(2);
  items[1].nItemId = 9;
  std::vector<ExamPicture> pictures(3);
  pictures[0].nItemId = 9;
  pictures[0].strKey = "k";
  pictures[0].nPicNumber = 1;
  // The first two pictures share item and key and differ only in file size, while the third
  // differs in its key. All three must arrive, so entries may not be merged by item or by key.
  pictures[1] = pictures[0];
  pictures[1].nFileSize = 2;
  pictures[2] = pictures[0];
  pictures[2].strKey = "other";
  const std::vector<int32_t> assessors = {5, 6};
  ASSERT_EQ(Sdk_Create_Store_Exam(&exam, templateRecord.data(), &items, &pictures, &assessors), 0);
  // Changed after the post, so the key read back below must come from the request's own copy.
  pictures[0].strKey = "changed";

  const SdkRequest request = Take(1);
  EXPECT_EQ(request.nCmd, 1979);
  EXPECT_EQ(static_cast<const SdkStoreExamInfo*>(request.pParam1)->nExamineId, 17);
  // The template leads the save block, which also carries the request's own
  // copies of the lists.
  ASSERT_EQ(ParamBlockSize(request.pParam2), sizeof(ExamSaveRequest));
  const auto* save = static_cast<const ExamSaveRequest*>(request.pParam2);
  EXPECT_EQ(std::memcmp(&save->stTemplate, templateRecord.data(), 420), 0);
  ASSERT_EQ(save->vecPictures.size(), 3u);
  EXPECT_EQ(save->vecPictures[0].strKey, "k");
  EXPECT_EQ(save->vecPictures[1].nFileSize, 2) << "in the caller's order";
  EXPECT_EQ(save->vecAssessorIds, assessors);
  ASSERT_EQ(save->vecItems.size(), 2u);
  EXPECT_EQ(save->vecItems[1].nItemId, 9);
}

TEST_F(ApigateExports, TaskListQueryStartsFromItsDefaults) {
  ASSERT_EQ(Sdk_Get_Exam_Task_List(2, 30, 7, 1), 0);
  const SdkRequest request = Take(1);
  EXPECT_EQ(request.nCmd, 1993);
  const auto* query = static_cast<const SdkExamPageInfo*>(request.pParam1);
  EXPECT_EQ(query->nPage, 2);
  EXPECT_EQ(query->nCount, 30);
  EXPECT_EQ(query->nUserId, 7);
  EXPECT_EQ(query->nExceedStatus, 1);
  // No argument supplies this value; -1 is what the record starts with, and the export must not
  // clear it to zero.
  EXPECT_EQ(query->nTag, -1);
  EXPECT_TRUE(query->vecTasks.empty());
}

TEST_F(ApigateExports, PlansStageTheirListsAndPostAPlanBlock) {
  std::vector<SdkUserInfo> receivers(2);
  receivers[1].dwUserId = 12;
  const std::vector<SdkPlanChannelItem> channels = {{0, 5, 1}};
  const std::string longText(2000, 'L');
  // The receivers and channels travel through the manager and not in the block, which holds only
  // the fixed fields. Creating and modifying keep separate lists, so staging one must leave the
  // other untouched.
  ASSERT_EQ(Sdk_Create_Plan(44, "08:00", longText.c_str(), &receivers, &channels), 0);
  const SdkRequest create = Take(1);
  EXPECT_EQ(create.nGroup, 12);
  EXPECT_EQ(create.nCmd, 2059);
  ASSERT_EQ(ParamBlockSize(create.pParam1), 1052u);
  const auto* block = static_cast<const unsigned char*>(create.pParam1);
  EXPECT_EQ(IntAt(block, 4), 44);
  EXPECT_STREQ(reinterpret_cast<const char*>(block + 12), "08:00");
  // The field runs from 76 to 140, 64 bytes, so 2000 characters are cut to 63 and a terminator.
  // The zero at 140 shows that the text did not spill into the next word.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(block + 76)), 63u) << "the text stops at its field's end";
  EXPECT_EQ(IntAt(block, 140), 0);
  EXPECT_EQ(manager_->GetCreatePlanReceivers().at(1).dwUserId, 12);
  EXPECT_EQ(manager_->GetCreatePlanChannels().at(0).nDeviceAutoId, 5);
  EXPECT_TRUE(manager_->GetModifyPlanReceivers().empty());

  // Null texts and a null receiver list are accepted: the request is still queued and the staged
  // receivers are empty.
  ASSERT_EQ(Sdk_Modify_Plan(9, nullptr, nullptr, nullptr, &channels), 0);
  const SdkRequest modify = Take(2);
  EXPECT_EQ(modify.nCmd, 2060);
  EXPECT_EQ(IntAt(modify.pParam1, 0), 9) << "a change names the plan, not a store";
  EXPECT_EQ(IntAt(modify.pParam1, 4), 0);
  EXPECT_TRUE(manager_->GetModifyPlanReceivers().empty());
  EXPECT_EQ(manager_->GetModifyPlanChannels().size(), 1u);
}

TEST_F(ApigateExports, PresetNamesAreTakenOnceStoreTagsStay) {
  std::vector<SdkDevDotNameInfo> names(1);
  names[0].point_name = std::string(300, 'p');
  manager_->SetDevDotNameList(&names);
  std::vector<SdkDevDotNameInfo> out;
  EXPECT_EQ(Get_Dev_Dot_NameList(&out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].point_name, std::string(300, 'p'));
  // Result 0 leaves the caller's vector alone, so the entry from the first call is still in it.
  EXPECT_EQ(Get_Dev_Dot_NameList(&out), 0);
  EXPECT_EQ(out.size(), 1u);

  std::vector<SdkStoreTagInfo> tags(1);
  tags[0].nTagId = 8;
  tags[0].lstStoreIds = {1, 2, 3};
  manager_->SetStoreTagList(&tags);
  // Each round reads into a new vector, so the second can pass only if the first left the cache
  // filled.
  for (int i = 0; i < 2; ++i) {
    std::vector<SdkStoreTagInfo> copy;
    EXPECT_EQ(Sdk_Get_Store_Tag_List2(&copy), 1);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].lstStoreIds, (std::list<int32_t>{1, 2, 3}));
  }
}

// Reports and bulletins can be read again and again, while an inspection page is handed over once;
// a caller that needs the page later must keep its own copy.
TEST_F(ApigateExports, ReportsAndBulletinsStayInspectionPagesAreTakenOnce) {
  std::vector<SdkStoreReportInfo> reports(2);
  reports[1].nId = 21;
  manager_->SetStoreReportDetail(&reports);
  std::vector<SdkUpdatePopupInfo> popups(1);
  popups[0].nBulletinId = 5;
  manager_->SetUpdatePopupList(&popups);
  for (int i = 0; i < 2; ++i) {
    std::vector<SdkStoreReportInfo> reportCopy;
    EXPECT_EQ(Sdk_Get_Store_Report_Detail(&reportCopy), 1);
    ASSERT_EQ(reportCopy.size(), 2u);
    EXPECT_EQ(reportCopy[1].nId, 21);
    std::vector<SdkUpdatePopupInfo> popupCopy;
    EXPECT_EQ(Sdk_Get_Update_Popup_List(&popupCopy), 1);
    ASSERT_EQ(popupCopy.size(), 1u);
    EXPECT_EQ(popupCopy[0].nBulletinId, 5);
  }
  std::vector<SdkStoreExamInfo> exams(3);
  exams[2].nExamineId = 30;
  manager_->SetExamDataList(exams);
  std::vector<SdkStoreExamInfo> examOut;
  EXPECT_EQ(Sdk_Get_Query_ExamData_List(&examOut), 1);
  ASSERT_EQ(examOut.size(), 3u);
  EXPECT_EQ(examOut[2].nExamineId, 30);
  EXPECT_EQ(Sdk_Get_Query_ExamData_List(&examOut), 0);
  EXPECT_EQ(examOut.size(), 3u);
}

}  // namespace
