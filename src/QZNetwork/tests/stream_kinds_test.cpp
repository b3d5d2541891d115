// The playback, record-list, control and direct-live kinds against the
// scripted loopback peer on the manual clock.
#include <gtest/gtest.h>

#include "JWNet/session/stream_control_session.h"
#include "JWNet/session/stream_direct_live_session.h"
#include "JWNet/session/stream_playback_session.h"
#include "codec/msg_header.h"
#include "session_fixture.h"
#include "stream_wire.h"

namespace qznet::testing {
namespace {

constexpr uint32_t kKindsStart = 1700000000;

bool Running(CStreamSessionBase* session) { return session->CurrentState() == CStreamSessionBase::kRunning; }

// Keeps the order in which the peer lists its messages, so tests can index the first, second and
// later message of one command.
std::vector<ScriptedStreamPeer::Message> OfCommand(ScriptedStreamPeer& peer, uint32_t command) {
  std::vector<ScriptedStreamPeer::Message> out;
  for (auto& message : peer.Received()) {
    if (message.command == command) out.push_back(message);
  }
  return out;
}

// C2STSDataQuery: header, mask, options, id (4 bytes), channel, link word,
// then the start time.
uint32_t QueriedStart(const ScriptedStreamPeer::Message& message) { return wire::U32At(message.bytes, 14 + 4 + 3); }

class QZNetStreamPlayback : public SessionTest {
 protected:
  // The session is handed over to Start, and the test keeps a plain pointer that it must not
  // delete.
  CStreamPuPlaybackSession* StartPlayback(bool recordListOnly) {
    return Start(std::make_unique<CStreamPuPlaybackSession>(recordListOnly), CStreamSessionBase::kPuPlayback,
                 peer_.Endpoint());
  }
};

TEST_F(QZNetStreamPlayback, ASeekSendsOneQueryPerNewStartTime) {
  CStreamPuPlaybackSession* session = StartPlayback(false);
  // A start time of 0 is refused and must not lead to a query, so the wait below expects a count
  // of exactly one.
  EXPECT_FALSE(session->Seek(0, false, 1));
  ASSERT_TRUE(session->Seek(kKindsStart, false, 1));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2STSDataQuery) == 1; }));
  const auto login = OfCommand(peer_, CID_ClientLoginRequest);
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(wire::OptionsOf(login[0].bytes), 0x01u) << "recorded video";
  auto queries = OfCommand(peer_, CID_C2STSDataQuery);
  EXPECT_EQ(QueriedStart(queries[0]), kKindsStart);
  // The mask tells which groups the query carries. Data source 1 adds the bit 0x04 and a last byte
  // with its number; with data source 0 the mask is 0x03.
  EXPECT_EQ(wire::MaskOf(queries[0].bytes), 0x07u);
  EXPECT_EQ(queries[0].bytes.back(), 1) << "data source 1";

  // A repeated time still reports success although nothing is sent, even with the second argument
  // now true.
  EXPECT_TRUE(session->Seek(kKindsStart, true, 1)) << "the same time again";
  ASSERT_TRUE(session->Seek(kKindsStart + 600, false, 0));
  // Waiting for at least two, then checking for exactly two, lets a query wrongly sent for the
  // repeated seek show up as a third.
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2STSDataQuery) >= 2; }));
  queries = OfCommand(peer_, CID_C2STSDataQuery);
  ASSERT_EQ(queries.size(), 2u) << "a seek to the same time sends nothing";
  EXPECT_EQ(QueriedStart(queries[1]), kKindsStart + 600);
  EXPECT_EQ(wire::MaskOf(queries[1].bytes), 0x03u) << "data source 0 sends no source group";
  // One millisecond past the minute in which a playback session needs its query; without the
  // queries above this would be a timeout.
  clock_->AdvanceMs(60001);
  EXPECT_FALSE(session->IsTimeout()) << "the start-time query went out";
}

// Video samples the session holds, drawn one by one: their timestamps.
std::vector<uint32_t> DrawVideo(CStreamPuPlaybackSession* session) {
  std::vector<uint32_t> timestamps;
  QZMediaSample sample{};
  while (session->GetSample(QZ_TRACK_VIDEO, &sample) == 0) {
    if (sample.data != nullptr) timestamps.push_back(sample.timestamp);
  }
  return timestamps;
}

