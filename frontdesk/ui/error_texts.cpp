/*
 * Turns numeric codes into language keys and looks up their text: result codes through a binary
 * search in an included table, failure types through a switch.
 */
#include "ui/error_texts.h"

#include <algorithm>
#include <iterator>

#include "ui/lang_text.h"

namespace {

struct ErrorCodeKeyEntry {
  int code;
  const char* key;
};

// The entries must stay in ascending order of code, since ErrorCodeKey searches them by halves; a
// misplaced one may not be found.
constexpr ErrorCodeKeyEntry kErrorCodeKeys[] = {
#include "ui/error_code_table.inc"
};

constexpr const char* kUnknownErrorKey = "STRING_ERR_UNKNOWN";

}  // namespace

const char* ErrorCodeKey(int code) {
  const auto* found = std::lower_bound(std::begin(kErrorCodeKeys), std::end(kErrorCodeKeys), code,
                                       [](const ErrorCodeKeyEntry& entry, int wanted) { return entry.code < wanted; });
  // lower_bound stops at the first code not below the wanted one, which may be a larger code or
  // the end.
  if (found == std::end(kErrorCodeKeys) || found->code != code) return kUnknownErrorKey;
  return found->key;
}

std::wstring GetErrorCodeText(int code) { return LangText(ErrorCodeKey(code)); }

std::wstring GetNetErrorText(int type) {
  // The key numbers do not follow the types: 4 and 5 are crossed, and from 7 on the key is one
  // lower. Type 6 has no text.
  switch (type) {
    case 1: return LangText("STRING_NET_DESC_GNP_1");
    case 2: return LangText("STRING_NET_DESC_GNP_2");
    case 3: return LangText("STRING_NET_DESC_GNP_3");
    case 4: return LangText("STRING_NET_DESC_GNP_5");
    case 5: return LangText("STRING_NET_DESC_GNP_4");
    case 7: return LangText("STRING_NET_DESC_GNP_6");
    case 8: return LangText("STRING_NET_DESC_GNP_7");
    case 9: return LangText("STRING_NET_DESC_GNP_8");
    case 10: return LangText("STRING_NET_DESC_GNP_9");
    default: return std::wstring();
  }
}
