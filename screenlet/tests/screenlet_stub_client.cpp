// A stand-in for the client in the launcher's tests, started as "vexor".
// It appends to $SCREENLET_STUB_LOG, each line beginning with its pid:
// "argv <arguments>", "stdin <first line>", "envhas <0|1>" (whether any
// environment variable holds that line), then "window <handle>" for its
// visible main window and "mode <wParam>" for each 10000 it answers. With
// $SCREENLET_STUB_DISPLAY its window is on that X server.
#include <fcntl.h>
#include <unistd.h>
#include <vexor/win32/windows.h>
#include <vexor/win32x11/x11_backend.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// The client's main window class: the one window the launcher casts.
constexpr wchar_t kStubMainWindowClass[] = L"CMainWnd";

void StubLine(const std::string& text) {
  const char* path = std::getenv("SCREENLET_STUB_LOG");
  if (!path) return;
  const std::string line = std::to_string(getpid()) + " " + text + "\n";
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return;
  const ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

LRESULT StubProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 10000) {
    StubLine("mode " + std::to_string(wParam));
    return 1;
  }
  if (msg == WM_CLOSE) {
    DestroyWindow(hwnd);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? " " : "") + std::string(argv[i]);
  StubLine("argv " + args);
  std::string input;
  char ch = 0;
  while (input.size() < 1024 && read(STDIN_FILENO, &ch, 1) == 1 && ch != '\n') input += ch;
  bool inEnvironment = false;
  for (char** entry = environ; *entry && !input.empty(); ++entry) inEnvironment |= std::strstr(*entry, input.c_str()) != nullptr;
  StubLine("stdin " + input);
  StubLine(std::string("envhas ") + (inEnvironment ? "1" : "0"));
  // On the X server a test names (else headless, like the launcher's tests).
  if (const char* display = std::getenv("SCREENLET_STUB_DISPLAY")) vexwin32x11::InstallX11Backend(display);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = StubProc;
  wc.lpszClassName = kStubMainWindowClass;
  RegisterClassExW(&wc);
  HWND own = CreateWindowExW(0, kStubMainWindowClass, L"vexor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 800, 600,
                             nullptr, nullptr, nullptr, nullptr);
  StubLine("window " + std::to_string(VexHandleValue(own)));
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
