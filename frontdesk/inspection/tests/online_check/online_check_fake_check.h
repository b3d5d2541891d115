#pragma once
// A new online check of one task on the fake business layer, for the
// dialog's tests: the task's template with its groups and items and the
// store are put in the fake's caches, the dialog's window is shown and the
// check begins, its rows filled from the cached template. DialogTest is the
// fixture: rights granted, sends accepted, the picture loader idle, a
// recording main window.
#include <gtest/gtest.h>
#include <vexor/uidriver/ui_driver.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "inspection/check_list/widget_check_item.h"
#include "base/online_check_dialog.h"
#include "inspection/online_check/online_check_dlg.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/pictures/picture_load_queue.h"

namespace fakecheck {

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::strncpy(field, text.c_str(), N - 1);
}

// A template group or item record (an item when `itemId` is not 0).
inline SdkExamItem TemplateRecord(int templateId, int groupId, const std::string& group, int itemId = 0,
                                  const std::string& title = "", float score = 0) {
  SdkExamItem record{};
  record.nTemplateId = templateId;
  record.nCategoryId = groupId;
  record.nItemType = 1;
  record.nItemId = itemId;
  record.fScore = score;
  PutText(record.achCategoryTitle, group);
  if (itemId != 0) PutText(record.achTitle, title);
  return record;
}

struct TaskCheck {
  int storeId = 0;
  std::string storeName;
  std::string storeCode;
  int managerId = 0;
  int taskId = 0;
  std::string taskTitle;
  int templateId = 0;
  std::string templateHash;
  int checkKind = 0;  // the template header's value type
  int noEvents = 0;   // the template's items get no store events
  std::vector<SdkExamItem> groups;
  std::vector<SdkExamItem> items;
  std::vector<SdkExamNameItem> moreTasks;  // listed after the task
};

inline inspection::CDlgOnlineCheck& BeginTaskCheck(const TaskCheck& check, vexuidriver::UiDriver& ui) {
  FakeHublet& hub = FakeHublet::Get();
  ExamTemplateInfo header{};
  header.nOwnerId = check.taskId;
  header.nTemplateId = check.templateId;
  header.nValueType = check.checkKind;
  header.nIsLinkEventAudit = check.noEvents;
  PutText(header.achHash, check.templateHash);
  hub.qzsdk().taskTemplates[check.taskId] = header;
  hub.qzsdk().templateGroupRecords[check.templateId] = check.groups;
  hub.qzsdk().templateItemRecords[check.templateId] = check.items;
  SdkStoreInfo store{};
  store.nStoreId = check.storeId;
  store.nUserId = check.managerId;
  PutText(store.achStoreName, check.storeName);
  PutText(store.achStoreCode, check.storeCode);
  hub.main().stores[check.storeId] = store;

  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  dialog.EnsureWindow();
  ::ShowWindow(dialog.GetHWND(), SW_SHOWNOACTIVATE);
  ui.Pump();
  dialog.ResetAssignee(check.storeId);
  SdkExamNameItem task{};
  task.nId = check.taskId;
  PutText(task.achTitle, check.taskTitle);
  std::vector<SdkExamNameItem> tasks{task};
  tasks.insert(tasks.end(), check.moreTasks.begin(), check.moreTasks.end());
  dialog.FillTaskList(tasks);
  dialog.BeginCheck(store, 1);
  ui.Pump();
  return dialog;
}

// The item row the dialog lists under `name`, null when none.
inline DirectUICore::Node* RowNamed(const inspection::CDlgOnlineCheck& dialog, const std::wstring& name) {
  for (const auto& [row, shown] : dialog.SearchIndex()) {
    if (shown == name) return row;
  }
  return nullptr;
}

class DialogTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 1; });
    GetAppContext()->hMainWnd = main_.hwnd();
    hub().Script("HubletLogin.HasRight", 1);
    hub().Script("HubletQzSdk.CreateStoreExam", 0);
  }
  void TearDown() override {
    SetOnlineCheckDialog(nullptr);
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    FrontdeskUiTest::TearDown();
  }

  // Unfolds the row's group by its fold button when the row is folded
  // away, as a user opens it; false when the row stays hidden.
  bool UnfoldRow(inspection::CDlgOnlineCheck& dialog, DirectUICore::Node* row) {
    if (!row || !row->data().listElement) return false;
    if (row->data().listElement->IsVisible()) return true;
    DirectUICore::CControlUI* fold = inspection::RowControl(row->parent(), L"BtnStretch");
    if (!fold || !ScrollIntoView(dialog.List(), fold) || !ClickControl(fold)) return false;
    ui().Pump();
    return row->data().listElement->IsVisible();
  }

  RecordingTarget main_;
};

// "Save" pressed and the draft kept by the store (the relay's answer): the
// check has no change left to save.
inline void StoreDraft(inspection::CDlgOnlineCheck& dialog, vexuidriver::UiDriver& ui) {
  constexpr LPARAM kKeptDraftId = 7001;
  EXPECT_TRUE(ui.Click(L"BtnSave"));
  ::SendMessageW(dialog.GetHWND(), WM_UI_CHECK_COMMITTED, 0, kKeptDraftId);
  ui.Pump();
  EXPECT_FALSE(dialog.IsModified()) << "the draft was stored";
}

}  // namespace fakecheck
