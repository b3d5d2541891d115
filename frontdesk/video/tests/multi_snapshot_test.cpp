// The multi-window snapshot dialog on the fake: the batch's capture
// requests and its poll on the manual clock, a picture the player writes
// seconds late still taken, short, half-written and missing pictures
// counted as failures and deleted, cancelling deleting the batch,
// and saving the selected pictures under their names (names that differ in
// letter case alone refused).
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/gfx/picture.h>

#include <cstring>
#include <cwctype>
#include <ctime>
#include <filesystem>
#include <functional>

#include "testkit/fake_fixture.h"
#include "base/app_context.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "ui/pictures/snapshot_wait.h"
#include "video/snapshots/multi_snap_shot_dlg.h"

namespace {

// Drives the snapshot dialog against a fake player that only records the requested paths, so the
// tests write the JPEG files themselves. Open names and starts a batch, IssueAll steps the manual
// clock until each request is out, and PollUntilResult advances it until the dialog has its
// result. That order matters: the recorded paths are complete only once the worker has finished.
// Saving and cancelling go through button clicks, and the tests then compare files, notices and
// recorded activities.
bool MultiSnapTestExists(const std::wstring& path) { return std::filesystem::exists(vexbase::WideToUtf8(path)); }

class FrontdeskMultiSnapshotTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // Folder() builds its path from this same user name, so the two have to agree.
    std::strcpy(hub().login().lastLogin.achUser, "dana");
    ASSERT_TRUE(vexbase::EnsureFolder(Folder()));
    SdkStoreInfo store{};
    // The slash cannot stand in a file name, so a name built from this store shows whether it was
    // made safe.
    std::strcpy(store.achStoreName, "North/Shop");
    hub().main().stores[12] = store;
  }
  void TearDown() override {
    // A worker still pacing on the manual clock is let go first.
    clock().ReleaseSleepers();
    CMultiSnapShotDlg::Destroy();
    FrontdeskUiTest::TearDown();
  }
  std::string Folder() { return vexbase::UserFolder("dana") + "snapshot/"; }
  // The size check guards the tests themselves: a picture no larger than kShortPictureBytes would
  // be counted as a failure even though it is whole.
  static void WriteJpeg(const std::wstring& path) {
    ASSERT_TRUE(vexgfx::Picture(320, 240, 0xFF3060A0).SaveJpeg(vexbase::WideToUtf8(path)));
    ASSERT_GT(std::filesystem::file_size(vexbase::WideToUtf8(path)), CMultiSnapShotDlg::kShortPictureBytes);
  }
  // As the main window opens it for `cells` playing windows.
  CMultiSnapShotDlg* Open(int cells) {
    CMultiSnapShotDlg* dialog = CMultiSnapShotDlg::Show();
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    dialog->Reset();
    std::vector<std::wstring> paths;
    windows_.clear();
    for (int i = 0; i < cells; ++i) {
      PlayWndInfo info{};
      // Made-up handle values, 0x5100 for the first tile, 0x5101 for the second. No real window
      // stands behind them; the fake only records the request.
      info.hWnd = 0x5100 + i;
      // Matches the store entered in SetUp, from which the file name takes its first part.
      info.nStoreId = 12;
      std::snprintf(info.achAlias, sizeof(info.achAlias), "Gate %d", i + 1);
      std::wstring path;
      dialog->MakeFileName(info, i, &path);
      paths.push_back(path);
      windows_.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(info.hWnd)));
    }
    dialog->SetWindows(paths, windows_);
    // Requests of an earlier batch are dropped before the dialog is shown, so IssueAll counts from
    // zero when a test opens the dialog repeatedly.
    hub().qzsdk().screenShots.clear();
    dialog->ShowCentered();
    return dialog;
  }
  // The worker posts one request, then waits 100 ms of the clock before
  // the next.
  void IssueAll(size_t count) {
    // For three windows: wait for request 1, advance, wait for request 2, advance, wait for
    // request 3, stop. The clock is not moved after the last request, so the time PollUntilResult
    // measures starts there.
    for (size_t issued = 1; issued <= count; ++issued) {
      ASSERT_TRUE(PumpUntilRealTime([&] { return hub().qzsdk().screenShots.size() >= issued; }, 10000));
      if (issued == count) break;
      // The worker must already be asleep when the clock moves. If the clock advanced first, the
      // worker would start its pause from the later time and nobody would wake it.
      ASSERT_TRUE(clock().WaitForSleepers(1, 10000));
      ui().Advance(CMultiSnapShotDlg::kCapturePauseMs);
    }
    // Once the worker has ended, no further request can be added, so the tests may read the
    // recorded paths.
    CMultiSnapShotDlg::Get()->WaitForWorker();
  }
  // Lets the clock run until the result shows, `meanwhile` called with the
  // time passed at each step; returns the time the result took.
  uint64_t PollUntilResult(CMultiSnapShotDlg* dialog, const std::function<void(uint64_t)>& meanwhile = {}) {
    uint64_t waitedMs = 0;
    // The bound of twice the wait turns a dialog that never finishes into a failed expectation
    // instead of an endless loop.
    while (dialog->Loading() && waitedMs < 2 * kSnapshotWaitMs) {
      // Called before the clock moves, so a picture written here is in place for any look the
      // dialog takes during this step.
      if (meanwhile) meanwhile(waitedMs);
      ui().Advance(kSnapshotLookMs);
      waitedMs += kSnapshotLookMs;
    }
    EXPECT_FALSE(dialog->Loading());
    return waitedMs;
  }
  // The wait ends at the first poll from kSnapshotWaitMs after the last
  // request on.
  static void ExpectGivenUpAtTheWaitsEnd(uint64_t waitedMs) {
    EXPECT_GE(waitedMs, kSnapshotWaitMs);
    EXPECT_LE(waitedMs, kSnapshotWaitMs + CMultiSnapShotDlg::kPollMs);
  }
  // A batch in which each picture arrives in time: the files are all written before the clock
  // runs, so the result must come within one poll interval.
  CMultiSnapShotDlg* Captured(int cells) {
    CMultiSnapShotDlg* dialog = Open(cells);
    if (!dialog) return nullptr;
    IssueAll(static_cast<size_t>(cells));
    for (const std::string& path : hub().qzsdk().screenShots) WriteJpeg(vexbase::Utf8ToWide(path));
    EXPECT_LE(PollUntilResult(dialog), CMultiSnapShotDlg::kPollMs);
    return dialog;
  }
  // A missing or differently typed control counts as unchecked.
  static bool Checked(CMultiSnapShotDlg* dialog, int tile) {
    auto* check = dynamic_cast<DirectUICore::CCheckBoxUI*>(dialog->TileControl(tile, L"ckSelect"));
    return check && check->GetCheck();
  }
  static void Name(CMultiSnapShotDlg* dialog, int tile, const std::wstring& name) {
    dialog->TileControl(tile, L"EditFilePath")->SetText(name);
  }

  std::vector<HWND> windows_;
};

