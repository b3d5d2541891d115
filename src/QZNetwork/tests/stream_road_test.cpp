// The whole road of a device channel on loopback: the entry query through
// the simulator's entry servers, the login at the simulator's stream server
// (its own key exchange, scrambling and framing), and ffmpeg-made H.264
// drawn through the camera's media-source view and decoded by libavcodec;
// the clip is sent unpaced, so the clock moves only for the client's own
// delays and limits;
// recorded play with seeks, record lists, reconnects with their delay and
// the 20-second media watchdog, all on the manual clock; and a hostile
// server's flood of frame descriptions against the client's frame bounds.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "JWNet/jw_net.h"
#include "JWNet/camera/remote_camera.h"
#include "JWNet/session/stream_direct_live_session.h"
#include "cloudsim/entry/entry_server.h"
#include "cloudsim/stream_server.h"
#include "entry_fixture.h"
#include "null_source_callback.h"
#include "picture_decoder.h"
#include "session_fixture.h"

namespace qznet::testing {
namespace {

namespace sim = cloudsim::stream;

constexpr uint32_t kRecordStart = 1700000000;
constexpr uint8_t kLiveChannel = 1;
constexpr uint8_t kRecordedChannel = 2;

struct Drawn {
  uint32_t timestamp = 0;
  uint32_t flags = 0;
  uint32_t codec = 0;
  std::vector<uint8_t> data;
};

sim::StreamChannel ChannelEntry(uint8_t channel) {
  sim::StreamChannel entry;
  entry.serial = kSerial;
  entry.channel = channel;
  entry.token = cloudsim::entry::StreamToken(kSerial, channel);
  entry.cardRecords = {{kRecordStart, kRecordStart + 600}, {kRecordStart + 1200, kRecordStart + 1500}};
  entry.recorderRecords = {{kRecordStart + 3000, kRecordStart + 3100}};
  return entry;
}

class QZNetStreamRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::StreamServerConfig config;
    config.media = sim::MakeTestMedia(sim::VideoCodec::kH264, media_.path(), 2000, true);
    ASSERT_FALSE(config.media.empty()) << "ffmpeg made no media";
    config.channels = {ChannelEntry(kLiveChannel), ChannelEntry(kRecordedChannel)};
    // The clip leaves as fast as the socket takes it, once per login, so
    // the manual clock only has to move for the session's own limits.
    config.pace = false;
    config.loop = false;
    server_ = std::make_unique<sim::StreamServer>(config);
    ASSERT_TRUE(server_->Start());
    world_ = std::make_unique<EntryWorld>(1, server_->Port());
    net_ = std::make_unique<CJWNet>();
    const std::string path = folder_.path();
    const std::string base = world_->list.BaseUrl();
    NetworkInitParam param{path.c_str(), base.c_str(), nullptr, &recorder_, &source_};
    ASSERT_EQ(net_->Init(&param), 0);
    ASSERT_TRUE(StepUntil(*clock_, [&] { return recorder_.Has(play_state::kEntryConfigFirstLoad.code); }, 30, 600, 2));
  }
  void TearDown() override {
    clock_->Release();
    net_.reset();
    if (server_) server_->Stop();
  }

  RemoteCamera* Camera(uint8_t channel) {
    DeviceChannel key;
    std::memset(&key, 0, sizeof key);
    std::strncpy(key.serial, kSerial, sizeof key.serial - 1);
    key.channel = channel;
    RemoteCameraParam param{&key, "carol", "bG9naW4="};
    IQZRemoteCamera* camera = nullptr;
    EXPECT_TRUE(net_->createRemoteCamera(&param, &camera));
    return static_cast<RemoteCamera*>(camera);
  }
  static IQZMediaSource* View(RemoteCamera* camera) {
    void* view = nullptr;
    camera->getMediaSource(&view);
    return static_cast<IQZMediaSource*>(view);
  }
  // Steps the entry session until the camera has a session of `kind`.
  bool Answered(RemoteCamera* camera, int kind) {
    return StepUntil(*clock_, [&] { return camera->SessionKind() == kind; }, 30, 200, 2);
  }
  // Draws in real time until `enough` holds (the clip is unpaced, so no
  // clock time needs to pass).
  template <typename Enough>
  bool DrawUntil(IQZMediaSource* view, std::vector<Drawn>* video, std::vector<Drawn>* audio, Enough enough) {
    return vextest::WaitUntil([&] {
      DrawInto(view, QZ_TRACK_VIDEO, video);
      if (audio) DrawInto(view, QZ_TRACK_AUDIO, audio);
      return enough();
    });
  }
  // Draws every sample the view has now.
  void DrawInto(IQZMediaSource* view, int32_t track, std::vector<Drawn>* out) {
    QZMediaSample sample{};
    while (view->getSample(track, &sample) == 0) {
      Drawn copy;
      copy.timestamp = sample.timestamp;
      copy.flags = sample.flags;
      if ((sample.flags & SAMPLE_FLAG_MEDIA_HEADER) && sample.trackInfo) copy.codec = sample.trackInfo->codecType;
      if (sample.data) copy.data.assign(sample.data, sample.data + sample.size);
      out->push_back(std::move(copy));
    }
  }
  std::string Codes() {
    std::string text;
    for (int code : recorder_.Codes()) text += std::to_string(code) + " ";
    return text;
  }
  static std::vector<const Drawn*> Pictures(const std::vector<Drawn>& drawn) {
    std::vector<const Drawn*> pictures;
    for (const Drawn& each : drawn) {
      if (!each.data.empty()) pictures.push_back(&each);
    }
    return pictures;
  }

