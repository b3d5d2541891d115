// Stream sessions of the live kind against a scripted loopback stream
// server on the manual clock: login and its reports, frames into ordered
// samples, the reconnect rule with its delays, the media watchdog, closing
// during a delay, refusals, forced offline and malformed input.
#include <gtest/gtest.h>

#include "JWNet/session/stream_live_session.h"
#include "codec/msg_header.h"
#include "session_fixture.h"
#include "stream_wire.h"

namespace qznet::testing {
namespace {

// Holds its own copy of the sample bytes, so tests can compare a payload after later GetSample
// calls without relying on how long the session keeps its buffer.
struct DrawnSample {
  uint32_t timestamp = 0;
  uint32_t flags = 0;
  uint32_t avSeq = 0;
  std::vector<uint8_t> data;
};

// Draws samples of a track until `count` arrived (real-time bound).
std::vector<DrawnSample> Draw(CStreamSessionBase* session, int32_t track, size_t count) {
  // If the wait runs out, the samples drawn so far are returned, so callers must check the size
  // before indexing. Media headers count towards `count` too.
  std::vector<DrawnSample> drawn;
  vextest::WaitUntil([&] {
    QZMediaSample sample{};
    // The size is tested before GetSample is called, so a sample beyond `count` is never taken and
    // dropped; it stays queued for the next Draw.
    while (drawn.size() < count && session->GetSample(track, &sample) == 0) {
      DrawnSample copy;
      copy.timestamp = sample.timestamp;
      copy.flags = sample.flags;
      copy.avSeq = sample.avSeq;
      if (sample.data) copy.data.assign(sample.data, sample.data + sample.size);
      drawn.push_back(copy);
    }
    return drawn.size() >= count;
  });
  return drawn;
}

// Byte i is seed + 13 * i modulo 256, so seed 1 gives 1, 14, 27. Two different seeds differ at
// every position, which makes a payload that lands in the wrong sample show up.
std::vector<uint8_t> Payload(uint8_t seed, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return bytes;
}

class QZNetStreamLive : public SessionTest {
 protected:
  static bool Running(CStreamSessionBase* session) {
    return session->CurrentState() == CStreamSessionBase::kRunning;
  }
  // Start takes over the unique_ptr; the pointer returned here is for use only and must not be
  // deleted by the test.
  CStreamLiveSession* StartLive(const EntryEndpoint& server) {
    return Start(std::make_unique<CStreamLiveSession>(), CStreamSessionBase::kLive, server);
  }
  // Any script must be set on peer_ before this call, because the login runs as part of it. A
  // failed login is only recorded by EXPECT, since ASSERT cannot be used in a function that
  // returns a value, and the test body then goes on.
  CStreamLiveSession* StartLoggedIn() {
    CStreamLiveSession* session = StartLive(peer_.Endpoint());
    EXPECT_TRUE(vextest::WaitUntil([&] { return Running(session); }));
    return session;
  }
};

TEST_F(QZNetStreamLive, LogsInWithItsChannelAndReportsTheAnswer) {
  ScriptedStreamPeer::Script script;
  script.loginOptions = 0x04;
  script.statusFlags = 0x20;
  peer_.SetScript(script);
  StartLoggedIn();
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_C2SStatusReport) == 1; }))
      << "the first keep-alive goes out right after the login";
  // The whole list is compared, so an extra, missing or reordered report fails even though each
  // state is also looked up below.
  const std::vector<int> codes = recorder_.Codes();
  EXPECT_EQ(codes, (std::vector<int>{124, 311, 313}));
  EXPECT_TRUE(recorder_.Has(play_state::kStreamLoginSucceeded));
  EXPECT_TRUE(recorder_.Has(play_state::kCardPresent));
  EXPECT_TRUE(recorder_.Has(play_state::kPrivateModeOn));

  const auto received = peer_.Received();
  // Three messages at least: key exchange, login, status report. The checks below index the first
  // two by their order of arrival.
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(received[0].command, CID_ExchangeKeyRequest);
  EXPECT_EQ(received[0].bytes.size(), 82u);
  const auto& login = received[1].bytes;
  EXPECT_EQ(received[1].command, CID_ClientLoginRequest);
  EXPECT_EQ(wire::MaskOf(login), 0x07u);
  EXPECT_EQ(wire::OptionsOf(login), 0u) << "a live login sets no option";
  // Guards the begin() + 20 below. The user name starts at byte 14, and the explicit length 6
  // makes the comparison include its terminating zero.
  ASSERT_GT(login.size(), 20u);
  EXPECT_EQ(std::string(login.begin() + 14, login.begin() + 20), std::string("alice\0", 6));
  const std::string all(login.begin(), login.end());
  // Token and platform are searched for anywhere in the message, so these checks do not pin their
  // offsets.
  EXPECT_NE(all.find("stream-token"), std::string::npos);
  EXPECT_NE(all.find("Windows"), std::string::npos);
}

