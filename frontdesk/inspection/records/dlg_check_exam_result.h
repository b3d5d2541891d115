#pragma once
// The window that collects the store events created from inspections
// ("OnlineCheck/CHECK_EXAM_RESULT_DLG.xml"): one card per created event, a
// count, and a title saying whether events were created or an assessment
// was submitted. One per process; closing hides it, its close button
// also empties it. GUI thread only.
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

struct SdkStoreEventInfo;

namespace inspection {

class CDlgCheckExamResult : public DirectUICore::CAppWindow {
 public:
  static CDlgCheckExamResult* GetInstance();
  // Frees the instance (tests; the program keeps it to the end).
  static void DestroyInstance();

  // A create-store-event request finished (the relay has told the main
  // window of created events): the window (made when it has none) titled
  // by `eventsCreated`, the event's card appended, centred, shown and
  // topmost.
  static void OnStoreEventFinished(bool eventsCreated, const SdkStoreEventInfo* event);

  void SetResult(const SdkStoreEventInfo& event);
  void SetTitles(bool eventsCreated);
  int CardCount() const;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  CDlgCheckExamResult();
  LPCWSTR GetWindowClassName() const override { return L"CDlgCheckExamResult"; }
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnCloseClick(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CDlgCheckExamResult)

 private:
  void ShowCount();
  DirectUICore::CDialogBuilder cardBuilder_;
};

}  // namespace inspection
