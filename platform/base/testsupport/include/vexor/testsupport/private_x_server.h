#pragma once
// A private Xvfb for one test, on a display number the server picks itself
// (-displayfd), with no TCP, that lets in only the clients holding its own
// access cookie. A process of an earlier test that is still about (a client
// restarted by its helper, a web-page host restarted by its client) and
// reaches a later server given the same number is refused.
//
// The cookie file (0600, in a private folder) is named by XAUTHORITY in this
// process, and so in every process it starts, for the server's life. When
// the object goes it ends every process that carries that cookie file
// (whoever its parent is now) before the server, then removes the file and
// puts XAUTHORITY back. A test that ends without its destructors (an abort,
// a crash, a kill) leaves this to a watcher process started with the
// server. `display` stays empty when Xvfb cannot start (error() says why).
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace vextest {

class EndWatcher;
class ScopedEnv;

class PrivateXServer {
 public:
  // `screen` as Xvfb takes it: "<width>x<height>x<depth>"; `options` more
  // arguments of the server's own ("-noreset").
  explicit PrivateXServer(const std::string& screen = "1280x1024x24", const std::vector<std::string>& options = {});
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  std::string display;

  const std::string& error() const { return error_; }
  // The cookie file the server's clients name in XAUTHORITY.
  const std::string& authority() const { return authority_; }
  pid_t pid() const { return pid_; }

 private:
  bool Start(const std::string& screen, const std::vector<std::string>& options);
  void Stop();

  pid_t pid_ = 0;
  // Ends the server and its processes when the test ends without stopping
  // them (an abort, a crash, a kill).
  std::unique_ptr<EndWatcher> watcher_;
  std::string folder_;
  std::string authority_;
  std::string error_;
  std::unique_ptr<ScopedEnv> xauthority_;
};

}  // namespace vextest
