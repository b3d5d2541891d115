#pragma once
// The update installer's test world: a temporary install folder recorded
// in the uninstall entry, the data folder's update folder with a manifest
// whose MD5s are computed from the files written, a window that records
// the worker's messages, and a snapshot of a folder tree to compare.
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace patchruntest {

struct UpdateFile {
  std::string name;   // as the manifest lists it
  std::string bytes;  // written into the update folder (unless absent)
  bool absent = false;
};

// Every file (bytes) and folder ("<dir>") under `root`, by relative path.
std::map<std::string, std::string> SnapshotTree(const std::string& root);
void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644);

class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  HWND hwnd() const { return hwnd_; }
  struct Received {
    UINT msg;
    WPARAM wParam;
  };
  std::vector<Received> received;
  // Pumps until WM_UPDATE_FAILED or WM_UPDATE_DONE arrived (bounded).
  bool PumpUntilEnd();
  // The wParam of the last `msg`, or -1.
  long Last(UINT msg) const;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

class PatchrunWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Writes the files into the update folder and lists them in the manifest.
  void WriteUpdate(const std::vector<UpdateFile>& files);
  // Starts the stub client from the install folder as `program`; its pid.
  pid_t StartStub(const std::string& program, const std::string& mode);
  void EndStubs();
  std::string Log() const;
  bool InitApp();

  vextest::TempDir temp_;
  vextest::ScopedManualClock clock_;
  std::string install_;  // ends with '/'
  std::string update_;   // ends with '/'
  std::string stubLog_;
  std::vector<pid_t> stubs_;
};

}  // namespace patchruntest
