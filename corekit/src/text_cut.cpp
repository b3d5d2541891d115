/*
 * Texts that fit come back unchanged; longer ones pass through a field with one extra byte for the
 * terminator.
 */
#include "text_cut.h"

#include "vexor/base/text.h"

namespace corekit {

std::string CutText(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::string field(maxBytes + 1, '\0');
  vexbase::CopyToField(text, field.data(), field.size());
  field.resize(vexbase::FieldLength(field.data(), field.size()));
  return field;
}

}  // namespace corekit
