#pragma once
// The single export of one inspection (the app centre's "export" of the
// details dialog): proposes a name, lets the user choose folder and name,
// removes an old file of that name, writes the workbook (or the text file
// when text is asked for or the workbook fails) and shows the saved box.
#include <vexor/win32/windows.h>

#include <functional>
#include <string>

#include "inspection/export/exam_workbook_writer.h"

namespace inspection {

struct SingleExamExportOptions {
  bool textReport = false;
  // Asks for folder and name; empty: the path choice dialog.
  std::function<bool(std::wstring* folder, std::wstring* name)> choosePath;
  ExamWorkbookSources sources = DefaultExamWorkbookSources();
};

// The proposed name: the report name without its extension.
std::wstring ProposedExamExportName(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail);

// False when the user cancelled, the old file could not be removed, the
// report could not be written (each reported over `owner`) or, for the id,
// neither the list nor the kept draft holds the inspection. `writtenPath`
// receives the file written.
bool ExportExam(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, HWND owner,
                const SingleExamExportOptions& options, std::wstring* writtenPath = nullptr);
bool ExportExam(int examId, HWND owner, const SingleExamExportOptions& options = {});

}  // namespace inspection
