#include "devconfig/device_config_dlg.h"

#include <cwctype>
#include <memory>
#include <string_view>

#include "devconfig/device_config_controls.h"
#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/week_period_ui.h"
#include "video/device_wnd_ui.h"

namespace {

struct DeviceConfigPage {
  const wchar_t* button;
  const wchar_t* page;
  bool insideVideoParam;
};

// By page index; the left column orders the buttons differently.
constexpr DeviceConfigPage kDeviceConfigPages[CDeviceConfigDlg::kPages] = {
    {L"BtnStreamSet", L"StreamPage", true},          {L"BtnPicSet", L"PicPage", true},
    {L"BtnParamSet", L"ShowPage", false},            {L"BtnOSDSet", L"OSDPage", true},
    {L"BtnMoveSet", L"MovePage", true},              {L"BtnFlipImage", L"PageImageFlip", false},
    {L"BtnCaptureArea", L"CapAreaPage", true},       {L"BtnCaptureCar", L"CapCarPage", true},
    {L"BtnNameCarport", L"PageCarportName", false},  {L"BtnHumanDetect", L"HumanDetectPage", true},
    {L"BtnGB28181Set", L"PageGB28181", false},       {L"BtnSdCardSet", L"PageSDCard", true},
    {L"BtnAiParamSet", L"PageAIParam", true},        {L"BtnAcceptanceSet", L"PageAcceptance", false},
    {L"BtnKeliuSet", L"PageKeliu", false},
};

constexpr const wchar_t* kOverlayRows[] = {L"htStatisticSet", L"htPosSet", L"htScanCodeSet"};
constexpr int kOverlayPage = 2;

std::unique_ptr<CDeviceConfigDlg>& DeviceConfigInstance() {
  static std::unique_ptr<CDeviceConfigDlg> instance;
  return instance;
}

bool SameClassName(LPCWSTR a, std::wstring_view b) {
  std::wstring_view given(a);
  if (given.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    if (std::towlower(given[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CDeviceConfigDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSdTimeDel", OnWeekDelete)
UI_ON_NOTIFY(L"click", L"BtnSdTimeClear", OnWeekClear)
UI_ON_NOTIFY_TYPE(L"click", OnPageClick)
UI_END_EVENT_TABLE()

CDeviceConfigDlg::CDeviceConfigDlg() : CAppWindow(L"DEVICE_CONFIG_DLG.xml", 255, false) {}

void CDeviceConfigDlg::Show(HWND parent) {
  std::unique_ptr<CDeviceConfigDlg>& instance = DeviceConfigInstance();
  if (instance) return;
  std::unique_ptr<CDeviceConfigDlg> dialog(new CDeviceConfigDlg);
  if (!dialog->Create(parent, L"", WS_POPUP, 0)) return;
  dialog->CenterWindow();
  instance = std::move(dialog);
}

CDeviceConfigDlg* CDeviceConfigDlg::Instance() { return DeviceConfigInstance().get(); }

void CDeviceConfigDlg::ReleaseInstance() {
  std::unique_ptr<CDeviceConfigDlg>& instance = DeviceConfigInstance();
  if (!instance) return;
  if (IsWindow(instance->GetHWND())) DestroyWindow(instance->GetHWND());
  instance.reset();
}

DirectUICore::CControlUI* CDeviceConfigDlg::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (SameClassName(className, L"DeviceWnd")) return new CDeviceWndUI;
  if (SameClassName(className, L"WeekPeriod")) return CreateDeviceConfigControl(L"WeekPeriod");
  if (SameClassName(className, L"KeliuDrawArea")) return CreateDeviceConfigControl(L"KeliuDrawArea");
  return nullptr;
}

void CDeviceConfigDlg::Init() {
  for (int i = 0; i < kPages; ++i) {
    pageButtons_[i] = FindControl(kDeviceConfigPages[i].button);
    pages_[i] = FindControl(kDeviceConfigPages[i].page);
  }
  videoParamPage_ = FindControl(L"VideoParamPage");
  curDevice_ = FindControl(L"VtCurDevice");
  keliuArea_ = dynamic_cast<CKeliuDrawAreaUI*>(FindControl(L"KLAreaDraw"));
  weekPeriod_ = dynamic_cast<CWeekPeriodUI*>(FindControl(L"WpSdcard"));
  if (weekPeriod_) {
    weekPeriod_->SetControls(FindControl(L"htSdcardShow"), FindControl(L"BtnSdTimeDel"),
                             FindControl(L"BtnSdTimeClear"));
    weekPeriod_->SetPlan(nullptr);
  }
  SelectPage(0);
}

void CDeviceConfigDlg::SetShown(const wchar_t* name, bool shown) {
  if (DirectUICore::CControlUI* control = FindControl(name)) control->SetVisible(shown);
}

int CDeviceConfigDlg::PageOfButton(const DirectUICore::CControlUI* control) const {
  for (int i = 0; i < kPages; ++i) {
    if (control && pageButtons_[i] == control) return i;
  }
  return -1;
}

void CDeviceConfigDlg::SelectPage(int index) {
  if (index < 0 || index >= kPages) return;
  for (int i = 0; i < kPages; ++i) {
    if (pageButtons_[i]) pageButtons_[i]->SetEnabled(true);
    if (pages_[i]) pages_[i]->SetVisible(false);
  }
  if (curDevice_) curDevice_->SetVisible(true);
  if (videoParamPage_) videoParamPage_->SetVisible(false);
  currentPage_ = index;
  if (pages_[index]) pages_[index]->SetVisible(true);
  if (kDeviceConfigPages[index].insideVideoParam && videoParamPage_) videoParamPage_->SetVisible(true);
  for (const wchar_t* row : kOverlayRows) SetShown(row, index == kOverlayPage);
  if (curDevice_ && (index == kCarportNamePage || index == kAcceptancePage || index == kKeliuPage)) {
    curDevice_->SetVisible(false);
  }
  if (pageButtons_[index]) pageButtons_[index]->SetEnabled(false);
}

void CDeviceConfigDlg::OnPageClick(DirectUICore::TNotifyUI& msg) {
  const int index = PageOfButton(msg.sender);
  if (index >= 0) SelectPage(index);
}

void CDeviceConfigDlg::OnWeekDelete(DirectUICore::TNotifyUI&) {
  if (weekPeriod_) weekPeriod_->DeleteSelected();
}

void CDeviceConfigDlg::OnWeekClear(DirectUICore::TNotifyUI&) {
  if (weekPeriod_) weekPeriod_->ClearAll();
}

void CDeviceConfigDlg::OnClose(DirectUICore::TNotifyUI&) { ShowWindow(false); }
