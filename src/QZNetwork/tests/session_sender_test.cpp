// The send side of a stream session: partial sends, one held message at a
// time, send errors.
#include <gtest/gtest.h>

#include <vector>

#include "JWNet/session/session_sender.h"
#include "JWNet/session/stream_traffic_counter.h"
#include "codec/msg_header.h"

namespace qznet {
namespace {

// Each test drives one sender with a builder that counts its calls and a sink that records the
// bytes it took. Together they tell a message that was built again from one that was merely
// continued.
class QZNetStreamSender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sender_.Resize()); }

  SessionSender::Result Send(uint32_t command) {
    return sender_.SendRequest(command, build_, sink_, nullptr, &counter_);
  }

  // Every command builds a message of 300 bytes whose bytes name it.
  SessionSender::Builder build_ = [this](uint32_t command, ByteStream& writer) {
    ++builds_;
    for (int i = 0; i < 300; ++i) writer.WriteU8(static_cast<uint8_t>(command));
    return 300;
  };
  // The socket takes at most `accept_` bytes a call; -1 fails.
  SessionSender::Sink sink_ = [this](const uint8_t* bytes, size_t length) {
    if (accept_ < 0) return -1;
    // Taking less than offered is what forces a partial send: at 100 bytes a call, a 300-byte
    // message needs three calls.
    const size_t taken = std::min(length, static_cast<size_t>(accept_));
    wire_.insert(wire_.end(), bytes, bytes + taken);
    return static_cast<int>(taken);
  };

  SessionSender sender_;
  StreamTrafficCounter counter_;
  std::vector<uint8_t> wire_;
  int accept_ = 100;
  int builds_ = 0;
};

TEST_F(QZNetStreamSender, AMessageTakenInThreePartsReturnsTwoTwoThree) {
  // Each call reaches the socket once: after 100 and 200 bytes a rest is still held, and the third
  // call empties it. The builder must not run again in between, or the peer would get the start of
  // the message twice.
  EXPECT_EQ(Send(CID_ClientLoginRequest), SessionSender::kInProgress);
  EXPECT_EQ(Send(CID_ClientLoginRequest), SessionSender::kInProgress);
  EXPECT_EQ(Send(CID_ClientLoginRequest), SessionSender::kDone);
  EXPECT_EQ(builds_, 1);
  EXPECT_EQ(wire_, std::vector<uint8_t>(300, static_cast<uint8_t>(CID_ClientLoginRequest)));
  EXPECT_EQ(counter_.TotalSent(), 300u);
}

TEST_F(QZNetStreamSender, AnotherCommandOnlyContinuesTheHeldMessage) {
  EXPECT_EQ(Send(CID_ClientLoginRequest), SessionSender::kInProgress);
  accept_ = 1000;
  // The 200 bytes left of the login fit in this one call, yet the result is still in progress
  // because the status report has not been built. The caller has to ask again for its own command.
  EXPECT_EQ(Send(CID_C2SStatusReport), SessionSender::kInProgress) << "the login goes out whole first";
  EXPECT_EQ(builds_, 1);
  EXPECT_EQ(Send(CID_C2SStatusReport), SessionSender::kDone);
  EXPECT_EQ(builds_, 2);
  ASSERT_EQ(wire_.size(), 600u);
  // Byte 299 is the last of the login and byte 300 the first of the report, so the two messages
  // never mix on the wire.
  EXPECT_EQ(wire_[299], static_cast<uint8_t>(CID_ClientLoginRequest));
  EXPECT_EQ(wire_[300], static_cast<uint8_t>(CID_C2SStatusReport));
}

TEST_F(QZNetStreamSender, ASendErrorDropsTheMessage) {
  EXPECT_EQ(Send(CID_ClientLoginRequest), SessionSender::kInProgress);
  accept_ = -1;
  EXPECT_EQ(Send(CID_ClientLoginRequest), SessionSender::kSendError);
  EXPECT_FALSE(sender_.Pending());
  accept_ = 1000;
  // With nothing held, a flush is done at once. The wire keeps the 100 bytes of the first call,
  // and the other 200 are gone for good.
  EXPECT_EQ(sender_.Flush(sink_, &counter_), SessionSender::kDone);
  EXPECT_EQ(wire_.size(), 100u);
}

TEST_F(QZNetStreamSender, NothingToBuildIsDoneAndARefusalSendsNothing) {
  SessionSender::Builder nothing = [](uint32_t, ByteStream&) { return 0; };
  SessionSender::Builder refuse = [](uint32_t, ByteStream&) { return -1; };
  // The builder's return value decides: 0 counts as done, a negative value as refused, and in
  // neither case does the sink get a byte.
  EXPECT_EQ(sender_.SendRequest(CID_ClientActionNofity, nothing, sink_, nullptr, &counter_), SessionSender::kDone);
  EXPECT_EQ(sender_.SendRequest(CID_ClientActionNofity, refuse, sink_, nullptr, &counter_),
            SessionSender::kRefused);
  EXPECT_TRUE(wire_.empty());
}

}  // namespace
}  // namespace qznet
