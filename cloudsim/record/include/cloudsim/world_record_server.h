#pragma once
// The record and push-message server of a simulator run: it logs in the
// tokens that the simulator's sessions hold live and lists the records of
// the world's device channels (a device's record periods, on each of its
// channels). It starts before the
// simulator (whose options then name its port as the discovery service's
// record node) and is attached to the simulator once that exists.
#include <atomic>
#include <string>

#include "cloudsim/record_server.h"

namespace cloudsim {

class Simulator;
struct Options;

class WorldRecordServer {
 public:
  WorldRecordServer();
  ~WorldRecordServer();
  WorldRecordServer(const WorldRecordServer&) = delete;
  WorldRecordServer& operator=(const WorldRecordServer&) = delete;

  // Listens on a loopback port; false (with the reason) when it cannot.
  bool Start(std::string* error = nullptr);
  void Stop();
  int Port() const { return running_ ? server_.Port() : 0; }
  // `options` naming this server as the record node.
  Options NamedIn(Options options) const;
  // The simulator whose sessions check the tokens; nullptr refuses every
  // login. It must stay alive until it is detached or the server stops.
  void Attach(Simulator* simulator) { simulator_ = simulator; }
  RecordServer& server() { return server_; }

 private:
  std::atomic<Simulator*> simulator_{nullptr};
  RecordServer server_;
  bool running_ = false;
};

}  // namespace cloudsim
