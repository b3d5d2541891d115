// cloudsim: the service simulator as a program. From one world it starts the
// web services, the device chain (entry list, entry and stream servers,
// HLS media, direct camera, RTMP) and the record and push-message server
// that the discovery service names, writes the ready and client settings
// files, prints how to reach it and the demo credentials, and runs until
// Ctrl-C, SIGTERM or a control /shutdown.
#include "cloudsim/device_chain.h"
#include "cloudsim/simulator.h"
#include "cloudsim/world_record_server.h"
#include "program/control_server.h"
#include "program/port_hold.h"
#include "program/program_settings.h"
#include "program/program_state.h"
#include "server/run_files.h"
#include "vexor/base/folders.h"
#include "vexor/base/listen_port.h"

#include <json/json.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>

namespace {

void PrintAccess(const cloudsim::Simulator& sim, const cloudsim::DeviceChain& chain, int recordPort,
                 const std::string& control, const std::string& readyFile) {
  std::printf("cloudsim is running on 127.0.0.1 (%s)\n", sim.options().tls ? "HTTPS" : "plain http");
  std::printf("  domain service  %s\n", sim.DomainServiceUrl().c_str());
  for (const int index : cloudsim::ServiceIndexes()) {
    std::printf("  %-15s %s\n", std::string(cloudsim::ServiceShortName(index)).c_str(),
                sim.BaseUrl(index).c_str());
  }
  std::printf("Device chain:\n");
  for (const cloudsim::SettingsLine& line : chain.ClientSettings()) {
    std::printf("  %-19s %s\n", line.key.c_str(), line.value.c_str());
  }
  std::printf("  record server   127.0.0.1:%d (record downloads and push messages)\n", recordPort);
  std::printf("  control         %s\n", control.c_str());
  if (sim.options().tls) std::printf("  CA file         %s\n", sim.CaFile().c_str());
  std::printf("  client settings %s  (point VEXOR_SERVICE_INI at it)\n",
              sim.ClientSettingsFile().c_str());
  std::printf("  ready file      %s\n", readyFile.c_str());
  std::printf("Accounts of the seeded world:\n");
  for (const cloudsim::Account& account : sim.WorldCopy().accounts) {
    std::printf("  %-28s password %s\n", account.account.c_str(), account.password.c_str());
  }
  std::fflush(stdout);
}

// A run folder the program made for itself, removed however it ends.
struct OwnedFolder {
  std::string path;
  ~OwnedFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// The run folder of the options, or a fresh one under $TMPDIR that *owned
// removes at exit.
bool PrepareRunFolder(cloudsim::Options* options, OwnedFolder* owned, std::string* error) {
  if (options->runFolder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cloudsim-run.XXXXXX";
    if (!mkdtemp(pattern.data())) {
      *error = "cannot make a run folder";
      return false;
    }
    options->runFolder = pattern;
    owned->path = pattern;
  }
  std::error_code ec;
  std::filesystem::create_directories(options->runFolder, ec);
  if (!std::filesystem::is_directory(options->runFolder)) {
    *error = "cannot make " + options->runFolder;
    return false;
  }
  return true;
}

// Where the device chain makes and keeps its clips.
std::string MediaFolderOf(const cloudsim::ProgramSettings& settings, const cloudsim::Options& options) {
  return settings.mediaFolder.empty() ? options.runFolder + "/media" : settings.mediaFolder;
}

// The world of the options' world file (empty without one), read once: its
// record periods are dated from the moment it is read, so the device chain,
// the web services and the record server all serve this one copy.
// Without automatic tours, each tour group keeps its channels and pace but
// names no time window.
bool ReadWorld(const cloudsim::ProgramSettings& settings, cloudsim::World* world, std::string* error) {
  const cloudsim::Options& options = settings.options;
  if (!options.worldFile.empty() && !cloudsim::LoadWorldFile(options.worldFile, world, error)) return false;
  if (settings.noAutoTours) {
    for (cloudsim::TourGroup& group : world->tours.groups) {
      group.isAuto = false;
      group.autoStartSeconds = 0;
      group.autoEndSeconds = 0;
    }
  }
  return true;
}

// Starts the device chain of the world and points the web services'
// options at it (recorded segments, the entry list the config service
// serves, client settings).
bool StartDeviceChain(const cloudsim::ProgramSettings& settings, const cloudsim::World& world,
                      const cloudsim::ChainAddresses& addresses, cloudsim::Options* options,
                      cloudsim::DeviceChain* chain, std::string* error) {
  cloudsim::DeviceChainOptions chainOptions;
  chainOptions.mediaFolder = MediaFolderOf(settings, *options);
  chainOptions.addresses = addresses;
  std::error_code ec;
  std::filesystem::create_directories(chainOptions.mediaFolder, ec);
  if (!chain->Start(world, chainOptions, error)) return false;
  options->recordedSegmentsUrl = chain->RecordedSegmentsUrl();
  options->entryListFile = chain->EntryListFile();
  const std::vector<cloudsim::SettingsLine> lines = chain->ClientSettings();
  options->clientSettings.insert(options->clientSettings.end(), lines.begin(), lines.end());
  return true;
}

// What an earlier start left in the state folder, laid over the options: a
// start again listens where that one did, with its keys, TLS material and
// sessions. Nothing without a state folder.
bool TakeState(cloudsim::ProgramSettings* settings, cloudsim::ProgramState* state, std::string* error) {
  if (settings->stateFolder.empty()) return true;
  if (!cloudsim::ReadProgramState(settings->stateFolder, state, error)) return false;
  // The ports it takes now are the ones it must find free when started
  // again: none the kernel hands to other programs meanwhile.
  vexbase::ListenOutsideEphemeralRange(true);
  cloudsim::Options& options = settings->options;
  options.servicePorts = state->servicePorts;
  options.reuseTlsMaterial = true;
  options.sessionsFile = cloudsim::SessionsFileIn(settings->stateFolder);
  if (options.appKey.empty()) options.appKey = state->appKey;
  if (options.storagePassword.empty()) options.storagePassword = state->storagePassword;
  return true;
}

bool KeepState(const cloudsim::ProgramSettings& settings, const cloudsim::Simulator& sim,
               const cloudsim::DeviceChain& chain, int recordPort, int controlPort, std::string* error) {
  if (settings.stateFolder.empty()) return true;
  cloudsim::ProgramState state;
  state.servicePorts = sim.Ports();
  state.controlPort = controlPort;
  state.recordPort = recordPort;
  state.chain = chain.Addresses();
  state.appKey = sim.AppKey();
  state.storagePassword = sim.options().storagePassword;
  return cloudsim::WriteProgramState(settings.stateFolder, state, error);
}

// Stops the record server before the simulator that checks its logins goes,
// however main returns.
struct RecordServerStop {
  cloudsim::WorldRecordServer& record;
  ~RecordServerStop() { record.Stop(); }
};

// The logged-in connections of a stream server as the control endpoint
// lists them; null for no such server.
Json::Value StreamSessionsJson(const cloudsim::DeviceChain& chain, size_t index) {
  const auto sessions = chain.StreamSessions(index);
  if (!sessions) return Json::Value();
  Json::Value list(Json::arrayValue);
  for (const cloudsim::stream::SessionRecord& session : *sessions) {
    Json::Value entry(Json::objectValue);
    entry["connection"] = session.connection;
    entry["serial"] = session.serial;
    entry["channel"] = session.channel;
    entry["live"] = session.live;
    entry["pictures_sent"] = static_cast<Json::UInt64>(session.picturesSent);
    entry["queued_bytes"] = static_cast<Json::UInt64>(session.queuedBytes);
    if (session.picturesAtFault) entry["pictures_at_fault"] = static_cast<Json::UInt64>(*session.picturesAtFault);
    list.append(std::move(entry));
  }
  return list;
}

// The ports a program stopping still listens on are held as it lets them
// go; a loaded machine may take seconds over its stop.
constexpr int kHoldWaitMs = 60000;

// --hold-ports: holds the state folder's ports until a stop signal, the
// ready file ({"held": [ports]}) written once every one is held.
int HoldPorts(const cloudsim::ProgramSettings& settings, const sigset_t& stopSignals) {
  cloudsim::ProgramState state;
  cloudsim::PortHold hold;
  std::string error;
  if (!cloudsim::ReadProgramState(settings.stateFolder, &state, &error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  const std::vector<int> ports = cloudsim::RememberedPorts(state);
  if (ports.empty()) {
    std::fprintf(stderr, "cloudsim: %s names no ports: no start kept its state there\n", settings.stateFolder.c_str());
    return 1;
  }
  if (!hold.Hold(ports, kHoldWaitMs, &error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  Json::Value ready(Json::objectValue);
  ready["held"] = Json::Value(Json::arrayValue);
  for (const int port : hold.held()) ready["held"].append(port);
  const std::string readyFile = settings.readyFile.empty() ? settings.stateFolder + "/held.json" : settings.readyFile;
  if (!vexbase::ReplaceFileContents(readyFile, Json::writeString(Json::StreamWriterBuilder(), ready))) {
    std::fprintf(stderr, "cloudsim: cannot write %s\n", readyFile.c_str());
    return 1;
  }
  std::printf("cloudsim: holding %zu ports of %s\n", hold.held().size(), settings.stateFolder.c_str());
  std::fflush(stdout);
  while (sigwaitinfo(&stopSignals, nullptr) < 0) {
  }
  std::remove(readyFile.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  cloudsim::ProgramSettings settings;
  std::string error;
  if (!cloudsim::ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc), &settings,
                                       &error)) {
    std::fprintf(stderr, "cloudsim: %s\n%s", error.c_str(), cloudsim::kProgramUsage);
    return 2;
  }
  if (settings.showHelp) {
    std::fputs(cloudsim::kProgramUsage, stdout);
    return 0;
  }
  // Block the stop signals before any thread starts, so only the wait below
  // receives them.
  // A shell starts background jobs with these ignored; take them back.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  if (settings.holdPorts) return HoldPorts(settings, stopSignals);

  OwnedFolder ownedRunFolder;
  cloudsim::World world;
  cloudsim::DeviceChain chain;
  cloudsim::ProgramState state;
  if (!ReadWorld(settings, &world, &error) || !PrepareRunFolder(&settings.options, &ownedRunFolder, &error) ||
      !TakeState(&settings, &state, &error) ||
      !StartDeviceChain(settings, world, state.chain, &settings.options, &chain, &error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  cloudsim::WorldRecordServer record;
  // A record's download sends its device's clip, which the device chain
  // made for the live streams: read there, it is ready for the first
  // download, which otherwise waits for ffmpeg longer than a client waits
  // for the download's start on a busy machine.
  record.KeepClipsIn(MediaFolderOf(settings, settings.options));
  if (!record.Start(&error, state.recordPort)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  cloudsim::Simulator sim(record.NamedIn(settings.options), std::move(world));
  record.Attach(&sim);
  const RecordServerStop stopRecordFirst{record};
  if (!sim.Start(&error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  cloudsim::StreamServerSwitch streams;
  streams.stop = [&chain](size_t index) { return chain.StopStreamServer(index); };
  streams.start = [&chain](size_t index, std::string* reason) { return chain.StartStreamServer(index, reason); };
  streams.fault = [&chain](size_t index, const std::string& kind, size_t atFrame, int connection,
                           std::string* reason) { return chain.InjectStreamFault(index, kind, atFrame, connection, reason); };
  streams.logins = [&chain](size_t index) { return chain.AdmittedStreamLogins(index); };
  streams.sessions = [&chain](size_t index) { return StreamSessionsJson(chain, index); };
  cloudsim::PushServerSwitch pushes;
  pushes.push = [&record](const std::string& message) { return record.server().Push(message); };
  pushes.drop = [&record] { return record.server().DropPushConnections(); };
  cloudsim::RecordServerSwitch records;
  records.pace = [&record](int picturesPerSecond) { record.server().SetPace(picturesPerSecond); };
  records.stop = [&record] { return record.server().GoDown(); };
  records.start = [&record] { record.server().ComeBack(); };
  records.hold = [&record](uint32_t ms, int times) { record.HoldQueries(ms, times); };
  records.release = [&record] { record.ReleaseHeld(); };
  cloudsim::ControlServer control(sim, streams, pushes, records);
  if (!control.Open(&error, state.controlPort)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  const std::string readyFile =
      settings.readyFile.empty() ? sim.RunFolder() + "/ready.json" : settings.readyFile;
  if (!KeepState(settings, sim, chain, record.Port(), control.Port(), &error) ||
      !cloudsim::WriteReadyFile(sim, readyFile, control.Url(), chain.ReadyJson(), &error)) {
    std::fprintf(stderr, "cloudsim: %s\n", error.c_str());
    return 1;
  }
  PrintAccess(sim, chain, record.Port(), control.Url(), readyFile);

  const timespec tick{0, 200'000'000};
  while (!control.WaitForShutdown(0)) {
    if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
  }
  std::printf("cloudsim: stopping\n");
  control.Close();
  record.Stop();
  sim.Stop();
  chain.Stop();
  std::remove(readyFile.c_str());
  return 0;
}
