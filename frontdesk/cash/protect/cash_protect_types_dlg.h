#pragma once
// The exception-kind filter of the loss-prevention lists: one check box per
// kind of the service's list and an "all" box. The caller hands in the mask
// it shows (kind code c in bit c-1) and reads it back after the modal result
// 1 (saved); 2 means cancelled or closed, the mask unchanged. Each box
// shows its own kind's bit, and the all mask is the listed kinds' bits.
#include <vexor/directui/app_window.h>

#include <cstdint>

namespace DirectUICore {
class CCheckBoxUI;
class CContainerUI;
}  // namespace DirectUICore

class CDlgCashProtectTypes : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Cash_Protect/Dlg_CashProtect_Types.xml";
  static constexpr int kMaxKinds = 32;

  explicit CDlgCashProtectTypes(uint32_t mask);
  uint32_t Mask() const { return mask_; }
  uint32_t AllMask() const { return allMask_; }
  int KindBoxCount() const { return boxCount_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgCashProtectTypes"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnAllBox(DirectUICore::TNotifyUI&);
  void OnKindBox(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CDlgCashProtectTypes)

 private:
  uint32_t CheckedMask() const;

  DirectUICore::CCheckBoxUI* allBox_ = nullptr;
  DirectUICore::CContainerUI* kindTile_ = nullptr;
  DirectUICore::CCheckBoxUI* boxes_[kMaxKinds] = {};
  int boxCount_ = 0;
  uint32_t mask_ = 0;
  uint32_t allMask_ = 0;
};
