// The cloudsim program started as a process on ephemeral ports: it writes its
// ready file with the device chain, answers the curl command line over
// HTTPS, obeys its control endpoint, keeps the clips it made and stops
// cleanly; without ffmpeg it does not start.
#include "cloudsim/services.h"
#include "curl_client.h"
#include "loopback_ports.h"
#include "server/digest.h"
#include "server/json_util.h"
#include "sim_start.h"

#include <vexor/base/listen_port.h>
#include <vexor/testsupport/loopback_socket.h>
#include <vexor/testsupport/temp_dir.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <csignal>
#include <filesystem>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

namespace cloudsim {
namespace {

// Every port the state folder `folder` remembers.
std::vector<int> RememberedPorts(const std::string& folder) {
  Json::Value state;
  EXPECT_TRUE(ParseJson(vextest::ReadFile(folder + "/state.json"), &state));
  std::vector<int> ports;
  for (const Json::Value& port : state["services"]) ports.push_back(port.asInt());
  const Json::Value& chain = state["chain"];
  for (const Json::Value& port : chain["streams"]) ports.push_back(port.asInt());
  for (const char* name : {"control", "record"}) ports.push_back(state[name].asInt());
  for (const char* name : {"list", "entry", "media", "rtmp"}) ports.push_back(chain[name].asInt());
  return ports;
}

// The ports of `ports` the kernel may hand to another program while the
// program is down, for an outgoing connection or a listener: those of its
// ephemeral range.
std::vector<int> HandedOutByTheKernel(const std::vector<int>& ports) {
  const vexbase::PortRange range = vexbase::EphemeralPortRange();
  std::vector<int> inRange;
  for (const int port : ports) {
    if (port >= range.low && port <= range.high) inRange.push_back(port);
  }
  return inRange;
}

class CloudsimProcess : public ::testing::Test {
 protected:
  void Launch(std::vector<std::string> extra = {}) {
    std::string error;
    ASSERT_TRUE(program_.Launch(testing::WorldFile("small"), std::move(extra), &error)) << error;
    ready_ = program_.Ready();
  }

  std::string ReadyPath() const { return program_.Folder() + "/ready.json"; }

  // Runs a command line and gives its output and exit status.
  static std::string Run(const std::string& command, int* status = nullptr) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int ended = pipe ? pclose(pipe) : -1;
    if (status) *status = WEXITSTATUS(ended);
    return output;
  }
  static std::string Curl(const std::string& arguments) { return Run("curl -sS " + arguments); }

  testing::ProgramProcess program_;
  Json::Value ready_;
};

TEST_F(CloudsimProcess, ReadyFileNamesEveryAddressAndAnswersCurl) {
  Launch({"--app-key", "00112233445566778899aabbccddeeff"});
  EXPECT_TRUE(ready_["tls"].asBool());
  EXPECT_EQ(ready_["app_key"].asString(), "00112233445566778899aabbccddeeff");
  ASSERT_EQ(ready_["services"].size(), 21u);
  for (const Json::Value& service : ready_["services"]) {
    EXPECT_EQ(service["base"].asString(),
              "https://127.0.0.1:" + std::to_string(service["port"].asInt()));
  }
  EXPECT_EQ(ready_["accounts"][0]["account"].asString(), "13800000001");
  const std::string settings = vextest::ReadFile(ready_["client_settings"].asString());
  EXPECT_NE(settings.find("domain_service=" + ready_["domain_service"].asString()), std::string::npos);

  const std::string account = "13800000001";
  const std::string url = ready_["domain_service"].asString() +
                          "/domain/get_list?user_type=1&platform=pc&account=" + account +
                          "&rt=" + std::to_string(std::time(nullptr)) + "&s=" +
                          Md5Hex(account + ready_["app_key"].asString());
  const std::string answer =
      Curl("--cacert '" + ready_["ca_file"].asString() + "' '" + url + "'");
  Json::Value root;
  ASSERT_TRUE(ParseJson(answer, &root)) << answer;
  EXPECT_EQ(root["code"].asInt(), 0);
  EXPECT_EQ(root["data"].size(), 20u);

  const std::string printed = program_.Output();
  EXPECT_NE(printed.find("small-pass-1"), std::string::npos) << "credentials are printed";
}

TEST_F(CloudsimProcess, ControlEndpointScriptsJournalsAndShutsDown) {
  Launch({"--plain"});
  const std::string control = ready_["control"].asString();
  std::string base;
  for (const Json::Value& service : ready_["services"]) {
    if (service["short_name"].asString() == "auth") base = service["base"].asString();
  }
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u);
  const auto posted = testing::HttpPost(
      control + "/script",
      "{\"service\":13,\"method\":\"GET\",\"path\":\"/hello\",\"body\":\"{\\\"code\\\":5}\"}");
  EXPECT_EQ(posted.status, 200) << posted.body;
  EXPECT_EQ(Curl("'" + base + "/hello?x=1&a=2'"), "{\"code\":5}");

