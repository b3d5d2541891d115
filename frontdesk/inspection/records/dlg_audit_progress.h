#pragma once
// The audit progress pop-up ("OnlineCheck/DLG_AUDIT_PROGRESS.xml") under
// an anchor control: one row per audit level of an inspection (at most
// five) with who passed it or that it waits, and the level that rejected
// the previous audit pass. Its "close" button ends the modal run with 0.
#include <vexor/directui/app_window.h>

namespace inspection {

class CDlgAuditProgress : public DirectUICore::CAppWindow {
 public:
  static constexpr int kRowHeight = 35;
  static constexpr int kBaseHeight = 60;
  static constexpr int kGapBelowAnchor = 5;

  // The modal result; 0 without a window when the anchor or its paint
  // manager is missing.
  static int Show(DirectUICore::CControlUI* anchor, int examineId);

  CDlgAuditProgress();
  // Fills the rows from the cached details of the inspection.
  void Load(int examineId);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgAuditProgress"; }
  void OnCloseClick(DirectUICore::TNotifyUI&) { Close(0); }
  UI_DECLARE_EVENT_TABLE(CDlgAuditProgress)
};

}  // namespace inspection
