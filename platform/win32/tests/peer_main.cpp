// A second process for the cross-process tests.
//   peer serve <class> <title>   a window that answers the test's messages
//   peer mutex <name>            exit 183 when the named mutex exists, else 0
//   peer registry-check          exit 0 when the values the test wrote are there
//   peer registry-write          writes a value for the test to read
//   peer exit <code>             exit with that code
//   peer sleep                   wait until killed
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "vexor/base/text.h"
#include "vexor/win32/windows.h"

namespace {

// WM_USER+1: returns wParam * 2. WM_USER+2: posts WM_USER+3 (wParam + 1) to
// the window in lParam. WM_COPYDATA: sends the bytes back reversed to the
// window in wParam (with dwData + 100) and returns cbData + dwData.
LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_USER + 1: return static_cast<LRESULT>(wParam * 2);
    case WM_USER + 2: PostMessageW(VexHandleFromValue(static_cast<uint64_t>(lParam)), WM_USER + 3, wParam + 1, 0); return 0;
    case WM_COPYDATA: {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      std::string bytes(static_cast<const char*>(data->lpData), data->cbData);
      std::string reversed(bytes.rbegin(), bytes.rend());
      COPYDATASTRUCT back{data->dwData + 100, static_cast<DWORD>(reversed.size()), reversed.data()};
      SendMessageW(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                   reinterpret_cast<LPARAM>(&back));
      return static_cast<LRESULT>(data->cbData + data->dwData);
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

int Serve(const char* className, const char* title) {
  const std::wstring cls = vexbase::Utf8ToWide(className), text = vexbase::Utf8ToWide(title);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = cls.c_str();
  if (!RegisterClassExW(&wc)) return 2;
  HWND hwnd = CreateWindowExW(0, cls.c_str(), text.c_str(), WS_POPUP, 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 3;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return static_cast<int>(msg.wParam);
}

int CheckRegistry() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\VexorTest", 0, KEY_READ, &key) != ERROR_SUCCESS) return 10;
  wchar_t text[64];
  DWORD bytes = sizeof(text), type = 0;
  if (RegQueryValueExW(key, L"Account", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) != ERROR_SUCCESS) return 11;
  if (type != REG_SZ || wcscmp(text, L"shop-7") != 0) return 12;
  DWORD value = 0;
  bytes = sizeof(value);
  if (RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS) return 13;
  RegCloseKey(key);
  return type == REG_DWORD && value == 4994 ? 0 : 14;
}

int WriteRegistry() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\VexorTest", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return 20;
  }
  const DWORD value = 7777;
  const LSTATUS status = RegSetValueExW(key, L"FromPeer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 0 : 21;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string mode = argv[1];
  if (mode == "serve" && argc == 4) return Serve(argv[2], argv[3]);
  if (mode == "mutex" && argc == 3) {
    const std::wstring name = vexbase::Utf8ToWide(argv[2]);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = GetLastError();
    CloseHandle(mutex);
    return mutex ? static_cast<int>(error) : 1;
  }
  if (mode == "registry-check") return CheckRegistry();
  if (mode == "registry-write") return WriteRegistry();
  if (mode == "exit" && argc == 3) return atoi(argv[2]);
  if (mode == "sleep") {
    for (;;) pause();
  }
  return 1;
}
