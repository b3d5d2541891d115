// The real client under Xvfb against the simulator's demonstration world:
// the update announcement that follows a sign-in through the login dialog.
// A bulletin's description is broken into lines across the box and the
// box scrolls exactly as far as the text goes: a short one shows without a
// scroll bar, the end of a long one is reached by the wheel. On a 1280x800
// screen, in English and in Chinese.
#include <gtest/gtest.h>

#include <json/json.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace {

constexpr int kAnnouncementWaitMs = 60000;
constexpr int kAnnouncementService = 16;
constexpr char kBulletinPath[] = "/common/log/bulletin/popup";
// The box's own background, where no text and no scroll bar is drawn.
constexpr uint32_t kBoxWhite = 0xFFFFFF;
// Text is darker than this; the box and the scroll bar's track are not.
constexpr int kInkLuma = 160;
// The scroll bar's width and what one line of the description takes at
// most.
constexpr int kScrollBarWidth = 12;
constexpr int kLineHeightAtMost = 30;

// A description of 30 sentences, each wider than the box, in one text the
// bulletin record holds whole.
std::string LongDescription() {
  std::string text;
  for (int line = 1; line <= 30; ++line) {
    text += "Sentence " + std::to_string(line) +
            " of the notice: the service is maintained from 02:00 to 03:00, stores keep recording. ";
  }
  return text + "The end.";
}

struct AnnouncementCase {
  const char* name;
  bool english;
  bool longText;
};

class FrontdeskRealAppAnnouncement : public ::testing::TestWithParam<AnnouncementCase> {
 protected:
  void SetUp() override {
    realapp::Session::Options options;
    options.signIn = false;
    options.width = 1280;
    options.height = 800;
    options.english = GetParam().english;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", kAnnouncementWaitMs));
    ASSERT_TRUE(session_.DismissUpdateOffer());
  }

  // The service answers with one bulletin of that description.
  bool AnswerOneBulletin(const std::string& description) {
    Json::Value fault(Json::objectValue);
    fault["service"] = kAnnouncementService;
    fault["method"] = "GET";
    fault["path"] = kBulletinPath;
    fault["kind"] = "service-code";
    fault["code"] = 0;
    fault["msg"] = "success";
    Json::Value bulletin(Json::objectValue);
    bulletin["bulletin_id"] = "301";
    bulletin["title"] = "Maintenance";
    bulletin["description"] = description;
    bulletin["create_time"] = "2026-12-20 10:00:00";
    fault["data"]["items"].append(bulletin);
    return session_.sim().Command("/fault", fault);
  }

  // Signs in through the dialog and waits for the announcement, drawn.
  void SignInAndWaitForTheAnnouncement(realapp::Control* box, realapp::Control* text) {
    ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
    ASSERT_TRUE(session_.WaitForWindow("UpdatePopupDlg", kAnnouncementWaitMs)) << session_.SaveScreen("none");
    std::optional<realapp::Control> shownBox;
    std::optional<realapp::Control> shownText;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          shownBox = session_.probe().Find("lyContain");
          shownText = session_.probe().Find("lbDesc");
          return shownBox && shownText && shownBox->visible && !shownBox->rect.Empty() &&
                 !session_.probe().Text("lbDesc").value_or("").empty() &&
                 session_.screen().TopWindowAt(shownBox->rect.CentreX(), shownBox->rect.CentreY()) ==
                     shownBox->window &&
                 session_.screen().Grab(shownBox->rect).RowsOfInk(kInkLuma).first >= 0;
        },
        kAnnouncementWaitMs))
        << session_.SaveScreen("announcement-not-drawn");
    *box = *shownBox;
    *text = *shownText;
  }

  // The strip at the box's right edge, where its scroll bar is drawn.
  realapp::Image RightEdge(const realapp::Control& box) {
    return session_.screen().Grab(
        realapp::Rect{box.rect.right - kScrollBarWidth, box.rect.top, box.rect.right, box.rect.bottom});
  }

  realapp::Session session_;
};

TEST_P(FrontdeskRealAppAnnouncement, TheDescriptionIsBrokenIntoLinesAndTheBoxScrollsAsFarAsItGoes) {
  if (GetParam().longText) {
    ASSERT_TRUE(AnswerOneBulletin(LongDescription()));
  }
  realapp::Control box;
  realapp::Control text;
  ASSERT_NO_FATAL_FAILURE(SignInAndWaitForTheAnnouncement(&box, &text));
  session_.SaveScreen("announcement");
  if (!GetParam().longText) {
    // The world's bulletins, a line each: no scroll bar beside them.
    EXPECT_LE(text.rect.Height(), box.rect.Height()) << session_.SaveScreen("taller-than-its-text");
    EXPECT_GT(RightEdge(box).Share(kBoxWhite, 8), 0.97) << "a scroll bar beside one line; "
                                                         << session_.SaveScreen("scroll-bar");
    return;
  }
  // Broken into lines: ink in the first lines of the box, down to its
  // bottom.
  const realapp::Image shown = session_.screen().Grab(box.rect);
  const auto [firstInk, lastInk] = shown.RowsOfInk(kInkLuma);
  EXPECT_GT(lastInk - firstInk, box.rect.Height() / 2) << "one line only; " << session_.SaveScreen("one-line");
  // The wheel down to the end: the text's last line stands at the bottom
  // of the box, drawn.
  session_.screen().Move(box.rect.CentreX(), box.rect.CentreY());
  std::optional<realapp::Control> scrolled;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        for (int turn = 0; turn < 5; ++turn) session_.screen().Click(box.rect.CentreX(), box.rect.CentreY(), 5);
        scrolled = session_.probe().Find("lbDesc");
        return scrolled && scrolled->rect.bottom <= box.rect.bottom;
      },
      kAnnouncementWaitMs))
      << "the text's end is not reached; " << session_.SaveScreen("end-not-reached");
  EXPECT_GT(scrolled->rect.bottom, box.rect.bottom - kLineHeightAtMost) << "the box scrolls past the text's end";
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const auto ink = session_.screen().Grab(box.rect).RowsOfInk(kInkLuma);
        return ink.second >= 0 && box.rect.top + ink.second > scrolled->rect.bottom - kLineHeightAtMost;
      },
      kAnnouncementWaitMs))
      << "no text at the end of the box; " << session_.SaveScreen("end-blank");
  session_.SaveScreen("announcement-end");
}

INSTANTIATE_TEST_SUITE_P(Bulletins, FrontdeskRealAppAnnouncement,
                         ::testing::Values(AnnouncementCase{"ShortEnglish", true, false},
                                           AnnouncementCase{"LongEnglish", true, true},
                                           AnnouncementCase{"LongChinese", false, true}),
                         [](const ::testing::TestParamInfo<AnnouncementCase>& info) { return info.param.name; });

}  // namespace
