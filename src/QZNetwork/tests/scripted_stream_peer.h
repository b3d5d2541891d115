#pragma once
// A small stream-server (or device) peer on loopback for the session tests:
// it accepts one connection at a time, answers the key exchange with its
// own big-number arithmetic, answers logins as told, records every message
// the client sends (unscrambled) and sends what a test hands it. The
// messages it sends are assembled by hand (stream_wire.h), apart from the
// code under test.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "codec/wire_types.h"

namespace qznet::testing {

class ScriptedStreamPeer {
 public:
  struct Script {
    bool direct = false;        // a device: no key exchange, device login
    bool answerLogin = true;    // false: never answers a login
    int32_t loginResult = 0;
    uint32_t loginOptions = 0;  // 0x04: memory card
    uint8_t codecs = 0x00;      // video codec in the high 4 bits
    uint32_t statusFlags = 0;   // 0x20: private model open
  };
  struct Message {
    int connection = 0;
    uint32_t command = 0;
    std::vector<uint8_t> bytes;  // whole message, header included
  };

  ScriptedStreamPeer();
  ~ScriptedStreamPeer();
  ScriptedStreamPeer(const ScriptedStreamPeer&) = delete;
  ScriptedStreamPeer& operator=(const ScriptedStreamPeer&) = delete;

  void SetScript(const Script& script);
  EntryEndpoint Endpoint() const;
  uint16_t Port() const { return port_; }

  std::vector<Message> Received();
  size_t Count(uint32_t command);
  int Accepted() { return accepted_; }
  // The process clock's time at each accept.
  std::vector<uint64_t> AcceptTimes();
  int Ended() { return ended_; }
  bool LoggedIn() { return loggedIn_; }

  // Sends a message on the current connection (scrambled once keyed).
  bool Send(std::vector<uint8_t> message);
  // Sends raw bytes as they are.
  bool SendRaw(const std::vector<uint8_t>& bytes);
  void DropConnection();

 private:
  void Run();
  bool Accept();
  void ReadSome();
  void Handle(std::vector<uint8_t> message);
  void AnswerKeyExchange(const std::vector<uint8_t>& request);
  void AnswerLogin();
  bool WriteAll(const std::vector<uint8_t>& bytes);
  void EndConnection();

  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};

  std::mutex mutex_;
  Script script_;
  int fd_ = -1;
  int connection_ = 0;
  std::vector<uint8_t> pending_;
  std::vector<uint8_t> key_;
  std::vector<Message> received_;
  std::vector<uint64_t> acceptTimes_;
  std::atomic<int> accepted_{0};
  std::atomic<int> ended_{0};
  std::atomic<bool> loggedIn_{false};
};

}  // namespace qznet::testing
