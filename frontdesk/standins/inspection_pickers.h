#pragma once
// Stand-ins for what the evaluation-content picker opens of other areas:
// the online check dialog's check groups with its answer to a chosen check
// item. Each records its use (standin_log.h); their answers are set by
// tests.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace standins {

// One check group of the online check dialog's template, as the picker
// needs it.
struct CheckGroupEntry {
  int32_t id = 0;
  std::string name;                // UTF-8
  std::vector<std::string> items;  // the check items' names, UTF-8
};
const std::vector<CheckGroupEntry>& OnlineCheckSelectedList();
void SetOnlineCheckSelectedList(std::vector<CheckGroupEntry> groups);
// The picker's choice handed to the online check dialog: the 2088-byte
// picture buffer, the group's and the item's names and the group id.
void OnlineCheckCollectionSelected(const char16_t* picture, const std::wstring& group, const std::wstring& item,
                                   int32_t groupId);

}  // namespace standins
