// Injected faults: each one-shot fault hits one connection once, so the
// reconnect that follows finds a healthy server.
#include <gtest/gtest.h>

#include <algorithm>

#include "stream_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace streamtest {
namespace {

using cloudsim::stream::StreamFault;
using cloudsim::stream::StreamServerConfig;
using cloudsim::stream::StreamSwitches;

// Sets the fault before a client connects, so the first login meets it. The count covers audio and
// pictures alike: with 3, three frames go out before the fault hits. Tests that must read on
// beyond the clip's end ask for `loop`.
std::unique_ptr<cloudsim::stream::StreamServer> ServerWithFault(StreamFault fault, size_t atFrame, bool loop = false) {
  StreamServerConfig config = BaseConfig();
  config.loop = loop;
  auto server = StartServer(config);
  StreamSwitches switches;
  switches.fault = fault;
  switches.faultAtFrame = atFrame;
  server->SetSwitches(switches);
  return server;
}

// Logs in with the default options, which bring media. A failed check is reported but the peer is
// still returned.
std::unique_ptr<StreamPeer> LiveLogin(const cloudsim::stream::StreamServer& server) {
  auto peer = KeyedPeer(server);
  qznet::ClientLoginResponse answer;
  EXPECT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer));
  EXPECT_EQ(answer.result.code, 0);
  return peer;
}

// The notice must come after exactly three frames, and the fault must then have cleared itself
// from the switches.
TEST(CloudsimStreamFaultTest, OfflineNoticeAfterThreeFrames) {
  auto server = ServerWithFault(StreamFault::kOfflineNotice, 3);
  auto peer = LiveLogin(*server);
  Bytes message;
  // The frames that arrive ahead of the notice are kept by the peer, which is why they can still
  // be fetched after it.
  ASSERT_TRUE(peer->NextOf(qznet::CID_ClientOfflineNotify, &message));
  EXPECT_EQ(peer->Frames(3, 100).size(), 3u) << "three whole frames came before the notice";
  qznet::ClientOfflineNotify notice;
  EXPECT_TRUE(Decode(message, &notice));
  EXPECT_EQ(server->Switches().fault, StreamFault::kNone) << "the fault is spent";
}

// The server goes quiet but keeps the connection open, so the client sees neither data nor a
// hang-up.
TEST(CloudsimStreamFaultTest, SilenceStopsEverythingOnThatConnection) {
  auto server = ServerWithFault(StreamFault::kSilence, 3);
  auto peer = LiveLogin(*server);
  // Asks for more frames than will come, so the call runs into its 500 ms limit and returns the
  // three that did.
  EXPECT_EQ(peer->Frames(50, 500).size(), 3u);
  EXPECT_TRUE(peer->SendRecord(qznet::C2SStatusReport{}));
  Bytes message;
  EXPECT_FALSE(peer->Next(&message, 300)) << "not even a status answer";
  EXPECT_FALSE(peer->ClosedByServer(0));
}

// The silences of one track: the other track and the answers go on.
TEST(CloudsimStreamFaultTest, ATrackFallsSilentAndTheOtherTrackAndTheAnswersGoOn) {
  const struct {
    StreamFault fault;
    bool silentAudio;
  } cases[] = {{StreamFault::kVideoSilence, false}, {StreamFault::kAudioSilence, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.silentAudio ? "audio silence" : "video silence");
    // Looped, because 60 frames of one track alone must follow the fault.
    auto server = ServerWithFault(c.fault, 3, true);
    auto peer = LiveLogin(*server);
    const std::vector<PeerFrame> before = peer->Frames(3, 2000);
    ASSERT_EQ(before.size(), 3u);
    const std::vector<PeerFrame> after = peer->Frames(60, 2000);
    ASSERT_EQ(after.size(), 60u) << "the other track goes on";
    // With silent audio every frame must be a picture, and with silent video every frame must be
    // audio.
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [&](const PeerFrame& f) { return f.audio != c.silentAudio; }));
    EXPECT_TRUE(peer->SendRecord(qznet::C2SStatusReport{}));
    Bytes answer;
    EXPECT_TRUE(peer->NextOf(qznet::CID_C2SStatusReportRes, &answer, 2000)) << "a status report is answered";
  }
}

