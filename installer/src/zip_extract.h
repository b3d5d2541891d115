#pragma once
// Extraction of a payload archive entry by entry. An entry is written only
// under the destination folder: names that are absolute, hold "..", "." or
// '\', or hold NUL are refused, and so are link entries and anything other
// than plain files and folders; files are created anew (never through an
// existing link) with at most rwxr-xr-x.
#include <functional>
#include <string>

// False when the archive cannot be opened or an entry failed; `failed` is
// called with the name of every entry that could not be extracted.
bool ExtractZipArchive(const std::string& destination, const std::string& archive,
                       const std::function<void(const std::string&)>& failed);
