#pragma once
// The simulator's record and push-message server: one loopback TCP port that
// speaks the JSON text frames (ended by an empty line) of record-download and
// push-message sessions. It checks login tokens, answers keepalives, pushes
// scripted messages to every logged-in push connection, and misbehaves per
// connection on request. Its framing is its own; it shares no code with the
// client.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cloudsim {

// How one connection misbehaves.
struct RecordFaults {
  bool splitWrites = false;     // every answer leaves one byte a write
  bool garbageFirst = false;    // bytes that start no frame before the login answer
  bool badJsonFirst = false;    // a delimited frame that is not JSON before the login answer
  bool oversizedFrame = false;  // after the login answer, a text frame longer than any receive buffer
  bool silence = false;         // reads everything, answers nothing
  bool closeAfterLogin = false; // the server ends the connection after the login answer
};

struct RecordConnectionInfo {
  std::string loginCommand;  // empty until a login came
  std::string token;
  bool loggedIn = false;
  int keepAlives = 0;
  std::vector<std::string> commands;  // every command received, in order
  bool closed = false;
};

class RecordServer {
 public:
  // Tokens that `accept` answers true for may log in.
  explicit RecordServer(std::function<bool(const std::string& token)> accept);
  ~RecordServer();
  RecordServer(const RecordServer&) = delete;
  RecordServer& operator=(const RecordServer&) = delete;

  bool Start();
  void Stop();
  int Port() const;

  // Connection n (0-based) gets faults[n]; the last entry serves every later one.
  void SetFaults(std::vector<RecordFaults> faults);
  // Stops listening (connects are refused) until called with false, which
  // listens again on the same port.
  void RefuseConnections(bool refuse);
  // Sends `messageJson` (the object that goes under data.message) to every
  // connection logged in to the push service; the number it reached.
  int Push(const std::string& messageJson);
  std::vector<RecordConnectionInfo> Connections() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace cloudsim