// A stalled server reads nothing more (a silent one still reads and
// records what the client sends) and sends nothing.
TEST(CloudsimStreamFaultTest, AStalledServerNeitherReadsNorSends) {
  auto server = ServerWithFault(StreamFault::kStall, 3);
  auto peer = LiveLogin(*server);
  EXPECT_EQ(peer->Frames(50, 500).size(), 3u);
  // Taken before the report is sent, to show below that the number does not move.
  const size_t reports = server->StatusReports();
  EXPECT_TRUE(peer->SendRecord(qznet::C2SStatusReport{}));
  Bytes message;
  EXPECT_FALSE(peer->Next(&message, 300));
  EXPECT_EQ(server->StatusReports(), reports) << "the report was not read";
  EXPECT_FALSE(peer->ClosedByServer(0));
  // Closing the client's end is what lets the stalled connection finish; until then the server
  // keeps it open.
  peer.reset();
  EXPECT_TRUE(vextest::WaitUntil([&] { return server->OpenConnections() == 0; })) << "the client's hang-up ends it";
}

// A message cut in the middle: its first half arrives, then nothing.
TEST(CloudsimStreamFaultTest, AMessageCutInTheMiddleLeavesItsFirstHalfAndThenSilence) {
  auto server = ServerWithFault(StreamFault::kCutMessage, 3);
  auto peer = LiveLogin(*server);
  EXPECT_EQ(peer->Frames(50, 500).size(), 3u);
  Bytes message;
  // No further message is handed out, as the cut one never becomes complete.
  EXPECT_FALSE(peer->Next(&message, 300));
  size_t read = 0;
  for (size_t size : peer->ReadSizes()) read += size;
  size_t whole = 0;
  for (uint16_t prefix : peer->Prefixes()) whole += prefix;
  EXPECT_GT(read, whole) << "part of a message came and waits for the rest";
  EXPECT_FALSE(peer->ClosedByServer(0));
}

// The same server serves both logins: the first gets three frames and a hang-up, the second the
// full 50, as the fault was used up.
TEST(CloudsimStreamFaultTest, DroppedConnectionThenAHealthyReconnect) {
  auto server = ServerWithFault(StreamFault::kDropConnection, 3);
  auto first = LiveLogin(*server);
  EXPECT_EQ(first->Frames(50, 2000).size(), 3u);
  EXPECT_TRUE(first->ClosedByServer());
  auto second = LiveLogin(*server);
  EXPECT_EQ(second->Frames(50).size(), 50u);
  EXPECT_EQ(server->Connections(), 2);
}

// Sends one prefix that is too small and one that is too large, each on a fresh server, and looks
// for it among the prefixes the peer has read.
TEST(CloudsimStreamFaultTest, BadLengthPrefixes) {
  for (const auto& [fault, prefix] : {std::pair{StreamFault::kBadLengthPrefix, 7}, std::pair{StreamFault::kOverLongPrefix, 20000}}) {
    auto server = ServerWithFault(fault, 2, true);
    auto peer = LiveLogin(*server);
    peer->Frames(2);
    Bytes message;
    // Reads at most 20 messages and stops as soon as the prefix has been seen. The result of Next
    // is ignored, since the recorded prefix is what matters and not whether a message came of it.
    for (int i = 0; i < 20 && std::count(peer->Prefixes().begin(), peer->Prefixes().end(), prefix) == 0; ++i) {
      peer->Next(&message, 1000);
    }
    EXPECT_EQ(std::count(peer->Prefixes().begin(), peer->Prefixes().end(), prefix), 1) << prefix;
  }
}

