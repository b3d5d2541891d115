// End to end: the client's start-up and login dialog over hublet, apigate
// and the simulator's demonstration world in process; and the program
// itself on a private X server, signed in by hand-over.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <apigate/account_records.h>
#include <corekit/base64.h>
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/directui/control.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/end_watcher.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <thread>

#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/settings/settings_dlg.h"
#include "shell/settings/settings_models.h"
#include "base/wm_ui_ids.h"
#include "shell/start_state.h"
#include "base/upload_statistics.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"

// Runs the client against a simulator of its service that is started inside the test process, and
// in one test starts the real program under its own X server. The fixture brings the simulator up
// before the user interface and takes them down in the reverse order. A test then builds the
// application object, calls Init, and drives sign-in, update or settings through named controls.
// Results arrive later through the message loop, so the tests pump until a condition holds and
// then compare the client's windows and files with the simulator's world or journal.
extern char** environ;

namespace {

// A missing path makes stat fail and gives false, as does a path that names a plain file.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class FrontdeskE2eTest : public FrontdeskUiBase {
 protected:
  // The simulator has to run before the base fixture and the client start. A failed assertion here
  // skips the test body, but TearDown still runs.
  void SetUp() override {
    cloudsim::Options options = cloudsim::testing::WorldOptions("demo");
    // With two failures allowed, the first wrong password leaves one try and the second locks the
    // account.
    options.maxLoginFailures = 2;
    // Not a whole number of minutes on purpose: the lock text has to round 90 seconds up to 2
    // minutes.
    options.lockSeconds = 90;
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(options, &error);
    ASSERT_TRUE(sim_) << error;
    const cloudsim::World world = sim_->WorldCopy();
    ASSERT_FALSE(world.accounts.empty());
    // A copy taken at the start. A password changed later in the simulator does not reach it.
    account_ = world.accounts.front();
    FrontdeskUiBase::SetUp();
    // A run that ended in an earlier test may have left its quit request.
    MSG stale{};
    // Several tests wait for WM_QUIT as their proof that the client ended. A leftover one would
    // satisfy that wait at once.
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // The client side goes first, while the simulator can still answer it. The null check covers a
  // SetUp that failed before the simulator started.
  void TearDown() override {
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }

  // Types into emptied fields (a remembered account may have filled them).
  void TypeLogin(const std::string& account, const std::string& password) {
    // Typing adds to what a field holds, so a second attempt in the same dialog would otherwise
    // join two account names.
    ClearFields();
    // A failed assertion leaves only this helper, not the calling test. The test then fails at its
    // own wait for the sign-in.
    ASSERT_TRUE(ui().Type(L"CbAccount", vexbase::Utf8ToWide(account)));
    ASSERT_TRUE(ui().Type(L"EditPwd", vexbase::Utf8ToWide(password)));
    ASSERT_TRUE(ui().Click(L"BtnLogin"));
  }

  // Waits until the running sign-in is over and then reads the tip, so it must follow TypeLogin.
  // It uses EXPECT because a fatal assertion cannot return from a function with a result; after a
  // timeout it returns whatever text is there.
  std::wstring FailedLoginTip() {
    EXPECT_TRUE(PumpUntilRealTime([] { return !GetStartState().loggingIn; }));
    return ui().Text(L"TipText");
  }

  void ClearFields() {
    for (const wchar_t* field : {L"CbAccount", L"EditPwd"}) {
      // A missing control is passed over here; the Type call that follows in TypeLogin reports it.
      if (auto* control = ui().Find(field)) control->SetText(L"");
    }
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::Account account_;
};

TEST_F(FrontdeskE2eTest, TheFirstAccountSignsInThroughTheDialog) {
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  ASSERT_NE(GetAppContext()->hLoginDlg, nullptr);
  TypeLogin(account_.account, account_.password);
  // The sign-in is answered over the network layer, so the main window appears only some time
  // after the click.
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }));
  EXPECT_EQ(GetAppContext()->hLoginDlg, nullptr) << "the dialog closed";
  // Each account gets its own folder below Users, and the client has to create the working folders
  // in it during sign-in.
  const std::string user = DataFolder() + "Users/" + account_.account + "/";
  for (const char* folder : {"snapshot", "recordsave", "KeepPic", "BlackPic", "FacePic", "Examsave"})
    EXPECT_TRUE(IsFolder(user + folder)) << folder;
  EXPECT_NE(FindWindowW(L"CMainWnd", nullptr), nullptr);
  EXPECT_FALSE(ui().Text(L"BtnMenu").empty());
}

