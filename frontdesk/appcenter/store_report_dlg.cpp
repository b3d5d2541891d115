/*
 * Shows a store's filed reports in a modal dialog, one block per report. Show refuses an empty
 * list, then creates, sizes and centres the window before running it. Init writes the store name
 * and calls AddReportItem for each report in order; that builds a block from the item layout,
 * appends it to the list and fills its labels and pictures. The blocks depend on being added one
 * at a time, because both the number and the heights come from the list's current count.
 */
#include "appcenter/store_report_dlg.h"

#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>

#include "base/helpers/local_now.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "base/helpers/text_convert.h"

namespace {

// A local file name per report picture: the moment and a counter of the
// whole process, so two dialogs never share a file.
std::string StoreReportPictureName() {
  // Atomic, so calls from different threads still get different numbers.
  static std::atomic<int> pictureCounter{0};
  const uint64_t now = static_cast<uint64_t>(ClockNowSeconds());
  char name[96];
  // The seconds are split into low and high 32 bits with a literal "l" after the low part. At
  // 1700000000 seconds the first picture is named "CStoreReportDlg_1700000000l01": high part 0,
  // counter 1.
  std::snprintf(name, sizeof(name), "CStoreReportDlg_%ul%d%d", static_cast<unsigned>(now & 0xFFFFFFFFu),
                static_cast<int>(now >> 32), pictureCounter.fetch_add(1) + 1);
  return name;
}

}  // namespace

CStoreReportDlg::CStoreReportDlg(std::vector<SdkStoreReportInfo> reports)
    : CClosableDialog(kLayout, 255, false), reports_(std::move(reports)) {}

bool CStoreReportDlg::Show(const std::vector<SdkStoreReportInfo>& reports, HWND parent) {
  if (reports.empty()) return false;
  CStoreReportDlg dialog(reports);
  if (!dialog.Create(parent, LangText("STRING_REPORT_DETAIL").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                     WS_EX_WINDOWEDGE))
    return false;
  // Sized before centring, so that the window is centred at its final size.
  dialog.ResizeClient(kWidth, reports.size() == 1 ? kOneReportHeight : kSeveralReportsHeight);
  dialog.CenterWindow();
  dialog.ShowModal();
  return true;
}

// AddReportItem passes this dialog to the layout builder as its callback, which is how the item
// layout gets its picture tiles.
DirectUICore::CControlUI* CStoreReportDlg::CreateControl(LPCWSTR className) { return CreatePictureTile(className); }

void CStoreReportDlg::Init() {
  if (reports_.empty()) return;
  // The name is taken from the first report alone, so the reports are expected to belong to one
  // store.
  if (DirectUICore::CControlUI* store = FindControl(L"lbStoreName"))
    store->SetText(Utf8ToCString(vexbase::FieldText(reports_.front().achGroupName).c_str()));
  for (const SdkStoreReportInfo& report : reports_) AddReportItem(report);
}

void CStoreReportDlg::AddReportItem(const SdkStoreReportInfo& report) {
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"list"));
  if (!list) return;
  DirectUICore::CDialogBuilder builder;
  DirectUICore::CControlUI* block = builder.Create(kItemLayout, this, &pm_);
  if (!block) return;
  list->Add(block);
  // Counted after the block is added, so it doubles as the report's number starting at 1.
  const int count = list->GetCount();
  // The block that was last until now grows to the normal height and the new one takes the shorter
  // one. Three reports end up as 300, 300 and 268.
  if (count > 1) list->GetItemAt(count - 2)->SetFixedHeight(kBlockHeight);
  block->SetFixedHeight(kLastBlockHeight);
  // Each block repeats the same control names, so the search has to start at this block and not at
  // the whole dialog.
  auto part = [this, block](const wchar_t* name) { return pm_.FindSubControlByName(block, name); };
  auto setText = [&](const wchar_t* name, const std::wstring& text) {
    if (DirectUICore::CControlUI* label = part(name)) label->SetText(text);
  };
  auto field = [](const char* text) { return Utf8ToCString(text); };
  wchar_t number[64];
  std::swprintf(number, 64, LangText("STRING_REPORT_NO_EX").c_str(), count);
  setText(L"lbName", number);
  const std::wstring reason = field(vexbase::FieldText(report.achRemark).c_str());
  setText(L"lbReson", reason);
  if (DirectUICore::CControlUI* label = part(L"lbReson")) {
    label->SetToolTip(reason);
    label->SetToolTipWidth(512);
  }
  setText(L"lbValTime", JoinWords({field(vexbase::FieldText(report.achStartDate).c_str()), LangText("STRING_TO"),
                                    field(vexbase::FieldText(report.achEndDate).c_str())}));
  setText(L"lbCreater", field(vexbase::FieldText(report.achRealName).c_str()));
  setText(L"lbCreatTime", field(vexbase::FieldText(report.achCreateTime).c_str()));
  for (int i = 0; i < 3; ++i) {
    const std::string url = vexbase::FieldText(report.achPicUrl[i]);
    auto* picture = dynamic_cast<CKeepPicUI*>(part((L"KeepPic" + std::to_wstring(i + 1)).c_str()));
    // A missing picture leaves its tile as the layout made it and uses up no file name.
    if (url.empty() || !picture) continue;
    picture->SetPicture(StoreReportPictureName().c_str(), url.c_str());
    picture->SetVisible(true);
  }
}
