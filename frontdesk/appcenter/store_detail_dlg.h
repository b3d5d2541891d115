#pragma once
// A store's master data: name, group path, address, hours, manager,
// phones, area, code and remarks. Shown modal over the main window; it
// keeps its own copy of the record and points at the store's tree node
// (not owned). The close button and Escape close it.
#include <apigate/store_records.h>
#include "appcenter/closable_dialog.h"
#include <vexor/win32/win_types.h>

#include <string>

class CGroup;

class CStoreDetailDlg : public CClosableDialog {
 public:
  static constexpr const wchar_t* kLayout = L"StoreReport/STORE_DETAIL_DLG.xml";

  CStoreDetailDlg(const SdkStoreDetailInfo& detail, const CGroup* store);
  static bool Show(const SdkStoreDetailInfo& detail, const CGroup* store, HWND parent);
  // The names of the node and of each named ancestor, top down, joined by "/".
  static std::string GroupPath(const CGroup* store);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CStoreDetailDlg"; }
  void Init() override;

 private:
  SdkStoreDetailInfo detail_;
  const CGroup* store_;
};
