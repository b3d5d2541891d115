#pragma once
// Field-by-field access to the device column's per-user files
// (mylistgroup.data, pollgroup.data, pollgroupcfg.data): little-endian
// integers and UTF-16LE text fields, no padding. A reader stops at the
// first short read: every later read fails too, so a cut file is never
// taken for data. A writer stops at the first short write.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

static_assert(std::endian::native == std::endian::little, "the files are written as the memory holds them");

// The header of mylistgroup.data and pollgroup.data: this text in UTF-16LE,
// NUL-padded to 64 bytes.
inline constexpr char16_t kDeviceFileHeaderText[] = u"PollGroup Version 1.4";
inline constexpr size_t kDeviceFileHeaderBytes = 64;

class DeviceFileReader {
 public:
  explicit DeviceFileReader(const std::wstring& path);
  ~DeviceFileReader();
  DeviceFileReader(const DeviceFileReader&) = delete;
  DeviceFileReader& operator=(const DeviceFileReader&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  bool Good() const { return file_ != nullptr && good_; }
  bool Bytes(void* out, size_t count);
  bool Int32(int32_t* out) { return Bytes(out, sizeof(*out)); }
  bool UInt32(uint32_t* out) { return Bytes(out, sizeof(*out)); }
  template <size_t N>
  bool Text(char16_t (&field)[N]) {
    return Bytes(field, sizeof(field));
  }
  // True when the next 64 bytes are exactly the store's header.
  bool Header();
  // A count read from the file that the rest of the file can hold, each
  // entry taking at least `entryBytes`: a larger count is refused.
  bool Count(uint32_t* out, size_t entryBytes);
  // Closes the file and deletes it (a foreign, damaged or cut file).
  void CloseAndDelete();
  void Close();

 private:
  FILE* file_ = nullptr;
  std::wstring path_;
  bool good_ = true;
};

class DeviceFileWriter {
 public:
  // Opens for writing from the start, creating the file; the user folder
  // is created when missing.
  explicit DeviceFileWriter(const std::wstring& path);
  ~DeviceFileWriter();
  DeviceFileWriter(const DeviceFileWriter&) = delete;
  DeviceFileWriter& operator=(const DeviceFileWriter&) = delete;

  bool Good() const { return file_ != nullptr && good_; }
  bool Bytes(const void* data, size_t count);
  bool Int32(int32_t value) { return Bytes(&value, sizeof(value)); }
  bool UInt32(uint32_t value) { return Bytes(&value, sizeof(value)); }
  template <size_t N>
  bool Text(const char16_t (&field)[N]) {
    return Bytes(field, sizeof(field));
  }
  bool Header();

 private:
  FILE* file_ = nullptr;
  bool good_ = true;
};

// A wide text into a fixed UTF-16 field, cut to fit and always terminated;
// and back.
void WideToField(const std::wstring& text, char16_t* field, size_t units);
std::wstring FieldToWide(const char16_t* field, size_t units);
template <size_t N>
void WideToField(const std::wstring& text, char16_t (&field)[N]) {
  WideToField(text, field, N);
}
template <size_t N>
std::wstring FieldToWide(const char16_t (&field)[N]) {
  return FieldToWide(field, N);
}
