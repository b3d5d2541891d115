#include "ui/lang_text.h"

#include <vexor/langsel/language_table.h>

#include <cwchar>
#include <mutex>
#include <vector>

std::wstring LangText(const char* key) { return langsel::CurrentLanguage().WideText(key); }

std::wstring ServiceLangText(const char* key) {
  static langsel::LanguageTable service;
  static std::once_flag loaded;
  const std::string current = langsel::CurrentLanguage().FilePath();
  const size_t slash = current.find_last_of('/');
  if (slash != std::string::npos) std::call_once(loaded, [&] { service.Load(current.substr(0, slash + 1), "chinese"); });
  return service.WideText(key);
}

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
  const size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}
