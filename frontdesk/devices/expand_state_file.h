#pragma once
// Groupinfo.db, the per-user memory of which groups of the device lists are
// open: a 64-byte UTF-16LE header "Group Version 1.6" (NUL-padded), then one
// 42-byte record per group: the group id as UTF-16LE decimal text padded to
// 20 units, the expanded flag, a reserved 0. Little-endian, no alignment.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using ExpandMemory = std::map<std::wstring, uint8_t>;

// The file of the signed-in user.
std::wstring ExpandStateFilePath();
// Reads the whole records into `memory` (the first of two records of an id
// wins; a trailing partial record is left); a missing file reads nothing.
// A file whose header is short or foreign is deleted, `memory` untouched.
void ReadExpandStateFile(const std::wstring& path, ExpandMemory& memory);
// Rewrites the file whole with `records` in the given order (the user
// folder is made when missing); a failed folder skips the save, and a
// failed write (a full disk) keeps the previous file whole and is logged.
void WriteExpandStateFile(const std::wstring& path, const std::vector<std::pair<uint32_t, bool>>& records);
