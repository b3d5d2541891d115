// Store-duty alarms on the bed, end to end against the simulator's alarm
// routes: the 30 s refresh on the manual clock, the alarm sound rung once
// per changed answer on the module's worker (a recording output stands for
// the speakers), the alarm camera played from before the alarm, and alarms
// marked treated only when the service took the change.
#include <apigate/store_keep_api.h>
#include <corekit/common_func.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "hub/module_set.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "qzsdk_pos_bed.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr char kAlarmList[] = "/service/msg_list";
constexpr char kAlarmStatus[] = "/service/msg_status";
constexpr uint32_t kAlarmWnd = 0x57101;
constexpr uint64_t kRefreshMs = 30000;
constexpr int kMotion = 1;

// What the recording output notes for the system's start-up sound.
constexpr char kSystemStartSound[] = "<system start>";

class RecordingSoundOutput final : public IAlarmSoundOutput {
 public:
  bool PlayFile(const std::string& path) override { return Note(path); }
  bool StartSystemSound() override { return Note(kSystemStartSound); }
  std::vector<std::string> Played() {
    std::lock_guard hold(lock_);
    return played_;
  }
  std::function<void(size_t)> onPlayed;  // set before the module plays

 private:
  bool Note(const std::string& path) {
    std::function<void(size_t)> after;
    size_t count = 0;
    {
      std::lock_guard hold(lock_);
      played_.push_back(path);
      count = played_.size();
      after = onPlayed;
    }
    if (after) after(count);
    return true;
  }

  std::mutex lock_;
  std::vector<std::string> played_;
};

class QzSdkDutyAlarms : public posbed::PosBedTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PosBedTest::SetUp());
    // The door camera of alarms 1101 and 1105.
    SdkChannelInfo door{};
    door.nStoreId = posbed::kStore;
    door.nDeviceAutoId = 7001;
    door.nChannelId = 1;
    std::strcpy(door.achSerial, "VXT0000001");
    std::strcpy(door.achDeviceId, "VXT0000001");
    CStoreRegistry::GetInstance()->AddChannel(door);
    SwitchAlarms(module(), 1);
    soundFile_ = temp_.File("door.wav");
    vextest::WriteFile(soundFile_, "RIFF");
    SetMotionEntry(0, soundFile_);
    module().SetSoundOutput(&sound_);
  }
  void TearDown() override {
    if (bed_) module().StopWorker();
    PosBedTest::TearDown();
  }
  static void SwitchAlarms(CQzSdk& player, int on) {
    CIniSettings settings;
    settings.authority[0] = on;
    player.SetSystemSettings(settings);
  }
  void SetMotionEntry(int playContinue, const std::string& file) {
    UserConfig* config = CModuleSet::Existing()->GetLogin()->GetUserConfig();
    config->alarmCount = 1;
    config->alarmEntries[0] = AlarmSoundEntry{playContinue, kMotion, 0, 0, file};
  }
  size_t Queries() { return Sim().JournalFor(posbed::kBaseService, kAlarmList).size(); }
  // The query is answered and its end told.
  void QueryUntreated() {
    const size_t told = bed().relay().Of(WM_HUB_ALARM_NIGHT_DATA_RSP).size();
    ASSERT_EQ(module().SendQueryAlarmNights(0, 0, "", "", "", 1, 20), 0);
    ASSERT_TRUE(WaitTold(WM_HUB_ALARM_NIGHT_DATA_RSP, told + 1));
  }
  // The refresh timer fires and its query is answered.
  void Refresh() {
    const size_t told = bed().relay().Of(WM_HUB_ALARM_NIGHT_DATA_RSP).size();
    const size_t asked = Queries();
    bed().loop().Advance(kRefreshMs);
    ASSERT_TRUE(WaitRequests(posbed::kBaseService, kAlarmList, asked + 1)) << "the timer asked again";
    ASSERT_TRUE(WaitTold(WM_HUB_ALARM_NIGHT_DATA_RSP, told + 1));
  }
  void AddDoorAlarm(int64_t id, const char* time) {
    Sim().EditWorld([&](cloudsim::World& world) {
      cloudsim::DutyAlarmInfo alarm = world.storeDuty.alarmInfos.front();
      alarm.id = id;
      alarm.createTime = time;
      alarm.lastUpdateTime = time;
      world.storeDuty.alarmInfos.push_back(alarm);
    });
  }
  // Waits until the worker has run `turns` commands in all.
  bool WaitWorkerTurns(uint64_t turns) {
    return hubtest::PumpUntil([&] { return module().WorkerTurns() >= turns; }, 10000);
  }
  std::vector<UINT> AlarmTold() {
    std::vector<UINT> ids;
    for (const playerbed::Told& told : bed().relay().All()) {
      if (told.msg >= WM_HUB_ALARM_NIGHT_INFO_RSP && told.msg <= WM_HUB_ALARM_PLAY_START) ids.push_back(told.msg);
    }
    return ids;
  }

  vextest::TempDir temp_;
  std::string soundFile_;
  RecordingSoundOutput sound_;
};

