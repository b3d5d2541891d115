// The registry calls over the file-backed store. An open key is a handle
// naming a full path; the store is read afresh on every call.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "registry_store.h"
#include "vexor/base/text.h"
#include "vexor/win32/win_system.h"

namespace vexwin32 {
namespace {

// Holds only the path, no link to the stored key, so a key deleted elsewhere is noticed at the
// next call that looks it up.
struct OpenKey {
  std::string path;
};

std::mutex& KeysMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

// Hold KeysMutex() while using the map. It is allocated once and not destroyed, so it stays usable
// while static objects are torn down at exit.
std::map<HKEY, std::unique_ptr<OpenKey>>& Keys() {
  static auto* keys = new std::map<HKEY, std::unique_ptr<OpenKey>>();
  return *keys;
}

// The four roots are fixed handle values that never enter Keys(); null means the handle has to be
// looked up there.
const char* RootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "HKCR";
  if (key == HKEY_CURRENT_USER) return "HKCU";
  if (key == HKEY_LOCAL_MACHINE) return "HKLM";
  if (key == HKEY_USERS) return "HKU";
  return nullptr;
}

// The full path of `key` + `subKey`; empty for an unknown key handle.
std::string PathOf(HKEY key, LPCWSTR subKey) {
  std::string base;
  if (const char* root = RootName(key)) {
    base = root;
  } else {
    std::lock_guard lock(KeysMutex());
    auto found = Keys().find(key);
    if (found == Keys().end()) return "";
    base = found->second->path;
  }
  std::string sub = subKey ? vexbase::WideToUtf8(subKey) : "";
  for (auto& c : sub) {
    if (c == '/') c = '\\';
  }
  std::string out = base;
  size_t start = 0;
  // Joins only the non-empty parts, so leading, doubled and trailing separators vanish:
  // HKEY_CURRENT_USER with "/Software//Vexor/" gives "HKCU\Software\Vexor". A null or empty `sub`
  // leaves the base path alone.
  while (start <= sub.size()) {
    size_t end = sub.find('\\', start);
    if (end == std::string::npos) end = sub.size();
    if (end > start) out += "\\" + sub.substr(start, end - start);
    start = end + 1;
  }
  return out;
}

// The handle is the address of its OpenKey, unique among open keys because the map owns the object
// until RegCloseKey erases it. Opening one path twice gives two handles, each to be closed.
HKEY NewHandle(const std::string& path) {
  auto key = std::make_unique<OpenKey>();
  key->path = path;
  // Taken before the move below, which leaves `key` null.
  HKEY handle = reinterpret_cast<HKEY>(key.get());
  std::lock_guard lock(KeysMutex());
  Keys()[handle] = std::move(key);
  return handle;
}

std::string ValueNameOf(LPCWSTR name) { return name ? vexbase::WideToUtf8(name) : ""; }

// Text is cut at its first null or at the end of the data, whichever comes first, and stored as
// UTF-8 without a terminator. With a 4-byte wchar_t, "abc" and its null arrive as 16 bytes, so
// `count` is 4, `length` 3 and "abc" is stored. Other types keep their bytes as given.
std::string ToStoredBytes(DWORD type, const BYTE* data, DWORD bytes) {
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    const auto* text = reinterpret_cast<const wchar_t*>(data);
    size_t count = bytes / sizeof(wchar_t);
    if (!data) count = 0;
    size_t length = 0;
    while (length < count && text[length]) ++length;
    return vexbase::WideToUtf8(std::wstring_view(text ? text : L"", length));
  }
  return data ? std::string(reinterpret_cast<const char*>(data), bytes) : std::string();
}

// Reverses ToStoredBytes and puts the terminator back, so the size reported for text includes it:
// "abc" gives (3 + 1) * 4 = 16 bytes with a 4-byte wchar_t.
std::string ToCallerBytes(const RegValue& value) {
  if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
    const std::wstring wide = vexbase::Utf8ToWide(value.bytes);
    return std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(wchar_t));
  }
  return value.bytes;
}

}  // namespace
}  // namespace vexwin32

