/*
 * Drives the per-account settings through CConfig and checks each result twice, by reading the
 * value back and by searching the text of the file on disk. The fixture signs in, creates the
 * account's folder and loads config.ini before each test, because the paths depend on who is
 * signed in. Settings mostly go to config.ini, while language and update mode go to login.ini in
 * the data folder. Several tests delete config.ini on purpose, so that the next call shows by the
 * file's return or absence whether it saved.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <vexor/testsupport/full_disk.h>
#include <vexor/testsupport/temp_dir.h>

#include "hub/folders.h"
#include "hub/hublet_manager.h"
#include "hublet/hublet.h"
#include "modules/config/config_module.h"

namespace {

class HubletConfigModule : public ::testing::Test {
 protected:
  // The order matters: Login decides what GetUserFolder answers, mkdir creates one level at a time
  // so Users comes before the account's folder, and Load needs the path under both. The mkdir
  // results are ignored, so folders left by an earlier test do no harm.
  void SetUp() override {
    ASSERT_NE(GetMainManager(), nullptr);
    SdkLoginParam param{};
    std::strncpy(param.achUser, "carol", sizeof(param.achUser) - 1);
    Login(&param);
    // "carol/" is six characters long. A shorter folder path would make the unsigned subtraction
    // wrap, and substr would throw.
    ASSERT_EQ(GetUserFolder().substr(GetUserFolder().size() - 6), "carol/");
    mkdir((GetDataFolder() + "Users").c_str(), 0700);
    mkdir(GetUserFolder().c_str(), 0700);
    ASSERT_TRUE(GetLoginPtr()->GetUserConfig()->Load(GetConfigIniPath())) << "as after the user-information answer";
  }
  std::string ConfigText() { return vextest::ReadFile(GetConfigIniPath()); }
  CConfig config_;
};

// The three fallbacks end in a slash, but a path that was set comes back exactly as given, so
// callers cannot count on a trailing separator.
TEST_F(HubletConfigModule, SnapshotPathFallsBackToTheUserFolder) {
  EXPECT_EQ(config_.GetSnapshotPath(), GetUserFolder() + "snapshot/");
  EXPECT_EQ(config_.GetRecordSavePath(), GetUserFolder() + "recordsave/");
  EXPECT_EQ(config_.GetCashPicPath(), GetUserFolder() + "CashPic/");
  config_.SetSnapshotPath("/media/shots");
  EXPECT_EQ(config_.GetSnapshotPath(), "/media/shots") << "no separator added";
  EXPECT_NE(ConfigText().find("snapshot=/media/shots\r\n"), std::string::npos);
}

TEST_F(HubletConfigModule, EverySetterSavesEvenAnUnchangedValue) {
  config_.SetQuitMode(0);
  EXPECT_NE(ConfigText().find("[QuitSelect]\r\nMode=0\r\n"), std::string::npos) << ConfigText();
  // Pairs each setter with its getter and the line it must leave in the file, so a new integer
  // setting needs only one more row.
  struct Setter {
    void (CConfig::*set)(int);
    int (CConfig::*get)();
    const char* line;
  };
  const Setter setters[] = {
      {&CConfig::SetDefaultRate, &CConfig::GetDefaultRate, "ratetype=5"},
      {&CConfig::SetOrgShowType, &CConfig::GetOrgShowType, "orgshowtype=5"},
      {&CConfig::SetVideoNameShow, &CConfig::GetVideoNameShow, "Show=5"},
      {&CConfig::SetVideoTrade, &CConfig::GetVideoTrade, "VideoTrade=5"},
      {&CConfig::SetVideoRender, &CConfig::GetVideoRender, "VideoRender=5"},
      {&CConfig::SetBatchRate, &CConfig::GetBatchRate, "batchrate=5"},
      {&CConfig::SetRememberDevice, &CConfig::GetRememberDevice, "remeberdev=5"},
      {&CConfig::SetQuitMode, &CConfig::GetQuitMode, "Mode=5"},
      {&CConfig::SetPollType, &CConfig::GetPollType, "polltype=5"},
  };
  for (const Setter& s : setters) {
    (config_.*s.set)(5);
    EXPECT_EQ((config_.*s.get)(), 5) << s.line;
    // The line break closes the match, so a stored 50 would not pass for 5.
    EXPECT_NE(ConfigText().find(std::string(s.line) + "\r\n"), std::string::npos) << s.line;
  }
}

// A nonzero second argument makes the getter answer 0 whatever the mode; (1, 1) reads as 0 and (1,
// 0) reads as 1.
TEST_F(HubletConfigModule, ForcedSoftwareDecodingHidesTheMode) {
  config_.SetVideoDecode(1, 1);
  EXPECT_EQ(config_.GetVideoDecode(), 0);
  config_.SetVideoDecode(1, 0);
  EXPECT_EQ(config_.GetVideoDecode(), 1);
  EXPECT_NE(ConfigText().find("VideoDecode=1\r\n"), std::string::npos);
}

// Volume 0 is stored as a mute flag and not as a volume: after 70 then 0, the mute is 1 and the
// volume still reads 70. A nonzero volume clears the flag and replaces the number.
TEST_F(HubletConfigModule, MuteKeepsTheFormerVolume) {
  config_.SetVolume(70);
  config_.SetVolume(0);
  EXPECT_EQ(config_.GetMute(), 1);
  EXPECT_EQ(config_.GetVolume(), 70);
  EXPECT_NE(ConfigText().find("mute=1\r\n"), std::string::npos);
  config_.SetVolume(20);
  EXPECT_EQ(config_.GetMute(), 0);
  EXPECT_EQ(config_.GetVolume(), 20);
}

TEST_F(HubletConfigModule, LanguageAndUpdateModeGoToLoginIni) {
  EXPECT_EQ(config_.GetLanguageType(), 1);
  // The two setters answer differently: here 1 means the language was already set and 0 means it
  // changed, whereas SetUpdateMode returns true on success.
  EXPECT_EQ(config_.SetLanguageType(1), 1);
  struct stat info {};
  // This check has to come before the first real change, which creates login.ini.
  EXPECT_NE(stat((GetDataFolder() + "login.ini").c_str(), &info), 0) << "an unchanged language writes nothing";
  EXPECT_EQ(config_.SetLanguageType(2), 0);
  EXPECT_TRUE(config_.SetUpdateMode(0));
  EXPECT_EQ(config_.GetUpdateMode(), 0);
  // A second object has to find both values, which shows they do not live only in the first one.
  CConfig reloaded;
  EXPECT_EQ(reloaded.GetLanguageType(), 2);
  EXPECT_EQ(reloaded.GetUpdateMode(), 0);
}

TEST_F(HubletConfigModule, AWriteTheDiskRefusesIsToldOnceAndTheNextWriteStoresTheWholeRecord) {
  config_.SetQuitMode(0);
  // Taking the failure also clears it, so the test starts from a clean flag and a file known to
  // hold Mode=0.
  ASSERT_FALSE(config_.TakeSaveFailure()) << "the disk took config.ini";
  const std::string before = ConfigText();
  {
    // Writes are refused only while this object is in scope; the closing brace gives the disk back
    // before the checks.
    vextest::FullDisk full(0);
    config_.SetQuitMode(1);
    config_.SetVideoNameShow(0);
    EXPECT_FALSE(config_.SetUpdateMode(0)) << "login.ini is refused too";
  }
  EXPECT_TRUE(config_.TakeSaveFailure()) << "the refused writes are told";
  EXPECT_FALSE(config_.TakeSaveFailure()) << "once";
  EXPECT_EQ(ConfigText(), before) << "the last whole file stays";
  EXPECT_EQ(config_.GetQuitMode(), 1) << "the values stay in memory";
  // Changes a third setting, yet the quit mode and name display refused earlier must reach the
  // file too, since a save writes all values held in memory.
  config_.SetRememberDevice(1);
  EXPECT_FALSE(config_.TakeSaveFailure());
  EXPECT_NE(ConfigText().find("[QuitSelect]\r\nMode=1\r\n"), std::string::npos) << ConfigText();
  EXPECT_NE(ConfigText().find("Show=0\r\n"), std::string::npos) << ConfigText();
}

// Index 8 is the last one that stores a value; 9 and -1 read as 0.
TEST_F(HubletConfigModule, CashOptionsOutsideTheRangeOnlySave) {
  EXPECT_EQ(config_.GetCashCheckOption(9), 0);
  EXPECT_EQ(config_.GetCashCheckOption(-1), 0);
  config_.SetCashCheckOption(8, 1);
  EXPECT_EQ(config_.GetCashCheckOption(8), 1);
  const std::string before = ConfigText();
  // With the file gone, equal text afterwards proves two things: the call for index 9 did save,
  // and its value 4 went nowhere.
  std::remove(GetConfigIniPath().c_str());
  config_.SetCashCheckOption(9, 4);
  EXPECT_EQ(ConfigText(), before) << "rewritten, nothing changed";
}

TEST_F(HubletConfigModule, MessageAndAlarmEntriesAreFoundByType) {
  int audio = 42;
  // The return is 1 even when no entry has the type, so only the untouched 42 shows the miss.
  // Callers must set the output beforehand.
  EXPECT_EQ(config_.GetMsgAudio(9, &audio), 1);
  EXPECT_EQ(audio, 42) << "no entry of that type";
  EXPECT_EQ(config_.SetMsgAudio(3, 0), 1);
  EXPECT_EQ(config_.GetMsgAudio(3, &audio), 1);
  EXPECT_EQ(audio, 0);
  // Type 3 is written under msgAudio2, so the number in the key is not the type.
  EXPECT_NE(ConfigText().find("msgAudio2=0\r\n"), std::string::npos);

  config_.SetAlarmSetting(0, 2, 1, 60, "/a.wav");
  // The type is the input of the lookup and the other variables are outputs; -1 marks those not
  // yet written.
  int play = -1, type = 2, open = -1, volume = -1;
  std::string file;
  EXPECT_TRUE(config_.GetAlarmSetting(&play, &type, &open, &volume, &file));
  EXPECT_EQ(play, 0);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(volume, 60);
  EXPECT_EQ(file, "/a.wav");
  type = 7;
  play = -1;
  EXPECT_TRUE(config_.GetAlarmSetting(&play, &type, &open, &volume, &file));
  EXPECT_EQ(play, -1) << "untouched for an unknown type";
}

TEST_F(HubletConfigModule, RotatePollStateRemembersThePreviousGroup) {
  config_.SetRotatePollState(4, 1, 1);
  EXPECT_NE(ConfigText().find("groupid=4\r\n"), std::string::npos);
  // Unlike the plain setters, repeating the same three values must not save, and the deleted file
  // staying away shows it.
  std::remove(GetConfigIniPath().c_str());
  config_.SetRotatePollState(4, 1, 1);
  struct stat info {};
  EXPECT_NE(stat(GetConfigIniPath().c_str(), &info), 0) << "the kept values write nothing";
  // Moving from group 4 to group 9 shifts 4 into prevGroupId.
  config_.SetRotatePollState(9, 0, 1);
  RotatePollState state{};
  config_.GetRotatePollState(&state);
  EXPECT_EQ(state.prevGroupId, 4);
  EXPECT_EQ(state.groupId, 9);
}

TEST_F(HubletConfigModule, PollListAndChannelSet) {
  int ids[25] = {};
  for (int i = 0; i < 25; ++i) ids[i] = 100 + i;
  config_.SetRotatePollList(ids, 7);
  // A null list keeps the 25 stored ids and only moves the position: 7 becomes prevId and 8
  // becomes curId.
  config_.SetRotatePollList(nullptr, 8);
  RotatePollState state{};
  config_.GetRotatePollState(&state);
  EXPECT_EQ(state.ids[24], 124);
  EXPECT_EQ(state.prevId, 7);
  EXPECT_EQ(state.curId, 8);
  EXPECT_TRUE(config_.IsPollChannel(3)) << "an empty set admits everyone";
  config_.SetPollChannelSet({1, 2});
  EXPECT_TRUE(config_.IsPollChannel(2));
  EXPECT_FALSE(config_.IsPollChannel(3));
  PollRuntime block{};
  block.words[30] = 5;
  config_.SetPollRuntime(block);
  PollRuntime out{};
  EXPECT_EQ(config_.GetPollRuntime(&out)->words[30], 5);
}

}  // namespace
