#include "standins/inspection_pickers.h"

#include <hublet/event_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <cstring>

#include "standins/standin_log.h"

namespace {

struct InspectionPickerState {
  int templateId = 0;
  int itemId = 0;
  int templateResult = 1;
  std::vector<standins::CheckGroupEntry> groups;
};

InspectionPickerState& PickerState() {
  static InspectionPickerState state;
  return state;
}

}  // namespace

namespace standins {

int ChooseReportTemplate(HWND, EventTempleItem* chosen) {
  const InspectionPickerState& state = PickerState();
  Record("CTempleSelDlg.Show report " + std::to_string(state.templateId) + " " + std::to_string(state.itemId));
  if (state.templateResult != 1 || !chosen) return state.templateResult;
  HubletDevice* device = GetDevicePtr();
  if (!device) return 2;
  EventTempleItem item;
  std::memset(&item, 0, sizeof(item));
  device->GetEventTempleItem(state.templateId, state.itemId, &item);
  if (item.nId == 0) return 2;
  *chosen = item;
  return 1;
}

void SetReportTemplateChoice(int templateId, int itemId, int result) {
  PickerState().templateId = templateId;
  PickerState().itemId = itemId;
  PickerState().templateResult = result;
}

const std::vector<CheckGroupEntry>& OnlineCheckSelectedList() { return PickerState().groups; }

void SetOnlineCheckSelectedList(std::vector<CheckGroupEntry> groups) { PickerState().groups = std::move(groups); }

void OnlineCheckCollectionSelected(const char16_t* picture, const std::wstring& group, const std::wstring& item,
                                   int32_t groupId) {
  const std::u16string path = picture ? std::u16string(picture) : std::u16string();
  Record("CDlgOnlineCheck.OnCollectionSelected " + vexbase::Utf16ToUtf8(path) + " " + vexbase::WideToUtf8(group) +
         " " + vexbase::WideToUtf8(item) + " " + std::to_string(groupId));
}

}  // namespace standins
