#pragma once
// A private nginx with the RTMP module on an ephemeral loopback port (daemon
// off, its own config, pid, log and temp paths in a temp folder), and an
// ffmpeg publishing a generated FLV (H.264 and AAC, 2 s, 160x120) into it
// in a loop. Both processes are ours and end with the object.
#include <sys/types.h>

#include <string>

#include "vexor/testsupport/end_watcher.h"
#include "vexor/testsupport/temp_dir.h"

namespace rtmptest {

class NginxRtmpServer {
 public:
  NginxRtmpServer() = default;
  ~NginxRtmpServer();
  NginxRtmpServer(const NginxRtmpServer&) = delete;
  NginxRtmpServer& operator=(const NginxRtmpServer&) = delete;

  // Starts nginx; false (with the reason in error()) when it cannot run.
  bool Start();
  // Makes the clip (video with `videoCodec`, an ffmpeg encoder name) and
  // publishes it as live/<stream>, looping; true once nginx has the
  // stream's media.
  bool Publish(const std::string& stream, const std::string& videoCodec = "libx264");
  std::string Url(const std::string& stream) const;
  int port() const { return port_; }
  const std::string& error() const { return error_; }

 private:
  bool MakeClip(const std::string& videoCodec, const std::string& clip);
  static void End(pid_t& pid, vextest::EndWatcher& watcher);

  vextest::TempDir folder_;
  std::string error_;
  int port_ = 0;
  int statPort_ = 0;  // nginx's statistics page, which tells when a publish is up
  pid_t nginx_ = -1;
  pid_t ffmpeg_ = -1;
  // Each ends its program (nginx's with its folder) when the test ends
  // without stopping it (an abort, a crash, a kill).
  vextest::EndWatcher nginxWatcher_;
  vextest::EndWatcher ffmpegWatcher_;
};

}  // namespace rtmptest
