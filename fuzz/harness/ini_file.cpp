// INI settings files: loading a file of any bytes, reading and rewriting
// keys, and saving it again.
#include <cstddef>
#include <cstdint>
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
  ini.writeString("General", "Name", "value\r\nnext");
  ini.writeInteger("New", "n", -1);
  ini.updateToFile();
  lIniFile again(path);
  again.readString("General", "Name", "");
  return 0;
}
