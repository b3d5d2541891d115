// The real client under Xvfb against the simulator's demonstration world:
// a pushed human alarm's tip, its link clicked through the X server while
// the human-alarm page is not on screen (the live view, the app centre
// never opened; then the page opened before and left for the live view),
// opens the human-alarm page and the alarm's detail, whose title names the
// alarm's store and camera. Once on a large screen in English, once at 1280x800 in
// Chinese.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "realapp_harness.h"

namespace {

constexpr int kTipLinkWaitMs = 60000;
constexpr int kTipLinkHumanService = 14;
// The tip slides up from below the screen and rests this far above its
// bottom edge.
constexpr int kTipRestMargin = 2;
// A pixel of the link's text: blue, on the tip's white.
bool LinkInk(uint32_t pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return b >= 128 && r < 120 && g < 140;
}

struct TipLinkScreen {
  int width;
  int height;
  bool english;
};

class FrontdeskRealAppAlarmTipLink : public ::testing::Test {
 protected:
  // Pushed tips come to a sign-in of the user's own, through the dialog.
  void SignInThroughTheDialog(const TipLinkScreen& screen) {
    realapp::Session::Options options;
    options.signIn = false;
    options.width = screen.width;
    options.height = screen.height;
    options.english = screen.english;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kTipLinkWaitMs));
    ASSERT_TRUE(session_.DismissUpdateOffer());
    ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kTipLinkWaitMs));
    ASSERT_TRUE(session_.DismissAnnouncement());
    ASSERT_TRUE(session_.WaitForControl("BtnAppCenter"));
  }

  // The world's alarm `id` of store 2001 pushed as a human-alarm message,
  // once the client's push connection takes it.
  bool PushAlarm(int id, const std::string& camera) {
    Json::Value command(Json::objectValue);
    Json::Value& message = command["message"];
    message["type"] = 2;
    message["sub_type"] = 21;
    message["widget_id"] = 2;
    message["relation"]["id"] = id;
    message["relation"]["store_id"] = 2001;
    message["relation"]["alias"] = camera;
    message["relation"]["alarm_time"] = "2024-06-10 22:20:00";
    return realapp::WaitUntil([&] { return session_.sim().CommandAnswer("/push", command)["reached"].asInt() == 1; },
                              kTipLinkWaitMs);
  }

  std::optional<realapp::Control> ShownIn(const std::string& windowClass, const std::string& name) {
    for (const realapp::Control& control : session_.probe().Controls(windowClass)) {
      if (control.name == name && control.visible && !control.rect.Empty()) return control;
    }
    return std::nullopt;
  }

  // Where the tip's link text is drawn once the tip has slid to rest (its
  // window's bottom edge at its place above the screen's bottom) with the
  // link's text `linkText`: the middle of its link-coloured pixels. The
  // slide moves on the client's timer, so a link seen at one place twice
  // may still be on its way.
  std::optional<std::pair<int, int>> RestingLink(const std::string& linkText, int screenHeight) {
    std::optional<std::pair<int, int>> spot;
    const bool rested = realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> tip = session_.probe().Window("CHumanAlarmTipDlg");
          if (!tip || !tip->visible || tip->rect.bottom != screenHeight - kTipRestMargin) return false;
          const std::optional<realapp::Control> link = ShownIn("CHumanAlarmTipDlg", "LbMsgContentEnd");
          if (!link || link->text.find(linkText) == std::string::npos) return false;
          const realapp::Image area = session_.screen().Grab(link->rect);
          int left = area.width, right = -1, top = area.height, bottom = -1;
          for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
              if (!LinkInk(area.At(x, y))) continue;
              left = std::min(left, x), right = std::max(right, x);
              top = std::min(top, y), bottom = std::max(bottom, y);
            }
          }
          if (right < 0) return false;
          spot = std::make_pair(link->rect.left + (left + right) / 2, link->rect.top + (top + bottom) / 2);
          return true;
        },
        kTipLinkWaitMs);
    return rested ? spot : std::nullopt;
  }

  size_t AskedFor(int id) {
    size_t asked = 0;
    for (const Json::Value& entry : session_.sim().JournalFor(kTipLinkHumanService, "/Human/alarm_info"))
      asked += realapp::RequestValue(entry, "id") == std::to_string(id);
    return asked;
  }

  // Pushes the alarm, clicks its tip's link and sees the page and the
  // alarm's detail come up.
  void PushAndFollowTheLink(int id, const std::string& camera, const std::string& linkText, int screenHeight,
                           const std::string& shot) {
    ASSERT_TRUE(PushAlarm(id, camera)) << "the client's push connection";
    const std::optional<std::pair<int, int>> link = RestingLink(linkText, screenHeight);
    session_.SaveScreen(shot + "-tip");
    ASSERT_TRUE(link.has_value()) << "the alarm's tip with its link \"" << linkText << "\"";
    session_.screen().Click(link->first, link->second);
    ASSERT_TRUE(realapp::WaitUntil([&] { return AskedFor(id) == 1; }, kTipLinkWaitMs)) << "the alarm asked for";
    std::optional<realapp::Control> title;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          title = ShownIn("CHumanAlarmDetailDlg", "lbTitleName");
          return title && title->text.find("Harbour City Store 1 - " + camera) != std::string::npos;
        },
        kTipLinkWaitMs))
        << "the alarm's detail opens: " << (title ? title->text : std::string("none"));
    EXPECT_TRUE(ShownIn("CMainWnd", "FaceAlarmPage").has_value()) << "the human-alarm page is on screen";
    EXPECT_FALSE(ShownIn("CHumanAlarmTipDlg", "LbMsgContentEnd").has_value()) << "the tip hid";
    session_.SaveScreen(shot + "-detail");
  }

  void FollowLinksAwayFromThePage(const TipLinkScreen& screen) {
    ASSERT_NO_FATAL_FAILURE(SignInThroughTheDialog(screen));
    const std::string linkText = screen.english ? "View the alarm" : "查看告警";
    ASSERT_FALSE(ShownIn("CMainWnd", "FaceAlarmPage").has_value()) << "the live view, the app centre never opened";
    ASSERT_NO_FATAL_FAILURE(PushAndFollowTheLink(7001, "Entrance", linkText, screen.height, "never-opened"));

    ASSERT_TRUE(session_.ClickIn("CHumanAlarmDetailDlg", "BtnTitleClose"));
    ASSERT_TRUE(realapp::WaitUntil([&] { return !session_.probe().Window("CHumanAlarmDetailDlg"); }, kTipLinkWaitMs));
    ASSERT_TRUE(session_.Click("BtnRealVideo")) << "back to the live view";
    ASSERT_TRUE(realapp::WaitUntil([&] { return !ShownIn("CMainWnd", "FaceAlarmPage"); }, kTipLinkWaitMs));
    ASSERT_NO_FATAL_FAILURE(PushAndFollowTheLink(7003, "Aisles", linkText, screen.height, "opened-before"));
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppAlarmTipLink, ALinkClickedAwayFromTheHumanAlarmPageOpensThePageAndTheAlarm) {
  FollowLinksAwayFromThePage(TipLinkScreen{1920, 1080, true});
}

TEST_F(FrontdeskRealAppAlarmTipLink, ALinkClickedAwayFromTheHumanAlarmPageOpensItInChineseAt1280x800) {
  FollowLinksAwayFromThePage(TipLinkScreen{1280, 800, false});
}

}  // namespace