TEST_F(QzSdkDutyAlarms, WithTheAlarmSwitchOffNothingIsAskedAndNoTimerRuns) {
  SwitchAlarms(module(), 0);
  EXPECT_EQ(module().SendQueryAlarmNights(0, 0, "", "", "", 1, 20), 0);
  bed().loop().Advance(kRefreshMs);
  hubtest::PumpIdle();
  EXPECT_EQ(Queries(), 0u);
  EXPECT_EQ(module().GetAuthoritySwitch(1), 0);
  EXPECT_EQ(module().GetAuthoritySwitch(6), 0);
}

TEST_F(QzSdkDutyAlarms, AFilteredQueryAsksForTreatedAlarms) {
  ASSERT_EQ(module().SendQueryAlarmNights(kMotion, 0, "North", "", "", 2, 5), 0);
  ASSERT_TRUE(WaitRequests(posbed::kBaseService, kAlarmList, 1));
  const cloudsim::Request asked = Sim().JournalFor(posbed::kBaseService, kAlarmList)[0].request;
  EXPECT_EQ(asked.Value("status"), "1");
  EXPECT_EQ(asked.Value("store"), "North");
  EXPECT_EQ(asked.Value("page"), "2");
  EXPECT_EQ(asked.Value("limit"), "5");
}

TEST_F(QzSdkDutyAlarms, TheRefreshRingsOnceForNewAlarmsAndTheirCameraPlaysFromBeforeTheAlarm) {
  ASSERT_NO_FATAL_FAILURE(QueryUntreated());
  std::vector<SdkAlarmInfoItem> untreated;
  ASSERT_EQ(module().GetAlartData(&untreated, 0), 1);
  ASSERT_EQ(untreated.size(), 5u);
  EXPECT_EQ(untreated[0].nId, 1101);
  EXPECT_GT(module().GetAlartDataCount(0), 0);
  // The first answer only records its digest, and an unchanged one rings
  // nothing either.
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_EQ(module().GetAlarmPlayCount(), 0);
  EXPECT_EQ(AlarmTold(), (std::vector<UINT>{WM_HUB_ALARM_NIGHT_DATA_RSP, WM_HUB_ALARM_NIGHT_DATA_RSP}));
  EXPECT_EQ(module().WorkerTurns(), 0u);

  // A new alarm changes the answer: its camera waits to be played (once for
  // both door alarms), the client is told before the list, and the sound
  // rings once.
  AddDoorAlarm(1107, "2024-05-11 02:00:00");
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_EQ(AlarmTold(), (std::vector<UINT>{WM_HUB_ALARM_NIGHT_DATA_RSP, WM_HUB_ALARM_NIGHT_DATA_RSP,
                                            WM_HUB_ALARM_NIGHT_DATA_FIN, WM_HUB_ALARM_NIGHT_DATA_RSP}));
  EXPECT_EQ(module().GetAlarmPlayCount(), 1) << "store 302's camera is not in the registry";
  ASSERT_TRUE(WaitWorkerTurns(1));
  EXPECT_EQ(sound_.Played(), std::vector<std::string>{soundFile_});

  std::vector<SdkAlarmInfoItem> now;
  module().GetAlartData(&now, 0);
  const int64_t expected =
      CommonFunc::GetInstance()->StringToDataTime(now[0].achLastUpdateTime) - 30;
  ASSERT_EQ(module().StartAlartPlayer(WindowHandle(kAlarmWnd)), 0);
  ASSERT_TRUE(WaitTold(WM_HUB_PLAY_OPENED));
  const playerbed::Told opened = bed().relay().Of(WM_HUB_PLAY_OPENED)[0];
  EXPECT_EQ(opened.record.hWnd, kAlarmWnd);
  EXPECT_EQ(opened.record.llPlayTime, expected);
  EXPECT_STREQ(opened.record.achDeviceSn, "VXT0000001");

  // The list is empty now.
  EXPECT_EQ(module().StartAlartPlayer(WindowHandle(kAlarmWnd)), 0);
  const std::vector<playerbed::Told> none = bed().relay().Of(WM_HUB_ALARM_PLAY_START);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].lParam, static_cast<LPARAM>(kAlarmWnd));
  EXPECT_EQ(module().StopAlartPlayer(WindowHandle(kAlarmWnd)), 1);
  PlayWndInfo after{};
  EXPECT_EQ(module().GetHwndPlayState(WindowHandle(kAlarmWnd), &after), em_NoPlay);
}

