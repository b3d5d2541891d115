// The client's own update, as a user of a per-user installation takes it:
// the setup program's install run puts the build's payload into a home of
// the test's own; the demonstration world announces a newer version and
// the simulator serves its package (the update installer and the build's
// client, its version resource restamped with the new version); the user answers "Upgrade" twice, the client quits,
// the downloaded updater replaces the files, "Finish" brings the client
// back, and the new client says it is the new version. And an update that
// was killed halfway is rolled back by the client's next start.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <vexor/base/program_version.h>
#include <vexor/testsupport/run_program.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "install_journal.h"
#include "realapp_harness.h"
#include "realapp_outside_x11.h"
#include "sim_start.h"

namespace {

constexpr char kNewVersion[] = "4.9.2";
constexpr int kUpdateWaitMs = 120000;

std::string UpdateTestRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void UpdateTestWrite(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class FrontdeskRealAppUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = temp_.File("home/");
    data_ = home_ + ".local/share/vexor/";
    install_ = home_ + ".local/opt/vexor/";
    // The installation's menu entries and the updater's go to the test's
    // home, for the setup program's run and the client alike.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"XDG_DATA_HOME", home_ + ".local/share"},
                                      {"XDG_CONFIG_HOME", home_ + ".config"},
                                      {"XDG_DESKTOP_DIR", home_ + "Desktop"}}) {
      const char* before = std::getenv(name.c_str());
      kept_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
      setenv(name.c_str(), value.c_str(), 1);
    }
    std::filesystem::create_directories(data_);
    ASSERT_EQ(
        vextest::RunProgram({"env", "VEXOR_DATA_DIR=" + data_, std::string(REALAPP_BIN_DIR) + "patchrun_make_prefix",
                             install_, REALAPP_PAYLOAD_DIR}),
        0)
        << "the setup program's install run";
    ASSERT_EQ(vexbase::VersionResourceOf(install_ + "vexor"), vexbase::BuildVersion());
  }
  void TearDown() override {
    session_.client().Stop();
    for (const auto& [name, value] : kept_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

  realapp::Session::Options InstalledClient(const std::string& world) {
    realapp::Session::Options options;
    options.world = world;
    options.signIn = false;
    options.program = install_ + "vexor";
    options.dataFolder = data_;
    options.width = 1280;
    options.height = 800;
    return options;
  }

  // "Upgrade" on the offer at the login dialog; the dialog's tip once the
  // download has ended, whichever way.
  std::string TakeTheOffer() {
    if (!session_.WaitForWindow("CCheckUpdateDlg", 60000) || !session_.WaitForControl("BtnOK")) {
      return "(no offer) " + session_.Problem();
    }
    session_.SaveScreen("1-offer");
    if (!session_.ClickIn("CCheckUpdateDlg", "BtnOK")) return "(no click) " + session_.Problem();
    realapp::WaitUntil(
        [&] {
          const std::optional<std::string> tip = session_.probe().Text("LbCheckTip");
          return tip &&
                 (tip->find("downloaded completely") != std::string::npos || tip->find("failure") != std::string::npos);
        },
        kUpdateWaitMs);
    return session_.probe().Text("LbCheckTip").value_or("(no tip)");
  }

  // The update installer's window, once the client has left for it.
  std::optional<realapp::OutsideView> WaitForTheUpdater(realapp::OutsideClient& outside, std::string* error) {
    if (!realapp::WaitUntil([&] { return !session_.client().Running(); }, 30000)) {
      *error = "the client did not leave";
      return std::nullopt;
    }
    if (!outside.Open(session_.x().Display(), error)) return std::nullopt;
    std::optional<realapp::OutsideView> updater;
    if (!realapp::WaitUntil([&] { return (updater = outside.Shown("Check updata")).has_value(); }, 30000)) {
      *error = "no update installer's window";
    }
    return updater;
  }

  // The page's right button ("Finish", or "Close" after a failure) closes
  // the update installer, which starts the client; true once it is gone.
  bool CloseTheUpdater(realapp::OutsideClient& outside, const realapp::OutsideView& updater) {
    const int x = updater.rect.left + 600 - 30 - 44;
    const int y = updater.rect.top + 400 - 60 + 15;
    return realapp::WaitUntil(
        [&] {
          session_.screen().Click(x, y);
          return !outside.Shown("Check updata").has_value();
        },
        30000);
  }

  // The simulator's route of the package's client, for a control command.
  static Json::Value ServedClientRoute() {
    Json::Value route;
    route["service"] = cloudsim::kClientUpdateService;
    route["method"] = "GET";
    route["path"] = std::string("/update/") + kNewVersion + "/vexor";
    return route;
  }

  // The demonstration world's package with its client spoilt on the way by
  // the simulator's control `command`: the download is refused and says so,
  // the installed client is untouched and stays, and the spoilt file is not
  // kept.
  void ExpectTheSpoiltClientRefused(const std::string& command, const Json::Value& body) {
    const std::string installed = UpdateTestRead(install_ + "vexor");
    std::string error;
    ASSERT_TRUE(session_.Start(InstalledClient(cloudsim::testing::WorldFile("demo")), &error)) << error;
    ASSERT_TRUE(session_.sim().Command(command, body)) << command;
    const std::string tip = TakeTheOffer();
    EXPECT_EQ(tip, "Upgrade file download failure, upgrade failure!");
    session_.SaveScreen("2-refused");
    EXPECT_FALSE(session_.sim().JournalFor(cloudsim::kClientUpdateService, body["path"].asString()).empty())
        << "the package was good up to its client";
    EXPECT_FALSE(std::filesystem::exists(data_ + "upd/vexor"));
    EXPECT_TRUE(UpdateTestRead(install_ + "vexor") == installed) << "the installed client is untouched";
    // "Close" leaves the user at the login dialog of the client as it was.
    ASSERT_TRUE(session_.WaitForControl("BtnCancel")) << session_.Problem();
    ASSERT_TRUE(session_.ClickIn("CCheckUpdateDlg", "BtnCancel")) << session_.Problem();
    EXPECT_TRUE(session_.WaitForControl("BtnLogin")) << "the login dialog; " << session_.Problem();
    EXPECT_TRUE(session_.client().Running());
  }

  vextest::TempDir temp_;
  std::string home_;
  std::string data_;
  std::string install_;
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
  realapp::Session session_;
};

// The demonstration world as it is: its offer is one a user can take.
TEST_F(FrontdeskRealAppUpdate, UpgradeTwiceInstallsTheServedVersionAndTheNewClientComesBack) {
  const std::string built = UpdateTestRead(std::string(REALAPP_BIN_DIR) + "vexor");
  std::string error;
  ASSERT_TRUE(session_.Start(InstalledClient(cloudsim::testing::WorldFile("demo")), &error)) << error;

  // The offer at the login dialog: "Upgrade" downloads, "Upgrade" again
  // installs.
  const std::string tip = TakeTheOffer();
  ASSERT_NE(tip.find("downloaded completely"), std::string::npos) << tip;
  ASSERT_TRUE(session_.WaitForControl("BtnOK")) << session_.Problem();
  session_.SaveScreen("2-downloaded");
  ASSERT_TRUE(session_.ClickIn("CCheckUpdateDlg", "BtnOK")) << session_.Problem();

  // The client leaves; the downloaded updater, started from the data
  // folder's upd/, replaces the files and waits on its finished page.
  realapp::OutsideClient outside;
  const std::optional<realapp::OutsideView> updater = WaitForTheUpdater(outside, &error);
  ASSERT_TRUE(updater) << error;
  ASSERT_TRUE(
      realapp::WaitUntil([&] { return vexbase::VersionResourceOf(install_ + "vexor") == kNewVersion; }, kUpdateWaitMs))
      << "the installed client replaced";
  // The build's client, only its version resource restamped.
  const std::string installed = UpdateTestRead(install_ + "vexor");
  ASSERT_EQ(installed.size(), built.size());
  size_t changed = 0;
  for (size_t i = 0; i < built.size(); ++i) changed += installed[i] != built[i];
  EXPECT_GT(changed, 0u);
  EXPECT_LE(changed, 32u) << "only the 32-byte version resource differs";
  session_.SaveScreen("3-updated");
  ASSERT_TRUE(CloseTheUpdater(outside, *updater)) << "Finish closes the update installer";

  ASSERT_TRUE(session_.AdoptRestartedClient(60000, &error)) << error;
  // An updated client starts as a first start: its slides, then the login.
  ASSERT_TRUE(session_.WaitForWindow("CStartDlg", 60000)) << "the client came back";
  session_.SaveScreen("4-back");
  ASSERT_TRUE(session_.ClickIn("CStartDlg", "BtnClose")) << session_.Problem();
  ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", 60000)) << "the login dialog after the slides";
  EXPECT_FALSE(std::filesystem::exists(install_ + kInstallJournalName));
  EXPECT_FALSE(std::filesystem::exists(install_ + "updated"));
  EXPECT_FALSE(std::filesystem::exists(install_ + "upgrademd5.ini"));
  struct stat info {};
  ASSERT_EQ(::stat((install_ + "vexor").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u) << "the new client is a program like the old one";

  // Signed in, "Check for updates" says this is the latest version, the
  // new one.
  ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(), session_.sim().Password())) << session_.Problem();
  ASSERT_TRUE(session_.WaitForWindow("CMainWnd", 60000));
  // The world's bulletins pop up after a sign-in of the user's own; the
  // user closes them.
  ASSERT_TRUE(session_.WaitForControl("close", 30000)) << "the bulletins";
  session_.SaveScreen("5-signed-in");
  ASSERT_TRUE(session_.Click("close"));
  ASSERT_TRUE(session_.ClickUntilShown("BtnMenu", "menu_update") && session_.Click("menu_update"))
      << session_.Problem() << (session_.client().Running() ? "" : "; the client ended");
  // The notice, whole: "latest version ... (the current version number: 4.9.2)".
  const std::string latest = std::string(
                                 "The current is the latest version, do not need to upgrade (the current "
                                 "version number: ") +
                             kNewVersion + ")";
  EXPECT_TRUE(realapp::WaitUntil([&] { return session_.probe().FindText(latest).has_value(); }, 30000))
      << "the check's answer names the new version";
  session_.SaveScreen("6-latest");
  const std::optional<realapp::Control> offer = session_.probe().Window("CCheckUpdateDlg");
  EXPECT_FALSE(offer && offer->visible) << "the new client is not offered its own version";
}

