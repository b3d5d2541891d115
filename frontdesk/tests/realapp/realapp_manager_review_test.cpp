// The real client under Xvfb against the simulator's demonstration world:
// a store manager's weekly review and set-up work, driven through the X
// server as a user does. A human-alarm plan is made for a store that has
// none yet (three cameras, two periods, two receivers), listed, reopened,
// disarmed and deleted, each change checked in the simulator's journal. A
// score typed into an online check follows the item's range. A first sign-in
// through the login dialog takes every click and key, and the device tree's
// two top rows are told apart. Without the desktop's picker program,
// "Upload" says so. A plate row counts the plate's arrivals. The store
// manager's account reaches every analytics page. An inspection exported
// from its report carries both its pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "realapp_login.h"
#include "realapp_tree.h"

namespace {

constexpr int kReviewWaitMs = 30000;
constexpr int kReviewBaseService = 14;
constexpr int kReviewWebsiteService = 9;
constexpr int kStandardService = 16;
// The demonstration world's one store with human-alarm cameras and no plan.
constexpr char kPlanStore[] = "Harbour City Store 3";

class FrontdeskRealAppManagerReview : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Start({}, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd")) << "signed in by hand-over";
    ASSERT_TRUE(session_.WaitForControl("BtnAppCenter"));
  }

  bool WaitUsable(const std::string& name) {
    return realapp::WaitUntil(
        [&] {
          const auto control = session_.probe().Find(name);
          return control && control->visible && control->enabled && !control->rect.Empty();
        },
        kReviewWaitMs);
  }

  // The bodies of the journal's requests to `path` of the base service.
  std::vector<std::string> Bodies(const char* path) {
    std::vector<std::string> found;
    for (const Json::Value& entry : session_.sim().JournalFor(kReviewBaseService, path))
      found.push_back(entry["body"].asString());
    return found;
  }
  bool WaitForRequest(const char* path) {
    return realapp::WaitUntil([&] { return !Bodies(path).empty(); }, kReviewWaitMs);
  }

  // The visible control named `name` of the main window on the row that
  // shows `rowText` (same height on the screen).
  std::optional<realapp::Control> OnRow(const std::string& rowText, const std::string& name) {
    const std::optional<realapp::Control> label = session_.probe().FindText(rowText);
    if (!label) return std::nullopt;
    for (const realapp::Control& control : session_.probe().Controls("CMainWnd")) {
      if (control.visible && control.name == name && control.rect.top <= label->rect.CentreY() &&
          control.rect.bottom > label->rect.CentreY())
        return control;
    }
    return std::nullopt;
  }
  bool ClickOnRow(const std::string& rowText, const std::string& name) {
    std::optional<realapp::Control> control;
    if (!realapp::WaitUntil([&] { return (control = OnRow(rowText, name)).has_value(); }, kReviewWaitMs)) return false;
    session_.screen().Click(control->rect.CentreX(), control->rect.CentreY());
    return true;
  }
  // The visible controls of a window class with that name, top to bottom.
  std::vector<realapp::Control> Named(const std::string& windowClass, const std::string& name) {
    std::vector<realapp::Control> found;
    for (const realapp::Control& control : session_.probe().Controls(windowClass))
      if (control.visible && control.name == name && !control.rect.Empty()) found.push_back(control);
    return found;
  }
  // A visible control of the window class shows `text` within its text.
  bool Shows(const std::string& windowClass, const std::string& text) {
    for (const realapp::Control& control : session_.probe().Controls(windowClass))
      if (control.visible && control.text.find(text) != std::string::npos) return true;
    return false;
  }
  void TypePeriod(int row, const char* startHour, const char* startMinute, const char* endHour, const char* endMinute) {
    const std::string n = std::to_string(row);
    for (const auto& [name, text] : {std::pair{"EditStartHour" + n, startHour}, std::pair{"EditStartMin" + n, startMinute},
                                     std::pair{"EditEndHour" + n, endHour}, std::pair{"EditEndMin" + n, endMinute}})
      ASSERT_TRUE(session_.TypeInto(name, text)) << session_.Problem();
  }

  realapp::Session session_;
};

