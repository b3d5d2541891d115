#pragma once
// Finds files and folders whose names differ only in ASCII case, as the
// language folders and files named by a Windows-born program may.
#include <string>

namespace langsel {

// The path of the language file `name` + ".lang" in `folder`, matching the
// folder's last component and the file name case-insensitively where the
// exact spelling is absent; empty when there is none.
std::string FindLanguageFile(const std::string& folder, const std::string& name);

}  // namespace langsel
