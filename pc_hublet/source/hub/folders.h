#pragma once
// Where hublet keeps its files, and the text conversions between the
// platform's wide strings and UTF-8 (which is also the 8-bit code page
// here). Every folder text ends with '/'.
#include <cstddef>
#include <string>
#include <vector>

inline constexpr size_t kFolderCapacity = 260;  // characters, terminating zero included

// The shared data folder into a buffer of kFolderCapacity wide characters;
// false (buffer untouched) when it is unknown or would not fit whole.
bool GetDataFolderW(wchar_t* out);
// The data folder as UTF-8; empty when GetDataFolderW fails.
std::string GetDataFolder();
// Fills an empty text with the data folder; a text that holds something
// stays as it is.
void GetDataFolderAnsi(std::string& text);
// The program's folder, with the trailing '/'.
std::string GetExeFolderW();
// The program's folder without the trailing '/'.
std::string GetExeFolder();
// Data folder + "Users/" + the signed-in account (made safe) + '/';
// data folder + "Users/" before a login. Creates the login module when
// absent.
std::string GetUserFolder();
std::string GetConfigIniPath();
bool IsDirectory(const char* path);

// True unless `path` lies inside `folder` (which ends with '/'): it starts
// with the folder, no component climbs out with "..", and its last
// component is a safe file name.
bool PathLeavesFolder(const std::string& path, const std::string& folder);
// A file path that came from outside, kept when it lies inside one of
// `allowed`; else its last component, made safe, in `fallback` (created).
// Folders without their trailing '/' get one.
std::string PlaceInsideFolders(const std::string& path, const std::vector<std::string>& allowed,
                               const std::string& fallback);

std::wstring Utf8ToCStringW(const char* utf8);
// Bounded conversions: the whole text with its zero when it fits, else the
// first size - 1 bytes and a zero (a character may be cut). Nothing happens
// with a null buffer or a size of 0.
void CStringWToUtf8(const std::wstring& text, char* out, size_t size);
void CStringWToAnsi(const std::wstring& text, char* out, size_t size);
void WcharToUtf8Bounded(const wchar_t* text, char* out, size_t size);
