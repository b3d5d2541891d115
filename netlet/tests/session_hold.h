#pragma once
// Helpers of the session tests: a bound for waits, and a session's thread
// held for a test. A session handles one message at a time, so while its
// thread waits inside one of its notices, whatever is queued meanwhile (an
// answer the test posts as the socket engine would, the request a due
// timer posts) waits behind it in its own queue.
#include <cstddef>
#include <string>

#include <cloudsim/record_server.h>

#include "netlet/netlet.h"
#include "server/server_proc.h"

namespace netlet::testing {

// A wait ends with its event; its bound only stops a hang, and a loaded
// machine takes many times longer than an idle one.
constexpr int kEventWaitMs = 60000;

class SessionHold {
 public:
  // Every notice but the held one goes on to `others`. Set Notice as the
  // notice callback while the hold is in use.
  explicit SessionHold(NetNotifyProc others);
  ~SessionHold();  // lets go, so that a failed test still stops the session
  SessionHold(const SessionHold&) = delete;
  SessionHold& operator=(const SessionHold&) = delete;

  static void Notice(int32_t id, void* data, void* extra, int32_t dataSize, int32_t extraSize);
  // Holds the session's thread once it is through what it handles now:
  // inside the notice of a push-login answer posted to it, which a record
  // session has no use for. False when it is not held within 20 s.
  bool Hold(CServerProc& session);
  void Release();
};

// Waits until the record server's connection (counted from 0 as accepted)
// has been sent `command`.
bool WaitForCommand(const cloudsim::RecordServer& server, size_t connection, const std::string& command);

// Runs the timers that came due on this thread's session windows (each
// session's window belongs to the thread that made the session).
void PumpSessionWindows();

// Queues a text frame of the server for the session, as the socket engine
// does with what it reads.
void PostAnswer(CServerProc& session, int msgId, const std::string& text);

}  // namespace netlet::testing
