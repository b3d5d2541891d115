#pragma once
// The record and push-message server of a simulator run: it logs in the
// tokens that the simulator's sessions hold live and lists the records of
// the world's device channels (a device's record periods, on each of its
// channels, sized by the device's bit rate), and serves their downloads
// with the device's clip played over the span asked for (made with the
// ffmpeg program on the first download, in a folder of its own that goes
// with the server). It starts before the
// simulator (whose options then name its port as the discovery service's
// record node) and is attached to the simulator once that exists.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cloudsim/record_server.h"

namespace cloudsim {

class Simulator;
struct DeviceMedia;
struct Options;

class WorldRecordServer {
 public:
  WorldRecordServer();
  ~WorldRecordServer();
  WorldRecordServer(const WorldRecordServer&) = delete;
  WorldRecordServer& operator=(const WorldRecordServer&) = delete;

  // Listens on `port` of the loopback address (0: an ephemeral one); false
  // (with the reason) when it cannot.
  bool Start(std::string* error = nullptr, int port = 0);
  void Stop();
  int Port() const { return running_ ? server_.Port() : 0; }
  // `options` naming this server as the record node.
  Options NamedIn(Options options) const;
  // The simulator whose sessions check the tokens; nullptr refuses every
  // login. It must stay alive until it is detached or the server stops.
  void Attach(Simulator* simulator) { simulator_ = simulator; }
  RecordServer& server() { return server_; }
  // Makes the clips in `folder` and reads those an earlier run or the
  // device chain made there by the same parameters, instead of making each
  // again in a folder of its own on the first download. The folder stays.
  // Called before the first download.
  void KeepClipsIn(const std::string& folder);
  // Each list answer holds at most `files` files (0: all), as a record
  // server that lists a limited number per answer.
  void SetListingCap(size_t files) { listingCap_ = files; }
  // Every list query asked of the world's catalogue, in order.
  std::vector<RecordQuery> Queries() const;

 private:
  // The clip of a device's media, made once; null when ffmpeg made none.
  std::shared_ptr<const stream::StreamMedia> ClipOf(const DeviceMedia& media);

  std::atomic<Simulator*> simulator_{nullptr};
  std::mutex clipsLock_;
  std::string clipFolder_;
  bool clipFolderKept_ = false;  // a folder given to keep, not removed
  std::map<std::string, std::shared_ptr<const stream::StreamMedia>> clips_;
  std::atomic<size_t> listingCap_{0};
  mutable std::mutex queriesLock_;
  std::vector<RecordQuery> queries_;
  RecordServer server_;
  bool running_ = false;
};

}  // namespace cloudsim