TEST_F(FrontdeskRealAppManagerReview, AHumanAlarmPlanGetsThreeCamerasAndTwoPeriodsAndIsListedReopenedAndDeleted) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnFaceAlarm"));
  ASSERT_TRUE(session_.Click("BtnFaceAlarm"));
  ASSERT_TRUE(session_.ClickText("alarm setting")) << "the plans tab";
  ASSERT_TRUE(WaitUsable("btnHumanAlarmSet"));
  ASSERT_TRUE(session_.Click("btnHumanAlarmSet"));
  ASSERT_TRUE(WaitUsable("btnHumanStores")) << "the plan dialog";

  // The cameras: the store without a plan is offered, with its channels.
  ASSERT_TRUE(session_.Click("btnHumanStores"));
  ASSERT_TRUE(session_.WaitForWindow("CStoreSelDlg", kReviewWaitMs))
      << "the channel picker, not \"none widget channel\"; " << session_.SaveScreen("no-channel-picker");
  ASSERT_TRUE(session_.ClickText(kPlanStore));
  std::vector<realapp::Control> channels;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (channels = Named("CStoreSelDlg", "employee")).size() == 4; }, kReviewWaitMs))
      << "the store's four human-alarm channels";
  for (size_t pick : {0u, 2u, 3u}) {
    session_.screen().Click(channels[pick].rect.CentreX(), channels[pick].rect.CentreY());
    ASSERT_TRUE(session_.ClickIn("CStoreSelDlg", "BtnAdd"));
  }
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().FindText(kPlanStore + std::string("-Aisles")).has_value(); },
                                 kReviewWaitMs))
      << session_.SaveScreen("channels-not-chosen");
  session_.SaveScreen("three-channels-chosen");
  ASSERT_TRUE(session_.ClickIn("CStoreSelDlg", "BtnSave"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.probe().Text("lbHumanStores").value_or("").find("3 devices") != std::string::npos; },
      kReviewWaitMs))
      << session_.probe().Text("lbHumanStores").value_or("");

  // Two periods, the second across midnight.
  ASSERT_TRUE(session_.Click("BtnHumanSetTime1"));
  ASSERT_TRUE(WaitUsable("EditStartHour2"));
  ASSERT_NO_FATAL_FAILURE(TypePeriod(1, "8", "30", "12", "0"));
  ASSERT_NO_FATAL_FAILURE(TypePeriod(2, "22", "0", "6", "15"));

  // Two receivers of the store, shown by the names the picker showed.
  ASSERT_TRUE(session_.Click("btnHumanUsers"));
  ASSERT_TRUE(session_.WaitForWindow("CUserSelDlg", kReviewWaitMs));
  std::vector<realapp::Control> users;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (users = Named("CUserSelDlg", "UserListItem")).size() >= 2; }, kReviewWaitMs))
      << session_.SaveScreen("no-receivers");
  const realapp::Control& dana = users.front();
  const realapp::Control& mia = users.back();
  ASSERT_EQ(dana.text, "Dana Demo");
  ASSERT_EQ(mia.text, "Mia Manager");
  session_.screen().Click(dana.rect.CentreX(), dana.rect.CentreY());
  session_.screen().Click(mia.rect.CentreX(), mia.rect.CentreY());
  ASSERT_TRUE(session_.ClickIn("CUserSelDlg", "BtnSave"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("lbHumanUsers") == "Dana Demo Mia Manager"; }, 10000))
      << "the receivers shown: \"" << session_.probe().Text("lbHumanUsers").value_or("") << "\"";
  session_.SaveScreen("plan-filled");

  ASSERT_TRUE(session_.Click("BtnHumanSave"));
  ASSERT_TRUE(WaitForRequest("/Human/set_store_alarm")) << session_.SaveScreen("not-saved");
  const std::string added = Bodies("/Human/set_store_alarm").front();
  EXPECT_NE(added.find("store_id=2003"), std::string::npos) << added;
  EXPECT_NE(added.find(R"({"device_auto_id":50005,"channel_id":1},{"device_auto_id":50006,"channel_id":2},)"
                       R"({"device_auto_id":50006,"channel_id":3})"),
            std::string::npos)
      << added;
  EXPECT_NE(added.find(R"(execute_time=[{"s_tm":"08:30","e_tm":"12:00"},{"s_tm":"22:00","e_tm":"06:15"}])"),
            std::string::npos)
      << added;
  EXPECT_NE(added.find("accept_user_id=1001,1002"), std::string::npos) << added;

  // Listed with its cameras and periods.
  ASSERT_TRUE(realapp::WaitUntil([&] { return OnRow(kPlanStore, "btnHumanSetEdit").has_value(); }, kReviewWaitMs))
      << session_.SaveScreen("plan-not-listed");
  EXPECT_TRUE(Shows("CMainWnd", "Entrance, Tills, Aisles"));
  EXPECT_TRUE(Shows("CMainWnd", "08:30-12:00")) << "the periods";
  EXPECT_TRUE(Shows("CMainWnd", "22:00-06:15")) << "the periods";
  session_.SaveScreen("plan-listed");

  // Reopened: what was saved comes back.
  ASSERT_TRUE(ClickOnRow(kPlanStore, "btnHumanSetEdit"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("EditEndMin2") == "15"; }, kReviewWaitMs))
      << session_.SaveScreen("plan-not-reopened");
  EXPECT_EQ(session_.probe().Text("EditStartHour1"), "8");
  EXPECT_EQ(session_.probe().Text("EditStartMin1"), "30");
  EXPECT_EQ(session_.probe().Text("EditStartHour2"), "22");
  EXPECT_NE(session_.probe().Text("lbHumanStores").value_or("").find("3 devices"), std::string::npos);
  EXPECT_EQ(session_.probe().Text("lbHumanUsers"), "Dana Demo Mia Manager");
  session_.SaveScreen("plan-reopened");
  ASSERT_TRUE(session_.Click("BtnHumanCancel"));

  // Disarmed (a protecting plan cannot be deleted), then deleted.
  const size_t listedBefore = session_.sim().JournalFor(kReviewBaseService, "/Human/list_store_alarm").size();
  ASSERT_TRUE(ClickOnRow(kPlanStore, "btnHumanSetState"));
  ASSERT_TRUE(WaitForRequest("/Human/status_store_alarm"));
  EXPECT_NE(Bodies("/Human/status_store_alarm").front().find("plan_status=1"), std::string::npos);
  // The list is asked again and shows the plan removed: its delete button answers.
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session_.sim().JournalFor(kReviewBaseService, "/Human/list_store_alarm").size() > listedBefore; },
      kReviewWaitMs));
  ASSERT_TRUE(realapp::WaitUntil([&] { return OnRow(kPlanStore, "btnHumanSetDel").has_value(); }, kReviewWaitMs));
  ASSERT_TRUE(ClickOnRow(kPlanStore, "btnHumanSetDel"));
  ASSERT_TRUE(session_.WaitForWindow("CMessageBoxDlg", kReviewWaitMs)) << "the confirmation";
  ASSERT_TRUE(session_.ClickIn("CMessageBoxDlg", "OK"));
  ASSERT_TRUE(WaitForRequest("/Human/del_store_alarm"));
  EXPECT_NE(Bodies("/Human/del_store_alarm").front().find("is_del=1"), std::string::npos);
  EXPECT_TRUE(realapp::WaitUntil([&] { return !session_.probe().FindText(kPlanStore).has_value(); }, kReviewWaitMs))
      << "the plan left the list; " << session_.SaveScreen("plan-still-listed");
}