// One frame description cannot be decoded, yet the connection and the other messages go on.
TEST(CloudsimStreamFaultTest, ABadBodyCostsOnlyThatMessage) {
  auto server = ServerWithFault(StreamFault::kBadBody, 2);
  auto peer = LiveLogin(*server);
  size_t undecodable = 0, described = 0;
  Bytes message;
  // Ends when no message has come for 500 ms, by which time the clip, played once, is through.
  while (peer->Next(&message, 500)) {
    if (CommandOf(message) != qznet::CID_S2CFrameInfoNofity) continue;
    // Each description adds to one of the two counts. They end at 50 and 1, so the bad message
    // comes on top of the clip's own descriptions and replaces none.
    qznet::S2CFrameInfoNofity info;
    (Decode(message, &info) ? described : undecodable) += 1;
  }
  EXPECT_EQ(undecodable, 1u);
  EXPECT_EQ(described, 50u) << "every frame still has its description";
  EXPECT_FALSE(peer->ClosedByServer(0));
}

// Five announced pictures come first, numbered 1 to 5, and the clip's own first picture follows as
// number 6.
TEST(CloudsimStreamFaultTest, ANoticeFloodAnnouncesEverNewFramesAndTheClipNumbersOn) {
  auto server = StartServer(BaseConfig());
  StreamSwitches switches;
  switches.fault = StreamFault::kNoticeFlood;
  switches.floodNotices = 5;
  server->SetSwitches(switches);
  auto peer = LiveLogin(*server);
  std::vector<qznet::S2CFrameInfoNofity> pictures;
  Bytes message;
  // One more than the flood is read, so that the last entry is a picture of the clip.
  while (pictures.size() < switches.floodNotices + 1 && peer->NextOf(qznet::CID_S2CFrameInfoNofity, &message)) {
    qznet::S2CFrameInfoNofity info;
    ASSERT_TRUE(Decode(message, &info));
    // Audio descriptions are passed over, so that the indexes below count pictures only.
    if ((info.options & qznet::kFrameAudio) == 0) pictures.push_back(info);
  }
  ASSERT_EQ(pictures.size(), switches.floodNotices + 1);
  for (uint32_t i = 0; i < switches.floodNotices; ++i) {
    EXPECT_EQ(pictures[i].avSequence, i + 1);
    EXPECT_EQ(pictures[i].frameSize, switches.floodFrameBytes);
    EXPECT_NE(pictures[i].options & qznet::kFrameKey, 0u);
    EXPECT_TRUE(pictures[i].data.empty()) << "a description alone";
  }
  EXPECT_EQ(pictures.back().avSequence, switches.floodNotices + 1) << "the clip numbers on";
  // The smaller size tells the clip's picture from the announced ones, which all give
  // floodFrameBytes.
  EXPECT_LT(pictures.back().frameSize, switches.floodFrameBytes);
}

// With the frame number at 0 the fault must not wait for a frame to be sent.
TEST(CloudsimStreamFaultTest, AFaultAtFrameZeroHitsTheNextLogin) {
  auto server = ServerWithFault(StreamFault::kOfflineNotice, 0);
  auto peer = KeyedPeer(*server);
  qznet::ClientLoginResponse answer;
  // The option 0x08 asks for no media, so the login alone sets the fault off.
  ASSERT_TRUE(peer->Login(kDeviceId, 1, kToken, &answer, 0x08));
  Bytes message;
  EXPECT_TRUE(peer->NextOf(qznet::CID_ClientOfflineNotify, &message));
}

// Counts the frames that are not audio, to compare with the server's counts, which cover pictures
// only.
size_t Pictures(const std::vector<PeerFrame>& frames) {
  return static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [](const PeerFrame& f) { return !f.audio; }));
}