TEST_F(FrontdeskE2eTest, WrongPasswordLockAndDisabledAccountShowTheirTexts) {
  // Status 0 disables the second account. The world is edited before the client starts, so its
  // sign-in meets the changed state.
  sim_->EditWorld([](cloudsim::World& world) { world.accounts[1].status = 0; });
  const cloudsim::Account disabled = sim_->WorldCopy().accounts[1];
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  TypeLogin(account_.account, "not-the-password");
  // One of the two allowed failures is used up, so the text names 1 remaining try.
  EXPECT_EQ(FailedLoginTip(), LangFormat("STRING_WRONG_PASSWORD", 1));
  TypeLogin(account_.account, "still-not-it");
  EXPECT_EQ(FailedLoginTip(), LangFormat("STRING_LOCK_ACCOUNT", 2)) << "90 seconds are 2 minutes";
  // The first account is locked by now, so the disabled case needs the other one. Its password is
  // right, which leaves the status as the only cause of refusal.
  TypeLogin(disabled.account, disabled.password);
  // The client shows its own text for error code 9 here.
  EXPECT_EQ(FailedLoginTip(), GetErrorCodeText(9));
  EXPECT_EQ(GetAppContext()->hMainWnd, nullptr);
}

TEST_F(FrontdeskE2eTest, ASimulatorTokenSignsInWithoutTheDialog) {
  // The simulator issues the token directly, so the client never sees the password in this test.
  const std::string token = sim_->SignIn(account_.account);
  ASSERT_FALSE(token.empty());
  // The hand-over is one command-line word after the program name, with the token, the account
  // name and the origin as fields joined by an ampersand.
  CFrontdeskApp app(vexbase::Utf8ToWide("vexor vexor_kefu:token:" + token + "&name:" + account_.account + "&from:demo/"));
  ASSERT_TRUE(app.Init());
  // Checked straight after Init, before any pumping: the dialog must not even appear for a moment
  // while the token is verified.
  EXPECT_EQ(GetAppContext()->hLoginDlg, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }));
  EXPECT_EQ(ui().ModalCount(), 0);
}

TEST_F(FrontdeskE2eTest, ABadTokenGetsTheModalBoxAndEndsTheRunWithZero) {
  std::wstring reason;
  // The answer is registered before the start, so it is in place when the box opens. It reads the
  // reason first, because closing the box takes the text away.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
    reason = ui().Text(L"note");
    box.Close(1);
  });
  CFrontdeskApp app(L"vexor vexor_kefu:token:no-such-token&name:x&from:demo/");
  ASSERT_TRUE(app.Init());
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().ModalCount() == 1; }));
  EXPECT_FALSE(reason.empty());
  MSG msg{};
  // The message is removed rather than only looked at, which fills msg for the next check and
  // leaves no quit request behind.
  ASSERT_TRUE(PumpUntilRealTime([&] { return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0; }, 5000));
  // The wParam of WM_QUIT is the exit code of the run.
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(GetAppContext()->hMainWnd, nullptr);
}

