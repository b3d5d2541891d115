// A live cell of the real client whose restarts fail waits cleanly: with
// the camera's stream server gone and the service refusing play tokens,
// each restart the user asks for (a double click on the camera) asks for a
// token again and ends in the cell's waiting notice, with no stream-load
// text left over it and no notice box.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kRestartSignInWaitMs = 60000;
constexpr int kRestartTokenService = 14;
constexpr char kRestartTokenPath[] = "/play/play_token";
constexpr int64_t kRestartCamera = 50001;  // "Entrance" of the world's first store
constexpr char kLoadText[] = "The video stream load";
constexpr char kWaitingNotice[] = "Equipment [Entrance] is waiting for the service";

class FrontdeskRealAppFailedRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kRestartSignInWaitMs)) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("VideoWnd0")) << "the live grid";
  }
  size_t RefusedTokens() {
    size_t count = 0;
    for (const Json::Value& entry : session_.sim().JournalFor(kRestartTokenService, kRestartTokenPath))
      count += entry["status"].asInt() == 500;
    return count;
  }
  // The cell's load text, when it shows one.
  bool LoadTextShows() {
    const std::optional<realapp::Control> text = session_.probe().FindText(kLoadText);
    return text && text->visible && !text->rect.Empty();
  }
  // Whether `notice` (the waiting notice unless another is named) shows.
  bool WaitingNoticeShows(const std::string& notice = kWaitingNotice) {
    const std::optional<realapp::Control> shown = session_.probe().FindText(notice);
    return shown && shown->visible && !shown->rect.Empty();
  }
  // Whether `camera`'s waiting notice shows inside cell `cell`.
  bool WaitingNoticeIn(int cell, const std::string& camera) {
    const std::optional<realapp::Control> shown =
        session_.probe().FindText("Equipment [" + camera + "] is waiting for the service");
    const std::optional<realapp::Control> area = session_.probe().Find("VideoWnd" + std::to_string(cell));
    if (!shown || !shown->visible || shown->rect.Empty() || !area) return false;
    const int x = shown->rect.CentreX(), y = shown->rect.CentreY();
    return x >= area->rect.left && x < area->rect.right && y >= area->rect.top && y < area->rect.bottom;
  }
  void RefuseTokens() {
    Json::Value refuse(Json::objectValue);
    refuse["service"] = kRestartTokenService;
    refuse["method"] = "GET";
    refuse["path"] = kRestartTokenPath;
    refuse["status"] = 500;
    refuse["body"] = "internal error";
    ASSERT_TRUE(session_.sim().Command("/script", refuse));
  }
  size_t ShownNotices() {
    size_t shown = 0;
    for (const realapp::Control& window : session_.probe().Windows())
      shown += window.className == "CMessageBoxDlg" && window.visible;
    return shown;
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppFailedRestart, EachFailedRestartLeavesTheCellWaitingWithoutLoadTextOrANoticeBox) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;

  ASSERT_NO_FATAL_FAILURE(RefuseTokens());
  Json::Value server(Json::objectValue);
  server["server"] = session_.sim().StreamServerOf(kRestartCamera);
  ASSERT_TRUE(session_.sim().Command("/stream/stop", server));
  ASSERT_TRUE(realapp::WaitUntil([&] { return RefusedTokens() > 0; }, 90000)) << "the cell's own restart asks";
  ASSERT_TRUE(realapp::WaitUntil([&] { return WaitingNoticeShows(); }, 15000)) << session_.SaveScreen("no-waiting-notice");

  // Each time the user restarts the camera while it waits.
  for (int restart = 1; restart <= 3; ++restart) {
    SCOPED_TRACE(restart);
    const size_t refused = RefusedTokens();
    ASSERT_TRUE(session_.Click("VideoWnd0"));
    ASSERT_TRUE(session_.DoubleClickText("Entrance[")) << "the user restarts the camera";
    ASSERT_TRUE(realapp::WaitUntil([&] { return RefusedTokens() > refused; }, 20000)) << "the restart asks";
    EXPECT_TRUE(realapp::WaitUntil([&] { return WaitingNoticeShows(); }, 15000))
        << "the cell says it waits; " << session_.SaveScreen("not-waiting-" + std::to_string(restart));
    EXPECT_TRUE(realapp::WaitUntil([&] { return !LoadTextShows(); }, 5000))
        << "the waiting cell shows no load text; " << session_.SaveScreen("load-text-stays-" + std::to_string(restart));
    // The load text does not come back while the cell waits.
    EXPECT_FALSE(realapp::WaitUntil([&] { return LoadTextShows(); }, 3000))
        << session_.SaveScreen("load-text-back-" + std::to_string(restart));
    EXPECT_EQ(ShownNotices(), 0u) << "no notice box; " << session_.SaveScreen("notices-" + std::to_string(restart));
  }
  session_.SaveScreen("after-failed-restarts");
}

// A camera asked for while the service gives no play token waits under its
// own name: in a cell that showed another camera before, and in one that
// never played.
TEST_F(FrontdeskRealAppFailedRestart, ACameraAskedForWhileTheServiceGivesNoTokenWaitsUnderItsOwnName) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;
  ASSERT_TRUE(session_.Click("BtnStopAll"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return WaitingNoticeShows("Equipment [Entrance] has closed"); }, 15000))
      << "the cell turned off; " << session_.SaveScreen("still-playing");
  ASSERT_NO_FATAL_FAILURE(RefuseTokens());

  ASSERT_TRUE(session_.Click("VideoWnd0"));
  ASSERT_TRUE(session_.DoubleClickText("Tills[")) << "the user asks for another camera in the cell";
  EXPECT_TRUE(realapp::WaitUntil([&] { return WaitingNoticeIn(0, "Tills"); }, 30000))
      << session_.SaveScreen("first-cell-not-named");
  ASSERT_TRUE(session_.Click("VideoWnd1"));
  ASSERT_TRUE(session_.DoubleClickText("Front door[")) << "and for a camera in a cell that never played";
  EXPECT_TRUE(realapp::WaitUntil([&] { return WaitingNoticeIn(1, "Front door"); }, 30000))
      << session_.SaveScreen("second-cell-not-named");
  EXPECT_FALSE(WaitingNoticeShows("Equipment [] is waiting for the service"));
  EXPECT_FALSE(WaitingNoticeShows());
  session_.SaveScreen("waiting-under-their-names");
}

}  // namespace
