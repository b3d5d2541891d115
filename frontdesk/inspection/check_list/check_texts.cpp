/*
 * Formats check scores and totals as wide strings and fills such values into language texts.
 * KeyWithNumber and KeyWithScore turn their value into text first and leave the replacement to
 * KeyWithValue.
 */
#include "inspection/check_list/check_texts.h"

#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>

#include <cstdio>

#include "inspection/check_list/check_records.h"
#include "ui/lang_text.h"

namespace inspection {

std::wstring TwoDecimals(double value) {
  wchar_t text[64] = {};
  std::swprintf(text, 64, L"%.2f", value);
  return text;
}

namespace {

bool IsPointsKind(int kind) { return kind == kCheckScored || kind == kCheckTaboo; }

}  // namespace

std::optional<std::wstring> ScoreLineText(int kind, float value) {
  // Only an exact 100 loses its decimals: 100.0f gives "100", while 99.5f gives "99.50".
  if (IsPointsKind(kind)) return value == 100.0f ? L"100" : TwoDecimals(value);
  if (kind == kCheckPassFail) return TwoDecimals(value) + L"%";
  return std::nullopt;
}

std::optional<std::wstring> TotalLineText(int kind, float eligible, float total) {
  if (IsPointsKind(kind)) return TwoDecimals(total);
  if (kind != kCheckPassFail) return std::nullopt;
  // An empty string blanks the line, whereas nullopt above tells the caller that this kind has no
  // total line.
  if (total == 0) return std::wstring();
  return std::to_wstring(static_cast<int>(eligible)) + L"/" + std::to_wstring(static_cast<int>(total));
}

std::wstring KeyWithValue(const char* key, const std::wstring& value) {
  std::wstring text = LangText(key);
  // The order of this array decides, not the position in the text: in "%d of %.2f" the "%.2f" is
  // replaced and "%d" stays.
  for (const wchar_t* placeholder : {L"%.2f", L"%d", L"%s", L"%f"}) {
    const size_t at = text.find(placeholder);
    if (at != std::wstring::npos) return text.replace(at, std::wcslen(placeholder), value);
  }
  return text;
}

std::wstring KeyWithNumber(const char* key, int value) { return KeyWithValue(key, std::to_wstring(value)); }

std::wstring KeyWithScore(const char* key, double value) { return KeyWithValue(key, TwoDecimals(value)); }

void FitLabelWidthToText(DirectUICore::CLabelUI* label) {
  // Fonts are looked up through the manager, so a label without one keeps its width.
  if (!label || !label->GetManager()) return;
  const vexgfx::Font font = label->GetManager()->GetFont(label->GetFont());
  label->SetFixedWidth(vexgfx::MeasureTextLine(vexbase::WideToUtf8(label->GetText()), font).Width());
}

}  // namespace inspection
