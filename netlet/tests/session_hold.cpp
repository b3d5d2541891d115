/*
 * Stops a session's thread inside its own notice callback and lets it go again, so that a test can
 * queue messages behind it in a known order. Hold posts a stray push-login answer, the session
 * reports it through Notice, and Notice blocks there until Release. The state is file-wide because
 * the callback is a plain function without an object, so one hold can be in use at a time.
 */
#include "session_hold.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include "server/socket_event.h"

namespace netlet::testing {
namespace {

std::mutex g_lock;
std::condition_variable g_changed;
bool g_held = false;
bool g_released = false;
NetNotifyProc g_others = nullptr;

}  // namespace

SessionHold::SessionHold(NetNotifyProc others) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Clears what an earlier hold left; a leftover release would let the thread straight through.
  g_held = g_released = false;
  g_others = others;
}

SessionHold::~SessionHold() { Release(); }

void SessionHold::Notice(int32_t id, void* data, void* extra, int32_t dataSize, int32_t extraSize) {
  if (id != NET_NTF_LOGIN_MSG_SERVER_RSP) {
    NetNotifyProc others = nullptr;
    {
      // The pointer is copied out so that the forwarded callback runs without the lock.
      std::lock_guard<std::mutex> guard(g_lock);
      others = g_others;
    }
    if (others) others(id, data, extra, dataSize, extraSize);
    return;
  }
  std::unique_lock<std::mutex> guard(g_lock);
  g_held = true;
  g_changed.notify_all();
  // Waiting gives up the lock, so Hold can see g_held and Release can set its flag.
  g_changed.wait(guard, [] { return g_released; });
}

bool SessionHold::Hold(CServerProc& session) {
  SocketEvent stray;
  stray.kind = kSocketText;
  stray.msgId = NET_EVT_LOGIN_PUSH_ACK;
  session.PostSocketEvent(stray, nullptr);
  std::unique_lock<std::mutex> guard(g_lock);
  return g_changed.wait_for(guard, std::chrono::seconds(20), [] { return g_held; });
}

void SessionHold::Release() {
  std::lock_guard<std::mutex> guard(g_lock);
  // Stays set until the next SessionHold, so later push-login notices pass without blocking.
  g_released = true;
  g_changed.notify_all();
}

bool WaitForCommand(const cloudsim::RecordServer& server, size_t connection, const std::string& command) {
  return vextest::WaitUntil([&] {
    const std::vector<cloudsim::RecordConnectionInfo> connections = server.Connections();
    if (connections.size() <= connection) return false;
    const std::vector<std::string>& commands = connections[connection].commands;
    return std::find(commands.begin(), commands.end(), command) != commands.end();
  }, kEventWaitMs);
}

void PumpSessionWindows() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void PostAnswer(CServerProc& session, int msgId, const std::string& text) {
  SocketEvent answer;
  answer.kind = kSocketText;
  answer.msgId = msgId;
  answer.length = static_cast<uint32_t>(text.size());
  session.PostSocketEvent(answer, text.data());
}

}  // namespace netlet::testing
