#pragma once
// The tour list page of the main window's left pane ("PollPage"): the
// user's tour groups in a tour group list, the running tour's state with
// its next and pause buttons, and a context menu per group (start a tour
// in the group or across groups, edit, delete, share, order, settings).
// It keeps the tour group store in step with the service (the group list,
// the one-key configuration, deletions, groups the service still
// processes) and starts a group's tour inside its daily time window. Tours
// themselves run in the player module through the play controller. GUI
// thread only; the page is the tour group store's observer while it lives.
#include <vexor/directui/ui_defs.h>
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/stores/poll_store.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
class CContainerUI;
struct TreeListNode;
}  // namespace DirectUICore
class CPollList;

class CPollPage : public CBasePage, public IPolllnterface {
 public:
  static constexpr UINT kTimerButtons = 5333;
  static constexpr UINT kTimerAutoTours = 5335;
  static constexpr UINT kTimerPending = 5355;
  static constexpr UINT kButtonsDelayMs = 5000;
  static constexpr UINT kAutoToursMs = 5000;
  static constexpr UINT kPendingMs = 1000;
  static constexpr int kAutoQuestionSeconds = 120;
  static constexpr int kMaxOrderedGroups = 100;

  CPollPage();
  ~CPollPage() override;

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // What the main window calls when it shows the tour list (the first
  // three) and when it leaves it (the automatic tours stop).
  void UpdateEmptyTip();
  // The groups shown again; a group list or tour setting the service did
  // not give is asked for again.
  void LoadGroups();
  void RefreshTourState() { RefreshPauseLabel(); }
  void StopRefreshTimer() { StopAutoTourTimer(); }

  void RebuildGroupList();
  void StartAutoTourTimer();
  void StopAutoTourTimer();
  void CheckAutoTours();

  CPollList* list() const { return list_; }
  bool AutoTimerOn() const { return autoTimerOn_; }
  HWND AutoWindow() const { return autoWindow_; }
  const std::wstring& PendingName() const { return pendingName_; }
  const std::wstring& AutoGroupName() const { return autoGroup_; }
  // The group whose row was right-clicked last (process-wide).
  static std::wstring& MenuGroup();

  // IPolllnterface: the store's changes onto the list.
  void OnGroupAdded(PollGroup group) override;
  void OnGroupPending(int taskId, std::wstring name, int pending) override;
  void OnGroupModified(std::wstring name, PollGroup group) override;
  void OnGroupOnlineText(std::wstring name, std::wstring text) override;
  void OnChannelOnline(std::wstring name, std::wstring serial, int status) override;
  void OnChannelState(std::wstring name, std::wstring serial, int value) override;
  void OnGroupState(std::wstring name, int value) override;
  void OnGroupDeleted(std::wstring name) override;

  UI_DECLARE_EVENT_TABLE(CPollPage)

 private:
  bool OnMenuItem(DirectUICore::TNotifyUI& msg);
  void OnAddPoll(DirectUICore::TNotifyUI& msg);
  void OnNextPoll(DirectUICore::TNotifyUI& msg);
  void OnPausePoll(DirectUICore::TNotifyUI& msg);
  void OnStartGroup(DirectUICore::TNotifyUI& msg);
  void OnStartAll(DirectUICore::TNotifyUI& msg);
  void OnModify(DirectUICore::TNotifyUI& msg);
  void OnDelete(DirectUICore::TNotifyUI& msg);
  void OnShare(DirectUICore::TNotifyUI& msg);
  void OnOrder(DirectUICore::TNotifyUI& msg);
  void OnEditConfig(DirectUICore::TNotifyUI& msg);
  void OnBodyTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnShowDeviceList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnGroupDeletedAnswer(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnGroupList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPollConfig(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPollState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnGroupChanged(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnGroupItem(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceListReady(WPARAM wParam, LPARAM lParam, bool& handled);

  void SetTourButtons(bool enabled, UINT delayMs = 0);
  void RefreshPauseLabel();
  bool PauseLabelSaysPause() const;
  void SetPauseLabel(const char* key);
  void ShowBody(bool shown);
  // `click`: where the row was right-clicked, in the page window's client
  // pixels; the menu opens there.
  void OnRowRightClick(DirectUICore::TreeListNode* node, POINT click);
  void OpenContextMenu(const std::wstring& groupName, POINT click);
  void ApplyServiceGroups();
  void SetPageTimer(UINT id, UINT ms);
  void KillPageTimer(UINT id);
  bool PendingMapEmpty() const;
  // The tour manager (add: no group), configuration or order dialog.
  void OpenManager(const PollGroup* group);
  bool OpenDialog(DirectUICore::CAppWindow* dialog, const wchar_t* title, const std::function<void()>& prepare);
  std::vector<std::wstring> GroupsToCheck();
  HWND MainWindow() const;
  HWND OwnerWindow() const;
  void StartAutoGroup();

  CPollList* list_ = nullptr;
  DirectUICore::CContainerUI* tip_ = nullptr;
  DirectUICore::CContainerUI* body_ = nullptr;
  DirectUICore::CControlUI* tipText_ = nullptr;
  DirectUICore::CControlUI* stateLabel_ = nullptr;
  DirectUICore::CControlUI* nextButton_ = nullptr;
  DirectUICore::CControlUI* pauseButton_ = nullptr;
  DirectUICore::CControlUI* pauseLabel_ = nullptr;
  bool autoTimerOn_ = false;
  // The service's last answer to the group list, and to the tour settings,
  // was a failure.
  bool groupsFailed_ = false;
  bool configFailed_ = false;
  bool asking_ = false;
  // The delete waiting for the service's answer and the group of the
  // automatic tour are kept apart: an answer never removes the other one.
  std::wstring pendingName_;
  int32_t pendingId_ = 0;
  std::wstring autoGroup_;
  HWND dialogWindow_ = nullptr;
  HWND autoWindow_ = nullptr;
};

// Seconds since local midnight of the process clock.
int PollPageSecondsOfDay();

// The list's row under a mouse message's point (client coordinates in
// `lParam`) of the window `manager` paints; null when none. The toolkit's
// list rows send no right-button notification, so the pages of the device
// column read its release with this.
DirectUICore::TreeListNode* PollListRowAt(CPollList* list, DirectUICore::CPaintManagerUI* manager, LPARAM lParam);
