#pragma once
// The installer's language index (0 Chinese, 2 English), process-wide and
// set only by the language dialog, and the choice of a text by it.
#include <string>

extern int g_nInstallerLang;

inline const wchar_t* InstallerText(const wchar_t* chinese, const wchar_t* english) {
  return g_nInstallerLang == 2 ? english : chinese;
}

// "Quillmart" is shown under its Chinese name; every other product name as it is.
std::wstring ProductDisplayName(const std::wstring& productName);

// printf-style formatting of a wide text (at most 1024 characters).
std::wstring FormatInstallerText(const wchar_t* format, ...);

// Whether the client's language is English for this user: the user's choice
// (login.ini [Language] Type 2), else the machine's (the program folder's
// config/system.ini [Language] Type 2), else the system's locale. The
// launcher and the uninstaller speak it.
bool ClientLanguageIsEnglish();
// The setup language stored by an earlier setup (login.ini [Language]
// InstallType: 2 English, 1 Chinese), else the client's.
bool InstallLanguageIsEnglish(int storedInstallType);
