/*
 * Builds the text report of one inspection and writes it to disk. WriteExamText wraps
 * WriteExamTextFile, which settles the target with ExamTextPath and writes what ExamTextContent
 * returns, byte by byte. The blocks are language texts filled by FillExamText, so each value list
 * here must keep the order and types in which the fields of its text ask for them.
 */
#include "inspection/export/exam_text_writer.h"

#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "inspection/export/exam_text_format.h"
#include "inspection/records/record_texts.h"
#include "base/notify_boxes.h"
#include "base/helpers/app_paths.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// The six time values go behind the given ones, so a language text can use its date fields only
// after all its other fields.
std::vector<ExamTextValue> ExamTextWithTime(std::vector<ExamTextValue> values, int64_t seconds) {
  for (const ExamTextValue& value : ExamLocalTimeValues(seconds)) values.push_back(value);
  return values;
}

std::wstring ExamTextSummary(const SdkStoreExamInfo& record) {
  return FillExamText(LangText("STRING_ELAV_ALL_INFO_TXT_AEP"),
                      ExamTextWithTime({WideField(record.achStoreName), record.nFullMark, record.nPicItemCount,
                                        double(record.fScore), double(record.fTotalScore)},
                                       record.nCreateTime));
}

}  // namespace

std::wstring ExamTextPath(const std::wstring& path, const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail) {
  if (!path.empty()) {
    const size_t slash = path.find_last_of(L"/\\");
    const size_t dot = path.rfind(L'.');
    // A dot counts only inside the last path component and not as its first character after a
    // slash: "out/report.xlsx" becomes "out/report.txt", while "a.b/report" becomes
    // "a.b/report.txt".
    const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash + 1);
    return (hasExtension ? path.substr(0, dot) : path) + L".txt";
  }
  const std::wstring task =
      vexbase::Utf8ToWide(vexbase::MakeSafeComponent(vexbase::FieldText(detail.achMissionTitle)));
  return FillExamText(LangText("STRING_ELAV_TXTNAME_AEP"),
                      ExamTextWithTime({GetUserDataPath(), task}, record.nCreateTime));
}

std::u16string ExamTextContent(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail) {
  std::wstring text = FillExamText(LangText("STRING_ELAV_INFO_TXT_AEP"),
                                   {WideField(detail.achMissionTitle), WideField(record.achTitle),
                                    WideField(detail.achAuditorName)});
  text += ExamTextSummary(record);
  for (const SdkExamCategory& category : detail.lstCategories) {
    text += FillExamText(LangText("STRING_ELAV_CONTENT_TXT_AEP"), {WideField(category.achTitle)});
    for (const SdkExamResultItem& item : category.lstItems) {
      // The item's total comes before its score, and both are widened to double because %f fields
      // take no other type.
      text += FillExamText(LangText("STRING_ELAV_INFO_RESULT_AEP"),
                           {WideField(item.achTitle), double(item.fTotalScore), double(item.fScore),
                            WideField(item.achRemark)});
    }
  }
  return vexbase::WideToUtf16(text);
}

bool WriteExamTextFile(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, const std::wstring& path,
                       std::wstring* writtenPath) {
  const std::wstring target = ExamTextPath(path, record, detail);
  // Set before the file is opened, so the caller learns the target even when writing fails.
  if (writtenPath) *writtenPath = target;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(vexbase::WideToUtf8(target).c_str(), "wb+"), &std::fclose);
  if (!file) return false;
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : ExamTextContent(record, detail)) {
    // Low byte first, matching the mark above: U+4E2D is written as 2D 4E.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Closed by hand, since buffered bytes may fail to reach the disk only at this point. The close
  // stands first in the condition so that it also runs after a short write.
  return std::fclose(file.release()) == 0 && written;
}

bool WriteExamText(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, HWND owner,
                   const std::wstring& path, std::wstring* writtenPath) {
  if (WriteExamTextFile(record, detail, path, writtenPath)) return true;
  ShowNotifyMsg(LangText("STRING_WRITE_FILE_ERR_AEP"), owner);
  return false;
}

}  // namespace inspection
