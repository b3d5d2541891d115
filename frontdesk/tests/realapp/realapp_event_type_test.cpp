// The event-type dialog of the real client opens a folder whose check-item
// standards the service cannot give: the world's "Store check" event types
// name an inspection template the examine service does not know, so the
// details the folder asks for come back with an error; the folder opens all
// the same with the rows the event templates hold, and a leaf picked there
// becomes the event's type. The event saved with it is listed in the event
// centre at the time it was made, named by its check item.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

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

// Signed in with the demonstration's entrance playing in the first cell,
// the snapshot dialog of "Create event" open.
void OpenEventCreation(realapp::Session& session) {
  std::string error;
  ASSERT_TRUE(session.Start({}, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", kEventTypeSignInWaitMs)) << "signed in by hand-over";
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session, &problem)) << problem;
  ASSERT_TRUE(session.Click("BtnVideoCreateEvent"));
  ASSERT_TRUE(session.WaitForWindow("CSnapShotDlg", 30000)) << "the snapshot dialog in event mode";
}

// "Store check", "Shelves" and "Empty shelf" opened and picked in the
// event-type dialog, and the pick taken.
void PickEmptyShelf(realapp::Session& session) {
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

// The local time now, "YYYY-MM-DD hh:mm:ss" (as the service dates events).
std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

TEST(FrontdeskRealAppEventType, AFolderWhoseStandardsCannotBeHadOpensAndItsLeafIsPicked) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(OpenEventCreation(session));
  ASSERT_NO_FATAL_FAILURE(PickEmptyShelf(session));
}

TEST(FrontdeskRealAppEventType, AnEventSavedFromALiveCellIsListedInTheEventCentreAtItsTime) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(OpenEventCreation(session));
  ASSERT_NO_FATAL_FAILURE(PickEmptyShelf(session));
  const std::string before = LocalTimeNow();
  ASSERT_TRUE(session.Click("BtnSave"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const std::optional<realapp::Control> note = session.probe().FindText("Events creation success!");
        return note && note->visible;
      },
      30000))
      << "the event saved; " << session.SaveScreen("not-saved");
  const std::string after = LocalTimeNow();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickIn("CMessageBoxDlg", "OK_Center"); }, 10000));

  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnEventCenter"));
  ASSERT_TRUE(session.Click("BtnEventCenter"));
  std::optional<realapp::PortalTable> table;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return (table = realapp::LastPortalTable(session.sim(), "Event centre")).has_value(); }, 60000))
      << "the event centre drew its table; " << session.SaveScreen("event-centre");
  // The world has an event of the same store and kind earlier today: the
  // new one is told by its time, within the save's.
  std::vector<std::string> times;
  bool listed = false;
  for (const Json::Value& row : table->rows) {
    const std::string created = row[3].asString();
    times.push_back(created);
    listed = listed || (row[0].asString() == "Harbour City Store 1" && row[1].asString() == "Empty shelf" &&
                        row[2].asString() == "to handle" && created >= before && created <= after);
  }
  EXPECT_TRUE(listed) << "no row of the new event, created between " << before << " and " << after << ": "
                      << table->rows;
  EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << "newest first: " << table->rows;
  session.SaveScreen("event-centre");
}

}  // namespace
