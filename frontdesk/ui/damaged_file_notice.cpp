#include "ui/damaged_file_notice.h"

#include <corekit/log_file.h>
#include <vexor/base/damaged_files.h>
#include <vexor/base/text.h>
#include <vexor/directui/dialog_builder.h>

#include <set>
#include <string>

#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"

namespace {

// Windows are built on the GUI thread, so the reporter runs there only.
void TellDamagedLayout(const DirectUICore::UIString& error) {
  LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, 0, "[LoadLayout] %s", vexbase::WideToUtf8(error).c_str());
  static std::set<std::wstring> told;
  static bool showing = false;
  // The box's own layout may be the damaged one: its failure is logged only.
  if (showing || !told.insert(error).second) return;
  showing = true;
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{LangFormatText("STRING_DAMAGED_CLIENT_FILE", error), LangText("STRING_TIP"), nullptr, 0});
  if (box.Create(nullptr, LangText("STRING_TIP").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW)) {
    box.CenterWindow();
    box.ShowModal();
  }
  showing = false;
}

}  // namespace

void ReportDamagedLayouts() { DirectUICore::CDialogBuilder::SetFailureReporter(TellDamagedLayout); }

void LogDamagedFiles() {
  vexbase::SetDamagedFileReporter([](const std::string& path, const std::string& what) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, 0, "[DamagedFile] %s: %s", path.c_str(), what.c_str());
  });
}