TEST_F(FrontdeskMultiSnapshotTest, EachWindowIsCapturedOnceUnderItsSafeName) {
  CMultiSnapShotDlg* dialog = Open(3);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Loading());
  ASSERT_NO_FATAL_FAILURE(IssueAll(3));
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S", &local);
  ASSERT_EQ(hub().qzsdk().screenShots.size(), 3u);
  for (int tile = 0; tile < 3; ++tile) {
    // The parts are the store, the window's alias, the local time to the second and the tile
    // number counted from 1, so windows with equal aliases still get different names.
    const std::string name = vexbase::MakeSafeComponent("North/Shop") + "-" +
                             vexbase::MakeSafeComponent("Gate " + std::to_string(tile + 1)) + "-" +
                             stamp + "-" + std::to_string(tile + 1);
    EXPECT_EQ(vexbase::WideToUtf8(dialog->TileControl(tile, L"EditFilePath")->GetText()), name);
    EXPECT_EQ(hub().qzsdk().screenShots[tile], Folder() + name + ".jpg");
  }
  EXPECT_TRUE(dialog->Loading()) << "no picture has arrived";
}

TEST_F(FrontdeskMultiSnapshotTest, OnlyTheFirstTwentyFiveWindowsGetTiles) {
  // One window more than there are tiles; the extra one must get neither a tile nor a request.
  CMultiSnapShotDlg* dialog = Open(CMultiSnapShotDlg::kTiles + 1);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->PictureCount(), static_cast<size_t>(CMultiSnapShotDlg::kTiles));
  ASSERT_NO_FATAL_FAILURE(IssueAll(CMultiSnapShotDlg::kTiles));
  // IssueAll returns only after the worker has ended, so an extra request would show here.
  EXPECT_EQ(hub().qzsdk().screenShots.size(), static_cast<size_t>(CMultiSnapShotDlg::kTiles));
}

