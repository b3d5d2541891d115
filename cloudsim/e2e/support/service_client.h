#pragma once
// The client's own service library (apigate) as the end-to-end programs use
// it: sign in through the domain list and the login, then ask the play token
// of a device channel. It reads the service settings file that
// VEXOR_SERVICE_INI names. One instance per process (apigate's notify
// callback is process-wide).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "cloudsim/world.h"

namespace cloudsim::e2e {

struct PlayToken {
  int code = -1;  // the request's result code; 0 success
  std::string liveDeviceId;
  std::string liveToken;
  std::string playbackDeviceId;
  std::string playbackToken;
};

// The record server a download goes to, with the login token it checks.
struct RecordNode {
  int code = -1;  // the request's result code; 0 success
  std::string ip;
  uint16_t port = 0;
  std::string token;
};

class ServiceClient {
 public:
  ServiceClient();
  ~ServiceClient();
  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  // The login's result code (0 signed in); -1 when no answer came in time.
  int SignIn(const std::string& account, const std::string& password, int waitMs = 20000);
  PlayToken TokenOf(const Device& device, int channel, int waitMs = 20000);
  // The record node of a download record (the record client's 4392-byte
  // record, whose serial the service looks the node up by).
  RecordNode RecordNodeOf(const void* downloadRecord, int waitMs = 20000);

 private:
  struct Notice {
    int msgId = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> extra;
  };
  static int Callback(int msgId, void* data, void* extra, int dataSize, int extraSize);
  // The next notice of msgId after the `seen` ones; false when none came.
  bool WaitNotice(int msgId, size_t seen, int waitMs, Notice* out);
  size_t CountOf(int msgId);

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Notice> notices_;
};

}  // namespace cloudsim::e2e