  Json::Value journal;
  ASSERT_TRUE(ParseJson(testing::HttpGet(control + "/journal").body, &journal));
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0]["target"].asString(), "/hello?x=1&a=2");
  EXPECT_EQ(journal[0]["answered_by"].asString(), "script");

  EXPECT_EQ(testing::HttpPost(control + "/fault", "{\"kind\":\"nonsense\"}").status, 400);
  EXPECT_EQ(testing::HttpPost(control + "/shutdown", "").status, 200);
  EXPECT_EQ(program_.WaitForExit(), 0);
  EXPECT_FALSE(std::ifstream(ReadyPath()).good()) << "the ready file goes with the process";
}

// Whether something accepts a connection on 127.0.0.1:port.
bool Listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// A test outside the process kills a stream server (its viewers lose their
// stream) and brings it back where the entry servers say it is.
TEST_F(CloudsimProcess, ControlEndpointStopsAndRestartsAStreamServer) {
  Launch({"--plain"});
  const std::string control = ready_["control"].asString();
  const int port = ready_["device_chain"]["stream_servers"][0]["port"].asInt();
  ASSERT_GT(port, 0);
  EXPECT_TRUE(Listening(port));
  EXPECT_EQ(testing::HttpPost(control + "/stream/stop", "{\"server\":0}").status, 200);
  EXPECT_FALSE(Listening(port)) << "a stopped server takes no connection";
  EXPECT_EQ(testing::HttpPost(control + "/stream/start", "{\"server\":0}").status, 200);
  EXPECT_TRUE(Listening(port)) << "it comes back on its old port";
  for (const char* body : {"{\"server\":1}", "{\"server\":-1}", "{}"}) {
    EXPECT_EQ(testing::HttpPost(control + "/stream/stop", body).status, 404) << body;
    EXPECT_EQ(testing::HttpPost(control + "/stream/start", body).status, 404) << body;
  }
}

// A test outside the process gets a token for an account of the world, as
// its login would issue, without knowing its password.
TEST_F(CloudsimProcess, ControlEndpointSignsAnAccountIn) {
  Launch({"--plain"});
  const std::string control = ready_["control"].asString();
  const auto first = testing::HttpPost(control + "/sign_in", "{\"account\":\"carol\"}");
  const auto second = testing::HttpPost(control + "/sign_in", "{\"account\":\"carol\"}");
  ASSERT_EQ(first.status, 200);
  Json::Value answer;
  ASSERT_TRUE(ParseJson(first.body, &answer)) << first.body;
  EXPECT_EQ(answer["token"].asString().size(), 32u) << first.body;
  EXPECT_NE(second.body, first.body) << "each sign-in has a token of its own";
  EXPECT_EQ(answer["business"].asString(), "Test Mart");
  EXPECT_EQ(answer["domain"].asString(), "testmart");
  for (const char* body : {"{\"account\":\"nobody\"}", "{}"})
    EXPECT_EQ(testing::HttpPost(control + "/sign_in", body).status, 404) << body;
}