constexpr char kScoreRefusedNotice[] = "A score here is a number from 0.00 to 5.00: only digits and one decimal point";

TEST_F(FrontdeskRealAppManagerReview, AScoreAboveTheFullMarksBecomesTheFullMarksAndAKeyNoScoreHoldsIsRefusedWithANotice) {
  std::string problem;
  ASSERT_TRUE(realapp::PlayDemoEntranceInFirstCell(session_, &problem)) << problem;
  ASSERT_TRUE(session_.Click("BtnVideoStartCheck"));
  ASSERT_TRUE(session_.WaitForWindow("CDlgOnlineCheck", kReviewWaitMs)) << "the online check dialog";
  // The first task's first item, of full marks 5.
  std::optional<realapp::Control> box;
  const auto firstBox = [&] {
    const std::vector<realapp::Control> boxes = Named("CDlgOnlineCheck", "EditExamScore");
    return boxes.empty() ? std::optional<realapp::Control>() : boxes.front();
  };
  ASSERT_TRUE(realapp::WaitUntil([&] { return (box = firstBox()) && box->text == "5.00"; }, kReviewWaitMs))
      << session_.SaveScreen("no-score-box");
  const auto shown = [&] { return firstBox().value_or(realapp::Control{}).text; };
  const auto typeKey = [&](const std::string& key, const std::string& expected) {
    ASSERT_TRUE(key.size() == 1 ? session_.screen().Type(key) : session_.screen().Key(key));
    ASSERT_TRUE(realapp::WaitUntil([&] { return shown() == expected; }, 5000))
        << "after " << key << " the box shows \"" << shown() << "\", not \"" << expected << "\"";
  };
  const auto noticeShown = [&] {
    const std::optional<realapp::Control> note = session_.probe().FindText(kScoreRefusedNotice);
    return note && note->visible;
  };
  session_.screen().Click(box->rect.CentreX(), box->rect.CentreY());
  ASSERT_TRUE(session_.screen().Key("End"));
  for (const char* left : {"5.0", "5.", "5", ""}) ASSERT_NO_FATAL_FAILURE(typeKey("BackSpace", left));

  // 99 in an item of full marks 5: the full marks, counted in the score.
  ASSERT_NO_FATAL_FAILURE(typeKey("9", "5.00"));
  ASSERT_NO_FATAL_FAILURE(typeKey("9", "5.00"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("LbScore") == "15.00"; }, 5000))
      << session_.probe().Text("LbScore").value_or("");
  session_.SaveScreen("score-at-full-marks");
  for (const char* left : {"5.0", "5.", "5", ""}) ASSERT_NO_FATAL_FAILURE(typeKey("BackSpace", left));

  // A minus sign or a letter: refused, and the user is told what a score holds.
  for (const char* refused : {"-", "a"}) {
    SCOPED_TRACE(refused);
    ASSERT_TRUE(session_.screen().Type(refused));
    ASSERT_TRUE(realapp::WaitUntil(noticeShown, 5000)) << session_.SaveScreen("no-refusal-notice");
    EXPECT_EQ(shown(), "") << "nothing typed into the box";
    session_.SaveScreen("score-key-refused");
    ASSERT_TRUE(realapp::WaitUntil([&] { return !noticeShown(); }, 10000)) << "the notice closes by itself";
    // The keys go on into the box.
    ASSERT_NO_FATAL_FAILURE(typeKey("3", "3"));
    EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().Text("LbScore") == "13.00"; }, 5000))
        << session_.probe().Text("LbScore").value_or("");
    ASSERT_NO_FATAL_FAILURE(typeKey("BackSpace", ""));
  }
}

