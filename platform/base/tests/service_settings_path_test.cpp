/*
 * Checks that VEXOR_SERVICE_INI can name the settings file and that config/service.ini in the
 * program folder is the one used without it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "vexor/base/folders.h"
#include "vexor/base/service_settings_path.h"

namespace {

TEST(ServiceSettingsPath, EnvironmentNamesTheFileElseTheProgramFolderHoldsIt) {
  ::setenv("VEXOR_SERVICE_INI", "/etc/vexor/other.ini", 1);
  EXPECT_EQ(vexbase::ServiceSettingsPath(), "/etc/vexor/other.ini");
  ::setenv("VEXOR_SERVICE_INI", "", 1);
  EXPECT_EQ(vexbase::ServiceSettingsPath(), vexbase::ProgramFolder() + "config/service.ini");
  ::unsetenv("VEXOR_SERVICE_INI");
  EXPECT_EQ(vexbase::ServiceSettingsPath(), vexbase::ProgramFolder() + "config/service.ini");
}

}  // namespace
