#include "ui/html_escape.h"

namespace {

// Whether the text at `at` (a '<') spells the tag that ends raw text.
bool EndsRawAt(const std::wstring& text, size_t at) {
  const size_t close = text.find(L'>', at + 1);
  if (close == std::wstring::npos) return false;
  std::wstring inner = text.substr(at + 1, close - at - 1);
  const size_t first = inner.find_first_not_of(L' ');
  const size_t last = inner.find_last_not_of(L' ');
  if (first == std::wstring::npos) return false;
  return inner.substr(first, last - first + 1) == L"/r";
}

}  // namespace

std::wstring EscapeHtmlText(const std::wstring& text) {
  // Inside <r>...</r> no tag applies but the one that ends it; where the
  // text itself spells that tag, raw mode is left around it, and outside
  // raw mode that spelling is no tag, so it shows as written.
  std::wstring out = L"<r>";
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == L'<' && EndsRawAt(text, i)) {
      const size_t close = text.find(L'>', i + 1);
      out += L"</r>";
      out.append(text, i, close - i + 1);
      out += L"<r>";
      i = close + 1;
      continue;
    }
    out += text[i++];
  }
  out += L"</r>";
  return out;
}
