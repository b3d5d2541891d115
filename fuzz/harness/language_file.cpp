// Language files: "KEY=text" lines in any bytes, parsed directly and loaded
// through the language table from a file, then looked up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_file.h"
#include "language_file.h"
#include "vexor/langsel/language_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  langsel::ParseLanguageFile(content);

  const std::string path = fuzz::WriteScratch("texts.lang", data, size);
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string file = path.substr(folder.size() + 1);
  langsel::LanguageTable table;
  if (table.Load(folder, file.substr(0, file.size() - 5))) {
    table.Text("STRING_OK");
    table.WideText("STRING_CANCEL");
    table.SkippedLines();
  }
  return 0;
}