TEST_F(QZNetStreamLive, FramesLeaveAsOrderedSamplesAfterTheHeaders) {
  CStreamLiveSession* session = StartLoggedIn();
  const auto key = Payload(1, 4000);
  const auto p1 = Payload(2, 900);
  const auto p2 = Payload(3, 700);
  // Pieces of a 40000-byte frame after the small ones, out of order.
  const auto big = Payload(4, 40000);
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x02, 10, 1000, key)));
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x00, 11, 1040, p1)));
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x00, 12, 1080, p2)));
  ASSERT_TRUE(peer_.Send(wire::FrameHead(0x00, 13, 1120, 40000)));
  // The 40000 bytes split at multiples of 16384 into 16384, 16384 and 7232. The short last piece
  // goes first, so the frame has to be put together by offset and not by arrival.
  ASSERT_TRUE(peer_.Send(wire::FramePiece(0x00, 13, 32768, {big.begin() + 32768, big.end()})));
  // Offset 1000 is no multiple of 16384. If this piece were counted, 7232 + 16384 + 16384 would
  // reach 40000 one piece early, and the frame would be delivered with a part of its middle still
  // unfilled.
  ASSERT_TRUE(peer_.Send(wire::FramePiece(0x00, 13, 1000, {big.begin(), big.begin() + 16384})))
      << "a misaligned piece is refused";
  ASSERT_TRUE(peer_.Send(wire::FramePiece(0x00, 13, 0, {big.begin(), big.begin() + 16384})));
  ASSERT_TRUE(peer_.Send(wire::FramePiece(0x00, 13, 16384, {big.begin() + 16384, big.begin() + 32768})));

  // One media header plus the four frames.
  const auto video = Draw(session, QZ_TRACK_VIDEO, 5);
  ASSERT_EQ(video.size(), 5u);
  EXPECT_EQ(video[0].flags, SAMPLE_FLAG_MEDIA_HEADER) << "the login's media header comes first";
  EXPECT_TRUE(video[1].flags & SAMPLE_FLAG_KEY_FRAME);
  EXPECT_EQ(video[1].data, key);
  EXPECT_EQ(video[2].data, p1);
  EXPECT_EQ(video[3].data, p2);
  EXPECT_EQ(video[4].data, big);
  EXPECT_EQ((std::vector<uint32_t>{video[1].avSeq, video[2].avSeq, video[3].avSeq, video[4].avSeq}),
            (std::vector<uint32_t>{10, 11, 12, 13}));
  EXPECT_LT(video[1].timestamp, video[2].timestamp);
  EXPECT_LT(video[3].timestamp, video[4].timestamp);
  // rfind with position 0 is a prefix test; the rest of the text is left open.
  EXPECT_EQ(recorder_.TextOf(play_state::kFirstKeyFrame).rfind("recv first key frame:", 0), 0u);
  // The four payloads alone add up to 4000 + 900 + 700 + 40000 = 45600 bytes.
  EXPECT_GT(session->GetStreamStatistic(), 40000u);
}

