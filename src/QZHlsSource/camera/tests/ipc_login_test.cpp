/*
 * Checks the login exchange, the requests a session sends after it, and the results for failed
 * connections and null sessions. Most tests run against the loopback peer: Login sends a prepared
 * answer, and later requests are read back as frames and compared. Where a login has to be
 * disturbed while it waits, it runs on a second thread and the peer first reads its request. The
 * connection test works without the peer, as it needs an address where nothing listens.
 */
#include <gtest/gtest.h>

#include <thread>

#include "session_fixture.h"
#include "vexor/base/debug_output.h"

namespace camtest {
namespace {

using QZCameraLoginTest = SessionTest;

TEST_F(QZCameraLoginTest, AcceptedAnswerKeepsCodecsAndTheTextIsNotLogged) {
  vexbase::DebugOutputCapture capture;
  EXPECT_EQ(Login(LoginAnswer(1, 3, 2, 2), "user:pa55word"), 0);
  EXPECT_EQ(session->login.result, 1);
  EXPECT_EQ(session->login.videoCodec, 3);
  EXPECT_EQ(session->login.audioCodec, 2);
  EXPECT_EQ(session->login.streamCount, 2);
  // Searches each captured debug line for the password part of the login text.
  for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find("pa55word"), std::string::npos) << line;
}

struct LoginCase {
  Bytes answer;
  int expected;
};

class QZCameraLoginAnswerTest : public SessionTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(QZCameraLoginAnswerTest, ResultFollowsTheAnswer) { EXPECT_EQ(Login(GetParam().answer), GetParam().expected); }

// A result of 1 in the answer becomes 0, the success value, so a refusal of 0 has to be moved to 1
// to stay distinct. Other results are returned as they are, and -1 stands for an answer that is
// not a usable login frame.
INSTANTIATE_TEST_SUITE_P(
    Answers, QZCameraLoginAnswerTest,
    ::testing::Values(LoginCase{LoginAnswer(2, 0, 0, 0), 2},                // too many users
                      LoginCase{LoginAnswer(0, 0, 0, 0), 1},                // refused, not played
                      LoginCase{LoginAnswer(7, 0, 0, 0), 7},                // other results pass through
                      LoginCase{Frame(2, 4, {1, 0, 0, 0, 1, 2, 3}), -1},    // first frame of another class
                      LoginCase{Frame(1, 4, {1, 1}), -1},                   // accepted but too short
                      LoginCase{Frame(1, 3, {1, 1, 1, 1}), -1}));           // not the camera's kind

TEST_F(QZCameraLoginTest, GarbageAndABrokenFrameBeforeTheAnswerAreSkipped) {
  Bytes answer{'x', 'Q', 'y', 0, 0};
  Bytes broken = LoginAnswer(2, 0, 0, 0);
  // Without the wrong end mark this frame would be a valid answer with result 2, and the login
  // would return 2 instead of 0.
  broken.back() = 0x12;
  answer.insert(answer.end(), broken.begin(), broken.end());
  Bytes good = LoginAnswer(1, 1, 1, 1);
  answer.insert(answer.end(), good.begin(), good.end());
  EXPECT_EQ(Login(answer), 0);
  // Audio codec 1 can only come from the good answer, since the broken one carries 0.
  EXPECT_EQ(session->login.audioCodec, 1);
}

TEST_F(QZCameraLoginTest, AbortEndsAWaitingLogin) {
  // The login blocks until an answer comes, so it needs its own thread while this one acts as the
  // camera.
  auto result = std::async(std::launch::async, [&] { return ipc_tcp_login(session, "a:b"); });
  ReceivedFrame request;
  // Receiving the request proves that the login has started and sent its text; no answer follows,
  // so it is left waiting when abort is set.
  ASSERT_TRUE(peer.ReadFrame(request));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  abort = 1;
  // Bounds the reaction to the abort flag at two seconds, before get would block without a limit.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  EXPECT_EQ(result.get(), -2);
}

TEST_F(QZCameraLoginTest, ACameraClosingDuringLoginIsAReadFailure) {
  auto result = std::async(std::launch::async, [&] { return ipc_tcp_login(session, "a:b"); });
  ReceivedFrame request;
  ASSERT_TRUE(peer.ReadFrame(request));
  peer.CloseClient();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  // A closed connection gives -1, distinct from the -2 of an abort, and also marks the client as
  // failed.
  EXPECT_EQ(result.get(), -1);
  EXPECT_EQ(session->client->status(), en_tcp_sts_failed);
}

TEST_F(QZCameraLoginTest, ALoginTextOverTheRequestLimitIsRefusedUnsent) {
  std::string text(66, 'p');
  // The 66-character text gives -3, and the short read below confirms that no request frame
  // reached the peer.
  EXPECT_EQ(ipc_tcp_login(session, text.c_str()), -3);
  ReceivedFrame request;
  EXPECT_FALSE(peer.ReadFrame(request, 100));
}

// A number of 10000 or more is a playback position and is requested with class 0x36; smaller
// numbers choose a live stream through class 2.
struct PlayCase {
  Bytes answer;
  int number;
  std::vector<Bytes> requests;  // payloads of class 2 or 0x36
};

class QZCameraPlayStreamTest : public SessionTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(QZCameraPlayStreamTest, QueuesTheRequestsThatLeaveWithTheNextStep) {
  ASSERT_EQ(Login(GetParam().answer), 0);
  EXPECT_EQ(ipc_tcp_play_stream(session, GetParam().number), 0);
  // The play call only queues its requests. This read step sends them and returns 1, as no unit is
  // ready.
  EXPECT_EQ(ipc_tcp_read_packet(session), 1);
  for (const Bytes& expected : GetParam().requests) {
    ReceivedFrame request;
    ASSERT_TRUE(peer.ReadFrame(request));
    EXPECT_EQ(request.msgClass, GetParam().number >= 10000 ? 0x36 : 2);
    EXPECT_EQ(request.kind, 3);
    EXPECT_EQ(request.payload, expected);
  }
  ReceivedFrame extra;
  // Any further frame would mean that a stream was requested which the case does not list, such as
  // audio with an unknown codec.
  EXPECT_FALSE(peer.ReadFrame(extra, 50));
}

// Expected 40-byte playback request, with the position in little-endian order at offset 16. For
// 123456 the bytes are 64, 226, 1, 0, since 64 + 226 * 256 + 65536 = 123456.
Bytes PlaybackStart(uint32_t position) {
  Bytes payload(40, 0);
  payload[8] = 1;
  payload[12] = 10;
  for (int i = 0; i < 4; ++i) payload[16 + i] = static_cast<uint8_t>(position >> (8 * i));
  return payload;
}

// In the live requests the first byte is 1 for video and 2 for audio, and the second is the
// stream. Number 1 falls back to stream 0 when the login reports one stream. Audio is requested
// for codecs 1 and 3, but not for 0 or 4.
INSTANTIATE_TEST_SUITE_P(
    Streams, QZCameraPlayStreamTest,
    ::testing::Values(PlayCase{LoginAnswer(1, 1, 0, 1), 1, {{1, 0}}},              // one stream: main
                      PlayCase{LoginAnswer(1, 1, 0, 2), 1, {{1, 1}}},              // secondary
                      PlayCase{LoginAnswer(1, 1, 1, 2), 0, {{1, 0}, {2, 0}}},      // with audio
                      PlayCase{LoginAnswer(1, 1, 3, 2), 1, {{1, 1}, {2, 1}}},
                      PlayCase{LoginAnswer(1, 1, 4, 2), 0, {{1, 0}}},              // unknown audio
                      PlayCase{LoginAnswer(1, 1, 1, 1), 123456, {PlaybackStart(123456)}}));

TEST_F(QZCameraLoginTest, RecordQueryAndStopLeaveAsRequests) {
  ASSERT_EQ(Login(LoginAnswer(1, 1, 0, 1)), 0);
  // Distinct bytes in both times expose a wrong byte order or swapped fields: 0x01020304 must
  // appear as 4, 3, 2, 1 at offset 8 and the second time at offset 16.
  EXPECT_EQ(ipc_tcp_query_record(session, 0x01020304, 0x0A0B0C0D), 0);
  // No read step is called in this test, yet both frames have to arrive, the query before the
  // stop.
  EXPECT_EQ(ipc_tcp_stop(session), 0);
  ReceivedFrame query;
  ASSERT_TRUE(peer.ReadFrame(query));
  Bytes expected(40, 0);
  expected[8] = 4, expected[9] = 3, expected[10] = 2, expected[11] = 1;
  expected[16] = 0x0D, expected[17] = 0x0C, expected[18] = 0x0B, expected[19] = 0x0A;
  EXPECT_EQ(query.msgClass, 0x35);
  EXPECT_EQ(query.payload, expected);
  ReceivedFrame stop;
  ASSERT_TRUE(peer.ReadFrame(stop));
  EXPECT_EQ(stop.msgClass, 2);
  EXPECT_EQ(stop.payload, (Bytes{3, 0}));
}

TEST(QZCameraConnectTest, NoCameraListeningFailsTheConnection) {
  ipc_tcp_session* session = ipc_tcp_create("127.255.0.254");
  // Creation may already return null here, so the state check runs only with a session.
  if (session) {
    int state = 1;
    // State 1 means the connection is still being made. Polling 300 times with 10 ms between gives
    // it about three seconds to reach -3.
    for (int i = 0; i < 300 && state == 1; ++i, usleep(10000)) state = ipc_tcp_check_connect(session);
    EXPECT_EQ(state, -3);
    ipc_tcp_destroy(session);
  }
  EXPECT_EQ(ipc_tcp_create("not-an-address"), nullptr);
  EXPECT_EQ(ipc_tcp_check_connect(nullptr), -1);
  EXPECT_EQ(ipc_tcp_login(nullptr, "x"), -1);
  EXPECT_EQ(ipc_tcp_read_packet(nullptr), -1);
}

}  // namespace
}  // namespace camtest
