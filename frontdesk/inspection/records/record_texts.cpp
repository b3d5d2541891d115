/*
 * Holds text helpers for the record windows: filling printf-style placeholders with ready-made
 * strings, comparing names without case, and finding a picture's video address.
 */
#include "inspection/records/record_texts.h"

#include <apigate/inspection_records.h>

#include <cwchar>
#include <cwctype>

namespace inspection {

namespace {

// The leftmost placeholder at or after `from`: its position and length.
bool NextRecordPlaceholder(const std::wstring& text, size_t from, size_t* at, size_t* length) {
  *at = std::wstring::npos;
  for (const wchar_t* placeholder : {L"%.02f", L"%.2f", L"%d", L"%s", L"%f"}) {
    const size_t found = text.find(placeholder, from);
    // npos is the largest size_t, so a placeholder that is not found never wins, and the leftmost
    // match remains.
    if (found < *at) {
      *at = found;
      *length = std::wcslen(placeholder);
    }
  }
  return *at != std::wstring::npos;
}

}  // namespace

std::wstring FillPlaceholders(std::wstring text, std::initializer_list<std::wstring> values) {
  size_t from = 0;
  for (const std::wstring& value : values) {
    size_t at = 0;
    size_t length = 0;
    // Surplus values are dropped; surplus placeholders stay in the text.
    if (!NextRecordPlaceholder(text, from, &at, &length)) break;
    text.replace(at, length, value);
    // Continues behind the inserted value, so a "%s" inside it is not filled by the next one.
    from = at + value.size();
  }
  return text;
}

bool SameNameNoCase(const wchar_t* given, const wchar_t* expected) {
  // Null counts as an empty name, so null and "" match.
  const std::wstring a = given ? given : L"";
  const std::wstring b = expected ? expected : L"";
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

std::wstring UInt64ToString(uint64_t value) { return std::to_wstring(value); }

std::wstring VideoOfPicture(const SdkStoreExamDetail& detail, int64_t examinePicId) {
  for (const SdkExamVideo& video : detail.lstVideos) {
    if (video.nExaminePicId == examinePicId) return WideField(video.achUrl);
  }
  return {};
}

}  // namespace inspection