TEST_F(QZNetStreamLive, RefusedLoginsReportTheirCodeRetryOnceAndStayIdle) {
  struct Case {
    int32_t result;
    int code;
    const char* text;
  } cases[] = {{-5, 132, "token invalid."}, {-2, 131, "device is offline."}, {-4, 123, "Login stream server faild."}};
  for (const Case& c : cases) {
    // A recorder and a peer for each case, so the counts below start at zero and one refusal
    // cannot satisfy another's wait.
    SessionRecorder recorder;
    ScriptedStreamPeer peer;
    ScriptedStreamPeer::Script script;
    script.loginResult = c.result;
    peer.SetScript(script);
    CStreamLiveSession session;
    ASSERT_EQ(session.Init(&recorder, "alice", SessionKey(), peer.Endpoint(), SessionToken(), 0), 0);
    ASSERT_TRUE(vextest::WaitUntil([&] { return recorder.Has(c.code, c.text); })) << c.result;
    // Even a refusal goes through the first 500 ms delay and one retry report; the session turns
    // idle only after that, without opening a second connection.
    ASSERT_TRUE(AdvanceWhenAsleep(500));
    ASSERT_TRUE(vextest::WaitUntil([&] { return recorder.CountOf(play_state::kReconnecting) == 1; })) << c.result;
    ASSERT_TRUE(vextest::WaitUntil([&] { return session.CurrentState() == CStreamSessionBase::kIdle; }));
    clock_->AdvanceMs(60000);
    EXPECT_EQ(clock_->Sleepers(), 0) << "an idle session waits on no delay";
    EXPECT_EQ(session.CurrentState(), CStreamSessionBase::kIdle) << c.result;
    EXPECT_EQ(peer.Accepted(), 1) << "a refused login never reconnects";
    EXPECT_FALSE(recorder.Has(play_state::kStreamLoginSucceeded.code));
    // This session was not made through the fixture's Start, so the test closes it itself while
    // the recorder and peer it uses still exist.
    session.Close();
  }
}

TEST_F(QZNetStreamLive, AnUnansweredLoginBacksOffDoublingUntilItGivesUp) {
  ScriptedStreamPeer::Script script;
  script.answerLogin = false;
  peer_.SetScript(script);
  // Each delay moves the clock by exactly its length.
  clock_->SetAutoAdvance(true);
  CStreamLiveSession* session = StartLive(peer_.Endpoint());
  for (size_t attempt = 0; attempt < 7; ++attempt) {
    // The clock may move only once this attempt's login request has arrived; otherwise the time
    // could pass before the session begins to wait for the answer.
    ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Count(CID_ClientLoginRequest) == attempt + 1; }));
    clock_->AdvanceMs(CStreamSessionBase::kAnswerWaitMs + 1);
    // Waiting for the close keeps the next step of the clock from being charged to the old
    // connection.
    ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Ended() == static_cast<int>(attempt) + 1; }));
  }
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Has(play_state::kReconnectsExhausted); }));
  const auto accepts = peer_.AcceptTimes();
  ASSERT_EQ(accepts.size(), 7u) << "the seventh close gives up";
  std::vector<uint64_t> delays;
  // Consecutive accepts are 10001 ms of answer wait plus the delay apart: a first gap of 10501
  // gives 500. Seven accepts yield six delays, matching the six retry reports.
  for (size_t i = 1; i < accepts.size(); ++i) delays.push_back(accepts[i] - accepts[i - 1] - 10001);
  EXPECT_EQ(delays, (std::vector<uint64_t>{500, 1000, 2000, 4000, 8000, 16000}));
  EXPECT_EQ(recorder_.CountOf(play_state::kReconnecting), 6);
  EXPECT_EQ(recorder_.TextOf(play_state::kReconnecting),
            "Retry to Reconnect with stream_server(" + peer_.Endpoint().Text() + ") \n");
  EXPECT_EQ(session->CurrentState(), CStreamSessionBase::kIdle);
  clock_->SetAutoAdvance(false);
}

