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
  // The areas with their sub-folders; base/ holds what came from ui/ and
  // shell/.
  for (const char* area : {"ui", "shell", "video", "cash", "alarms", "recognition", "inspection", "appcenter", "base", "devconfig"}) {
    for (const std::string& folder : CodeFolders(source + "/" + area + "/")) input.sourceFolders.push_back(folder);
  }
  // The device list's pickers that moved into these areas, which this
  // check did not read in devices/ (their rows come from row layouts), and
  // two parts of split classes that look up controls of another window
  // (the receipt dialog, the user picker).
  input.skippedSources = {source + "/ui/pickers/user_sel_dlg.cpp", source + "/inspection/online_check/collection_dlg.cpp",
                          source + "/cash/overlay/cash_over_play_dlg_trades.cpp",
                          source + "/inspection/online_check/online_check_dlg_users.cpp"};
  const std::vector<std::string> findings = CheckLayoutsAndTexts(input);
  for (const std::string& finding : findings) ADD_FAILURE() << finding;
}

}  // namespace
