// Remote cameras of a network instance end to end on loopback: the entry
// query through the simulator's entry servers, then the stream session the
// answer creates against the scripted stream server, the media-source view,
// talk audio and device data held until a control session exists, the
// record list, and closing without holding the camera lock.
#include <gtest/gtest.h>

#include <atomic>

#include <cstring>
#include <future>

#include "JWNet/jw_net.h"
#include "JWNet/camera/remote_camera.h"
#include "codec/msg_header.h"
#include "entry_fixture.h"
#include "null_source_callback.h"
#include "session_fixture.h"
#include "stream_wire.h"

namespace qznet::testing {
namespace {

constexpr uint32_t kStart = 1700000000;
// The value has its top bit set, so it is negative as the int32_t that getTrackInfo returns; the
// cast lets the two be compared as the same type.
constexpr int32_t kNoSession = static_cast<int32_t>(0x8100FFFFu);

// The zeroed struct leaves linkWord at 0 and keeps the serial terminated.
DeviceChannel ChannelOf(uint8_t channel) {
  DeviceChannel value;
  std::memset(&value, 0, sizeof value);
  std::strncpy(value.serial, kSerial, sizeof value.serial - 1);
  value.channel = channel;
  return value;
}

// Runs one instance against simulated entry servers whose answers name the scripted stream peer.
// Entry queries and the watchdog move with the stepped clock, so tests step it to get an answer;
// traffic with the peer runs in real time and is waited for with WaitUntil.
class QZNetStreamCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = std::make_unique<CJWNet>();
    const std::string path = folder_.path();
    const std::string base = world_.list.BaseUrl();
    NetworkInitParam param{path.c_str(), base.c_str(), nullptr, &recorder_, &source_};
    ASSERT_EQ(net_->Init(&param), 0);
    ASSERT_TRUE(StepUntil(*clock_, [&] { return recorder_.Has(play_state::kEntryConfigFirstLoad.code); }, 30, 600, 2));
  }
  void TearDown() override {
    // The clock goes first, then the instance, which deletes the cameras that are still
    // registered. The recorder, peer and servers outlive both.
    clock_->Release();
    net_.reset();
  }
  // The instance keeps the camera registered and owns it, so tests do not delete what they get.
  // The downcast gives them SessionKind and IsTimeout, which the public interface does not offer.
  RemoteCamera* Camera(uint8_t channel, const char* user = nullptr) {
    const DeviceChannel key = ChannelOf(channel);
    RemoteCameraParam param{&key, user, "bG9naW4="};
    IQZRemoteCamera* camera = nullptr;
    EXPECT_TRUE(net_->createRemoteCamera(&param, &camera));
    return static_cast<RemoteCamera*>(camera);
  }
  // Steps the entry session until the camera has a session of `kind`.
  bool AnsweredWith(RemoteCamera* camera, int kind) {
    return StepUntil(*clock_, [&] { return camera->SessionKind() == kind; }, 30, 200, 2);
  }
  // The view comes back as a void pointer, and static_cast adjusts nothing, so the camera must
  // have stored exactly an IQZMediaSource pointer in it.
  static IQZMediaSource* View(RemoteCamera* camera) {
    void* view = nullptr;
    EXPECT_TRUE(camera->getMediaSource(&view));
    return static_cast<IQZMediaSource*>(view);
  }
  // Picks one command's messages in the order the peer received them, so index 1 is the second
  // message of that kind, as the seek and login checks rely on.
  std::vector<ScriptedStreamPeer::Message> Sent(uint32_t command) {
    std::vector<ScriptedStreamPeer::Message> out;
    for (auto& message : peer_.Received()) {
      if (message.command == command) out.push_back(message);
    }
    return out;
  }

  ScopedSteppedClock clock_;
  vextest::TempDir folder_;
  SessionRecorder recorder_;
  NullSourceCallback source_;
  ScriptedStreamPeer peer_;
  // Takes the peer's port, so peer_ has to be declared before it: members are initialised in the
  // order of declaration.
  EntryWorld world_{1, peer_.Port()};
  std::unique_ptr<CJWNet> net_;
};