// The served client needs a library that neither the update nor the
// installation has (a build of the client against a library of a later
// release): the update installer puts every file back, says so, and the
// client of before comes back when the user closes it.
TEST_F(FrontdeskRealAppUpdate, AClientThatNeedsALibraryTheUpdateDoesNotShipIsPutBackAndTheOldClientComesBack) {
  std::string needy = UpdateTestRead(std::string(REALAPP_BIN_DIR) + "vexor");
  const std::string needed = "libvexlangsel.so";
  const size_t at = needy.find(needed + '\0');
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(needy.find(needed + '\0', at + 1), std::string::npos) << "one name to change";
  needy.replace(at, needed.size(), "libvexlangsem.so");
  const std::string served = temp_.File("needy-vexor");
  UpdateTestWrite(served, needy);
  const std::string world = realapp::EditedDemoWorld(temp_.File("world.json"), [&](Json::Value& edited) {
    for (Json::Value& file : edited["update_files"]) {
      if (file["name"].asString() != "vexor") continue;
      file.removeMember("program");
      file.removeMember("stamped");
      file["path"] = served;
    }
  });
  ASSERT_FALSE(world.empty());
  const std::string installed = UpdateTestRead(install_ + "vexor");
  std::string error;
  ASSERT_TRUE(session_.Start(InstalledClient(world), &error)) << error;
  const std::string tip = TakeTheOffer();
  ASSERT_NE(tip.find("downloaded completely"), std::string::npos) << tip;
  ASSERT_TRUE(session_.WaitForControl("BtnOK")) << session_.Problem();
  ASSERT_TRUE(session_.ClickIn("CCheckUpdateDlg", "BtnOK")) << session_.Problem();

  realapp::OutsideClient outside;
  const std::optional<realapp::OutsideView> updater = WaitForTheUpdater(outside, &error);
  ASSERT_TRUE(updater) << error;
  // The log of the run (UTF-16LE) names the library the loader missed.
  const auto logged = [&](const std::string& text) {
    std::string wide;
    for (const char c : text) wide += std::string{c, '\0'};
    for (const auto& entry : std::filesystem::directory_iterator(data_ + "log")) {
      if (entry.path().string().find("_patchrun_log.txt") != std::string::npos &&
          UpdateTestRead(entry.path().string()).find(wide) != std::string::npos)
        return true;
    }
    return false;
  };
  ASSERT_TRUE(realapp::WaitUntil([&] { return logged("The updated client cannot start"); }, kUpdateWaitMs))
      << "the run refused the client";
  EXPECT_TRUE(logged("libvexlangsem.so"));
  EXPECT_TRUE(UpdateTestRead(install_ + "vexor") == installed) << "the client of before is back in place";
  EXPECT_FALSE(std::filesystem::exists(install_ + kInstallJournalName));
  session_.SaveScreen("3-refused");
  ASSERT_TRUE(CloseTheUpdater(outside, *updater)) << "Close closes the update installer";
  ASSERT_TRUE(session_.AdoptRestartedClient(60000, &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", 60000)) << "the client of before came back";
  EXPECT_TRUE(session_.WaitForControl("BtnLogin")) << session_.Problem();
  session_.SaveScreen("4-back");
  EXPECT_EQ(vexbase::VersionResourceOf(install_ + "vexor"), vexbase::BuildVersion());
}

TEST_F(FrontdeskRealAppUpdate, AClientCutShortOnItsWayIsRefusedAndTheInstalledOneStays) {
  Json::Value cut = ServedClientRoute();
  cut["kind"] = "close";
  cut["bytes"] = 2000000;
  ExpectTheSpoiltClientRefused("/fault", cut);
}

TEST_F(FrontdeskRealAppUpdate, AClientWhoseDigestIsNotTheManifestsIsRefusedAndTheInstalledOneStays) {
  Json::Value swapped = ServedClientRoute();
  swapped["body"] = "a client someone swapped on the way";
  ExpectTheSpoiltClientRefused("/script", swapped);
}

TEST_F(FrontdeskRealAppUpdate, TheClientsStartRollsBackAnUpdateKilledHalfway) {
  // As a killed updater leaves it: the journal names a replaced layout
  // whose old version lies beside it, and a new file.
  const std::string layout = install_ + "ResCfg/LOGIN_DLG.xml";
  const std::string original = UpdateTestRead(layout);
  ASSERT_FALSE(original.empty());
  std::filesystem::rename(layout, layout + ".patchrun-old");
  UpdateTestWrite(layout, "<Window half-applied=\"1\"/>");
  UpdateTestWrite(install_ + "added.txt", "new in the update");
  UpdateTestWrite(install_ + "added.txt.patchrun-new", "new in the update");
  UpdateTestWrite(install_ + kInstallJournalName, "vexor-update-journal 1\nR ResCfg/LOGIN_DLG.xml\nN added.txt\n");

  std::string error;
  ASSERT_TRUE(session_.Start(InstalledClient(cloudsim::testing::WorldFile("demo")), &error)) << error;
  ASSERT_TRUE(session_.WaitForWindow("CLoginDlg", 60000)) << "the login dialog, from the layout put back";
  ASSERT_TRUE(session_.WaitForControl("BtnLogin")) << session_.Problem();
  EXPECT_EQ(UpdateTestRead(layout), original);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(install_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".patchrun-"), std::string::npos) << entry.path();
    EXPECT_NE(name, "added.txt");
  }
}

}  // namespace
