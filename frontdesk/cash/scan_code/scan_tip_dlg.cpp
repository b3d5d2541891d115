/*
 * Fills and shows the two windows for a single scan. Both copy the record into shown_ and share
 * FillLabels; the detail dialog adds the photos and a button that requests the goods and device
 * lists for the scan's store. ShowScanCodeInfoDlg runs that dialog modally, and a file-wide
 * pointer marks the one that is open.
 */
#include "cash/scan_code/scan_tip_dlg.h"

#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

#include <cstdlib>

#include "base/helpers/local_date.h"
#include "base/helpers/local_now.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_tiles.h"
#include "base/helpers/text_convert.h"

namespace {

// Does not own the dialog, which lives on the stack of ShowScanCodeInfoDlg, so it must be cleared
// before that function returns.
CDlgScanCodeOverlayInfo* gOpenScanInfo = nullptr;

// The file name of a picture address: what follows its last "/".
std::string ScanPictureName(const std::string& url) {
  // "a/b/c.jpg" gives "c.jpg"; an address without a slash is returned whole, and one that ends in
  // a slash gives an empty name.
  const size_t slash = url.rfind('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

namespace scancode {

std::string LocalScanTime(int64_t t) {
  const LocalSystemTime d = LocalTimeAt(t);
  return LocalDayTimeText(d, d.wHour, d.wMinute, d.wSecond);
}

// Text that does not start with a number gives 0, which the timeline takes as no time.
int64_t ScanCreateSeconds(const ScanCodeRecord& record) { return std::strtoll(record.create_time.c_str(), nullptr, 10); }

}  // namespace scancode

CDlgScanCodeOverlayTip::CDlgScanCodeOverlayTip(BYTE opacity, bool selfDelete)
    : CAppWindow(kLayout, opacity, selfDelete) {}

CDlgScanCodeOverlayTip::CDlgScanCodeOverlayTip(const wchar_t* layout, BYTE opacity, bool selfDelete)
    : CAppWindow(layout, opacity, selfDelete) {}

void CDlgScanCodeOverlayTip::Fill(const ScanCodeRecord& record) {
  shown_ = record;
  FillLabels();
}

void CDlgScanCodeOverlayTip::FillLabels() {
  // Kept in a named local because the table below holds only references to its texts.
  const std::string time = scancode::LocalScanTime(scancode::ScanCreateSeconds(shown_));
  const struct {
    const wchar_t* name;
    const std::string& text;
  } labels[] = {{L"LblGoodId", shown_.commodity_id},     {L"LblGoodName", shown_.commodity_name},
                {L"LblTireTread", shown_.tread_pattern}, {L"LblTireSize", shown_.tread_size},
                {L"LblSubmitTime", time},                {L"LblStoreId", shown_.store_id}};
  for (const auto& label : labels)
    if (DirectUICore::CControlUI* control = FindControl(label.name)) control->SetText(Utf8ToCString(label.text.c_str()));
}

void CDlgScanCodeOverlayTip::Place(int top, int left, int width, int height) {
  // Place takes top before left, SetWindowPos the reverse. The flags keep the stacking order and
  // leave the focus where it is.
  SetWindowPos(GetHWND(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

UI_BEGIN_EVENT_TABLE(CDlgScanCodeOverlayInfo, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnTitleClose)
UI_ON_NOTIFY(L"click", L"BtnViewScanCodeVideo", OnViewVideo)
UI_END_EVENT_TABLE()

CDlgScanCodeOverlayInfo::CDlgScanCodeOverlayInfo() : CDlgScanCodeOverlayTip(kInfoLayout, 255, false) {}

CDlgScanCodeOverlayInfo::~CDlgScanCodeOverlayInfo() {
  // Clears the pointer only if it is this dialog's own, so destroying another instance cannot make
  // the open one look closed.
  if (gOpenScanInfo == this) gOpenScanInfo = nullptr;
}

CDlgScanCodeOverlayInfo* CDlgScanCodeOverlayInfo::Open() { return gOpenScanInfo; }

DirectUICore::CControlUI* CDlgScanCodeOverlayInfo::CreateControl(LPCWSTR className) {
  return CreatePictureTile(className);
}

// Not virtual: called through the base type, Fill would set the labels but no photos.
void CDlgScanCodeOverlayInfo::Fill(const ScanCodeRecord& record) {
  shown_ = record;
  FillLabels();
  const std::pair<const wchar_t*, const std::string&> pictures[] = {{L"ScanPic1", shown_.first_image},
                                                                    {L"ScanPic2", shown_.second_image}};
  for (const auto& [name, url] : pictures) {
    // Gives null both for a missing control and for one of another type, and the photo is then
    // skipped.
    auto* tile = dynamic_cast<CKeepPicUI*>(FindControl(name));
    if (tile && !url.empty()) tile->SetPicture(ScanPictureName(url).c_str(), url.c_str());
  }
}

void CDlgScanCodeOverlayInfo::OnTitleClose(DirectUICore::TNotifyUI&) {
  gOpenScanInfo = nullptr;
  Close(1);
}

// The 24 hours from the scan, not its calendar day.
void CDlgScanCodeOverlayInfo::OnViewVideo(DirectUICore::TNotifyUI&) {
  // A scan at second 1000 asks for 1000 to 87400.
  const int64_t t = scancode::ScanCreateSeconds(shown_);
  const std::string start = scancode::LocalScanTime(t);
  const std::string end = scancode::LocalScanTime(t + 86400);
  if (HubletMain* main = GetMainPtr()) {
    const int storeId = std::atoi(shown_.store_id.c_str());
    main->ScanGetCommodityList(1, 1, 500, 0, storeId, start.c_str(), end.c_str(), 0);
    main->ScanCodeGetDeviceList(storeId);
  }
  gOpenScanInfo = nullptr;
  Close(1);
}

void ShowScanCodeInfoDlg(const ScanCodeRecord& record, HWND owner) {
  if (gOpenScanInfo) return;
  CDlgScanCodeOverlayInfo dialog;
  // The window must exist before Fill, which looks up its controls by name.
  if (!dialog.Create(owner, L"", WS_POPUP, 0)) return;
  dialog.Fill(record);
  dialog.CenterWindow();
  // Set only for the modal run, so Open() does not return a dialog that is still being filled.
  gOpenScanInfo = &dialog;
  dialog.ShowModal();
  gOpenScanInfo = nullptr;
}
