// A record server's stop answer ends what it had sent of the download: the
// frames that came before it and still wait in the session's media queue
// are thrown away, never written. A peer of the test's own on loopback
// answers the login and the start, sends audio frames and then the stop
// answer while the session is held in the start notification, so that the
// frames are queued when the answer is taken. A lost connection waits in
// that queue too, behind the frames before it: it is kept, and told.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <vexor/base/debug_output.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include "net_text.h"
#include "netlet/netlet.h"
#include "records/side_files.h"
#include "session_hold.h"
#include "socket_driver.h"

namespace netlet {
namespace stop_answer {
namespace {

constexpr int kFramesBeforeStop = 20;
constexpr size_t kAudioBytes = 160;  // 20 ms of G.711 at 8 kHz

std::string Frame(const std::string& cmd, int error = 0) {
  return "{\"cmd\":\"" + cmd + "\",\"error\":" + std::to_string(error) + ",\"serial\":\"0\",\"data\":{}}\r\n\r\n";
}

// One G.711 packet (payload type 8) framed as interleaved RTP.
std::string AudioPacket(uint16_t seq) {
  std::string rtp(12 + kAudioBytes, '\x55');
  const uint32_t ts = 1000u + 160u * seq;
  rtp[0] = '\x80';
  rtp[1] = 8;
  rtp[2] = static_cast<char>(seq >> 8);
  rtp[3] = static_cast<char>(seq & 0xFF);
  for (int i = 0; i < 4; ++i) rtp[4 + i] = static_cast<char>(ts >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) rtp[8 + i] = static_cast<char>(0x11 * (i + 1));
  std::string packet = "$";
  packet += '\x01';
  packet += static_cast<char>(rtp.size() >> 8);
  packet += static_cast<char>(rtp.size() & 0xFF);
  return packet + rtp;
}

// A record server of one connection: it answers the login and the start,
// then sends the frames and the stop answer at once, unasked, and, when
// told to, ends the connection behind them.
class StopPeer {
 public:
  explicit StopPeer(bool closeAfterStop) : closeAfterStop_(closeAfterStop) {
    listener_ = testing::ListenOnLoopback(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~StopPeer() {
    shutdown(listener_, SHUT_RDWR);
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (connection_ >= 0) shutdown(connection_, SHUT_RDWR);
    }
    thread_.join();
    close(listener_);
    if (connection_ >= 0) close(connection_);
  }

  int Port() const { return port_; }
  bool SentAll() const { return sentAll_; }

  // Bytes written that the client's side has not yet acknowledged.
  int Unacknowledged() {
    std::lock_guard<std::mutex> guard(lock_);
    int pending = -1;
    if (connection_ >= 0) ioctl(connection_, SIOCOUTQ, &pending);
    return pending;
  }

  bool Send(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    size_t sent = 0;
    while (connection_ >= 0 && sent < bytes.size()) {
      const ssize_t n = send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return sent == bytes.size();
  }

 private:
  void Serve() {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    {
      std::lock_guard<std::mutex> guard(lock_);
      connection_ = fd;
    }
    std::string pending;
    char chunk[4096];
    for (;;) {
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      pending.append(chunk, static_cast<size_t>(got));
      for (size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos; pending.erase(0, end + 4)) {
        const std::string frame = pending.substr(0, end);
        if (frame.find("\"client_login_download_req\"") != std::string::npos) {
          Send(Frame("client_login_download_ack"));
        } else if (frame.find("\"start_download_req\"") != std::string::npos) {
          std::string bytes = Frame("start_download_ack");
          for (int i = 0; i < kFramesBeforeStop; ++i) bytes += AudioPacket(static_cast<uint16_t>(i + 1));
          bytes += Frame("stop_download_ack");
          sentAll_ = Send(bytes);
          if (closeAfterStop_) shutdown(fd, SHUT_WR);
        }
      }
    }
  }

  const bool closeAfterStop_;
  int listener_ = -1;
  int port_ = 0;
  std::mutex lock_;
  int connection_ = -1;
  std::atomic<bool> sentAll_{false};
  std::thread thread_;
};

// The session's thread waits in the start notification until released.
std::mutex g_holdLock;
std::condition_variable g_holdChanged;
bool g_held = false;
bool g_released = false;
std::atomic<int> g_lossesTold{0};

void HoldInTheStartAnswer(int32_t id, void*, void*, int32_t, int32_t) {
  if (id == NET_NTF_KEEPALIVE_FAILED) ++g_lossesTold;
  if (id != NET_NTF_DOWNLOAD_START_RSP) return;
  std::unique_lock<std::mutex> guard(g_holdLock);
  g_held = true;
  g_holdChanged.notify_all();
  g_holdChanged.wait_for(guard, std::chrono::seconds(20), [] { return g_released; });
}

void Release() {
  std::lock_guard<std::mutex> guard(g_holdLock);
  g_released = true;
  g_holdChanged.notify_all();
}

using testing::PumpSessionWindows;

int64_t BytesOf(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<int64_t>(size);
}

// Whether the server ends the connection right behind its stop answer.
class NetletStopAnswer : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> guard(g_holdLock);
      g_held = g_released = false;
    }
    g_lossesTold = 0;
    Net_SetNotify(&HoldInTheStartAnswer);
    Net_SetUserDirPath(userDir_.path().c_str(), false);
  }
  void TearDown() override {
    Release();
    Net_Free();
    Net_SetNotify(nullptr);
  }