// The program on its own X server (xvfb-run), handed the first account
// with the password on its standard input.
// The update repository lists the installer, a recording update program
// that writes its arguments to the returned file, and one more file.
std::string ListRecordingUpdate(cloudsim::testing::StartedSimulator& sim, const std::string& dataFolder) {
  // The file lies outside the upd folder, so a download cannot create it. If it exists, the update
  // program has run.
  const std::string output = dataFolder + "updated-args.txt";
  // The script writes each argument on a line of its own, so one argument gives one line and a
  // second would show as another. The path stands in single quotes and must not contain one
  // itself.
  const std::string program = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + output + "'\n";
  sim.EditWorld([&](cloudsim::World& world) {
    // This replaces the whole list. The order matters to the cancel test, which holds the answer
    // for notes.txt and expects the program before it to be on disk already.
    world.updateFiles = {cloudsim::UpdateFile{"patchrun", "#!/bin/sh\n", 1, "", true, true, "", false},
                         cloudsim::UpdateFile{"updated", program, 1, "", true, true, "", false},
                         cloudsim::UpdateFile{"notes.txt", "new version\n", 1, "", true, true, "", false}};
  });
  return output;
}

std::string ReadE2eFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The client leaves for the update (its loop is told to end, the login
// dialog is gone) and the update program, running on its own, wrote the
// argument it was given.
void ExpectLeftForUpdate(const std::string& output) {
  MSG msg{};
  // Taking the quit request out of the queue also keeps it from later waits.
  EXPECT_TRUE(PumpUntilRealTime([&] { return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0; }));
  EXPECT_EQ(GetAppContext()->hLoginDlg, nullptr);
  // The shell creates the output file before printf fills it, so existence alone could still mean
  // an empty file. The writer is a separate process, hence the polling.
  ASSERT_TRUE(vextest::WaitUntil([&] { return std::filesystem::exists(output) && std::filesystem::file_size(output) > 0; }));
  // The whole file is compared, so an extra argument or a second start that changed the content
  // would fail.
  EXPECT_EQ(ReadE2eFile(output), "-startupgrade#" + vexbase::ProgramFolder() + "\n");
}

TEST_F(FrontdeskE2eTest, AForcedUpdateDownloadsAndStartsTheUpdateProgramWithoutAClick) {
  const std::string output = ListRecordingUpdate(*sim_, DataFolder());
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  // Update mode 0 forces the offered version.
  ASSERT_TRUE(GetConfigPtr()->SetUpdateMode(0));
  ExpectLeftForUpdate(output);
  // The other listed files are downloaded too, not only the program that gets started.
  EXPECT_TRUE(std::filesystem::exists(DataFolder() + "upd/notes.txt"));
}

TEST_F(FrontdeskE2eTest, CancellingDuringTheDownloadStopsItAndStartsNothing) {
  const std::string output = ListRecordingUpdate(*sim_, DataFolder());
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  ASSERT_TRUE(GetConfigPtr()->SetUpdateMode(1));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hUpdateDlg != nullptr; }));
  UpgradeInfo info{};
  // The version is part of the download address, so it is needed to name the one answer to hold.
  ASSERT_EQ(GetLoginPtr()->GetUpgradeInfo(&info), 1);
  // The last listed file's answer is held, so the download is under way.
  cloudsim::Fault hold = cloudsim::Fault::Delay(60000);
  sim_->InjectFault(cloudsim::RouteKey{cloudsim::kClientUpdateService, "GET",
                                       std::string("/update/") + info.achVersion + "/notes.txt"},
                    hold);
  ASSERT_TRUE(ui().Click(L"BtnOK"));
  // The program precedes notes.txt in the list. Once it is on disk, the download has reached or is
  // about to reach the held file.
  ASSERT_TRUE(PumpUntilRealTime([] { return std::filesystem::exists(vexbase::DataFolder() + "upd/updated"); }));
  // The handle is kept because the context field no longer helps to ask about this window once the
  // dialog has gone.
  HWND dialog = GetAppContext()->hUpdateDlg;
  ASSERT_TRUE(ui().Click(L"BtnCancel"));
  // Lets the held request finish, so the download can notice the cancel without sitting out the
  // minute.
  sim_->ReleaseHeld();
  EXPECT_TRUE(PumpUntilRealTime([&] { return !IsWindow(dialog); }));
  // The dialog may close before the download has stopped, so the loading state gets a wait of its
  // own.
  EXPECT_TRUE(PumpUntilRealTime([] { return GetLoginPtr()->GetUpdateLoading() == 0; }));
  EXPECT_NE(GetAppContext()->hLoginDlg, nullptr) << "the client stays";
  EXPECT_FALSE(std::filesystem::exists(output)) << "nothing was started";
}

