// The layouts and language files of the client agree with its code.
#include <gtest/gtest.h>

#include "testkit/layout_check.h"
#include "testkit/fake_fixture.h"

#include <vexor/testsupport/temp_dir.h>

#include <algorithm>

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

// The findings on one layout of its own that name `what`.
std::vector<std::string> FindingsOn(const std::string& xml, const std::string& what) {
  vextest::TempDir folder;
  vextest::WriteFile(folder.File("DLG_ONE.xml"), xml);
  LayoutCheckInput input;
  input.resourceFolder = folder.path();
  input.languageFolder = std::string(FRONTDESK_SOURCE_DIR) + "/I18N/";
  std::vector<std::string> findings = CheckLayoutsAndTexts(input);
  findings.erase(std::remove_if(findings.begin(), findings.end(),
                                [&](const std::string& f) { return f.find(what) == std::string::npos; }),
                 findings.end());
  return findings;
}

TEST_F(FrontdeskLayoutTest, APictureOnlyButtonNeedsATooltip) {
  struct Case {
    const char* element;
    bool finding;
  };
  const Case cases[] = {
      {"<Button name=\"B\" normalimage=\"BTN_SEARCH.png\"/>", true},
      {"<Option name=\"B\" bkimage=\"BTN_STATE_ON.png\" text=\"\"/>", true},
      {"<Button name=\"B\" normalimage=\"BTN_SEARCH.png\" tooltip=\"STRING_SEARCH\"/>", false},
      {"<Button name=\"B\" normalimage=\"BTN_SEARCH.png\" text=\"STRING_SEARCH\"/>", false},
      {"<Button name=\"REVideoShowPic\" bkimage=\"VideoShowOkPic.png\"/>", false},
      {"<Button name=\"B\" text=\"&#x00D7;\"/>", true},
  };
  for (const Case& c : cases) {
    const std::string xml = std::string("<Window><HorizontalLayout>") + c.element + "</HorizontalLayout></Window>";
    EXPECT_EQ(FindingsOn(xml, "no tooltip").size(), c.finding ? 1u : 0u) << c.element;
  }
}

TEST_F(FrontdeskLayoutTest, ADialogTitleBarIsTheDialogsBlue) {
  struct Case {
    const char* colour;
    bool finding;
  };
  const Case cases[] = {{"#FFFF860D", true}, {"#FF2B3038", true}, {"#FF2D6CDF", false}, {"#FFEBECF1", false}};
  for (const Case& c : cases) {
    const std::string xml = std::string("<Window size=\"400,300\" caption=\"0,0,0,36\"><VerticalLayout>") +
                            "<HorizontalLayout height=\"36\" bkcolor=\"" + c.colour + "\"/></VerticalLayout></Window>";
    EXPECT_EQ(FindingsOn(xml, "title bar").size(), c.finding ? 1u : 0u) << c.colour;
  }
}

}  // namespace
