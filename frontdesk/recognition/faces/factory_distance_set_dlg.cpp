/*
 * Shows a face camera's measured distance in a label that Init looks up once. The result arrives
 * as a window message and ends either as text in that label or as an error notice over the dialog.
 */
#include "recognition/faces/factory_distance_set_dlg.h"

#include <apigate/device_records.h>
#include <apigate/sdk_result.h>
#include <vexor/directui/control.h>
#include <vexor/win32/windows.h>

#include <string>

#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

UI_BEGIN_EVENT_TABLE(CFactoryDistanceSetDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_MESSAGE(WM_UI_EYE_DISTANCE_AUTO, OnDistanceMeasured)
UI_END_EVENT_TABLE()

CFactoryDistanceSetDlg::CFactoryDistanceSetDlg() : CAppWindow(L"Factory_Distance_Set.xml", 255, true) {}

// The shared holder must drop its pointer here, or later lookups would reach a deleted object.
CFactoryDistanceSetDlg::~CFactoryDistanceSetDlg() { SelfDeletingInstance<CFactoryDistanceSetDlg>::Forget(this); }

CFactoryDistanceSetDlg* CFactoryDistanceSetDlg::GetInstance() { return SelfDeletingInstance<CFactoryDistanceSetDlg>::Get(); }

HWND CFactoryDistanceSetDlg::ExistingWindow() { return SelfDeletingInstance<CFactoryDistanceSetDlg>::ExistingWindow(); }

void CFactoryDistanceSetDlg::Init() { recommendLabel_ = FindControl(L"LbRecommendDistance"); }

LRESULT CFactoryDistanceSetDlg::OnDistanceMeasured(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* device = reinterpret_cast<const SdkFaceDeviceInfo*>(lParam);
  // A missing result counts as failure code 1.
  const int code = result ? result->nCode : 1;
  if (code != 0 || !device) {
    ShowNotifyMsg(GetErrorCodeText(code), GetHWND());
    return 0;
  }
  std::wstring text = LangText("STRING_FACTORY_DISTANCE_MEASURED");
  // Replaces only the first two-character "%d", so an nIpd of 62 puts "62" in its place; a text
  // without it is shown unchanged.
  const size_t at = text.find(L"%d");
  if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(device->nIpd));
  if (recommendLabel_) recommendLabel_->SetText(text);
  return 0;
}
