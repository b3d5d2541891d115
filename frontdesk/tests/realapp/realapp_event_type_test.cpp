// The event-type dialog of the real client opens a folder whose check-item
// standards the service cannot give: the world's "Store check" event types
// name an inspection template the examine service does not know, so the
// details the folder asks for come back with an error; the folder opens all
// the same with the rows the event templates hold, and a leaf picked there
// becomes the event's type.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"
#include "realapp_tree.h"

namespace {

constexpr int kEventTypeSignInWaitMs = 60000;
constexpr int kEventTypeExamineService = 4;
constexpr char kEventTypeDetailsPath[] = "/business/examine/template";

// A row's name as the dialog's tree writes it (its names are HTML-lite).
std::string EventTypeRow(const std::string& name) { return "<r>" + name + "</r>"; }

bool EventTypeRowShows(realapp::Session& session, const std::string& name) {
  const std::optional<realapp::Control> row = session.probe().FindText(EventTypeRow(name));
  return row && row->visible && !row->rect.Empty();
}

TEST(FrontdeskRealAppEventType, AFolderWhoseStandardsCannotBeHadOpensAndItsLeafIsPicked) {
  realapp::Session session;
  std::string error;
  ASSERT_TRUE(session.Start({}, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kEventTypeSignInWaitMs)) << "signed in by hand-over";
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session, &problem)) << problem;
  ASSERT_TRUE(session.Click("BtnVideoCreateEvent"));
  ASSERT_TRUE(session.WaitForWindow("CSnapShotDlg", 30000)) << "the snapshot dialog in event mode";
  // The dialog may not be mapped yet when the probe first shows it; the
  // button disables itself once clicked.
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.Click("BtnEventChoose"); }, 10000));
  ASSERT_TRUE(session.WaitForWindow("CTempleSelDlg", 30000)) << "the event-type dialog";
  ASSERT_TRUE(realapp::WaitUntil([&] { return EventTypeRowShows(session, "Store check"); }, 10000));
  EXPECT_FALSE(EventTypeRowShows(session, "Shelves")) << "the folder starts closed";

  const size_t asked = session.sim().JournalFor(kEventTypeExamineService, kEventTypeDetailsPath).size();
  ASSERT_TRUE(session.ClickText(EventTypeRow("Store check")));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session.sim().JournalFor(kEventTypeExamineService, kEventTypeDetailsPath).size() > asked; }, 10000))
      << "the folder asks for its template's details";
  EXPECT_TRUE(realapp::WaitUntil([&] { return EventTypeRowShows(session, "Shelves"); }, 10000))
      << "the folder opens; " << session.SaveScreen("store-check-closed");
  session.SaveScreen("store-check-open");

  ASSERT_TRUE(session.ClickText(EventTypeRow("Shelves")));
  ASSERT_TRUE(realapp::WaitUntil([&] { return EventTypeRowShows(session, "Empty shelf"); }, 10000))
      << "the category opens; " << session.SaveScreen("shelves-closed");
  ASSERT_TRUE(session.ClickText(EventTypeRow("Empty shelf")));
  ASSERT_TRUE(session.Click("BtnOk"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session.probe().Text("LbEventChoose").value_or("") == "Store check - Shelves - Empty shelf"; },
      10000))
      << "the picked leaf is the event's type; " << session.SaveScreen("type-not-taken");
  session.SaveScreen("type-taken");
}

}  // namespace