TEST_F(QZNetStreamCamera, PlayLiveLogsInAtTheAnsweredServerAndTheViewGivesOrderedSamples) {
  RemoteCamera* camera = Camera(2);
  IQZMediaSource* view = View(camera);
  QZMediaSample sample{};
  // getSample returns 0 when it has filled the sample and 1 when there is none, with or without a
  // session.
  EXPECT_EQ(view->getSample(QZ_TRACK_VIDEO, &sample), 1) << "no session yet";
  int32_t value = 0;
  EXPECT_EQ(view->getTrackInfo(QZ_TRACK_VIDEO, &value), kNoSession);
  EXPECT_EQ(view->seekTo(&value), static_cast<int32_t>(0x80000003u));

  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(AnsweredWith(camera, CStreamSessionBase::kLive));
  // The session exists as soon as the entry answer is in, while its login still has to cross the
  // loopback connection, hence a second wait.
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Has(play_state::kStreamLoginSucceeded.code); }));
  EXPECT_TRUE(recorder_.Has(play_state::kStreamServerAddress,
                            "Stream Server ip=127.0.0.1 port=" + std::to_string(peer_.Port())));
  EXPECT_FALSE(recorder_.Has(play_state::kSessionCreateFailed.code));
  const auto login = Sent(CID_ClientLoginRequest);
  ASSERT_EQ(login.size(), 1u);
  const std::string text(login[0].bytes.begin(), login[0].bytes.end());
  // Six bytes from offset 14 are compared, the terminator included, so a longer name that begins
  // with "owner" would fail. The explicit length keeps that zero byte in the expected string.
  EXPECT_EQ(text.compare(14, 6, std::string("owner\0", 6)), 0) << "a null user name logs in as owner";
  EXPECT_NE(text.find("stream-AQID-2"), std::string::npos) << "the entry answer's stream token";

  // The count is taken before the second playLive, which must succeed without sending another
  // entry query.
  const size_t queries = world_.servers[0]->Requests().size();
  EXPECT_TRUE(camera->playLive()) << "a live session runs already";
  EXPECT_EQ(world_.servers[0]->Requests().size(), queries);

  for (uint32_t seq = 1; seq <= 3; ++seq) {
    // Pictures 1, 2 and 3 carry the times 40, 80 and 120 and 200 bytes each; the first alone has
    // 0x02 set.
    ASSERT_TRUE(peer_.Send(wire::FrameInfo(seq == 1 ? 0x02 : 0x00, seq, seq * 40, std::vector<uint8_t>(200, seq))));
  }
  std::vector<uint32_t> order;
  // Each try drains whatever is ready and adds it to order, so the pictures may arrive spread over
  // several tries. Four samples are awaited for three pictures because the media header comes
  // first, with avSeq 0.
  ASSERT_TRUE(vextest::WaitUntil([&] {
    while (view->getSample(QZ_TRACK_VIDEO, &sample) == 0) order.push_back(sample.avSeq);
    return order.size() >= 4;
  }));
  EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2, 3})) << "the media header, then the frames in order";
  // Three payloads of 200 bytes make 600, so the statistic must count more than the picture data
  // alone.
  EXPECT_GT(camera->getStreamStatistic(), 600u);

  camera->stopPlay();
  // The camera lets go of its session before stopPlay returns, but the peer notices the end of the
  // connection later, so that needs a wait.
  EXPECT_EQ(camera->SessionKind(), -1);
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Ended() == 1; }));
  EXPECT_EQ(view->getSample(QZ_TRACK_VIDEO, &sample), 1);
  EXPECT_FALSE(camera->sendAction(QZ_ACTION_DEVICE_AUDIO_ON, 0)) << "no session";
}

