// GB28181 streams end to end: play with its heartbeats and close, playback
// and speed changes (the replaced stream closed first), the channel-limit
// check in front of a play, and pan-tilt-zoom.
#include "apigate/device_records.h"
#include "gb28181_fixture.h"

namespace {

using ApigateGbStreams = Gb28181Fixture;

constexpr size_t kPlayRequestBytes = 3280;
// A play request is passed as raw bytes, and the channel record starts at this offset. The size
// and the offset describe one layout and must change together.
constexpr size_t kPlayChannelOffset = 552;

// A play request of device 7005's channel 1 as the player module sends it.
std::vector<unsigned char> PlayRequestOf(int32_t playTime) {
  // The buffer starts as zeros, so every field not written below reads as 0.
  std::vector<unsigned char> play(kPlayRequestBytes, 0);
  SdkChannelInfo channel{};
  channel.nStoreId = 302;
  channel.nDeviceAutoId = kGbDeviceAutoId;
  channel.nChannelId = 1;
  channel.nUploadRate = 512;
  std::snprintf(channel.achDeviceId, sizeof(channel.achDeviceId), "%s", kGbDevice);
  channel.nDeviceTypeId = kGb28181DeviceTypeId;
  // The fields are copied in bytewise, since the buffer has no type of its own and an offset need
  // not suit a record's alignment.
  std::memcpy(play.data() + kPlayChannelOffset, &channel, sizeof(channel));
  const int32_t window = 77;
  std::memcpy(play.data(), &window, sizeof(window));
  // The play time sits at byte 8, after the window at byte 0. A 0 asks for live, and any other
  // value is the Unix second at which a playback starts.
  std::memcpy(play.data() + 8, &playTime, sizeof(playTime));
  return play;
}

// The size check does not stop the test, so the copy is limited to the smaller size. A short extra
// leaves the rest of the session zero and is not read past its end.
GB28181Session SessionOf(const RecordedNotice& notice) {
  GB28181Session session{};
  EXPECT_EQ(notice.extra.size(), sizeof(session));
  std::memcpy(&session, notice.extra.data(), std::min(notice.extra.size(), sizeof(session)));
  return session;
}

TEST_F(ApigateGbStreams, APlayIsKeptAliveAndThenLetGoAndClosed) {
  const auto play = PlayRequestOf(0);
  // The second argument is the kind of play. These tests use 1 for a live play, 2 for a seek and 6
  // for a restart.
  const auto notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 1); }, SDKMSG_GET_DEVICE_TOKEN3);
  const auto answer = OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back();
  EXPECT_EQ(answer.Result().nCode, 0);
  EXPECT_EQ(answer.Result().nExtra, 1);
  GB28181Session session = SessionOf(answer);
  // The answer gives the stream an index above zero, the same field by which the loss-rate request
  // recognises a running stream. The window 77 comes back from the request's first bytes.
  EXPECT_GT(session.iSerialIndex, 0);
  EXPECT_EQ(session.hPlayWnd, 77);
  EXPECT_NE(ProbeStreams(session.achUrl).find("video"), std::string::npos) << session.achUrl;
  const std::string keepAlive = "127.0.0.1:" + std::to_string(sim_->Port(kDomain)) + "/media_keep_alive?sn=" + kGbDevice;
  EXPECT_STREQ(session.achKeepAliveUrl, keepAlive.c_str());
  const auto sent = Sent(kDomain, "/gb28181/device/play_video");
  ASSERT_EQ(sent.size(), 1u);
  // This run of the query is matched as one piece, so the order of these keys is fixed. The
  // client_id is the signed-in user's, 501.
  EXPECT_NE(sent[0].request.rawQuery.find("&platform=pc&rate=512&sn=" + std::string(kGbDevice) +
                                          "&channel_id=1&client_id=501"),
            std::string::npos)
      << sent[0].request.rawQuery;
  EXPECT_TRUE(Sent(kDomain, "/gb28181/device/close_video").empty()) << "a live play closes nothing first";
  // This is the simulator's own list of open streams, so it shows the effect of the request and
  // not only that it was sent.
  EXPECT_EQ(OpenStreams(), std::vector<std::string>{"live@0"});

  // Each call sends one beat. Waiting for the second before the third is posted fixes their order
  // in the journal, so beats[2] is certain to be the one without a window.
  ASSERT_EQ(Sdk_GB28181_CloseHeart(&session), 0);
  ASSERT_EQ(Sdk_GB28181_CloseHeart(&session), 0);
  ASSERT_TRUE(WaitSent(kDomain, "/media_keep_alive", 2));
  // With the window cleared, the same call sends keep_live=false and so lets the stream go. The
  // stream is closed by a separate request afterwards.
  session.hPlayWnd = 0;
  ASSERT_EQ(Sdk_GB28181_CloseHeart(&session), 0);
  ASSERT_TRUE(WaitSent(kDomain, "/media_keep_alive", 3));
  ASSERT_EQ(Sdk_GB28181_CloseVideo(&session), 0);
  ASSERT_TRUE(WaitSent(kDomain, "/gb28181/device/close_video", 1));
  const auto beats = Sent(kDomain, "/media_keep_alive");
  EXPECT_EQ(beats[0].request.Value("type"), "live");
  EXPECT_EQ(beats[1].request.Value("keep_live"), "true");
  EXPECT_EQ(beats[2].request.Value("keep_live"), "false");
  EXPECT_EQ(beats[2].request.Value("sn"), kGbDevice);
  EXPECT_EQ(Sent(kDomain, "/gb28181/device/close_video")[0].request.Value("live"), "1");
  EXPECT_TRUE(OpenStreams().empty());
}

