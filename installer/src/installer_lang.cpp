/*
 * Settles the language to use from stored choices, where 0 passes the question to the next source,
 * and formats the installer's texts.
 */
#include "installer_lang.h"

#include <corekit/ini_file.h>
#include <vexor/base/folders.h>
#include <vexor/base/locale_language.h>

#include <cstdarg>
#include <cwchar>

int g_nInstallerLang = 0;

std::wstring ProductDisplayName(const std::wstring& productName) {
  return productName == L"Quillmart" ? std::wstring(L"枫市通") : productName;
}

std::wstring FormatInstallerText(const wchar_t* format, ...) {
  wchar_t text[1024];
  va_list args;
  va_start(args, format);
  // Text that does not fit the buffer comes back empty, not cut short.
  const int written = std::vswprintf(text, 1024, format, args);
  va_end(args);
  return written < 0 ? std::wstring() : std::wstring(text);
}

bool ClientLanguageIsEnglish() {
  int chosen = lIniFile(vexbase::DataFolder() + "login.ini").readInteger("Language", "Type", 0);
  // Only 0 falls through: a 1 in login.ini means Chinese even on an English system.
  if (chosen == 0) chosen = lIniFile(vexbase::ProgramFolder() + "config/system.ini").readInteger("Language", "Type", 0);
  return chosen == 2 || (chosen != 1 && vexbase::SystemLocaleIsEnglish());
}

bool InstallLanguageIsEnglish(int storedInstallType) {
  return storedInstallType == 2 || (storedInstallType == 0 && ClientLanguageIsEnglish());
}
