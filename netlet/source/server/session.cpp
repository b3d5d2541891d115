/*
 * Builds the JSON frames of a session and hands them, under the session's key, to the shared TCP
 * engine. SessionLogin() stores the login and starts the connect; SendLoginFrame() sends what was
 * stored, so it has to come later. Both kinds of frame end with an empty line.
 */
#include "session.h"

#include <cjson/cJSON.h>

#include <corekit/log_file.h>

#include "tcp_client_engine.h"

namespace netlet {

// cJSON does the quoting and escaping. If it cannot allocate, the result is an empty JSON string,
// so the surrounding frame stays well formed.
std::string JsonString(const std::string& text) {
  cJSON* item = cJSON_CreateString(text.c_str());
  char* printed = item ? cJSON_PrintUnformatted(item) : nullptr;
  std::string out = printed ? printed : "\"\"";
  cJSON_free(printed);
  cJSON_Delete(item);
  return out;
}

std::string BuildLoginFrame(const LoginParam& login) {
  return "{\"cmd\":" + JsonString(login.command) + ",\"data\":{\"token\":" + JsonString(login.token) +
         "},\"serial\":\"" + std::to_string(login.serial) + "\"}\r\n\r\n";
}

// The data goes in unescaped and must already be JSON; empty data becomes {}.
std::string BuildRequest(int32_t serial, const std::string& command, const std::string& data) {
  return "{\"serial\":\"" + std::to_string(serial) + "\",\"cmd\":" + JsonString(command) +
         ",\"data\":" + (data.empty() ? std::string("{}") : data) + "}\r\n\r\n";
}

bool CSession::SessionLogin(const LoginParam& login) {
  if (state_ == kLoggedIn) return true;
  login_ = login;
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, 8, "[CSession::SessionLogin] IP=%u, Port=%d", address_,
                                       port_);
  if (!CTCPClientSocketEngine::Instance().ConnectServer(key_, address_, port_)) return false;
  state_ = kConnecting;
  return true;
}

bool CSession::SendLoginFrame() { return SessionSend(kTagLogin, BuildLoginFrame(login_)); }

bool CSession::SessionSend(int tag, const std::string& frame) {
  return CTCPClientSocketEngine::Instance().SendToServer(key_, tag, frame.data(), frame.size());
}

void CSession::SessionClose() {
  state_ = kNotConnected;
  CTCPClientSocketEngine::Instance().CloseServer(key_);
}

}  // namespace netlet
