/*
 * Checks that a path counts as installed only when the file list of the client's own package names
 * it.
 */
#include <gtest/gtest.h>

#include "vexor/base/package_install.h"
#include "vexor/testsupport/temp_dir.h"

TEST(PackageInstall, OnlyTheClientPackagesOwnFileListNamesItsFiles) {
  struct Case {
    const char* list;
    const char* path;
    bool installed;
  };
  // A whole line has to match: /opt/vexor/patch is merely the start of one. A slash at the end of
  // the path does not matter, and the list's name may carry an architecture.
  const Case cases[] = {
      {"vexor.list", "/opt/vexor/patchrun", true},
      {"vexor:amd64.list", "/opt/vexor/patchrun", true},
      {"vexor.list", "/opt/vexor/", true},
      {"vexor.list", "/opt/vexor/patch", false},
      {"vexor-extra.list", "/opt/vexor/patchrun", false},
      {"vexor.md5sums", "/opt/vexor/patchrun", false},
      {"vexor.list", "/home/u/.local/opt/vexor/patchrun", false},
      {"vexor.list", "opt/vexor/patchrun", false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that a list from an earlier one cannot answer.
    vextest::TempDir info;
    vextest::WriteFile(info.File(c.list), "/.\n/opt\n/opt/vexor\n/opt/vexor/patchrun\n/opt/vexor/vexor\n");
    EXPECT_EQ(vexbase::InstalledByPackageManager(c.path, info.path()), c.installed) << c.list << " " << c.path;
  }
  EXPECT_FALSE(vexbase::InstalledByPackageManager("/opt/vexor/patchrun", "/nonexistent/info/"));
}
