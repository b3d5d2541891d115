#pragma once
// The task of one request message: takes its message out of the pending
// list, lets the interface class of its group dispatch it, and reports the
// handler's results to the host.
#include <cstdint>
#include <string>

#include "core/thread_pool.h"

class webRunable : public Runnable {
 public:
  explicit webRunable(int sequence) : sequence_(sequence) {}
  ~webRunable() override = default;

  void Run() override;
  // Passes a result to the host's callback; -1 when none is registered, or
  // when a login took place and its token has since been emptied.
  virtual int Notify(int msgId, void* data, void* extra, int dataSize, int extraSize);
  // Runs the handler of the command; 1 when the class has one, else 0 and
  // nothing happens.
  virtual int Dispatch(int command, void* param1, void* param2);
  // The result id that answers the command with a failure when its request
  // could not be run at all; 0 when the command reports nothing.
  virtual int FailureResultId(int command) const;
  // The nExtra of that answer, from the request's blocks; 0 unless the
  // command's results name what they are about (a device, say).
  virtual int32_t FailureExtra(int command, void* param1, void* param2) const;

  // Node-list address of the message servers.
  static void BuildTwsNodeUrl(const char* typeId, std::string& out);

  int Sequence() const { return sequence_; }

 private:
  int sequence_;
};
