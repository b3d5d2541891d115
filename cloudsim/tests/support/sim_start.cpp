#include "sim_start.h"

#include <vexor/base/clock.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>


namespace cloudsim::testing {

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ParseReady(const std::string& text, Json::Value* out) {
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  return Json::parseFromStream(builder, in, out, &errors) && out->isObject();
}

// Polls `done` every 10 ms until it holds or waitMs pass.
bool PollUntil(const std::function<bool()>& done, int waitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

std::string WorldFile(const std::string& name) { return std::string(CLOUDSIM_WORLDS_DIR) + "/" + name + ".json"; }

Options WorldOptions(const std::string& name) {
  Options options;
  options.worldFile = WorldFile(name);
  return options;
}

Options PlainSmallWorld() {
  Options options = WorldOptions("small");
  options.tls = false;
  return options;
}

int64_t RecentCloudSlot() {
  constexpr int64_t kSlotSeconds = 20;
  const int64_t hourAgo = vexbase::Clock().WallTimeMs() / 1000 - 3600;
  return hourAgo - hourAgo % kSlotSeconds;
}

namespace {

// The record server listens before the simulator is made, so the options
// can name its port.
// The record server reads its clips from the build's media folder, which the
// tests' set-up filled before any test: made here, at a test's first
// download, the clip's encoding would hold the start answer, and on a
// machine loaded by many tests doing the same it outlasts the client's
// wait for that answer.
Options WithRecordNode(WorldRecordServer& record, Options options) {
  record.KeepClipsIn(CLOUDSIM_MEDIA_CACHE);
  record.Start();
  return record.NamedIn(std::move(options));
}

}  // namespace

StartedSimulator::StartedSimulator(Options options)
    : StartedSimulator(std::make_unique<WorldRecordServer>(), std::move(options)) {}

StartedSimulator::StartedSimulator(std::unique_ptr<WorldRecordServer> record, Options options)
    : Simulator(WithRecordNode(*record, std::move(options))), record_(std::move(record)) {}

StartedSimulator::~StartedSimulator() {
  record_->Stop();
  Stop();
}

bool StartedSimulator::Start(std::string* error) {
  if (record_->Port() == 0) {
    if (error) *error = "the record server did not start";
    return false;
  }
  record_->Attach(this);
  if (!Simulator::Start(error)) return false;
  setenv("VEXOR_SERVICE_INI", ClientSettingsFile().c_str(), 1);
  exported_ = true;
  return true;
}

void StartedSimulator::Stop() {
  Simulator::Stop();
  if (exported_) unsetenv("VEXOR_SERVICE_INI");
  exported_ = false;
}

// The temporary folder of one run, removed with it.
struct ProgramProcess::Files {
  Files() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cloudsim-program.XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~Files() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

ProgramProcess::ProgramProcess() : files_(std::make_unique<Files>()) {}

ProgramProcess::~ProgramProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string ProgramProcess::Folder() const { return files_->path; }

std::string ProgramProcess::Output() const { return ReadWhole(files_->File("output.txt")); }

bool ProgramProcess::Launch(const std::string& worldFile, std::vector<std::string> extra, std::string* error,
                            int waitMs, const std::string& program, const std::string& mediaFolder) {
  const std::string ready = files_->File("ready.json");
  // A start that was killed leaves its ready file behind: a start again
  // must not be taken as ready on it before it has written its own.
  std::remove(ready.c_str());
  std::vector<std::string> args{program, "--world", worldFile, "--run-dir", files_->File("run"),
                                "--ready-file", ready, "--media-dir", mediaFolder};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output = files_->File("output.txt");
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    if (error) *error = "cannot start " + args[0];
    return false;
  }
  // Its run folder, an argument of its own, tells it from a program that
  // took its number later.
  if (!watcher_.Watch(pid_, files_->File("run"), "", files_->path)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (error) *error = "the watcher of the test's end could not be started";
    return false;
  }
  bool exited = false;
  const bool written = PollUntil(
      [&] {
        exited = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return exited || std::ifstream(ready).good();
      },
      waitMs);
  if (exited) {
    pid_ = -1;
    watcher_.Dismiss();
  }
  const char* why = exited     ? "the program ended before it wrote its ready file"
                    : !written ? "the program wrote no ready file in time"
                               : "the program's ready file is not JSON";
  if (exited || !written || !ParseReady(ReadWhole(ready), &ready_)) {
    if (error) *error = std::string(why) + " (" + std::to_string(waitMs) + " ms); it printed:\n" + Output();
    return false;
  }
  return true;
}

int ProgramProcess::WaitForExit(int waitMs) {
  if (pid_ <= 0) return -1;
  int status = 0;
  if (!PollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, waitMs)) return -2;
  pid_ = -1;
  watcher_.Dismiss();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ProgramProcess::Stop(int waitMs) {
  if (pid_ > 0) kill(pid_, SIGTERM);
  return WaitForExit(waitMs);
}

}  // namespace cloudsim::testing
