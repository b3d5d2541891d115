#pragma once
// Whether the system's package manager installed a file. Its files are its
// own: the client and its helper programs never delete or replace them (it
// updates and removes them itself), whoever runs the program, root included.
#include "vexor/base/export.h"
#include <string>

namespace vexbase {

// The package manager's lists of installed files, one per package.
inline constexpr char kPackageInfoFolder[] = "/var/lib/dpkg/info/";
// The package that ships the client.
inline constexpr char kClientPackageName[] = "vexor";

// True when the file list of the client's package ("vexor.list", or
// "vexor:<arch>.list") in `infoFolder` names `path` (an absolute path; a
// trailing '/' is ignored).
VEXBASE_API bool InstalledByPackageManager(const std::string& path,
                                           const std::string& infoFolder = kPackageInfoFolder);

}  // namespace vexbase
