#pragma once
// Where the client keeps its files. Every folder text ends with '/'.
//   data folder  vexbase::DataFolder() (VEXOR_DATA_DIR in tests)
//   login.ini    data folder + "login.ini"
//   user folder  data folder + "Users/" + the signed-in account made a safe
//                path component + "/" (the users folder while none is)
//   config.ini   user folder + "config.ini"
#include <string>

// The program folder (where the running executable is).
std::wstring GetModulePath();
std::wstring GetDataFolderPath();
// Computed once and kept.
std::wstring GetLoginIniPath();
// Recomputed on every call from the login module's last login record.
std::wstring GetUserDataPath();
std::wstring GetUserConfigIniPath();
// The user folder of a given account (made safe), as the account list's
// removal uses it.
std::wstring UserFolderOf(const std::wstring& account);
