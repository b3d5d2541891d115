#pragma once
// Starting the simulator for a test, written once for every suite: in
// process (a world, its listeners, the client settings file named by
// VEXOR_SERVICE_INI, a clean stop) or as the cloudsim program in a process
// of its own (its ready file read, SIGTERM and a wait at the end).
#include <sys/types.h>

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cloudsim/simulator.h"
#include "vexor/testsupport/end_watcher.h"
#include "cloudsim/world_record_server.h"

namespace cloudsim::testing {

// "<the worlds folder>/<name>.json", e.g. WorldFile("small").
std::string WorldFile(const std::string& name);

// Options over a world of the worlds folder.
Options WorldOptions(const std::string& name);
// Options of the small world over plain http on loopback (no TLS material).
Options PlainSmallWorld();

// The start of a 20-second cloud slot an hour before the clock's now: a
// moment the simulator's cloud recording, which holds the last days, has.
int64_t RecentCloudSlot();

// An in-process simulator whose client settings file is the process's
// VEXOR_SERVICE_INI from Start until it stops (Stop or destruction), with
// its record and push-message server, which the discovery service names as
// the record node and which logs in the simulator's live tokens.
class StartedSimulator : public Simulator {
 public:
  explicit StartedSimulator(Options options);
  ~StartedSimulator();

  // False with the reason when it did not start.
  bool Start(std::string* error = nullptr);
  void Stop();
  WorldRecordServer& record() { return *record_; }

 private:
  StartedSimulator(std::unique_ptr<WorldRecordServer> record, Options options);

  std::unique_ptr<WorldRecordServer> record_;
  bool exported_ = false;
};

// The start the small-world suites share: a simulator of type Sim
// (Simulator, or StartedSimulator for the settings file and the record
// server) over `options`, the small world unless they name another, started.
// Null, with the reason in *error, when it did not start.
template <class Sim = StartedSimulator>
std::unique_ptr<Sim> StartSmallWorld(Options options, std::string* error) {
  if (options.worldFile.empty()) options.worldFile = WorldFile("small");
  auto sim = std::make_unique<Sim>(std::move(options));
  if (!sim->Start(error)) sim.reset();
  return sim;
}

// The cloudsim program as a separate process.
class ProgramProcess {
 public:
  ProgramProcess();
  ~ProgramProcess();  // kills a program still running
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Starts the program over the world file with `extra` arguments (its run
  // folder, ready file and output in a temporary folder, its media in
  // mediaFolder, by default the build's shared one, so clips are made once)
  // and waits up to waitMs for its ready file. False with the reason (and
  // its output) when it exits or writes none.
  bool Launch(const std::string& worldFile, std::vector<std::string> extra = {}, std::string* error = nullptr,
              int waitMs = 60000, const std::string& program = CLOUDSIM_PROGRAM,
              const std::string& mediaFolder = CLOUDSIM_MEDIA_CACHE);
  // SIGTERM and the exit status (-1 killed by a signal, -2 still running
  // after waitMs). The bound only ends a hang: a loaded machine may take
  // seconds over a stop.
  int Stop(int waitMs = 60000);
  // Waits for the program to end by itself.
  int WaitForExit(int waitMs = 60000);

  pid_t pid() const { return pid_; }
  const Json::Value& Ready() const { return ready_; }
  std::string ClientSettingsFile() const { return ready_["client_settings"].asString(); }
  std::string Output() const;  // what it printed so far
  std::string Folder() const;  // the temporary folder of this run

 private:
  struct Files;
  std::unique_ptr<Files> files_;
  pid_t pid_ = -1;
  Json::Value ready_;
  // Ends the program and removes its folder when the test ends without
  // stopping it (an abort, a crash, a kill).
  vextest::EndWatcher watcher_;
};

}  // namespace cloudsim::testing