// Killed and started again on its state folder, the program is the same
// service to a client that knew it: every address, the CA it trusted, the
// keys and the session it had signed in are the earlier start's. A state
// file that does not read stops the start with its name.
TEST_F(CloudsimProcess, StartedAgainOnItsStateFolderItServesTheSameAddressesCertificateAndSessions) {
  vextest::TempDir state;
  const std::string folder = state.File("state");
  Launch({"--state-dir", folder});
  const Json::Value first = ready_;
  testing::HttpOptions trusted;
  trusted.caFile = first["ca_file"].asString();
  const std::string caBefore = vextest::ReadFile(trusted.caFile);
  const auto signIn = testing::HttpPost(first["control"].asString() + "/sign_in", "{\"account\":\"carol\"}");
  Json::Value session;
  ASSERT_TRUE(ParseJson(signIn.body, &session)) << signIn.body;
  std::string auth;
  for (const Json::Value& service : first["services"]) {
    if (service["short_name"].asString() == "auth") auth = service["base"].asString();
  }
  ASSERT_FALSE(auth.empty());
  const auto keepAlive = [&](const std::string& token) {
    Json::Value answer;
    const auto got = testing::HttpGet(auth + "/access/login_active?token=" + token + "&av=1&platform=pc", trusted);
    return ParseJson(got.body, &answer) ? answer["code"].asInt() : -1;
  };
  ASSERT_EQ(keepAlive(session["token"].asString()), 0);

  kill(program_.pid(), SIGKILL);
  EXPECT_EQ(program_.WaitForExit(), -1) << "killed, it saved nothing on its way out";
  const std::vector<int> remembered = RememberedPorts(folder);
  ASSERT_GE(remembered.size(), first["services"].size());
  const testing::PortsTaken whileKilled(HandedOutByTheKernel(remembered));
  EXPECT_TRUE(whileKilled.taken.empty())
      << whileKilled.taken.size() << " remembered ports lie where the kernel hands out ports";
  testing::ProgramProcess again;
  std::string error;
  {
    // Other tests' programs choose their ports outside the ephemeral range
    // too; held, the remembered ones are not chosen meanwhile.
    const testing::PortsHeld heldWhileKilled(remembered);
    ASSERT_TRUE(again.Launch(testing::WorldFile("small"), {"--state-dir", folder}, &error)) << error;
  }
  const Json::Value& second = again.Ready();
  for (const char* member : {"domain_service", "services", "control", "app_key", "ca_file"}) {
    EXPECT_EQ(second[member], first[member]) << member;
  }
  const Json::Value& chainBefore = first["device_chain"];
  for (const std::string& member : chainBefore.getMemberNames()) {
    EXPECT_EQ(second["device_chain"][member], chainBefore[member]) << member;
  }
  EXPECT_EQ(vextest::ReadFile(trusted.caFile), caBefore) << "the CA the client trusts";
  EXPECT_EQ(keepAlive(session["token"].asString()), 0) << "the session signed in before is known";
  EXPECT_EQ(keepAlive(std::string(32, '0')), 701007) << "a token it does not hold no longer exists";
  EXPECT_EQ(again.Stop(), 0);

  std::filesystem::remove(folder + "/sessions.txt");
  const testing::PortsTaken whileStopped(HandedOutByTheKernel(RememberedPorts(folder)));
  testing::ProgramProcess forgetful;
  {
    const testing::PortsHeld heldWhileStopped(RememberedPorts(folder));
    ASSERT_TRUE(forgetful.Launch(testing::WorldFile("small"), {"--state-dir", folder}, &error)) << error;
  }
  EXPECT_EQ(keepAlive(session["token"].asString()), 701007)
      << "a session it forgot no longer exists, so that the client signs in again";
  EXPECT_EQ(forgetful.Stop(), 0);

  vextest::WriteFile(folder + "/state.json", "{\"services\": [");
  testing::ProgramProcess damaged;
  EXPECT_FALSE(damaged.Launch(testing::WorldFile("small"), {"--state-dir", folder}, &error, 20000));
  EXPECT_NE(error.find("state.json is not a state file"), std::string::npos) << error;
}

