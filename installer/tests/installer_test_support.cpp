/*
 * Supplies the installer's tests with a payload and with ways to see results. MakeZip writes a
 * table of entries to disk and returns the archive's bytes. NotifyRecorder owns a window that is
 * never shown and stores each install message it gets, with its text and time. That window holds a
 * raw pointer to its recorder, so the object must stay in place while the window lives.
 */
#include "installer_test_support.h"

#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/temp_dir.h>

#include "zip_write.h"

namespace installertest {

std::string MakeZip(const std::string& path, const std::vector<PayloadEntry>& entries) {
  ZipArchiveWriter writer(path);
  for (const PayloadEntry& entry : entries) {
    if (!entry.name.empty() && entry.name.back() == '/') writer.AddFolder(entry.name);
    else writer.Add(entry.name, entry.bytes, entry.mode);
  }
  writer.Close();
  return vextest::ReadFile(path);
}

NotifyRecorder::NotifyRecorder() {
  // A window class is registered once per process, so the static does it for the first recorder
  // and later ones reuse it.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &NotifyRecorder::Proc;
    wc.lpszClassName = L"InstallerTestRecorder";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindowExW(0, L"InstallerTestRecorder", L"recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                          this);
}

NotifyRecorder::~NotifyRecorder() { DestroyWindow(hwnd_); }

size_t NotifyRecorder::Count(UINT msg) const {
  size_t count = 0;
  for (const Received& r : received) count += r.msg == msg;
  return count;
}

LRESULT CALLBACK NotifyRecorder::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // Messages that arrive before this find a null pointer and go to DefWindowProcW.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return TRUE;
  }
  auto* self = reinterpret_cast<NotifyRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && (msg == WM_INSTALL_PROGRESS || msg == WM_INSTALL_COMPLETE || msg == WM_INSTALL_FAILED)) {
    const auto* text = reinterpret_cast<const wchar_t*>(wParam);
    // The text is copied because the sender's buffer need only last until the send returns; a null
    // wParam gives an empty string.
    self->received.push_back({msg, lParam, text ? std::wstring(text) : std::wstring(), vexbase::Clock().MonotonicMs()});
    if (self->onReceived) self->onReceived(self->received.back());
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::wstring RegistryText(HKEY root, const wchar_t* key, const wchar_t* name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return L"<no key>";
  wchar_t value[512] = {};
  // One character is held back, so the zeroed last element ends the string even when the stored
  // value has no terminator.
  DWORD size = sizeof(value) - sizeof(wchar_t);
  DWORD type = 0;
  const LSTATUS read = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(handle);
  return read == ERROR_SUCCESS && type == REG_SZ ? std::wstring(value) : std::wstring(L"<no value>");
}

// A value of another type may already have been copied when this returns false, so *value counts
// only on true.
bool RegistryNumber(HKEY root, const wchar_t* key, const wchar_t* name, DWORD* value) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  DWORD size = sizeof(*value);
  DWORD type = 0;
  const LSTATUS read = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(handle);
  return read == ERROR_SUCCESS && type == REG_DWORD;
}

std::string ReadLog(const std::wstring& path, bool* hasBom) {
  const std::string bytes = vextest::ReadFile(vexbase::WideToUtf8(path));
  *hasBom = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
            static_cast<unsigned char>(bytes[1]) == 0xFE;
  std::u16string units;
  // Starts after the mark, low byte first: 41 00 gives 0x41 | 0x00 << 8, an A. An odd last byte is
  // dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return vexbase::Utf16ToUtf8(units);
}

}  // namespace installertest
