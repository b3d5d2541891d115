// The real client's app centre shows a web application inside its window:
// the client starts the event host (bin/evhost, WebKitGTK) in its page's
// control, the host opens the simulator's portal page, and the page is read
// back from the X screen inside that control; a press and a key there reach
// the page (its script reports them to the simulator).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "sim_start.h"

namespace {

constexpr uint32_t kWebAppPageWhite = 0xFFFFFF;
constexpr uint32_t kWebAppPageGreen = 0x22AA44;
constexpr int kWebsiteServiceIndex = 9;

// The pages' colours, give or take the scaler's rounding.
constexpr int kWebAppColourTolerance = 8;

// How long the page and the client get to show a change: generous, as a
// loaded machine draws, lays out and reports a page slowly.
constexpr int kPageShowsMs = 60000;
// How long one press gets to reach the page before it is given again.
constexpr int kPressReachesMs = 20000;

std::string WebsiteBase(const Json::Value& ready) {
  for (const Json::Value& service : ready["services"]) {
    if (service["index"].asInt() == kWebsiteServiceIndex) return service["base"].asString();
  }
  return {};
}

// The page's reports to "/portal/event" of that kind, as "name=value&...".
std::vector<std::string> WebAppEvents(realapp::Simulator& sim, const std::string& kind) {
  std::vector<std::string> found;
  for (const Json::Value& entry : sim.JournalFor(kWebsiteServiceIndex, "/portal/event")) {
    std::string text;
    bool ofKind = false;
    for (const Json::Value& pair : entry["query"]) {
      if (pair[0].asString() == "kind") ofKind = pair[1].asString() == kind;
      else text += (text.empty() ? "" : "&") + pair[0].asString() + "=" + pair[1].asString();
    }
    if (ofKind) found.push_back(text);
  }
  return found;
}

enum class SignInRoute { Dialog, HandOver };

// Signed in through the dialog, or handed over on the command line as the
// multi-monitor launcher does; the world's announcement closed as a user
// would (it keeps input off the main window).
void SignInForWebApps(realapp::Session& session, SignInRoute route = SignInRoute::Dialog, bool english = true) {
  realapp::Session::Options options;
  options.signIn = route == SignInRoute::HandOver;
  options.english = english;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  if (route == SignInRoute::Dialog) {
    ASSERT_TRUE(session.WaitForWindow("CLoginDlg", 60000));
    ASSERT_TRUE(session.DismissUpdateOffer());
    ASSERT_TRUE(session.SubmitLogin(session.sim().Account(), session.sim().Password())) << session.Problem();
  }
  ASSERT_TRUE(session.WaitForWindow("CMainWnd", 60000)) << "signed in";
  // The announcement comes with a sign-in at the dialog (none is handed
  // over with the launcher's), a while after the main window and later
  // still on a loaded machine; a click before it is mapped is lost: it is
  // waited for and clicked until it goes.
  if (route == SignInRoute::Dialog) {
    ASSERT_TRUE(session.DismissAnnouncement()) << "the world's announcement";
  }
}

// The demonstration world's stores with plate arrivals and with a day's
// customer flow.
void DemoFigureRows(size_t* plateStores, size_t* flowStores) {
  std::ifstream in(cloudsim::testing::WorldFile("demo"));
  Json::Value world;
  Json::CharReaderBuilder reader;
  std::string error;
  ASSERT_TRUE(Json::parseFromStream(reader, in, &world, &error)) << error;
  std::set<int64_t> stores;
  for (const Json::Value& record : world["plates"]["records"]) stores.insert(record["store_id"].asInt64());
  *plateStores = stores.size();
  *flowStores = world["plates"]["daily"].size();
}

// No evhost.ini: the host takes the portal from the simulator's service
// settings, as the client does; either sign-in route shows the pages.
void ExpectThePlateStatisticsAndTheCustomerFlow(SignInRoute route) {
  size_t plateStores = 0;
  size_t flowStores = 0;
  ASSERT_NO_FATAL_FAILURE(DemoFigureRows(&plateStores, &flowStores));
  ASSERT_GT(plateStores, 0u);
  ASSERT_GT(flowStores, 0u);
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(SignInForWebApps(session, route));

  const struct {
    const char* app;
    const char* view;
    size_t rows;
  } pages[] = {{"BtnLicenseRecog", "CarWeb", plateStores}, {"BtnKeliuReport", "webAppDlg", flowStores}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.app);
    ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", page.app));
    const size_t before = WebAppEvents(session.sim(), "data").size();
    ASSERT_TRUE(session.Click(page.app));
    const std::string drawn = "rows=" + std::to_string(page.rows);
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const std::vector<std::string> data = WebAppEvents(session.sim(), "data");
          return data.size() > before && data.back() == drawn;
        },
        60000))
        << "the page drew the world's figures";
    ASSERT_TRUE(session.WaitForControl(page.view));
    const realapp::Rect area = session.probe().Find(page.view)->rect;
    ASSERT_FALSE(area.Empty());
    // The table on white, not a black area: one picture of the area shows
    // both (the host is hidden for a moment whenever it is laid out again).
    EXPECT_TRUE(realapp::WaitUntil(
        [&] { return realapp::ShowsTableOnWhite(session.screen().Grab(area)); },
        30000))
        << "white share " << session.screen().Grab(area).Share(kWebAppPageWhite, kWebAppColourTolerance) << " ("
        << session.SaveScreen(page.app) << ")";
  }
}