  ScopedSteppedClock clock_;
  vextest::TempDir folder_;
  vextest::TempDir media_;
  SessionRecorder recorder_;
  NullSourceCallback source_;
  std::unique_ptr<sim::StreamServer> server_;
  std::unique_ptr<EntryWorld> world_;
  std::unique_ptr<CJWNet> net_;
};

TEST_F(QZNetStreamRoad, LiveVideoArrivesInOrderAndDecodes) {
  RemoteCamera* camera = Camera(kLiveChannel);
  IQZMediaSource* view = View(camera);
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(Answered(camera, CStreamSessionBase::kLive));
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Has(play_state::kStreamLoginSucceeded); })) << Codes();
  const auto logins = server_->Logins();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].request.userName, "carol");
  EXPECT_EQ(logins[0].request.platform, "Windows");
  EXPECT_EQ(logins[0].request.options, 0u);

  std::vector<Drawn> video;
  std::vector<Drawn> audio;
  ASSERT_TRUE(DrawUntil(view, &video, &audio, [&] { return Pictures(video).size() >= 50; }))
      << Pictures(video).size() << " pictures, " << server_->FramesSent() << " frames sent";
  ASSERT_FALSE(video.empty());
  EXPECT_TRUE(video[0].flags & SAMPLE_FLAG_MEDIA_HEADER);
  EXPECT_EQ(video[0].codec, QZ_VIDEO_CODEC_H264);
  const auto pictures = Pictures(video);
  EXPECT_EQ(pictures[0]->flags & (SAMPLE_FLAG_KEY_FRAME | SAMPLE_FLAG_RECONNECT),
            SAMPLE_FLAG_KEY_FRAME | SAMPLE_FLAG_RECONNECT)
      << "the first picture is the key picture after the login";
  cloudsim::e2e::PictureDecoder decoder(false);
  ASSERT_TRUE(decoder.Ready());
  for (size_t i = 0; i < pictures.size(); ++i) {
    ASSERT_TRUE(decoder.Decode(pictures[i]->data)) << "picture " << i;
    if (i > 0) {
      EXPECT_GT(pictures[i]->timestamp, pictures[i - 1]->timestamp);
    }
  }
  decoder.Flush();
  EXPECT_EQ(decoder.Pictures(), static_cast<int>(pictures.size()));
  EXPECT_EQ(decoder.Width(), 64);
  EXPECT_EQ(decoder.Height(), 64);

  ASSERT_FALSE(audio.empty());
  EXPECT_TRUE(audio[0].flags & SAMPLE_FLAG_MEDIA_HEADER);
  EXPECT_EQ(audio[0].codec, QZ_AUDIO_CODEC_G711A);
  EXPECT_TRUE(recorder_.Has(play_state::kFirstKeyFrame)) << "first key frame reported";
  EXPECT_GT(camera->getStreamStatistic(), 40000u);
}

