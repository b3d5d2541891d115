#pragma once
// A window that holds the check list as its layout's "CheckList" element,
// the fixture that opens it, and the record tables the check list tests
// build their lists from. The window answers the list's timer 5353 as the
// online check dialog does (scroll, then stop the timer) and passes the
// choice clicks and the create-event box clicks of the rows to the list.
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/notify_impl.h>
#include <vexor/directui/paint_manager.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/widget_check_item.h"
#include "testkit/fake_fixture.h"

class CheckListHostWindow : public DirectUICore::CAppWindow {
 public:
  CheckListHostWindow();
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  inspection::CWidgetCheckItem* List() const { return list_; }
  int TimerNotices() const { return timerNotices_; }
  // Opening a group shows only its rows that lost points.
  void SetOnlyDeducted(bool on) { onlyDeducted_ = on; }

 private:
  UI_DECLARE_EVENT_TABLE(CheckListHostWindow)
  void OnListTimer(DirectUICore::TNotifyUI& msg);
  void OnChoiceClick(DirectUICore::TNotifyUI& msg);
  void OnStretchClick(DirectUICore::TNotifyUI& msg);
  void OnCreateEventClick(DirectUICore::TNotifyUI& msg);

  inspection::CWidgetCheckItem* list_ = nullptr;
  int timerNotices_ = 0;
  bool onlyDeducted_ = false;
};

// One group and its items, as the dialogs pass them.
struct CheckGroupFixture {
  ExamGroupInfo group;
  std::vector<ExamItemInfo> items;
};

class CheckListTest : public FrontdeskUiTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  inspection::CWidgetCheckItem& list() { return *host_->List(); }
  CheckListHostWindow& host() { return *host_; }
  // RemoveAllRows, the kind, then per group its row, items and closing row
  // (the first group expanded), as the online check dialog fills the list.
  std::vector<DirectUICore::Node*> Fill(int kind, const std::vector<CheckGroupFixture>& groups,
                                        bool editable = true);
  // Lays the window out again.
  void Layout();
  // Clicks the control of that name in the row through the window.
  bool ClickInRow(DirectUICore::Node* row, const wchar_t* name);
  // Types into the score box of the row (focus by click first).
  void TypeScore(DirectUICore::Node* row, const std::wstring& text);
  static std::wstring TextOf(DirectUICore::Node* row, const wchar_t* name);
  static bool VisibleIn(DirectUICore::Node* row, const wchar_t* name);
  static bool SelectedIn(DirectUICore::Node* row, const wchar_t* name);
  static uint64_t TagIn(DirectUICore::Node* row, const wchar_t* name, int index = 0);
  std::string TempFolder() const { return DataFolder() + "checklist/"; }
  std::string WriteJpeg(const std::string& name) const;

  std::unique_ptr<CheckListHostWindow> host_;

 private:
  // The loader's download waits here until the test ends, so tasks stay
  // queued while a test looks at them.
  std::mutex downloadGateLock_;
  std::condition_variable downloadGateChanged_;
  bool downloadGateOpen_ = false;
};

// Record builders of the tables.
ExamGroupInfo CheckGroup(int id, const wchar_t* key, int kind = 0, int redLineCount = 0, int redLineScope = 0);
ExamItemInfo ScoredItem(int itemId, const wchar_t* key, const wchar_t* score, const wchar_t* total, int itemType = 1);
ExamItemInfo PassFailItem(int itemId, const wchar_t* key, const wchar_t* score, int notScored = 0);
ExamItemPicture LocalPicture(const std::string& path);
ExamItemPicture UrlPicture(const std::wstring& url, const std::wstring& saveName);
