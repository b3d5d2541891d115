#pragma once
// The connection and login state of one server session.
#include <cstdint>
#include <string>

#include "netlet/netlet.h"

namespace netlet {

enum SessionState : int32_t { kNotConnected = 0, kConnecting = 1, kLoggedIn = 2 };

struct LoginParam {
  int32_t serial = 0;
  std::string command;
  std::string token;
};

class CSession {
 public:
  void SetServer(uint32_t address, uint16_t port) {
    address_ = address;
    port_ = port;
  }
  void SetKey(const ServerKey& key) { key_ = key; }
  const ServerKey& Key() const { return key_; }
  int32_t State() const { return state_; }
  void SetState(int32_t state) { state_ = state; }

  // Starts the connect unless logged in already; false when it could not.
  bool SessionLogin(const LoginParam& login);
  bool SendLoginFrame();
  bool SessionSend(int tag, const std::string& frame);
  void SessionClose();

 private:
  int32_t state_ = kNotConnected;
  ServerKey key_{};
  uint32_t address_ = 0;
  uint16_t port_ = 0;
  LoginParam login_;
};

// Frames of the client: the login frame and every other request.
std::string BuildLoginFrame(const LoginParam& login);
std::string BuildRequest(int32_t serial, const std::string& command, const std::string& data);
// A text as a JSON string literal (quotes included).
std::string JsonString(const std::string& text);

constexpr int kTagConnect = 2186;
constexpr int kTagLogin = 2188;
constexpr int kTagKeepAlive = 2189;
constexpr int kTagQueryRecord = 2190;

}  // namespace netlet