  vextest::ScopedManualClock clock_;
  vextest::TempDir userDir_, saveDir_;
  StopPeer peer_{GetParam()};
};

TEST_P(NetletStopAnswer, FramesStillQueuedWhenTheStopAnswerIsTakenAreNeverWrittenAndALossIsStillTold) {
  const bool closed = GetParam();
  NetServerParam server{};
  server.key.emType = 2;
  CopyText(server.key.achDeviceSn, "VXT0000001");
  CopyText(server.key.achSn, "VXT0000001");
  server.key.dwAutoID = 7001;
  CopyText(server.achIP, "127.0.0.1");
  server.wPort = static_cast<uint16_t>(peer_.Port());
  CopyText(server.achToken, "token-of-13800000001");
  DownloadRecord record = FreshDownloadRecord();
  record.emRecordState = kRecordWaiting;
  record.key = server.key;
  CopyText(record.achRecordID, "VXT0000001#7001@1&stopped");
  CopyText(record.achRecordName, "stopped");
  CopyText(record.achFileName, "stopped");
  CopyText(record.achShowName, "stopped.mp4");
  CopyText(record.achSavePath, saveDir_.path());
  record.dwFileSize = 1 << 20;
  record.s_tm = 1700000000;
  record.e_tm = 1700000002;
  ASSERT_EQ(Net_Start_Download_Record(&record, false, &server), 0);

  // The session holds in the start notification, its files open; every
  // byte of the frames and of the stop answer reaches the client's side.
  {
    std::unique_lock<std::mutex> guard(g_holdLock);
    ASSERT_TRUE(g_holdChanged.wait_for(guard, std::chrono::seconds(10), [] { return g_held; }));
  }
  ASSERT_TRUE(vextest::WaitUntil([&] { return peer_.SentAll() && peer_.Unacknowledged() == 0; }, 10000));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the transport reads what arrived

  vexbase::DebugOutputCapture capture;
  clock_->AdvanceMs(5000);  // the queue line is due again
  Release();
  if (!closed) {
    // Once the stop answer has been taken, a failure notice (a media
    // message) comes and ends the record, behind whatever was still queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(peer_.Send(Frame("download_fail_notify", 1)));
  }
  // A closed connection's loss waited behind the frames: it is not thrown
  // away with them, the record fails at once and the loss is told.
  DownloadRecord listed{};
  ASSERT_TRUE(vextest::WaitUntil([&] {
    PumpSessionWindows();
    return Net_RecordDownloadState(record.achRecordID, &listed) == kRecordFailed && (!closed || g_lossesTold > 0);
  }, 10000));
  EXPECT_EQ(g_lossesTold.load(), closed ? 1 : 0);

  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines())
    if (line.rfind("req [", 0) == 0) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  int requests = -1, answers = -1, media = -1;
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "req [%d], ack: [%d], data: [%d]", &requests, &answers, &media), 3);
  EXPECT_EQ(answers, 1) << "the stop answer waited: " << lines[0];
  EXPECT_EQ(media, kFramesBeforeStop + (closed ? 1 : 0)) << "the frames (and the loss) waited: " << lines[0];

  EXPECT_EQ(listed.dwDownSize, 0u);
  const SidePaths paths = SidePathsOf(listed);
  EXPECT_EQ(BytesOf(paths.g711), 0) << paths.g711;
  EXPECT_EQ(BytesOf(paths.g711Index), 0) << paths.g711Index;
}

INSTANTIATE_TEST_SUITE_P(Server, NetletStopAnswer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("ClosesBehindIt") : std::string("StaysConnected");
                         });

}  // namespace
}  // namespace stop_answer
}  // namespace netlet