TEST_F(QZNetStreamRoad, RecordedPlaySeeksAndTheRecorderListsItsRecords) {
  RemoteCamera* camera = Camera(kRecordedChannel);
  IQZMediaSource* view = View(camera);
  ASSERT_TRUE(camera->playFromSpecifiedPosition(1, 0, kRecordStart + 10));
  ASSERT_TRUE(Answered(camera, CStreamSessionBase::kPuPlayback));
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_->RecordQueries().size() == 1; })) << Codes();
  EXPECT_EQ(server_->RecordQueries()[0].query.startTime, kRecordStart + 10);
  EXPECT_EQ(server_->Logins()[0].request.options, 0x01u);
  std::vector<Drawn> video;
  ASSERT_TRUE(DrawUntil(view, &video, nullptr, [&] { return Pictures(video).size() >= 5; }));
  cloudsim::e2e::PictureDecoder decoder(false);
  for (const Drawn* picture : Pictures(video)) ASSERT_TRUE(decoder.Decode(picture->data));

  const size_t entryQueries = world_->servers[0]->Requests().size();
  ASSERT_TRUE(camera->playFromSpecifiedPosition(1, 1, kRecordStart + 1250));
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_->RecordQueries().size() == 2; }));
  EXPECT_EQ(server_->RecordQueries()[1].query.startTime, kRecordStart + 1250);
  EXPECT_EQ(world_->servers[0]->Requests().size(), entryQueries) << "a seek goes to the running session";

  RemoteCamera* lister = Camera(kLiveChannel);
  ASSERT_TRUE(lister->queryNvrHistory(kRecordStart, kRecordStart + 86400));
  ASSERT_TRUE(Answered(lister, CStreamSessionBase::kPuPlayback));
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Lists().size() >= 3; }));
  const auto lists = recorder_.Lists();
  ASSERT_EQ(lists.size(), 3u);
  std::vector<int> flags = {lists[0].flags, lists[1].flags, lists[2].flags};
  EXPECT_EQ(flags[2], 32) << "nothing pending any more";
  for (int i = 0; i < 2; ++i) {
    if (lists[i].flags == 17) {
      EXPECT_EQ(lists[i].pairs, (std::vector<uint32_t>{kRecordStart, kRecordStart + 600, kRecordStart + 1200,
                                                       kRecordStart + 1500}));
    } else {
      EXPECT_EQ(lists[i].flags, 18);
      EXPECT_EQ(lists[i].pairs, (std::vector<uint32_t>{kRecordStart + 3000, kRecordStart + 3100}));
    }
  }
  EXPECT_EQ(server_->Logins().back().request.options, 0x05u) << "a record-list-only login";
}

// A drag into the second record while the first record's clip waits in the
// camera undrawn: the drag takes it away at once, and the view then gives
// the second record's media alone (positions of 50 s on, where the first
// played from 10 s), starting at a key picture that describes the video
// again, so a player rebuilds its decoders and clock there.
TEST_F(QZNetStreamRoad, ADraggedSeekLeavesOnlyTheNewTimesMediaInTheCamera) {
  RemoteCamera* camera = Camera(kRecordedChannel);
  IQZMediaSource* view = View(camera);
  ASSERT_TRUE(camera->playFromSpecifiedPosition(1, 0, kRecordStart + 10));
  ASSERT_TRUE(Answered(camera, CStreamSessionBase::kPuPlayback));
  int32_t queued = 0;
  ASSERT_TRUE(vextest::WaitUntil([&] { return view->getTrackInfo(QZ_TRACK_VIDEO, &queued) == 0 && queued >= 40; }))
      << queued << " video samples queued";

  ASSERT_TRUE(camera->playFromSpecifiedPosition(1, 1, kRecordStart + 1250));
  ASSERT_EQ(view->getTrackInfo(QZ_TRACK_VIDEO, &queued), 0);
  EXPECT_EQ(queued, 0) << "the first record's video goes with the drag";
  ASSERT_EQ(view->getTrackInfo(QZ_TRACK_AUDIO, &queued), 0);
  EXPECT_EQ(queued, 0) << "and its sound";
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_->RecordQueries().size() == 2; }));
  std::vector<Drawn> video;
  std::vector<Drawn> audio;
  ASSERT_TRUE(DrawUntil(view, &video, &audio, [&] { return Pictures(video).size() >= 50 && audio.size() >= 50; }))
      << Pictures(video).size() << " pictures, " << audio.size() << " sound samples";
  EXPECT_TRUE(video[0].flags & SAMPLE_FLAG_MEDIA_HEADER) << "the new time describes the video again";
  EXPECT_TRUE(audio[0].flags & SAMPLE_FLAG_MEDIA_HEADER) << "and the sound, whose login header went undrawn";
  EXPECT_EQ(audio[0].codec, QZ_AUDIO_CODEC_G711A);
  const auto pictures = Pictures(video);
  EXPECT_EQ(pictures[0]->flags & (SAMPLE_FLAG_KEY_FRAME | SAMPLE_FLAG_RECONNECT),
            SAMPLE_FLAG_KEY_FRAME | SAMPLE_FLAG_RECONNECT);
  cloudsim::e2e::PictureDecoder decoder(false);
  for (const Drawn* picture : pictures) {
    EXPECT_GE(picture->timestamp, 50000u) << "a picture of the first record";
    ASSERT_TRUE(decoder.Decode(picture->data));
  }
  for (const Drawn& sound : audio) {
    if (!sound.data.empty()) {
      EXPECT_GE(sound.timestamp, 50000u) << "sound of the first record";
    }
  }
}