TEST_F(FrontdeskMultiSnapshotTest, APictureWrittenLateIsTakenAndNoneByTheWaitsEndFails) {
  // When the player writes the picture after the last request (0: never).
  const struct {
    uint64_t writtenAtMs;
  } cases[] = {{CMultiSnapShotDlg::kPollMs}, {1250}, {kSnapshotWaitMs - CMultiSnapShotDlg::kPollMs}, {0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writtenAtMs);
    CMultiSnapShotDlg* dialog = Open(2);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(IssueAll(2));
    const std::wstring first = vexbase::Utf8ToWide(hub().qzsdk().screenShots[0]);
    const std::wstring late = vexbase::Utf8ToWide(hub().qzsdk().screenShots[1]);
    WriteJpeg(first);
    const uint64_t waitedMs = PollUntilResult(dialog, [&](uint64_t passedMs) {
      // Compared for equality, so a case's time must be a multiple of kSnapshotLookMs; any other
      // value would never match and the picture would never be written.
      if (c.writtenAtMs != 0 && passedMs == c.writtenAtMs) WriteJpeg(late);
    });
    if (c.writtenAtMs != 0) {
      // Strictly later, because the picture is written at the start of a step and seen at the
      // earliest when that step's advance has run.
      EXPECT_GT(waitedMs, c.writtenAtMs);
      EXPECT_LE(waitedMs, c.writtenAtMs + CMultiSnapShotDlg::kPollMs) << "taken at the next poll";
      EXPECT_EQ(dialog->Succeeded(), 2);
      EXPECT_EQ(dialog->Failed(), 0);
      EXPECT_EQ(dialog->PicturePath(1), late);
      EXPECT_TRUE(Checked(dialog, 1));
      EXPECT_TRUE(MultiSnapTestExists(late)) << "a late picture is kept";
    } else {
      ExpectGivenUpAtTheWaitsEnd(waitedMs);
      EXPECT_EQ(dialog->Succeeded(), 1);
      EXPECT_EQ(dialog->Failed(), 1);
      EXPECT_TRUE(dialog->PicturePath(1).empty());
    }
    ASSERT_TRUE(ui().Click(L"BtnCancel"));
    // Cancelling deletes pictures that were taken successfully too, which also leaves the folder
    // clear for the next case.
    EXPECT_FALSE(MultiSnapTestExists(first));
    EXPECT_FALSE(MultiSnapTestExists(late));
  }
}

