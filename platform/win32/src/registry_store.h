#pragma once
// The registry's file: data folder + "registry.txt", UTF-8 lines
//   vexor-registry 1
//   key "HKCU\Software\Vexor"
//   value 1 "Name" "text"        (REG_SZ / REG_EXPAND_SZ: quoted text)
//   value 4 "Count" 17           (REG_DWORD: decimal)
//   value 3 "Blob" 0a0b0c        (other types: hex bytes)
// Quoted texts escape \\, \" and control characters (\n, \xHH). Every
// change reads the file under an exclusive lock and replaces it whole, so
// processes sharing the data folder see each other's values. Lines that do
// not parse are skipped, and reported with the file's name as damage of a
// file of the program's own (vexor/base/damaged_files.h).
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace vexwin32 {

struct RegValue {
  std::string name;
  uint32_t type = 0;
  std::string bytes;  // REG_SZ: UTF-8 text without terminator; REG_DWORD: 4 bytes little-endian
};

struct RegKey {
  std::string path;                        // as first written, '\' separated
  std::map<std::string, RegValue> values;  // by lower-case name
};

using RegTree = std::map<std::string, RegKey>;  // by lower-case path

std::string RegFold(const std::string& text);

// Runs `change` on the current tree under the file lock; when it returns
// true the tree is written back. Returns false when the file could not be
// read or written.
bool ChangeRegistry(const std::function<bool(RegTree&)>& change);
bool ReadRegistry(const std::function<void(const RegTree&)>& reader);

std::string EncodeRegistry(const RegTree& tree);
// What a file's text lost in decoding.
struct RegistryDamage {
  bool headerMissing = false;  // the first line is not the header
  int droppedLines = 0;        // lines that do not parse, skipped
  int firstDroppedLine = 0;    // 1-based
  std::string firstReason;     // why that line was skipped
  bool Any() const { return headerMissing || droppedLines > 0; }
  // "dropped 2 unreadable lines, the first (line 3) a value that does not parse"
  std::string Describe() const;
};

RegTree DecodeRegistry(const std::string& text, RegistryDamage* damage);

}  // namespace vexwin32