// The -1 stays when GetTrackInfo writes no count, so a failed call passes neither as an empty
// queue nor as a filled one.
int32_t Queued(CStreamPuPlaybackSession* session, int32_t track) {
  int32_t queued = -1;
  session->GetTrackInfo(track, &queued);
  return queued;
}

// The peer keeps sending the old time's frames after the dragged query came
// in, as a server does with what it had sent before reading it; only what
// follows the answer is of the new time.
TEST_F(QZNetStreamPlayback, ADraggedSeekQueuesNothingOfTheOldTimeBeforeItsAnswer) {
  CStreamPuPlaybackSession* session = StartPlayback(false);
  ASSERT_TRUE(session->Seek(kKindsStart, false, 1));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2STSDataQuery) == 1; }));
  ASSERT_TRUE(peer_.Send(wire::RecordInfo(0x01, kKindsStart, kKindsStart + 600)));
  const std::vector<uint8_t> picture(500, 7);
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x02, 1, 1000, picture)));
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x00, 2, 1040, picture)));
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x01, 1, 1000, std::vector<uint8_t>(320, 9), 1, 2)));
  // Two pictures were sent but three entries are awaited, since the queue holds one more than the
  // pictures. The same extra entry shows in the reconnect test, where one picture gives two.
  ASSERT_TRUE(vextest::WaitUntil([&] { return Queued(session, QZ_TRACK_VIDEO) >= 3; }));
  // The sound was sent last, so it needs its own wait; otherwise it could arrive after the drag
  // and be mistaken for something the drag failed to remove.
  ASSERT_TRUE(vextest::WaitUntil([&] { return Queued(session, QZ_TRACK_AUDIO) >= 1; }));

  // The queues are checked right after this returns, without a wait: a dragged seek has to discard
  // the old samples within the call itself, before the peer has answered.
  ASSERT_TRUE(session->Seek(kKindsStart + 300, true, 1));
  EXPECT_EQ(Queued(session, QZ_TRACK_VIDEO), 0) << "the old time's video goes with the drag";
  EXPECT_EQ(Queued(session, QZ_TRACK_AUDIO), 0) << "and its sound";
  // The old frames below may go out just when the peer has the second query. Sent earlier, they
  // could be queued before the drag and prove nothing.
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2STSDataQuery) == 2; }));
  // Still the old time: a whole frame, and one left half-built.
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x00, 3, 1080, picture)));
  // The head announces 20000 bytes and the single piece brings 16384, so 3616 are missing. This
  // unfinished frame must not be completed by, or mixed into, the frames of the new time.
  ASSERT_TRUE(peer_.Send(wire::FrameHead(0x02, 4, 1120, 20000)));
  ASSERT_TRUE(peer_.Send(wire::FramePiece(0x02, 4, 0, std::vector<uint8_t>(16384, 7))));
  // This is the answer to the dragged query and the dividing line: frames before it are dropped,
  // frames after it are kept.
  ASSERT_TRUE(peer_.Send(wire::RecordInfo(0x01, kKindsStart, kKindsStart + 600)));
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x02, 5, 300000, picture)));
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x00, 6, 300040, picture)));
  std::vector<uint32_t> drawn;
  // The two new frames can arrive between polls, so each round adds what it drew. Old frames were
  // sent first and would come out ahead of them, which the exact comparison below would show.
  ASSERT_TRUE(vextest::WaitUntil([&] {
    const std::vector<uint32_t> more = DrawVideo(session);
    drawn.insert(drawn.end(), more.begin(), more.end());
    return drawn.size() >= 2;
  }));
  EXPECT_EQ(drawn, (std::vector<uint32_t>{300000, 300040})) << "only the new time, from its key frame";
  EXPECT_EQ(Queued(session, QZ_TRACK_VIDEO), 0);
}

