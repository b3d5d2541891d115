/*
 * Turns service values and typed text into what the face dialogs display, and checks what the user
 * typed. Missing values become "--", and numbers are placed into language texts by replacement.
 * Apart from language lookups, results depend on the arguments alone.
 */
#include "recognition/faces/face_shop_texts.h"

#include <vexor/base/folders.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "ui/error_texts.h"
#include "ui/lang_text.h"

namespace faceshop {

std::wstring OrDashes(const std::wstring& text) { return text.empty() ? L"--" : text; }

std::wstring ShortTime(const std::string& time) {
  if (time.empty()) return L"--";
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // All six numbers must be read. "2023-05-07" yields three and comes back as it was, widened byte
  // by byte, which suits plain ASCII.
  if (std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
    return std::wstring(time.begin(), time.end());
  wchar_t text[64] = {};
  std::swprintf(text, 64, L"%02d/%02d/%02d %02d:%02d:%02d", year - 2000, month, day, hour, minute, second);
  return text;
}

// The number takes the place of the format's first "%d" (the whole format
// without one); the format, a language text, is never handed to printf.
std::wstring WholeNumber(const std::string& text, const std::wstring& format) {
  if (text.empty()) return L"--";
  // strtol stops at the first character that is not a digit, so "128.50" becomes 128 and a text
  // without leading digits becomes 0.
  const std::wstring number = std::to_wstring(static_cast<int>(std::strtol(text.c_str(), nullptr, 10)));
  const size_t slot = format.find(L"%d");
  if (slot == std::wstring::npos) return number;
  std::wstring out = format;
  out.replace(slot, 2, number);
  return out;
}

std::wstring AgeLine(int sex, int age) {
  std::wstring line = LangText(sex == 1 ? "STRING_SEX_MAN" : "STRING_SEX_WOMAN");
  if (age < 1) return line + L", --";
  return line + L", " + LangFormat("STRING_FACE_AGE_N", age);
}

bool BirthdayIsToday(const std::string& birthday, int month, int day) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(birthday.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return false;
  return m == month && d == day;
}

bool ReadsAsDate(const std::wstring& text) {
  int y = 0, m = 0, d = 0;
  wchar_t rest = 0;
  // The extra %lc catches anything after the day: "2023-05-07" gives 3 and passes, while
  // "2023-05-07x" gives 4 and is refused.
  return std::swscanf(text.c_str(), L"%d-%d-%d%lc", &y, &m, &d, &rest) == 3;
}

std::wstring SimilarityText(double similarity) {
  wchar_t value[32] = {};
  // The percent sign is passed as an argument, so it needs no escaping in the format. 0.8734
  // becomes "87.34%".
  std::swprintf(value, 32, L"%.2f%ls", similarity * 100, L"%");
  return LangText("STRING_FACE_SIMILITY") + value;
}

bool IsMobileNumber(const std::wstring& text) {
  if (text.size() != 11 || text[0] != L'1' || text[1] < L'3' || text[1] > L'9') return false;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

std::wstring VipRefusalText(int code) {
  if (code == 386 || code == 387) return GetErrorCodeText(code);
  return LangText("STRING_FACE_ADD_VIP_FAIL");
}

std::wstring PlateTagAddedText(int code) {
  if (code == 389) return LangText("STRING_ADD_CARTAG_EXIST");
  if (code == 390) return LangText("STRING_PLATE_TAG_TOO_LONG");
  return std::wstring();
}

std::wstring PlateTagDeletedText(int code) { return code == 388 ? LangText("STRING_DEL_CARTAG_EXIST") : std::wstring(); }

int TagButtonWidth(int measuredTextWidth) {
  // A measured 40 gives 62 and is raised to 79, 100 gives 122, and 200 gives 222 and is cut to
  // 175.
  const int width = measuredTextWidth + 22;
  return width < 79 ? 79 : (width > 175 ? 175 : width);
}

std::string PictureFileName(const std::string& id, const std::string& suffix) {
  // The suffix is joined first, so the cleaning covers the complete name.
  return vexbase::MakeSafeComponent(id + suffix);
}

}  // namespace faceshop
