/*
 * Looks up texts by key in the process-wide current language table, fills values into them and
 * joins pieces into one line. LoadClientLanguage sets that table up and should run first;
 * ServiceLangText keeps a separate Chinese table, which it finds through the current table's file
 * path.
 */
#include "ui/lang_text.h"

#include <corekit/log_file.h>
#include <vexor/langsel/language_table.h>

#include <cwchar>
#include <mutex>
#include <vector>

std::wstring LangText(const char* key) { return langsel::CurrentLanguage().WideText(key); }

// Widens the key character by character, which suits plain ASCII keys; null gives an empty string.
std::wstring LangKey(const char* key) { return key ? std::wstring(key, key + std::char_traits<char>::length(key)) : std::wstring(); }
bool LoadClientLanguage(const std::string& folder, bool english) {
  langsel::LanguageTable& language = langsel::CurrentLanguage();
  language.SetMissingKeyReporter([](const std::string& file, const std::string& key, bool fellBack) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, 0, "[LanguageText] %s has no text for %s; %s", file.c_str(),
                                          key.c_str(), fellBack ? "the other language's text is shown" : "the key is shown");
  });
  const bool loaded = language.Load(folder, english ? "English" : "chinese");
  // A missing fallback is only logged; the result speaks for the chosen language alone.
  if (!language.LoadFallback(english ? "chinese" : "English")) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, 0, "[LanguageText] no fallback language beside %s",
                                          language.FilePath().c_str());
  }
  return loaded;
}

std::wstring ServiceLangText(const char* key) {
  static langsel::LanguageTable service;
  static std::once_flag loaded;
  const std::string current = langsel::CurrentLanguage().FilePath();
  const size_t slash = current.find_last_of('/');
  // The once flag is used up only when a path is known, so a call made before any language is
  // loaded does not prevent the later load.
  if (slash != std::string::npos) std::call_once(loaded, [&] { service.Load(current.substr(0, slash + 1), "chinese"); });
  return service.WideText(key);
}

// Scans the text by hand instead of passing it to a printf function, so a faulty translation
// cannot read absent arguments. "%d%%" with 50 gives "50%".
std::wstring LangFormat(const char* key, int value) {
  const std::wstring format = LangText(key);
  // Only %d and %% are meaningful in these texts; anything else is shown as
  // written.
  std::wstring out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L'd') {
      out += std::to_wstring(value);
      ++i;
    } else if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L'%') {
      out += L'%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::wstring LangFormatText(const char* key, const std::wstring& value) {
  std::wstring text = LangText(key);
  // The value is inserted once and not searched again, so a "%s" inside it stays as written.
  const size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

namespace {

// Chinese characters and the full-width marks written with them take no
// spaces around them.
bool IsWrittenUnspaced(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

bool IsJoinSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Marks that follow the word before them without a space.
bool FollowsDirectly(wchar_t c) { return std::wcschr(L",.;:!?)]}%/-", c) != nullptr; }

// Marks that precede the word after them without a space.
bool PrecedesDirectly(wchar_t c) { return std::wcschr(L"([{/-#<", c) != nullptr; }

// Both neighbours have a say: a space or an unspaced script on either side rules a space out, then
// the marks are checked.
bool NeedsSpaceBetween(wchar_t before, wchar_t after) {
  if (IsJoinSpace(before) || IsJoinSpace(after) || IsWrittenUnspaced(before) || IsWrittenUnspaced(after)) return false;
  return !PrecedesDirectly(before) && !FollowsDirectly(after);
}

}  // namespace

// "Channel" and "3" give "Channel 3", while "3", "/" and "5" give "3/5". Empty pieces are skipped,
// so they leave no double space and front() has a character to read.
std::wstring JoinWords(std::initializer_list<std::wstring_view> pieces) {
  std::wstring text;
  for (std::wstring_view piece : pieces) {
    if (piece.empty()) continue;
    if (!text.empty() && NeedsSpaceBetween(text.back(), piece.front())) text += L' ';
    text += piece;
  }
  return text;
}