TEST_F(QZNetStreamPlayback, AConnectionLostWhilePlayingAsksAgainFromWherePlaybackGotTo) {
  CStreamPuPlaybackSession* session = StartPlayback(false);
  ASSERT_TRUE(session->Seek(kKindsStart, false, 2));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2STSDataQuery) == 1; }));
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x02, 1, 100, std::vector<uint8_t>(500, 7))));
  int32_t queued = 0;
  // One picture makes two entries. Waiting for it before the clock moves makes sure there is
  // queued video when the connection drops.
  ASSERT_TRUE(vextest::WaitUntil([&] { return session->GetTrackInfo(QZ_TRACK_VIDEO, &queued) == 0 && queued == 2; }));
  clock_->AdvanceMs(42000);
  peer_.DropConnection();
  // The worker has to be asleep in its reconnect pause before the clock moves, or the 500 ms would
  // pass before the pause began and never wake it.
  ASSERT_TRUE(AdvanceWhenAsleep(500));
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Accepted() == 2 && Running(session); }));
  // The session is connected and running again but holds its query back while undrawn video
  // remains, so the player sees the old pictures out first.
  EXPECT_EQ(peer_.Count(CID_C2STSDataQuery), 1u) << "queued video must be drawn first";
  // The player draws what was queued.
  QZMediaSample sample{};
  ASSERT_TRUE(vextest::WaitUntil([&] {
    // The empty body is intended: each call takes one sample out of the queue, and the loop ends
    // when there is none to give.
    while (session->GetSample(QZ_TRACK_VIDEO, &sample) == 0) {
    }
    return session->GetTrackInfo(QZ_TRACK_VIDEO, &queued) == 0 && queued <= 1;
  }));
  // Drawing may leave one entry behind, which the wait above allows for. The second query is
  // expected once this flush is done.
  session->FlushTrack(QZ_TRACK_VIDEO);
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2STSDataQuery) == 2; }));
  const auto queries = OfCommand(peer_, CID_C2STSDataQuery);
  // 42000 ms of playing plus the 500 ms pause make 42500 ms; whole-second division gives 42, so
  // playback resumes slightly early and skips nothing.
  EXPECT_EQ(QueriedStart(queries[1]), kKindsStart + 42) << "42.5 seconds after the query, in whole seconds";
}

TEST_F(QZNetStreamPlayback, WithoutAQueryWithinAMinuteItTimesOut) {
  CStreamPuPlaybackSession* session = StartPlayback(false);
  // The clock stands still until the test moves it, so the login costs no time and the limit can
  // be tested to the millisecond: 60000 is still allowed, 60001 is not.
  ASSERT_TRUE(vextest::WaitUntil([&] { return Running(session); }));
  clock_->AdvanceMs(60000);
  EXPECT_FALSE(session->IsTimeout());
  clock_->AdvanceMs(1);
  EXPECT_TRUE(session->IsTimeout());
}

TEST_F(QZNetStreamPlayback, TheRecordListReportsEachAnswerAndThenTheEnd) {
  CStreamPuPlaybackSession* session = StartPlayback(true);
  // One request becomes two queries, one for each data source; their last bytes, 1 and 2, tell
  // them apart.
  ASSERT_EQ(session->PushPuHistoryQuery(kKindsStart, kKindsStart + 3600), 1);
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SNVRHistoryListQuery) == 2; }));
  EXPECT_EQ(wire::OptionsOf(OfCommand(peer_, CID_ClientLoginRequest)[0].bytes), 0x05u)
      << "recorded video, record list only";
  const auto queries = OfCommand(peer_, CID_C2SNVRHistoryListQuery);
  EXPECT_EQ(queries[0].bytes.back(), 1);
  EXPECT_EQ(queries[1].bytes.back(), 2);
  // The answers come in the opposite order to the queries. Lists are reported as they arrive, so
  // source 2 is first with 18, then source 1 with 17, and the closing report with 32 follows when
  // both are in.
  ASSERT_TRUE(peer_.Send(wire::HistoryAnswer(2, 0, {{kKindsStart, kKindsStart + 60}})));
  ASSERT_TRUE(peer_.Send(wire::HistoryAnswer(1, 0, {{kKindsStart + 100, kKindsStart + 200}, {kKindsStart + 300, kKindsStart + 400}})));
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Lists().size() == 3; }));
  const auto lists = recorder_.Lists();
  EXPECT_EQ(lists[0].flags, 18);
  EXPECT_EQ(lists[0].pairs, (std::vector<uint32_t>{kKindsStart, kKindsStart + 60}));
  EXPECT_EQ(lists[1].flags, 17);
  // Two recorded ranges arrive flat, as start, end, start, end, which makes four values.
  EXPECT_EQ(lists[1].pairs.size(), 4u);
  EXPECT_EQ(lists[2].flags, 32);
  clock_->AdvanceMs(600001);
  EXPECT_FALSE(session->IsTimeout()) << "a record-list session stays while its connection does";
}

