// The device column's per-user files byte for byte: mylistgroup.data,
// pollgroup.data and pollgroupcfg.data, their round trips and what a
// damaged file does.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <vexor/base/text.h>

#include "base/stores/device_file.h"
#include "base/stores/mylist_store.h"
#include "base/stores/poll_store.h"
#include "testkit/fake_fixture.h"
#include "base/helpers/app_paths.h"

namespace {

// Little-endian bytes written out by hand: the expected files.
class Golden {
 public:
  // The low byte goes first whatever the host's own byte order: 30 becomes 1e 00 00 00.
  Golden& U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return *this;
  }
  // ASCII text as UTF-16LE in a field of `units` code units.
  Golden& Text(const std::string& text, size_t units) {
    // Pads with zero units up to the field's width, so Text("", 64) is 128 zero bytes. A text
    // longer than the field is cut at `units` and then has no terminator. The high byte of each
    // unit is written as zero, which is why the text must be ASCII.
    for (size_t i = 0; i < units; ++i) {
      const char c = i < text.size() ? text[i] : '\0';
      bytes.push_back(c);
      bytes.push_back('\0');
    }
    return *this;
  }
  // 21 characters in a field of 32 units, 64 bytes in all. The my-list file and the tour file both
  // start with it, so offsets after the header begin at 64.
  Golden& Header() { return Text("PollGroup Version 1.4", 32); }
  std::string bytes;
};

