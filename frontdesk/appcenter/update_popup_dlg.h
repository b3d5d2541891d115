#pragma once
// The service's bulletins: title, description and, on a web platform, a
// link to the portal's news page; a list switches between several. Shown
// modal over the main window; it keeps its own copy of the bulletins.
#include <apigate/sdk_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/win_types.h>

#include <string>
#include <vector>

// The portal's news page of a bulletin for the signed-in user: the
// login's token and the account percent-encoded, then the bulletin id;
// empty without a configured portal host. Never logged: it carries the token.
std::string NewsPageAddress(const std::string& token, const std::string& account, long bulletinId);

class UpdatePopupDlg : public DirectUICore::CAppWindow {
  UI_DECLARE_EVENT_TABLE(UpdatePopupDlg)

 public:
  static constexpr const wchar_t* kLayout = L"StoreReport/UPDATE_INFO_POPUP_DLG.xml";

  explicit UpdatePopupDlg(std::vector<SdkUpdatePopupInfo> bulletins);
  // False, and nothing shown, without bulletins.
  static bool Show(const std::vector<SdkUpdatePopupInfo>& bulletins, HWND parent);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"UpdatePopupDlg"; }
  void Init() override;

 private:
  void ShowNote(size_t index);
  void OnSelectNote(DirectUICore::TNotifyUI& msg);
  void OnCloseButton(DirectUICore::TNotifyUI& msg);
  void OnViewDetail(DirectUICore::TNotifyUI& msg);

  std::vector<SdkUpdatePopupInfo> bulletins_;
};