// A fault that names a connection hits that one only, though another one
// logged in before it, and the server's sessions tell how many pictures
// it had been sent when it was hit: all its client is ever given.
TEST(CloudsimStreamFaultTest, AFaultNamingAConnectionHitsOnlyThatOneAndItsSessionCountsWhatItWasSent) {
  StreamServerConfig config = BaseConfig();
  config.loop = true;
  auto server = StartServer(config);
  auto first = LiveLogin(*server);
  auto second = LiveLogin(*server);
  // Kept to the end, because the server's count covers every picture since the login, including
  // these.
  std::vector<PeerFrame> secondFrames = second->Frames(5);
  ASSERT_EQ(secondFrames.size(), 5u);
  ASSERT_EQ(first->Frames(5).size(), 5u);
  const std::vector<cloudsim::stream::SessionRecord> sessions = server->Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_TRUE(sessions[0].live && sessions[1].live);
  EXPECT_EQ(sessions[0].serial, TestChannel().serial);
  // Empty until a fault hits the session; from then on it holds the number of pictures sent up to
  // that moment.
  EXPECT_FALSE(sessions[1].picturesAtFault);

  StreamSwitches switches;
  switches.fault = StreamFault::kSilence;
  // Takes the connection's identity from its session record, so that the fault passes over the
  // first login.
  switches.faultConnection = sessions[1].connection;
  server->SetSwitches(switches);
  ASSERT_TRUE(vextest::WaitUntil([&] { return server->Switches().fault == StreamFault::kNone; })) << "the fault is spent";
  EXPECT_EQ(first->Frames(100).size(), 100u) << "the connection before it plays on";
  const std::vector<cloudsim::stream::SessionRecord> after = server->Sessions();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_FALSE(after[0].picturesAtFault);
  ASSERT_TRUE(after[1].picturesAtFault);
  EXPECT_GT(after[0].picturesSent, sessions[0].picturesSent);

  // The number is far beyond what can come: the call drains what is still under way and ends after
  // a second of quiet.
  const std::vector<PeerFrame> rest = second->Frames(100000, 1000);
  secondFrames.insert(secondFrames.end(), rest.begin(), rest.end());
  EXPECT_EQ(Pictures(secondFrames), *after[1].picturesAtFault) << "every picture it was sent came, and no more";
  // Asked again after the drain, the running count still equals the one at the fault, so nothing
  // was sent in between.
  EXPECT_EQ(server->Sessions()[1].picturesSent, *after[1].picturesAtFault);
}

// Messages are written in parts, and the peer must still put all 50 frames together in full.
TEST(CloudsimStreamFaultTest, PartialWritesStillCarryEveryFrameWhole) {
  StreamServerConfig config = BaseConfig();
  auto server = StartServer(config);
  StreamSwitches switches;
  switches.partialWrites = true;
  server->SetSwitches(switches);
  auto peer = LiveLogin(*server);
  const std::vector<PeerFrame> frames = peer->Frames(50);
  ASSERT_EQ(frames.size(), 50u);
  for (const PeerFrame& frame : frames) EXPECT_EQ(frame.filled, frame.bytes.size());
  // If each message came in a single read there would be no more reads than prefixes.
  EXPECT_GT(peer->ReadSizes().size(), peer->Prefixes().size()) << "messages arrived in parts";
}

// The pieces arrive last one first and no description is sent, so the key mark and the timestamp
// can come only from the pieces themselves, and their place in the frame cannot come from their
// order.
TEST(CloudsimStreamFaultTest, PiecesWithoutDescriptionsAndInReverse) {
  auto server = StartServer(BaseConfig());
  StreamSwitches switches;
  switches.piecesWithoutInfo = true;
  switches.piecesInReverse = true;
  server->SetSwitches(switches);
  auto peer = LiveLogin(*server);
  const std::vector<PeerFrame> frames = peer->Frames(50);
  ASSERT_EQ(frames.size(), 50u);
  EXPECT_TRUE(frames[0].key);
  EXPECT_EQ(frames[0].pieces, 3u);
  EXPECT_EQ(frames[0].timestamp, 1000u);
}

// The faults of a stream's way, on a looping clip whose key pictures travel
// unpadded (so every picture is the clip's own): the pictures after a fault
// hit at the tenth frame, audio left out.
StreamServerConfig WayConfig() {
  StreamServerConfig config = BaseConfig();
  config.loop = true;
  config.keyFramePadBytes = 0;
  return config;
}

