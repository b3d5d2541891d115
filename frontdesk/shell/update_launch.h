#pragma once
// The start of the update program once its files are downloaded. The
// program "updated" is started only when it is a regular file (no link) in
// the update folder, listed by the download's manifest (upgrademd5.ini:
// [Summary] Count, [File<n>] FileName and MD5), and its MD5 still matches
// the manifest's at launch; it is then made executable for its owner and
// started with the argument "-startupgrade#<program folder>" as an
// argument list, no shell, no elevation. Anything else fails the launch.
#include <apigate/account_records.h>
#include <vexor/base/package_install.h>
#include <vexor/win32/win_types.h>

#include <string>

// The failure step the update dialog shows when the program folder cannot
// be updated in place (an installation of the system's package manager, a
// folder the user may not write): the text says how it is updated, and the
// client keeps running.
inline constexpr WPARAM kUpdateNotInPlaceStep = 7;

// The data folder's "upd/".
std::string UpdateFolder();
// Whether the update program can replace the files of `programFolder`: the
// user may write the folder and the client program in it, and the package
// manager did not install it (root may write that one, but it is the
// package manager's to update).
bool UpdatesInPlace(const std::string& programFolder,
                    const std::string& packageInfoFolder = vexbase::kPackageInfoFolder);
// The offer of the newer version `info` names, for the client in
// `programFolder`: true when the update dialog is to offer it (the folder
// UpdatesInPlace). Otherwise nothing is downloaded and a notice says once
// that the version exists and that the system's package manager installs
// it: once per version for the automatic check (the version noticed is
// kept in login.ini [ProgramUpdate] PackageNotice), every time the user
// asks; false then.
bool OfferUpdateInPlace(const UpgradeInfo& info, const std::string& programFolder,
                        const std::string& packageInfoFolder = vexbase::kPackageInfoFolder);
// The text of `key` with its "%s" replaced by `value` (appended when it has
// none; never used as a format: a name from the download is shown as it is).
std::wstring UpdateTextWith(const char* key, const std::wstring& value);
// 0 when the program started; else why not (ENOENT not listed or missing,
// ELOOP a link, EINVAL not a regular file, EBADMSG the MD5 differs, or the
// start's own error number).
int StartUpdateProgram(const std::string& updateFolder, const std::string& programFolder);
// Starts it from UpdateFolder() for the program folder; on success posts
// WM_UI_EXIT_FOR_UPDATE to `notify`, else sends WM_UI_UPDATE_FAILED with
// step 6 to the update dialog (kUpdateNotInPlaceStep, without starting
// anything, when the folder is not UpdatesInPlace).
bool LaunchUpdateProgram(HWND notify);