TEST_F(ApigateGbStreams, APlaybackClosesTheChannelsPlaybackFirstAndRestartIsLive) {
  // A start time turns the request into a playback even though the kind is a restart. The result
  // still reports 1 in nExtra, as a live play does.
  const int32_t start = 1700000000;
  const auto play = PlayRequestOf(start);
  const auto notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 6); }, SDKMSG_GET_DEVICE_TOKEN3);
  const auto answer = OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back();
  EXPECT_EQ(answer.Result().nCode, 0);
  EXPECT_EQ(answer.Result().nExtra, 1) << "a restart is reported as a live play";
  // The order matters: the channel's old playback, live value 2, is closed before the new one is
  // asked for.
  EXPECT_EQ(GbPaths(), (std::vector<std::string>{"/gb28181/device/close_video", "/gb28181/device/play_back"}));
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/close_video", "live"), "2");
  // No end is given by the caller, so the request asks for one day from the start: 86400 seconds.
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/play_back", "end_time"), std::to_string(start + 86400));
  // The play request carries an upload rate of 512, and the returned session must hold 0 instead.
  EXPECT_EQ(SessionOf(answer).nRate, 0) << "a playback asks for no rate";
}

TEST_F(ApigateGbStreams, ASpeedChangeClosesTheStreamItReplaces) {
  const int32_t start = 1700001200;
  const auto play = PlayRequestOf(start);
  // A playback is opened first so that the first speed change has a stream to replace.
  Run([&] { return Sdk_Get_Device_Token(play.data(), 2); }, SDKMSG_GET_DEVICE_TOKEN3);
  ASSERT_EQ(OpenStreams(), std::vector<std::string>{"playback@" + std::to_string(start)});
  // The rows depend on their order, since each one replaces the stream the row before it opened.
  // Rates 2, 3 and 4 go out as speeds 2, 4 and 8, doubling at each step, over the download path.
  // Rates 1 and 0 return to a normal playback without a speed.
  const struct {
    int32_t rate;
    const char* path;
    const char* speed;  // "" when no speed key goes out
    const char* open;
  } steps[] = {
      {3, "/gb28181/device/download", "4", "download"},
      {4, "/gb28181/device/download", "8", "download"},
      {2, "/gb28181/device/download", "2", "download"},
      {1, "/gb28181/device/play_back", "", "playback"},
      {0, "/gb28181/device/play_back", "", "playback"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.rate);
    // Clearing the journal limits the paths below to this step. The streams held open are not part
    // of it, so the earlier stream is still there to be closed.
    sim_->ClearJournal();
    const GB28181Session session = Session(start, step.rate);
    const auto notices = Run([&] { return Sdk_GB28181_Speed(&session); }, SDKMSG_GB28181_SPEED);
    const auto answer = OfId(notices, SDKMSG_GB28181_SPEED).back();
    EXPECT_EQ(answer.Result().nCode, 0);
    EXPECT_NE(SessionOf(answer).achUrl[0], '\0');
    const auto paths = GbPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), step.path);
    // Any number of closes may come first, but nothing else may, and the opening request must be
    // last. Writing i + 1 < size avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < paths.size(); ++i) EXPECT_EQ(paths[i], "/gb28181/device/close_video");
    EXPECT_EQ(SentValue(kDomain, step.path, "speed"), step.speed);
    EXPECT_EQ(SentValue(kDomain, step.path, "end_time"), std::to_string(start + 86400));
    // Comparing the whole list shows that exactly one stream is open, still at the original start
    // second, so a speed change leaves none behind.
    EXPECT_EQ(OpenStreams(), std::vector<std::string>{std::string(step.open) + "@" + std::to_string(start)})
        << "the stream it replaced was closed";
  }
}