TEST(FrontdeskRealAppWebApp, ThePlateStatisticsAndTheCustomerFlowShowTheWorldsFiguresFromTheServiceSettingsPortal) {
  ExpectThePlateStatisticsAndTheCustomerFlow(SignInRoute::Dialog);
}

TEST(FrontdeskRealAppWebApp, AClientSignedInByHandOverShowsThePlateStatisticsAndTheCustomerFlow) {
  ExpectThePlateStatisticsAndTheCustomerFlow(SignInRoute::HandOver);
}

// A table the page drew and reported: its title, columns and rows.
Json::Value WebAppJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder reader;
  std::istringstream in(text);
  std::string error;
  Json::parseFromStream(reader, in, &value, &error);
  return value;
}

// The demonstration world's events as the event centre names them: store,
// event type and state, in the language asked.
std::multiset<std::string> DemoEventRows(bool english) {
  const std::map<std::string, std::string> states =
      english ? std::map<std::string, std::string>{{"0", "to handle"}, {"1", "handled"}, {"2", "awaiting acceptance"}}
              : std::map<std::string, std::string>{{"0", "待处理"}, {"1", "已处理"}, {"2", "待验收"}};
  std::ifstream in(cloudsim::testing::WorldFile("demo"));
  const Json::Value world = WebAppJson(std::string(std::istreambuf_iterator<char>(in), {}));
  std::multiset<std::string> rows;
  for (const Json::Value& event : world["events"]["items"])
    rows.insert(event["store_name"].asString() + " | " + event["event_type_name"].asString() + " | " +
                states.at(event["event_status"].asString()));
  return rows;
}

struct EventCentreCase {
  bool english;
  SignInRoute route;
  const char* title;
  std::vector<std::string> columns;
};

// The event centre lists the world's events, its title, columns and
// states in the client's language, on white inside the control.
void ExpectTheEventCentreListsTheWorldsEvents(const EventCentreCase& c) {
  const std::multiset<std::string> expected = DemoEventRows(c.english);
  ASSERT_GE(expected.size(), 3u) << "the demonstration world has events";
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(SignInForWebApps(session, c.route, c.english));
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnEventCenter"));
  ASSERT_TRUE(session.Click("BtnEventCenter"));
  std::optional<realapp::PortalTable> table;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (table = realapp::LastPortalTable(session.sim(), c.title)).has_value(); }, 60000))
      << "the event centre drew its table titled " << c.title << " (" << session.SaveScreen("event-centre") << ")";
  std::vector<std::string> columns;
  for (const Json::Value& column : table->columns) columns.push_back(column.asString());
  EXPECT_EQ(columns, c.columns);
  std::multiset<std::string> drawn;
  std::vector<std::string> times;
  for (const Json::Value& row : table->rows) {
    drawn.insert(row[0].asString() + " | " + row[1].asString() + " | " + row[2].asString());
    times.push_back(row[3].asString());
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << "newest first";
  ASSERT_TRUE(session.WaitForControl("webAppDlg"));
  const realapp::Rect area = session.probe().Find("webAppDlg")->rect;
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return realapp::ShowsTableOnWhite(session.screen().Grab(area)); },
      30000))
      << "the table on white (" << session.SaveScreen("event-centre") << ")";
}

