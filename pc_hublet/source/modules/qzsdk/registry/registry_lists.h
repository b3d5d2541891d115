#pragma once
// Small helpers the player module's lists share: views of fixed text fields
// that never read past the field, the refusal of a key text that names
// nothing, and appends that keep a list within its bound.
#include <cstddef>
#include <string_view>

#include <vexor/base/text.h>

namespace qzsdk {

template <size_t N>
std::string_view FieldView(const char (&field)[N]) {
  return std::string_view(field, vexbase::FieldLength(field, N));
}

// A null or empty text is no key: lookups by it find nothing, so a record
// whose field is empty is never taken for the one asked about.
inline bool IsBlankKey(const char* text) { return text == nullptr || *text == '\0'; }

// Appends `item`; when the list already holds `bound` entries the oldest go
// first, so a list that the service or the GUI keeps feeding stays bounded.
template <class List, class Item>
void AppendBounded(List& list, Item&& item, size_t bound) {
  while (!list.empty() && list.size() >= bound) list.erase(list.begin());
  list.push_back(static_cast<Item&&>(item));
}

}  // namespace qzsdk