// The launcher that started the program starts it again after a kill (as a
// test does that takes its service down and back): it waits for the new
// start's ready file, not the killed start's, so a start again that fails
// is reported with what the program printed, and one that succeeds answers.
TEST_F(CloudsimProcess, StartedAgainByItsLauncherAfterAKillItIsReadyOnlyOnceItsNewStartIs) {
  vextest::TempDir temp;
  const std::string folder = temp.File("state");
  Launch({"--state-dir", folder});
  const std::string saved = vextest::ReadFile(folder + "/state.json");
  const std::vector<int> remembered = RememberedPorts(folder);
  struct Case {
    const char* stateFile;  // what the state folder holds for the start again
    bool starts;
  };
  for (const Case& c : {Case{"{\"services\": [", false}, Case{nullptr, true}}) {
    SCOPED_TRACE(c.starts ? "a start again that succeeds" : "a start again that fails");
    kill(program_.pid(), SIGKILL);
    ASSERT_EQ(program_.WaitForExit(), -1);
    // Held at once, so that other tests' programs do not choose them.
    const testing::PortsHeld heldWhileKilled(remembered);
    ASSERT_TRUE(std::filesystem::exists(ReadyPath())) << "a killed start leaves its ready file";
    vextest::WriteFile(folder + "/state.json", c.stateFile ? c.stateFile : saved);
    std::string error;
    ASSERT_EQ(program_.Launch(testing::WorldFile("small"), {"--state-dir", folder}, &error, 20000), c.starts) << error;
    if (!c.starts) {
      EXPECT_NE(error.find("state.json is not a state file"), std::string::npos) << error;
      // Up again for the next case.
      vextest::WriteFile(folder + "/state.json", saved);
      ASSERT_TRUE(program_.Launch(testing::WorldFile("small"), {"--state-dir", folder}, &error)) << error;
      continue;
    }
    const auto journal = testing::HttpGet(program_.Ready()["control"].asString() + "/journal");
    EXPECT_EQ(journal.status, 200) << "the control endpoint of the new start answers at once";
  }
}

// The demonstration's service script takes the program down and brings it
// back while another program of the machine binds whatever loopback port
// it finds free: down, the remembered ports stay held, so that program
// takes none and a client's connection is refused; up, the program listens
// where it did.
TEST_F(CloudsimProcess, TheDemoServiceComesBackOnItsPortsThoughAnotherProgramBindsFreePortsWhileItIsDown) {
  vextest::TempDir temp;
  const std::string run = temp.path();
  // Whatever the script leaves running is stopped, however the test ends.
  struct StopLeftOver {
    std::string run;
    ~StopLeftOver() {
      for (const char* file : {"service.pid", "ports.pid"}) {
        const pid_t pid = std::atoi(vextest::ReadFile(run + file).c_str());
        if (pid > 0 && kill(pid, SIGTERM) == 0) waitpid(pid, nullptr, 0);
      }
    }
  } stopLeftOver{run};
  const std::string bin = std::filesystem::path(CLOUDSIM_PROGRAM).parent_path().string();
  const std::string service = std::string(DEMO_SERVICE_SCRIPT) + " '" + run + "' '" + bin + "' '" +
                              testing::WorldFile("small") + "' '" + CLOUDSIM_MEDIA_CACHE + "' ";
  int status = -1;
  ASSERT_EQ(Run(service + "up", &status), "service: up\n") << vextest::ReadFile(run + "service.log");
  Json::Value first;
  ASSERT_TRUE(ParseJson(vextest::ReadFile(run + "ready.json"), &first));
  const std::vector<int> remembered = RememberedPorts(run + "sim");
  ASSERT_GE(remembered.size(), first["services"].size());
  Json::Value state;
  ASSERT_TRUE(ParseJson(vextest::ReadFile(run + "sim/state.json"), &state));
  const int control = state["control"].asInt();
  ASSERT_GT(control, 0);

  ASSERT_EQ(Run(service + "down", &status), "service: down\n") << vextest::ReadFile(run + "service.log");
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(std::filesystem::exists(run + "service.pid"));
  {
    const testing::PortsTaken byAnotherProgram(remembered);
    EXPECT_TRUE(byAnotherProgram.taken.empty())
        << byAnotherProgram.taken.size() << " of " << remembered.size() << " ports were free while it was down";
    const int connection = vextest::ConnectLoopback(control);
    EXPECT_LT(connection, 0) << "a connection to the service that is down is refused";
    if (connection >= 0) close(connection);
    ASSERT_EQ(Run(service + "up", &status), "service: up\n") << vextest::ReadFile(run + "service.log");
  }
  EXPECT_FALSE(std::filesystem::exists(run + "ports.pid")) << "the ports are let go once it is up";
  Json::Value second;
  ASSERT_TRUE(ParseJson(vextest::ReadFile(run + "ready.json"), &second));
  for (const char* member : {"domain_service", "services", "control"}) EXPECT_EQ(second[member], first[member]) << member;
  EXPECT_EQ(testing::HttpGet(second["control"].asString() + "/journal").status, 200);
  ASSERT_EQ(Run(service + "down", &status), "service: down\n");
}

