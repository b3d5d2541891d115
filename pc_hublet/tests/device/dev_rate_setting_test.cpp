/*
 * Checks the store of per-channel rate type, window ratio and PTZ speed, kept in one binary file
 * per account. The helpers build that file byte by byte, and the tests compare whole files, so any
 * change of layout, order or padding shows. Data goes from the file into the shared store by Load,
 * and from the store back to the file by a setter that changes something. The account must be
 * signed in before Load, since the path comes from its folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <vexor/testsupport/full_disk.h>
#include <vexor/testsupport/temp_dir.h>

#include "hub/folders.h"
#include "hub/hublet_manager.h"
#include "hublet/hublet.h"
#include "modules/device/dev_rate_setting.h"

namespace {

// The version text fills a 32-byte field and the rest is zero: the version 4.0 text has 30
// characters, leaving two zero bytes. The text must not be longer than 32, as the copy has no
// bound of its own.
std::string Header(const char* text) {
  std::string header(32, '\0');
  std::memcpy(header.data(), text, std::strlen(text));
  return header;
}

// Writes the lowest byte first whatever the host's order, so 7 becomes 07 00 00 00.
std::string U32(uint32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(v >> (8 * i));
  return bytes;
}

// A version 4.0 record is 148 bytes: a 128-byte key padded with zeros, then five 4-byte numbers.
// With the header, a file of one record has 180 bytes.
std::string Record(const char* key, uint32_t device, uint32_t channel, int rate, int ratio, int speed) {
  std::string key128(128, '\0');
  std::memcpy(key128.data(), key, std::strlen(key));
  return key128 + U32(device) + U32(channel) + U32(rate) + U32(ratio) + U32(speed);
}

// The lookup key travels in achSerial; the device and channel numbers are stored next to it in the
// record.
SdkChannelInfo Channel(const char* key, int device, int channel) {
  SdkChannelInfo info{};
  std::strncpy(info.achSerial, key, sizeof(info.achSerial) - 1);
  info.nDeviceAutoId = device;
  info.nChannelId = channel;
  return info;
}

class HubletStoreSubSettings : public ::testing::Test {
 protected:
  void SetUp() override { SignIn("dora"); }
  void SignIn(const char* account) {
    ASSERT_NE(GetMainManager(), nullptr);
    SdkLoginParam param{};
    std::strncpy(param.achUser, account, sizeof(param.achUser) - 1);
    Login(&param);
  }
  std::string FilePath() { return GetUserFolder() + "devsubsetting.db"; }
  // Plants a file for the signed-in account without going through the store, so it must run before
  // the Load that is to read it.
  void WriteStore(const std::string& bytes) {
    mkdir((GetDataFolder() + "Users").c_str(), 0700);
    mkdir(GetUserFolder().c_str(), 0700);
    vextest::WriteFile(FilePath(), bytes);
  }
  bool Exists() {
    struct stat info {};
    return stat(FilePath().c_str(), &info) == 0;
  }
  // One instance serves all tests of the process and is fetched before SetUp signs in, so each
  // test has to call Load to get its own account's data.
  CDevRateSetting* store_ = CDevRateSetting::GetInstance();
};

TEST_F(HubletStoreSubSettings, ANewEntryIsWrittenAsTheGoldenVersionFourFile) {
  store_->Load();
  SdkChannelInfo channel = Channel("7#1@2", 7, 2);
  // Setting one value creates the entry and saves at once, with no separate save call.
  store_->SetPtzSpeed(&channel, 5);
  EXPECT_EQ(vextest::ReadFile(FilePath()), Header("Device Sub Setting Version 4.0") + Record("7#1@2", 7, 2, 0, 0, 5));
  int value = -1;
  EXPECT_TRUE(store_->GetRateType("7#1@2", &value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(store_->GetPtzSpeed("7#1@2", &value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(store_->GetPtzSpeed("8#1@2", &value));
  EXPECT_FALSE(store_->GetPtzSpeed(nullptr, &value));

  // With the file deleted, a write would bring it back, which is how the unchanged speed is shown
  // to be skipped.
  std::remove(FilePath().c_str());
  store_->SetPtzSpeed(&channel, 5);
  EXPECT_FALSE(Exists()) << "an unchanged value writes nothing";
  store_->SetWndRatio(&channel, 1);
  // The file is rebuilt from memory, so the speed of 5 survives although only the ratio was set.
  EXPECT_EQ(vextest::ReadFile(FilePath()), Header("Device Sub Setting Version 4.0") + Record("7#1@2", 7, 2, 0, 1, 5));
}

TEST_F(HubletStoreSubSettings, AHeaderOnlyFileStaysAndLoadsNothing) {
  WriteStore(Header("Device Sub Setting Version 4.0"));
  store_->Load();
  int value = 0;
  EXPECT_FALSE(store_->GetRateType("1#1@1", &value));
  EXPECT_TRUE(Exists());
}

TEST_F(HubletStoreSubSettings, ShortOrForeignFilesAreDeleted) {
  for (const std::string& bytes : {std::string("Device Sub"), Header("Device Sub Setting Version 5.0")}) {
    WriteStore(bytes);
    ASSERT_TRUE(Exists());
    // Each case loads under its own account, erin for the 10-byte file and finn for the
    // full-length header with a foreign version, so neither Load meets an account already loaded.
    // The file is written again because the sign-in changes the folder.
    SignIn(bytes.size() < 32 ? "erin" : "finn");
    WriteStore(bytes);
    store_->Load();
    EXPECT_FALSE(Exists()) << bytes.size();
  }
}

TEST_F(HubletStoreSubSettings, DuplicateKeysAnswerTheFirstAndBothAreWrittenBack) {
  const std::string first = Record("3#0@1", 3, 1, 1, 0, 3);
  const std::string second = Record("3#0@1", 3, 1, 0, 2, 4);
  const std::string other = Record("4#0@1", 4, 1, 0, 0, 3);
  // The last five bytes are less than a record; they are skipped on loading and do not come back
  // on saving.
  WriteStore(Header("Device Sub Setting Version 4.0") + first + second + other + "short");
  store_->Load();
  int value = 0;
  ASSERT_TRUE(store_->GetRateType("3#0@1", &value));
  // The two entries of this key hold rates 1 and 0, so 1 shows that the first one answered.
  EXPECT_EQ(value, 1);
  SdkChannelInfo channel = Channel("4#0@1", 4, 1);
  store_->SetRateType(&channel, 1);
  EXPECT_EQ(vextest::ReadFile(FilePath()),
            Header("Device Sub Setting Version 4.0") + first + second + Record("4#0@1", 4, 1, 1, 0, 3));
}

// A version 3.0 file names no channel key: it loads, no lookup finds its
// entries, and the first change writes a version 4.0 file of that change
// alone.
TEST_F(HubletStoreSubSettings, AVersionThreeFileLoadsFindsNothingAndIsDroppedAtTheFirstSave) {
  // These records have no key and take 20 bytes each, five numbers in the same order as in version
  // 4.0: device 9, channel 2, rate 1, ratio 1, speed 6, then the second.
  const std::string v3 = Header("Device Sub Setting Version 3.0") + U32(9) + U32(2) + U32(1) + U32(1) + U32(6) +
                         U32(10) + U32(0) + U32(1) + U32(0) + U32(2);
  WriteStore(v3);
  store_->Load();
  int value = 0;
  for (const char* key : {"9#5@2", "9#0@2", "10#0@0", ""}) {
    EXPECT_FALSE(store_->GetPtzSpeed(key, &value)) << key;
    EXPECT_FALSE(store_->GetRateType(key, &value)) << key;
  }
  SdkChannelInfo channel = Channel("11#0@0", 11, 0);
  store_->SetRateType(&channel, 1);
  // A new entry starts with rate 0, ratio 0 and speed 3; only the rate was set here.
  EXPECT_EQ(vextest::ReadFile(FilePath()), Header("Device Sub Setting Version 4.0") + Record("11#0@0", 11, 0, 1, 0, 3));
}

// The store follows the account whose folder it loaded: read once per
// process, it would write the first account's choices over the second
// account's own file at that account's first change.
TEST_F(HubletStoreSubSettings, AnotherAccountNeverSeesOrWritesTheFirstAccountsChoices) {
  store_->Load();
  SdkChannelInfo channel = Channel("5#0@1", 5, 1);
  store_->SetRateType(&channel, 1);
  // The path is kept now because FilePath follows the signed-in account and will soon point into
  // another folder.
  const std::string doraFile = FilePath();
  SignIn("gus");
  store_->Load();
  int value = 0;
  EXPECT_FALSE(store_->GetRateType("5#0@1", &value));
  SdkChannelInfo other = Channel("6#0@1", 6, 1);
  store_->SetWndRatio(&other, 2);
  EXPECT_EQ(vextest::ReadFile(FilePath()), Header("Device Sub Setting Version 4.0") + Record("6#0@1", 6, 1, 0, 2, 3));
  EXPECT_EQ(vextest::ReadFile(doraFile), Header("Device Sub Setting Version 4.0") + Record("5#0@1", 5, 1, 1, 0, 3));
}

// A save that the disk cannot take (it fills up half-way) leaves the
// previous file whole, not an empty or cut one that reads as no settings.
TEST_F(HubletStoreSubSettings, ASaveOnAFullDiskKeepsThePreviousFileWhole) {
  store_->Load();
  SdkChannelInfo first = Channel("7#1@2", 7, 2);
  store_->SetPtzSpeed(&first, 5);
  const std::string before = vextest::ReadFile(FilePath());
  ASSERT_EQ(before, Header("Device Sub Setting Version 4.0") + Record("7#1@2", 7, 2, 0, 0, 5));
  {
    // Two records need 328 bytes, but only 196 are allowed, so the write breaks off 16 bytes into
    // the second record.
    vextest::FullDisk full(before.size() + 16);
    SdkChannelInfo second = Channel("8#1@2", 8, 2);
    store_->SetRateType(&second, 1);
  }
  EXPECT_EQ(vextest::ReadFile(FilePath()), before);
  store_->Load();
  int value = -1;
  EXPECT_TRUE(store_->GetPtzSpeed("7#1@2", &value));
  EXPECT_EQ(value, 5);
}

}  // namespace
