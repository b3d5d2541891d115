#pragma once
// One inspection's result as a UTF-16LE text file (byte-order mark FF FE):
// the head and summary blocks, then a block per section and per item, each
// a language text with the record's values put in place, written as
// received (no line-end translation).
#include <vexor/win32/windows.h>

#include <string>

struct SdkStoreExamInfo;
struct SdkStoreExamDetail;

namespace inspection {

// `path` with its final extension replaced by ".txt"; for an empty path the
// fallback name in the user's data folder (the task title made a safe name).
std::wstring ExamTextPath(const std::wstring& path, const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail);
// The file's characters (without the byte-order mark).
std::u16string ExamTextContent(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail);
// Writes the file at ExamTextPath(path); false when it cannot be written.
// No message: callers on other threads report the failure themselves.
bool WriteExamTextFile(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, const std::wstring& path,
                       std::wstring* writtenPath = nullptr);
// As WriteExamTextFile, and a failure is shown over `owner`.
bool WriteExamText(const SdkStoreExamInfo& record, const SdkStoreExamDetail& detail, HWND owner,
                   const std::wstring& path, std::wstring* writtenPath = nullptr);

}  // namespace inspection
