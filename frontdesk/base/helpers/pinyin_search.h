#pragma once
// The search test of every search box (device and group lists, pickers, the
// app centre): a keyword matches a name directly, by the initial letters of
// the Mandarin readings of its characters ("zs" finds 张三), or by the
// readings spelled in capitals ("ZHANG" finds 张), with "*" and "?" as
// wildcards.
//
// The initials come from the table file "pytable.txt" in the data folder,
// stored scrambled: unscrambled it is UTF-16LE text with a byte-order mark,
// one line per initial letter: the letter, a space, then every character
// with that initial. The syllables come from the GB2312 code of each
// character. The initials table is one process-wide table, loaded once;
// every function here may be called from any thread.
#include <string>

// Loads the initials table once; true when it is (already) loaded. When the
// data folder has no table file, the one shipped beside the program is
// copied there first. A file without the UTF-16LE mark is not loaded, and
// the next call tries again.
bool LoadPinyinTable();
// Empties the table, so the next LoadPinyinTable reads the file again.
void UnloadPinyinTable();

bool IsSearchMatch(const std::wstring& name, const std::wstring& keyword);
// The regular expression (ECMAScript) that IsSearchMatch tries.
std::wstring BuildSearchPattern(const std::wstring& keyword);
// The initials form: ASCII stays, a character with one initial becomes it,
// one with several becomes U+0007, the letters split by U+0008, U+0007;
// a character without initials is dropped.
std::wstring GetPinyinInitials(const std::wstring& name);
// The syllable form: the GB2312 characters of the name as their syllables
// in capitals ("?" for a code without one); ASCII stays.
std::wstring GetPinyinSyllables(const std::wstring& name);
// The character's initials in alphabetical order; empty when it has none.
std::string GetCharInitials(wchar_t character);
// The syllable of a GB2312 area-position code (area x 100 + position);
// "?" when there is none.
std::string QuweiToPinyin(int code);

// The transform under which the table file is stored, and its inverse.
std::string ScramblePinyinTable(std::string bytes);
std::string UnscramblePinyinTable(std::string bytes);