TEST_F(QzSdkDutyAlarms, AFailedAnswerIsToldAndTheRefreshStillComes) {
  Sim().InjectFault({posbed::kBaseService, "GET", kAlarmList}, cloudsim::Fault::NonJson());
  ASSERT_EQ(module().SendQueryAlarmNights(0, 0, "", "", "", 1, 20), 0);
  ASSERT_TRUE(WaitTold(WM_HUB_ALARM_NIGHT_INFO_RSP));
  bed().loop().Advance(kRefreshMs);
  ASSERT_TRUE(WaitRequests(posbed::kBaseService, kAlarmList, 2)) << "re-armed after the failure";
  ASSERT_TRUE(WaitTold(WM_HUB_ALARM_NIGHT_INFO_RSP, 2));
  EXPECT_TRUE(bed().relay().Of(WM_HUB_ALARM_NIGHT_DATA_RSP).empty());
  Sim().ClearScripts();
  ASSERT_NO_FATAL_FAILURE(Refresh());
  std::vector<SdkAlarmInfoItem> untreated;
  module().GetAlartData(&untreated, 0);
  EXPECT_EQ(untreated.size(), 5u);
}

TEST_F(QzSdkDutyAlarms, SelectedAlarmsAreMarkedTreatedWhateverTheServiceAnswered) {
  ASSERT_NO_FATAL_FAILURE(QueryUntreated());
  EXPECT_EQ(module().SendStatusAlarmNights(1, 0), 0) << "nothing selected";
  EXPECT_EQ(module().SetSelectAlarmNights(4242, 1), 0) << "not cached";
  ASSERT_EQ(module().SetSelectAlarmNights(1101, 1), 1);
  ASSERT_EQ(module().SetSelectAlarmNights(1102, 1), 1);

  // Refused: the alarms are treated here all the same.
  Sim().InjectFault({posbed::kBaseService, "GET", kAlarmStatus}, cloudsim::Fault::ServiceCode(300011, "no"));
  ASSERT_EQ(module().SendStatusAlarmNights(1, 0), 0);
  ASSERT_TRUE(WaitTold(WM_HUB_ALARM_NIGHT_TREATED_RSP));
  EXPECT_EQ(Sim().JournalFor(posbed::kBaseService, kAlarmStatus)[0].request.Value("id"), "1101,1102");
  std::vector<SdkAlarmInfoItem> treated;
  module().GetAlartData(&treated, 1);
  ASSERT_EQ(treated.size(), 2u);
  EXPECT_EQ(treated[0].nId, 1101);
  EXPECT_EQ(treated[1].nId, 1102);
  EXPECT_EQ(module().SendStatusAlarmNights(1, 0), 0) << "treated alarms are no longer selected";
  EXPECT_EQ(Sim().JournalFor(posbed::kBaseService, kAlarmStatus).size(), 1u);
}

