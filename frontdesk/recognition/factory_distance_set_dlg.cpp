/*
 * Shows the nIpd value that a face device measured, or the text of the error when the measurement
 * failed. The process keeps one dialog object in a function-local static: GetInstance creates it
 * on first use, and both OnFinalMessage and the destructor clear the static, so the next call
 * builds a new one. The result arrives as a window message whose two parameters are pointers, read
 * within the handler and not kept.
 */
#include "recognition/factory_distance_set_dlg.h"

#include <apigate/device_records.h>
#include <apigate/sdk_result.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <string>

#include "shell/notify_boxes.h"
#include "shell/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace {

CFactoryDistanceSetDlg*& FactoryDistanceInstance() {
  static CFactoryDistanceSetDlg* instance = nullptr;
  return instance;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CFactoryDistanceSetDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_MESSAGE(WM_UI_EYE_DISTANCE_AUTO, OnDistanceMeasured)
UI_END_EVENT_TABLE()

CFactoryDistanceSetDlg::CFactoryDistanceSetDlg() : CAppWindow(L"Factory_Distance_Set.xml", 255, true) {}

CFactoryDistanceSetDlg::~CFactoryDistanceSetDlg() {
  if (FactoryDistanceInstance() == this) FactoryDistanceInstance() = nullptr;
}

CFactoryDistanceSetDlg* CFactoryDistanceSetDlg::GetInstance() {
  if (!FactoryDistanceInstance()) FactoryDistanceInstance() = new CFactoryDistanceSetDlg();
  return FactoryDistanceInstance();
}

// Unlike GetInstance this never creates the dialog; it answers null both when there is no object
// and when the object has no live window.
HWND CFactoryDistanceSetDlg::ExistingWindow() {
  CFactoryDistanceSetDlg* dialog = FactoryDistanceInstance();
  return dialog && ::IsWindow(dialog->GetHWND()) ? dialog->GetHWND() : nullptr;
}

void CFactoryDistanceSetDlg::Init() { recommendLabel_ = FindControl(L"LbRecommendDistance"); }

void CFactoryDistanceSetDlg::OnFinalMessage(HWND hwnd) {
  if (FactoryDistanceInstance() == this) FactoryDistanceInstance() = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

LRESULT CFactoryDistanceSetDlg::OnDistanceMeasured(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* device = reinterpret_cast<const SdkFaceDeviceInfo*>(lParam);
  // A null result counts as failure code 1, so it takes the error path below.
  const int code = result ? result->nCode : 1;
  if (code != 0 || !device) {
    ShowNotifyMsg(GetErrorCodeText(code), GetHWND());
    return 0;
  }
  std::wstring text = LangText("STRING_FACTORY_DISTANCE_MEASURED");
  const size_t at = text.find(L"%d");
  // Replacing the two characters by hand keeps the translation away from printf; a translation
  // without "%d" is shown as it stands.
  if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(device->nIpd));
  if (recommendLabel_) recommendLabel_->SetText(text);
  return 0;
}