TEST(FrontdeskRealAppFirstUse, TheLoginDialogTakesEveryClickAndKeyAndTheTreesTopRowsDiffer) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(realapp::StartAtTheLoginDialog(session));
  const std::string account = session.sim().Account(0);
  const std::string password = session.sim().Password(0);

  // No account is remembered yet: the account box opens no empty list over
  // the password box, and takes the typing.
  const realapp::Rect passwordBox = session.probe().Find("EditPwd").value_or(realapp::Control{}).rect;
  ASSERT_TRUE(session.Click("CbAccount"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Find("CbAccount").value_or(realapp::Control{}).focused; },
                                 10000));
  const auto listOverThePassword = [&] {
    for (const realapp::Control& window : session.probe().Windows())
      if (window.visible && window.className != "CLoginDlg" && window.rect.top < passwordBox.bottom &&
          window.rect.bottom > passwordBox.top && window.rect.left < passwordBox.right && window.rect.right > passwordBox.left)
        return true;
    return false;
  };
  EXPECT_FALSE(realapp::WaitUntil(listOverThePassword, 2000)) << session.SaveScreen("list-over-the-password");
  ASSERT_TRUE(session.screen().Type(account));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == account; }, 10000));

  // An empty password is answered with the hint beside the box.
  ASSERT_TRUE(session.Click("BtnLogin"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const auto hint = session.probe().FindText("Please log in again after you enter the password");
        return hint && hint->visible && hint->rect.left >= passwordBox.right;
      },
      10000))
      << session.SaveScreen("no-password-hint");

  // One click into the password box takes the typing.
  session.screen().Click(passwordBox.CentreX(), passwordBox.CentreY());
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Find("EditPwd").value_or(realapp::Control{}).focused; }, 10000))
      << "the first click into the password box; " << session.SaveScreen("password-click-lost");
  ASSERT_TRUE(session.screen().Type(password));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("EditPwd") == password; }, 10000));
  ASSERT_TRUE(session.Click("BtnLogin"));
  ASSERT_TRUE(session.WaitForWindow("CMainWnd")) << session.SaveScreen("not-signed-in");

  // The company's root row and the chain's group below it, told apart.
  std::vector<std::string> rows;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        rows.clear();
        for (const realapp::Control& control : session.probe().Controls("CMainWnd"))
          if (control.visible && control.name == "GroupName" && !control.rect.Empty() && !control.text.empty())
            rows.push_back(control.text);
        return rows.size() >= 2;
      },
      60000))
      << session.SaveScreen("no-tree");
  EXPECT_EQ(rows[0].rfind("Demo Fresh Markets   ", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("All stores   ", 0), 0u) << rows[1];
  session.SaveScreen("tree-top-rows");
}

// A remembered account's list lies over the password box: typing another
// account leaves no row to offer, so the list closes, and the first click
// into the password box right after the typing takes the password (the
// list stayed over the box, took the click and the keys went nowhere).
TEST(FrontdeskRealAppFirstUse, AnotherAccountTypedOverARememberedOnesListLeavesThePasswordBoxToTheFirstClick) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(realapp::StartAtTheLoginDialog(session));
  ASSERT_TRUE(session.SubmitLogin(session.sim().Account(1), session.sim().Password(1))) << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd")) << "the manager signed in once, so the account is remembered";
  std::string error;
  ASSERT_TRUE(session.RestartClient(false, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg"));
  ASSERT_TRUE(session.DismissUpdateOffer());

  const realapp::Rect passwordBox = session.probe().Find("EditPwd").value_or(realapp::Control{}).rect;
  ASSERT_FALSE(passwordBox.Empty());
  ASSERT_TRUE(session.Click("CbAccount"));
  ASSERT_TRUE(session.WaitForControl("CbAccount_item0")) << "the remembered account's list";
  // The box's text away key by key from its end (the click put the caret
  // where it fell), then the other account, typed fast.
  ASSERT_TRUE(session.screen().Key("End"));
  for (size_t left = session.probe().Text("CbAccount").value_or("").size(); left > 0; --left)
    ASSERT_TRUE(session.screen().Key("BackSpace"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("CbAccount") == ""; }, 10000));
  const std::string account = session.sim().Account(0), password = session.sim().Password(0);
  ASSERT_TRUE(session.screen().Type(account));
  session.screen().Click(passwordBox.CentreX(), passwordBox.CentreY());
  ASSERT_TRUE(session.screen().Type(password));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.probe().Text("EditPwd") == password; }, 10000))
      << "the password box holds \"" << session.probe().Text("EditPwd").value_or("") << "\" ("
      << session.SaveScreen("password-lost") << ")";
  EXPECT_EQ(session.probe().Text("CbAccount"), account);
  session.SaveScreen("typed-over-the-list");
  ASSERT_TRUE(session.Click("BtnLogin"));
  EXPECT_TRUE(session.WaitForWindow("CMainWnd")) << session.SaveScreen("not-signed-in");
}

