/*
 * Converts between wide text and UTF-8, and looks up folders and the version. Text goes out either
 * into a string or into a caller's fixed buffer, and the ANSI calls simply forward to their UTF-8
 * twins. Both fixed-buffer routes pass through CopyUtf8Field, whose result tells whether the text
 * was cut: WideToUtf8Buf reports it, CStringToUtf8 drops it.
 */
#include "base/helpers/text_convert.h"

#include <sys/stat.h>
#include <vexor/base/folders.h>
#include <vexor/base/program_version.h>
#include <vexor/base/text.h>

#include <cstring>

namespace {

// Writes `utf8` into the buffer; true when all of it fitted.
bool CopyUtf8Field(const std::string& utf8, char* dst, int dstSize) {
  // With no room to write, nothing counts as cut, so WideToUtf8Buf returns its text for a size
  // below 1.
  if (!dst || dstSize < 1) return true;
  vexbase::CopyToField(utf8, dst, static_cast<size_t>(dstSize));
  // A shorter result means a cut: 张三 is 6 bytes, so a buffer of 6, one byte of it the terminator,
  // keeps only 张 and 3 differs from 6.
  return std::strlen(dst) == utf8.size();
}

}  // namespace

std::wstring Utf8ToCString(const char* utf8) { return utf8 ? vexbase::Utf8ToWide(utf8) : std::wstring(); }

void CStringToUtf8(const std::wstring& text, char* dst, int dstSize) {
  CopyUtf8Field(vexbase::WideToUtf8(text), dst, dstSize);
}

void CStringToUtf8String(const std::wstring& text, std::string& out) { out = vexbase::WideToUtf8(text); }

void CStringToAnsi(const std::wstring& text, char* dst, int dstSize) { CStringToUtf8(text, dst, dstSize); }

void CStringToAnsiString(const std::wstring& text, std::string& out) { CStringToUtf8String(text, out); }

const wchar_t* WideToUtf8Buf(const wchar_t* text, char* dst, int dstSize) {
  if (!text || !dst) return text;
  return CopyUtf8Field(vexbase::WideToUtf8(text), dst, dstSize) ? text : nullptr;
}

bool IsDirectory(const std::wstring& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as one; a path that cannot be read
  // gives false.
  return stat(vexbase::WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool GetAppDataPath(int size, wchar_t* out) {
  if (!out || size < 1) return false;
  const std::wstring folder = vexbase::Utf8ToWide(vexbase::DataFolder());
  // One place stays free for the terminator, so size 1 yields an empty text.
  const size_t kept = std::min(folder.size(), static_cast<size_t>(size - 1));
  folder.copy(out, kept);
  out[kept] = L'\0';
  // Tells whether there is a data folder, not whether it fitted.
  return !folder.empty();
}

const char* GetClientVersion() { return vexbase::ProgramVersion().c_str(); }
