// The client's copy-data messages to the event host (a requested address,
// the account, the token, of any bytes and any stated length), each sent to
// the host's window as the client sends it, then the page orders that use
// them. A requested address is kept with its scheme and cut to the host's
// limit; the page loads must go to addresses the engine is given whole.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "harness_fault.h"
#include "event_dlg.h"
#include "fuzz_file.h"
#include "vexor/win32/windows.h"

namespace {

constexpr size_t kCopyLimitUnits = 1023;

// Loads nothing; an address it is handed must hold no NUL.
class QuietEngine final : public IWebEngine {
 public:
  void Load(const std::string& url) override {
    if (url.find('\0') != std::string::npos) std::abort();  // an address with a NUL inside
  }
  void Stop() override {}
  void Reload() override {}
  void SetLanguage(const std::string&) override {}
};

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

CEventDlg* Dialog() {
  static CEventDlg* dialog = [] {
    setenv("HOME", fuzz::MakeScratchFolder("home").c_str(), 1);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &HostProc;
    wc.lpszClassName = L"FuzzEventHostOwner";
    RegisterClassExW(&wc);
    HWND host = CreateWindowExW(0, L"FuzzEventHostOwner", L"host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    auto* made = new CEventDlg([] { return std::make_unique<QuietEngine>(); }, static_cast<DWORD>(getpid()));
    made->SetHostWindow(host);
    if (!host) fuzz::HarnessFault("no window to own the event host");
    if (made->Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW) == nullptr) std::abort();
    return made;
  }();
  return dialog;
}

}  // namespace

// Each message: a kind byte (2 address, 3 account, 4 token, else as it is),
// a length byte (the stated bytes, may exceed what follows) and up to that
// many bytes of UTF-16 text; a kind byte of 0xF5 orders page n (the next
// byte), 0xFB the first load.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CEventDlg* dialog = Dialog();
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t kind = data[at];
    const uint8_t stated = data[at + 1];
    at += 2;
    if (kind == 0xF5 || kind == 0xFB) {
      SendMessageW(dialog->GetHWND(), WM_EVHOST_COMMAND, kind == 0xF5 ? 5 : 11, stated);
      continue;
    }
    const size_t given = std::min<size_t>(stated, size - at);
    std::vector<uint8_t> bytes(data + at, data + at + given);
    bytes.resize(std::max<size_t>(stated, 1), 0);  // the stated length is what the host may read
    at += given;
    COPYDATASTRUCT copy{};
    copy.dwData = kind;
    copy.cbData = stated;
    copy.lpData = bytes.data();
    SendMessageW(dialog->GetHWND(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  }
  const std::wstring& requested = dialog->RequestedUrl();
  if (!requested.empty() && requested.rfind(L"http://", 0) != 0 && requested.rfind(L"https://", 0) != 0) std::abort();
  if (requested.size() > kCopyLimitUnits + 7) std::abort();
  return 0;
}
