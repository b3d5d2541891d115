#pragma once
// The tour dialogs' window handle in AppContext: the manager and the
// configuration dialog share one slot (the relay sends their results
// there), the order and the sharing dialog the other. A dialog registers
// when its window is built and clears the slot when it closes, unless a
// later dialog took the slot; its owner is enabled again then.
#include <apigate/device_group_records.h>
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <string>
#include <vector>

enum class TourDialogSlot { kEditing, kOrdering };

void RegisterTourDialog(TourDialogSlot slot, HWND window);
void ReleaseTourDialog(TourDialogSlot slot, HWND window);

// The device module's tour groups (empty without the module); the group of
// a service id (none for 0 or an unknown id); a group's name.
const std::vector<PollGroupInfo>& HubletPollGroups();
const PollGroupInfo* HubletPollGroupById(int32_t id);
std::wstring HubletPollGroupName(const PollGroupInfo& info);
