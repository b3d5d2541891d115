/*
 * Reads or writes one integer key per call through a new lIniFile, so no state is kept here
 * between calls.
 */
#include "ui/client_ini.h"

#include <corekit/ini_file.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

int ReadIniInt(const std::wstring& file, const char* section, const char* key, int defaultValue) {
  lIniFile ini(vexbase::WideToUtf8(file));
  return ini.readInteger(section, key, defaultValue);
}

bool WriteIniInt(const std::wstring& file, const char* section, const char* key, int value) {
  const std::string path = vexbase::WideToUtf8(file);
  const size_t slash = path.find_last_of('/');
  // The cut keeps the slash: "/a/login.ini" gives "/a/". A bare file name has no folder to make.
  if (slash != std::string::npos) vexbase::EnsureFolder(path.substr(0, slash + 1));
  lIniFile ini(path);
  ini.writeString(section, key, std::to_string(value));
  return ini.updateToFile();
}
