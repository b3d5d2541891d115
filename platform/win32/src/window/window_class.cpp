// Window classes: one table per process, "Static" built in.
#include <mutex>
#include <vector>

#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"
#include "window_table.h"

namespace vexwin32 {
namespace {

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(hwnd, msg, wParam, lParam); }

struct ClassTable {
  std::mutex mutex;
  std::vector<std::shared_ptr<WindowClass>> classes;
  // Static takes 0xC000, so the first class registered afterwards gets 0xC001.
  ATOM nextAtom = 0xC000;

  ClassTable() {
    auto builtIn = std::make_shared<WindowClass>();
    builtIn->name = L"Static";
    builtIn->proc = StaticProc;
    builtIn->atom = nextAtom++;
    classes.push_back(builtIn);
  }
};

ClassTable& Classes() {
  // Allocated once and never freed, so the table still exists while other statics are being
  // destroyed at exit.
  static auto* table = new ClassTable();
  return *table;
}

// The caller must hold the table's mutex and rule out null. A pointer value from 1 to 0xFFFF is
// compared as an atom, so 0xC001 finds the class with that atom. A larger value is read as a
// string and compared with the names without regard to ASCII case.
std::shared_ptr<WindowClass> FindLocked(ClassTable& table, LPCWSTR nameOrAtom) {
  const auto raw = reinterpret_cast<uintptr_t>(nameOrAtom);
  for (auto& cls : table.classes) {
    if (raw != 0 && raw < 0x10000 ? cls->atom == raw : EqualsNoCase(cls->name, nameOrAtom)) return cls;
  }
  return nullptr;
}

ATOM Register(std::shared_ptr<WindowClass> cls) {
  if (cls->name.empty() || !cls->proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& table = Classes();
  // One lock covers both the duplicate check and the insertion, so two threads cannot both
  // register the same name. With "Panel" present, "PANEL" is refused as well.
  std::lock_guard lock(table.mutex);
  if (FindLocked(table, cls->name.c_str())) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  cls->atom = table.nextAtom++;
  table.classes.push_back(cls);
  SetLastError(ERROR_SUCCESS);
  return cls->atom;
}

}  // namespace

std::shared_ptr<WindowClass> FindClass(LPCWSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  auto& table = Classes();
  std::lock_guard lock(table.mutex);
  return FindLocked(table, nameOrAtom);
}

}  // namespace vexwin32

using namespace vexwin32;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->clsExtra = wc->cbClsExtra;
  cls->wndExtra = wc->cbWndExtra < 0 ? 0 : wc->cbWndExtra;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->iconSmall = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  return Register(cls);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The values are positional and must keep the member order of WNDCLASSEXW. The last one is the
  // small icon, which WNDCLASSW does not have.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  auto cls = FindClass(className);
  // The comparison is with the stored name, so a lookup for "static" is refused here too.
  if (!cls || cls->name == L"Static") {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  {
    std::lock_guard lock(TableMutex());
    for (auto& [handle, window] : Windows()) {
      // Windows point at the class object itself, so identity decides whether it is in use.
      // FindClass has already released the class mutex, so the two mutexes are not held together
      // here.
      if (window->cls == cls) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
    }
  }
  auto& table = Classes();
  std::lock_guard lock(table.mutex);
  std::erase(table.classes, cls);
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* out) {
  auto cls = FindClass(className);
  if (!cls || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->cbSize = sizeof(WNDCLASSEXW);
  out->style = cls->style;
  out->lpfnWndProc = cls->proc;
  out->cbClsExtra = cls->clsExtra;
  out->cbWndExtra = cls->wndExtra;
  out->hInstance = cls->instance;
  out->hIcon = cls->icon;
  out->hCursor = cls->cursor;
  out->hbrBackground = cls->background;
  // Registration does not keep the menu name, so there is none to report.
  out->lpszMenuName = nullptr;
  // This points into the class's own string and stays valid only as long as the class object
  // lives.
  out->lpszClassName = cls->name.c_str();
  out->hIconSm = cls->iconSmall;
  return cls->atom;
}
