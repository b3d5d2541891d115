/*
 * Checks the stream splitters on hand-made bytes and a running camera over a real loopback
 * connection. The camera picks a random 127.x.y.z address, which the Client helper takes from
 * host(), while the port is the default 7940. Client reuses the simulator's own FrameReader, so
 * these tests show that both ends agree, not that the framing matches another implementation.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cloudsim/direct_camera.h"
#include "q7_frame.h"

namespace cloudsim {
namespace {

std::vector<uint8_t> Request(uint8_t msgClass, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame = q7::Frame(msgClass, payload);
  // Frame writes 4 here, the camera's direction; a request carries 3.
  frame[7] = 3;
  return frame;
}

class Client {
 public:
  explicit Client(const std::string& host) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(7940);
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(fd_); }
  bool connected() const { return connected_; }
  void Send(const std::vector<uint8_t>& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
  bool Next(uint8_t& msgClass, std::vector<uint8_t>& payload) {
    // Frames already buffered are returned before waiting, since one read can bring several. With
    // 200 rounds of at most 20 ms each, a missing answer fails the test after about 4 s instead of
    // hanging it.
    for (int i = 0; i < 200; ++i) {
      if (reader_.Next(msgClass, payload)) return true;
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0) continue;
      uint8_t buffer[65536];
      ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
      if (count <= 0) return false;
      reader_.Add(buffer, static_cast<size_t>(count));
    }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
  q7::FrameReader reader_;
};

TEST(CloudsimCameraTest, AnnexBStreamSplitsIntoPictures) {
  // The start codes lie at 1, 7, 12 and 19. The units 0x67 and 0x68 join the IDR slice 0x65 in
  // bytes 0 to 17, and the slice 0x41 makes the second picture.
  std::vector<uint8_t> stream{0, 0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68, 2, 0, 0, 1, 0x65, 3, 3, 0, 0, 0, 1, 0x41, 4};
  std::vector<CameraPicture> pictures = SplitAnnexBPictures(stream);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_TRUE(pictures[0].key);
  EXPECT_EQ(pictures[0].bytes.size(), 18u);
  EXPECT_EQ(pictures[0].lastStartCode, 12u);
  EXPECT_FALSE(pictures[1].key);
  EXPECT_EQ(pictures[1].bytes, (std::vector<uint8_t>{0, 0, 0, 1, 0x41, 4}));
  // The header gives a length of 8 (0x01 shifted left by 3), so the ninth byte is a leftover that
  // forms no frame.
  std::vector<uint8_t> adts{0xFF, 0xF1, 0x50, 0x80, 0x01, 0x1F, 0xFC, 0xAA, 0xFF};
  EXPECT_EQ(SplitAdtsFrames(adts).size(), 1u);
}

TEST(CloudsimCameraTest, AnswersLoginsAndSendsRecordListsInFrames) {
  DirectCameraConfig config;
  config.login = "admin:pw";
  config.refusedResult = 2;
  config.videoCodec = 3;
  config.records = {{1, 2}, {3, 4}, {5, 6}};
  config.recordsPerFrame = 2;
  DirectCamera camera(config, {});
  ASSERT_TRUE(camera.Start());
  Client client(camera.host());
  ASSERT_TRUE(client.connected());
  uint8_t msgClass = 0;
  std::vector<uint8_t> payload;
  client.Send(Request(1, {'x'}));
  ASSERT_TRUE(client.Next(msgClass, payload));
  // The refusal code, then the video codec set above and the defaults for audio codec and stream
  // count.
  EXPECT_EQ(payload, (std::vector<uint8_t>{2, 3, 1, 1}));
  client.Send(Request(1, {'a', 'd', 'm', 'i', 'n', ':', 'p', 'w'}));
  ASSERT_TRUE(client.Next(msgClass, payload));
  EXPECT_EQ(payload[0], 1);
  client.Send(Request(0x35, std::vector<uint8_t>(40, 0)));
  ASSERT_TRUE(client.Next(msgClass, payload));
  EXPECT_EQ(msgClass, 0x35);
  // Two of the three records fit the first frame, at 16 bytes each behind the 40-byte header. The
  // second frame starts at record 2 and holds one.
  EXPECT_EQ(payload.size(), 40u + 32);
  EXPECT_EQ(q7::GetLe32(&payload[8]), 3u);
  ASSERT_TRUE(client.Next(msgClass, payload));
  EXPECT_EQ(q7::GetLe32(&payload[12]), 2u);
  EXPECT_EQ(q7::GetLe32(&payload[16]), 1u);
  EXPECT_EQ(q7::GetLe32(&payload[40]), 5u);
  EXPECT_EQ(camera.Requests().size(), 3u);
}

}  // namespace
}  // namespace cloudsim
