#pragma once
// The inspection area's dialogs that the snapshot and report-event dialogs
// open: the event-type picker and a template item's detail. They sit above
// those dialogs, so their area hands them in at start-up
// (SetEventTypeDialogs); until then nothing opens and both answer 0. GUI
// thread only.
#include <vexor/win32/win_types.h>

#include <functional>

struct EventTempleItem;
struct SdkExamItem;

struct EventTypeDialogs {
  // The picker over `owner` (reportMode: the report-event dialog's list);
  // 1 when `record` was picked.
  std::function<int(HWND owner, EventTempleItem* record, bool reportMode)> pick;
  // The item's detail over `owner`.
  std::function<int(const SdkExamItem& item, HWND owner)> showItemDetail;
};

void SetEventTypeDialogs(EventTypeDialogs dialogs);
int PickEventTemplateItem(HWND owner, EventTempleItem* record, bool reportMode);
int ShowTemplateItemDetail(const SdkExamItem& item, HWND owner);