TEST_F(QZNetStreamRoad, DeviceDataAndOtherUsersDataReachTheHost) {
  RemoteCamera* camera = Camera(kLiveChannel);
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(Answered(camera, CStreamSessionBase::kLive));
  ASSERT_TRUE(vextest::WaitUntil(
      [&] { return recorder_.Has(play_state::kStreamLoginSucceeded.code) && server_->StatusReports() >= 1; }));
  server_->SendOtherUserData("dave", "hello");
  ASSERT_TRUE(vextest::WaitUntil([&] { return !recorder_.OtherUserData().empty(); }));
  EXPECT_EQ(recorder_.OtherUserData()[0], (std::pair<std::string, std::string>{"dave", "hello"}));
  // Device data rides in the answer to the next status report. Data for
  // the device makes that report go at once: the clip is over, so waiting a
  // keep-alive interval on the clock would be media silence long enough
  // for the live session's watchdog to reconnect first.
  server_->QueueDeviceData({'p', 't', 'z'});
  ASSERT_TRUE(camera->transferUserData("cfg", 3));
  ASSERT_TRUE(vextest::WaitUntil([&] { return !server_->DeviceDataReceived().empty(); }));
  EXPECT_EQ(server_->DeviceDataReceived()[0], (cloudsim::stream::Bytes{'c', 'f', 'g'}));
  ASSERT_TRUE(vextest::WaitUntil([&] { return !recorder_.UserData().empty(); }));
  EXPECT_EQ(recorder_.UserData()[0], (std::vector<uint8_t>{'p', 't', 'z'}));
}

TEST_F(QZNetStreamRoad, ADroppedConnectionComesBackAfterItsDelayWithAKeyPictureFirst) {
  RemoteCamera* camera = Camera(kLiveChannel);
  IQZMediaSource* view = View(camera);
  sim::StreamSwitches switches;
  switches.fault = sim::StreamFault::kDropConnection;
  switches.faultAtFrame = 10;
  server_->SetSwitches(switches);
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(Answered(camera, CStreamSessionBase::kLive));
  std::vector<Drawn> video;
  ASSERT_TRUE(DrawUntil(view, &video, nullptr, [&] { return !Pictures(video).empty(); }))
      << "the pictures before the drop";
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_->Connections() == 1 && server_->OpenConnections() == 0; }))
      << "the server drops the first connection after ten frames";
  // Entry session, watchdog, and the session in its first delay.
  ASSERT_TRUE(clock_->WaitForSleepers(3));
  ASSERT_TRUE(clock_->Advance(499)) << "the session sleeps on";
  EXPECT_EQ(server_->Connections(), 1) << "reconnected before the delay of 500 ms";
  clock_->Advance(1, 200);
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_->Connections() == 2; }));
  EXPECT_TRUE(recorder_.Has(play_state::kReconnecting, "Retry to Reconnect with stream_server(127.0.0.1:" +
                                     std::to_string(server_->Port()) + ") \n"));
  ASSERT_TRUE(DrawUntil(view, &video, nullptr, [&] {
    return recorder_.CountOf(play_state::kStreamLoginSucceeded.code) == 2 &&
           recorder_.CountOf(play_state::kFirstKeyFrame) == 2 && Pictures(video).size() >= 15;
  })) << Codes();
  int restarts = 0;
  for (const Drawn* picture : Pictures(video)) restarts += (picture->flags & SAMPLE_FLAG_RECONNECT) ? 1 : 0;
  EXPECT_EQ(restarts, 2) << "each login starts again at a key picture";
  EXPECT_EQ(camera->SessionKind(), CStreamSessionBase::kLive);
}

