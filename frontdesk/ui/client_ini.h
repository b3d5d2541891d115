#pragma once
// The few INI keys the client reads and writes itself ([Start] FirstStart in
// login.ini; [MessageTipMode] QuitTipMode and IgnoreAdminTipMode and
// [PasswordLevel] PasswordLevel in the user's config.ini). Values are
// decimal text; the file keeps every line it does not own.
#include <string>

int ReadIniInt(const std::wstring& file, const char* section, const char* key, int defaultValue);
bool WriteIniInt(const std::wstring& file, const char* section, const char* key, int value);
