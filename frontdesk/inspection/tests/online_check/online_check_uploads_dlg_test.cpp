// The online check dialog's pictures on the fake business layer: an
// uploaded picture keeps its file, so the check is then submitted with the
// stored address; snapshots of the selected live or playback cell and the
// wait for their file on the manual clock; local imports with the size
// window and the six slots, refused files told; deletes that leave an
// event-marked item bare; collection pictures; the standard pictures'
// signed addresses; videos opened only as web addresses.
#include <gtest/gtest.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "inspection/check_list/check_row_controls.h"
#include "base/online_check_dialog.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/online_check/online_check_pictures.h"
#include "inspection/standard_pics/standard_pic_wiew_dlg.h"
#include "inspection/check_list/widget_check_item.h"
#include "inspection/tests/online_check/online_check_fake_check.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

using DirectUICore::Node;
using inspection::CDlgOnlineCheck;

// The checked store, and by default the store of the playing cell. The snapshot cases need the two
// to match, and 302 stands for some other store.
constexpr int kPictureStore = 301;
constexpr int kPictureTask = 61;
constexpr int kPictureTemplate = 1001;

// Opening the stream truncates, so a second call on the same path replaces the content instead of
// adding to it: 512 bytes and then 4096 leave a file of 4096. The snapshot tests grow their file
// this way.
void WriteFileOf(const std::filesystem::path& path, size_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'j');
}

class FrontdeskOnlineCheckPictureDlgTest : public fakecheck::DialogTest {
 protected:
  void SetUp() override {
    fakecheck::DialogTest::SetUp();
    // The user id becomes part of a snapshot's file name, which is why the names expected below
    // start with "pc_7_".
    hub().login().userInfo.dwUserId = 7;
  }
  void TearDown() override {
    // The replay list is reached through a static accessor and outlives the test, while the
    // windows it may point to belong to the fixture. Clearing the selection here keeps the next
    // test from starting with a window that is gone.
    VideoPlayController::GetReplayWndList()->current = nullptr;
    fakecheck::DialogTest::TearDown();
  }
  // A new scored check of task 61 in store 301: "front shelf" (10 points,
  // with the template's standard pictures when given) and "back shelf" (5
  // points) in the group "Shelves".
  CDlgOnlineCheck& StartCheck(const std::vector<std::string>& frontStandards = {}) {
    fakecheck::TaskCheck check;
    check.storeId = kPictureStore;
    check.storeName = "North One";
    check.managerId = 77;
    check.taskId = kPictureTask;
    check.taskTitle = "Morning round";
    check.templateId = kPictureTemplate;
    // Group id 10 is what a collection picture must carry to find its row. The items in the next
    // record repeat the same group id and title.
    check.groups = {fakecheck::TemplateRecord(kPictureTemplate, 10, "Shelves")};
    check.items = {fakecheck::TemplateRecord(kPictureTemplate, 10, "Shelves", 101, "front shelf", 10),
                   fakecheck::TemplateRecord(kPictureTemplate, 10, "Shelves", 102, "back shelf", 5)};
    SdkExamItem& front = check.items[0];
    // The count covers the whole list given, but at most three addresses are copied. An empty text
    // still takes its slot: {a, "", b} gives a count of 3 with the second slot blank.
    front.nCriterionImageCount = static_cast<int>(frontStandards.size());
    for (size_t i = 0; i < frontStandards.size() && i < 3; ++i) fakecheck::PutText(front.achCriterionImages[i], frontStandards[i]);
    CDlgOnlineCheck& dialog = fakecheck::BeginTaskCheck(check, ui());
    // A non-fatal check, because gtest's ASSERT macros return without a value and cannot stand in
    // a function that returns the dialog.
    EXPECT_EQ(dialog.SearchIndex().size(), 2u);
    return dialog;
  }
  Node* Row(CDlgOnlineCheck& dialog, const std::wstring& name) { return fakecheck::RowNamed(dialog, name); }
  // A row's id is read from the tag of its import button, the same id that queued uploads and
  // their answers carry. A row without that button gives -1.
  static int RowId(Node* row) {
    DirectUICore::CControlUI* add = inspection::RowControl(row, L"BtnLocalImportImage");
    return add ? static_cast<int>(add->GetTag()) : -1;
  }
  // A failed ASSERT here leaves this helper but not the test that called it, so a test may go on
  // after a click that did not happen. The pump at the end lets the work the click posted run
  // before the caller looks at the result.
  void Click(CDlgOnlineCheck& dialog, DirectUICore::CControlUI* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(ScrollIntoView(dialog.List(), control)) << vexbase::WideToUtf8(control->GetName());
    ASSERT_TRUE(ClickControl(control));
    ui().Pump();
  }
  // The business layer's answer for an upload, stored under `url`.
  void AnswerUpload(CDlgOnlineCheck& dialog, int rowId, const inspection::CheckPictureFile& picture, const char* url) {
    // The record repeats the row id, the picture and the dialog's window, so the answer can be
    // matched to the upload that waits. It lives on this stack frame, which is enough because the
    // message is sent, not posted, and the call returns after it was handled. The size is 2048
    // whatever the file holds.
    inspection::YunFileRecord answer = inspection::MakeYunFileRecord(
        static_cast<uint32_t>(rowId), picture, 2048, VexHandleValue(dialog.GetHWND()));
    // At most one byte less than the field is copied, so a long address is cut and cannot run past
    // the end of the record.
    std::strncpy(answer.url, url, sizeof(answer.url) - 1);
    ::SendMessageW(Relay(), WM_HUB_UPLOAD_YUN_FILE_RSP, reinterpret_cast<WPARAM>(&answer), 0);
    ui().Pump();
  }
  // The running test's name is part of the file name, so two tests that both ask for "late.jpg"
  // get different files. Within one test the same name gives the same path, which lets a test name
  // a file again instead of keeping the path.
  std::filesystem::path TestFile(const std::string& name) const {
    return std::filesystem::path(DataFolder()) / "pictures" /
           (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name);
  }
  // A picture file of `bytes` bytes named for this test.
  inspection::CheckPictureFile PictureFile(const std::string& name, size_t bytes) {
    // Fills in just the path. A test that cares about the device, channel or group sets them on
    // the returned picture.
    const std::filesystem::path file = TestFile(name);
    WriteFileOf(file, bytes);
    inspection::CheckPictureFile picture;
    picture.path = vexbase::Utf8ToWide(file.string());
    return picture;
  }
  // A running total over the test. Tests that loop over several checks read it first and compare
  // with the difference.
  int Uploads() { return hub().CallCount("HubletLogin.UploadYunFile"); }
  // The live page's selected cell plays channel `channel` of device
  // `device` of the checked store.
  void SelectPlayingCell(int device, int channel) {
    // Tab 1 is the live page, so the selected window set next is the one a snapshot looks at. The
    // play state is filed under that same window handle, and without it the cell would count as
    // not playing.
    GetAppContext()->nCurTab = 1;
    VideoPlayController::GetInstance()->SetSelectedWnd(cell_.hwnd());
    PlayWndInfo playing{};
    playing.hWnd = VexHandleValue(cell_.hwnd());
    playing.nStoreId = kPictureStore;
    playing.nDeviceAutoId = device;
    playing.nChannelIndex = channel;
    hub().qzsdk().playStates[cell_.hwnd()] = playing;
  }
  std::wstring Notice() { return ui().Text(L"note"); }

