#pragma once
// A private Xvfb for one test, on a display number the server picks itself
// (-displayfd), stopped when the object goes. `display` stays empty when
// Xvfb cannot start.
#include <sys/types.h>

#include <string>

namespace vextest {

class PrivateXServer {
 public:
  // `screen` as Xvfb takes it: "<width>x<height>x<depth>".
  explicit PrivateXServer(const std::string& screen = "1280x1024x24");
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  std::string display;

 private:
  pid_t pid_ = 0;
};

}  // namespace vextest
