/*
 * Judges by the first non-empty of three variables, in their usual precedence; whatever is neither
 * C, POSIX nor "zh" counts, even "fr_FR".
 */
#include "vexor/base/locale_language.h"

#include <cstdlib>
#include <string>

namespace vexbase {

bool SystemLocaleIsEnglish() {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return false;
  return locale.rfind("zh", 0) != 0;
}

}  // namespace vexbase
