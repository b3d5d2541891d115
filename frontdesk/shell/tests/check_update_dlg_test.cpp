// The update dialog on the fake business layer: offered and forced
// updates, the download's progress, failures by step, cancelling, and the
// start of the update program once the files are in place.
#include <corekit/md5.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/app_context.h"
#include "shell/check_update_dlg.h"
#include "shell/update_launch.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"

namespace {

// Puts a recording window in the place of the main window, so a test can read what the update
// dialog sends to it.
class FrontdeskUpdateDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    GetAppContext()->hMainWnd = main_.hwnd();
  }
  // Read from the context at each call, because the handle is cleared when the dialog closes and
  // changes when another opens.
  HWND Dialog() const { return GetAppContext()->hUpdateDlg; }
  void Send(UINT msg, WPARAM wParam = 0) {
    SendMessageW(Dialog(), msg, wParam, 0);
    ui().Pump();
  }
  // What the download leaves: the recording update program and its manifest.
  void PlaceDownloadedProgram() {
    // The program is a shell script that writes its arguments, one to a line, into output_, so
    // that file exists only if the script was really run. The manifest names this one file with
    // the MD5 of the same text, which makes the pair match until a test alters the program.
    std::filesystem::create_directories(UpdateFolder());
    output_ = DataFolder() + "updated-args.txt";
    const std::string program = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + output_ + "'\n";
    std::ofstream(UpdateFolder() + "updated") << program;
    std::ofstream(UpdateFolder() + "upgrademd5.ini")
        << "[Summary]\nCount=1\n[File0]\nFileName=updated\nMD5=" << MD5(program).toString() << "\n";
  }
  bool MainSawExit() {
    for (const auto& r : main_.received()) {
      if (r.msg == WM_UI_EXIT_FOR_UPDATE) return true;
    }
    return false;
  }

  RecordingTarget main_;
  std::string output_;
};

// The second argument of Open forces the update: both buttons are disabled, and the download
// starts without a click.
TEST_F(FrontdeskUpdateDlgTest, AForcedUpdateDownloadsAndStartsTheProgramWithoutAClick) {
  // A leftover file from an earlier download, to show that the update folder is emptied before new
  // files arrive.
  std::filesystem::create_directories(UpdateFolder() + "old");
  std::ofstream(UpdateFolder() + "old/stale.bin") << "x";
  ASSERT_NE(CCheckUpdateDlg::Open(nullptr, true), nullptr);
  ui().Pump();
  EXPECT_FALSE(ui().Enabled(L"BtnOK"));
  EXPECT_FALSE(ui().Enabled(L"BtnCancel"));
  EXPECT_TRUE(hub().Called("HubletLogin.LoadUdpateFile"));
  EXPECT_TRUE(hub().Called("HubletLogin.SetUpdateLoading"));
  EXPECT_FALSE(std::filesystem::exists(UpdateFolder() + "old")) << "the folder is emptied first";
  EXPECT_TRUE(ui().Visible(L"DownloadProgress"));

  Send(WM_UI_UPDATE_CHECKED, 4);
  // The progress record is laid out by hand: a 32-bit step at offset 0 and the file name from byte
  // 8, ended by the zero fill. Its address travels in wParam, which works with a local array
  // because SendMessageW returns only after the message is handled.
  char record[268] = {};
  const int32_t step = 2;
  std::memcpy(record, &step, sizeof step);
  std::strcpy(record + 8, "updated");
  Send(WM_UI_UPDATE_DOWNLOADING, reinterpret_cast<WPARAM>(record));
  EXPECT_EQ(ui().Text(L"LbCheckTip"), L"Downloading the update file updated");

  PlaceDownloadedProgram();
  // Taken before the message is sent, since the dialog closes while handling it and the context no
  // longer names it.
  HWND dialog = Dialog();
  Send(WM_UI_UPDATE_DOWNLOADED);
  EXPECT_TRUE(MainSawExit());
  EXPECT_FALSE(IsWindow(dialog));
  // The program runs as a process of its own, so its output is waited for. The shell creates the
  // file empty before printf writes to it, hence the second wait for a size above 0.
  ASSERT_TRUE(vextest::WaitUntil([&] { return std::filesystem::exists(output_); }));
  ASSERT_TRUE(vextest::WaitUntil([&] { return std::filesystem::file_size(output_) > 0; }));
}

