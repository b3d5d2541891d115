/*
 * Linear scans behind the quick searches: one filters the item index, one turns matching combo
 * entries into fixed-size records, and one leads from a picked record's id back to its entry.
 */
#include "inspection/online_check/online_check_search.h"

#include <vexor/base/text.h>

#include "base/helpers/formats.h"
#include "base/helpers/pinyin_search.h"

namespace inspection {

std::vector<SearchIndexEntry> FindCheckItems(const std::vector<SearchIndexEntry>& index, const std::wstring& text) {
  std::vector<SearchIndexEntry> matches;
  if (text.empty()) return matches;
  for (const SearchIndexEntry& entry : index) {
    if (entry.name.find(text) != std::wstring::npos) matches.push_back(entry);
  }
  return matches;
}

std::vector<ExamListEntry> FilterComboEntries(const std::vector<ComboListEntry>& entries, const std::wstring& typed) {
  std::vector<ExamListEntry> matches;
  // An empty keyword matches nothing, whichever way it would be tried.
  if (typed.empty()) return matches;
  // Decided once for the whole list from the typed text alone, so every entry is tried the same
  // way.
  const bool bySubstring = HasNonAsciiChar(typed);
  if (!bySubstring) LoadPinyinTable();
  for (const ComboListEntry& entry : entries) {
    const bool match = bySubstring ? entry.text.find(typed) != std::wstring::npos : IsSearchMatch(entry.text, typed);
    if (!match) continue;
    ExamListEntry found;
    found.id = static_cast<int32_t>(entry.tag);
    vexbase::CopyToField(vexbase::WideToUtf8(entry.text), found.name, sizeof(found.name));
    matches.push_back(found);
  }
  return matches;
}

int FindChosenComboEntry(const std::vector<ComboListEntry>& entries, int32_t id) {
  if (id == 0) return -1;
  // Going through uint32_t keeps a negative id from being sign-extended: -1 becomes
  // 0x00000000FFFFFFFF and so equals a tag of 4294967295.
  const uint64_t wanted = static_cast<uint32_t>(id);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].tag == wanted) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace inspection
