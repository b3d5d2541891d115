#pragma once
// The relay window's handling of the store-duty plan notifications
// (2686-2695, the receivers' 2689 and the user list of purpose 1) and of
// the daily customer-flow records (2684, 2697): the plan data, the plan
// editor when it exists, and the customer-flow cache. GUI thread.
#include <vexor/win32/win_types.h>

// True when `id` is one of the plan notifications and was handled.
bool HandleStoreDutyNotice(unsigned id, WPARAM wParam, LPARAM lParam);
// The user list asked with purpose 1 arrived: the editor's roles.
void StoreDutyUserListArrived();
// A daily customer-flow record (SdkKeliuMsgItem at wParam) arrived.
void StoreDutyFlowArrived(WPARAM wParam);
