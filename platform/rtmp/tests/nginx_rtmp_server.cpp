#include "nginx_rtmp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace rtmptest {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

NginxRtmpServer::~NginxRtmpServer() {
  End(ffmpeg_);
  End(nginx_);
}

void NginxRtmpServer::End(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200 && !Exited(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

bool NginxRtmpServer::Start() {
  if (access(kNginx, X_OK) != 0 || access(kModule, R_OK) != 0) {
    error_ = "nginx or its RTMP module is not installed";
    return false;
  }
  const std::string& dir = folder_.path();
  mkdir((dir + "logs").c_str(), 0755);
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreeLoopbackPort();
    std::string conf = "load_module " + std::string(kModule) + ";\n" +
                       "daemon off;\nmaster_process off;\nworker_processes 1;\n" + "pid " + dir + "nginx.pid;\n" +
                       "error_log " + dir + "logs/error.log warn;\n" + "events { worker_connections 64; }\n" +
                       "rtmp { server { listen 127.0.0.1:" + std::to_string(port_) +
                       "; application live { live on; } } }\n";
    vextest::WriteFile(dir + "nginx.conf", conf);
    nginx_ = Spawn({kNginx, "-p", dir, "-c", dir + "nginx.conf", "-e", dir + "logs/error.log"}, dir + "nginx.out");
    if (nginx_ < 0) break;
    for (int i = 0; i < 300; ++i) {
      if (Accepts(port_)) return true;
      if (Exited(nginx_)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    End(nginx_);
  }
  error_ = "nginx did not start: " + vextest::ReadFile(dir + "logs/error.log");
  return false;
}

bool NginxRtmpServer::MakeClip(const std::string& videoCodec, const std::string& clip) {
  pid_t pid = Spawn({"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                     "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                     "-t", "2", "-c:v", videoCodec, "-g", "25", "-bf", "0", "-pix_fmt", "yuv420p", "-c:a", "aac",
                     "-b:a", "64k", "-f", "flv", clip},
                    folder_.File("ffmpeg.out"));
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool NginxRtmpServer::Publish(const std::string& stream, const std::string& videoCodec) {
  std::string clip = folder_.File(stream + ".flv");
  if (!MakeClip(videoCodec, clip)) {
    error_ = "ffmpeg could not make the clip";
    return false;
  }
  ffmpeg_ = Spawn({"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1",
                   "-i", clip, "-c", "copy", "-f", "flv", Url(stream)},
                  folder_.File("publish.out"));
  // The publish is up once nginx has the stream; a short wait covers the
  // ffmpeg start.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  return ffmpeg_ > 0 && !Exited(ffmpeg_);
}

std::string NginxRtmpServer::Url(const std::string& stream) const {
  return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live/" + stream;
}

}  // namespace rtmptest
