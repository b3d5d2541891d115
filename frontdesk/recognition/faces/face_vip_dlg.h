#pragma once
// The member registration dialog of the face shop: store, the arrival's
// picture, name, sex, age, mobile and card number (required), birthday and
// remark (optional). OK sends the record and the dialog stays open until
// the service answers; a refusal shows inside the dialog for 3 s. Modal;
// results 1 (registered) and 2 (cancelled). GUI thread only.
#include <apigate/face_list_api.h>
#include <vexor/directui/app_window.h>

class CFaceVipDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"FaceShop/DLG_ADD_FACE_VIP.xml";
  static constexpr UINT kTipTimer = 5337;

  // The customer's store, user id, sex and age; the arrival's message
  // sequence number.
  CFaceVipDlg(const SdkFaceUserVipParam& param, int sequence);
  ~CFaceVipDlg() override;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  // Collects the form into the record; true when every check passes.
  bool ValidateVip();
  const SdkFaceUserVipParam& Record() const { return param_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CFaceVipDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnVipOk(DirectUICore::TNotifyUI&);
  void OnPlaceholderFocus(DirectUICore::TNotifyUI& msg);
  void OnPlaceholderBlur(DirectUICore::TNotifyUI& msg);
  void OnBirthBlur(DirectUICore::TNotifyUI& msg);
  void OnVipTextChanged(DirectUICore::TNotifyUI& msg);
  void OnChoiceChanged(DirectUICore::TNotifyUI&);
  void OnTipTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnFaceVipSet(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CFaceVipDlg)

 private:
  void Revalidate();
  void FillStores();

  SdkFaceUserVipParam param_{};
  int sequence_ = 0;
};