using namespace vexwin32;

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, PHKEY result,
                        LPDWORD disposition) {
  const std::string path = PathOf(key, subKey);
  if (path.empty() || !result) return ERROR_INVALID_HANDLE;
  bool created = false;
  bool changed = false;
  const bool ok = ChangeRegistry([&](RegTree& tree) {
    std::string prefix;
    size_t start = 0;
    // Walks the path one prefix at a time, so missing parents are made too: "HKCU\A\B" visits
    // "HKCU", "HKCU\A" and "HKCU\A\B".
    while (start <= path.size()) {
      size_t end = path.find('\\', start);
      if (end == std::string::npos) end = path.size();
      prefix = path.substr(0, end);
      RegKey& entry = tree[RegFold(prefix)];
      // An empty path marks an entry that operator[] has just added, since stored keys have a
      // non-empty one.
      if (entry.path.empty()) {
        entry.path = prefix;
        changed = true;
        // Ends up true only if the last prefix, the key asked for, is new; new parents alone leave
        // it false.
        created = end == path.size();
      }
      start = end + 1;
    }
    // If all prefixes were there already, the file is not rewritten.
    return changed;
  });
  if (!ok) return ERROR_ACCESS_DENIED;
  *result = NewHandle(path);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, DWORD, PHKEY result) {
  const std::string path = PathOf(key, subKey);
  if (path.empty() || !result) return ERROR_INVALID_HANDLE;
  // A root opened by itself exists even if the file has no entry for it yet.
  bool exists = RootName(key) && (!subKey || !*subKey);
  ReadRegistry([&](const RegTree& tree) { exists = exists || tree.count(RegFold(path)) != 0; });
  if (!exists) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  // Roots are not in the map, so closing one succeeds and changes nothing.
  if (RootName(key)) return ERROR_SUCCESS;
  std::lock_guard lock(KeysMutex());
  return Keys().erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The caller may ask in two steps: with null `data` it gets the type and size, then calls again
// with a buffer. Another process can change the value in between, so the second call may still
// return ERROR_MORE_DATA.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataBytes) {
  const std::string path = PathOf(key, nullptr);
  if (path.empty()) return ERROR_INVALID_HANDLE;
  if (data && !dataBytes) return ERROR_INVALID_PARAMETER;
  bool found = false;
  RegValue value;
  const std::string name = RegFold(ValueNameOf(valueName));
  ReadRegistry([&](const RegTree& tree) {
    auto k = tree.find(RegFold(path));
    if (k == tree.end()) return;
    auto v = k->second.values.find(name);
    if (v == k->second.values.end()) return;
    found = true;
    value = v->second;
  });
  if (!found) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value.type;
  const std::string bytes = ToCallerBytes(value);
  if (!dataBytes) return ERROR_SUCCESS;
  // The capacity must be saved before the needed size overwrites it; that size is set even when
  // the buffer proves too small.
  const DWORD capacity = *dataBytes;
  *dataBytes = static_cast<DWORD>(bytes.size());
  if (!data) return ERROR_SUCCESS;
  if (capacity < bytes.size()) return ERROR_MORE_DATA;
  memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataBytes) {
  const std::string path = PathOf(key, nullptr);
  if (path.empty()) return ERROR_INVALID_HANDLE;
  // The store writes a REG_DWORD as one decimal number, which needs exactly four bytes.
  if (type == REG_DWORD && (dataBytes != 4 || !data)) return ERROR_INVALID_PARAMETER;
  RegValue value;
  value.name = ValueNameOf(valueName);
  value.type = type;
  value.bytes = ToStoredBytes(type, data, dataBytes);
  bool exists = true;
  const bool ok = ChangeRegistry([&](RegTree& tree) {
    auto k = tree.find(RegFold(path));
    if (k == tree.end()) {
      // A root gets its entry with its first value. Any other key missing here was deleted after
      // it was opened, and is not brought back.
      if (!RootName(key)) {
        exists = false;
        return false;
      }
      k = tree.emplace(RegFold(path), RegKey{path, {}}).first;
    }
    k->second.values[RegFold(value.name)] = value;
    return true;
  });
  // Tested before `ok`, because ChangeRegistry also returns true when the callback declines to
  // write.
  if (!exists) return ERROR_KEY_DELETED;
  return ok ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  const std::string path = PathOf(key, nullptr);
  if (path.empty()) return ERROR_INVALID_HANDLE;
  bool removed = false;
  const bool ok = ChangeRegistry([&](RegTree& tree) {
    auto k = tree.find(RegFold(path));
    // An absent key or value returns false from the callback, so the file stays untouched.
    removed = k != tree.end() && k->second.values.erase(RegFold(ValueNameOf(valueName))) != 0;
    return removed;
  });
  if (!ok) return ERROR_ACCESS_DENIED;
  return removed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  const std::string path = PathOf(key, subKey);
  if (path.empty() || !subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  LSTATUS status = ERROR_SUCCESS;
  const bool ok = ChangeRegistry([&](RegTree& tree) {
    const std::string folded = RegFold(path);
    auto k = tree.find(folded);
    if (k == tree.end()) {
      status = ERROR_FILE_NOT_FOUND;
      return false;
    }
    // Subkeys start with the folded path plus '\', and this is the first place one can sort. The
    // entry right after the key will not do: "hkcu\a b" sorts between "hkcu\a" and "hkcu\a\x",
    // because a space comes before '\'.
    auto below = tree.lower_bound(folded + "\\");
    if (below != tree.end() && below->first.rfind(folded + "\\", 0) == 0) {
      status = ERROR_ACCESS_DENIED;
      return false;
    }
    tree.erase(k);
    return true;
  });
  // When the callback refuses, `ok` is still true and `status` carries the reason.
  return ok ? status : ERROR_ACCESS_DENIED;
}
