// The update download against the simulator's update repository: the
// upgrade check gives the folder, the fetcher brings the installer, the
// manifest and every listed file that differs from the installed one into
// the data folder's "upd", and nothing whose MD5 the manifest does not
// vouch for stays there.
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include <vexor/base/folders.h>
#include <vexor/testsupport/full_disk.h>
#include <vexor/testsupport/temp_dir.h>

#include "login_fixture.h"
#include "modules/login/update_fetcher.h"

namespace logintest {
namespace {

// FileMd5Hex takes a path, so the bytes go through a temporary file first. Digests for the
// installed list and for wrong manifest entries are made this way.
std::string Md5Of(const std::string& bytes) {
  vextest::TempDir dir;
  vextest::WriteFile(dir.File("f"), bytes);
  return FileMd5Hex(dir.File("f"));
}

// Any stat failure counts as absent, and a folder of that name would count as present, so callers
// pass the full path of a file.
bool FetchedFileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The defaults describe an ordinary package: compared with the installed list, named in the
// manifest and present on the server. Cases change one trait at a time; listed=false keeps a file
// on the server but out of the manifest, and served=false does the reverse.
cloudsim::UpdateFile File(std::string name, std::string content, int isMd5 = 1, std::string md5 = "",
                          bool listed = true, bool served = true) {
  return cloudsim::UpdateFile{std::move(name), std::move(content), isMd5, std::move(md5), listed, served, "", false};
}

// Gives each test an empty download folder and an installed list with three known digests. The
// tests tell the outcomes apart by the wParam of WM_HUB_UPDATE_DOWNLOAD_END: 1 after a cancel, 2
// without upgrade information, 4 when the installer or the update folder is refused, 5 when a
// later file fails.
class HubletUpdateFetch : public HostFixture {
 protected:
  void SetUp() override {
    // Nothing an earlier test fetched is there.
    std::filesystem::remove_all(Folder());
    HostFixture::SetUp();
    // What the installer left: one package as it is now, one older.
    vextest::WriteFile(installed_.File("setupmd5.ini"), "[same.zip]\r\nMD5=" + Md5Of("same bytes") +
                                                            "\r\n[changed.zip]\r\nMD5=" + Md5Of("old bytes") +
                                                            "\r\n[updated]\r\nMD5=" + Md5Of("updater") + "\r\n");
    // The path is set on the class and not on an object, so it would outlive this test; TearDown
    // has to take it back.
    CUpdateFetcher::SetInstalledListPath(installed_.File("setupmd5.ini"));
  }
  // The host goes down first, and the path is reset while installed_ still exists, since members
  // are destroyed only after TearDown.
  void TearDown() override {
    HostFixture::TearDown();
    CUpdateFetcher::SetInstalledListPath("");
  }

  // Replaces the whole list, so a test that loops over cases starts each round with just the files
  // it names.
  void Repository(std::vector<cloudsim::UpdateFile> files) {
    sim_->EditWorld([&](cloudsim::World& world) { world.updateFiles = std::move(files); });
  }

  // The upgrade check, then the download up to its last event.
  void CheckAndFetch() {
    // A failing ASSERT leaves only this helper, not the calling test, which then goes on to its
    // own checks.
    ASSERT_EQ(login().CheckUpgrade(0), 0);
    const Seen checked = WaitFor(WM_HUB_CHECK_UPGRADE_RSP);
    ASSERT_EQ(checked.result.nCode, 0);
    UpgradeInfo info{};
    ASSERT_EQ(login().GetUpgradeInfo(&info), 1);
    // 0 means only that the request was taken. A download that is later refused also starts with
    // 0, and its outcome comes as a message.
    ASSERT_EQ(login().LoadUdpateFile(), 0);
    EXPECT_EQ(login().GetUpdateLoading(), 1);
    // Either final message ends the wait. Tests that call this helper repeatedly must clear seen_
    // first, or the END of the previous round would satisfy the condition at once.
    ASSERT_TRUE(hubtest::PumpUntil(
        [&] { return CountOf(WM_HUB_UPDATE_DOWNLOAD_SUCCESS) + CountOf(WM_HUB_UPDATE_DOWNLOAD_END) > 0; }, 10000));
    // The last message can arrive while the fetcher is still running, so the helper waits for it
    // to stop before files are checked or another round begins.
    hubtest::PumpUntil([] { return !CUpdateFetcher::IsRunning(); });
  }

  // Names come in order of arrival, so comparing the whole vector checks both which files were
  // fetched and in what order.
  std::vector<std::string> ProgressNames() {
    std::vector<std::string> names;
    for (const Seen& seen : SeenOf(WM_HUB_UPDATE_DOWNLOAD_PROGRESS)) names.push_back(RecordOf<UpdateFileProgress>(seen).name);
    return names;
  }