TEST_F(QZNetStreamPlayback, MissingRecordListAnswersAreReportedOnceAfterThreeSeconds) {
  CStreamPuPlaybackSession* session = StartPlayback(true);
  session->PushPuHistoryQuery(kKindsStart, kKindsStart + 3600);
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SNVRHistoryListQuery) == 2; }));
  // Just past the three seconds the session waits for answers. Both sources are missing, so both
  // get an empty list.
  clock_->AdvanceMs(3001);
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Lists().size() == 2; }));
  const auto lists = recorder_.Lists();
  EXPECT_EQ(lists[0].flags, 18);
  // 49 is 17 plus 32, the values the test above gets for source 1's list and for the end: here the
  // last missing list and the end share one report, which is why there are two reports and not
  // three.
  EXPECT_EQ(lists[1].flags, 49);
  EXPECT_TRUE(lists[0].pairs.empty() && lists[1].pairs.empty());
  ASSERT_TRUE(peer_.Send(wire::HistoryAnswer(1, 0, {{kKindsStart, kKindsStart + 5}})));
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Lists().size() == 3; }))
      << "a late answer still reports its own list";
  EXPECT_EQ(recorder_.Lists()[2].flags, 17);
}

class QZNetStreamControl : public SessionTest {};

TEST_F(QZNetStreamControl, LogsInForControlAndCutsTalkAudioIntoMessages) {
  auto* session =
      Start(std::make_unique<CStreamControlSession>(), CStreamSessionBase::kControl, peer_.Endpoint());
  std::vector<uint8_t> audio(300000);
  // Neighbouring bytes differ by 11, so a lost, doubled or shifted byte breaks the comparison with
  // the rebuilt audio.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i * 11);
  ASSERT_EQ(session->PushAudioData(audio.data(), static_cast<uint32_t>(audio.size())), 1);
  // The 300000 bytes are cut into pieces of 131072, 131072 and 37856, and each piece into messages
  // of at most 16384. That gives 8 + 8 + 3 = 19 messages.
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SUserDataNotify) == 19; }));
  EXPECT_EQ(wire::OptionsOf(OfCommand(peer_, CID_ClientLoginRequest)[0].bytes), 0x08u);
  // Group 0x01 after "alice": id (4), channel, link word, sequence at 27,
  // total at 31; group 0x02: offset at 35, length at 39, bytes from 43.
  std::vector<uint8_t> rebuilt;
  std::vector<uint32_t> totals;
  uint32_t lastSequence = 0;
  for (const auto& message : OfCommand(peer_, CID_C2SUserDataNotify)) {
    const auto& bytes = message.bytes;
    const uint32_t sequence = wire::U32At(bytes, 27);
    // Messages of one piece share a sequence number, so a change marks a new piece and its total
    // is noted once. The 0 in lastSequence stands for no piece seen yet, so the step of one is not
    // checked for the first.
    if (sequence != lastSequence) {
      totals.push_back(wire::U32At(bytes, 31));
      if (lastSequence != 0) {
        EXPECT_EQ(sequence, lastSequence + 1);
      }
      lastSequence = sequence;
    }
    const uint32_t length = wire::U32At(bytes, 39);
    ASSERT_LE(length, 16384u);
    ASSERT_EQ(bytes.size(), 43u + length);
    // The offset starts again with each piece. For the tenth message 147456 bytes are already
    // rebuilt, and 147456 % 131072 gives 16384, the second message of the second piece.
    EXPECT_EQ(wire::U32At(bytes, 35), rebuilt.size() % 131072) << "offset within its piece";
    rebuilt.insert(rebuilt.end(), bytes.begin() + 43, bytes.end());
  }
  EXPECT_EQ(totals, (std::vector<uint32_t>{131072, 131072, 37856}));
  EXPECT_EQ(rebuilt, audio);
  // Two zero bytes are not sent as sound but end the talk: they add a single message, the
  // twentieth, with the option 0x01.
  const uint8_t end[2] = {0, 0};
  session->PushAudioData(end, 2);
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SUserDataNotify) == 20; }));
  EXPECT_EQ(wire::OptionsOf(OfCommand(peer_, CID_C2SUserDataNotify).back().bytes), 0x01u) << "end of talk";
}