TEST_F(ApigateGbStreams, TheChannelLimitRefusesAndAFailedCheckLetsTheStreamBeAsked) {
  // Run leaves a fresh manager behind, so the flag has to be set again before each of the three
  // plays.
  manager_->SetWidgetFlag(1);
  const auto play = PlayRequestOf(0);
  // The scripted answer says that the channel is not opened, with its ids and flag given as texts.
  // The play then ends with code 120, and no play request reaches the GB28181 host.
  sim_->Script(cloudsim::RouteKey{kStandard, "POST", "/device/channel/batch_check"},
               cloudsim::Answer::Envelope(0, "ok", R"({"items":[{"device_auto_id":"7005","channel_id":"1","is_opened":"0"}]})"),
               1);
  auto notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 1); }, SDKMSG_GET_DEVICE_TOKEN3);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back().Result().nCode, 120);
  EXPECT_TRUE(Sent(kDomain, "/gb28181/device/play_video").empty());
  EXPECT_NE(SentValue(kStandard, "/device/channel/batch_check", "devices").find(R"("type":"master")"), std::string::npos);

  manager_->SetWidgetFlag(1);
  // The check now fails on the connection. Only a clear refusal stops a play, so this one goes on
  // and succeeds.
  sim_->InjectFault(cloudsim::RouteKey{kStandard, "POST", "/device/channel/batch_check"}, cloudsim::Fault::Close());
  notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 1); }, SDKMSG_GET_DEVICE_TOKEN3);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back().Result().nCode, 0) << "an unmade check refuses nothing";
  EXPECT_EQ(Sent(kDomain, "/gb28181/device/play_video").size(), 1u);

  manager_->SetWidgetFlag(1);
  // Earlier checks are still in the journal, so the test compares the count before and after
  // instead of expecting zero.
  const size_t checks = Sent(kStandard, "/device/channel/batch_check").size();
  notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 2); }, SDKMSG_GET_DEVICE_TOKEN3);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back().Result().nCode, 0);
  EXPECT_EQ(Sent(kStandard, "/device/channel/batch_check").size(), checks) << "a seek is not checked";
}

TEST_F(ApigateGbStreams, PanTiltZoomNamesTheHolderAndAnUnknownTypeFails) {
  SdkChannelInfo channel{};
  channel.nDeviceAutoId = kGbDeviceAutoId;
  channel.nChannelId = 1;
  // For a control request the upload rate carries the movement speed, and this 3 goes out as
  // speed.
  channel.nUploadRate = 3;
  channel.nDeviceTypeId = kGb28181DeviceTypeId;
  std::snprintf(channel.achDeviceId, sizeof(channel.achDeviceId), "%s", kGbDevice);
  // Directions send their type unchanged, while types 5 and 6 become zoom 0 and 1. Type 7 stops
  // the movement and sends no speed, so SentValue gives an empty text for it.
  const struct {
    int type;
    const char* path;
    const char* key;
    const char* value;
  } controls[] = {
      {1, "/gb28181/direction/ctl", "direction", "1"}, {4, "/gb28181/direction/ctl", "direction", "4"},
      {5, "/gb28181/zoom/ctl", "zoom", "0"},           {6, "/gb28181/zoom/ctl", "zoom", "1"},
      {7, "/gb28181/ptz/stop", "channel_id", "1"},
  };
  for (const auto& control : controls) {
    SCOPED_TRACE(control.type);
    const auto notices = Run([&] { return Sdk_Player_Control(control.type, &channel); }, SDKMSG_PLAYER_CONTROL);
    const auto answer = OfId(notices, SDKMSG_PLAYER_CONTROL).back();
    EXPECT_EQ(answer.Result().nCode, 0);
    const auto info = Record<SdkPlayerControlInfo>(answer.extra);
    // The record names the signed-in user as the one moving the camera, taken from the manager
    // because the channel has no user in it.
    EXPECT_EQ(info.nUserId, kOwnerUserId);
    EXPECT_EQ(info.nControl, control.type);
    EXPECT_EQ(SentValue(kDomain, control.path, control.key), control.value);
    EXPECT_EQ(SentValue(kDomain, control.path, "sn"), kGbDevice);
    EXPECT_EQ(SentValue(kDomain, control.path, "speed"), control.type == 7 ? "" : "3");
  }
  // The number of requests is noted first, to show that type 9 is refused without asking the
  // service. Its extra is just the type as a bare integer and not the control record of the cases
  // above.
  const size_t before = SentTo(kDomain).size();
  const auto notices = Run([&] { return Sdk_Player_Control(9, &channel); }, SDKMSG_PLAYER_CONTROL);
  const auto answer = OfId(notices, SDKMSG_PLAYER_CONTROL).back();
  EXPECT_EQ(answer.Result().nCode, 1);
  EXPECT_EQ(Record<int32_t>(answer.extra), 9);
  EXPECT_EQ(SentTo(kDomain).size(), before);
}

