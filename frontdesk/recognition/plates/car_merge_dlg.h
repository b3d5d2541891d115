#pragma once
// The merge interval of the plate page: records of one plate that recur
// within the chosen time are merged by the service. Hours 0..6 and minutes
// in 5-minute steps; OK sends the interval (result 1), an interval of 0 is
// refused in place. Modal, one run. GUI thread only.
#include <vexor/directui/app_window.h>

class CCarMergeDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Car_License/DLG_CAR_MERGE.xml";
  // The interval the service holds, in seconds.
  explicit CCarMergeDlg(int interval);
  // The interval the two combos give, in seconds.
  int ChosenSeconds() const;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CCarMergeDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnBtnOk(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CCarMergeDlg)

 private:
  int interval_ = 0;
};
