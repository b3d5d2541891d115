/*
 * Tests of the settings files: each case writes an ini text or leaves the file out, loads it, and
 * checks the fields held in memory, the text saved back, or both. The fixture's LoadFrom and
 * SavedText share one config.ini in a temporary folder, so a save meets the text that was loaded
 * and can be checked for what it kept. The login settings use the path from LoginIniPath()
 * instead, and the language tests also change environment variables of the whole process, which
 * they must put back or clear.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vexor/base/folders.h>
#include <vexor/testsupport/temp_dir.h>

#include "hublet/user_config.h"

namespace {

class HubletConfigFiles : public ::testing::Test {
 protected:
  std::string Path(const char* name) { return dir_.File(name); }
  // Writes the text and loads it into a fresh record. It returns a value, so it can only use
  // EXPECT: a failed load is reported, but the test goes on with whatever the record then holds.
  UserConfig LoadFrom(const std::string& text) {
    vextest::WriteFile(Path("config.ini"), text);
    UserConfig config;
    EXPECT_TRUE(config.Load(Path("config.ini")));
    return config;
  }
  std::string SavedText(UserConfig& config) {
    EXPECT_TRUE(config.Save(Path("config.ini")));
    return vextest::ReadFile(Path("config.ini"));
  }
  vextest::TempDir dir_;
};

// The refused path is not remembered either: filePath stays empty.
TEST_F(HubletConfigFiles, AnEmptyPathIsRefused) {
  UserConfig config;
  EXPECT_FALSE(config.Load(""));
  EXPECT_FALSE(config.Save(""));
  EXPECT_EQ(config.filePath, "");
}

// A missing file is no error: Load returns true, remembers the path and fills in the defaults.
TEST_F(HubletConfigFiles, AMissingFileGivesEveryDefault) {
  UserConfig config;
  ASSERT_TRUE(config.Load(Path("absent.ini")));
  EXPECT_EQ(config.filePath, Path("absent.ini"));
  EXPECT_EQ(config.videoNameShow, 1);
  EXPECT_EQ(config.videoTrade, 1);
  EXPECT_EQ(config.videoDecode, 0);
  EXPECT_EQ(config.rateType, 1);
  EXPECT_EQ(config.batchRate, 1);
  EXPECT_EQ(config.rememberDevice, 1);
  EXPECT_EQ(config.alarmCount, 3);
  EXPECT_EQ(config.msgCount, 4);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(config.cashCheck[i], 1) << i;
  // The ninth flag is the odd one out: the eight before it default to 1.
  EXPECT_EQ(config.cashCheck[8], 0);
  EXPECT_EQ(config.mute, 0);
  EXPECT_EQ(config.volume, 100);
  EXPECT_EQ(config.pollType, 1);
  EXPECT_EQ(config.msgEntries[3].msgType, 4);
  EXPECT_EQ(config.msgEntries[3].msgAudio, 1);
  EXPECT_EQ(config.msgEntries[3].volumeFile, GetAlarmSoundPath());
}

// A count of 0 is treated like a missing one: three entries are made, with types 1 to 3, and the
// save writes Count=3 over the 0 in the file.
TEST_F(HubletConfigFiles, AnAlarmCountOfZeroLoadsThreeDefaultEntriesAndSavesThree) {
  UserConfig config = LoadFrom("[AlarmNight]\r\nCount=0\r\n");
  ASSERT_EQ(config.alarmCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(config.alarmEntries[i].alarmType, i + 1);
    EXPECT_EQ(config.alarmEntries[i].playContinue, 1);
    EXPECT_EQ(config.alarmEntries[i].volumeFile, GetAlarmSoundPath());
  }
  EXPECT_EQ(GetAlarmSoundPath(), vexbase::ProgramFolder() + "localresources/soundfile.wav");
  EXPECT_EQ(FindAlarmSoundEntry(config, 2), GetAlarmSoundPath());
  // The default types end at 3, so type 4 matches no entry and gives an empty path.
  EXPECT_EQ(FindAlarmSoundEntry(config, 4), "");
  std::string text = SavedText(config);
  EXPECT_NE(text.find("Count=3\r\n"), std::string::npos) << text;
  // Keys count from 0 and default types from 1, so the third entry is alarmType2=3.
  EXPECT_NE(text.find("alarmType2=3\r\n"), std::string::npos) << text;
}

// One ini text with the counts expected in memory and the Count lines expected after a save. A
// negative loadedAlarms also means that no alarm entry may be written.
struct CountCase {
  const char* file;
  int loadedAlarms;
  int loadedMsgs;
  const char* savedAlarmCount;
  const char* savedMsgCount;
};

// The message count is held between 4 and 8: 12 becomes 8, 2 becomes 4, and 5 stays. The alarm
// count follows another rule: 2 stays, a missing one becomes 3, and -1 is kept and saved as -1.
TEST_F(HubletConfigFiles, CountsAreClampedOnLoadAndSavedAsHeld) {
  const CountCase cases[] = {
      {"[MsgSetting]\r\nCount=12\r\n", 3, 8, "Count=3", "Count=8"},
      {"[MsgSetting]\r\nCount=2\r\n", 3, 4, "Count=3", "Count=4"},
      {"[AlarmNight]\r\nCount=2\r\n[MsgSetting]\r\nCount=5\r\n", 2, 5, "Count=2", "Count=5"},
      {"[AlarmNight]\r\nCount=-1\r\n", -1, 4, "Count=-1", "Count=4"},
  };
  for (const CountCase& c : cases) {
    UserConfig config = LoadFrom(c.file);
    EXPECT_EQ(config.alarmCount, c.loadedAlarms) << c.file;
    EXPECT_EQ(config.msgCount, c.loadedMsgs) << c.file;
    std::string text = SavedText(config);
    // Both sections have a Count key, so each search starts at its own section header; a search
    // from the top could be met by an earlier section's line.
    size_t alarm = text.find("[AlarmNight]");
    size_t msg = text.find("[MsgSetting]");
    ASSERT_NE(alarm, std::string::npos);
    ASSERT_NE(msg, std::string::npos);
    EXPECT_NE(text.find(std::string(c.savedAlarmCount) + "\r\n", alarm), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.savedMsgCount) + "\r\n", msg), std::string::npos) << text;
    // Entries are numbered from 0, so with 5 messages msgType4 must be there and msgType5 must
    // not.
    bool lastMsgEntry = text.find("msgType" + std::to_string(c.loadedMsgs - 1) + "=") != std::string::npos;
    EXPECT_TRUE(lastMsgEntry) << text;
    EXPECT_EQ(text.find("msgType" + std::to_string(c.loadedMsgs) + "="), std::string::npos) << text;
    if (c.loadedAlarms < 0) {
      EXPECT_EQ(text.find("alarmType"), std::string::npos) << text;
    }
  }
}

// Volume 0 is kept only together with mute=1; with mute=0 it loads as 50. The key in the file is
// spelled "volumn", and the texts here must match that.
TEST_F(HubletConfigFiles, SilenceWithoutMuteBecomesHalfVolume) {
  UserConfig quiet = LoadFrom("[VideoPlay]\r\nmute=0\r\nvolumn=0\r\n");
  EXPECT_EQ(quiet.mute, 0);
  EXPECT_EQ(quiet.volume, 50);
  UserConfig muted = LoadFrom("[VideoPlay]\r\nmute=1\r\nvolumn=0\r\n");
  EXPECT_EQ(muted.mute, 1);
  EXPECT_EQ(muted.volume, 0);
}

TEST_F(HubletConfigFiles, SavingKeepsForeignLinesAndNeverWritesThePasswordLevel) {
  UserConfig config = LoadFrom(
      "; kept comment\r\n[PasswordLevel]\r\nPasswordLevel=7\r\n[Other]\r\nmine=x y\r\n[rate]\r\nratetype=0\r\n");
  EXPECT_EQ(config.passwordLevel, 7);
  EXPECT_EQ(config.rateType, 0);
  // Differs from the 7 in the file, so a save that wrote the level would show up as
  // PasswordLevel=1.
  config.passwordLevel = 1;
  config.rateType = 1;
  config.snapshotPath = "/pics/snap";
  std::string text = SavedText(config);
  // rfind with position 0 can match only at the very start, so this checks that the text begins
  // with the old lines, unchanged and in their old order.
  EXPECT_EQ(text.rfind("; kept comment\r\n[PasswordLevel]\r\nPasswordLevel=7\r\n[Other]\r\nmine=x y\r\n[rate]\r\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("ratetype=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("snapshot=/pics/snap\r\n"), std::string::npos);
  EXPECT_EQ(text.find("PasswordLevel=1"), std::string::npos);
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    EXPECT_EQ(text[at - 1], '\r') << "every line ends CR LF";

  UserConfig again;
  ASSERT_TRUE(again.Load(Path("config.ini")));
  EXPECT_EQ(again.snapshotPath, "/pics/snap");
  EXPECT_EQ(again.rateType, 1);
  // The 1 set in memory was never saved, so a fresh load still finds 7.
  EXPECT_EQ(again.passwordLevel, 7);
}

// Two clients of one account read the same config.ini; each saves its
// whole record whenever a setting changes. What one changed survives the
// other's later save, and the later one's own change is written too.
TEST_F(HubletConfigFiles, TwoClientsOfOneAccountKeepEachOthersSettings) {
  vextest::WriteFile(Path("config.ini"), "");
  UserConfig first, second;
  ASSERT_TRUE(first.Load(Path("config.ini")));
  ASSERT_TRUE(second.Load(Path("config.ini")));

  first.recordSavePath = "/media/wall/records/";
  first.alarmEntries[1].volumeFile = "/media/wall/bell.wav";
  ASSERT_TRUE(first.Save(Path("config.ini")));
  second.volume = 30;
  ASSERT_TRUE(second.Save(Path("config.ini")));
  // The first client still holds the volume it loaded at the start. Its second save must therefore
  // write only what it changed itself, or the 30 saved by the second client would be lost.
  first.snapshotPath = "/media/wall/snapshots/";
  ASSERT_TRUE(first.Save(Path("config.ini")));

  UserConfig after;
  ASSERT_TRUE(after.Load(Path("config.ini")));
  EXPECT_EQ(after.recordSavePath, "/media/wall/records/");
  EXPECT_EQ(after.alarmEntries[1].volumeFile, "/media/wall/bell.wav");
  EXPECT_EQ(after.volume, 30);
  EXPECT_EQ(after.snapshotPath, "/media/wall/snapshots/");
  // Save also updates the record in memory: the second client takes over the path the first one
  // wrote, though it never loaded the file again.
  EXPECT_EQ(second.recordSavePath, "/media/wall/records/") << "the later save takes what it had not changed";
}

// Sets values that a load of the empty file would not give, saves them and reads them into a
// second record, so a field that is not written or not read comes back as its default and fails.
TEST_F(HubletConfigFiles, AFullRoundTripKeepsEveryField) {
  UserConfig config = LoadFrom("");
  config.videoRender = 2;
  config.quitMode = 1;
  config.recordSavePath = "/rec";
  config.orgShowType = 3;
  // In order: playContinue, alarmType, openVideoWay, startVolume and volumeFile, as the checks
  // below read them back.
  config.alarmEntries[1] = AlarmSoundEntry{0, 9, 2, 40, "/s/alarm.wav"};
  config.msgEntries[2] = MsgSoundEntry{7, 0, "/s/msg.wav"};
  config.screenX = 1920;
  // Negative on purpose: the sign has to survive the trip through text.
  config.screenY = -5;
  config.cashCheck[8] = 1;
  config.mute = 1;
  config.volume = 33;
  config.pollGroupId = 12;
  config.pollIndex = 4;
  config.pollState = 1;
  config.pollType = 2;
  ASSERT_TRUE(config.Save(Path("config.ini")));
  UserConfig back;
  ASSERT_TRUE(back.Load(Path("config.ini")));
  EXPECT_EQ(back.videoRender, 2);
  EXPECT_EQ(back.quitMode, 1);
  EXPECT_EQ(back.recordSavePath, "/rec");
  EXPECT_EQ(back.orgShowType, 3);
  EXPECT_EQ(back.alarmEntries[1].alarmType, 9);
  EXPECT_EQ(back.alarmEntries[1].openVideoWay, 2);
  EXPECT_EQ(back.alarmEntries[1].startVolume, 40);
  EXPECT_EQ(back.alarmEntries[1].playContinue, 0);
  EXPECT_EQ(back.alarmEntries[1].volumeFile, "/s/alarm.wav");
  EXPECT_EQ(back.msgEntries[2].msgType, 7);
  EXPECT_EQ(back.msgEntries[2].msgAudio, 0);
  EXPECT_EQ(back.msgEntries[2].volumeFile, "/s/msg.wav");
  EXPECT_EQ(back.screenX, 1920);
  EXPECT_EQ(back.screenY, -5);
  EXPECT_EQ(back.cashCheck[8], 1);
  EXPECT_EQ(back.mute, 1);
  EXPECT_EQ(back.volume, 33);
  EXPECT_EQ(back.pollGroupId, 12);
  EXPECT_EQ(back.pollIndex, 4);
  EXPECT_EQ(back.pollState, 1);
  EXPECT_EQ(back.pollType, 2);
}

TEST_F(HubletConfigFiles, LoginSettingsDefaultsAndGoldenSave) {
  // Without a user's choice the language comes from the locale, so it is pinned here; an English
  // one would give 2 instead of 1.
  setenv("LC_ALL", "C", 1);  // a machine that names no language
  LoginSettings settings;
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(settings.firstStart, 0);
  EXPECT_EQ(settings.updateMode, 1);
  EXPECT_EQ(settings.languageType, 1) << "no [Language] section reads as 1";
  EXPECT_EQ(LoginIniPath(), vexbase::DataFolder() + "login.ini");

  vextest::WriteFile(LoginIniPath(), "[Start]\r\nFirstStart=1\r\n[UpdateMode]\r\nMode=0\r\n[Language]\r\nType=0\r\n");
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(settings.firstStart, 1);
  EXPECT_EQ(settings.updateMode, 0);
  // Type=0 counts as no choice, so the locale C decides and gives 1.
  EXPECT_EQ(settings.languageType, 1);
  settings.updateMode = 2;
  settings.languageType = 2;
  ASSERT_TRUE(settings.Save());
  // Compares the whole file: the changed values are replaced in place, FirstStart and the section
  // order stay, and nothing is added.
  EXPECT_EQ(vextest::ReadFile(LoginIniPath()),
            "[Start]\r\nFirstStart=1\r\n[UpdateMode]\r\nMode=2\r\n[Language]\r\nType=2\r\n");
  unsetenv("LC_ALL");
}

// The language of a user who chose none: the machine's setting, else the
// system's locale; a user's own choice in login.ini wins over both.
TEST_F(HubletConfigFiles, TheMachineLanguageFollowsSystemIniThenTheLocale) {
  struct LanguageCase {
    const char* systemIni;  // nullptr: no file
    const char* lcAll;
    const char* lang;
    int32_t expected;
  };
  // Type 1 or 2 in system.ini wins over the locale, while 0 and 7 fall through to it: 0 with en_US
  // gives 2, 7 with zh_CN gives 1. In the locale a non-empty LC_ALL goes before LANG, so zh_TW
  // over en_US gives 1. Chinese, C, POSIX and an empty locale give 1; the English and German ones
  // give 2.
  const LanguageCase cases[] = {
      {nullptr, "", "C.UTF-8", 1},
      {nullptr, "", "", 1},
      {nullptr, "", "POSIX", 1},
      {nullptr, "", "en_GB.UTF-8", 2},
      {nullptr, "", "zh_CN.UTF-8", 1},
      {nullptr, "zh_TW.UTF-8", "en_US.UTF-8", 1},
      {nullptr, "de_DE.UTF-8", "zh_CN.UTF-8", 2},
      {"[Language]\nType=0\n", "", "en_US.UTF-8", 2},
      {"[Language]\nType=2\n", "", "zh_CN.UTF-8", 2},
      {"[Language]\nType=1\n", "", "en_US.UTF-8", 1},
      {"[Language]\nType=7\n", "", "zh_CN.UTF-8", 1},
  };
  const char* saved = std::getenv("LANG");
  // Copied at once, because the setenv calls below may invalidate the pointer from getenv.
  const std::string savedLang = saved ? saved : "";
  // LC_MESSAGES ranks between LC_ALL and LANG in the usual locale order, so a value from the
  // machine running the test could upset the cases.
  unsetenv("LC_MESSAGES");
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(std::string(c.systemIni ? c.systemIni : "no system.ini") + " LC_ALL=" + c.lcAll + " LANG=" + c.lang);
    // Removes the file of the case before, so that a nullptr case really has none.
    std::remove(Path("system.ini").c_str());
    if (c.systemIni) vextest::WriteFile(Path("system.ini"), c.systemIni);
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(MachineLanguageType(Path("system.ini")), c.expected);
  }
  // LC_ALL is still empty from the last case, so LANG is the locale that counts here.
  setenv("LANG", "en_US.UTF-8", 1);
  std::remove(LoginIniPath().c_str());
  LoginSettings settings;
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(settings.languageType, MachineLanguageType()) << "no choice of the user's";
  vextest::WriteFile(LoginIniPath(), "[Language]\r\nType=1\r\n");
  ASSERT_TRUE(settings.Load());
  EXPECT_EQ(settings.languageType, 1) << "the user's own choice";
  unsetenv("LC_ALL");
  setenv("LANG", savedLang.c_str(), 1);
  // The file lies outside the fixture's own folder, so it is removed here; a choice left in it
  // would override the locale in a later load.
  std::remove(LoginIniPath().c_str());
}

// A missing file still loads, with defaults. The given values all differ from those: Alarm turns
// authority[0] from 0 to 1 and PosTrade turns authority[4] from 1 to 0, while authority[3], which
// the text does not name, keeps its 1.
TEST_F(HubletConfigFiles, SystemIniDefaultsAndValues) {
  CIniSettings defaults;
  ASSERT_TRUE(defaults.LoadLogSettingsFrom(Path("none.ini")));
  EXPECT_EQ(defaults.logLevel, 18);
  EXPECT_EQ(defaults.retainDays, 7);
  EXPECT_EQ(defaults.logActive, 0);
  EXPECT_EQ(defaults.authority[0], 0);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(defaults.authority[i], 1) << i;
  EXPECT_EQ(SystemIniPath(), vexbase::ProgramFolder() + "config/system.ini");

  vextest::WriteFile(Path("system.ini"),
                     "[Log]\nLevel=16\nRetainDays=30\nActive=1\n[Authority]\nAlarm=1\nPosTrade=0\n");
  CIniSettings set;
  ASSERT_TRUE(set.LoadLogSettingsFrom(Path("system.ini")));
  EXPECT_EQ(set.logLevel, 16);
  EXPECT_EQ(set.retainDays, 30);
  EXPECT_EQ(set.logActive, 1);
  EXPECT_EQ(set.authority[0], 1);
  EXPECT_EQ(set.authority[3], 1);
  EXPECT_EQ(set.authority[4], 0);
}

}  // namespace
