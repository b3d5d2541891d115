#include "inspection/check_list/score_edit_ui.h"

#include <cwchar>

namespace inspection {

namespace {

bool ScoreEditEqualsNoCase(LPCWSTR a, LPCWSTR b) {
  for (; *a && *b; ++a, ++b) {
    if (std::towlower(*a) != std::towlower(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

float ReadScoreText(const DirectUICore::UIString& text) {
  return static_cast<float>(std::wcstod(text.c_str(), nullptr));
}

LPCWSTR CScoreEditUI::GetClass() const { return L"ScoreEditUI"; }

void* CScoreEditUI::GetInterface(LPCWSTR name) {
  return ScoreEditEqualsNoCase(name, L"ScoreEdit") ? this : CEditUI::GetInterface(name);
}

void CScoreEditUI::SetRange(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

bool CScoreEditUI::AcceptsText(const DirectUICore::UIString& text) const {
  if (maxChar_ > 0 && static_cast<int>(text.size()) > maxChar_) return false;
  for (wchar_t ch : text) {
    if (!allowedChars_.empty() && allowedChars_.find(ch) == DirectUICore::UIString::npos) return false;
  }
  if (text.find(L'-', 1) != DirectUICore::UIString::npos) return false;
  return text.find(L'.') == text.rfind(L'.');
}

// A key that cannot stand in a score is refused and said so ("scorerefused"
// to the window); a number out of the range is taken, and the window moves
// it into the range as it is typed.
void CScoreEditUI::DoEvent(DirectUICore::TEventUI& event) {
  if (event.type == DirectUICore::UIEVENT_CHAR && event.key >= 0x20 && !readOnly_ && IsEnabled()) {
    if (!AcceptsText(TextAfterTyping(event.key))) {
      SendNotify(L"scorerefused");
      return;
    }
  }
  CEditUI::DoEvent(event);
}

}  // namespace inspection