  // A window that stands in for a player cell. Nothing is drawn in it; the tests need its handle
  // as the selected window and as the key of its play state.
  RecordingTarget cell_;
};

TEST_F(FrontdeskOnlineCheckPictureDlgTest, AnUploadedPictureCountsAsDownloadedAndTheCheckIsSubmittedWithItsAddress) {
  CDlgOnlineCheck& dialog = StartCheck();
  Node* front = Row(dialog, L"front shelf");
  ASSERT_NE(front, nullptr);
  inspection::CheckPictureFile picture = PictureFile("pc_7_1700000000.jpg", 2048);
  picture.deviceAutoId = 31;
  picture.channel = 2;
  // Nothing else is in flight, so the picture starts at once and does not wait. The answer sent
  // next depends on that.
  ASSERT_EQ(dialog.AddPictureToRow(RowId(front), picture), inspection::PictureUploadQueue::Queued::kStarted);
  AnswerUpload(dialog, RowId(front), picture, "https://files.example/b/pc_7_1700000000.jpg");
  ASSERT_FALSE(dialog.IsUploadingPicture());
  EXPECT_TRUE(dialog.List()->ArePicturesDownloaded()) << "the uploaded file is the picture's local copy";

  // Stays false when no modal window opens. Should one open after all, the handler closes it, so
  // the test fails on the flag instead of hanging in the modal loop.
  bool asked = false;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    asked = true;
    window.Close(0);
  });
  Click(dialog, dialog.FindControl(L"BtnSubmit"));
  EXPECT_FALSE(asked) << "neither a download notice nor a score summary";
  ASSERT_EQ(hub().qzsdk().sentChecks.size(), 1u);
  std::vector<std::string> sentUrls;
  // Gathers the addresses of all items in all groups, so the comparison below also shows that
  // "back shelf" was sent without a picture and that the address was not sent twice.
  for (const SdkExamCategory& group : hub().qzsdk().sentChecks[0].detail.lstCategories) {
    for (const SdkExamResultItem& item : group.lstItems) {
      for (const SdkExamItemPicture& sent : item.lstPictures) sentUrls.push_back(vexbase::FieldText(sent.achUrl));
    }
  }
  EXPECT_EQ(sentUrls, std::vector<std::string>{"https://files.example/b/pc_7_1700000000.jpg"});
}

