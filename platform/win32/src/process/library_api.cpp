// Run-time libraries. "X.dll" (any case of ".dll") becomes "libX.so"; a bare
// name is looked for in the folder of the module that asks for it (found
// with dladdr), then on the default search path; a name with a folder is
// loaded from that folder only.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "vexor/base/folders.h"
#include "vexor/base/text.h"
#include "vexor/win32/win_system.h"

namespace {

// Per thread, so a failed load on one thread does not overwrite the text another is about to read.
thread_local std::string t_loadError;

// "Core.DLL" becomes "libCore.so", while "libz.so.1" is kept as it is. The ending is removed
// before the test for a shared name, so "libz.so.dll" gives "libz.so".
std::string SharedObjectName(std::string name) {
  if (name.size() > 4 && vexbase::EqualsIgnoreAsciiCase(name.substr(name.size() - 4), ".dll")) {
    name.resize(name.size() - 4);
  }
  const bool alreadyShared = name.size() > 3 && (name.ends_with(".so") || name.find(".so.") != std::string::npos);
  if (alreadyShared) return name;
  return "lib" + name + ".so";
}

// Keeps the trailing slash so that a file name can be appended directly; empty when the address
// belongs to no known module or its path has no folder.
std::string FolderOfAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return "";
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// RTLD_NOW makes unresolved functions fail the load here instead of at their first call. Only the
// first error since the last clear is kept, so a failure in the caller's own folder is not
// replaced by the vaguer one from the default search.
HMODULE Open(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    if (t_loadError.empty()) t_loadError = why ? why : path;
  }
  return static_cast<HMODULE>(handle);
}

HMODULE LoadFor(const std::string& given, const void* caller) {
  t_loadError.clear();
  std::string text = given;
  for (auto& c : text) {
    if (c == '\\') c = '/';
  }
  const size_t slash = text.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : text.substr(0, slash + 1);
  const std::string file = SharedObjectName(text.substr(slash == std::string::npos ? 0 : slash + 1));
  HMODULE module = nullptr;
  if (!folder.empty()) {
    module = Open(folder + file);
  } else {
    const std::string own = FolderOfAddress(caller);
    // Tested first because a plain missing file would otherwise leave its error as the first one
    // and hide the result of the default search.
    if (!own.empty() && access((own + file).c_str(), F_OK) == 0) module = Open(own + file);
    if (!module) module = Open(file);
  }
  if (module) {
    t_loadError.clear();
    SetLastError(ERROR_SUCCESS);
  } else {
    t_loadError = "cannot load " + file + ": " + t_loadError;
    SetLastError(ERROR_MOD_NOT_FOUND);
  }
  return module;
}

}  // namespace

// Must not be inlined: the return address has to lie in the calling module, since its folder is
// searched first.
__attribute__((noinline)) HMODULE LoadLibraryW(LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadFor(vexbase::WideToUtf8(fileName), __builtin_return_address(0));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  t_loadError.clear();
  if (!module || !procName) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(module, procName);
  if (!symbol) {
    t_loadError = std::string("missing symbol ") + procName;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module || dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// The pointer stays valid only until this thread next loads a library or looks up a symbol, as
// both change the string.
const char* VexLastLoadError(void) { return t_loadError.c_str(); }

// On truncation the text is still terminated and the return value equals the capacity: a
// 10-character path with capacity 4 gives 3 characters, a null and the result 4. A result below
// the capacity is the full length without the null.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity) {
  if (!buffer || capacity == 0) return 0;
  std::string path;
  if (!module) {
    char target[4096];
    const ssize_t length = readlink("/proc/self/exe", target, sizeof(target) - 1);
    if (length > 0) path.assign(target, static_cast<size_t>(length));
  } else {
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) path = map->l_name;
  }
  const std::wstring wide = vexbase::Utf8ToWide(path);
  if (wide.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const size_t count = std::min<size_t>(wide.size(), capacity - 1);
  wmemcpy(buffer, wide.data(), count);
  buffer[count] = 0;
  if (count < wide.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return capacity;
  }
  return static_cast<DWORD>(count);
}

// Loads nothing: RTLD_NOLOAD only finds modules already in the process. Any folder in the name is
// dropped, so the match is by file name alone.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD));
  std::string name = vexbase::WideToUtf8(moduleName);
  for (auto& c : name) {
    if (c == '\\') c = '/';
  }
  const std::string file = SharedObjectName(std::string(vexbase::BaseName(name)));
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // NOLOAD took a reference of its own; the module stays loaded
  return static_cast<HMODULE>(handle);
}