// A player waits for the next sample on the signal it handed the view
// rather than looking every few milliseconds, and its video and its sound
// each only for samples of their own track.
TEST_F(QZNetStreamCamera, TheViewRingsTheArrivalSignalForNewSamplesOfEachTrackUntilItIsTakenBack) {
  RemoteCamera* camera = Camera(2);
  IQZMediaSource* view = View(camera);
  // The counters are atomic because the signal rings on another thread while the test reads them.
  struct Rings {
    std::atomic<int> video{0};
    std::atomic<int> audio{0};
    std::atomic<int> other{0};
  } rung;
  // The lambda captures nothing, so it can serve as a plain function pointer; the counters reach
  // it through the context pointer. Any track other than the two known ones is counted in other,
  // which must stay at 0.
  const VmsArrivalSignal signal{[](void* context, int32_t track) {
                                  auto* rings = static_cast<Rings*>(context);
                                  ++(track == QZ_TRACK_VIDEO   ? rings->video
                                     : track == QZ_TRACK_AUDIO ? rings->audio
                                                               : rings->other);
                                },
                                &rung};
  EXPECT_EQ(view->setParam(VMS_PID_ARRIVAL_SIGNAL, &signal), VMS_OK);
  EXPECT_EQ(view->setParam(VMS_PID_TIME_RANGE, &signal), static_cast<int32_t>(0x80000003u)) << "other ids as before";
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(AnsweredWith(camera, CStreamSessionBase::kLive));
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Has(play_state::kStreamLoginSucceeded.code); }));
  // The login alone rings nothing, so the rings counted from here on belong to the frames sent
  // below.
  EXPECT_EQ(rung.video.load() + rung.audio.load(), 0) << "no sample yet";

  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x02, 1, 40, std::vector<uint8_t>(200, 1))));
  ASSERT_TRUE(vextest::WaitUntil([&] { return rung.video.load() >= 1; }));
  QZMediaSample sample{};
  EXPECT_EQ(view->getSample(QZ_TRACK_VIDEO, &sample), 0) << "rung once the sample was ready";
  EXPECT_EQ(rung.audio.load(), 0) << "a picture does not wake the sound";

  // The wait above asks for at least one video ring, not exactly one, so the sound check compares
  // against this snapshot.
  const int videoBefore = rung.video.load();
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x01, 1, 80, std::vector<uint8_t>(320, 9), 1, 2)));
  ASSERT_TRUE(vextest::WaitUntil([&] { return rung.audio.load() >= 1; }));
  EXPECT_EQ(view->getSample(QZ_TRACK_AUDIO, &sample), 0) << "rung once the sound was ready";
  EXPECT_EQ(rung.video.load(), videoBefore) << "sound does not wake the video";
  EXPECT_EQ(rung.other.load(), 0);

  // Taking the signal back is also needed for lifetime: rung is a local of this test, while the
  // camera lives on until TearDown.
  EXPECT_EQ(view->setParam(VMS_PID_ARRIVAL_SIGNAL, nullptr), VMS_OK);
  const int before = rung.video.load() + rung.audio.load();
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x00, 2, 120, std::vector<uint8_t>(200, 2))));
  // Picture 2 must have come through the view before the rings are compared. Without this wait an
  // unchanged count could just mean that it had not arrived yet. Samples with other numbers are
  // read and dropped on the way.
  ASSERT_TRUE(vextest::WaitUntil([&] {
    while (view->getSample(QZ_TRACK_VIDEO, &sample) == 0) {
      if (sample.avSeq == 2) return true;
    }
    return false;
  }));
  EXPECT_EQ(rung.video.load() + rung.audio.load(), before) << "taken back: never rung again";
  camera->stopPlay();
}

// Follows one camera from playback through a seek to live. The seek is served by the session
// already open, while the change to live closes that session and asks the entry server again.
TEST_F(QZNetStreamCamera, PlaybackSeeksItsSessionAndLiveReplacesIt) {
  RemoteCamera* camera = Camera(1, "bob");
  ASSERT_TRUE(camera->playFromSpecifiedPosition(1, 0, kStart));
  ASSERT_TRUE(AnsweredWith(camera, CStreamSessionBase::kPuPlayback));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2STSDataQuery) == 1; }));
  const size_t queries = world_.servers[0]->Requests().size();
  ASSERT_TRUE(camera->playFromSpecifiedPosition(1, 1, kStart + 60));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2STSDataQuery) == 2; }));
  EXPECT_EQ(world_.servers[0]->Requests().size(), queries) << "a seek needs no entry query";
  // The second data query holds its start time at byte 21, which must be the new position,
  // 1700000060, and not the first one.
  EXPECT_EQ(wire::U32At(Sent(CID_C2STSDataQuery)[1].bytes, 21), kStart + 60);

  ASSERT_TRUE(camera->sendAction(QZ_ACTION_DEVICE_AUDIO_ON, 0));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_ClientActionNofity) == 1; }));

  ASSERT_TRUE(camera->playLive());
  // This holds right after playLive returns, before the entry answer has brought the live session.
  EXPECT_EQ(camera->SessionKind(), -1) << "the playback session went";
  ASSERT_TRUE(AnsweredWith(camera, CStreamSessionBase::kLive));
  // The count includes the playback login, so the live login is the second one, at index 1. Its
  // options are 0, unlike the 0x08 of a control session and the 0x05 of a record list.
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_ClientLoginRequest) == 2; }));
  EXPECT_EQ(wire::OptionsOf(Sent(CID_ClientLoginRequest)[1].bytes), 0u);
}