TEST_F(ApigateGbStreams, AnAnswerWithoutAUsableAddressIsNoStream) {
  const auto play = PlayRequestOf(0);
  // Each row spoils one part of a successful answer: an empty stream address, a host holding a
  // path and a query mark, and port 0. Host and port build the keep-alive address, so a stream
  // without usable ones is not reported as open.
  const struct {
    const char* data;
    int code;
  } answers[] = {
      {R"({"url":"","http_ip":"127.0.0.1","http_port":80,"did":"x"})", 3},
      {R"({"url":"http://m/x.ts","http_ip":"127.0.0.1/evil?","http_port":80,"did":"x"})", 3},
      {R"({"url":"http://m/x.ts","http_ip":"127.0.0.1","http_port":0,"did":"x"})", 3},
  };
  for (const auto& scripted : answers) {
    SCOPED_TRACE(scripted.data);
    // Clearing first makes sure that this row's answer is the one served, not one left from the
    // row before.
    sim_->ClearScripts();
    Script(kDomain, "GET", "/gb28181/device/play_video", 0, scripted.data);
    const auto notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 1); }, SDKMSG_GET_DEVICE_TOKEN3);
    EXPECT_EQ(OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back().Result().nCode, scripted.code);
  }
  sim_->ClearScripts();
  Script(kDomain, "GET", "/gb28181/device/play_video", 0,
         R"({"url":"http://m/x.ts","http_ip":"127.0.0.1","http_port":81,"did":"a/../b&c"})");
  auto notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 1); }, SDKMSG_GET_DEVICE_TOKEN3);
  // The did value is percent-encoded into the keep-alive address: / becomes %2F and & becomes %26,
  // while the dots stay. It therefore remains a single sn value and cannot add a key or change the
  // path.
  EXPECT_STREQ(SessionOf(OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back()).achKeepAliveUrl,
               "127.0.0.1:81/media_keep_alive?sn=a%2F..%2Fb%26c");
  sim_->ClearScripts();
  Script(kDomain, "GET", "/gb28181/device/play_video", 40001, "{}");
  notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 1); }, SDKMSG_GET_DEVICE_TOKEN3);
  EXPECT_EQ(OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back().Result().nCode, 40001) << "the service's code, unmapped";
  // A dropped connection brings no code from the service, so the result uses the library's own
  // code 1, unlike the 40001 above.
  sim_->InjectFault(cloudsim::RouteKey{kDomain, "GET", "/gb28181/device/play_video"}, cloudsim::Fault::Close());
  notices = Run([&] { return Sdk_Get_Device_Token(play.data(), 1); }, SDKMSG_GET_DEVICE_TOKEN3);
  const auto failed = OfId(notices, SDKMSG_GET_DEVICE_TOKEN3).back();
  EXPECT_EQ(failed.Result().nCode, 1);
  EXPECT_STREQ(SessionOf(failed).achSn, kGbDevice) << "the record comes back with the failure";
}

}  // namespace