// A file that can't be opened reads as an empty string, so a comparison with golden bytes then
// fails instead of throwing.
std::string ReadAll(const std::wstring& path) {
  std::ifstream in(vexbase::WideToUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the folder first, because a test may plant a file before a store has saved one. The
// temporary stream closes at the end of its statement, so the bytes are in the file before a store
// reads it.
void WriteAll(const std::wstring& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(vexbase::WideToUtf8(path)).parent_path());
  std::ofstream(vexbase::WideToUtf8(path), std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::wstring& path) { return std::filesystem::exists(vexbase::WideToUtf8(path)); }

// Copies just the units of `text`, without a terminator; the rest of the field keeps what it held.
// Start from a zeroed field, and keep the text no longer than N.
template <size_t N>
void Put(char16_t (&field)[N], const char* text) {
  const std::u16string wide = vexbase::Utf8ToUtf16(text);
  std::copy(wide.begin(), wide.end(), field);
}

// Starts from a zeroed record, so the fields not set here stay zero. The golden bytes and the
// memcmp of whole records both depend on that.
MyListChannel MyChannel(const char* store, const char* name, const char* serial, int storeId, int deviceId) {
  MyListChannel channel{};
  Put(channel.storeName, store);
  Put(channel.deviceName, name);
  Put(channel.serial, serial);
  Put(channel.storeKey, std::to_string(storeId).c_str());
  channel.online = 1;
  channel.deviceId = deviceId;
  channel.telephoneMark = 1;
  return channel;
}

// The golden form of MyChannel's record.
Golden& MyChannelBytes(Golden& out, const std::string& store, const std::string& name, const std::string& serial,
                       int storeId, int deviceId) {
  // The two empty texts are fields that MyChannel leaves zero. The text fields add up to 64 + 64 +
  // 64 + 376 + 128 + 32 = 728 units, or 1456 bytes; three numbers bring a record to 1468 bytes.
  return out.Text("", 64)
      .Text(store, 64)
      .Text("", 64)
      .Text(name, 376)
      .Text(serial, 128)
      .Text(std::to_string(storeId), 32)
      .U32(1)
      .U32(static_cast<uint32_t>(deviceId))
      .U32(1);
}

class FrontdeskDeviceFilesTest : public FrontdeskUiTest {
 protected:
  // Both stores are singletons that outlive a test, so groups and observers left by an earlier
  // test have to go before the next one starts.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    MyListGroupStore::GetInstance()->Reset();
    MyListGroupStore::GetInstance()->observer = nullptr;
    PollGroupStore::GetInstance()->Reset();
    PollGroupStore::GetInstance()->observer = nullptr;
  }

  MyListGroup FrontGroup() {
    MyListGroup group;
    Put(group.name, "Front");
    group.channels = {MyChannel("Store A", "Door", "11#0@1", 101, 11), MyChannel("Store B", "Till", "12#0@2", 102, 12)};
    return group;
  }

  std::string FrontGolden() {
    Golden golden;
    // After the header: the group count, then for each group a name of 128 bytes, a number that is
    // 0 here, the channel count and the records. The name and that number are the 132 bytes
    // counted in the tests below.
    golden.Header().U32(1).Text("Front", 64).U32(0).U32(2);
    MyChannelBytes(golden, "Store A", "Door", "11#0@1", 101, 11);
    MyChannelBytes(golden, "Store B", "Till", "12#0@2", 102, 12);
    return golden.bytes;
  }
};

TEST_F(FrontdeskDeviceFilesTest, MyListGroupsAreWrittenFieldByFieldAndReadBack) {
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  // AddGroup saves by itself: the file is read right after it with no separate save call.
  store->AddGroup(FrontGroup());
  const std::string bytes = ReadAll(MyListGroupStore::FilePath());
  EXPECT_EQ(bytes.size(), 64u + 4 + 132 + 4 + 2 * 1468);
  EXPECT_EQ(bytes, FrontGolden());

  // Read back with every device offline: the file's order.
  store->Reset();
  store->Load();
  ASSERT_EQ(store->groups.size(), 1u);
  EXPECT_EQ(GroupNameOf(store->groups[0]), L"Front");
  ASSERT_EQ(store->groups[0].channels.size(), 2u);
  // Compares the whole record, including its stored online mark of 1. The onlineCount of 0 below
  // therefore comes from asking about the devices, not from that mark.
  EXPECT_EQ(std::memcmp(&store->groups[0].channels[1], &FrontGroup().channels[1], sizeof(MyListChannel)), 0);
  EXPECT_EQ(store->groups[0].onlineCount, 0);

  // Online channels go to the front: the one read last comes first.
  hub().Script("HubletDevice.IsDeviceOnlineBySn", 1);
  store->Reset();
  store->Load();
  ASSERT_EQ(store->groups.size(), 1u);
  EXPECT_EQ(FieldToWide(store->groups[0].channels[0].serial), L"12#0@2");
  EXPECT_EQ(store->groups[0].onlineCount, 2);
  // No Reset before this Load, so it must leave the groups alone; Reset is what lets the file be
  // read again.
  store->Load();
  EXPECT_EQ(store->groups.size(), 1u) << "read once per process";
}

TEST_F(FrontdeskDeviceFilesTest, AShorterSaveLeavesExactlyTheSavedGroupsAndNamesAreCaseSensitive) {
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  store->AddGroup(FrontGroup());
  MyListGroup lower = FrontGroup();
  Put(lower.name, "front");
  EXPECT_EQ(store->HasGroupName(L"front"), 0);
  store->AddGroup(lower);
  EXPECT_EQ(store->HasGroupName(L"front"), 1);
  // The file held two groups before this. It must shrink to the golden bytes of one, with "Front"
  // untouched and no remains of "front" behind it.
  store->DeleteGroup(L"front");
  EXPECT_EQ(ReadAll(MyListGroupStore::FilePath()), FrontGolden());
}

// Damage to a file with a header: what the reader must refuse.
struct DamageCase {
  // Names the case in a failed expectation, since all cases run in one loop.
  const char* what;
  std::string (*damage)(const std::string& good);
  size_t groupsKept;  // my-list groups read before the damage
};

std::string ForeignHeader(const std::string& good) {
  std::string bytes = good;
  // Two bytes per unit: byte 40 is the low byte of character 20, the final '4' of the version.
  bytes[2 * 20] = '5';  // "...Version 1.5"
  return bytes;
}
// Takes one byte off the last number in the file, the smallest cut a reader has to notice.
std::string CutInTheLastRecord(const std::string& good) { return good.substr(0, good.size() - 1); }
// 40 bytes are 20 of the header's 32 units, so the text stops just before the '4'.
std::string CutInTheHeader(const std::string& good) { return good.substr(0, 40); }
// The group count sits directly behind the 64-byte header; all four bytes set make it 0xffffffff.
std::string HugeGroupCount(const std::string& good) {
  std::string bytes = good;
  for (int i = 0; i < 4; ++i) bytes[64 + i] = '\xff';
  return bytes;
}
// Offset 200 is the channel count of the first my-list group: header 64, group count 4, name and
// number 132. In a tour file the same offset falls on a group's state, so the tour test leaves
// this case out.
std::string HugeChannelCount(const std::string& good) {
  std::string bytes = good;
  for (int i = 0; i < 4; ++i) bytes[64 + 4 + 132 + i] = '\xff';
  return bytes;
}

// The good file has a single group. With the huge group count that group is still whole, yet 0 are
// kept: the count must be refused before a group is taken.
const DamageCase kMyListDamage[] = {
    {"foreign header", ForeignHeader, 0},
    {"cut in the header", CutInTheHeader, 0},
    {"cut in the last record", CutInTheLastRecord, 0},
    {"huge group count", HugeGroupCount, 0},
    {"huge channel count", HugeChannelCount, 0},
};

TEST_F(FrontdeskDeviceFilesTest, AForeignCutOrOverCountedMyListFileIsDeletedAndNothingIsTaken) {
  const std::string good = FrontGolden();
  for (const DamageCase& c : kMyListDamage) {
    MyListGroupStore* store = MyListGroupStore::GetInstance();
    // Needed in each round, because Load reads once until the next Reset. The file is written anew
    // as well, since the Load before it deleted the damaged one.
    store->Reset();
    WriteAll(MyListGroupStore::FilePath(), c.damage(good));
    store->Load();
    EXPECT_EQ(store->groups.size(), c.groupsKept) << c.what;
    EXPECT_FALSE(Exists(MyListGroupStore::FilePath())) << c.what;
  }
}

TEST_F(FrontdeskDeviceFilesTest, GroupsBeforeACutStayWhenTheFileGoes) {
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  store->AddGroup(FrontGroup());
  MyListGroup second = FrontGroup();
  Put(second.name, "Back");
  store->AddGroup(second);
  const std::string bytes = ReadAll(MyListGroupStore::FilePath());
  store->Reset();
  // The file is 64 + 4 + 2 * 3072 = 6212 bytes. Losing 100 cuts into the last 1468-byte record of
  // the second group, while the first group ends at byte 3140 and stays whole.
  WriteAll(MyListGroupStore::FilePath(), bytes.substr(0, bytes.size() - 100));
  store->Load();
  ASSERT_EQ(store->groups.size(), 1u);
  EXPECT_EQ(GroupNameOf(store->groups[0]), L"Front");
  EXPECT_FALSE(Exists(MyListGroupStore::FilePath()));
}

// Unlike a my-list channel, a tour channel carries its group's name in its own record, so `group`
// must match the group it is put in.
PollChannel TourChannel(const char* group, const char* store, const char* name, const char* serial, int storeId) {
  PollChannel channel{};
  Put(channel.groupName, group);
  Put(channel.storeName, store);
  Put(channel.deviceName, name);
  Put(channel.serial, serial);
  channel.online = 1;
  channel.storeId = storeId;
  return channel;
}

std::string TourGolden() {
  Golden golden;
  golden.Header().U32(2);
  // A group is its name, interval, state and channel count. A channel record here is 64 + 128 +
  // 376 + 128 units and two numbers, 1400 bytes; the store name is twice as wide as in the my-list
  // file.
  golden.Text("Morning", 64).U32(30).U32(2).U32(1);
  golden.Text("Morning", 64).Text("Store A", 128).Text("Door", 376).Text("11#0@1", 128).U32(1).U32(101);
  // The interval of 20 and the state of 0 are PollGroup's defaults, as FillTours sets nothing but
  // the name of this group.
  golden.Text("Empty", 64).U32(20).U32(0).U32(0);
  return golden.bytes;
}

void FillTours(PollGroupStore* store) {
  PollGroup morning;
  Put(morning.name, "Morning");
  morning.interval = 30;
  morning.state = 2;
  morning.channels = {TourChannel("Morning", "Store A", "Door", "11#0@1", 101)};
  PollGroup empty;
  Put(empty.name, "Empty");
  // Assigned directly, so the caller has to call SaveGroups to get a file.
  store->groups = {morning, empty};
}

TEST_F(FrontdeskDeviceFilesTest, TourGroupsAreWrittenFieldByFieldAndReadBack) {
  PollGroupStore* store = PollGroupStore::GetInstance();
  FillTours(store);
  store->SaveGroups();
  EXPECT_EQ(ReadAll(PollGroupStore::GroupsPath()), TourGolden());
  EXPECT_EQ(store->GetGroupNameOfDevice(L"11#0@1"), L"Morning");
  std::vector<PollGroup> read;
  // Reads into a separate vector, so the result can be compared with the groups the store was
  // filled with.
  ASSERT_TRUE(store->ReadGroupsFile(&read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(GroupNameOf(read[0]), L"Morning");
  EXPECT_EQ(read[0].interval, 30);
  EXPECT_EQ(read[0].state, 2);
  ASSERT_EQ(read[0].channels.size(), 1u);
  EXPECT_EQ(std::memcmp(&read[0].channels[0], &store->groups[0].channels[0], sizeof(PollChannel)), 0);
  EXPECT_TRUE(read[1].channels.empty());
}

TEST_F(FrontdeskDeviceFilesTest, AForeignCutOrOverCountedTourFileIsDeleted) {
  struct TourDamage {
    const char* what;
    std::string (*damage)(const std::string&);
  } cases[] = {{"foreign header", ForeignHeader},
               {"cut in the header", CutInTheHeader},
               {"cut in the last record", CutInTheLastRecord},
               {"huge group count", HugeGroupCount}};
  for (const TourDamage& c : cases) {
    WriteAll(PollGroupStore::GroupsPath(), c.damage(TourGolden()));
    std::vector<PollGroup> read;
    EXPECT_FALSE(PollGroupStore::GetInstance()->ReadGroupsFile(&read)) << c.what;
    // Stricter than the my-list reader: "Morning" is complete in the file with the cut last
    // record, yet the caller gets no groups at all.
    EXPECT_TRUE(read.empty()) << c.what;
    EXPECT_FALSE(Exists(PollGroupStore::GroupsPath())) << c.what;
  }
}

TEST_F(FrontdeskDeviceFilesTest, TheGroupTourSettingsFileHoldsSizeAndAscendingIdsAndReadsWhatItHolds) {
  PollGroupStore* store = PollGroupStore::GetInstance();
  PollGroupSettings five;
  five.width = 3;
  five.height = 2;
  five.groupIds = {9, 4, 7, 1, 5};
  store->SetGroupSettings(five);
  // Width, height, count, then the ids. {9, 4, 7, 1, 5} is written as 1, 4, 5, 7, 9, because
  // groupIds is an ordered set.
  EXPECT_EQ(ReadAll(PollGroupStore::ConfigPath()), Golden().U32(3).U32(2).U32(5).U32(1).U32(4).U32(5).U32(7).U32(9).bytes);
  PollGroupSettings two;
  two.width = 4;
  two.height = 4;
  two.groupIds = {8, 6};
  store->SetGroupSettings(two);
  // 20 bytes replace 32. Without truncation the last 12 bytes of the longer content would remain.
  EXPECT_EQ(ReadAll(PollGroupStore::ConfigPath()), Golden().U32(4).U32(4).U32(2).U32(6).U32(8).bytes)
      << "a shorter content leaves no tail";

  // A count of 3 with two ids stored, and a huge count: the ids present.
  for (uint32_t claimed : {3u, 0xffffffffu}) {
    WriteAll(PollGroupStore::ConfigPath(), Golden().U32(5).U32(1).U32(claimed).U32(11).U32(12).bytes);
    // LoadConfig reads the file again on each call, with no Reset between the rounds.
    store->LoadConfig();
    PollGroupSettings read;
    store->GetGroupSettings(&read);
    EXPECT_EQ(read.width, 5);
    EXPECT_EQ(read.height, 1);
    EXPECT_EQ(read.groupIds, (std::set<int32_t>{11, 12})) << claimed;
  }
  // Four bytes, a width without a height or count. The width of 7 must not be taken over alone, so
  // the 5 from the round before stays.
  WriteAll(PollGroupStore::ConfigPath(), Golden().U32(7).bytes);
  store->LoadConfig();
  PollGroupSettings kept;
  store->GetGroupSettings(&kept);
  EXPECT_EQ(kept.width, 5) << "a cut head changes nothing";
}

}  // namespace