TEST(FrontdeskRealAppPickers, UploadWithoutThePickerProgramSaysWhichProgramIsMissing) {
  // The client's PATH holds no picker program.
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("vexor-no-picker-" + std::to_string(getpid()));
  std::filesystem::create_directories(empty);
  realapp::Session session;
  realapp::Session::Options options;
  options.environment.emplace_back("PATH", empty.string());
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd"));
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnAppTool"));
  ASSERT_TRUE(session.Click("BtnAppTool"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        const auto upload = session.probe().Find("btnUploadMuliHotPic");
        return upload && upload->visible && upload->enabled && !upload->rect.Empty();
      },
      30000))
      << "the heat-map fusion page";
  ASSERT_TRUE(session.Click("btnUploadMuliHotPic"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const auto note = session.probe().FindText("The file picker cannot open: the program zenity is not installed.");
        return note && note->visible;
      },
      15000))
      << session.SaveScreen("no-picker-notice");
  session.SaveScreen("picker-missing");
  std::error_code ec;
  std::filesystem::remove_all(empty, ec);
}

TEST_F(FrontdeskRealAppManagerReview, APlateRowCountsThePlatesArrivals) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnLicenseRecog"));
  ASSERT_TRUE(session_.Click("BtnLicenseRecog"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.ClickUntilShown("BtnCarRegco", "btnCarNext"); }, kReviewWaitMs))
      << "the plate recognition tab";
  std::vector<realapp::Control> counts;
  ASSERT_TRUE(realapp::WaitUntil([&] { return !(counts = Named("CMainWnd", "btnCarArrive")).empty(); }, kReviewWaitMs))
      << session_.SaveScreen("no-plate-rows");
  // Each plate of the world's last days arrived once.
  for (const realapp::Control& count : counts) EXPECT_EQ(count.text, "for 1 times");
  session_.SaveScreen("plate-rows");
}

// Signs the region manager in by hand-over; its main window is up.
void SignInAsManager(realapp::Session& session, realapp::Session::Options options = {}) {
  options.account = 1;  // manager@demofresh.example, a region manager
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CMainWnd"));
}

TEST(FrontdeskRealAppManagerAccount, TheStoreManagersAccountReachesEveryAnalyticsPage) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(SignInAsManager(session));
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnFaceAlarm"));
  for (const char* page : {"Online check", "Event centre", "Customer analysis", "Licence plates", "Human alarms",
                           "Cash overlay", "Cashier loss prevention", "Scan-code overlay", "black list", "Tools"}) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(realapp::WaitUntil(
        [&] {
          const auto entry = session.probe().FindText(page);
          return entry && entry->visible;
        },
        10000))
        << session.SaveScreen("page-missing");
  }
  session.SaveScreen("manager-app-centre");
  // A page behind one of them opens with the world's data.
  ASSERT_TRUE(session.Click("BtnLicenseRecog"));
  EXPECT_TRUE(realapp::WaitUntil([&] { return session.ClickUntilShown("BtnCarRegco", "btnCarNext"); }, 30000));
}

bool Usable(realapp::Session& session, const std::string& name) {
  const std::optional<realapp::Control> control = session.probe().Find(name);
  return control && control->visible && control->enabled;
}

// The table the plate statistics page drew last (its report to the
// simulator): each store's name and its plate arrivals.
std::map<std::string, int> DrawnPlateArrivals(realapp::Simulator& sim) {
  std::map<std::string, int> arrivals;
  const std::optional<realapp::PortalTable> table = realapp::LastPortalTable(sim, "Licence plate statistics");
  if (!table) return arrivals;
  for (const Json::Value& row : table->rows) arrivals[row[0].asString()] = row[1].asInt();
  return arrivals;
}