TEST_F(QZNetStreamLive, TwentySecondsWithoutMediaReconnectAndALoginStartsTheDelaysAgain) {
  CStreamLiveSession* session = StartLoggedIn();
  for (int round = 1; round <= 2; ++round) {
    // Traffic that is not media: it must not restart the silence limit.
    ASSERT_TRUE(peer_.Send(wire::StatusAnswer(0, {})));
    clock_->AdvanceMs(CStreamSessionBase::kMediaSilenceMs + 1);
    ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Ended() == round; }))
        << "status answers alone do not keep a live session";
    // In round 2 this also tests the reset: without it the second delay would be 1000 ms, and a
    // step of 500 would not end it.
    ASSERT_TRUE(AdvanceWhenAsleep(500)) << "round " << round;
    ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Accepted() == round + 1 && Running(session); }));
    EXPECT_EQ(session->ReconnectDelayMs(), 500u) << "a session that logged in again starts its delays afresh";
  }
}

TEST_F(QZNetStreamLive, FramesKeepTheWatchdogQuiet) {
  CStreamLiveSession* session = StartLoggedIn();
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x02, 1, 100, Payload(9, 300))));
  // Two samples: the login's media header and the key frame.
  ASSERT_EQ(Draw(session, QZ_TRACK_VIDEO, 2).size(), 2u);
  for (uint32_t seq = 2; seq <= 4; ++seq) {
    // Three steps of 15 s make 45 s, more than twice the silence limit, while no single gap
    // reaches it. Drawing each frame before the next step proves the session has handled it by
    // then.
    clock_->AdvanceMs(15000);
    // After ten idle seconds the frame manager starts again at a key frame.
    ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x02, seq, 100 + seq * 40, Payload(9, 300))));
    ASSERT_EQ(Draw(session, QZ_TRACK_VIDEO, 1).size(), 1u) << seq;
  }
  EXPECT_EQ(peer_.Accepted(), 1);
  EXPECT_EQ(peer_.Ended(), 0);
}

TEST_F(QZNetStreamLive, ClosingInADelayNeitherWaitsItOutNorNeedsTheClockToRunIt) {
  CStreamLiveSession* session = StartLive(RefusingEndpoint());
  const uint32_t delays[] = {500, 1000, 2000, 4000};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(AdvanceWhenAsleep(delays[i]));
    // The retry report follows the delay, so the next sleep is a new one.
    ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.CountOf(play_state::kReconnecting) == i + 1; }));
  }
  // Four delays have run out; the session must be asleep in the fifth, of 8000 ms, before Close is
  // called, or the test would not cover closing in a delay.
  ASSERT_TRUE(clock_->WaitForSleepers(1));
  ASSERT_EQ(session->ReconnectDelayMs(), 8000u);
  // Measured on the manual clock: at most one backoff slice may pass.
  const uint64_t took = CloseOnClock(session);
  EXPECT_LE(took, ReconnectBackoff::kSliceMs) << "Close waited out the delay";
  EXPECT_TRUE(session->IsTimeout()) << "a closed session is not running";
}

TEST_F(QZNetStreamLive, AForcedOfflineNoticeEndsTheWorkerForGood) {
  CStreamLiveSession* session = StartLoggedIn();
  ASSERT_TRUE(peer_.Send(wire::OfflineNotice()));
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.Has(play_state::kForcedOffline); }));
  // Timed out at once, unlike a session refused at login, which stays idle and reaches that
  // verdict only after ten minutes.
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Ended() == 1 && session->IsTimeout(); }))
      << "a session whose worker ended is reported as timed out";
  // Longer than the silence limit and every reconnect delay, so a worker still alive would have
  // shown up as a sleeper or a second accept.
  clock_->AdvanceMs(60000);
  EXPECT_EQ(clock_->Sleepers(), 0);
  EXPECT_EQ(peer_.Accepted(), 1);
}

