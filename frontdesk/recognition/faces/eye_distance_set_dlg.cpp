/*
 * Finds the dialog's controls when the window is set up and reacts to the answer for a saved
 * distance: a success is announced and closes the dialog, a failure shows its error text and
 * leaves it open for another try.
 */
#include "recognition/faces/eye_distance_set_dlg.h"

#include <apigate/sdk_result.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <string>

#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"

UI_BEGIN_EVENT_TABLE(CEyeDistanceSetDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_MESSAGE(WM_UI_EYE_DISTANCE_SAVED, OnDistanceSaved)
UI_END_EVENT_TABLE()

CEyeDistanceSetDlg::CEyeDistanceSetDlg() : CAppWindow(L"Eye_Distance_Set.xml", 255, true) {}

// The toolkit deletes this object with its window, so the shared holder has to drop its pointer
// here.
CEyeDistanceSetDlg::~CEyeDistanceSetDlg() { SelfDeletingInstance<CEyeDistanceSetDlg>::Forget(this); }

CEyeDistanceSetDlg* CEyeDistanceSetDlg::GetInstance() { return SelfDeletingInstance<CEyeDistanceSetDlg>::Get(); }

HWND CEyeDistanceSetDlg::ExistingWindow() { return SelfDeletingInstance<CEyeDistanceSetDlg>::ExistingWindow(); }

DirectUICore::CControlUI* CEyeDistanceSetDlg::CreateControl(LPCWSTR className) {
  if (className && std::wstring(className) == L"KeepPic") return new CKeepPicUI();
  return CAppWindow::CreateControl(className);
}

void CEyeDistanceSetDlg::Init() {
  recommendLabel_ = FindControl(L"LbRecommendDistance");
  // The layout counts its tiles from 1: index 0 is KeepPic1 and index 5 is KeepPic6.
  for (int i = 0; i < kPictureTiles; ++i) pictures_[i] = FindControl((L"KeepPic" + std::to_wstring(i + 1)).c_str());
  selectedCount_ = FindControl(L"LbSelCount");
}

LRESULT CEyeDistanceSetDlg::OnDistanceSaved(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  // An answer without a result record counts as a failure with code 1.
  const int code = result ? result->nCode : 1;
  if (code != 0) {
    ShowNotifyMsg(GetErrorCodeText(code), GetHWND());
    return 0;
  }
  ShowNotifyMsg(LangText("STRING_EYE_DISTANCE_SAVED"));
  Close(1);
  return 0;
}
