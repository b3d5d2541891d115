// The layouts and language files of the client agree with its code.
#include <gtest/gtest.h>

#include "testkit/layout_check.h"
#include "testkit/fake_fixture.h"

namespace {

using FrontdeskLayoutTest = FrontdeskUiTest;

TEST_F(FrontdeskLayoutTest, EveryLookedUpControlAndEveryKeyExists) {
  const std::string source = FRONTDESK_SOURCE_DIR;
  LayoutCheckInput input;
  input.resourceFolder = source + "/ResCfg/";
  input.languageFolder = source + "/I18N/";
  input.sourceFolders = {source + "/ui/", source + "/shell/"};
  input.sourceFolders.push_back(source + "/video/");
  input.sourceFolders.push_back(source + "/cash/");
  input.sourceFolders.push_back(source + "/alarms/");
  input.sourceFolders.push_back(source + "/recognition/");
  input.sourceFolders.push_back(source + "/inspection/");
  input.sourceFolders.push_back(source + "/appcenter/");
  const std::vector<std::string> findings = CheckLayoutsAndTexts(input);
  for (const std::string& finding : findings) ADD_FAILURE() << finding;
}

}  // namespace