// Collects pictures from the login on, so the few sent before the tenth frame lead the list. If
// the stream runs dry for two seconds the check below fails and a shorter list is returned, which
// callers must allow for before they index into it.
std::vector<PeerFrame> PicturesAfter(StreamFault fault, size_t count, const StreamServerConfig& config) {
  auto server = StartServer(config);
  StreamSwitches switches;
  switches.fault = fault;
  switches.faultAtFrame = 10;
  server->SetSwitches(switches);
  auto peer = LiveLogin(*server);
  std::vector<PeerFrame> pictures;
  while (pictures.size() < count) {
    // Frames are taken one at a time, so audio can be dropped without counting towards `count`.
    const std::vector<PeerFrame> frames = peer->Frames(1, 2000);
    if (frames.empty()) break;
    if (!frames[0].audio) pictures.push_back(frames[0]);
  }
  EXPECT_EQ(pictures.size(), count);
  return pictures;
}

// The clip's pictures in order.
std::vector<Bytes> ClipPictures(const cloudsim::stream::StreamMedia& media) {
  std::vector<Bytes> pictures;
  for (const auto& frame : media.frames)
    if (!frame.audio) pictures.push_back(frame.bytes);
  return pictures;
}

TEST(CloudsimStreamFaultTest, TruncatedFramesCarryTheFirstHalfOfTheNextPictures) {
  const StreamServerConfig config = WayConfig();
  const std::vector<Bytes> clip = ClipPictures(config.media);
  size_t cut = 0;
  size_t firstCut = 0;
  for (const PeerFrame& picture : PicturesAfter(StreamFault::kTruncatedFrames, 80, config)) {
    ASSERT_EQ(picture.filled, picture.bytes.size()) << "every frame arrives whole";
    // Picture numbers start at 1 and run on when the clip loops. In a clip of 25 pictures, number
    // 27 gives 26 % 25 = 1, the second picture.
    const Bytes& whole = clip[(picture.avSequence - 1) % clip.size()];
    if (picture.bytes == whole) continue;
    // The half is rounded down: of 101 bytes the first 50 are sent.
    ASSERT_EQ(picture.bytes, Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)))
        << picture.avSequence;
    // After this line `cut` already includes the current picture. If the first cut one is number
    // 7, the third has `cut` at 3 and must be number 7 + 3 - 1 = 9.
    if (cut++ == 0) firstCut = picture.avSequence;
    EXPECT_EQ(picture.avSequence, firstCut + cut - 1) << "one run of cut pictures";
  }
  EXPECT_EQ(cut, cloudsim::stream::kFaultPictures);
}

// The numbers and the clock run on while pictures are lost, so the gap shows in both by the same
// number of steps.
TEST(CloudsimStreamFaultTest, LostFramesLeaveOneGapOfTheirNumbersAndTheirTime) {
  const std::vector<PeerFrame> pictures = PicturesAfter(StreamFault::kLostFrames, 60, WayConfig());
  size_t gaps = 0;
  for (size_t i = 1; i < pictures.size(); ++i) {
    const uint32_t step = pictures[i].avSequence - pictures[i - 1].avSequence;
    if (step == 1) continue;
    ++gaps;
    // The step spans the lost pictures plus the one that follows: losing three, say, would go from
    // number 5 to 9, a step of 4.
    EXPECT_EQ(step, cloudsim::stream::kFaultPictures + 1);
    EXPECT_EQ(pictures[i].timestamp - pictures[i - 1].timestamp, step * cloudsim::stream::kFrameIntervalMs);
  }
  EXPECT_EQ(gaps, 1u);
}