// The first argument is the data source. With 0 the call itself succeeds and the failure comes
// later as a notice, without the camera ever connecting to the stream server.
TEST_F(QZNetStreamCamera, PlaybackWithDataSourceZeroCreatesNoSession) {
  RemoteCamera* camera = Camera(3);
  ASSERT_TRUE(camera->playFromSpecifiedPosition(0, 0, kStart));
  ASSERT_TRUE(StepUntil(*clock_, [&] { return recorder_.Has(play_state::kSessionCreateFailed); }, 30, 200, 2));
  EXPECT_EQ(camera->SessionKind(), -1);
  EXPECT_EQ(peer_.Accepted(), 0);
}

TEST_F(QZNetStreamCamera, TalkAudioAndDeviceDataWaitForAControlSession) {
  RemoteCamera* camera = Camera(4);
  const std::vector<uint8_t> pcm(5000, 0x33);
  // With no session yet, the block is held in the camera and an entry query for a control session
  // starts. The block goes out once that session is there.
  ASSERT_TRUE(camera->speak(pcm.data(), static_cast<uint32_t>(pcm.size())));
  EXPECT_FALSE(camera->speak(pcm.data(), 10)) << "one held block at a time";
  EXPECT_TRUE(recorder_.Has(play_state::kMachineControl));
  ASSERT_TRUE(AnsweredWith(camera, CStreamSessionBase::kControl));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SUserDataNotify) == 1; }));
  EXPECT_EQ(wire::OptionsOf(Sent(CID_ClientLoginRequest)[0].bytes), 0x08u);
  // The held audio leaves as one message, not in pieces: 43 bytes ahead of 5000 bytes of sound,
  // 5043 in all.
  EXPECT_EQ(Sent(CID_C2SUserDataNotify)[0].bytes.size(), 43u + pcm.size());

  ASSERT_TRUE(camera->speak(pcm.data(), 100)) << "with a session the audio is queued there";
  ASSERT_TRUE(camera->transferUserData("device-data", 11));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SUserDataNotify) == 2; }));
  // The session sends a status report besides the one with the device data, so two are awaited and
  // the text is looked for in the last.
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SStatusReport) >= 2; }));
  const auto reports = Sent(CID_C2SStatusReport);
  const std::string last(reports.back().bytes.begin(), reports.back().bytes.end());
  EXPECT_NE(last.find("device-data"), std::string::npos);
  // A session does not lift the size limit: 8193 bytes are still refused.
  EXPECT_FALSE(camera->transferUserData(std::string(8193, 'x').data(), 8193));
}

// A record-list session has the same kind as a playback session. What tells them apart is the
// login option 0x05 and that no data query is sent, which the last check covers.
TEST_F(QZNetStreamCamera, TheRecordListComesThroughARecordListSession) {
  RemoteCamera* camera = Camera(5);
  ASSERT_TRUE(camera->queryNvrHistory(kStart, kStart + 3600));
  ASSERT_TRUE(AnsweredWith(camera, CStreamSessionBase::kPuPlayback));
  // One call asks the server two separate list queries, and each gets its own answer below.
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SNVRHistoryListQuery) == 2; }));
  EXPECT_EQ(wire::OptionsOf(Sent(CID_ClientLoginRequest)[0].bytes), 0x05u);
  ASSERT_TRUE(peer_.Send(wire::HistoryAnswer(1, 0, {{kStart, kStart + 30}})));
  ASSERT_TRUE(peer_.Send(wire::HistoryAnswer(2, 0, {})));
  // Two answers lead to three reports. Answers 1 and 2 come out with flags 17 and 18, their number
  // plus 16, the second with no ranges; a closing report with flag 32 follows.
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Lists().size() == 3; }));
  const auto lists = recorder_.Lists();
  EXPECT_EQ(lists[0].flags, 17);
  EXPECT_EQ(lists[0].pairs, (std::vector<uint32_t>{kStart, kStart + 30}));
  EXPECT_EQ(lists[1].flags, 18);
  EXPECT_EQ(lists[2].flags, 32);
  EXPECT_EQ(peer_.Count(CID_C2STSDataQuery), 0u);
}

