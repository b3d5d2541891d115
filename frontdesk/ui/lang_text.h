#pragma once
// The current language's text of a `STRING_` key (the key itself when the
// language lacks it), and the same text with printf-style values filled in.
#include <initializer_list>
#include <string>
#include <string_view>

std::wstring LangText(const char* key);
// The key itself, for a control's SetText: the toolkit shows the key's text
// and shows it again in the new language when the language changes (a
// text looked up here stays in the language it was looked up in).
std::wstring LangKey(const char* key);
// Loads the client's language from `folder` ("English" or "chinese"), the
// other one as its fallback: a text the language file lacks shows the other
// language's text instead of its key, and the log names the file and the
// key once. False when the language could not be read.
bool LoadClientLanguage(const std::string& folder, bool english);
// `key`'s text used as a wide format with one integer.
std::wstring LangFormat(const char* key, int value);
// `key`'s text with its first "%s" replaced by `value` (never used as a
// format, so a name from the service shows as written).
std::wstring LangFormatText(const char* key, const std::wstring& value);
// Pieces of a text joined as the language writes them: a space between
// two pieces where a language written with spaces needs one (a word, a
// number or a closing mark before a word, a number or an opening
// bracket), none where either side is Chinese text or already spaced, or
// where the next piece begins with a mark that follows its word directly.
std::wstring JoinWords(std::initializer_list<std::wstring_view> pieces);
// The service writes its own texts in Chinese: `key`'s text in the Chinese
// language file beside the current one, whatever the client's language
// (the key itself before a language is loaded).
std::wstring ServiceLangText(const char* key);
