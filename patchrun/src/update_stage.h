#pragma once
// What an update may install, taken out of the update folder before
// anything of the installation changes. The update folder must be a real
// folder of this user that nobody else may write; every file its manifest
// "upgrademd5.ini" lists and the download left there ([File<n>] FileName,
// a relative path of safe components) is copied into a private staging
// folder and kept only when the copy has exactly the manifest's MD5; the
// listed ZIP packages are unpacked from their checked copies, entry names
// checked. Files the manifest does not list are never installed. A listed
// file that is absent is left out only when the installed file of that name
// has the manifest's MD5 already (the download passes current files over);
// otherwise it refuses the update.
#include <string>

// Why the staging refused the update (empty: it did not).
struct UpdateStage {
  std::string folder;  // the staging tree, ending with '/'; empty when refused
  std::wstring refusal;
  int listed = -1;     // the manifest's count
};

// Stages the update of `updateFolder` (no trailing '/') in a private folder
// made under `workParent`, for the installation in `installFolder` (ending
// with '/'; empty: none, every listed file must be present). Logs what it
// does with WriteUpdateLog.
UpdateStage StageVerifiedUpdate(const std::string& updateFolder, const std::string& workParent,
                                const std::string& installFolder);
// Unpacks the ZIP `package` into `folder`; false (logged) when it cannot be
// opened or an entry failed, and nothing of it is left in `folder` then.
bool UnpackUpdatePackage(const std::string& package, const std::string& folder);
// The MD5 of a file as 32 lower-case hex digits; empty when unreadable.
std::string PatchrunFileMd5(const std::string& path);