// Without the force flag nothing is downloaded until OK is clicked. After that OK is hidden, and
// Cancel stops the download and closes the dialog.
TEST_F(FrontdeskUpdateDlgTest, AnOfferedUpdateWaitsForOkAndACancelStopsTheDownload) {
  ASSERT_NE(CCheckUpdateDlg::Open(nullptr, false), nullptr);
  ui().Pump();
  EXPECT_EQ(ui().Text(L"LbCheckTip"),
            L"Check to the latest version, whether to upgrade? (the current version number: 4.9.1)");
  EXPECT_FALSE(hub().Called("HubletLogin.LoadUdpateFile"));
  ASSERT_TRUE(ui().Click(L"BtnOK"));
  EXPECT_TRUE(hub().Called("HubletLogin.LoadUdpateFile"));
  EXPECT_FALSE(ui().Visible(L"BtnOK"));
  HWND dialog = Dialog();
  ASSERT_TRUE(ui().Click(L"BtnCancel"));
  ui().Pump();
  EXPECT_TRUE(hub().Called("HubletLogin.CancelLoadUdpateFile"));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(GetAppContext()->hUpdateDlg, nullptr);
}

// Steps 2 and 5 share the download text, while 9, which has no text of its own, gets the same
// general one as 1.
TEST_F(FrontdeskUpdateDlgTest, EachFailureStepShowsItsTextAndLeavesTheDialogToClose) {
  struct Case {
    WPARAM step;
    const wchar_t* text;
  };
  const Case cases[] = {
      {1, L"Update failure"},
      {2, L"Upgrade file download failure, upgrade failure!"},
      {5, L"Upgrade file download failure, upgrade failure!"},
      {6, L"Upgrade process startup failure, upgrade failure!"},
      {kUpdateNotInPlaceStep,
       L"This Vexor cannot be updated from here: its program folder is not yours to write (it was installed by the "
       L"system's package manager). Update it the way it was installed, for example with \"sudo apt install "
       L"./vexor_<version>_amd64.deb\". Vexor keeps running."},
      {9, L"Update failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Opened as a forced update, whose Cancel starts disabled; the failure has to enable it and
    // rename it to Close, or the user could not leave the dialog.
    ASSERT_NE(CCheckUpdateDlg::Open(nullptr, true), nullptr);
    ui().Pump();
    Send(WM_UI_UPDATE_FAILED, c.step);
    EXPECT_EQ(ui().Text(L"LbCheckTip"), c.text);
    EXPECT_FALSE(ui().Visible(L"DownloadProgress"));
    EXPECT_TRUE(ui().Enabled(L"BtnCancel"));
    EXPECT_EQ(ui().Text(L"BtnCancel"), L"Close");
    // Destroyed so that the next case starts with a new dialog and not with this one's failure
    // text.
    DestroyWindow(Dialog());
    ui().Pump();
  }
}

// Three conditions are taken in turn: the client exists in the folder, no package list names it,
// and the user may write the folder.
TEST_F(FrontdeskUpdateDlgTest, OnlyAFolderWhoseClientTheUserMayWriteIsUpdatedInPlace) {
  vextest::TempDir folder;
  const std::string program = folder.path() + "/";
  EXPECT_FALSE(UpdatesInPlace(program)) << "no client to replace";
  vextest::WriteFile(program + "vexor", "client");
  EXPECT_TRUE(UpdatesInPlace(program));
  vextest::TempDir packageInfo;
  // The list's file name carries the architecture here and is plain in the package manager test
  // below; both forms have to be recognised.
  vextest::WriteFile(packageInfo.File("vexor:amd64.list"), program + "vexor\n");
  EXPECT_FALSE(UpdatesInPlace(program, packageInfo.path())) << "the package manager's installation";
  // Root may write regardless of the mode bits, so the check would fail for it. The mode is
  // restored afterwards so that the temporary folder can be removed.
  if (geteuid() != 0) {
    ::chmod(program.c_str(), 0555);
    EXPECT_FALSE(UpdatesInPlace(program)) << "a folder the user may not write";
    ::chmod(program.c_str(), 0755);
  }
}

TEST_F(FrontdeskUpdateDlgTest, UnderThePackageManagerANewerVersionIsSaidOnceAndNothingIsDownloaded) {
  vextest::TempDir folder;
  const std::string program = folder.path() + "/";
  vextest::WriteFile(program + "vexor", "client");
  vextest::TempDir packageInfo;
  vextest::WriteFile(packageInfo.File("vexor.list"), "/opt\n" + program + "vexor\n");
  UpgradeInfo info{};
  info.nStrategy = 1;
  // Offers one version and returns what the notice said, or an empty text if no box came up. The
  // box is destroyed each time, so the next call cannot read an old notice.
  const auto offer = [&](int isAuto, const char* version) {
    info.bAuto = isAuto;
    // One byte less than the array is copied, so the last keeps the zero it was initialised with
    // and ends the text.
    std::strncpy(info.achVersion, version, sizeof(info.achVersion) - 1);
    const bool inPlace = OfferUpdateInPlace(info, program, packageInfo.path());
    ui().Pump();
    const HWND box = GetAppContext()->hNotifyMsg;
    std::wstring said;
    if (box && IsWindow(box)) {
      said = ui().Text(L"note");
      DestroyWindow(box);
      ui().Pump();
    }
    EXPECT_FALSE(inPlace) << version;
    return said;
  };
  const std::wstring notice =
      L"Vexor 4.9.2 is available. This Vexor was installed by the system's package manager, "
      L"which installs the new version (for example \"sudo apt update\" and then \"sudo apt "
      L"upgrade\"); nothing is downloaded here.";
  EXPECT_EQ(offer(1, "4.9.2"), notice) << "the automatic check says it";
  // The version already announced is remembered between calls: a repeat of 4.9.2 is silent for the
  // automatic check, but not for the user's own check or for 4.9.3.
  EXPECT_EQ(offer(1, "4.9.2"), L"") << "once: the next start says nothing";
  EXPECT_EQ(offer(0, "4.9.2"), notice) << "the user's own check says it again";
  EXPECT_NE(offer(1, "4.9.3").find(L"Vexor 4.9.3 is available."), std::wstring::npos) << "a newer version again";
  EXPECT_EQ(Dialog(), nullptr) << "no update dialog";
  EXPECT_FALSE(hub().Called("HubletLogin.LoadUdpateFile")) << "nothing is downloaded";
  EXPECT_FALSE(std::filesystem::exists(UpdateFolder()));

  // With the package list gone, the same folder counts as the user's own, and the same offer now
  // returns true.
  std::filesystem::remove(packageInfo.File("vexor.list"));
  info.bAuto = 1;
  EXPECT_TRUE(OfferUpdateInPlace(info, program, packageInfo.path()))
      << "a folder of the user's own is updated in place";
}

TEST_F(FrontdeskUpdateDlgTest, AProgramChangedAfterTheDownloadIsRefusedWithStep6) {
  ASSERT_NE(CCheckUpdateDlg::Open(nullptr, true), nullptr);
  ui().Pump();
  PlaceDownloadedProgram();
  // The manifest holds the MD5 of the script as first written, so one appended line is enough to
  // break the match. The program must then not run, which the missing output file shows.
  std::ofstream(UpdateFolder() + "updated", std::ios::app) << "echo changed\n";
  Send(WM_UI_UPDATE_DOWNLOADED);
  EXPECT_FALSE(MainSawExit());
  ASSERT_NE(Dialog(), nullptr) << "the dialog stays open";
  EXPECT_EQ(ui().Text(L"LbCheckTip"), L"Upgrade process startup failure, upgrade failure!");
  EXPECT_FALSE(std::filesystem::exists(output_));
}

}  // namespace
