/*
 * Runs the shell layer's calls against a recording back end that notes every request as a line of
 * text, so a test can compare what would have been started with what it expects. The fixture
 * installs the recorder before each test and takes it out afterwards; the tests then call the free
 * functions and read the recorder's calls in order. Two tests build the real desktop back end
 * instead and steer it through PATH, with small scripts in a temporary folder. The autostart test
 * points the configuration folder there as well, so the user's own settings stay untouched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "vexor/base/folders.h"

#include "vexor/shell/recording_shell.h"
#include "vexor/shell/shell.h"
#include "vexor/testsupport/temp_dir.h"

namespace vexshell {
namespace {

class ShellTest : public ::testing::Test {
 protected:
  // The plain pointer is taken before the move, because afterwards `fake` is null and the back end
  // belongs to the shell layer.
  void SetUp() override {
    auto fake = std::make_unique<RecordingShell>();
    shell_ = fake.get();
    SetShellBackend(std::move(fake));
    vextest::WriteFile(dir_.File("/report.txt"), "x");
  }
  // The recorder is replaced here, so shell_ is not to be used after this point.
  void TearDown() override { SetShellBackend(nullptr); }

  vextest::TempDir dir_;
  // Not owned: it points at the recorder handed over in SetUp.
  RecordingShell* shell_ = nullptr;
};

TEST_F(ShellTest, OpensOnlyWebAddressesAndExistingFolders) {
  struct Case {
    std::string target;
    bool opened;
  } cases[] = {
      {"https://portal.example/#?token=a&username=b", true},
      {"http://x", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://x y", false},
      {"-display", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenUrl(c.target), c.opened) << c.target;
  }
  EXPECT_TRUE(OpenFolder(dir_.path()));
  EXPECT_FALSE(OpenFolder(dir_.File("/report.txt"))) << "a file is never opened";
  EXPECT_FALSE(OpenFolder(dir_.File("/missing")));
  // Two addresses and one folder open, so three calls in all show that the refused targets reached
  // no program.
  const std::vector<std::string> calls = shell_->Calls();
  ASSERT_EQ(calls.size(), 3u);
  // The '#' and '&' arrive unchanged, as part of a single argument.
  EXPECT_EQ(calls[0], "launch xdg-open https://portal.example/#?token=a&username=b");
  EXPECT_EQ(calls[2], "launch xdg-open " + dir_.path());
}

// A file of the client's own folder opens with the desktop's opener; one
// that only looks like it (another folder, a way out through "..", a link
// out of the folder, a neighbour whose name starts like the folder, an
// extension the client did not choose) starts nothing.
TEST_F(ShellTest, OpensOnlyTheClientsOwnFilesInsideTheirFolder) {
  namespace fs = std::filesystem;
  const std::string own = dir_.File("/dl");
  // "/dl2" begins with the text of "/dl", so a bare prefix comparison without a separator would
  // let it through.
  const std::string other = dir_.File("/dl2");
  fs::create_directories(own + "/sub");
  fs::create_directories(other);
  // A folder with a permitted extension: the name alone must not be enough.
  fs::create_directories(own + "/folder.mp4");
  for (const char* name : {"/dl/clip.mp4", "/dl/sub/CLIP.MP4", "/dl/run.sh", "/dl2/clip.mp4"}) {
    vextest::WriteFile(dir_.File(name), "x");
  }
  // The link lies inside the folder and has the right extension, but its target is outside; it is
  // refused only if links are resolved before the folder is compared.
  fs::create_symlink(other + "/clip.mp4", own + "/link.mp4");
  struct Case {
    std::string path;
    bool opened;
  } const cases[] = {
      {own + "/clip.mp4", true},
      {own + "/sub/CLIP.MP4", true},
      {own + "/sub/../clip.mp4", true},
      {own + "/run.sh", false},
      {other + "/clip.mp4", false},
      {own + "/sub/../../dl2/clip.mp4", false},
      {own + "/link.mp4", false},
      {own + "/folder.mp4", false},
      {own + "/missing.mp4", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Counting before each case ties a launch to the case that made it: an opened path adds one
    // call, a refused path adds none.
    const size_t before = shell_->Calls().size();
    // The folder is given with a trailing slash here and without one in the last check below.
    // CLIP.MP4 passes against ".mp4", so the extension is compared without regard to case.
    EXPECT_EQ(OpenOwnFile(c.path, own + "/", {".mp4"}), c.opened) << c.path;
    const std::vector<std::string> calls = shell_->Calls();
    ASSERT_EQ(calls.size(), before + (c.opened ? 1 : 0)) << c.path;
    if (c.opened) {
      // The opener gets the resolved path, so own + "/sub/../clip.mp4" is launched as the
      // canonical path of clip.mp4.
      EXPECT_EQ(calls.back(), "launch xdg-open " + fs::canonical(c.path).string());
    }
  }
  // The file exists and its extension is allowed, which leaves the missing folder as the reason
  // for the refusal.
  EXPECT_FALSE(OpenOwnFile(own + "/clip.mp4", own + "/missing/", {".mp4"})) << "no folder, no file of it";
  // An empty list permits nothing, rather than everything.
  EXPECT_FALSE(OpenOwnFile(own + "/clip.mp4", own, {})) << "no extension chosen";
}

TEST_F(ShellTest, ShellExecuteMapsTheClientsOpenCalls) {
  // Each byte of the path becomes one wide character, which gives the right text for ASCII paths.
  const std::wstring folder = L"\"" + std::wstring(dir_.path().begin(), dir_.path().end()) + L"\"";
  const std::wstring file = std::wstring(dir_.path().begin(), dir_.path().end()) + L"/report.txt";
  // ShellExecuteW reports success as a value above 32; smaller values are error codes and not real
  // handles.
  const auto ok = [](HINSTANCE h) { return reinterpret_cast<intptr_t>(h) > 32; };
  EXPECT_TRUE(ok(ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, 1))) << "quoted folder";
  EXPECT_TRUE(ok(ShellExecuteW(nullptr, L"open", L"explorer.exe", (L"/select," + file).c_str(), nullptr, 1)));
  EXPECT_TRUE(ok(ShellExecuteW(nullptr, nullptr, L"https://vendor.example", nullptr, nullptr, 1)));
  EXPECT_FALSE(ok(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, 1))) << "files are not run";
  EXPECT_FALSE(ok(ShellExecuteW(nullptr, L"runas", folder.c_str(), nullptr, nullptr, 1)));
  EXPECT_FALSE(ok(ShellExecuteW(nullptr, L"open", nullptr, nullptr, nullptr, 1)));
  const std::vector<std::string> calls = shell_->Calls();
  // The three refused calls, a file, another verb and a null target, leave no entry.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "launch xdg-open " + dir_.path());
  EXPECT_EQ(calls[1], "launch xdg-open " + dir_.path()) << "revealing opens the file's folder";
  EXPECT_EQ(calls[2], "launch xdg-open https://vendor.example");
}

TEST_F(ShellTest, PickersClipboardAndTrayGoThroughTheBackEnd) {
  // The answers are queued before the dialogs are asked for: one folder answer serves the first
  // call, and the second finds the queue empty.
  shell_->AnswerFolder(std::string("/data/snap"));
  shell_->AnswerFiles({"/a.jpg", "/b.png"});
  EXPECT_EQ(BrowseForFolder("Pick", "/start"), std::optional<std::string>("/data/snap"));
  EXPECT_EQ(BrowseForFolder("Pick", ""), std::nullopt) << "no answer left: cancelled";
  // Two files are queued but multiple selection is off, so the first alone comes back.
  EXPECT_EQ(OpenFilesDialog("Images", "/pics", {"*.jpg", "*.png"}, false), std::vector<std::string>{"/a.jpg"});
  EXPECT_TRUE(SetClipboardText("SN123"));
  EXPECT_EQ(GetClipboardText(), std::optional<std::string>("SN123"));
  EXPECT_TRUE(AddTrayIcon(TrayIcon{0x20000, 1, 5074, "icon.png", ""}));
  EXPECT_EQ(shell_->TrayIcons().size(), 1u);
  // An icon is found again by the same pair of numbers it was added with; the second removal finds
  // none and fails.
  EXPECT_TRUE(RemoveTrayIcon(0x20000, 1));
  EXPECT_FALSE(RemoveTrayIcon(0x20000, 1));
  EXPECT_EQ(shell_->Calls().front(), "pick-folder Pick /start");
  // Index 2, because the cancelled folder dialog was recorded too, at index 1.
  EXPECT_EQ(shell_->Calls()[2], "pick-files Images /pics single *.jpg *.png");
}

TEST_F(ShellTest, TheDesktopHasPickersOnlyWithItsPickerProgramOnThePath) {
  // Copied into a string at once, since setenv may invalidate the text getenv points at.
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Made before PATH changes, so the differing answers below require HasPickers to look at PATH
  // when it is called.
  const std::unique_ptr<IShellBackend> desktop = MakeDesktopShell();
  setenv("PATH", dir_.path().c_str(), 1);
  EXPECT_FALSE(desktop->HasPickers()) << "no picker program in the folder";
  const std::string program = dir_.File("zenity");
  vextest::WriteFile(program, "#!/bin/sh\n");
  EXPECT_FALSE(desktop->HasPickers()) << "a file that cannot run is no picker";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // The missing folder in front shows that the search goes on to the next entry.
  setenv("PATH", ("/nonexistent:" + dir_.path()).c_str(), 1);
  EXPECT_TRUE(desktop->HasPickers());
  setenv("PATH", saved.c_str(), 1);
}

// xclip keeps the text it is given by leaving a child behind that owns the
// clipboard until another program takes it: setting the text waits for
// xclip itself, never for that child (a copy froze the window until the
// user copied something elsewhere).
TEST_F(ShellTest, SettingTheClipboardWaitsForItsProgramNotForTheChildThatKeepsTheText) {
  // PATH is extended rather than replaced this time, because the script below still needs cat,
  // sleep and touch.
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string program = dir_.File("xclip");
  // The script stores its input in "given" and exits at once, leaving a background child that
  // polls for "taken" up to 600 times at 0.1 seconds, about a minute, and then creates "ended". A
  // call that waited for the child would return only after "ended" exists.
  vextest::WriteFile(program, "#!/bin/sh\n"
                              "cat > '" + dir_.File("given") + "'\n"
                              "( i=0; while [ ! -e '" + dir_.File("taken") + "' ] && [ $i -lt 600 ]; do\n"
                              "    sleep 0.1; i=$((i+1)); done; touch '" + dir_.File("ended") + "' ) &\n"
                              "exit 0\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  setenv("PATH", (dir_.path() + ":" + saved).c_str(), 1);
  const std::unique_ptr<IShellBackend> desktop = MakeDesktopShell();
  EXPECT_TRUE(desktop->SetClipboardText("SN123"));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("ended"))) << "the clipboard's owner was waited for";
  EXPECT_EQ(vextest::ReadFile(dir_.File("given")), "SN123");
  // Releases the child, and the wait below lets it finish before the temporary folder goes.
  vextest::WriteFile(dir_.File("taken"), "");
  EXPECT_TRUE(vextest::WaitUntil([&] { return std::filesystem::exists(dir_.File("ended")); }, 30000));
  setenv("PATH", saved.c_str(), 1);
}

TEST_F(ShellTest, StartAtLoginWritesAQuotedAutostartEntry) {
  setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  EXPECT_FALSE(IsStartAtLogin("Vexor"));
  ASSERT_TRUE(SetStartAtLogin("Vexor", {"/opt/vexor/Vexor", "-a", "50% \"off\" $HOME"}, true));
  EXPECT_TRUE(IsStartAtLogin("Vexor"));
  const std::string entry = vextest::ReadFile(dir_.File("/autostart/Vexor.desktop"));
  // The plain arguments stay bare and the third is quoted: its percent sign is doubled, because a
  // single one starts a field code in an Exec line, and its quotes and dollar sign get a
  // backslash.
  EXPECT_NE(entry.find("Exec=/opt/vexor/Vexor -a \"50%% \\\"off\\\" \\$HOME\"\n"), std::string::npos) << entry;
  EXPECT_FALSE(SetStartAtLogin("Vexor", {"/x", "line\nbreak"}, true)) << "no entry can carry a line break";
  EXPECT_TRUE(SetStartAtLogin("../escape", {"/x"}, true));
  EXPECT_TRUE(IsStartAtLogin("../escape"));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("/escape.desktop"))) << "the name stays inside the folder";
  // Writing and asking map the name in the same way, so "../escape" is found again under its
  // changed file name.
  EXPECT_TRUE(std::filesystem::exists(dir_.File("/autostart/" + vexbase::MakeSafeComponent("../escape") + ".desktop")));
  ASSERT_TRUE(SetStartAtLogin("Vexor", {}, false));
  EXPECT_FALSE(IsStartAtLogin("Vexor"));
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace vexshell
