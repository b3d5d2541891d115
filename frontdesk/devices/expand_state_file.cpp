/*
 * Stores which groups are open as a fixed-layout binary file and reads them back. Reader and
 * writer build the header through the same helper, so the reader can compare all 64 bytes at once.
 * The reader touches the caller's map only after the header is accepted, and the writer assembles
 * the whole file in memory before handing it over. No state is kept between calls.
 */
#include "devices/expand_state_file.h"

#include <corekit/log_file.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/helpers/app_paths.h"

namespace {

constexpr const char* kExpandFileHeader = "Group Version 1.6";
constexpr size_t kExpandHeaderBytes = 64;
constexpr size_t kExpandRecordBytes = 42;
constexpr size_t kExpandKeyUnits = 20;
// The 20 key units fill bytes 0 to 39, the flag is byte 40, and byte 41 stays zero, which makes
// 42.
constexpr size_t kExpandFlagOffset = 40;

// Writes the low byte first whatever the size of wchar_t, so 'A' becomes 41 00 in hex. Longer text
// is cut and units past the text are left as they are, so callers pass a zeroed buffer.
void PutUtf16Units(const std::wstring& text, char* out, size_t units) {
  for (size_t i = 0; i < text.size() && i < units; ++i) {
    out[2 * i] = static_cast<char>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>((text[i] >> 8) & 0xFF);
  }
}

std::wstring Utf16UnitsText(const char* units, size_t count) {
  std::wstring text;
  for (size_t i = 0; i < count; ++i) {
    // The uint8_t casts keep bytes from 0x80 up from turning negative; bytes 34 12 in hex give
    // 0x1234.
    const auto unit = static_cast<wchar_t>(static_cast<uint8_t>(units[2 * i]) | static_cast<uint8_t>(units[2 * i + 1]) << 8);
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

}  // namespace

std::wstring ExpandStateFilePath() { return GetUserDataPath() + L"Groupinfo.db"; }

void ReadExpandStateFile(const std::wstring& widePath, ExpandMemory& memory) {
  const std::filesystem::path path = vexbase::WideToUtf8(widePath);
  std::error_code failed;
  if (!std::filesystem::exists(path, failed)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  char header[kExpandHeaderBytes] = {};
  in.read(header, sizeof(header));
  const bool whole = in.gcount() == static_cast<std::streamsize>(sizeof(header));
  char expected[kExpandHeaderBytes] = {};
  PutUtf16Units(vexbase::Utf8ToWide(kExpandFileHeader), expected, kExpandHeaderBytes / 2);
  if (!whole || std::memcmp(header, expected, sizeof(header)) != 0) {
    // Closed first, because Windows does not delete a file that this stream still holds open.
    in.close();
    std::filesystem::remove(path, failed);
    return;
  }
  // Earlier entries go only now, so a rejected file leaves them in place.
  memory.clear();
  char record[kExpandRecordBytes];
  while (in.read(record, sizeof(record)) && in.gcount() == static_cast<std::streamsize>(sizeof(record))) {
    memory.emplace(Utf16UnitsText(record, kExpandKeyUnits), static_cast<uint8_t>(record[kExpandFlagOffset]));
  }
}

void WriteExpandStateFile(const std::wstring& widePath, const std::vector<std::pair<uint32_t, bool>>& records) {
  const std::filesystem::path path = vexbase::WideToUtf8(widePath);
  std::error_code failed;
  // The error is not looked at, since the directory check below covers both a new and an existing
  // folder.
  std::filesystem::create_directories(path.parent_path(), failed);
  if (!std::filesystem::is_directory(path.parent_path(), failed)) return;
  char header[kExpandHeaderBytes] = {};
  PutUtf16Units(vexbase::Utf8ToWide(kExpandFileHeader), header, kExpandHeaderBytes / 2);
  std::string bytes(header, sizeof(header));
  for (const auto& [id, expanded] : records) {
    char record[kExpandRecordBytes] = {};
    // A 32-bit id has at most 10 digits and fits the 20 units; id 305 fills six bytes and the
    // zeroed rest is padding.
    PutUtf16Units(std::to_wstring(id), record, kExpandKeyUnits);
    record[kExpandFlagOffset] = expanded ? 1 : 0;
    bytes.append(record, sizeof(record));
  }
  // A failed write (a full disk) keeps the previous file whole.
  if (!vexbase::ReplaceFileContents(path.string(), bytes)) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, 0, "[WriteExpandStateFile] %s was not written (%s)",
                                          path.string().c_str(), std::strerror(errno));
  }
}
