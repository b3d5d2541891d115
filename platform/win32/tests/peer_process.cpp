/*
 * Starts the peer program from the folder of the running program and owns its process and thread
 * handles until destruction. A failed start leaves the handles null, which the other methods test
 * first.
 */
#include "peer_process.h"

#include "vexor/base/folders.h"
#include "vexor/base/text.h"

namespace win32test {

std::wstring PeerProgram() { return vexbase::Utf8ToWide(vexbase::ProgramFolder() + "vexwin32_peer"); }

PeerProcess::PeerProcess(const std::wstring& arguments) {
  // CreateProcessW may write to its command line, so it gets a mutable string of its own.
  std::wstring line = L"vexwin32_peer.exe " + arguments;
  const std::wstring program = PeerProgram();
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info_)) {
    info_ = {};
  }
}

PeerProcess::~PeerProcess() {
  if (!info_.hProcess) return;
  DWORD code = 0;
  if (GetExitCodeProcess(info_.hProcess, &code) && code == STILL_ACTIVE) {
    TerminateProcess(info_.hProcess, 99);
    // Termination is asynchronous, so the wait makes sure the peer is gone before its handles are
    // closed.
    WaitForSingleObject(info_.hProcess, INFINITE);
  }
  CloseHandle(info_.hProcess);
  CloseHandle(info_.hThread);
}

// A peer that never started and one still running at the timeout both give -1. The handles stay
// open, so a caller may join again.
int PeerProcess::Join(DWORD timeoutMs) {
  if (!info_.hProcess) return -1;
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<int>(code);
}

}  // namespace win32test
