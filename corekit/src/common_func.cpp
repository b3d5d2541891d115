/*
 * Gathers helpers for text, local dates, files and thread or process ids behind one shared object.
 * GetInstance creates that object on first use, and the static Garbo deletes it at program exit.
 * The date getters take one clock reading and print it through FormatFields. DelFile relies on
 * IsExistFile, and DelLastNewLineCharter decodes its character set before trimming. Failures come
 * back as empty strings, false, 0 or -1.
 */
#include "corekit/common_func.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <sstream>

#include "local_time.h"
#include "thread_id.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"

CommonFunc* CommonFunc::m_pCommon = nullptr;
CommonFunc::MGarbo CommonFunc::Garbo;

namespace {

std::once_flag g_commonOnce;

// The format is the caller's own constant; its arguments are the fields.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Fields>
std::string FormatFields(const std::string& format, Fields... fields) {
  char text[64];
  // Output past 63 characters is cut, and a format with fewer conversions leaves the later fields
  // unused.
  const int written = std::snprintf(text, sizeof text, format.c_str(), fields...);
  return written < 0 ? std::string() : std::string(text);
}
#pragma GCC diagnostic pop

// Decodes the escapes of a character set given as text ("\\r\\n" means CR
// and LF).
std::string DecodeCharacterSet(const std::string& characters) {
  std::string set;
  for (size_t i = 0; i < characters.size(); ++i) {
    // A backslash at the very end has nothing to escape and stands for itself.
    if (characters[i] != '\\' || i + 1 == characters.size()) {
      set.push_back(characters[i]);
      continue;
    }
    const char code = characters[++i];
    set.push_back(code == 'r' ? '\r' : code == 'n' ? '\n' : code == 't' ? '\t' : code);
  }
  return set;
}

}  // namespace

CommonFunc::MGarbo::~MGarbo() {
  delete m_pCommon;
  m_pCommon = nullptr;
}

CommonFunc* CommonFunc::GetInstance() {
  // The flag is never reset, so after Garbo has run this returns null and builds no second object.
  std::call_once(g_commonOnce, [] { m_pCommon = new CommonFunc(); });
  return m_pCommon;
}

std::string CommonFunc::GetBaseFileName(const char* path) const {
  if (!path) return std::string();
  const std::string_view base = vexbase::BaseName(path);
  return base.empty() ? std::string(path) : std::string(base);
}