// stopPlay has to wait for a session that is sleeping in its reconnect delay. The test shows that
// other calls on the camera still get through meanwhile, and that the session gives up its delay
// early.
TEST_F(QZNetStreamCamera, StoppingDuringAReconnectDelayLeavesTheCameraUnlocked) {
  RemoteCamera* camera = Camera(6);
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(AnsweredWith(camera, CStreamSessionBase::kLive));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.LoggedIn(); }));
  peer_.DropConnection();
  // Entry session, watchdog and the session in its delay.
  ASSERT_TRUE(clock_->WaitForSleepers(3));
  // Read from the stepped clock, so the limit checked at the end counts simulated time and not how
  // fast the machine is.
  const uint64_t start = clock_->MonotonicMs();
  // Closing blocks until the sleeping session wakes, and it wakes when this thread advances the
  // clock, so stopPlay needs a thread of its own.
  auto stopping = std::async(std::launch::async, [&] { camera->stopPlay(); });
  // Waits until the camera has let go of its session, then makes a call through the view. If
  // stopPlay kept the camera lock while closing, this would hang and the five-second wait would
  // fail. The clock stands still until the probe is done.
  auto probe = std::async(std::launch::async, [&] {
    vextest::WaitUntil([&] { return camera->SessionKind() == -1; });
    int32_t value = 0;
    return View(camera)->getTrackInfo(QZ_TRACK_VIDEO, &value);
  });
  ASSERT_EQ(probe.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "the camera lock is held while the session closes";
  EXPECT_EQ(probe.get(), kNoSession);
  // The delay's current slice ends; the session does not wait out the rest.
  for (int slice = 0; slice < 8 && stopping.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready;
       ++slice) {
    // At most eight slices are given, and the loop ends as soon as stopPlay has returned.
    clock_->Advance(ReconnectBackoff::kSliceMs, 100);
  }
  ASSERT_EQ(stopping.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_LT(clock_->MonotonicMs() - start, 500u) << "the close waited out the delay";
  EXPECT_FALSE(recorder_.Has(play_state::kReconnecting)) << "the delay was cut short";
}

// The ended session stays with the camera, so each watchdog walk finds it timed out again. The
// test counts reports over a fixed number of pauses to show that there is one per walk.
TEST_F(QZNetStreamCamera, ASessionThatStaysTimedOutIsReportedOncePerWatchdogPass) {
  RemoteCamera* camera = Camera(8);
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(AnsweredWith(camera, CStreamSessionBase::kLive));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.LoggedIn(); }));
  ASSERT_TRUE(peer_.Send(wire::OfflineNotice()));
  ASSERT_TRUE(vextest::WaitUntil([&] { return camera->IsTimeout(); })) << "the forced-offline session ended";
  ASSERT_TRUE(StepUntil(*clock_, [&] { return recorder_.Has(play_state::kSessionTimeout); }, 50, 20, 2));
  // Taken after the first timeout report, so that earlier notices with code 123 do not count.
  const int before = recorder_.CountOf(123);
  for (int pass = 0; pass < 10; ++pass) {
    // With the stream session ended, two sleepers remain: the entry session and the watchdog. Both
    // must be asleep before the clock moves, or a pass could miss the advance and the count would
    // come out short.
    ASSERT_TRUE(clock_->WaitForSleepers(2));
    ASSERT_TRUE(clock_->Advance(CJWNet::kWatchdogPauseMs));
  }
  const int reports = recorder_.CountOf(123) - before;
  // Ten pauses should give ten reports; one either way is allowed for a walk that falls on the
  // edge of the counted span.
  EXPECT_GE(reports, 9);
  EXPECT_LE(reports, 11) << "the watchdog must pause between walks, not spin on a timed-out camera";
}

TEST_F(QZNetStreamCamera, DeletingTheMediaSourceViewUnregistersTheCamera) {
  RemoteCamera* camera = Camera(7);
  ASSERT_EQ(net_->CameraCount(), 1u);
  // Deleting the view deletes the camera with it, so the camera pointer must not be used after
  // this line, nor handed to destroyRemoteCamera.
  delete View(camera);
  EXPECT_EQ(net_->CameraCount(), 0u);
  // The watchdog keeps walking the registry without the deleted camera.
  ASSERT_TRUE(StepUntil(*clock_, [] { return false; }, 50, 4, 2) == false);
}

}  // namespace
}  // namespace qznet::testing
