// The Downloads page in the real client while the language is switched
// from English to Chinese in the settings dialog, as a user switches it: a
// task whose composition failed stays in the running list, and after the
// switch the list's view button names its count in Chinese and the row's
// state says the failure in Chinese, both drawn anew on the screen. Before,
// the view buttons kept "Downloading (1)" and the row "Watermark Synthesis
// Failed" in English until a task came or went.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_export_fixture.h"

namespace {

constexpr int64_t kLanguageSpanSeconds = 30;
constexpr int kLanguageSwitchWaitMs = 60000;

class FrontdeskRealAppDownloadLanguage : public FrontdeskRealAppExport {
 protected:
  // Waits until `name` reads `text`; false when it did not.
  bool Reading(const std::string& name, const std::string& text) {
    return realapp::WaitUntil([&] { return session_.probe().Text(name).value_or("") == text; },
                              kLanguageSwitchWaitMs);
  }
  std::string Read(const std::string& name) { return session_.probe().Text(name).value_or("?"); }
};

TEST_F(FrontdeskRealAppDownloadLanguage, AFailedTasksViewCountAndStateFollowASwitchToChinese) {
  int64_t from = 0, to = 0;
  ASSERT_NO_FATAL_FAILURE(DownloadASpanWhoseCompositionFails(kLanguageSpanSeconds, &from, &to));
  ASSERT_TRUE(session_.ClickIn("CMessageBoxDlg", "Cancel")) << "the box's cancel";
  ASSERT_TRUE(Reading("BtnDownLoading", "Downloading (1)")) << Read("BtnDownLoading");
  ASSERT_TRUE(Reading("LbSpeed", kExportFailedCompositionTitle)) << Read("LbSpeed");
  const std::optional<realapp::Control> view = session_.ShownControl("BtnDownLoading");
  const std::optional<realapp::Control> state = session_.ShownControl("LbSpeed");
  ASSERT_TRUE(view && state);
  const realapp::Image viewBefore = session_.screen().Grab(view->rect);
  const realapp::Image stateBefore = session_.screen().Grab(state->rect);

  std::string problem;
  ASSERT_TRUE(session_.SwitchLanguageInSettings("简体中文", kLanguageSwitchWaitMs, &problem)) << problem;

  EXPECT_TRUE(Reading("BtnDownLoading", "正在下载（1）"))
      << "the view reads " << Read("BtnDownLoading") << "; " << session_.SaveScreen("view-count-not-chinese");
  EXPECT_TRUE(Reading("LbSpeed", "水印合成失败"))
      << "the row reads " << Read("LbSpeed") << "; " << session_.SaveScreen("row-state-not-chinese");
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(view->rect).DiffersFrom(viewBefore) > 20; },
                                 kLanguageSwitchWaitMs))
      << "the view button drawn anew; " << session_.SaveScreen("view-not-drawn");
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(state->rect).DiffersFrom(stateBefore) > 20; },
                                 kLanguageSwitchWaitMs))
      << "the row's state drawn anew; " << session_.SaveScreen("state-not-drawn");
  session_.SaveScreen("downloads-in-chinese");
}

}  // namespace