TEST_F(QZNetStreamRoad, TwentySilentSecondsMakeTheLiveSessionReconnect) {
  RemoteCamera* camera = Camera(kLiveChannel);
  sim::StreamSwitches switches;
  switches.fault = sim::StreamFault::kSilence;
  switches.faultAtFrame = 5;
  server_->SetSwitches(switches);
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(Answered(camera, CStreamSessionBase::kLive));
  // The five frames before the silence are three pictures and two audio
  // blocks; once the third picture is out every message has been handled.
  std::vector<Drawn> video;
  ASSERT_TRUE(DrawUntil(View(camera), &video, nullptr, [&] { return Pictures(video).size() == 3; })) << Codes();
  // The clock moves in one step, so the session sees the whole silence in
  // its next pass.
  ASSERT_TRUE(clock_->WaitForSleepers(2));
  clock_->Advance(CStreamSessionBase::kMediaSilenceMs + 1, 200);
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_->OpenConnections() == 0; })) << "the watchdog closed";
  ASSERT_TRUE(clock_->WaitForSleepers(3)) << "the session waits its first delay";
  clock_->Advance(500, 200);
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_->Connections() == 2; }));
  EXPECT_TRUE(vextest::WaitUntil([&] { return recorder_.CountOf(play_state::kStreamLoginSucceeded.code) == 2; }));
  EXPECT_FALSE(camera->IsTimeout());
}

// Three hundred descriptions of 4 MiB frames that never come announce
// 1.2 GiB; the client allocates only what its video track may hold, drops
// the rest as lost and stays connected.
TEST_F(QZNetStreamRoad, ANoticeFloodHoldsTheClientToItsFrameBounds) {
  RemoteCamera* camera = Camera(kLiveChannel);
  sim::StreamSwitches switches;
  switches.fault = sim::StreamFault::kNoticeFlood;
  switches.faultAtFrame = 0;  // right after the login, before the clip
  server_->SetSwitches(switches);
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(Answered(camera, CStreamSessionBase::kLive));
  const size_t fitting = FrameMgr::kMaxHeldBytesPerTrack / switches.floodFrameBytes;
  ASSERT_EQ(fitting, 4u);
  ASSERT_TRUE(vextest::WaitUntil([&] {
    return camera->SessionHeldFrames().lostFrames >= switches.floodNotices - fitting;
  })) << camera->SessionHeldFrames().lostFrames << " lost, " << Codes();
  const FrameHolding holding = camera->SessionHeldFrames();
  EXPECT_GE(holding.heldBytes, FrameMgr::kMaxHeldBytesPerTrack) << "the video track is full";
  EXPECT_LE(holding.heldBytes, 2 * FrameMgr::kMaxHeldBytesPerTrack) << "a track's bound each, per connection";
  EXPECT_EQ(camera->SessionState(), static_cast<int>(CStreamSessionBase::kRunning));
  EXPECT_EQ(server_->OpenConnections(), 1);
}

// The same flood on the direct link, where each one-byte first piece
// announces a 2 MiB frame: a direct-live session against the simulator's
// device.
class QZNetDirectRoad : public SessionTest {
 protected:
  void TearDown() override {
    SessionTest::TearDown();
    if (server_) server_->Stop();
  }
  vextest::TempDir media_;
  std::unique_ptr<sim::StreamServer> server_;
};

TEST_F(QZNetDirectRoad, ANoticeFloodHoldsTheSessionToItsFrameBounds) {
  sim::StreamServerConfig config;
  config.media = sim::MakeTestMedia(sim::VideoCodec::kH264, media_.path(), 1000, false);
  ASSERT_FALSE(config.media.empty()) << "ffmpeg made no media";
  sim::StreamChannel device;
  device.serial = "AQID";
  device.channel = 1;
  config.channels = {device};
  config.directDevice = true;
  config.pace = false;
  config.loop = false;
  server_ = std::make_unique<sim::StreamServer>(config);
  ASSERT_TRUE(server_->Start());
  sim::StreamSwitches switches;
  switches.fault = sim::StreamFault::kNoticeFlood;
  switches.floodFrameBytes = Frame::kMaxDirectFrameBytes;
  server_->SetSwitches(switches);
  EntryEndpoint endpoint;
  endpoint.address = htonl(INADDR_LOOPBACK);
  endpoint.port = server_->Port();
  auto* session = Start(std::make_unique<CStreamDirectLiveSession>(), CStreamSessionBase::kDirectLive, endpoint);
  const size_t fitting = FrameMgr::kMaxHeldBytesPerTrack / switches.floodFrameBytes;
  ASSERT_TRUE(vextest::WaitUntil([&] { return session->HeldFrames().lostFrames >= switches.floodNotices - fitting; }))
      << session->HeldFrames().lostFrames << " lost";
  const FrameHolding holding = session->HeldFrames();
  EXPECT_GE(holding.heldBytes, FrameMgr::kMaxHeldBytesPerTrack) << "the video track is full";
  EXPECT_LE(holding.heldBytes, 2 * FrameMgr::kMaxHeldBytesPerTrack);
  EXPECT_EQ(session->CurrentState(), static_cast<uint32_t>(CStreamSessionBase::kRunning));
}

}  // namespace
}  // namespace qznet::testing
