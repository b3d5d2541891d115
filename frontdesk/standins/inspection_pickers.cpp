/*
 * Keeps one process-wide list of check groups that is replaced whole and read back by reference,
 * and logs a chosen check item as one line of UTF-8 text.
 */
#include "standins/inspection_pickers.h"

#include <vexor/base/text.h>

#include "standins/standin_log.h"

namespace {

struct InspectionPickerState {
  std::vector<standins::CheckGroupEntry> groups;
};

InspectionPickerState& PickerState() {
  static InspectionPickerState state;
  return state;
}

}  // namespace

namespace standins {

// The reference is to the shared list itself, so a later SetOnlineCheckSelectedList invalidates
// iterators into it.
const std::vector<CheckGroupEntry>& OnlineCheckSelectedList() { return PickerState().groups; }

void SetOnlineCheckSelectedList(std::vector<CheckGroupEntry> groups) { PickerState().groups = std::move(groups); }

void OnlineCheckCollectionSelected(const char16_t* picture, const std::wstring& group, const std::wstring& item,
                                   int32_t groupId) {
  // A null picture becomes an empty path, which leaves two spaces in a row in the line.
  const std::u16string path = picture ? std::u16string(picture) : std::u16string();
  Record("CDlgOnlineCheck.OnCollectionSelected " + vexbase::Utf16ToUtf8(path) + " " + vexbase::WideToUtf8(group) +
         " " + vexbase::WideToUtf8(item) + " " + std::to_string(groupId));
}

}  // namespace standins