TEST_F(QzSdkDutyAlarms, ARepeatingSoundRingsUntilNoAlarmIsUntreated) {
  SetMotionEntry(1, soundFile_);
  ASSERT_NO_FATAL_FAILURE(QueryUntreated());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  // The second play stands for the user handling every alarm meanwhile.
  sound_.onPlayed = [this](size_t count) {
    if (count != 2) return;
    for (const SdkAlarmInfoItem& alarm : module().Registry().Alarms().AlarmsOfStatus(0))
      module().Registry().Alarms().MarkAlarmTreated(alarm.nId);
  };
  AddDoorAlarm(1108, "2024-05-11 03:00:00");
  ASSERT_NO_FATAL_FAILURE(Refresh());
  // Two rings, then a run that finds nothing untreated; a message sound
  // marks the end of the worker's queue (its file is not in the program
  // folder here, so it is the system's start-up sound).
  ASSERT_TRUE(WaitWorkerTurns(3));
  module().PostMessageSound(21);
  ASSERT_TRUE(WaitWorkerTurns(4));
  EXPECT_EQ(module().WorkerTurns(), 4u);
  EXPECT_EQ(sound_.Played(), (std::vector<std::string>{soundFile_, soundFile_, kSystemStartSound}));
}

TEST_F(QzSdkDutyAlarms, TheClientUsesTheAlarmsWhileTheSoundPlays) {
  ASSERT_NO_FATAL_FAILURE(QueryUntreated());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  // The sound lasts until the GUI thread has selected and read an alarm.
  std::mutex lock;
  std::condition_variable changed;
  bool playing = false, guiDone = false, released = false;
  sound_.onPlayed = [&](size_t) {
    std::unique_lock hold(lock);
    playing = true;
    changed.notify_all();
    released = changed.wait_for(hold, std::chrono::seconds(10), [&] { return guiDone; });
  };
  AddDoorAlarm(1110, "2024-05-11 05:00:00");
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_TRUE(hubtest::PumpUntil([&] {
    std::lock_guard hold(lock);
    return playing;
  }));
  EXPECT_EQ(module().SetSelectAlarmNights(1101, 1), 1);
  std::vector<SdkAlarmInfoItem> untreated;
  module().GetAlartData(&untreated, 0);
  EXPECT_EQ(untreated.size(), 6u);
  {
    std::lock_guard hold(lock);
    guiDone = true;
  }
  changed.notify_all();
  ASSERT_TRUE(WaitWorkerTurns(1));
  EXPECT_TRUE(released) << "the sound ended only once the GUI thread was done";
}

// A sound file that is not there gives the system's start-up sound, which
// counts as played: a repeating alarm rings it again.
TEST_F(QzSdkDutyAlarms, AMissingSoundFilePlaysTheSystemStartSoundAndRepeats) {
  SetMotionEntry(1, temp_.File("gone.wav"));
  ASSERT_NO_FATAL_FAILURE(QueryUntreated());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  sound_.onPlayed = [this](size_t count) {
    if (count != 2) return;
    for (const SdkAlarmInfoItem& alarm : module().Registry().Alarms().AlarmsOfStatus(0))
      module().Registry().Alarms().MarkAlarmTreated(alarm.nId);
  };
  AddDoorAlarm(1109, "2024-05-11 04:00:00");
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_TRUE(WaitWorkerTurns(3));
  EXPECT_EQ(sound_.Played(), (std::vector<std::string>{kSystemStartSound, kSystemStartSound}));
}

TEST_F(QzSdkDutyAlarms, AFinishedDeviceLoadAsksForTheFirstAlarmPage) {
  auto* player = static_cast<CQzSdk*>(CModuleSet::Existing()->GetQzSdk());
  SwitchAlarms(*player, 1);
  Deliver(WM_HUB_FAST_CHANNEL_LIST_READY, nullptr, 0, nullptr, 0);
  ASSERT_TRUE(WaitRequests(posbed::kBaseService, kAlarmList, 1));
  const cloudsim::Request asked = Sim().JournalFor(posbed::kBaseService, kAlarmList)[0].request;
  EXPECT_EQ(asked.Value("page"), "1");
  EXPECT_EQ(asked.Value("limit"), "20");
  EXPECT_EQ(asked.Value("status"), "0");
}

}  // namespace
