// A stand-in for the event host program in the client's tests, talking to
// the client through the window layer between processes.
//   fake_evhost -h <window>
// VEXOR_FAKE_EVHOST_MODE: "attach" (default) announces its window to
// <window> with 7777 command 1 and serves until WM_CLOSE; "stubborn" does
// the same but ignores WM_CLOSE; "exit" ends at once with code 3.
// VEXOR_FAKE_EVHOST_LOG: a file that gets one line per event, each
// beginning with this process's id: "start <program>", "announced <answer>" (the
// client handled command 1), "cmd <command> <value>", "copy <kind> <bytes>
// <text>", "close" or "close-ignored".
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "vexor/base/text.h"
#include "vexor/win32/windows.h"

namespace {

constexpr UINT kFakeEvhostCommand = 7777;

bool g_stubborn = false;

void FakeEvhostLine(const std::string& text) {
  const char* path = std::getenv("VEXOR_FAKE_EVHOST_LOG");
  if (!path) return;
  const std::string line = std::to_string(getpid()) + " " + text + "\n";
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  const ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

LRESULT FakeEvhostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kFakeEvhostCommand:
      FakeEvhostLine("cmd " + std::to_string(wParam) + " " + std::to_string(lParam));
      return 1;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      std::u16string text(static_cast<const char16_t*>(data->lpData), data->cbData / sizeof(char16_t));
      const bool terminated = !text.empty() && text.back() == u'\0';
      if (terminated) text.pop_back();
      FakeEvhostLine("copy " + std::to_string(data->dwData) + " " + std::to_string(data->cbData) + " " +
                     (terminated ? vexbase::Utf16ToUtf8(text) : std::string("<unterminated>")));
      return 1;
    }
    case WM_CLOSE:
      FakeEvhostLine(g_stubborn ? "close-ignored" : "close");
      if (g_stubborn) return 0;
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "-h") != 0) return 2;
  const HWND client = VexHandleFromValue(std::strtoull(argv[2], nullptr, 10));
  const char* modeText = std::getenv("VEXOR_FAKE_EVHOST_MODE");
  const std::string mode = modeText ? modeText : "attach";
  FakeEvhostLine(std::string("start ") + argv[0]);
  if (mode == "exit") return 3;
  g_stubborn = mode == "stubborn";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = FakeEvhostProc;
  wc.lpszClassName = L"FakeEvhost";
  if (!RegisterClassExW(&wc)) return 4;
  HWND own = CreateWindowExW(0, L"FakeEvhost", L"evhost", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  if (!own) return 5;
  const LRESULT answer = SendMessageW(client, kFakeEvhostCommand, 1, static_cast<LPARAM>(VexHandleValue(own)));
  FakeEvhostLine("announced " + std::to_string(answer));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
