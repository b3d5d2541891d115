#pragma once
// Shared pieces of the installer's tests: a payload built from a table of
// entries, a window that records what the worker sends, and readers of the
// file-backed registry and of the UTF-16LE log.
#include <vexor/win32/windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "process_logic.h"

namespace installertest {

struct PayloadEntry {
  PayloadEntry(std::string entryName, std::string entryBytes = "", mode_t entryMode = 0644)
      : name(std::move(entryName)), bytes(std::move(entryBytes)), mode(entryMode) {}
  std::string name;
  std::string bytes;
  mode_t mode;
};

// Writes a ZIP of `entries` (names ending in '/' are folders) and returns its bytes.
std::string MakeZip(const std::string& path, const std::vector<PayloadEntry>& entries);

inline constexpr char kTestSetupIni[] =
    "[SetupInfo]\nProductENName=Vexor\nProductCHName=栎岚\nSysDir=\nSpaceNeed=345\nInstallFileCount=\n"
    "WebSize=https://www.example.com/vexor\n\n[RegInfo]\nCompany=栎岚\nNoModify=1\nNoRemove=0\n"
    "DisplayVersion=4.9.1\nMajorVersion=4\nMinorVersion=9\nMicroVersion=1\n";

// Records the worker's messages; the clock's time is noted with each.
class NotifyRecorder {
 public:
  NotifyRecorder();
  ~NotifyRecorder();
  HWND hwnd() const { return hwnd_; }
  struct Received {
    UINT msg;
    LPARAM lParam;
    std::wstring text;
    uint64_t atMs;
  };
  std::vector<Received> received;
  // Called with each message as it arrives, on the worker's thread, before
  // the worker goes on.
  std::function<void(const Received&)> onReceived;
  size_t Count(UINT msg) const;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

std::wstring RegistryText(HKEY root, const wchar_t* key, const wchar_t* name);
bool RegistryNumber(HKEY root, const wchar_t* key, const wchar_t* name, DWORD* value);
// The log decoded from UTF-16LE, after checking its byte-order mark.
std::string ReadLog(const std::wstring& path, bool* hasBom);

}  // namespace installertest