std::string CommonFunc::Long2string2(long value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string CommonFunc::Int2string(int value) { return Long2string2(value); }

int CommonFunc::Random(int low, int high) {
  if (low >= high) return low;
  std::srand(static_cast<unsigned>(corekit::NowSeconds()));
  // Widened to 64 bits because high - low + 1 can exceed an int, as with low 0 and high INT_MAX.
  const int64_t span = int64_t{high} - low + 1;
  return static_cast<int>(low + std::rand() % span);
}

int CommonFunc::GetCurrentZeroTime() {
  const std::tm now = corekit::LocalNow().fields;
  return static_cast<int>(corekit::LocalSeconds(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, 0, 0, 0));
}

// Writes the low four bits of each byte, highest first, so '5' (0x35) gives "0101". Reading stops
// at the terminator or after count bytes.
std::string CommonFunc::HexToBit(const char* text, int count) {
  if (!text || count <= 0) return std::string();
  const size_t used = std::min(std::strlen(text), static_cast<size_t>(count));
  std::string bits;
  bits.reserve(used * 4);
  for (size_t i = 0; i < used; ++i)
    for (int bit = 3; bit >= 0; --bit) bits.push_back((static_cast<unsigned char>(text[i]) >> bit) & 1 ? '1' : '0');
  return bits;
}

std::string CommonFunc::GetDateTime(const std::string& format) {
  const std::tm now = corekit::LocalNow().fields;
  return FormatFields(format, now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
}

std::string CommonFunc::GetDate(const std::string& format) {
  const std::tm now = corekit::LocalNow().fields;
  return FormatFields(format, now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
}

// Appends to out without clearing it. Empty pieces are kept: "a,,b" split at "," gives "a", "" and
// "b", and an empty s gives one empty piece.
void CommonFunc::SplitString(const std::string& s, std::vector<std::string>& out, const std::string& separator) const {
  if (separator.empty()) {
    out.push_back(s);
    return;
  }
  // The added separator closes the last piece, so the loop needs no special case for the tail.
  const std::string text = s + separator;
  size_t start = 0;
  for (size_t found; (found = text.find(separator, start)) != std::string::npos; start = found + separator.size())
    out.push_back(text.substr(start, found - start));
}

// Works in place: leading spaces go and each later run shrinks to one, so "  a  b " becomes "a b
// ". The write position never passes the read position, because a pending blank stands for at
// least one space already read.
char* CommonFunc::DelSpaces(char* s) {
  if (!s) return s;
  char* out = s;
  bool blankPending = false;
  for (const char* in = s; *in; ++in) {
    if (*in == ' ') {
      blankPending = out != s;
      continue;
    }
    if (blankPending) *out++ = ' ';
    blankPending = false;
    *out++ = *in;
  }
  if (blankPending) *out++ = ' ';
  *out = '\0';
  return s;
}

std::string CommonFunc::DelLastNewLineCharter(std::string text, const std::string& characters) {
  const std::string set = DecodeCharacterSet(characters);
  // npos means that every character is in the set or the text is empty; the result is then empty.
  const size_t keep = text.find_last_not_of(set);
  text.resize(keep == std::string::npos ? 0 : keep + 1);
  return text;
}

// True only for a non-directory that this process can open for reading, so DelFile also returns -1
// for a file it may not read.
bool CommonFunc::IsExistFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

int CommonFunc::DelFile(const std::string& path) {
  if (!IsExistFile(path)) return -1;
  return std::remove(path.c_str()) == 0 ? 0 : -1;
}

int64_t CommonFunc::StringToDataTime(const char* text) {
  int year, month, day, hour, minute, second;
  // All six numbers must be present, but their ranges are not checked: mktime carries the excess,
  // so "2024-02-30 00:00:00" counts as 1 March.
  if (!text || std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) return 0;
  return corekit::LocalSeconds(year, month, day, hour, minute, second);
}

int CommonFunc::GetCurrentThreadID() { return corekit::CurrentThreadId(); }

int CommonFunc::GetCurrentProcessID() { return static_cast<int>(getpid()); }

bool CommonFunc::WcharToChar(const wchar_t* source, char* target, size_t targetSize) {
  if (!source || !target || targetSize == 0) return false;
  const std::string text = vexbase::WideToUtf8(source);
  vexbase::CopyToField(text, target, targetSize);
  // A shorter stored length means the text was cut to fit; the target is filled but the result is
  // false.
  return vexbase::FieldLength(target, targetSize) == text.size();
}

bool CommonFunc::CharToWchar(const char* source, wchar_t* target, size_t targetSize) {
  if (!source || !target || targetSize == 0) return false;
  // A wchar_t holds a whole code point, so any cut is at a character boundary.
  const std::wstring wide = vexbase::Utf8ToWide(source);
  // targetSize counts wchar_t elements, not bytes, and one is kept for the terminator.
  const size_t count = std::min(wide.size(), targetSize - 1);
  std::wmemcpy(target, wide.data(), count);
  target[count] = L'\0';
  return count == wide.size();
}

// The folder must end in '/', since names are appended directly. Paths are added to out, and the
// result tells only whether this folder opened, not its subfolders.
bool CommonFunc::TraversalFloder(const std::string& folder, std::vector<std::string>& out) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + name;
    struct stat info;
    // lstat does not follow links, so a link to a folder is listed as an entry and cannot cause
    // endless recursion.
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      TraversalFloder(path + "/", out);
    else
      out.push_back(path);
  }
  closedir(dir);
  return true;
}
