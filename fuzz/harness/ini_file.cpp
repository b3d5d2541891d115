// INI settings files: loading a file of any bytes, reading and rewriting
// keys, and saving it again; the numbered sections an update manifest's
// claimed count is walked through, each one present and below the claim.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "corekit/ini_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteScratch("settings.ini", data, size);
  lIniFile ini(path);
  ini.readString("General", "Name", "");
  ini.readInteger("general", "count", 0);
  ini.readBool("Net", "Proxy", false);
  ini.findSection("net");
  const int claimed = ini.readInteger("Summary", "Count", -1);
  int previous = -1;
  for (const int n : ini.numberedSections("File", claimed)) {
    if (n <= previous || n >= claimed || !ini.findSection("File" + std::to_string(n))) std::abort();
    previous = n;
  }
  ini.writeString("General", "Name", "value\r\nnext");
  ini.writeInteger("New", "n", -1);
  ini.updateToFile();
  lIniFile again(path);
  again.readString("General", "Name", "");
  return 0;
}
