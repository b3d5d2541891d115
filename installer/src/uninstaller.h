#pragma once
// The uninstaller (`uninst` in the program folder): it removes what the
// setup program left, and only that: the program folder (only the one the
// uninstall entry records, and only when it holds the install manifest
// setupmd5.ini), the .desktop entries, the URL handler's registration (its
// entry, its line in mimeapps.list, the "vexord" protocol keys), the start
// at login, and the uninstall entry and first-start values of the
// registry. The user's data folder (settings, logs, recordings and
// snapshots) is kept.
#include <string>

enum class UninstallResult {
  kRemoved,        // everything above is gone
  kNotInstalled,   // the folder is not the setup program's installation
  kClientRunning,  // the user runs the installed client: nothing was touched
  kIncomplete,     // some files of the program folder could not be removed
};

// `programFolder` ends with '/'.
UninstallResult UninstallProduct(const std::string& programFolder);

// The text that tells the user the result (by the installer's language).
std::wstring UninstallResultText(UninstallResult result);
