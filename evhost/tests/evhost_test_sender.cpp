// A process that is not the event host's client: it sends the host one
// command (evhost_test_sender <window> cmd <command> <value>) or one text
// (evhost_test_sender <window> copy <kind> <text>) and ends.
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const HWND host = VexHandleFromValue(std::strtoull(argv[1], nullptr, 10));
  if (std::strcmp(argv[2], "cmd") == 0) {
    SendMessageW(host, 7777, std::strtoull(argv[3], nullptr, 10), std::strtoll(argv[4], nullptr, 10));
    return 0;
  }
  std::u16string text = vexbase::Utf8ToUtf16(argv[4]);
  COPYDATASTRUCT data{};
  data.dwData = std::strtoull(argv[3], nullptr, 10);
  data.cbData = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  data.lpData = text.data();
  SendMessageW(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  return 0;
}
