#pragma once
// One inspection's result as a workbook (.xlsx): a head block, the header
// row, a coloured row per section, a row per check item with its scores,
// pictures, video links and remark, and a total row. Details of value type
// 3 take the typed-item layout, whose score row is `TypedScoreSummary`.
#include <functional>
#include <string>

struct SdkStoreExamInfo;
struct SdkStoreExamDetail;

namespace inspection {

// Where the writer finds what it places besides texts.
struct ExamWorkbookSources {
  std::string pictureFolder;  // the cached item pictures (ends with '/')
  std::string iconFolder;     // BTN_YES.png, BTN_NO.png, BTN_INVALID_EXCEL.png
  // When set, each picture is fetched from its address into its cached file
  // first (the batch export); else the cached file is used as it is.
  std::function<bool(const std::string& url, const std::string& file)> download;
};

// The program's ResCfg folder as icon folder and the business layer's
// picture folder; a picture not in that folder yet is fetched into it (the
// details dialog's tiles may not have cached it when the export starts).
ExamWorkbookSources DefaultExamWorkbookSources();
// Fetches a picture into `file` through the business layer.
bool DownloadExamPicture(const std::string& url, const std::string& file);

// False when the workbook could not be written (nothing is left at `path`
// then) or a judgement icon is missing.
bool WriteExamWorkbook(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, const std::wstring& path,
                       const ExamWorkbookSources& sources);
bool WriteTypedExamWorkbook(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, const std::wstring& path,
                            const ExamWorkbookSources& sources);

// The score summary of a typed-item detail, computed from its items.
std::wstring TypedScoreSummary(const SdkStoreExamDetail& detail);

// The cached file of an item picture: its service file name made one safe
// path component in `folder`; empty for an empty name.
std::string ExamPictureFile(const std::string& folder, const char* serviceFileName);

}  // namespace inspection
