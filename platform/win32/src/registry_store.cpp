/*
 * Turns the registry tree into text and back, and guards the file that holds it. ChangeRegistry
 * and ReadRegistry each take a file lock, load and decode the whole file, and pass the tree to a
 * callback; a change the callback accepts is then encoded and replaces the file. No tree is kept
 * between calls, so each one sees what other processes last wrote. The encoders and decoders must
 * stay matched: a form written by one and refused by the other is dropped as damage on the next
 * load.
 */
#include "registry_store.h"

#include <cstdio>
#include <sstream>

#include "vexor/base/damaged_files.h"
#include "vexor/base/file_lock.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"

namespace vexwin32 {
namespace {

constexpr const char* kHeader = "vexor-registry 1";

std::string Quote(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative, fall below 0x20 and get
  // escaped.
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      snprintf(hex, sizeof(hex), "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at `pos`; advances past it.
bool Unquote(const std::string& line, size_t* pos, std::string* out) {
  // Works on a copy of the position, so `*pos` moves only on success; `out` may hold part of the
  // text after a failure.
  size_t i = *pos;
  if (i >= line.size() || line[i] != '"') return false;
  ++i;
  out->clear();
  while (i < line.size() && line[i] != '"') {
    if (line[i] != '\\') {
      out->push_back(line[i++]);
      continue;
    }
    if (++i >= line.size()) return false;
    const char e = line[i++];
    if (e == 'n') {
      out->push_back('\n');
    } else if (e == 'x') {
      // Both digits must lie inside the line before they are read: "\x41" gives 4 * 16 + 1 = 65,
      // the letter A.
      if (i + 2 > line.size() || HexDigit(line[i]) < 0 || HexDigit(line[i + 1]) < 0) return false;
      out->push_back(static_cast<char>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1])));
      i += 2;
    } else if (e == '\\' || e == '"') {
      out->push_back(e);
    } else {
      return false;
    }
  }
  if (i >= line.size()) return false;
  *pos = i + 1;
  return true;
}

bool IsTextType(uint32_t type) { return type == 1 || type == 2; }

std::string EncodeData(const RegValue& value) {
  if (IsTextType(value.type)) return Quote(value.bytes);
  if (value.type == 4 && value.bytes.size() == 4) {
    uint32_t v = 0;
    // Joins the bytes lowest first, whatever the machine's byte order: 11 00 00 00 in hex becomes
    // "17". DecodeData splits the number the same way.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(value.bytes[i])) << (8 * i);
    return std::to_string(v);
  }
  std::string hex;
  char digits[3];
  for (unsigned char c : value.bytes) {
    snprintf(digits, sizeof(digits), "%02x", c);
    hex += digits;
  }
  // A lone dash stands for no bytes, and DecodeData turns it back into an empty value.
  return hex.empty() ? "-" : hex;
}

bool DecodeData(uint32_t type, const std::string& rest, std::string* bytes) {
  if (IsTextType(type)) {
    size_t pos = 0;
    // The closing quote must end the line; anything after it makes the value unreadable.
    return Unquote(rest, &pos, bytes) && pos == rest.size();
  }
  if (type == 4) {
    char* end = nullptr;
    const unsigned long long v = strtoull(rest.c_str(), &end, 10);
    // Refuses trailing characters and numbers above 32 bits; strtoull returns its maximum on
    // overflow, which this limit catches too.
    if (rest.empty() || *end || v > 0xFFFFFFFFull) return false;
    bytes->clear();
    for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return true;
  }
  bytes->clear();
  if (rest == "-") return true;
  if (rest.size() % 2) return false;
  for (size_t i = 0; i < rest.size(); i += 2) {
    const int high = HexDigit(rest[i]), low = HexDigit(rest[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// The caller has checked the "value " prefix, so substr(6) stays in range. In `value 4 "Count" 17`
// the type is 4, the quote is found at 8, Unquote moves to 15, and after the space "17" goes to
// DecodeData.
bool ParseValue(const std::string& line, RegValue* value) {
  // value <type> <quoted name> <data>
  std::istringstream head(line.substr(6));
  uint32_t type;
  if (!(head >> type)) return false;
  size_t pos = line.find('"');
  std::string name;
  if (pos == std::string::npos || !Unquote(line, &pos, &name)) return false;
  if (pos >= line.size() || line[pos] != ' ') return false;
  value->type = type;
  value->name = name;
  return DecodeData(type, line.substr(pos + 1), &value->bytes);
}

std::string FilePath() { return vexbase::DataFolder() + "registry.txt"; }

std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "rb");
  // A file that does not exist yet reads as empty text, which decodes to an empty tree with no
  // damage to report.
  if (!file) return text;
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, got);
  fclose(file);
  return text;
}

RegTree Load(const std::string& path) {
  RegistryDamage damage;
  RegTree tree = DecodeRegistry(ReadAll(path), &damage);
  if (damage.Any()) vexbase::ReportDamagedFile(path, damage.Describe());
  return tree;
}

vexbase::FileLock LockFile(vexbase::FileLock::Kind kind) {
  // The folder has to exist before the lock file can be made in it. The lock sits on a file of its
  // own, so replacing registry.txt leaves it alone.
  vexbase::EnsureFolder(vexbase::DataFolder());
  return vexbase::FileLock(vexbase::DataFolder() + "registry.lock", kind);
}

}  // namespace

// Lookup keys for both paths and value names go through here; one inserted unfolded would not be
// found again.
std::string RegFold(const std::string& text) { return vexbase::ToLowerAscii(text); }

std::string EncodeRegistry(const RegTree& tree) {
  std::string out = std::string(kHeader) + "\n";
  // The map's order puts a parent before its subkeys and gives equal trees equal text. The stored
  // spelling is written, not the folded one.
  for (const auto& [folded, key] : tree) {
    out += "key " + Quote(key.path) + "\n";
    for (const auto& [name, value] : key.values) {
      out += "value " + std::to_string(value.type) + " " + Quote(value.name) + " " + EncodeData(value) + "\n";
    }
  }
  return out;
}

std::string RegistryDamage::Describe() const {
  std::string text;
  if (headerMissing) text = std::string("the first line is not \"") + kHeader + "\"";
  if (droppedLines > 0) {
    if (!text.empty()) text += "; ";
    text += "dropped " + std::to_string(droppedLines) + " unreadable line" + (droppedLines == 1 ? "" : "s") +
            ", the first (line " + std::to_string(firstDroppedLine) + ") " + firstReason;
  }
  return text;
}

RegTree DecodeRegistry(const std::string& text, RegistryDamage* damage) {
  RegTree tree;
  *damage = RegistryDamage();
  std::istringstream in(text);
  std::string line;
  // Points into the map, whose elements stay in place when others are added.
  RegKey* current = nullptr;
  int number = 0;
  const auto drop = [&](const char* reason) {
    // Counts each dropped line but keeps the number and reason of the first only.
    if (damage->droppedLines++ == 0) {
      damage->firstDroppedLine = number;
      damage->firstReason = reason;
    }
  };
  while (std::getline(in, line)) {
    if (++number == 1) {
      if (line == kHeader) continue;
      // The line is still read as data below, so a file that lacks only its header loses no key.
      damage->headerMissing = true;
    }
    if (line.empty()) continue;
    if (line.rfind("key ", 0) == 0) {
      size_t pos = 4;
      std::string path;
      if (Unquote(line, &pos, &path) && pos == line.size() && !path.empty()) {
        current = &tree[RegFold(path)];
        // A repeated key keeps its first spelling and gathers the values of both places; a
        // repeated value name keeps the last value.
        if (current->path.empty()) current->path = path;
        continue;
      }
      // Without this, the values that follow would be added to the key before.
      current = nullptr;
      drop("a key that does not parse (its values go with it)");
    } else if (line.rfind("value ", 0) == 0) {
      RegValue value;
      if (current && ParseValue(line, &value)) {
        current->values[RegFold(value.name)] = value;
        continue;
      }
      drop(current ? "a value that does not parse" : "a value outside a readable key");
    } else {
      drop("neither a key nor a value");
    }
  }
  return tree;
}

// The exclusive lock spans load, change and write, so two processes cannot overwrite each other's
// changes. A callback that returns false causes no write, and the result is still true.
bool ChangeRegistry(const std::function<bool(RegTree&)>& change) {
  const vexbase::FileLock lock = LockFile(vexbase::FileLock::Kind::kExclusive);
  if (!lock.Opened()) return false;
  RegTree tree = Load(FilePath());
  bool ok = true;
  if (change(tree)) ok = vexbase::ReplaceFileContents(FilePath(), EncodeRegistry(tree));
  return ok;
}

bool ReadRegistry(const std::function<void(const RegTree&)>& reader) {
  const vexbase::FileLock lock = LockFile(vexbase::FileLock::Kind::kShared);
  if (!lock.Opened()) return false;
  reader(Load(FilePath()));
  return true;
}

}  // namespace vexwin32
