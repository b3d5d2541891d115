// A start of the real client by URL protocol that names an app-centre page:
// the client signs in with the token it carries and, once the stores are
// known, shows the app centre on that page (here the event centre, whose
// web application fills the page) instead of the live view.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr uint32_t kPageWhite = 0xFFFFFF;  // the event centre draws its list on white

int Brightest(const realapp::Image& image) {
  int brightest = 0;
  for (uint32_t pixel : image.pixels) {
    const int grey = (static_cast<int>((pixel >> 16) & 0xFF) + static_cast<int>((pixel >> 8) & 0xFF) +
                      static_cast<int>(pixel & 0xFF)) / 3;
    brightest = std::max(brightest, grey);
  }
  return brightest;
}

TEST(FrontdeskRealAppUrlStart, ThePageItNamesOpensInTheAppCentreOnceTheStoresAreKnown) {
  realapp::Session session;
  realapp::Session::Options options;
  options.urlFields = "&page:appcenter&subpage:event_center&param:0";
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd"));
  ASSERT_TRUE(session.WaitForControl("webAppDlg", 60000)) << "the event centre's page (" << session.SaveScreen("no-page")
                                                         << ")";
  ASSERT_TRUE(session.WaitForControl("BtnEventCenter"));
  const realapp::Rect page = session.probe().Find("webAppDlg")->rect;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const realapp::Image shown = session.screen().Grab(page);
        return shown.Share(kPageWhite) > 0.5 && shown.DistinctColours() > 3;
      },
      30000))
      << "the event centre's web page fills the page with its list: " << session.screen().Grab(page).Share(kPageWhite);
  session.SaveScreen("event-centre");
  // The page's button is drawn chosen: its text is white, the others' grey.
  const realapp::Control chosen = *session.probe().Find("BtnEventCenter");
  const std::optional<realapp::Control> other = session.probe().Find("BtnCashProtect");
  ASSERT_TRUE(other && other->visible);
  EXPECT_GT(Brightest(session.screen().Grab(chosen.rect)), Brightest(session.screen().Grab(other->rect)) + 20);
  // No sign-in by password happened: the token came with the start.
  EXPECT_TRUE(session.sim().JournalFor(13, "/access/login").empty());
}

}  // namespace