// Each case changes one condition of a snapshot that would otherwise succeed and expects the
// notice for it. The last two cases change nothing but the tab and go on to the wait, which here
// ends without a file.
TEST_F(FrontdeskOnlineCheckPictureDlgTest, ASnapshotIsRefusedWithItsNoticeUnlessTheSelectedCellPlaysTheCheckedStore) {
  PlayWndInfo playing{};
  playing.hWnd = VexHandleValue(cell_.hwnd());
  playing.nStoreId = kPictureStore;
  playing.nDeviceAutoId = 31;
  playing.nChannelIndex = 2;
  fakecheck::PutText(playing.achAlias, "Door camera");
  struct Case {
    const char* name;
    // 1 is the live page, 2 the playback page and 3 the download page, which has no cell to take a
    // picture from.
    int tab;
    int right;
    int storeId;
    // A value of 1 marks the device as virtual; the notice for it names the camera by its alias.
    int shareFlag;
    bool playing;
    std::wstring notice;  // empty: the snapshot is taken
  } const cases[] = {
      {"no right 17", 1, 0, kPictureStore, 0, true, LangText("STRING_SNAP_RIGHT_TIP_MDP")},
      {"download tab", 3, 1, kPictureStore, 0, true, LangText("STRING_NO_VIDEO_WND_TIP_MDP")},
      {"nothing plays", 1, 1, kPictureStore, 0, false, LangText("STRING_NO_VIDEO_WND_TIP_MDP")},
      {"virtual device", 1, 1, kPictureStore, 1, true, LangFormatText("STRING_DEV_NO_SUP_SNAP_MDP", L"Door camera")},
      {"another store", 2, 1, 302, 0, true, LangText("STRING_CAPTURE_STORE_TIP")},
      {"live cell", 1, 1, kPictureStore, 0, true, L""},
      {"playback cell", 2, 1, kPictureStore, 0, true, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The right is granted while the check is opened and set to the case's value just before the
    // click, so a refusal comes from the snapshot and not from starting the check.
    hub().Script("HubletLogin.HasRight", 1);
    CDlgOnlineCheck& dialog = StartCheck();
    Node* back = Row(dialog, L"back shelf");
    ASSERT_NE(back, nullptr);
    hub().Script("HubletLogin.HasRight", c.right);
    GetAppContext()->nCurTab = c.tab;
    // The live page's selection and the playback page's are different
    // windows; only the current tab's is looked at.
    VideoPlayController::GetInstance()->SetSelectedWnd(c.tab == 1 ? cell_.hwnd() : main_.hwnd());
    // The page that is not current gets the main window, which has no play state. Reading the
    // wrong page's selection would therefore give "nothing plays" and fail the case.
    VideoPlayController::GetReplayWndList()->current = c.tab == 2 ? cell_.hwnd() : main_.hwnd();
    PlayWndInfo state = playing;
    state.nStoreId = c.storeId;
    state.nShareFlag = c.shareFlag;
    // The fake layer keeps its state from case to case. A play state left over would make "nothing
    // plays" find a playing cell, and old screenshots would spoil the count of one below.
    hub().qzsdk().playStates.clear();
    if (c.playing) hub().qzsdk().playStates[cell_.hwnd()] = state;
    hub().qzsdk().screenShots.clear();
    Click(dialog, inspection::RowControl(back, L"BtnOnlineCaptureImage"));
    if (!c.notice.empty()) {
      EXPECT_EQ(Notice(), c.notice);
      EXPECT_TRUE(hub().qzsdk().screenShots.empty());
      EXPECT_FALSE(dialog.IsSnapshotPending());
      // Refused cases end here, with no screenshot asked for and no wait begun. What follows holds
      // for the two cases with an empty notice.
      continue;
    }
    ASSERT_EQ(hub().qzsdk().screenShots.size(), 1u);
    // The name is built from the user id and the wall clock in whole seconds: a clock at
    // 1700000000999 ms gives "pc_7_1700000000.jpg". The manual clock stands still between the
    // click and this line, so both sides use the same second.
    const std::string expected = hub().config().GetKeepPicPath() + "pc_7_" +
                                 std::to_string(clock().WallTimeMs() / 1000) + ".jpg";
    EXPECT_EQ(hub().qzsdk().screenShots[0], expected);
    // Device and channel are copied from the cell's play state when the snapshot is taken, and
    // later travel with the picture to its row.
    EXPECT_EQ(dialog.PendingSnapshot().deviceAutoId, 31);
    EXPECT_EQ(dialog.PendingSnapshot().channel, 2);
    EXPECT_TRUE(dialog.IsSnapshotPending());
    // A second click while the first waits.
    Click(dialog, inspection::RowControl(back, L"BtnOnlineCaptureImage"));
    EXPECT_EQ(Notice(), LangText("STRING_CAPTUREING_TIP"));
    EXPECT_EQ(hub().qzsdk().screenShots.size(), 1u);
    // The wait gives up without a file once its time has passed.
    for (uint64_t waited = 50; waited < kSnapshotWaitMs; waited += 50) ui().Advance(50);
    EXPECT_TRUE(dialog.IsSnapshotPending());
    ui().Advance(50);
    EXPECT_FALSE(dialog.IsSnapshotPending());
    EXPECT_EQ(Notice(), LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"));
    EXPECT_EQ(Uploads(), 0);
  }
}

TEST_F(FrontdeskOnlineCheckPictureDlgTest, ASnapshotFileWrittenAfterSomeTicksIsUploadedToItsRow) {
  SelectPlayingCell(31, 2);
  // 30 ticks: written after 1.5 s, as a loaded machine's player does.
  for (int writtenAfter : {1, 6, 13, 30}) {
    SCOPED_TRACE(writtenAfter);
    CDlgOnlineCheck& dialog = StartCheck();
    Node* back = Row(dialog, L"back shelf");
    ASSERT_NE(back, nullptr);
    // The loop runs on one fixture, so earlier rounds have already counted. Taking the total here
    // makes the checks below speak of this round alone.
    const int uploadsBefore = Uploads();
    clock().AdvanceMs(1000);  // a new second, a new file name
    Click(dialog, inspection::RowControl(back, L"BtnOnlineCaptureImage"));
    ASSERT_TRUE(dialog.IsSnapshotPending());
    // The fake layer records the screenshot request but the test plays the part of the player: it
    // writes the file at the path the dialog waits for.
    const std::filesystem::path file(vexbase::WideToUtf8(dialog.PendingSnapshot().path));
    // The player writes a file that is too small first.
    WriteFileOf(file, 512);
    // Runs one tick fewer than the round's number. For 30 that is 29 ticks or 1450 ms with the
    // small file, and the tick after the large file is written falls at 1500 ms. For 1 the loop
    // does not run at all.
    for (int tick = 1; tick < writtenAfter; ++tick) ui().Advance(50);
    // A file of 512 bytes exists during these ticks but is not taken, since it is not above the
    // smallest size. Taking it would upload a picture the player is still writing.
    EXPECT_EQ(Uploads(), uploadsBefore);
    WriteFileOf(file, 4096);
    ui().Advance(50);
    EXPECT_FALSE(dialog.IsSnapshotPending());
    EXPECT_EQ(Uploads(), uploadsBefore + 1);
    EXPECT_TRUE(dialog.IsUploadingPicture());
    // The dialog still holds the snapshot's path, device and channel after the wait has ended, so
    // they can be used to build the answer.
    AnswerUpload(dialog, RowId(back), dialog.PendingSnapshot(), "https://files.example/b/snap.jpg");
    const std::vector<ExamItemPicture>* shown = dialog.List()->RowPictures(back);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ((*shown)[0].localPath, vexbase::Utf8ToWide(file.string()));
    // On a stored picture these two fields carry the source: pictureKind the device id 31 and
    // pictureTag2 the channel 2.
    EXPECT_EQ((*shown)[0].pictureKind, 31);
    EXPECT_EQ((*shown)[0].pictureTag2, 2);
    EXPECT_TRUE(dialog.IsModified());
  }
}

// Two snapshots within one second: the second waits for a file of its own
// instead of taking the first one's at once (which the player then wrote
// over, failing its upload), and each row gets its own picture.
TEST_F(FrontdeskOnlineCheckPictureDlgTest, TwoSnapshotsWithinOneSecondEachWaitForAFileOfTheirOwn) {
  SelectPlayingCell(31, 2);
  CDlgOnlineCheck& dialog = StartCheck();
  std::vector<std::string> files;
  // The two rounds move the clock by 50 ms ticks and not by a whole second as the test above does,
  // so a name made from the second alone could come out the same twice.
  for (const wchar_t* item : {L"back shelf", L"front shelf"}) {
    SCOPED_TRACE(vexbase::WideToUtf8(item));
    Node* row = Row(dialog, item);
    ASSERT_NE(row, nullptr);
    const int uploadsBefore = Uploads();
    Click(dialog, inspection::RowControl(row, L"BtnOnlineCaptureImage"));
    ASSERT_TRUE(dialog.IsSnapshotPending());
    files.push_back(vexbase::WideToUtf8(dialog.PendingSnapshot().path));
    // A tick before the file is written. In the second round the first snapshot's 4096 bytes are
    // already on disk, so a shared path would end the wait right here.
    ui().Advance(50);
    EXPECT_TRUE(dialog.IsSnapshotPending()) << "taken before its file was written";
    EXPECT_EQ(Uploads(), uploadsBefore);
    WriteFileOf(files.back(), 4096);
    ui().Advance(50);
    ASSERT_FALSE(dialog.IsSnapshotPending());
    EXPECT_EQ(Uploads(), uploadsBefore + 1);
    AnswerUpload(dialog, RowId(row), dialog.PendingSnapshot(), "https://files.example/b/snap.jpg");
  }
  EXPECT_NE(files[0], files[1]) << "one name for two snapshots";
}

TEST_F(FrontdeskOnlineCheckPictureDlgTest, ALocalImportTakesFilesWithinTheSizeWindowUpToSixAndTellsTheOthers) {
  // Named for their sizes. The window is open at both ends: 512 and 10485760 bytes are refused,
  // 513 and 10485759 are the smallest and largest that pass.
  const std::filesystem::path small = TestFile("512.jpg");
  const std::filesystem::path least = TestFile("513.jpg");
  const std::filesystem::path most = TestFile("most.jpg");
  const std::filesystem::path over = TestFile("over.jpg");
  WriteFileOf(small, 512);
  WriteFileOf(least, 513);
  WriteFileOf(most, 10485759);
  WriteFileOf(over, 10485760);
  // A path that is not written. It comes first in both choices to show that a file that is not
  // there neither stops the others nor takes a slot.
  const std::string missing = TestFile("missing.jpg").string();
  struct Case {
    const char* name;
    int held;
    std::vector<std::string> chosen;
    int uploads;
    // In the order chosen, as the notice lists them. The missing file is not among them, because
    // it is passed over without being named.
    std::vector<std::filesystem::path> refused;
  } const cases[] = {
      {"empty item", 0, {missing, small.string(), least.string(), most.string(), over.string()}, 1, {small, over}},
      {"five held: one slot", 5, {missing, least.string(), most.string()}, 1, {most}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case ends with its upload unanswered. The new check must start with a free queue,
    // or the import of the second case would meet the upload notice instead of the file picker.
    CDlgOnlineCheck& dialog = StartCheck();
    Node* front = Row(dialog, L"front shelf");
    ASSERT_NE(front, nullptr);
    std::vector<ExamItemPicture> held(c.held);
    for (ExamItemPicture& picture : held) picture.url = L"https://files.example/held.jpg";
    dialog.List()->SetRowPictures(front, held);
    // Storing the draft first makes the modified flag checked below the work of the import, not of
    // the pictures just put on the row.
    fakecheck::StoreDraft(dialog, ui());
    const int uploadsBefore = Uploads();
    shell().AnswerFiles(c.chosen);
    Click(dialog, inspection::RowControl(front, L"BtnLocalImportImage"));
    EXPECT_EQ(Uploads(), uploadsBefore + c.uploads) << "the first goes at once, the others wait";
    std::wstring names;
    for (const std::filesystem::path& path : c.refused) {
      names += (names.empty() ? L"" : L", ") + vexbase::Utf8ToWide(path.filename().string());
    }
    EXPECT_EQ(Notice(), LangFormatText("STRING_PICTURE_FILES_REFUSED_TIP", names));
    EXPECT_TRUE(dialog.IsModified());
    const std::vector<std::string> calls = shell().Calls();
    ASSERT_FALSE(calls.empty());
    // Searching backwards from position 0 can match at the very start or not at all, so this asks
    // whether the last shell call begins with "pick-files".
    EXPECT_EQ(calls.back().rfind("pick-files", 0), 0u) << calls.back();

    // While a picture uploads, no picker opens.
    const size_t picks = shell().Calls().size();
    Click(dialog, inspection::RowControl(front, L"BtnLocalImportImage"));
    EXPECT_EQ(Notice(), LangText("STRING_PICTURE_UPLOAD_TIP"));
    EXPECT_EQ(shell().Calls().size(), picks);
  }
}

// A row filled to six while a picture still uploaded: the late picture
// would be neither shown nor sent, so it is told instead of added.
TEST_F(FrontdeskOnlineCheckPictureDlgTest, AnUploadForARowThatFilledMeanwhileIsToldNotAdded) {
  CDlgOnlineCheck& dialog = StartCheck();
  Node* front = Row(dialog, L"front shelf");
  ASSERT_NE(front, nullptr);
  const inspection::CheckPictureFile picture = PictureFile("late.jpg", 2048);
  ASSERT_EQ(dialog.AddPictureToRow(RowId(front), picture), inspection::PictureUploadQueue::Queued::kStarted);
  // The row is empty when the upload starts and full when its answer comes, so the free slots have
  // to be counted again on the answer.
  std::vector<ExamItemPicture> six(6);
  for (ExamItemPicture& held : six) held.url = L"https://files.example/held.jpg";
  dialog.List()->SetRowPictures(front, six);
  AnswerUpload(dialog, RowId(front), picture, "https://files.example/b/late.jpg");
  EXPECT_EQ(dialog.List()->RowPictures(front)->size(), 6u);
  EXPECT_EQ(Notice(), LangFormatText("STRING_PICTURE_FILES_REFUSED_TIP", TestFile("late.jpg").filename().wstring()));
  // The queue is released even though the picture was turned away; otherwise this row would block
  // the uploads of all others.
  EXPECT_FALSE(dialog.IsUploadingPicture());
}

TEST_F(FrontdeskOnlineCheckPictureDlgTest, DeletingTheLastPictureOfAnEventMarkedItemUnmarksItAndSaysWhy) {
  CDlgOnlineCheck& dialog = StartCheck();
  Node* front = Row(dialog, L"front shelf");
  ASSERT_NE(front, nullptr);
  const std::filesystem::path file = TestFile("evidence.jpg");
  WriteFileOf(file, 2048);
  ExamItemPicture picture;
  picture.localPath = vexbase::Utf8ToWide(file.string());
  picture.url = L"https://files.example/b/evidence.jpg";
  // The same picture twice gives two tiles. Deleting goes from the second to the first, so the
  // item is seen once with a picture left and once bare.
  dialog.List()->SetRowPictures(front, {picture, picture});
  // A lowered score and the pictures: the event box takes the tick.
  ASSERT_TRUE(RetypeControl(inspection::RowControl(front, L"EditExamScore"), L"3"));
  auto* create = inspection::RowControl<DirectUICore::COptionUI>(front, L"BtnCreateEvent");
  ASSERT_NE(create, nullptr);
  Click(dialog, create);
  ASSERT_TRUE(create->IsSelected());

  Click(dialog, inspection::RowControl(front, L"BtnDeleteImage2"));
  ASSERT_EQ(dialog.List()->RowPictures(front)->size(), 1u);
  EXPECT_TRUE(create->IsSelected()) << "one picture is left";
  EXPECT_TRUE(dialog.IsModified());
  Click(dialog, inspection::RowControl(front, L"BtnDeleteImage1"));
  EXPECT_TRUE(dialog.List()->RowPictures(front)->empty());
  EXPECT_FALSE(create->IsSelected());
  EXPECT_EQ(Notice(), LangText("STRING_UNIMAGE_UNCREATE_EVENT"));
  // The appointee's part of the row belongs to the event and goes with the tick.
  EXPECT_FALSE(inspection::RowControl(front, L"HLayOutAppointee")->IsVisible());
}

// A failed item marked for a store event whose picture file has gone would
// get no event: the submission stops and names it, until it has a picture.
TEST_F(FrontdeskOnlineCheckPictureDlgTest, ASubmissionNamesTheEventMarkedItemsThatHaveNoPicture) {
  CDlgOnlineCheck& dialog = StartCheck();
  Node* front = Row(dialog, L"front shelf");
  ASSERT_NE(front, nullptr);
  auto* score = inspection::RowControl(front, L"EditExamScore");
  ASSERT_NE(score, nullptr);
  ASSERT_TRUE(RetypeControl(score, L"3"));
  // The event is ticked on a picture whose file then goes.
  ExamItemPicture gone;
  // The file must exist while the box is ticked, because an item without a picture does not keep
  // its event mark. It is removed after the tick and before the submission, and the picture has no
  // stored address to fall back on.
  WriteFileOf(TestFile("gone.jpg"), 2048);
  gone.localPath = TestFile("gone.jpg").wstring();
  dialog.List()->SetRowPictures(front, {gone});
  auto* create = inspection::RowControl<DirectUICore::COptionUI>(front, L"BtnCreateEvent");
  ASSERT_NE(create, nullptr);
  Click(dialog, create);
  ASSERT_TRUE(create->IsSelected());
  std::filesystem::remove(TestFile("gone.jpg"));
  int summaries = 0;
  // One handler serves both submissions. The first must not reach it, so a count of 1 at the end
  // belongs to the second.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    ++summaries;
    window.Close(1);  // submit
  });
  Click(dialog, dialog.FindControl(L"BtnSubmit"));
  EXPECT_TRUE(hub().qzsdk().sentChecks.empty());
  EXPECT_EQ(summaries, 0) << "stopped before the score summary";
  EXPECT_EQ(Notice(), LangFormatText("STRING_EVENT_ITEMS_WITHOUT_PICTURES_TIP", L"front shelf"));

  ExamItemPicture held;
  held.localPath = PictureFile("front.jpg", 2048).path;
  held.url = L"https://files.example/b/front.jpg";
  // Replaces the row's list, so the picture whose file is gone is dropped and the one left has
  // both a local file and a stored address.
  dialog.List()->SetRowPictures(front, {held});
  Click(dialog, dialog.FindControl(L"BtnSubmit"));
  EXPECT_EQ(summaries, 1) << vexbase::WideToUtf8(Notice());
  EXPECT_EQ(hub().qzsdk().sentChecks.size(), 1u);
}

TEST_F(FrontdeskOnlineCheckPictureDlgTest, ACollectionPictureGoesToItsItemAndAnEmptyListTakesNothing) {
  inspection::CheckPictureFile picture = PictureFile("collected.jpg", 600);
  // Matches the group id given by StartCheck. The row is looked up by group id, group key and item
  // key together.
  picture.groupId = 10;

  CDlgOnlineCheck& empty = CDlgOnlineCheck::GetInstance();
  // The window is made without starting a check, so its list has no rows for the picture to go to.
  ASSERT_NE(empty.EnsureWindow(), nullptr);
  empty.OnCollectionSelected(picture, L"Shelves", L"back shelf");
  EXPECT_FALSE(empty.IsModified()) << "nothing to add to";
  EXPECT_EQ(Uploads(), 0);

  CDlgOnlineCheck& dialog = StartCheck();
  Node* back = Row(dialog, L"back shelf");
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(dialog.IsModified()) << "nothing changed yet";
  // The keys are read from the nodes, the group's being the parent of the item's, so the test does
  // not depend on how the list forms them.
  const std::wstring groupKey = back->parent()->data().text;
  dialog.OnCollectionSelected(picture, groupKey, back->data().text);
  EXPECT_EQ(Uploads(), 1);
  EXPECT_TRUE(dialog.IsModified());
  AnswerUpload(dialog, RowId(back), picture, "https://files.example/b/collected.jpg");
  ASSERT_NE(dialog.List()->RowPictures(back), nullptr);
  EXPECT_EQ(dialog.List()->RowPictures(back)->size(), 1u);

  // Another group id finds no row; the flag is still set.
  picture.groupId = 11;
  // Clears the change made by the first picture, so the flag seen after the second call was set by
  // that call.
  fakecheck::StoreDraft(dialog, ui());
  dialog.OnCollectionSelected(picture, groupKey, back->data().text);
  EXPECT_EQ(Uploads(), 1);
  EXPECT_TRUE(dialog.IsModified());
}

TEST_F(FrontdeskOnlineCheckPictureDlgTest, StandardPicturesAreSignedBeforeTheViewerShowsThem) {
  const std::string a = "https://files.example/s/a.jpg";
  const std::string b = "https://files.example/s/b.jpg";
  // The blank in the middle tests that the addresses are gathered one by one and not cut off at
  // the first empty slot.
  CDlgOnlineCheck& dialog = StartCheck({a, "", b});
  Node* front = Row(dialog, L"front shelf");
  ASSERT_NE(front, nullptr);
  DirectUICore::CControlUI* standard = inspection::RowControl(front, L"BtnNormalPic");
  ASSERT_NE(standard, nullptr);
  ASSERT_TRUE(standard->IsVisible()) << "the template gives the item standard pictures";
  EXPECT_FALSE(inspection::RowControl(Row(dialog, L"back shelf"), L"BtnNormalPic")->IsVisible());
  Click(dialog, standard);
  ASSERT_EQ(hub().qzsdk().signedUrlRequests.size(), 1u);
  EXPECT_EQ(hub().qzsdk().signedUrlRequests[0], (std::vector<std::string>{a, b})) << "the empty one is left out";
  EXPECT_FALSE(dialog.List()->IsEnabled()) << "until the answer";

  // Answered as the business layer answers: its result record, and no
  // window named, which is the online check dialog.
  SdkResult refused{};
  // A code other than 0 is a failure. It must free the list again and leave the button usable,
  // since the test clicks it a second time.
  refused.nCode = 1;
  ::SendMessageW(Relay(), WM_HUB_BATCH_SIGNED_URL_RSP, reinterpret_cast<WPARAM>(&refused), 0);
  ui().Pump();
  EXPECT_TRUE(dialog.List()->IsEnabled());
  EXPECT_EQ(Notice(), LangText("STRING_PICTURE_SIGNING_FAIL"));

  // The signed addresses the fake layer hands out when the next answer reports success, in the
  // order of the request.
  hub().qzsdk().signedUrls = {a + "?sign=1", b + "?sign=2"};
  // The downloader is replaced with one that fetches nothing and returns 0, so the viewer does not
  // go to the network. It is set through a static function and is emptied again below, so that
  // later tests do not inherit it.
  inspection::StandardPicWiewDlg::SetDownloader([](const char*, const char*) { return 0; });
  Click(dialog, standard);
  bool viewerShown = false;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    // Checks the type of the window, since a modal message box would also reach this handler.
    viewerShown = dynamic_cast<inspection::StandardPicWiewDlg*>(&window) != nullptr;
    window.Close(0);
  });
  SdkResult signedAll{};
  ::SendMessageW(Relay(), WM_HUB_BATCH_SIGNED_URL_RSP, reinterpret_cast<WPARAM>(&signedAll), 0);
  ui().Pump();
  EXPECT_TRUE(dialog.List()->IsEnabled());
  inspection::StandardPicWiewDlg::SetDownloader({});
  EXPECT_TRUE(viewerShown) << "the viewer ran modally over the dialog";
}

