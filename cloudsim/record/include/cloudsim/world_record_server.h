#pragma once
// The record and push-message server of a simulator run: it logs in the
// tokens that the simulator's sessions hold live and lists the records of
// the world's device channels (a device's record periods, on each of its
// channels, sized by the device's bit rate), and serves their downloads
// with the device's clip played over the span asked for (made with the
// ffmpeg program on the first download, in a folder of its own that goes
// with the server). It starts before the
// simulator (whose options then name its port as the discovery service's
// record node) and is attached to the simulator once that exists. A test
// can hold its list answers back, to see what a client shows while its list
// is asked.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cloudsim/held_answers.h"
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
  // The next `times` list queries (-1: every one) are answered `ms` (real
  // time) after they came, or at the next ReleaseHeld; 0 ms holds none.
  // A hold asked again replaces the last.
  void HoldQueries(uint32_t ms, int times = -1);
  // Answers every held query now; the hold stays for later queries, as a
  // web service's delay fault does.
  void ReleaseHeld() { held_.Release(); }

 private:
  // The clip of a device's media, made once; null when ffmpeg made none.
  std::shared_ptr<const stream::StreamMedia> ClipOf(const DeviceMedia& media);

  std::atomic<Simulator*> simulator_{nullptr};
  std::mutex clipsLock_;
  std::string clipFolder_;
  bool clipFolderKept_ = false;  // a folder given to keep, not removed
  std::map<std::string, std::shared_ptr<const stream::StreamMedia>> clips_;
  std::atomic<size_t> listingCap_{0};
  // Takes one query's hold; called with queriesLock_ held.
  uint32_t TakeHold();

  mutable std::mutex queriesLock_;  // the queries and the hold
  std::vector<RecordQuery> queries_;
  uint32_t holdMs_ = 0;
  int holdsLeft_ = 0;  // -1: every query
  HeldAnswers held_;
  RecordServer server_;
  bool running_ = false;
};

}  // namespace cloudsim