// Compares neighbours only, so a lasting shift shows up as a single odd step.
TEST(CloudsimStreamFaultTest, ATimestampJumpMovesEveryLaterFrameAnHourOn) {
  const std::vector<PeerFrame> pictures = PicturesAfter(StreamFault::kTimestampJump, 40, WayConfig());
  size_t jumps = 0;
  for (size_t i = 1; i < pictures.size(); ++i) {
    const uint32_t step = pictures[i].timestamp - pictures[i - 1].timestamp;
    EXPECT_EQ(pictures[i].avSequence, pictures[i - 1].avSequence + 1) << "no picture is lost";
    if (step == cloudsim::stream::kFrameIntervalMs) continue;
    ++jumps;
    EXPECT_EQ(step, cloudsim::stream::kFrameIntervalMs + cloudsim::stream::kTimestampJumpMs);
  }
  // A clock that fell back to its old course would give a second odd step and be counted as well.
  EXPECT_EQ(jumps, 1u) << "one jump, and the stream runs on from there";
}

TEST(CloudsimStreamFaultTest, AFrozenClockGivesEveryLaterFrameTheSameTimestamp) {
  const std::vector<PeerFrame> pictures = PicturesAfter(StreamFault::kFrozenClock, 40, WayConfig());
  ASSERT_EQ(pictures.size(), 40u);
  // The last picture comes well after the fault, so its timestamp is the one the clock stopped at.
  const uint32_t frozen = pictures.back().timestamp;
  size_t still = 0;
  for (size_t i = 1; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].avSequence, pictures[i - 1].avSequence + 1) << "no picture is lost";
    still += pictures[i].timestamp == frozen;
  }
  // The fault counts frames of both tracks, so about ten pictures at most come before it. That
  // leaves some 30 of the 40, and 25 allows a margin.
  EXPECT_GE(still, 25u) << "the pictures after the fault share one timestamp";
  EXPECT_LT(pictures.front().timestamp, frozen) << "the clock ran before";
}

// Sorts each picture by which media its bytes belong to and writes down the order of the changes.
TEST(CloudsimStreamFaultTest, AResolutionChangePlaysTheSwitchedMediaFromAKeyPictureForAWhileThenItsOwnAgain) {
  StreamServerConfig config = WayConfig();
  // The switched scene, told apart by a filler byte on every picture.
  config.switchedMedia = config.media;
  for (auto& frame : config.switchedMedia.frames)
    if (!frame.audio) frame.bytes.push_back(0xAB);
  const std::vector<Bytes> own = ClipPictures(config.media);
  const std::vector<Bytes> switched = ClipPictures(config.switchedMedia);
  const std::vector<PeerFrame> pictures =
      PicturesAfter(StreamFault::kResolutionChange, cloudsim::stream::kSwitchedPictures + 40, config);
  std::string runs;  // 'o' own, 's' switched picture, in order
  for (size_t i = 0; i < pictures.size(); ++i) {
    const PeerFrame& picture = pictures[i];
    const bool isOwn = std::find(own.begin(), own.end(), picture.bytes) != own.end();
    const bool isSwitched = std::find(switched.begin(), switched.end(), picture.bytes) != switched.end();
    // Exactly one may hold: a picture found in both media, or in neither, could not be told apart.
    ASSERT_NE(isOwn, isSwitched) << i;
    const char kind = isOwn ? 'o' : 's';
    // A letter is added only when the kind changes, so a long run of one kind leaves one letter.
    // The very first picture counts as a change too and must be a key picture.
    if (runs.empty() || runs.back() != kind) {
      EXPECT_TRUE(picture.key) << "each change starts at a key picture: " << i;
      if (i > 0) {
        // The timestamps go on by one normal step across the switch; the clock does not start
        // again with the new media.
        EXPECT_EQ(picture.timestamp, pictures[i - 1].timestamp + cloudsim::stream::kFrameIntervalMs);
      }
      runs += kind;
    }
  }
  // Own, switched and own again: the media changes once and changes back once.
  EXPECT_EQ(runs, "oso");
  const size_t switchedCount = static_cast<size_t>(std::count_if(pictures.begin(), pictures.end(), [&](const PeerFrame& p) {
    return std::find(switched.begin(), switched.end(), p.bytes) != switched.end();
  }));
  EXPECT_EQ(switchedCount, cloudsim::stream::kSwitchedPictures);
}

}  // namespace
}  // namespace streamtest