TEST_F(QZNetStreamControl, TimesOutAMinuteAfterTheLastPush) {
  auto* session =
      Start(std::make_unique<CStreamControlSession>(), CStreamSessionBase::kControl, peer_.Endpoint());
  // The first status report goes out without any push. Waiting for it puts the one with the device
  // data at index 1.
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SStatusReport) == 1; }));
  clock_->AdvanceMs(30000);
  ASSERT_EQ(session->PushOemData("cfg", 3), 1);
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SStatusReport) >= 2; }))
      << "queued device data goes out at once";
  const auto reports = OfCommand(peer_, CID_C2SStatusReport);
  // The device data is the tail of the report, so its last three bytes must be the three that were
  // pushed.
  EXPECT_EQ(std::vector<uint8_t>(reports[1].bytes.end() - 3, reports[1].bytes.end()),
            (std::vector<uint8_t>{'c', 'f', 'g'}));
  // The push at 30000 ms restarted the minute. The clock now stands at 90000, exactly at the new
  // limit, and the next millisecond is past it.
  clock_->AdvanceMs(60000);
  EXPECT_FALSE(session->IsTimeout());
  clock_->AdvanceMs(1);
  EXPECT_TRUE(session->IsTimeout());
  // One byte over the limit is refused with 0, where an accepted push returns 1.
  EXPECT_EQ(session->PushOemData(std::string(8193, 'x').data(), 8193), 0) << "device data above 8192 bytes";
}

class QZNetStreamDirect : public SessionTest {};

TEST_F(QZNetStreamDirect, LogsInWithoutKeyExchangeAndAnswersEachDeviceReportOnce) {
  ScriptedStreamPeer::Script script;
  script.direct = true;
  // The peer has to know it plays a direct device before Start, since the session begins to
  // connect there.
  peer_.SetScript(script);
  auto* session =
      Start(std::make_unique<CStreamDirectLiveSession>(), CStreamSessionBase::kDirectLive, peer_.Endpoint());
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2DActionNotify) == 1; }));
  EXPECT_TRUE(Running(session));
  EXPECT_EQ(peer_.Received().front().command, CID_C2DClientLoginRequest) << "no key exchange on the direct link";
  EXPECT_TRUE(recorder_.Has(play_state::kDeviceLoginSucceeded));
  for (size_t reports = 1; reports <= 3; ++reports) {
    // Just the second of the three reports carries 0x20, and that one must lead to the
    // private-mode event. Waiting for each answer before the next report ties the answers to the
    // reports one by one.
    ASSERT_TRUE(peer_.Send(wire::DeviceStatusReport(reports == 2 ? 0x20 : 0)));
    ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2DStatusReportRes) == reports; }));
  }
  EXPECT_TRUE(recorder_.Has(play_state::kPrivateModeOn));
  // Still one after three reports: the action message belongs to the login and is not repeated
  // with each status answer.
  EXPECT_EQ(peer_.Count(CID_C2DActionNotify), 1u);
  EXPECT_FALSE(session->NeedConvertToLive());
}

TEST_F(QZNetStreamDirect, FiveFailedConnectionsAskForTheLiveKind) {
  // Each pause moves the clock by exactly its length.
  clock_->SetAutoAdvance(true);
  // Read before the session starts, so that its first pause is already part of the measured time.
  const uint64_t start = clock_->MonotonicMs();
  auto* session =
      Start(std::make_unique<CStreamDirectLiveSession>(), CStreamSessionBase::kDirectLive, RefusingEndpoint());
  ASSERT_TRUE(vextest::WaitUntil([&] { return session->NeedConvertToLive(); }));
  // Stops the clock from running on by itself before it is read. Five failures have four pauses
  // between them, so 400 ms must have passed.
  clock_->SetAutoAdvance(false);
  EXPECT_EQ(clock_->MonotonicMs() - start, 4 * CStreamSessionBase::kDirectRetryPauseMs)
      << "four pauses of 100 ms, then the fifth failure gives up";
  // The wish to convert can be visible before the worker has finished, so its end is waited for
  // and not checked at once.
  EXPECT_TRUE(vextest::WaitUntil([&] { return session->IsTimeout(); })) << "the worker ended";
  EXPECT_EQ(recorder_.CountOf(play_state::kReconnecting), 0) << "the direct link has no reconnect delays";
}

}  // namespace
}  // namespace qznet::testing
