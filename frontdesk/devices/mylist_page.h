#pragma once
// The my-list view of the device column ("DevMyPage"): the user's my-list
// groups (custom channel groups kept by the service) with their channels,
// a menu per group (open or turn off all in the live view, change, delete,
// add), the add/edit dialog, playing a channel and dragging it into the
// grid (format 1281). The page keeps the local store in step with the
// service: with no group in the service the local groups are uploaded,
// otherwise the service's list is the truth. Add, change and delete go to
// the service first; the store changes on its answer. GUI thread only.
#include <apigate/device_group_records.h>
#include <vexor/directui/ui_defs.h>
#include <vexor/win32/win_types.h>

#include <set>
#include <string>
#include <vector>

#include "base/stores/mylist_store.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
struct TreeListNode;
}  // namespace DirectUICore
class CAddMyListDlg;
class CPollList;

struct DragDeviceRecord;

class CDevMyListPage : public CBasePage, public IMylnterface {
 public:
  static constexpr int kDragDistance = 10;
  static constexpr int kMenuItemHeight = 36;
  // While the service's groups name channels the organisation cache does
  // not hold yet, the page looks again every second (a minute at most) and
  // takes the service's list once more when one of them has arrived.
  static constexpr UINT kTimerResync = 5356;
  static constexpr UINT kResyncMs = 1000;
  static constexpr int kResyncTries = 60;

  CDevMyListPage();
  ~CDevMyListPage() override;

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  CPollList* list() const { return list_; }
  HWND DialogWindow() const { return dialogWindow_; }
  // The open add/edit dialog; null when none is open.
  CAddMyListDlg* OpenedDialog() const;
  // The group whose row was right-clicked last (process-wide).
  static std::wstring& MenuGroup();
  // The record of the last drag the page started (a chain of one).
  static const DragDeviceRecord& LastDragRecord();
  static void ForgetLastDrag();
  // Fills the list from the store (after the service's list was taken).
  void FillList();
  // Opens the add/edit dialog: no group adds, a group is changed.
  void OpenDialog(const MyListGroup* group);

  // IMylnterface: the store's changes onto the list.
  void OnGroupAdded(MyListGroup group) override;
  void OnGroupModified(std::wstring name, MyListGroup group) override;
  void OnGroupLabelChanged(std::wstring name, std::wstring label) override;
  void OnChannelOnlineChanged(std::wstring name, std::wstring serial, int online) override;
  void OnChannelMoved(std::wstring name, std::wstring serial, int index) override;
  void OnGroupDeleted(std::wstring name) override;

  UI_DECLARE_EVENT_TABLE(CDevMyListPage)

 private:
  bool OnMenuItem(DirectUICore::TNotifyUI& msg);
  void OnAddButton(DirectUICore::TNotifyUI& msg);
  void OnMenuPlay(DirectUICore::TNotifyUI& msg);
  void OnMenuTurnOff(DirectUICore::TNotifyUI& msg);
  void OnMenuModify(DirectUICore::TNotifyUI& msg);
  void OnMenuDelete(DirectUICore::TNotifyUI& msg);
  void OnMenuAdd(DirectUICore::TNotifyUI& msg);
  LRESULT OnShowDeviceList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeleted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLoaded(WPARAM wParam, LPARAM lParam, bool& handled);

  void ShowList(bool shown);
  void Synchronise();
  void OnResyncTimer();
  void UploadLocalGroups();
  // `click`: where the group was right-clicked, in the page window's
  // client pixels; the menu opens there.
  void OpenContextMenu(const std::wstring& groupName, POINT click);
  void PostGroupMessage(UINT msg);
  void OnChannelClick(DirectUICore::TreeListNode* node);
  void OnChannelActivate(DirectUICore::TreeListNode* node);
  void StartDrag(POINT cursor);
  HWND MainWindow() const;
  HWND OwnerWindow() const;

  CPollList* list_ = nullptr;
  DirectUICore::CControlUI* tip_ = nullptr;
  POINT pressPoint_{};
  bool pressed_ = false;
  std::wstring deletingName_;
  int resyncTriesLeft_ = 0;
  // Local groups already sent to an empty service: a second empty list
  // (asked for before the first upload was in) does not send them again.
  std::set<std::wstring> uploaded_;
  HWND dialogWindow_ = nullptr;
  CAddMyListDlg* dialog_ = nullptr;
};

