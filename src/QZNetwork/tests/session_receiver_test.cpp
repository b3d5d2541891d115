// The receive side of a stream session against a real loopback socket pair:
// messages cut in pieces, a bad length prefix, a peer faster than the
// session, a closed peer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "JWNet/session/session_receiver.h"
#include "JWNet/session/stream_traffic_counter.h"
#include "codec/msg_header.h"

namespace qznet {
namespace {

// Feeds a SessionReceiver from one end of a socket pair while the test writes to the other, and
// checks what each call hands over. Message builds bytes with a matching length prefix, Write
// sends a chosen part of them, and Receive offers the receiver a non-blocking read. That read
// returns a byte count, 0 for nothing yet and -1 for an end or a failure. One thread plays both
// ends, so a call that blocked would never be released.
class QZNetStreamReceiver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    ASSERT_TRUE(receiver_.Resize());
  }
  void TearDown() override {
    close(fds_[0]);
    // A test that closed this end itself sets it to -1, as a second close could hit a descriptor
    // number reused meanwhile.
    if (fds_[1] >= 0) close(fds_[1]);
  }

  static std::vector<uint8_t> Message(uint32_t command, uint16_t length) {
    std::vector<uint8_t> bytes(length, 0x5A);
    ByteStream writer(bytes.data(), bytes.size());
    WriteMsgHeader(writer, command);
    // Overwrites the first two bytes after the header is written, low byte first: 3000 is 0x0BB8
    // and becomes B8 0B.
    bytes[0] = static_cast<uint8_t>(length & 0xFF);
    bytes[1] = static_cast<uint8_t>(length >> 8);
    return bytes;
  }
  void Write(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    ASSERT_EQ(write(fds_[1], bytes.data() + from, count), static_cast<ssize_t>(count));
  }
  SessionReceiver::Status Receive() {
    auto source = [this](uint8_t* buffer, size_t size) -> int {
      const ssize_t got = recv(fds_[0], buffer, size, MSG_DONTWAIT);
      if (got > 0) return static_cast<int>(got);
      if (got == 0) return -1;  // the peer closed
      // An empty socket is no failure; reporting -1 here would turn each wait for more bytes into
      // an error.
      return errno == EAGAIN ? 0 : -1;
    };
    return receiver_.Receive(source, nullptr, &counter_);
  }

  int fds_[2] = {-1, -1};
  SessionReceiver receiver_;
  StreamTrafficCounter counter_;
};

TEST_F(QZNetStreamReceiver, AMessageWrittenInPiecesComesOutWhole) {
  const auto message = Message(CID_S2CFrameInfoNofity, 3000);
  // Five bytes hold the whole length prefix but cut the command short, so the receiver has to wait
  // inside the header.
  Write(message, 0, 5);
  EXPECT_EQ(Receive(), SessionReceiver::Status::kNothing);
  Write(message, 5, 2000);
  EXPECT_EQ(Receive(), SessionReceiver::Status::kNothing);
  Write(message, 2005, 995);
  ASSERT_EQ(Receive(), SessionReceiver::Status::kMessage);
  EXPECT_EQ(receiver_.Header().commandId, CID_S2CFrameInfoNofity);
  EXPECT_EQ(receiver_.Message(), message);
  // The counter sums all three pieces, 5 + 2000 + 995, not just the read that completed the
  // message.
  EXPECT_EQ(counter_.TotalReceived(), 3000u);
}

TEST_F(QZNetStreamReceiver, OneMessagePerCallFromABurst) {
  auto burst = Message(CID_C2SStatusReportRes, 8);
  const auto second = Message(CID_ClientLoginResponse, 40);
  burst.insert(burst.end(), second.begin(), second.end());
  // Both messages, 48 bytes, go out in one write. What the first call reads beyond its own message
  // has to be kept for the second.
  Write(burst, 0, burst.size());
  ASSERT_EQ(Receive(), SessionReceiver::Status::kMessage);
  EXPECT_EQ(receiver_.Header().commandId, CID_C2SStatusReportRes);
  ASSERT_EQ(Receive(), SessionReceiver::Status::kMessage);
  EXPECT_EQ(receiver_.Header().commandId, CID_ClientLoginResponse);
  EXPECT_EQ(Receive(), SessionReceiver::Status::kNothing);
}

TEST_F(QZNetStreamReceiver, AnOversizedPrefixIsAnErrorAndDiscardsTheBuffer) {
  auto bad = Message(CID_S2CFrameInfoNofity, 100);
  bad[0] = 0x01;
  // The prefix is little-endian, so 01 44 reads as 0x4401. Only 100 bytes follow, so the error
  // must come from the prefix alone and not after a wait for the rest.
  bad[1] = 0x44;  // 17409 bytes announced
  Write(bad, 0, bad.size());
  EXPECT_EQ(Receive(), SessionReceiver::Status::kError);
  // With a wrong length the start of the next message can't be found, so the buffered bytes are of
  // no use.
  EXPECT_EQ(receiver_.Buffered(), 0u);
}

// Each call hands over one message and reads only when no whole message is
// waiting: a flood of 1.2 MB of small messages waits in the socket, the ring
// stays within its capacity and every message is handed over in order.
TEST_F(QZNetStreamReceiver, AFloodOfSmallMessagesWaitsInTheSocketOnceTheRingIsFull) {
  // Once the socket is full a blocking write would hang, since the reads that drain it happen on
  // this same thread.
  ASSERT_EQ(fcntl(fds_[1], F_SETFL, O_NONBLOCK), 0);
  std::vector<uint8_t> flood;
  constexpr uint32_t kMessages = 100000;
  for (uint32_t i = 0; i < kMessages; ++i) {
    auto message = Message(CID_C2SStatusReportRes, 12);
    // Bytes 8 to 11 carry the message's number, low byte first, to check the order on arrival.
    for (int b = 0; b < 4; ++b) message[8 + b] = static_cast<uint8_t>(i >> (8 * b));
    flood.insert(flood.end(), message.begin(), message.end());
  }
  size_t written = 0;
  uint32_t handed = 0;
  uint32_t mostBuffered = 0;
  while (handed < kMessages) {
    if (written < flood.size()) {
      const ssize_t sent = write(fds_[1], flood.data() + written, flood.size() - written);
      // A write may stop in the middle of a message; the next round goes on from that byte. A full
      // socket returns -1 and is simply tried again.
      if (sent > 0) written += static_cast<size_t>(sent);
    }
    const SessionReceiver::Status status = Receive();
    ASSERT_NE(status, SessionReceiver::Status::kError);
    mostBuffered = std::max(mostBuffered, receiver_.Buffered());
    if (status != SessionReceiver::Status::kMessage) continue;
    const auto& got = receiver_.Message();
    // The top byte is widened first, because shifting a promoted int by 24 could reach its sign
    // bit.
    const uint32_t number = got[8] | got[9] << 8 | got[10] << 16 | static_cast<uint32_t>(got[11]) << 24;
    ASSERT_EQ(number, handed) << "in order, none lost";
    ++handed;
  }
  EXPECT_LE(mostBuffered, SessionReceiver::kRingCapacityBytes);
}

TEST_F(QZNetStreamReceiver, AClosedPeerIsAnError) {
  close(fds_[1]);
  // Tells TearDown that this end is already closed.
  fds_[1] = -1;
  EXPECT_EQ(Receive(), SessionReceiver::Status::kError);
}

}  // namespace
}  // namespace qznet