TEST(FrontdeskRealAppManagerAccount, ThePlateStatisticsCountTheArrivalsTheListOfThreeMonthsShows) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(SignInAsManager(session));
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnLicenseRecog"));
  ASSERT_TRUE(session.Click("BtnLicenseRecog"));
  // The statistics tab opens first and shows the service's page.
  std::map<std::string, int> statistics;
  ASSERT_TRUE(realapp::WaitUntil([&] { return !(statistics = DrawnPlateArrivals(session.sim())).empty(); }, 60000))
      << "the statistics page drew its table";
  session.SaveScreen("plate-statistics");

  ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickUntilShown("BtnCarRegco", "btnCarNext"); }, kReviewWaitMs))
      << "the plate recognition tab";
  ASSERT_TRUE(realapp::WaitUntil([&] { return Usable(session, "btnCarThrMonth"); }, kReviewWaitMs))
      << "the first list came";
  ASSERT_TRUE(session.sim().ClearJournal());
  ASSERT_TRUE(session.Click("btnCarThrMonth"));
  ASSERT_TRUE(session.Click("btnQueryCar"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return !session.sim().JournalFor(kStandardService, "/cheliu/get").empty(); },
                                 kReviewWaitMs))
      << "the search was sent";
  // The filters come back with the answer and its rows are added with
  // them, but a row has its place on the screen only once the page laid it
  // out: the rows are read once they are shown. Each row names its store as
  // "Store-<name>".
  ASSERT_TRUE(realapp::WaitUntil([&] { return Usable(session, "btnQueryCar"); }, kReviewWaitMs));
  std::map<std::string, int> listed;
  const auto shownRows = [&] {
    listed.clear();
    for (const realapp::Control& control : session.probe().Controls("CMainWnd"))
      if (control.name == "lbCarStore" && control.visible && !control.rect.Empty())
        ++listed[control.text.substr(control.text.find('-') + 1)];
    return !listed.empty();
  };
  EXPECT_TRUE(realapp::WaitUntil(shownRows, kReviewWaitMs)) << "the rows of the last three months";
  session.SaveScreen("plates-of-three-months");
  EXPECT_EQ(listed, statistics) << "each store's arrivals on the statistics tab are the rows of the last three months";
}

// The share of the picture's pixels that are mostly red (a heat map's hot
// middle; the fisheye's test pattern has one red stripe of seven).
double RedShare(const realapp::Image& image) {
  if (image.Empty()) return 0;
  size_t red = 0;
  for (const uint32_t pixel : image.pixels) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    red += r > 180 && g < 120 && b < 120;
  }
  return static_cast<double>(red) / static_cast<double>(image.pixels.size());
}

TEST(FrontdeskRealAppManagerAccount, TheManagerSeesAFisheyesHeatMapOfTodayAndOfADayLastWeekOverItsRecording) {
  realapp::Session session;
  ASSERT_NO_FATAL_FAILURE(SignInAsManager(session));
  ASSERT_TRUE(session.Click("BtnRecordReplay"));
  ASSERT_TRUE(realapp::WaitUntil([&] { return Usable(session, "BtnHotArea"); }, kReviewWaitMs))
      << "the playback page's heat-map button";
  std::string problem;
  ASSERT_TRUE(
      realapp::OpenDemoCamera(session, "East region", "Harbour City", "Harbour City Store 1", "Shop floor A[", &problem))
      << problem;
  std::optional<realapp::Control> cell;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        cell = session.probe().Find("ReplayWnd1");
        return cell && cell->visible && session.screen().Grab(cell->rect.Inset(8)).DistinctColours() > 200;
      },
      60000))
      << "the day's recording plays";
  const double before = RedShare(session.screen().Grab(cell->rect.Inset(8)));
  const auto heatMapOf = [&](const std::string& day) {
    ASSERT_TRUE(session.sim().ClearJournal());
    ASSERT_TRUE(session.Click("BtnHotArea"));
    std::vector<Json::Value> asked;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] { return !(asked = session.sim().JournalFor(kReviewWebsiteService, "/hotarea/analyze/gethotmap")).empty(); },
        kReviewWaitMs))
        << "the day's heat map was asked for";
    EXPECT_EQ(realapp::RequestValue(asked.back(), "start_time"), day + " 00:00:00");
    // The heat map covers the cell: its hot middle turns most of it red.
    EXPECT_TRUE(realapp::WaitUntil([&] { return RedShare(session.screen().Grab(cell->rect.Inset(8))) > before + 0.15; },
                                   kReviewWaitMs))
        << "red share " << RedShare(session.screen().Grab(cell->rect.Inset(8))) << " against " << before << " ("
        << session.SaveScreen("no-heat-map") << ")";
    session.SaveScreen("heat-map-" + day);
  };
  const auto dayText = [](const std::tm& day) {
    char text[16];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &day);
    return std::string(text);
  };
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  ASSERT_NO_FATAL_FAILURE(heatMapOf(dayText(today)));
  // Back through the week: the recording of three days ago (the month
  // arrow first when that day lies in the month before), then its map.
  std::tm earlier = today;
  earlier.tm_mday -= 3;
  earlier.tm_hour = 12;
  earlier.tm_isdst = -1;
  std::mktime(&earlier);
  if (earlier.tm_mon != today.tm_mon) {
    ASSERT_TRUE(session.Click("BtnReMonthLeft"));
  }
  ASSERT_TRUE(session.Click("BtnReDay" + std::to_string(earlier.tm_mday)));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] {
        return session.probe().Text("BtnDate") == dayText(earlier) &&
               RedShare(session.screen().Grab(cell->rect.Inset(8))) < before + 0.05 &&
               session.screen().Grab(cell->rect.Inset(8)).DistinctColours() > 200;
      },
      60000))
      << "that day's recording plays (" << session.SaveScreen("no-earlier-day") << ")";
  ASSERT_NO_FATAL_FAILURE(heatMapOf(dayText(earlier)));
}

