#pragma once
// The reports filed for a store, one block per report with its reason,
// validity, creator, creation time and up to three pictures. Shown modal
// over the main window; it keeps its own copy of the reports. The close
// button and Escape close it.
#include <apigate/sdk_records.h>
#include "appcenter/closable_dialog.h"
#include <vexor/win32/win_types.h>

#include <vector>

class CStoreReportDlg : public CClosableDialog {
 public:
  static constexpr const wchar_t* kLayout = L"StoreReport/STORE_REPORT_DLG.xml";
  static constexpr const wchar_t* kItemLayout = L"StoreReport/STORE_REPORT_ITEM.xml";
  static constexpr int kWidth = 821;
  static constexpr int kOneReportHeight = 400;
  static constexpr int kSeveralReportsHeight = 720;
  static constexpr int kBlockHeight = 300;
  static constexpr int kLastBlockHeight = 268;

  explicit CStoreReportDlg(std::vector<SdkStoreReportInfo> reports);
  // False, and nothing shown, without reports; otherwise shows them modal.
  static bool Show(const std::vector<SdkStoreReportInfo>& reports, HWND parent);

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStoreReportDlg"; }
  void Init() override;

 private:
  void AddReportItem(const SdkStoreReportInfo& report);

  std::vector<SdkStoreReportInfo> reports_;
};