TEST_F(FrontdeskE2eTest, AProgramChangedAfterTheDownloadIsRefusedWithStep6) {
  const std::string output = ListRecordingUpdate(*sim_, DataFolder());
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  ASSERT_TRUE(GetConfigPtr()->SetUpdateMode(1));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hUpdateDlg != nullptr; }));
  ASSERT_TRUE(ui().Click(L"BtnOK"));
  // The download has to be complete and accepted before the file is changed; otherwise the test
  // would exercise another check.
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"LbCheckTip") == LangText("STRING_UPGRADE_FILE_DOWN_IF_UPDATE"); }));
  // An added line leaves a script that would still run and write the output, so only a renewed
  // check before the start can stop it. The temporary stream closes at the end of the statement,
  // which puts the change on disk before the click.
  std::ofstream(DataFolder() + "upd/updated", std::ios::app) << "echo changed\n";
  ASSERT_TRUE(ui().Click(L"BtnOK"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"LbCheckTip") == LangText("STRING_UPGRADE_FAIL_PRO_CGP"); }));
  EXPECT_NE(GetAppContext()->hUpdateDlg, nullptr) << "the dialog stays with its close button";
  EXPECT_NE(GetAppContext()->hLoginDlg, nullptr);
  // The old script lines are still in the file, so a missing output shows that it was not run at
  // all.
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(FrontdeskE2eTest, AnOfferedUpdateDownloadsTheListedFilesAndStartsTheUpdateProgramAfterOk) {
  const std::string output = ListRecordingUpdate(*sim_, DataFolder());
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  // Update mode 1 with the service's strategy 1: offered, not forced.
  ASSERT_TRUE(GetConfigPtr()->SetUpdateMode(1));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hUpdateDlg != nullptr; })) << "the sign-in check offers it";
  // The expected tip is two language texts, the offered version and a full-width closing bracket.
  EXPECT_EQ(ui().Text(L"LbCheckTip"),
            LangText("STRING_CHECK_LAST_VERSION_IF_LOAD") + LangText("STRING_CUR_VERSION_CGP") + L"4.9.1\uFF09");
  EXPECT_FALSE(std::filesystem::exists(DataFolder() + "upd/updated")) << "an offer waits for OK";
  // The first OK starts the download. The second one, after the tip has changed, starts the update
  // program.
  ASSERT_TRUE(ui().Click(L"BtnOK"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"LbCheckTip") == LangText("STRING_UPGRADE_FILE_DOWN_IF_UPDATE"); }))
      << vexbase::WideToUtf8(ui().Text(L"LbCheckTip"));
  EXPECT_TRUE(std::filesystem::exists(DataFolder() + "upd/notes.txt"));
  ASSERT_TRUE(ui().Click(L"BtnOK"));
  ExpectLeftForUpdate(output);
}

TEST_F(FrontdeskE2eTest, APasswordChangeThroughItsModelEndsInTheSuccessTipAndTellsTheMainWindow) {
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  TypeLogin(account_.account, account_.password);
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }));
  RecordingTarget main;
  // From here on, messages meant for the main window go to a recording window, so the test can see
  // them arrive.
  GetAppContext()->hMainWnd = main.hwnd();
  CCfgModifyPwd& model = CCfgModifyPwd::Get();
  model.Load();
  // Load fills in the password of the current sign-in.
  EXPECT_EQ(model.currentPassword, vexbase::Utf8ToWide(account_.password));
  model.newPassword = L"changed-pass1";
  // Apply acts on a changed model and clears the mark, which the check after it confirms.
  model.changed = 1;
  EXPECT_TRUE(model.Apply());
  EXPECT_EQ(model.changed, 0);
  ASSERT_TRUE(PumpUntilRealTime([&] {
    // Other messages may arrive as well, so the whole record is searched and not just its first
    // entry.
    for (const auto& r : main.received()) {
      if (r.msg == WM_UI_PASSWORD_CHANGED) return true;
    }
    return false;
  }));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_MD_PWD_SUC_MRP"));
  // The recording window is a local object. The context must not keep its handle once the test has
  // returned.
  GetAppContext()->hMainWnd = nullptr;
}