// Store duty's alarms have their page where the installation switches
// them on ([Authority] Alarm in the program folder's config/system.ini,
// off as shipped).
TEST(FrontdeskRealAppManagerAccount, WithStoreDutyAlarmsSwitchedOnTheManagerMarksAStoresAlarmsProcessed) {
  realapp::Session session;
  realapp::Session::Options options;
  options.program = session.ProgramFolderWithCopyOf("config");
  ASSERT_FALSE(options.program.empty());
  const std::filesystem::path system = std::filesystem::path(options.program).parent_path() / "config" / "system.ini";
  std::ofstream(system, std::ios::app) << "\n[Authority]\nAlarm=1\n";
  ASSERT_NO_FATAL_FAILURE(SignInAsManager(session, options));
  ASSERT_TRUE(session.ClickUntilShown("BtnAppCenter", "BtnInterviewAlarm")) << "the store-duty alarms' page";
  ASSERT_TRUE(session.Click("BtnInterviewAlarm"));
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return session.probe().Text("LbPageCount1").value_or("").find("41") != std::string::npos; }, kReviewWaitMs))
      << "the world's 41 untreated alarms: " << session.probe().Text("LbPageCount1").value_or("(none)") << " ("
      << session.SaveScreen("no-duty-alarms") << ")";
  session.SaveScreen("store-duty-alarms");
  // The current list's tab is drawn on its own background (it was white
  // text on the white page, so the "untreated" tab could not be seen).
  const std::optional<realapp::Control> tab = session.probe().Find("BtnUntreated");
  ASSERT_TRUE(tab && tab->visible && !tab->enabled);
  const realapp::Image drawn = session.screen().Grab(tab->rect);
  const auto coloured = std::count_if(drawn.pixels.begin(), drawn.pixels.end(),
                                      [](uint32_t pixel) { return (pixel & 0xFFFFFF) != 0xFFFFFF; });
  EXPECT_GT(static_cast<size_t>(coloured), drawn.pixels.size() / 2) << "the untreated tab shows as the current one";
  ASSERT_TRUE(session.sim().ClearJournal());
  ASSERT_TRUE(session.Click("listheaderSEL"));
  ASSERT_TRUE(session.Click("BtnTreatedAll"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return !session.sim().JournalFor(kReviewBaseService, "/service/msg_status").empty(); }, kReviewWaitMs))
      << "the ticked alarms were marked processed (" << session.SaveScreen("not-processed") << ")";
  session.SaveScreen("store-duty-processed");
}