  // DataFolder() is joined without a separator and must therefore end in one; the trailing slash
  // here lets callers append a file name directly.
  std::string Folder() const { return vexbase::DataFolder() + "upd/"; }

  vextest::TempDir installed_;
};

TEST_F(HubletUpdateFetch, FetchesChangedAndMissingFilesAndSkipsUnchangedOnes) {
  // Each entry stands for one rule: same.zip matches its installed digest, changed.zip differs,
  // pkg/added.zip is not installed and needs a subfolder, and updated matches but is fetched
  // anyway. The font and browser2.zip are skipped although the installed list does not name them.
  Repository({
      File("patchrun", "installer v2"),
      File("same.zip", "same bytes"),
      File("changed.zip", "new bytes"),
      File("pkg/added.zip", "added bytes"),
      File("updated", "updater"),
      File("msyh.ttf", "font"),
      File("browser2.zip", "old browser"),
      File("browser4.zip", "new browser"),
      File("unlisted.zip", "not for this client", 1, "", false),
  });
  CheckAndFetch();

  ASSERT_EQ(CountOf(WM_HUB_UPDATE_DOWNLOAD_SUCCESS), 1u);
  EXPECT_EQ(CountOf(WM_HUB_UPDATE_DOWNLOAD_END), 0u);
  // Nine files are in the repository and one is unlisted, which leaves 8, and 8 + 2 = 10. The
  // total includes the three listed files that are skipped, so it exceeds the five progress
  // messages.
  EXPECT_EQ(WaitFor(WM_HUB_UPDATE_DOWNLOAD_START).wParam, 10u) << "8 listed files + 2";
  // "patchrun" is listed but not installed, so it is fetched again; the
  // update program is fetched whatever the installed list says.
  EXPECT_EQ(ProgressNames(),
            (std::vector<std::string>{"patchrun", "changed.zip", "pkg/added.zip", "updated", "browser4.zip"}));
  const std::vector<Seen> progress = SeenOf(WM_HUB_UPDATE_DOWNLOAD_PROGRESS);
  ASSERT_EQ(progress.size(), 5u);
  // The step follows the place in the manifest, not the number of files fetched: changed.zip is
  // the second download but the third entry, which gives 4. The skipped same.zip has used up a
  // step.
  EXPECT_EQ(RecordOf<UpdateFileProgress>(progress[1]).step, 4) << "changed.zip is listed third";
  EXPECT_EQ(RecordOf<UpdateFileProgress>(progress[1]).total, 10);

  EXPECT_EQ(vextest::ReadFile(Folder() + "patchrun"), "installer v2");
  EXPECT_EQ(vextest::ReadFile(Folder() + "changed.zip"), "new bytes");
  EXPECT_EQ(vextest::ReadFile(Folder() + "pkg/added.zip"), "added bytes");
  EXPECT_EQ(vextest::ReadFile(Folder() + "updated"), "updater");
  EXPECT_EQ(vextest::ReadFile(Folder() + "browser4.zip"), "new browser");
  for (const char* skipped : {"same.zip", "msyh.ttf", "browser2.zip", "unlisted.zip"}) {
    EXPECT_FALSE(FetchedFileExists(Folder() + skipped)) << skipped;
  }
  // A missing file alone could also mean fetched and then deleted; the empty journal rules that
  // out.
  EXPECT_TRUE(sim_->JournalFor(19, "/update/4.9.2/same.zip").empty()) << "an unchanged file is not even asked for";
}

TEST_F(HubletUpdateFetch, AFileWhoseMd5DoesNotMatchIsRefusedAndDeleted) {
  // The third entry carries the digest of other bytes, so its download completes and only the
  // comparison fails. The entries around it show what happens to files before and after the
  // refusal.
  Repository({
      File("patchrun", "installer"),
      File("good.zip", "good"),
      File("tampered.zip", "tampered bytes", 1, Md5Of("what the vendor built")),
      File("after.zip", "never reached"),
  });
  CheckAndFetch();
  const Seen end = WaitFor(WM_HUB_UPDATE_DOWNLOAD_END);
  EXPECT_EQ(end.wParam, 5u);
  EXPECT_EQ(CountOf(WM_HUB_UPDATE_DOWNLOAD_SUCCESS), 0u);
  EXPECT_FALSE(FetchedFileExists(Folder() + "tampered.zip"));
  EXPECT_EQ(vextest::ReadFile(Folder() + "good.zip"), "good") << "files fetched before stay";
  // The first refused file ends the whole run; the fetcher does not go on with the next entry.
  EXPECT_FALSE(FetchedFileExists(Folder() + "after.zip"));
}

// A download cut short (the connection dropped halfway) and one the disk
// does not take whole: the update is refused (step 5, the download
// failure), and the short file is not left as if it were the package.
TEST_F(HubletUpdateFetch, ACutDownloadOrAFullDiskRefusesTheUpdateAndLeavesNoShortFile) {
  // 256 KiB is larger than both limits used below: the connection closes after 131072 bytes, and
  // the disk takes 65536.
  const std::string client(256 * 1024, 'c');
  for (const bool fullDisk : {false, true}) {
    Repository({File("patchrun", "installer"), File("vexor", client), File("after.zip", "never reached")});
    sim_->ClearScripts();
    if (!fullDisk) {
      sim_->InjectFault(cloudsim::RouteKey{cloudsim::kClientUpdateService, "GET", "/update/4.9.2/vexor"},
                        cloudsim::Fault::Close(client.size() / 2));
    }
    // Drops the END of the first round, which would otherwise end the second wait too early.
    seen_.clear();
    {
      // The inner scope lifts the disk limit before the checks run. In the cut-download round the
      // optional stays empty and the disk is not limited.
      std::optional<vextest::FullDisk> disk;
      // The nine bytes of the installer still fit, so the failure falls on the large file and the
      // step is 5, not 4.
      if (fullDisk) disk.emplace(64 * 1024);
      CheckAndFetch();
    }
    const char* what = fullDisk ? "full disk" : "cut download";
    EXPECT_EQ(WaitFor(WM_HUB_UPDATE_DOWNLOAD_END).wParam, 5u) << what;
    EXPECT_EQ(CountOf(WM_HUB_UPDATE_DOWNLOAD_SUCCESS), 0u) << what;
    EXPECT_FALSE(FetchedFileExists(Folder() + "vexor")) << what;
    EXPECT_FALSE(FetchedFileExists(Folder() + "after.zip")) << what;
  }
}

TEST_F(HubletUpdateFetch, TheInstallerMustBeTheOneTheManifestNames) {
  struct Case {
    const char* what;
    std::vector<cloudsim::UpdateFile> files;
  };
  // In the first case the manifest holds another digest; in the second the server has the
  // installer but the manifest does not name it. Both must end alike.
  const Case cases[] = {
      {"wrong MD5", {File("patchrun", "swapped installer", 1, Md5Of("real installer"))}},
      {"not listed", {File("patchrun", "unvouched installer", 1, "", false), File("a.zip", "a")}},
  };
  for (const Case& c : cases) {
    Repository(c.files);
    seen_.clear();
    CheckAndFetch();
    EXPECT_EQ(WaitFor(WM_HUB_UPDATE_DOWNLOAD_END).wParam, 4u) << c.what;
    // START is sent only once the installer has been accepted, so a refusal at step 4 comes
    // without one.
    EXPECT_EQ(CountOf(WM_HUB_UPDATE_DOWNLOAD_START), 0u) << c.what;
    EXPECT_FALSE(FetchedFileExists(Folder() + "patchrun")) << c.what;
  }
}

TEST_F(HubletUpdateFetch, AListedFileTheServerLacksOrAnUnsafeNameEndsWithStepFive) {
  struct Case {
    const char* name;
    bool served;
  };
  // Only gone.zip is missing from the server. The other three are served, so their failure comes
  // from the name: one climbs out at once, one is absolute, and one climbs out after a harmless
  // first component.
  const Case cases[] = {{"gone.zip", false}, {"../escape.zip", true}, {"/etc/abs.zip", true}, {"a/../../b.zip", true}};
  for (const Case& c : cases) {
    Repository({File("patchrun", "installer"), File(c.name, "bytes", 1, "", true, c.served)});
    seen_.clear();
    CheckAndFetch();
    EXPECT_EQ(WaitFor(WM_HUB_UPDATE_DOWNLOAD_END).wParam, 5u) << c.name;
  }
  // Seen from "upd", "../escape.zip" would land directly in the data folder.
  EXPECT_FALSE(FetchedFileExists(vexbase::DataFolder() + "escape.zip"));
  // The journal covers all four rounds, so this shows that the two names with ".." were refused
  // before a request was made.
  for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
    EXPECT_EQ(entry.request.path.find(".."), std::string::npos) << entry.request.target;
  }
}

TEST_F(HubletUpdateFetch, AFileTheManifestGivesNoMd5IsSkippedOrRefused) {
  // Compared ("NULL" with the installed list's "NULL"): skipped. Not
  // compared: fetched, and then nothing vouches for it.
  Repository({File("patchrun", "installer"), File("nothing.zip", "x", 1, "NULL"), File("blind.zip", "y", 0, "NULL")});
  CheckAndFetch();
  EXPECT_EQ(WaitFor(WM_HUB_UPDATE_DOWNLOAD_END).wParam, 5u);
  // blind.zip reports progress although it is refused and deleted, so a progress message does not
  // mean that the file was accepted.
  EXPECT_EQ(ProgressNames(), (std::vector<std::string>{"patchrun", "blind.zip"}));
  EXPECT_TRUE(sim_->JournalFor(cloudsim::kClientUpdateService, "/update/4.9.2/nothing.zip").empty());
  EXPECT_FALSE(FetchedFileExists(Folder() + "blind.zip"));
}

TEST_F(HubletUpdateFetch, AnUpdateFolderOutsideVerifiedTlsIsRefused) {
  Repository({File("patchrun", "installer")});
  // Host, port and folder lead to the simulator's own update service; the link differs in using
  // plain http.
  const std::string plain = "http://127.0.0.1:" + std::to_string(sim_->Port(cloudsim::kClientUpdateService)) +
                            "/update/4.9.2";
  // The scripted answer is a successful one, so the upgrade check passes and the refusal has to
  // come from the download.
  sim_->Script(cloudsim::RouteKey{cloudsim::kClientUpdateService, "GET", "/app/upgrade"},
               cloudsim::Answer::Envelope(0, "success", R"({"version":"4.9.2","link":")" + plain + R"("})"));
  CheckAndFetch();
  EXPECT_EQ(WaitFor(WM_HUB_UPDATE_DOWNLOAD_END).wParam, 4u);
  EXPECT_TRUE(sim_->JournalFor(cloudsim::kClientUpdateService, "/update/4.9.2/patchrun").empty());
  EXPECT_FALSE(FetchedFileExists(Folder() + "patchrun"));
}

TEST_F(HubletUpdateFetch, WithoutUpgradeInformationOrAfterACancelNothingIsFetched) {
  Repository({File("patchrun", "installer"), File("a.zip", "a")});
  ASSERT_EQ(login().LoadUdpateFile(), 0);
  EXPECT_EQ(WaitFor(WM_HUB_UPDATE_DOWNLOAD_END).wParam, 2u) << "no upgrade check answered yet";

  ASSERT_EQ(login().CheckUpgrade(0), 0);
  WaitFor(WM_HUB_CHECK_UPGRADE_RSP);
  // A cancel that lands while the first file is on its way stops the rest.
  relay_.onMessage = [this](UINT msg, WPARAM, LPARAM) {
    // START follows the accepted installer, so the cancel falls between the installer and a.zip.
    if (msg == WM_HUB_UPDATE_DOWNLOAD_START) login().CancelLoadUdpateFile();
    return LRESULT{1};
  };
  ASSERT_EQ(login().LoadUdpateFile(), 0);
  // The END of the first call, without upgrade information, is still counted, so the cancelled run
  // brings the second.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return relay_.Count(WM_HUB_UPDATE_DOWNLOAD_END) == 2; }, 10000));
  hubtest::PumpUntil([] { return !CUpdateFetcher::IsRunning(); });
  EXPECT_EQ(relay_.All().back().wParam, 1u) << "cancelled";
  EXPECT_EQ(login().GetUpdateLoading(), 0);
  EXPECT_FALSE(FetchedFileExists(Folder() + "a.zip"));
  EXPECT_TRUE(sim_->JournalFor(19, "/update/4.9.2/a.zip").empty());
}

// No fixture is needed, because SafeUpdatePath works on the name alone.
TEST(HubletUpdateNames, OnlyRelativePathsOfSafeComponentsAreAccepted) {
  struct Case {
    const char* name;
    const char* expected;  // nullptr: refused
  };
  // Backslashes become slashes before the components are judged, so "\\abs" is refused like
  // "/abs". Nothing is normalised away: "a/../b" would stay inside the folder but is refused for
  // its "..", and "a//b" and "dir/" for an empty component.
  const Case cases[] = {
      {"patchrun", "patchrun"},       {"pkg/core.zip", "pkg/core.zip"}, {"pkg\\win.zip", "pkg/win.zip"},
      {"", nullptr},                  {"..", nullptr},                  {"../x", nullptr},
      {"a/../b", nullptr},            {"/abs", nullptr},                {"\\abs", nullptr},
      {"a//b", nullptr},              {"./a", nullptr},                 {"dir/", nullptr},
      {"bad\x01name", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> safe = SafeUpdatePath(c.name);
    if (c.expected) {
      ASSERT_TRUE(safe.has_value()) << c.name;
      EXPECT_EQ(*safe, c.expected) << c.name;
    } else {
      EXPECT_FALSE(safe.has_value()) << c.name << " -> " << safe.value_or("");
    }
  }
}

}  // namespace
}  // namespace logintest