TEST_F(FrontdeskMultiSnapshotTest, ShortHalfWrittenAndLatePicturesFailAndCancelDeletesTheBatch) {
  CMultiSnapShotDlg* dialog = Open(4);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NO_FATAL_FAILURE(IssueAll(4));
  std::vector<std::wstring> paths;
  for (const std::string& path : hub().qzsdk().screenShots) paths.push_back(vexbase::Utf8ToWide(path));
  WriteJpeg(paths[0]);
  WriteJpeg(paths[1]);
  // Cut to exactly the limit, which shows that a file of kShortPictureBytes still counts as short
  // and only a larger one can pass.
  std::filesystem::resize_file(vexbase::WideToUtf8(paths[1]), CMultiSnapShotDlg::kShortPictureBytes);
  WriteJpeg(paths[2]);
  // A JPEG ends with a two-byte end marker. Without it the file looks like one the player is still
  // writing.
  std::filesystem::resize_file(vexbase::WideToUtf8(paths[2]), std::filesystem::file_size(vexbase::WideToUtf8(paths[2])) - 2);
  // paths[3] arrives only after the wait gave up.
  ExpectGivenUpAtTheWaitsEnd(PollUntilResult(dialog));
  EXPECT_EQ(dialog->Succeeded(), 1);
  EXPECT_EQ(dialog->Failed(), 3);
  EXPECT_EQ(ui().Text(L"note"), L"1 screenshots succeeded and 3 screenshots failed");
  EXPECT_EQ(dialog->PicturePath(0), paths[0]);
  EXPECT_TRUE(Checked(dialog, 0));
  for (int tile = 1; tile < 4; ++tile) {
    SCOPED_TRACE(tile);
    EXPECT_TRUE(dialog->PicturePath(tile).empty());
    EXPECT_FALSE(MultiSnapTestExists(paths[tile])) << "a failed picture leaves no file";
  }
  // The late picture's name stays reserved for it.
  const std::wstring missedName = std::filesystem::path(vexbase::WideToUtf8(paths[3])).stem().wstring();
  // No file of this name exists yet, so the refusal below comes from the batch's own record of the
  // missed picture and not from the disk.
  Name(dialog, 0, missedName);
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_FILE_EXIST_SGP"));
  EXPECT_TRUE(MultiSnapTestExists(paths[0]));
  // Arrives after its tile was counted as failed; cancelling must still delete it.
  WriteJpeg(paths[3]);
  ASSERT_TRUE(ui().Click(L"BtnCancel"));
  for (const std::wstring& path : paths) EXPECT_FALSE(MultiSnapTestExists(path)) << vexbase::WideToUtf8(path);
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  // One entry, from the cancel; the refused save before it added none.
  EXPECT_EQ(hub().qzsdk().activities, std::vector<std::string>{"6 2"});
  EXPECT_EQ(dialog->PictureCount(), 0u);
}

// One refused save for a batch of two pictures; names and selected are indexed by tile.
struct MultiSnapSaveRefusal {
  const char* what;
  std::vector<std::wstring> names;
  std::vector<bool> selected;
  bool existingTarget;  // a file of the first name is in the folder already
  const char* notice;
};