// VIP management: a face-shop arrival of the message centre opens the
// customer's window, whose "vip: Add" makes the customer a member.
// Signed in through the login dialog, whose main window stands centred on
// the screen (not at its top as after a hand-over); the update
// announcement closed as a user closes it.
void MakeACustomerAVip(int width, int height) {
  realapp::Session session;
  realapp::Session::Options options;
  options.width = width;
  options.height = height;
  ASSERT_NO_FATAL_FAILURE(realapp::StartAtTheLoginDialog(session, options));
  ASSERT_TRUE(session.SubmitLogin(session.sim().Account(1), session.sim().Password(1))) << session.Problem();
  ASSERT_TRUE(session.WaitForWindow("CMainWnd"));
  if (session.WaitForWindow("UpdatePopupDlg", 15000)) {
    ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickIn("UpdatePopupDlg", "close"); }, 10000));
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> popup = session.probe().Window("UpdatePopupDlg");
          return !popup || !popup->visible;
        },
        10000));
  }
  ASSERT_TRUE(session.ClickUntilShown("BtnMsg", "SystemMsg")) << "the message centre";
  ASSERT_TRUE(session.ClickText("face shop")) << "its face-shop tab";
  ASSERT_TRUE(session.ClickText("Dan Wu arrived")) << "the arrival of a customer who is no member";
  ASSERT_TRUE(session.WaitForWindow("CFaceShopDlg", kReviewWaitMs));
  ASSERT_TRUE(realapp::WaitUntil([&] { return Usable(session, "btnFaceVip"); }, kReviewWaitMs)) << "vip: Add";
  ASSERT_TRUE(session.Click("btnFaceVip"));
  ASSERT_TRUE(session.WaitForWindow("CFaceVipDlg", kReviewWaitMs));
  for (const auto& [field, text] : {std::pair{"EditFaceName", "Dan Wu"}, std::pair{"EditFacePhone", "13800000222"},
                                    std::pair{"EditFaceVip", "M-2222"}}) {
    // The dialog lays its fields out a moment after it shows.
    ASSERT_TRUE(realapp::WaitUntil([&] { return session.ClickIn("CFaceVipDlg", field); }, kReviewWaitMs)) << field;
    ASSERT_TRUE(session.TypeInto(field, text, false)) << session.Problem();
  }
  ASSERT_TRUE(session.sim().ClearJournal());
  ASSERT_TRUE(session.Click("btnOk"));
  std::vector<Json::Value> sent;
  ASSERT_TRUE(realapp::WaitUntil(
      [&] { return !(sent = session.sim().JournalFor(kReviewWebsiteService, "/face/updateuser")).empty(); },
      kReviewWaitMs))
      << "the member was sent";
  EXPECT_EQ(realapp::RequestValue(sent.back(), "isvip"), "1");
  EXPECT_EQ(realapp::RequestValue(sent.back(), "mobile"), "13800000222");
  EXPECT_EQ(realapp::RequestValue(sent.back(), "vipcard"), "M-2222");
  // The window reads the customer again: a member with the chain's entry
  // level, no more "Add".
  EXPECT_TRUE(realapp::WaitUntil(
      [&] { return Usable(session, "lbFaceVip1") && session.probe().Text("lbFaceVip1") == "Bronze"; }, kReviewWaitMs))
      << session.SaveScreen("no-member-level");
  EXPECT_FALSE(Usable(session, "btnFaceVip"));
  session.SaveScreen("customer-made-member-" + std::to_string(width));
}

// On a 1280 x 800 screen too: the form, taller than the customer's window
// below which it opens, stays on the screen with its buttons.
TEST(FrontdeskRealAppManagerAccount, TheManagerMakesAFaceShopCustomerAVipAndTheWindowNamesTheMembersLevel) {
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1280, 800}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    ASSERT_NO_FATAL_FAILURE(MakeACustomerAVip(width, height));
  }
}

TEST_F(FrontdeskRealAppManagerReview, AnInspectionExportedFromItsReportCarriesBothItsPictures) {
  ASSERT_TRUE(session_.ClickUntilShown("BtnAppCenter", "BtnOnLineCheck"));
  ASSERT_TRUE(session_.Click("BtnOnLineCheck"));
  // The records' list loads as the online check opens: a search now would
  // rebuild the rows under the click on the row's "look".
  ASSERT_TRUE(session_.ClickText("look", kReviewWaitMs)) << "the finished inspection's row";
  ASSERT_TRUE(session_.WaitForWindow("CDlgOCDetails", kReviewWaitMs));
  // The report's pictures are drawn (their files cached); the export asks
  // for the details again a few seconds later, as a user exports after
  // looking at the report.
  ASSERT_TRUE(realapp::WaitUntil([&] { return Named("CDlgOCDetails", "ExamPic1").size() >= 2; }, kReviewWaitMs))
      << session_.SaveScreen("report-pictures");
  const std::time_t looked = std::time(nullptr);
  ASSERT_TRUE(realapp::WaitUntil([&] { return std::time(nullptr) >= looked + 2; }, 10000));
  ASSERT_TRUE(session_.Click("BtnExport"));
  ASSERT_TRUE(session_.WaitForControl("BtnOk", kReviewWaitMs));
  ASSERT_TRUE(session_.Click("BtnOk"));
  const std::string folder = session_.client().DataFolder() + "Users/" + session_.sim().Account();
  std::optional<std::string> workbook;
  ASSERT_TRUE(realapp::WaitUntil([&] { return (workbook = realapp::FirstFileEndingWith(folder, ".xlsx")).has_value(); },
                                 kReviewWaitMs))
      << "no workbook in " << folder;
  size_t pictures = 0;
  for (size_t at = workbook->find("xl/media/image"); at != std::string::npos; at = workbook->find("xl/media/image", at + 1))
    ++pictures;
  // Each picture's name stands twice in the archive (its entry and the
  // central directory).
  EXPECT_EQ(pictures, 4u) << "the check's two pictures in \"The picture\"";
}

}  // namespace
