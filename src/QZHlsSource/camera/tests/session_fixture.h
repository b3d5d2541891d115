#pragma once
// A session connected to a raw camera peer, for the protocol tests.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "camera_peer.h"
#include "ipc_libtcp.h"

namespace camtest {

inline bool WaitConnected(ipc_tcp_session* session) {
  for (int i = 0; i < 300; ++i) {
    int state = ipc_tcp_check_connect(session);
    if (state == 0) return true;
    if (state < 0) return false;
    usleep(10000);
  }
  return false;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(peer.host().empty());
    session = ipc_tcp_create(peer.host().c_str());
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitConnected(session));
    ipc_tcp_set_abort(session, &abort);
  }
  void TearDown() override { ipc_tcp_destroy(session); }

  // Logs in against the peer's answer; returns the login result.
  int Login(const Bytes& answer, const char* text = "admin:secret") {
    auto result = std::async(std::launch::async, [&] { return ipc_tcp_login(session, text); });
    ReceivedFrame request;
    EXPECT_TRUE(peer.ReadFrame(request));
    EXPECT_EQ(request.msgClass, 1);
    EXPECT_EQ(request.kind, 3);
    EXPECT_EQ(std::string(request.payload.begin(), request.payload.end()), text);
    peer.Send(answer);
    return result.get();
  }

  // Read steps until a unit is ready (or the step budget runs out).
  Bytes NextUnit(int steps = 300) {
    for (int i = 0; i < steps; ++i) {
      int step = ipc_tcp_read_packet(session);
      if (step < 0) return {};
      if (step == 0) {
        const uint8_t* bytes = nullptr;
        int count = 0;
        if (ipc_tcp_get_packet(session, &bytes, &count) == 0) return Bytes(bytes, bytes + count);
      }
    }
    return {};
  }

  CameraPeer peer;
  std::atomic<int32_t> abort{0};
  ipc_tcp_session* session = nullptr;
};

}  // namespace camtest