TEST_F(FrontdeskMultiSnapshotTest, SaveRefusalsMoveNothing) {
  // Names are compared as they would be saved, in lower case: Front and FRONT would both become
  // front.jpg. In the last case the file front.jpg is put in the folder beforehand.
  const MultiSnapSaveRefusal cases[] = {
      {"case-only duplicate", {L"Front", L"FRONT"}, {true, true}, false, "STRING_NAME_REPEAT_TIP"},
      {"empty name", {L"", L"Back"}, {true, true}, false, "STRING_FILENAME_EMPTY_TIP"},
      {"dots only", {L"..", L"Back"}, {true, false}, false, "STRING_FILENAME_EMPTY_TIP"},
      {"nothing selected", {L"Front", L"Back"}, {false, false}, false, "STRING_NEED_SELECT_PIC"},
      {"lower-cased target taken", {L"Front", L"Back"}, {true, true}, true, "STRING_FILE_EXIST_SGP"},
  };
  for (const MultiSnapSaveRefusal& refusal : cases) {
    SCOPED_TRACE(refusal.what);
    CMultiSnapShotDlg* dialog = Captured(2);
    ASSERT_NE(dialog, nullptr);
    const std::wstring folder = vexbase::Utf8ToWide(Folder());
    std::wstring taken = folder + refusal.names[0] + L".jpg";
    // Starts after the folder part, since only the file name is lower-cased. Changing the folder's
    // letters could point to another directory.
    for (size_t i = folder.size(); i < taken.size(); ++i) taken[i] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(taken[i])));
    if (refusal.existingTarget) WriteJpeg(taken);
    for (int tile = 0; tile < 2; ++tile) {
      Name(dialog, tile, refusal.names[tile]);
      if (!refusal.selected[tile]) {
        dynamic_cast<DirectUICore::CCheckBoxUI*>(dialog->TileControl(tile, L"ckSelect"))->SetCheck(false);
      }
    }
    // Noted before the click, so the checks below look for the files where they were before the
    // save was tried.
    const std::wstring first = dialog->PicturePath(0), second = dialog->PicturePath(1);
    ASSERT_TRUE(ui().Click(L"BtnSave"));
    EXPECT_EQ(ui().Text(L"note"), LangText(refusal.notice));
    EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
    EXPECT_TRUE(MultiSnapTestExists(first));
    EXPECT_TRUE(MultiSnapTestExists(second));
    // In the last case Back is a free and valid name, yet its picture must not move either: one
    // refused name stops the whole save.
    EXPECT_FALSE(MultiSnapTestExists(folder + L"back.jpg"));
    ASSERT_TRUE(ui().Click(L"BtnCancel"));
    // Clears the planted file; where none was planted, remove finds nothing and reports no error.
    std::filesystem::remove(vexbase::WideToUtf8(taken));
  }
}

TEST_F(FrontdeskMultiSnapshotTest, SaveRenamesTheSelectedPicturesToTheirLowerCasedNames) {
  CMultiSnapShotDlg* dialog = Captured(3);
  ASSERT_NE(dialog, nullptr);
  const std::wstring folder = vexbase::Utf8ToWide(Folder());
  const std::wstring kept = dialog->PicturePath(0), renamed = dialog->PicturePath(1),
                     unselected = dialog->PicturePath(2);
  std::wstring keptName = kept.substr(folder.size());
  // The proposed name holds capitals from the store and the alias, so a name nobody edited is
  // saved in lower case as well.
  for (wchar_t& c : keptName) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  Name(dialog, 1, L"Back Door");
  dynamic_cast<DirectUICore::CCheckBoxUI*>(dialog->TileControl(2, L"ckSelect"))->SetCheck(false);
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  EXPECT_TRUE(MultiSnapTestExists(folder + keptName)) << "its given name, lower-cased";
  EXPECT_FALSE(MultiSnapTestExists(renamed));
  EXPECT_TRUE(MultiSnapTestExists(folder + L"back door.jpg"));
  // Tells the two spellings apart only on a file system that distinguishes letter case.
  EXPECT_FALSE(MultiSnapTestExists(folder + L"Back Door.jpg"));
  EXPECT_TRUE(MultiSnapTestExists(unselected)) << "kept until the next batch";
  ASSERT_TRUE(IsWindow(GetAppContext()->hRecordSusDlg)) << "the saved-file box";
  EXPECT_EQ(ui().Text(L"suctip"), LangText("STRING_SNAP_LOOK_RGP"));
  EXPECT_EQ(hub().qzsdk().activities, (std::vector<std::string>{"6 1", "6 1", "6 1"}));
  // The next batch deletes only what was not kept.
  dialog->Reset();
  EXPECT_FALSE(MultiSnapTestExists(unselected));
  EXPECT_TRUE(MultiSnapTestExists(folder + keptName));
  EXPECT_TRUE(MultiSnapTestExists(folder + L"back door.jpg"));
}

}  // namespace
