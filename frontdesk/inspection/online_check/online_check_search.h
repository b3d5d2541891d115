#pragma once
// The online check's quick searches: the item search box (case-sensitive
// substring over the item names, in row order) and the task and template
// combo filters (substring for input with non-ASCII characters, else the
// pinyin-aware `IsSearchMatch`).
#include <cstdint>
#include <string>
#include <vector>

namespace inspection {

// The menus the searches list their matches in, and their elements' names.
inline constexpr wchar_t kSearchMenuLayout[] = L"DEFAULT_MENU_CONFIG.xml";
inline constexpr wchar_t kSearchCheckItemElement[] = L"SearchCheckItem";
inline constexpr wchar_t kTaskFilterElement[] = L"TaskItem";
inline constexpr wchar_t kTemplateFilterElement[] = L"TemplateItem";

// One item row of the search index: the row's id and the item's name.
struct SearchIndexEntry {
  uint32_t row = 0;
  std::wstring name;
};
// The matches of the item search; none for an empty text.
std::vector<SearchIndexEntry> FindCheckItems(const std::vector<SearchIndexEntry>& index, const std::wstring& text);

// A task or template of a combo, and a match of its filter: the entry's
// tag as id and its text as UTF-8 of at most 127 bytes.
struct ComboListEntry {
  uint64_t tag = 0;
  std::wstring text;
};
struct ExamListEntry {
  int32_t id = 0;
  char name[128] = {};
};
// The pinyin table is loaded on first plain-letter use.
std::vector<ExamListEntry> FilterComboEntries(const std::vector<ComboListEntry>& entries, const std::wstring& typed);
// The index of the first entry whose tag is the chosen id (low half the id,
// high half 0); -1 for id 0 or when none has it.
int FindChosenComboEntry(const std::vector<ComboListEntry>& entries, int32_t id);

}  // namespace inspection
