#pragma once
// Stand-ins for the pages of the main window still to be built and the custom controls
// its layout names (app centre). Each page is hosted as the real one will be (notifier and
// message filter of the main window) and records every operation the main
// window calls on it (standin_log.h), so routes, tabs and openers work
// until the pages themselves are built.
#include <vexor/win32/win_types.h>

#include <string>
#include <vector>

#include "devices/mylist_page.h"
#include "devices/poll_page.h"
#include "playback/download_page.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
}
struct KefuPageRequest;

// Records "<page>.InitPage" and keeps its place.
class CStandInPage : public CBasePage {
 public:
  explicit CStandInPage(const char* name) : name_(name) {}
  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  DirectUICore::CContainerUI* root() const { return m_pRoot; }

 protected:
  void Note(const std::string& operation) const;

 private:
  std::string name_;
};

class CAppCenterPage : public CStandInPage {
 public:
  CAppCenterPage() : CStandInPage("CAppCenterPage") {}
  // The refresh operation of its inspection interface.
  void RefreshChecks() { Note("Refresh"); }
  void RefreshAppButtons() { Note("RefreshAppButtons"); }
  void UpdateUnreadCount() { Note("UpdateUnreadCount"); }
  void OnOpenApp(const KefuPageRequest& request);
  void ShowCheckDetails(int examId) { Note("ShowCheckDetails " + std::to_string(examId)); }
  void OnBtnEventCenter() { Note("OnBtnEventCenter"); }
  void OnBtnStoreKeep() { Note("OnBtnStoreKeep"); }
  void OnBtnCashOverlay() { Note("OnBtnCashOverlay"); }
  void OnBtnOnLineCheck() { Note("OnBtnOnLineCheck"); }
  void OnBtnExamComplete() { Note("OnBtnExamComplete"); }
  void OnBtnExamTask() { Note("OnBtnExamTask"); }
};

namespace standins {

// The custom control classes of the main window's layout (the live cell
// "VideoWnd" and the event host's "EventDlg"), case-insensitive; null for any
// other class.
DirectUICore::CControlUI* CreateMainControl(const std::wstring& className);

}  // namespace standins
