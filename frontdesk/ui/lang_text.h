#pragma once
// The current language's text of a `STRING_` key (the key itself when the
// language lacks it), and the same text with printf-style values filled in.
#include <string>

std::wstring LangText(const char* key);
// `key`'s text used as a wide format with one integer.
std::wstring LangFormat(const char* key, int value);
// `key`'s text with its first "%s" replaced by `value` (never used as a
// format, so a name from the service shows as written).
std::wstring LangFormatText(const char* key, const std::wstring& value);
// The service writes its own texts in Chinese: `key`'s text in the Chinese
// language file beside the current one, whatever the client's language
// (the key itself before a language is loaded).
std::wstring ServiceLangText(const char* key);