TEST_F(CloudsimProcess, StopsOnSigterm) {
  Launch({"--plain"});
  EXPECT_EQ(program_.Stop(), 0);
}

TEST_F(CloudsimProcess, TheDeviceChainIsInTheReadyAndClientSettingsFiles) {
  Launch({"--plain"});
  const Json::Value& chain = ready_["device_chain"];
  ASSERT_TRUE(chain.isObject()) << CompactJson(ready_);
  const std::string settings = vextest::ReadFile(program_.ClientSettingsFile());
  const std::string listBase = chain["entry_list_base_url"].asString();
  EXPECT_EQ(listBase.rfind("http://127.0.0.1:", 0), 0u) << listBase;
  EXPECT_NE(settings.find("[service]\n"), std::string::npos);
  EXPECT_NE(settings.find("entry_list_base_url=" + listBase + "\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("entry_list_key=" + chain["entry_list_key"].asString() + "\n"), std::string::npos);
  EXPECT_EQ(chain["entry_list_key"].asString().size(), 8u) << "the list key is the client's 8-byte DES key";
  // The small world has one media kind: one stream server serves its five devices.
  ASSERT_EQ(chain["stream_servers"].size(), 1u);
  EXPECT_EQ(chain["stream_servers"][0]["devices"].size(), 5u);
  EXPECT_EQ(chain["stream_servers"][0]["media"].asString(), "h264-320x240-25fps-2s-alaw");
  EXPECT_NE(settings.find("stream_servers=" + std::to_string(chain["stream_servers"][0]["port"].asInt())),
            std::string::npos);
  for (const char* key : {"direct_camera", "rtmp_url", "media_base", "listening_clip"}) {
    EXPECT_NE(settings.find(std::string(key) + "=" + chain[key].asString() + "\n"), std::string::npos) << key;
  }
  EXPECT_EQ(chain["direct_camera"].asString().rfind("127.", 0), 0u) << "loopback only";
  // The list file and the recorded segments are served.
  EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' '" + listBase + "/device_status_info.dat'"), "200");
  EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' '" + chain["recorded_segments"].asString() +
                 "/VXT0000001_1700000000.ts'"),
            "200");
  EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' '" + chain["listening_clip"].asString() + "'"), "200");
}

// The client fetches the entry list from the base address the domain list
// gives the config service (18): that listener sends the list server's bytes,
// over HTTPS with the run's CA.
TEST_F(CloudsimProcess, TheConfigServiceServesTheEntryListOfTheChain) {
  Launch();
  std::string configBase;
  for (const Json::Value& service : ready_["services"]) {
    if (service["index"].asInt() == kConfigService) configBase = service["base"].asString();
  }
  ASSERT_EQ(configBase.rfind("https://127.0.0.1:", 0), 0u) << CompactJson(ready_["services"]);
  vextest::TempDir folder;
  const std::string fromService = folder.File("service.dat");
  const std::string fromList = folder.File("list.dat");
  EXPECT_EQ(Curl("--cacert '" + ready_["ca_file"].asString() + "' -o '" + fromService + "' -w '%{http_code}' '" +
                 configBase + "/device_status_info.dat'"),
            "200");
  EXPECT_EQ(Curl("-o '" + fromList + "' -w '%{http_code}' '" +
                 ready_["device_chain"]["entry_list_base_url"].asString() + "/device_status_info.dat'"),
            "200");
  const std::string served = vextest::ReadFile(fromService);
  EXPECT_FALSE(served.empty());
  EXPECT_EQ(served, vextest::ReadFile(fromList));
}

TEST_F(CloudsimProcess, MadeClipsAreKeptForTheNextStart) {
  Launch({"--plain"});
  const std::string folder = ready_["device_chain"]["media_folder"].asString();
  const std::string clip = folder + "/h264-320x240-25fps-2s-alaw.h264";
  std::filesystem::file_time_type made = std::filesystem::last_write_time(clip);
  ASSERT_EQ(program_.Stop(), 0);
  testing::ProgramProcess again;
  std::string error;
  ASSERT_TRUE(again.Launch(testing::WorldFile("small"), {"--plain"}, &error)) << error;
  EXPECT_EQ(std::filesystem::last_write_time(clip), made) << "the restart read the clip it had";
}

