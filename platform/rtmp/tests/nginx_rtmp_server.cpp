/*
 * Runs nginx and ffmpeg as child processes so that RTMP tests have a live stream to play. Start
 * writes a configuration, spawns nginx and waits until both its RTMP and its statistics port
 * accept connections. Publish needs that running server: it encodes a short clip, has a second
 * ffmpeg loop it into nginx, and polls the statistics page until the stream shows video. Failures
 * leave their reason in error_, and End stops either process.
 */
#include "nginx_rtmp_server.h"

#include <vexor/base/listen_port.h>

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
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace rtmptest {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

// A port free now for nginx to listen on, outside the kernel's ephemeral
// range: the kernel hands it to no connection or any-port listener of
// another program before nginx binds it.
int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int port = vexbase::BindLoopbackOutsideEphemeralRange(fd);
  ::close(fd);
  return port;
}

// The caller owns the returned descriptor and must close it; on failure nothing stays open and the
// result is -1.
int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

bool Accepts(int port) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The statistics page nginx serves on `port` (empty when it cannot be read).
std::string ReadStatPage(int port) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) return std::string();
  // With HTTP/1.0 and no keep-alive the server closes the connection after its answer, and that
  // close is what ends the read loop below.
  const std::string request = "GET /stat HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  std::string page;
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) page.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return page;
}

// True when the statistics page shows `stream` with a publisher that
// already sent media.
bool StreamIsLive(const std::string& page, const std::string& stream) {
  const size_t at = page.find("<name>" + stream + "</name>");
  if (at == std::string::npos) return false;
  // The search stops at this stream's closing tag, so that the marks of a stream listed later are
  // not taken for its own.
  const size_t end = page.find("</stream>", at);
  const std::string section = page.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return section.find("<publishing/>") != std::string::npos && section.find("<active/>") != std::string::npos &&
         section.find("<video>") != std::string::npos;
}

// Starts a program with empty input and with both output streams appended to `log`. No PATH search
// is made, so args[0] must be a full path. The result is the child's pid, which the caller has to
// wait for, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which outlive the spawn call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Polls without blocking: waitpid gives 0 while the child runs and its pid once it has ended. That
// call also reaps the child, so its exit status is gone afterwards.
bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

NginxRtmpServer::~NginxRtmpServer() {
  // The publisher goes first, while the server it sends to is still up.
  End(ffmpeg_, ffmpegWatcher_);
  End(nginx_, nginxWatcher_);
}

void NginxRtmpServer::End(pid_t& pid, vextest::EndWatcher& watcher) {
  // A pid of 0 or -1 would make kill signal a whole process group or every process it may reach,
  // so an unset pid must stop here.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // SIGTERM gets 200 polls of 10 ms, about 2 s, to work before SIGKILL follows.
  for (int i = 0; i < 200 && !Exited(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // Marks the process as ended, so that a later End, such as the destructor's, returns at once.
  pid = -1;
  watcher.Dismiss();
}

bool NginxRtmpServer::Start() {
  if (access(kNginx, X_OK) != 0 || access(kModule, R_OK) != 0) {
    error_ = "nginx or its RTMP module is not installed";
    return false;
  }
  // Names are appended to this path directly, so it has to end with a slash.
  const std::string& dir = folder_.path();
  mkdir((dir + "logs").c_str(), 0755);
  mkdir((dir + "temp").c_str(), 0755);
  // The ports are free when picked but not held until nginx binds them. Another program can take
  // one in between, so each attempt picks new ports and writes the configuration again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreeLoopbackPort();
    statPort_ = FreeLoopbackPort();
    const std::string temp = dir + "temp/";
    // Without daemon and master process the spawned pid is the server itself, so signalling and
    // waiting for that one pid covers all of nginx.
    std::string conf = "load_module " + std::string(kModule) + ";\n" +
                       "daemon off;\nmaster_process off;\nworker_processes 1;\n" + "pid " + dir + "nginx.pid;\n" +
                       "error_log " + dir + "logs/error.log warn;\n" + "events { worker_connections 64; }\n" +
                       "rtmp { server { listen 127.0.0.1:" + std::to_string(port_) +
                       "; application live { live on; } } }\n" + "http { access_log off; client_body_temp_path " +
                       temp + "body; proxy_temp_path " + temp + "proxy; fastcgi_temp_path " + temp +
                       "fastcgi; uwsgi_temp_path " + temp + "uwsgi; scgi_temp_path " + temp +
                       "scgi; server { listen 127.0.0.1:" + std::to_string(statPort_) +
                       "; location /stat { rtmp_stat all; } } }\n";
    vextest::WriteFile(dir + "nginx.conf", conf);
    nginx_ = Spawn({kNginx, "-p", dir, "-c", dir + "nginx.conf", "-e", dir + "logs/error.log"}, dir + "nginx.out");
    if (nginx_ < 0) break;
    nginxWatcher_.Watch(nginx_, dir + "nginx.conf", "", dir);
    // Allows about 3 s for both listeners to accept, and gives up early when nginx has already
    // exited, for instance over a port in use.
    for (int i = 0; i < 300; ++i) {
      if (Accepts(port_) && Accepts(statPort_)) return true;
      if (Exited(nginx_)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    End(nginx_, nginxWatcher_);
  }
  error_ = "nginx did not start: " + vextest::ReadFile(dir + "logs/error.log");
  return false;
}

bool NginxRtmpServer::MakeClip(const std::string& videoCodec, const std::string& clip) {
  // Two seconds at 25 frames a second make 50 frames, and a key frame interval of 25 puts one at
  // the start of each second, so a player joining the loop soon meets one.
  pid_t pid = Spawn({"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                     "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                     "-t", "2", "-c:v", videoCodec, "-g", "25", "-bf", "0", "-pix_fmt", "yuv420p", "-c:a", "aac",
                     "-b:a", "64k", "-f", "flv", clip},
                    folder_.File("ffmpeg.out"));
  int status = 0;
  // Blocks until the encoder ends. Only a normal exit with status 0 counts; an end by signal is a
  // failure too.
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool NginxRtmpServer::Publish(const std::string& stream, const std::string& videoCodec) {
  std::string clip = folder_.File(stream + ".flv");
  if (!MakeClip(videoCodec, clip)) {
    error_ = "ffmpeg could not make the clip";
    return false;
  }
  // Reading at the clip's own pace (-re) keeps the stream live instead of sending it as fast as
  // possible, and the endless loop lasts until End. The streams are copied, so the encoder is
  // needed only for the clip.
  ffmpeg_ = Spawn({"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1",
                   "-i", clip, "-c", "copy", "-f", "flv", Url(stream)},
                  folder_.File("publish.out"));
  if (ffmpeg_ > 0) ffmpegWatcher_.Watch(ffmpeg_, Url(stream), "", "");
  // The publish is up once nginx shows the stream with its media; a player
  // that came earlier would wait for it with nothing to read. The bound
  // only ends a publish that never comes up.
  for (int i = 0; i < 1500 && ffmpeg_ > 0 && !Exited(ffmpeg_); ++i) {
    if (StreamIsLive(ReadStatPage(statPort_), stream)) return true;
    // 1500 rounds with 20 ms of sleep allow at least 30 s; an ffmpeg that exits ends the wait
    // sooner.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error_ = "the publish of " + stream + " did not come up: " + vextest::ReadFile(folder_.File("publish.out"));
  return false;
}

std::string NginxRtmpServer::Url(const std::string& stream) const {
  // The "live" part must match the application name in the configuration written by Start, and the
  // port is known only after Start has picked it.
  return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live/" + stream;
}

}  // namespace rtmptest
