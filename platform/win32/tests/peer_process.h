#pragma once
// Starts the peer program (built beside the tests) through CreateProcessW.
#include <string>

#include "vexor/win32/windows.h"

namespace win32test {

class PeerProcess {
 public:
  explicit PeerProcess(const std::wstring& arguments);
  ~PeerProcess();
  bool Started() const { return info_.hProcess != nullptr; }
  DWORD Pid() const { return info_.dwProcessId; }
  HANDLE Handle() const { return info_.hProcess; }
  // Waits (real time, bounded) for the end; the exit code, or -1.
  int Join(DWORD timeoutMs = 10000);

 private:
  PROCESS_INFORMATION info_{};
};

std::wstring PeerProgram();

}  // namespace win32test