TEST_F(CloudsimProcess, RefusesABadApplicationKeyAndAMissingFfmpeg) {
  int status = 0;
  std::string output = Run(std::string(CLOUDSIM_PROGRAM) + " --plain --app-key NOTHEX", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(output.find("32 lower-case hexadecimal digits"), std::string::npos) << output;
  output = Run("env PATH=/nonexistent " + std::string(CLOUDSIM_PROGRAM) + " --plain", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("install the Debian package ffmpeg"), std::string::npos) << output;
}

}  // namespace
// Tests and benchmarks drive the demonstration world at any time of day:
// with --no-auto-tours its tour groups keep their channels and pace but no
// time window, so no client starts a tour by itself while they run.
TEST_F(CloudsimProcess, WithoutAutomaticToursNoTourGroupNamesATimeWindow) {
  for (const bool withoutAuto : {false, true}) {
    testing::ProgramProcess program;
    std::vector<std::string> extra{"--plain"};
    if (withoutAuto) extra.push_back("--no-auto-tours");
    std::string error;
    ASSERT_TRUE(program.Launch(testing::WorldFile("demo"), extra, &error)) << error;
    const Json::Value& ready = program.Ready();
    Json::Value signedIn;
    const std::string account = ready["accounts"][0]["account"].asString();
    ASSERT_TRUE(ParseJson(testing::HttpPost(ready["control"].asString() + "/sign_in",
                                            "{\"account\":\"" + account + "\"}").body,
                          &signedIn));
    std::string base;
    for (const Json::Value& service : ready["services"]) {
      if (service["index"].asInt() == kBaseService) base = service["base"].asString();
    }
    Json::Value groups;
    ASSERT_TRUE(ParseJson(Curl("'" + base + "/Round/groups?token=" + signedIn["token"].asString() + "'"), &groups));
    ASSERT_GE(groups["data"].size(), 2u) << CompactJson(groups);
    size_t automatic = 0;
    for (const Json::Value& group : groups["data"]) {
      automatic += group["is_auto"].asString() == "1";
      EXPECT_FALSE(group["devices"].empty()) << "the group keeps its channels";
      if (withoutAuto) {
        EXPECT_EQ(group["auto_start_time"].asString(), "00:00:00");
        EXPECT_EQ(group["auto_end_time"].asString(), "00:00:00");
      }
    }
    EXPECT_EQ(automatic, withoutAuto ? 0u : 1u) << CompactJson(groups);
  }
}

// A test that aborts (a failed check with a thread still running ends its
// process at once) leaves neither the program it started nor its folder.
TEST(CloudsimProcessLeft, ATestThatAbortsWithTheProgramRunningLeavesNeitherItNorItsFolder) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t test = fork();
  if (test == 0) {
    close(fds[0]);
    auto* program = new testing::ProgramProcess;  // never destroyed: the test aborts
    if (!program->Launch(testing::WorldFile("small"))) _exit(1);
    const std::string told = std::to_string(program->pid()) + " " + program->Folder() + "\n";
    if (write(fds[1], told.data(), told.size()) != static_cast<ssize_t>(told.size())) _exit(1);
    std::abort();
  }
  close(fds[1]);
  std::string told;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') told += c;
  close(fds[0]);
  ASSERT_GT(test, 0);
  waitpid(test, nullptr, 0);
  const size_t blank = told.find(' ');
  ASSERT_NE(blank, std::string::npos) << "the test did not start the program";
  const pid_t left = static_cast<pid_t>(std::atol(told.substr(0, blank).c_str()));
  const std::string folder = told.substr(blank + 1);
  // Gone, or a zombie no parent waits for.
  const auto runs = [&] {
    const std::string stat = vextest::ReadFile("/proc/" + std::to_string(left) + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && stat.size() > name + 2 && stat[name + 2] != 'Z';
  };
  EXPECT_TRUE(vextest::WaitUntil([&] { return !runs() && !std::filesystem::exists(folder); }, 60000))
      << "the program " << (runs() ? "still runs" : "ended") << ", its folder " << folder
      << (std::filesystem::exists(folder) ? " is left" : " is gone");
  if (runs()) kill(left, SIGKILL);
}

}  // namespace cloudsim
