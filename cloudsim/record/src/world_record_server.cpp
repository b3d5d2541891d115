#include "cloudsim/world_record_server.h"

#include "cloudsim/simulator.h"

namespace cloudsim {

WorldRecordServer::WorldRecordServer()
    : server_([this](const std::string& token) {
        Simulator* simulator = simulator_.load();
        return simulator != nullptr && simulator->TokenLive(token);
      }) {}

WorldRecordServer::~WorldRecordServer() { Stop(); }

bool WorldRecordServer::Start(std::string* error) {
  if (running_) return true;
  running_ = server_.Start();
  if (!running_ && error) *error = "the record server cannot listen on loopback";
  return running_;
}

void WorldRecordServer::Stop() {
  server_.Stop();
  running_ = false;
}

Options WorldRecordServer::NamedIn(Options options) const {
  options.recordServerPort = server_.Port();
  return options;
}

}  // namespace cloudsim
