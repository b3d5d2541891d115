/*
 * Exports one inspection to a file the user picks, on the calling thread and without the batch
 * worker's queue. The overload taking an id gathers the detail and the record from the SDK and
 * hands them to the other, which settles the path, clears the way, writes and reports. The naming
 * and path joining are shared with the batch export, so both propose the same report names.
 */
#include "inspection/export/exam_export_single.h"

#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <filesystem>

#include "inspection/export/exam_export_worker.h"
#include "inspection/export/exam_text_writer.h"
#include "base/notify_boxes.h"
#include "base/helpers/app_paths.h"
#include "ui/lang_text.h"
#include "ui/pickers/path_choice_dlg.h"

namespace inspection {

namespace {

constexpr const wchar_t kSingleExportExtension[] = L".xlsx";

}  // namespace

std::wstring ProposedExamExportName(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail) {
  std::wstring name = ExamExportWorker::ReportFileName(record, detail);
  // std::size counts the closing zero of ".xlsx" as well, giving 6, so adding 1 back cuts exactly
  // the 5 characters of the extension.
  return name.substr(0, name.size() - std::size(kSingleExportExtension) + 1);
}

bool ExportExam(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, HWND owner,
                const SingleExamExportOptions& options, std::wstring* writtenPath) {
  std::wstring folder = GetUserDataPath();
  std::wstring name = ProposedExamExportName(record, detail);
  const bool chosen = options.choosePath ? options.choosePath(&folder, &name) : ShowPathChoice(folder, name);
  if (!chosen) return false;
  // The name field refuses separators as typed, but a pasted or empty name
  // still becomes one safe component here.
  const std::string safe = name.empty() ? std::string() : vexbase::MakeSafeComponent(vexbase::WideToUtf8(name));
  const std::wstring path = JoinExamReportPath(folder, vexbase::Utf8ToWide(safe) + kSingleExportExtension);
  std::error_code error;
  const std::filesystem::path target(vexbase::WideToUtf8(path));
  // Removal is tried just when the file exists, and the error_code overloads return false on
  // failure instead of throwing.
  if (std::filesystem::exists(target, error) && !std::filesystem::remove(target, error)) {
    ShowNotifyMsg(LangText("STRING_WRITE_FILE_ERR_AEP"), owner);
    return false;
  }
  std::wstring written = path;
  bool done = !options.textReport && WriteExamWorkbook(record, detail, path, options.sources);
  // Reached when text was asked for or the workbook failed; `written` is passed along so that the
  // saved box and the caller get the path actually used.
  if (!done) done = WriteExamText(record, detail, owner, path, &written);
  if (!done) return false;
  if (writtenPath) *writtenPath = written;
  ShowRecordSusDlg(2, written);
  return true;
}

// The list's record of the inspection, else the kept draft with its id.
bool ExportExam(int examId, HWND owner, const SingleExamExportOptions& options) {
  HubletQzSdk* sdk = GetQzSdkPtr();
  if (!sdk) return false;
  SdkStoreExamDetail detail;
  sdk->GetExamDetail(&detail, examId);
  const SdkStoreExamInfo* record = sdk->FindExamRecord(examId);
  if (!record) record = sdk->GetExamDraft(examId);
  if (!record) {
    ShowNotifyMsg(LangText("STRING_EXAM_EXPORT_NO_RECORD"), owner);
    return false;
  }
  // Copied so that the export does not depend on the SDK's pointer while the user is choosing a
  // path.
  const SdkStoreExamInfo copy = *record;
  return ExportExam(copy, detail, owner, options);
}

}  // namespace inspection