// Owns the program run under xvfb-run. The constructor starts it with a small environment of its
// own and hands the password over a pipe; the destructor ends the whole process group and collects
// the child. If the pipe or the start fails, pid_ stays 0, started() is false and the destructor
// does nothing.
class ProgramOnXvfb {
 public:
  ProgramOnXvfb(const std::string& account, const std::string& password, const std::string& dataFolder,
                const std::string& runtimeFolder) {
    int input[2];
    if (pipe(input) != 0) return;
    const std::string program = std::string(FRONTDESK_PROGRAM_DIR) + "vexor";
    // The -a option lets xvfb-run look for a free server number, so parallel runs do not collide.
    // The dash after the account stands in the password's place and keeps it off the command line.
    std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 1280x800x24 -nolisten tcp", program,
                                  "normalLoginFull:" + account + ",-"};
    // The array only points into the strings of args, so args must not change until the start is
    // done. The null pointer marks its end.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The child gets just these entries and the few names copied below, so a DISPLAY or another
    // setting of the test run does not reach it. Names that are not set are left out.
    std::vector<std::string> env{"VEXOR_DATA_DIR=" + dataFolder, "VEXOR_RUNTIME_DIR=" + runtimeFolder};
    for (const char* name : {"PATH", "HOME", "VEXOR_SERVICE_INI", "TMPDIR"}) {
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end of the pipe becomes the child's standard input.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    // Without this the child would hold a write end itself and never see the end of its input.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child leads a new process group whose number is its own pid. The destructor relies on
    // that to reach xvfb-run, the server and the program together.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // On failure the content of pid_ is not to be relied on, so it is set back to 0, the value for
    // nothing started.
    if (posix_spawnp(&pid_, "xvfb-run", &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    // The server and the program carry the data folder in their
    // environment: they go with a test that ends without its destructors.
    if (pid_ > 0) watcher_.Watch(pid_, args.back(), "VEXOR_DATA_DIR=" + dataFolder, "");
    // The newline ends the password line. The text fits easily into the pipe's buffer, so the
    // write does not wait for the program to read.
    const std::string line = password + "\n";
    // A short write leaves the program without its password: it signs in
    // nobody and the test sees no main window.
    [[maybe_unused]] const ssize_t written = write(input[1], line.data(), line.size());
    // Closing the last write end gives the program the end of its input after the one line.
    close(input[1]);
  }
  ~ProgramOnXvfb() {
    if (pid_ <= 0) return;
    // A negative number addresses the process group. Ending xvfb-run alone could leave the program
    // or the server behind.
    kill(-pid_, SIGTERM);
    int status = 0;
    // Collects the child, so no zombie stays. The watcher is dismissed only after this, which
    // keeps the processes covered until they are gone.
    waitpid(pid_, &status, 0);
    watcher_.Dismiss();
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
  vextest::EndWatcher watcher_;
};

TEST_F(FrontdeskE2eTest, TheProgramOnAPrivateXServerSignsInByHandOver) {
  // Declared before the program, so it is destroyed after it: the folder is removed only when the
  // program no longer uses it.
  vextest::TempDir programData;
  ProgramOnXvfb program(account_.account, account_.password, programData.path(), DataFolder() + "run/");
  ASSERT_TRUE(program.started());
  // This test creates no client of its own, so the window found is the other program's. The long
  // limit leaves time for an X server and a full start.
  EXPECT_TRUE(PumpUntilRealTime([] { return FindWindowW(L"CMainWnd", nullptr) != nullptr; }, 60000));
  EXPECT_EQ(FindWindowW(L"CLoginDlg", nullptr), nullptr) << "no dialog after a hand-over";
  EXPECT_TRUE(IsFolder(programData.path() + "Users/" + account_.account + "/snapshot"));
}

}  // namespace

namespace {

// The push-filter entry of the system messages as the configuration module
// holds it (the sign-in fetches it from the service).
MsgFilterGroup SystemFilterEntry() {
  // Without a configuration module the record stays zeroed. Its group_id of 0 is what the test
  // below takes as not fetched yet.
  MsgFilterSetting filter{};
  if (HubletCfg* config = GetConfigPtr()) config->GetMsgFilter(&filter);
  return filter.system;
}

TEST_F(FrontdeskE2eTest, TheSettingsDialogChangesThePasswordAndStoresItsTabsThroughHublet) {
  CFrontdeskApp app(L"vexor");
  ASSERT_TRUE(app.Init());
  TypeLogin(account_.account, account_.password);
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->hMainWnd != nullptr; }));
  // The filter arrives after the main window does. Opening the dialog earlier would show it
  // without the stored values.
  ASSERT_TRUE(PumpUntilRealTime([] { return SystemFilterEntry().group_id != 0; }));
  ASSERT_EQ(SystemFilterEntry().push_on, 1);
  RecordingTarget main;
  GetAppContext()->hMainWnd = main.hwnd();
  // The test picks the option that is not set: from mode 0 it goes to 1, from another mode to 0.
  // It therefore does not depend on the starting value.
  const int updateMode = GetConfigPtr()->GetUpdateMode();
  const std::string snapshots = DataFolder() + "chosen-snapshots/";

