#pragma once
// The program's control endpoint: a plain-http listener on 127.0.0.1 through
// which an outside test steers a running simulator (see README.md).
//
//   GET  /journal          every recorded request (JSON array)
//   POST /journal/clear    forget the journal
//   POST /script           {"service","method","path","status","content_type","body","times"}
//   POST /fault            {"service","method","path","kind",...} (kinds as Fault::Kind)
//   POST /release          end held answers (the web services' and the record server's)
//   POST /clear            drop every script and fault, and the record server's hold
//   POST /expire_tokens    make every issued token expired
//   POST /shutdown         ask the program to stop
//   POST /stream/stop      {"server": n} stream server n dies: its connections close, nothing listens
//   POST /stream/start     {"server": n} stream server n comes back on its old port
//   POST /stream/fault     {"server": n, "kind": k, "at_frame": f, "connection": c} its next stream (or
//                          connection c's) breaks once (a message, the connection, or the pictures that follow)
//   POST /stream/sessions  {"server": n} -> {"sessions": [...]}: its logged-in connections and what each was sent
//   POST /stream/logins    {"server": n} -> {"logins": k}: the logins stream server n admitted so far
//   POST /push             {"message": {...}} pushed to every push connection
//   POST /push/drop        every push connection ends, as from a server gone away
//   POST /record/pace      {"pictures_per_second": n} record downloads send at most n pictures a second (0: unpaced)
//   POST /record/stop      the record server dies: its connections close, nothing listens (its port stays bound)
//   POST /record/start     the record server comes back on its old port
//   POST /record/hold      {"delay_ms": n, "times": t} its next t list queries (default every one) are
//                          answered n ms after they came or at /release (0: none is held)
//
// A command without a body is an empty one ({}).
#include <json/json.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace cloudsim {

class Simulator;

// How the control endpoint reaches the program's stream servers (the device
// chain lives beside the simulator, not in it).
struct StreamServerSwitch {
  std::function<bool(size_t index)> stop;
  std::function<bool(size_t index, std::string* error)> start;
  std::function<bool(size_t index, const std::string& kind, size_t atFrame, int connection, std::string* error)> fault;
  std::function<int(size_t index)> logins;  // admitted so far; -1: no such server
  // The logged-in connections as the answer's "sessions" array; null: no such server.
  std::function<Json::Value(size_t index)> sessions;
};

// How the control endpoint reaches the program's push-message server (the
// record server that starts before the simulator); each returns the number
// of connections it reached.
struct PushServerSwitch {
  std::function<int(const std::string& messageJson)> push;
  std::function<int()> drop;
};

// How the control endpoint reaches the record downloads of that server.
struct RecordServerSwitch {
  std::function<void(int picturesPerSecond)> pace;
  std::function<int()> stop;  // the number of connections it ended
  std::function<void()> start;
  std::function<void(uint32_t ms, int times)> hold;  // of its list queries; 0 ms: none
  std::function<void()> release;                     // its held queries are answered
};

class ControlServer {
 public:
  explicit ControlServer(Simulator& simulator, StreamServerSwitch streams = {}, PushServerSwitch pushes = {},
                         RecordServerSwitch records = {});
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Listens on `port` of 127.0.0.1 (0: an ephemeral one).
  bool Open(std::string* error, int port = 0);
  void Close();
  int Port() const;
  std::string Url() const;

  // Blocks until /shutdown was asked for, or `timeoutMs` (real time) passed.
  bool WaitForShutdown(int timeoutMs);

  class Server;

 private:
  Simulator& simulator_;
  StreamServerSwitch streams_;
  PushServerSwitch pushes_;
  RecordServerSwitch records_;
  std::unique_ptr<Server> server_;
  std::mutex mutex_;
  std::condition_variable shutdownAsked_;
  bool shutdown_ = false;
};

}  // namespace cloudsim
