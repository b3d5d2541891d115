#pragma once
// Test stand-ins for apigate's peers: a host that records every result the
// notify callback delivers (copying the records during the call, as the
// business layer does), and a raw HTTP responder for answers whose exact
// header order matters or that never come.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apigate/sdk_result.h"

struct RecordedNotice {
  int msgId = 0;
  std::vector<uint8_t> data;
  std::vector<uint8_t> extra;
  SdkResult Result() const;
};

class RecordingHost {
 public:
  RecordingHost();   // becomes the process's current host
  ~RecordingHost();
  static int Callback(int msgId, void* data, void* extra, int dataSize, int extraSize);

  std::vector<RecordedNotice> Notices();
  bool WaitForCount(size_t count, int timeoutMs = 5000);
  // Runs inside the callback, after the notice is recorded.
  void SetReaction(std::function<void(const RecordedNotice&)> reaction);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedNotice> notices_;
  std::function<void(const RecordedNotice&)> reaction_;
};

// Answers its connections on 127.0.0.1 in turn, one a response, with the
// given bytes once it has read the whole request (its head and the body its
// Content-Length gives). An empty response closes that connection without a
// byte of answer, as a peer that drops a request it had.
class RawResponder {
 public:
  explicit RawResponder(std::string response);
  explicit RawResponder(std::vector<std::string> responses);
  ~RawResponder();
  std::string Url(const std::string& path) const;
  // The requests read so far.
  int Requests() const { return requests_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// A gate that blocking tasks wait on until the test opens it.
class Gate {
 public:
  void Open();
  void Wait();
  // Ends as soon as `count` tasks wait; the bound only ends a wait for
  // workers that never start, and a loaded machine can take seconds to run
  // a new thread.
  bool WaitForWaiters(int count, int timeoutMs = 60000);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int waiters_ = 0;
};

// What ffprobe reads of the streams behind `url` (a file or an address):
// one codec type a line; empty when it reads nothing.
std::string ProbeStreams(const std::string& url);
