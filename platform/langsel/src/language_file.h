#pragma once
// Parser of the language file format (see README): one "KEY=text" per line.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vexor/langsel/language_table.h"

namespace langsel {

using TextMap = std::unordered_map<std::string, std::string>;

struct ParsedFile {
  TextMap texts;
  std::vector<SkippedLine> skipped;
};

ParsedFile ParseLanguageFile(std::string_view content);

}  // namespace langsel
