// The statistics spreadsheet: the service makes it, the page writes the
// answer's bytes unchanged where the user chooses.
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cash/scan_code/scan_code_over_play_dlg.h"
#include "cash/scan_code/scan_code_overlay_page.h"
#include "cash/scan_code/scan_tip_dlg.h"
#include "base/helpers/local_date.h"
#include "base/helpers/local_now.h"
#include "base/notify_boxes.h"
#include "base/helpers/app_paths.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "ui/pickers/path_choice_dlg.h"
#include "base/helpers/text_convert.h"

namespace {

bool ScanEndsWithSeparator(const std::wstring& folder) {
  return !folder.empty() && (folder.back() == L'/' || folder.back() == L'\\');
}

// The name the answer is saved under: the statistics title and the local
// time it arrived. Spreadsheets are .xlsx files.
std::wstring ScanExportFileName() {
  const LocalSystemTime d = LocalTimeAt(ClockNowSeconds());
  wchar_t stamp[64];
  std::swprintf(stamp, 64, L"(%04d%02d%02d%02d%02d%02d).xlsx", d.wYear, d.wMonth, d.wDay, d.wHour, d.wMinute,
                d.wSecond);
  return LangText("STRING_STORE_OVERLAY_STAT") + stamp;
}

}  // namespace

bool CScanCodeOverlay_AppPage::ChooseExportPath(std::wstring* folder, std::wstring* fileName) {
  return ShowPathChoice(*folder, *fileName);
}

void CScanCodeOverlay_AppPage::ShowScanInfo(const ScanCodeRecord& record) {
  ShowScanCodeInfoDlg(record, m_pOwner ? m_pOwner->GetHWND() : nullptr);
}

// A file of that name is removed first: one that cannot be (open in
// another program) fails the export rather than being written beside.
bool CScanCodeOverlay_AppPage::WriteExport(const std::wstring& path, const std::string& bytes) {
  std::error_code error;
  const std::filesystem::path target(vexbase::WideToUtf8(path));
  if (std::filesystem::exists(target, error) && !std::filesystem::remove(target, error)) return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// The playback dialog of a store's day takes these; it keeps its own
// copies.
void CScanCodeOverlay_AppPage::HandGoodsToPlayback(const SdkScanCommodityListInfo& goods, const SdkScanStoreItem& store,
                                                   bool activate) {
  CScanCodeOverPlayDlg* dialog = OpenScanCodePlayDlg();
  if (!dialog) return;
  dialog->SetScanData(goods.items, store);
  dialog->ClearCellLabels();
  dialog->Present(activate);
}
void CScanCodeOverlay_AppPage::HandDevicesToPlayback(const std::vector<OptionItem>& devices) {
  if (CScanCodeOverPlayDlg* dialog = OpenScanCodePlayDlg()) dialog->FillDevices(devices);
}

// A chosen name without ".xls" keeps the chosen folder and takes the
// default name; a file that cannot be written is reported, and only a
// written one gets the "saved" box.
LRESULT CScanCodeOverlay_AppPage::OnExportData(WPARAM wParam, LPARAM lParam, bool& handled) {
  Enable(L"BtnExport", true);
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* bytes = reinterpret_cast<const std::string*>(lParam);
  // A refused or lost export has no file to save; the user is told so
  // rather than left with a button that did nothing.
  if (!result || result->nCode != 0 || !bytes) {
    handled = true;
    ShowNotifyMsg(GetErrorCodeText(result ? result->nCode : -1), m_pOwner ? m_pOwner->GetHWND() : nullptr);
    return 0;
  }
  const std::string payload = *bytes;
  std::wstring folder = GetUserDataPath();
  if (!ScanEndsWithSeparator(folder)) folder += L'/';
  const std::wstring defaultName = ScanExportFileName();
  std::wstring name = defaultName;
  if (!ChooseExportPath(&folder, &name)) return 0;  // not handled: the data are dropped
  handled = true;
  if (name.find(L".xls") == std::wstring::npos) name = defaultName;
  const std::wstring path = ScanEndsWithSeparator(folder) ? folder + name : folder + L'/' + name;
  if (!WriteExport(path, payload)) {
    ShowNotifyMsg(LangText("STRING_WRITE_FILE_ERR_AEP"), m_pOwner ? m_pOwner->GetHWND() : nullptr);
    return 0;
  }
  ShowRecordSusDlg(4, path);
  return 0;
}