TEST(FrontdeskRealAppWebApp, TheEventCentreListsTheWorldsEventsInEnglish) {
  ExpectTheEventCentreListsTheWorldsEvents(
      {true, SignInRoute::Dialog, "Event centre", {"Store", "Event", "Status", "Created", "Score"}});
}

TEST(FrontdeskRealAppWebApp, TheEventCentreListsTheWorldsEventsInChineseForAChineseClient) {
  ExpectTheEventCentreListsTheWorldsEvents(
      {false, SignInRoute::HandOver, "事件中心", {"门店", "事件类型", "状态", "创建时间", "得分"}});
}

TEST(FrontdeskRealAppWebApp, TheEventCentreShowsThePortalPageInsideTheClientAndTakesInput) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(SignInForWebApps(session));
  // The host's own setting names the portal (read when a page opens).
  const std::string base = WebsiteBase(session.sim().Ready());
  ASSERT_FALSE(base.empty());
  std::ofstream(session.client().DataFolder() + "evhost.ini", std::ios::trunc)
      << "[Portal]\nAddress=" << base << "/portal\nCaFile=" << session.sim().Ready()["ca_file"].asString() << "\n";
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnEventCenter"));
  ASSERT_TRUE(session.Click("BtnEventCenter"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session.sim().JournalFor(kWebsiteServiceIndex, "/portal/seen").empty(); },
                                 60000))
      << "the event host never opened the portal page";
  ASSERT_TRUE(session.WaitForControl("webAppDlg"));
  const realapp::Rect area = session.probe().Find("webAppDlg")->rect;
  ASSERT_FALSE(area.Empty());
  // The event list on white fills the control.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session.screen().Grab(area).Share(kWebAppPageWhite, kWebAppColourTolerance) > 0.8; }, 30000))
      << "share of the page's colour in " << area.Text() << ": "
      << session.screen().Grab(area).Share(kWebAppPageWhite, kWebAppColourTolerance) << " ("
      << session.SaveScreen("page") << ")";
  const std::string size = "width=" + std::to_string(area.Width()) + "&height=" + std::to_string(area.Height());
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<std::string> sizes = WebAppEvents(session.sim(), "size");
        return !sizes.empty() && sizes.back() == size;
      },
      kPageShowsMs))
      << "the page fills the control: " << size;

  // The client hides the host for a moment whenever it lays the control
  // out again: a click that came in that moment is given again, as a user
  // would.
  bool pressed = false;
  for (int click = 0; click < 3 && !pressed; ++click) {
    session.screen().Click(area.left + 40, area.top + 30);
    pressed = realapp::WaitUntil([&] { return !WebAppEvents(session.sim(), "press").empty(); },
                                 kPressReachesMs);
  }
  EXPECT_TRUE(pressed) << "three presses in the page, none reached it";
  // The press turns the page's ground green around the list.
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session.screen().Grab(area).Share(kWebAppPageGreen, kWebAppColourTolerance) > 0.8; },
      kPageShowsMs));
  ASSERT_TRUE(session.screen().Type("q"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<std::string> keys = WebAppEvents(session.sim(), "key");
        return !keys.empty() && keys.back() == "key=q";
      },
      kPageShowsMs));

  // The maximised window's larger control: the page follows its size.
  ASSERT_TRUE(session.Click("BtnMax"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Find("webAppDlg")->rect.Width() > area.Width(); },
                                 kPageShowsMs));
  const realapp::Rect larger = session.probe().Find("webAppDlg")->rect;
  const std::string largerSize =
      "width=" + std::to_string(larger.Width()) + "&height=" + std::to_string(larger.Height());
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<std::string> sizes = WebAppEvents(session.sim(), "size");
        return !sizes.empty() && sizes.back() == largerSize;
      },
      kPageShowsMs))
      << largerSize << " last reported: " << WebAppEvents(session.sim(), "size").back();
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return session.screen().Grab(larger).Share(kWebAppPageGreen, kWebAppColourTolerance) > 0.8; },
      kPageShowsMs))
      << "share of the page's colour in " << larger.Text() << ": "
      << session.screen().Grab(larger).Share(kWebAppPageGreen, kWebAppColourTolerance) << " ("
      << session.SaveScreen("maximised") << ")";
}

}  // namespace