  ASSERT_NE(ShowSettingDlg(), nullptr);
  ASSERT_TRUE(ui().Click(L"BtnMsgSetting"));
  // The button starts selected because system messages are pushed, so the click after it switches
  // them off.
  ASSERT_TRUE(ui().Selected(L"BtnRcvSys"));
  ASSERT_TRUE(ui().Click(L"BtnRcvSys"));
  ASSERT_TRUE(ui().Click(L"BtnUpdateSet"));
  ASSERT_TRUE(ui().Click(updateMode == 0 ? L"BtnRemInstall" : L"BtnAutoInstall"));
  ASSERT_TRUE(ui().Click(L"BtnFileSet"));
  ui().Find(L"EditSnapShotPath")->SetText(vexbase::Utf8ToWide(snapshots));
  ASSERT_TRUE(ui().Click(L"BtnModifyPwd"));
  const std::wstring changed = L"Changed#pass1";
  ASSERT_TRUE(ui().Type(L"EditOldPwd", vexbase::Utf8ToWide(account_.password)));
  ASSERT_TRUE(ui().Type(L"EditNewPwd", changed));
  ASSERT_TRUE(ui().Type(L"EditConfirmPwd", changed));
  // The tabs were only filled in so far. This one click has to store all of them.
  ASSERT_TRUE(ui().Click(L"BtnApply"));

  ASSERT_TRUE(PumpUntilRealTime([&] {
    for (const auto& r : main.received()) {
      if (r.msg == WM_UI_PASSWORD_CHANGED) return true;
    }
    return false;
  }));
  EXPECT_EQ(FindWindowW(L"CCfgContainerDlg", nullptr), nullptr);
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_MD_PWD_SUC_MRP"));
  // The filter is saved by its own request, so it may be confirmed later than the password change.
  ASSERT_TRUE(PumpUntilRealTime([] { return SystemFilterEntry().push_on == 0; })) << "the service took the filter";
  const cloudsim::World world = sim_->WorldCopy();
  // The world stores filtered groups by id, so the id is looked up through the title first.
  const auto group = std::find_if(world.messages.groups.begin(), world.messages.groups.end(),
                                  [](const cloudsim::SeedMessageGroup& g) { return g.title == "system"; });
  ASSERT_NE(group, world.messages.groups.end());
  ASSERT_EQ(world.messages.filteredOutByUser.size(), 1u) << "the signed-in account's own filter";
  const std::vector<std::string>& filteredOut = world.messages.filteredOutByUser.begin()->second;
  EXPECT_NE(std::find(filteredOut.begin(), filteredOut.end(), group->id), filteredOut.end())
      << "system messages are no longer pushed";
  EXPECT_EQ(GetConfigPtr()->GetUpdateMode(), updateMode == 0 ? 1 : 0);
  EXPECT_EQ(GetConfigPtr()->GetSnapshotPath(), snapshots);

