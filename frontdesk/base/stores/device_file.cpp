/*
 * Moves fixed-layout records between memory and a per-user file through one stdio stream per
 * object. Both classes send each transfer through Bytes, which remembers the first short one in
 * good_, so a caller may chain calls and test the last result. Fields have no tags, so they must
 * be read in the order in which they were written. The writer finishes its work in the destructor,
 * so the file has its final length only once the writer is gone.
 */
#include "base/stores/device_file.h"

#include <vexor/base/text.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::string NarrowDevicePath(const std::wstring& path) { return vexbase::WideToUtf8(path); }

}  // namespace

DeviceFileReader::DeviceFileReader(const std::wstring& path) : path_(path) {
  file_ = std::fopen(NarrowDevicePath(path).c_str(), "rb");
}

DeviceFileReader::~DeviceFileReader() { Close(); }

bool DeviceFileReader::Bytes(void* out, size_t count) {
  if (!Good()) return false;
  if (std::fread(out, 1, count, file_) != count) good_ = false;
  return good_;
}

// The compare covers all 64 bytes: 21 units of text, then zeros to the end, so stray padding also
// fails. A mismatch leaves good_ set; only a short read blocks later reads.
bool DeviceFileReader::Header() {
  char16_t header[kDeviceFileHeaderBytes / 2] = {};
  if (!Bytes(header, sizeof(header))) return false;
  char16_t expected[kDeviceFileHeaderBytes / 2] = {};
  std::memcpy(expected, kDeviceFileHeaderText, sizeof(kDeviceFileHeaderText));
  return std::memcmp(header, expected, sizeof(header)) == 0;
}

// Measures the rest of the file by seeking to its end and back, so the next read starts right
// after the count. With entries of 100 bytes and 250 bytes left, 2 passes and 3 is refused, before
// a caller sizes memory by it.
bool DeviceFileReader::Count(uint32_t* out, size_t entryBytes) {
  if (!UInt32(out)) return false;
  const long here = std::ftell(file_);
  if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return good_ = false;
  const long end = std::ftell(file_);
  if (end < here || std::fseek(file_, here, SEEK_SET) != 0) return good_ = false;
  const auto left = static_cast<uint64_t>(end - here);
  if (entryBytes != 0 && static_cast<uint64_t>(*out) * entryBytes > left) good_ = false;
  return good_;
}

void DeviceFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void DeviceFileReader::CloseAndDelete() {
  Close();
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(NarrowDevicePath(path_)), ignored);
}

DeviceFileWriter::DeviceFileWriter(const std::wstring& path) {
  const std::filesystem::path file(NarrowDevicePath(path));
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  // file_ stays null here, so Good() is false and later writes are refused.
  if (error) return;
  // Opened for update and written from the start; the tail is cut once
  // everything was written.
  file_ = std::fopen(file.c_str(), "r+b");
  // Tried second because this mode empties an existing file at once.
  if (!file_) file_ = std::fopen(file.c_str(), "w+b");
}

DeviceFileWriter::~DeviceFileWriter() {
  if (!file_) return;
  // ftruncate works on the descriptor below the stdio buffer, so the buffer goes out first. A
  // 500-byte file rewritten with 300 bytes is then cut to 300; after a failed write the old tail
  // stays.
  std::fflush(file_);
  // A complete write cuts what a longer earlier content left behind.
  const long end = std::ftell(file_);
  if (good_ && end >= 0 && ftruncate(fileno(file_), end) != 0) good_ = false;
  std::fclose(file_);
}

bool DeviceFileWriter::Bytes(const void* data, size_t count) {
  if (!Good()) return false;
  if (std::fwrite(data, 1, count, file_) != count) good_ = false;
  return good_;
}

bool DeviceFileWriter::Header() {
  char16_t header[kDeviceFileHeaderBytes / 2] = {};
  std::memcpy(header, kDeviceFileHeaderText, sizeof(kDeviceFileHeaderText));
  return Bytes(header, sizeof(header));
}

void WideToField(const std::wstring& text, char16_t* field, size_t units) {
  // Zeroing the whole field keeps leftover memory out of the file behind a short text.
  std::memset(field, 0, units * sizeof(char16_t));
  vexbase::CopyToField(vexbase::WideToUtf16(text), field, units);
}

std::wstring FieldToWide(const char16_t* field, size_t units) {
  return vexbase::Utf16ToWide(std::u16string_view(field, vexbase::FieldLength(field, units)));
}