// A draft whose pictures carry videos, as the service answers its details:
// the first a web address, the second a path on some other machine.
TEST_F(FrontdeskOnlineCheckPictureDlgTest, ATilesVideoOpensOnlyAsAWebAddress) {
  CDlgOnlineCheck& dialog = StartCheck();
  SdkStoreExamInfo record{};
  record.nType = inspection::kCheckScored;
  record.nStoreId = kPictureStore;
  record.nExamineId = 7001;
  // The record says draft and the detail below carries the draft's own id, so the check is loaded
  // as one still being edited and its row has picture tiles.
  record.nAuditStatus = inspection::kPageDraft;
  fakecheck::PutText(record.achStoreName, "North One");
  SdkStoreExamDetail detail;
  detail.nDraftId = 7003;
  detail.nMissionId = kPictureTask;
  detail.nTemplateId = kPictureTemplate;
  detail.nValueType = inspection::kCheckScored;
  SdkExamResultItem item;
  item.nItemId = 101;
  item.fScore = 4;
  item.fTotalScore = 10;
  fakecheck::PutText(item.achTitle, "front shelf");
  SdkExamVideo web;
  SdkExamVideo local;
  // The tuples hold pointers to the two videos, so the loop fills both while adding one picture
  // for each to the item.
  for (auto [id, video, address] : {std::tuple{5001, &web, "https://files.example/v/clip.mp4"},
                                     std::tuple{5002, &local, "/home/inspector/clip.mp4"}}) {
    SdkExamItemPicture picture;
    picture.nExaminePicId = id;
    fakecheck::PutText(picture.achFileName, "front" + std::to_string(id) + ".jpg");
    fakecheck::PutText(picture.achUrl, "https://files.example/b/front" + std::to_string(id) + ".jpg");
    item.lstPictures.push_back(picture);
    // The shared picture id is what ties a video to its tile. The videos are listed on the detail
    // as a whole, not inside the item.
    video->nExaminePicId = id;
    fakecheck::PutText(video->achUrl, address);
  }
  SdkExamCategory shelves;
  fakecheck::PutText(shelves.achTitle, "Shelves");
  // This copies the item, and the lines after it copy the group and the videos, so all of them
  // must be filled in before this point.
  shelves.lstItems = {item};
  detail.lstCategories = {shelves};
  detail.lstVideos = {web, local};
  dialog.LoadCheck(record, detail);
  ui().Pump();
  // The row is looked up after the load, because the list now shows the rows of the loaded draft.
  Node* front = Row(dialog, L"front shelf");
  ASSERT_NE(front, nullptr);

  // The tile buttons are numbered from 1 in the order of the pictures: 1 is the web address, 2 the
  // local path.
  Click(dialog, inspection::RowControl(front, L"btnVideoOk1"));
  std::vector<std::string> calls = shell().Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_NE(calls.back().find("https://files.example/v/clip.mp4"), std::string::npos) << calls.back();

  const size_t before = shell().Calls().size();
  Click(dialog, inspection::RowControl(front, L"btnVideoOk2"));
  EXPECT_EQ(shell().Calls().size(), before) << "a local path from the service is never run";
  EXPECT_EQ(Notice(), LangText("STRING_VIDEO_NOT_OPENED_TIP"));
}

}  // namespace