  // The dialog is opened again to show that the values come from storage and not from the controls
  // of the first one.
  ShowSettingDlg();
  ASSERT_TRUE(ui().Click(L"BtnMsgSetting"));
  EXPECT_FALSE(ui().Selected(L"BtnRcvSys")) << "a new dialog reads the stored values";
  EXPECT_EQ(ui().Text(L"EditSnapShotPath"), vexbase::Utf8ToWide(snapshots));
  EXPECT_TRUE(ui().Selected(updateMode == 0 ? L"BtnRemInstall" : L"BtnAutoInstall"));
  ASSERT_TRUE(ui().Click(L"BtnCancel"));
  // Lets the closing dialog work off its messages while the recording window still exists.
  ui().Pump();
  GetAppContext()->hMainWnd = nullptr;
}

}  // namespace

namespace {

// Reads the event list from the Base64 field of a recorded request. The text is copied into the
// result while the codec still exists, and a failed decode gives an empty string.
std::string TrackedList(const cloudsim::JournalEntry& entry) {
  const std::string data = entry.request.Value("data");
  lBase64 codec;
  const char* text = codec.Base64Decode(data.data(), static_cast<int>(data.size()));
  return text ? text : "";
}

TEST_F(FrontdeskE2eTest, UsageEventsReachTheTrackingEndpointGroupedAndARefusedUploadKeepsThem) {
  // No application and no sign-in are needed here; the module alone supplies the address and the
  // sender.
  InitHublet();
  ASSERT_FALSE(StatisticsAddress().empty()) << "the simulator names its tracking address";
  CUploadStatistics statistics(PlayerModuleStatisticsSender(), false);
  statistics.SetAgentHeader(StatisticsAgentHeader("4.9.1", 77, 9001));
  int64_t time = 1765000000;
  // The time is raised before it is stored, so the events are 501 at 1765000001, 502 at 1765000002
  // and 501 at 1765000003.
  for (int32_t event : {501, 502, 501}) {
    StatisticsEvent record;
    record.event = event;
    record.time = ++time;
    statistics.PushEvent(record);
  }
  const cloudsim::RouteKey track{cloudsim::kStatsService, "POST", CUploadStatistics::kTrackPath};
  cloudsim::Fault busy = cloudsim::Fault::ServiceCode(1, "busy");
  // The refusal applies to one request, so the second upload gets through without further set-up.
  busy.times = 1;
  sim_->InjectFault(track, busy);
  EXPECT_FALSE(statistics.Upload());
  EXPECT_EQ(statistics.QueuedCount(), 3u) << "a refused upload keeps everything";
  EXPECT_TRUE(statistics.Upload());
  EXPECT_EQ(statistics.QueuedCount(), 0u);

  const std::vector<cloudsim::JournalEntry> posts = sim_->JournalFor(cloudsim::kStatsService, CUploadStatistics::kTrackPath);
  // The journal holds the refused request as well as the accepted one.
  ASSERT_EQ(posts.size(), 2u);
  for (const cloudsim::JournalEntry& post : posts) {
    EXPECT_EQ(post.request.Header("U-Agent"), "hd|pc|4.9.1|77|9001");
    // Events are grouped by number: both 501 entries come first in time order, then the 502 pushed
    // between them. Both posts must match, which shows that the refused list was sent again
    // unchanged.
    EXPECT_EQ(TrackedList(post),
              "[{\"event\":501,\"properties\":{\"time\":1765000001}},"
              "{\"event\":501,\"properties\":{\"time\":1765000003}},"
              "{\"event\":502,\"properties\":{\"time\":1765000002}}]");
  }
}

}  // namespace