// A message that does not decode and a length prefix below 8 both end the
// connection; the session logs in again and plays on from the new one.
TEST_F(QZNetStreamLive, ABadBodyOrLengthPrefixDropsTheConnectionAndTheSessionLogsInAgain) {
  CStreamLiveSession* session = StartLoggedIn();
  // A frame description whose data length runs past the message.
  auto broken = wire::FrameInfo(0x02, 1, 100, Payload(5, 100));
  // The length now reads at least 65535 while only 100 bytes of data follow.
  broken[6 + 8 + 15] = 0xFF;  // data length's low byte
  broken[6 + 8 + 16] = 0xFF;
  // The second fault is a two-byte prefix of 7 followed by exactly seven bytes, so only the
  // minimum of 8 is broken, not the count.
  const std::vector<std::vector<uint8_t>> faults = {broken, {7, 0, 1, 2, 3, 4, 5, 6, 7}};
  for (size_t fault = 0; fault < faults.size(); ++fault) {
    SCOPED_TRACE(fault);
    // The raw send lets the faulty bytes stand as the length prefix themselves.
    ASSERT_TRUE(fault == 0 ? peer_.Send(faults[fault]) : peer_.SendRaw(faults[fault]));
    ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Ended() == static_cast<int>(fault) + 1; }));
    ASSERT_TRUE(AdvanceWhenAsleep(500));
    ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.Accepted() == static_cast<int>(fault) + 2 && Running(session); }));
  }
  ASSERT_TRUE(peer_.Send(wire::FrameInfo(0x02, 2, 140, Payload(6, 100))));
  std::vector<uint32_t> framesDrawn;
  ASSERT_TRUE(vextest::WaitUntil([&] {
    QZMediaSample sample{};
    while (session->GetSample(QZ_TRACK_VIDEO, &sample) == 0) {
      // Headers carry no data and are skipped, as each login may bring one; only real frames are
      // counted.
      if (sample.data != nullptr) framesDrawn.push_back(sample.avSeq);
    }
    return !framesDrawn.empty() && framesDrawn.back() == 2u;
  }));
  EXPECT_EQ(framesDrawn, std::vector<uint32_t>{2u}) << "the broken frame never became a sample";
}

TEST_F(QZNetStreamLive, OneSessionsWaitForALoginDoesNotDecideAnothers) {
  ScriptedStreamPeer::Script script;
  script.loginResult = -3;
  peer_.SetScript(script);
  CStreamLiveSession* early = StartLive(peer_.Endpoint());
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.CountOf(133) == 1; }));
  ASSERT_TRUE(AdvanceWhenAsleep(500));
  ASSERT_TRUE(vextest::WaitUntil([&] { return early->CurrentState() == CStreamSessionBase::kIdle; }));
  // The early session is now 500 + 300000 ms old, still under the ten minutes (600000 ms).
  clock_->AdvanceMs(300000);
  CStreamLiveSession* late = StartLive(peer_.Endpoint());
  ASSERT_TRUE(vextest::WaitUntil([&] { return recorder_.CountOf(133) == 2; }));
  ASSERT_TRUE(AdvanceWhenAsleep(500));
  ASSERT_TRUE(vextest::WaitUntil([&] { return late->CurrentState() == CStreamSessionBase::kIdle; }));
  // Early has reached 601000 ms, late only 300500, so the two must give different answers at the
  // same moment.
  clock_->AdvanceMs(300000);
  // The later session is asked first: its verdict must not change the
  // earlier one's.
  EXPECT_FALSE(late->IsTimeout());
  EXPECT_TRUE(early->IsTimeout()) << "not logged in for more than ten minutes";
  // Brings late to 600501 ms, just past its own limit.
  clock_->AdvanceMs(300001);
  EXPECT_TRUE(late->IsTimeout());
}

}  // namespace
}  // namespace qznet::testing
