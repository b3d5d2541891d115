// The record-download dialog and the saved-file dialog on the fake: the
// list requests and their retry timer, the list filter, the tasks built
// from the ticked rows and the folder rule; the saved-file dialog's kinds
// and its "open a folder".
#include <apigate/sdk_result.h>
#include <apigate/tymbr_api.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/edit.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "playback/downloads/record_download_dlg.h"
#include "playback/downloads/saved_file_dlg.h"
#include "playback/tests/download_rows.h"
#include "playback/tymbr_cache.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// The manual clock's wall time (1700000000 s) lies on 14 November 2023,
// UTC; the day's span.
constexpr int64_t kDlgDay = 1699920000;
// The last second of the day, 23:59:59, which the dialog shows and asks as its end, not the next
// midnight.
constexpr int64_t kDlgDayEnd = kDlgDay + 86399;

// Opens one download dialog per test and drives it by messages. The usual order is to advance the
// manual clock until the request is due, wait with QueriesReach, put the answer into
// hub().stream().segments and then send WM_UI_DOWNLOAD_RECORD_LIST, on which the dialog reads it.
// The window handle is kept beside the pointer because several tests end with the dialog closing
// itself.
class FrontdeskDownloadDlgTest : public FrontdeskUiTest {
 protected:
  // A started download has already closed the dialog, so the handle is asked whether a window is
  // left and the pointer is only compared with null. This runs before the base fixture's own
  // teardown.
  void TearDown() override {
    if (dialog_ && IsWindow(dialogWindow_)) DestroyWindow(dialogWindow_);
    FrontdeskUiTest::TearDown();
  }
  // The header is a block of bytes filled by offset: the serial at 4, the channel at 200 and the
  // audio text at 208. The texts are copied without a terminator, so the bytes after them have to
  // be zero already. The default device name holds slashes and dots on purpose, for the test of
  // the folder name.
  CDownLoadDlg& Open(int audio, const std::wstring& device = L"Cam/../1") {
    RecordDownloadRequest request;
    std::memcpy(request.header.bytes + 4, "SN-77", 5);
    const uint32_t channel = 2;
    std::memcpy(request.header.bytes + 200, &channel, sizeof(channel));
    std::memcpy(request.header.bytes + 208, "AUDIO-9", 7);
    request.deviceName = device;
    request.storeName = L"North";
    request.audioMode = audio;
    request.day.wYear = 2023;
    request.day.wMonth = 11;
    request.day.wDay = 14;
    vexbase::EnsureFolder(hub().config().GetRecordSavePath());
    dialog_ = OpenRecordDownloadDlg(nullptr, request);
    EXPECT_NE(dialog_, nullptr);
    dialogWindow_ = dialog_->GetHWND();
    return *dialog_;
  }
  // Waits until the play controller has asked the n-th record list.
  bool QueriesReach(size_t n) {
    // The count covers the whole test and is never reset, so a caller passes the total it expects
    // so far. The wait runs on real time, because advancing the manual clock does not by itself
    // mean that the query has arrived.
    return PumpUntilRealTime([&] { return hub().stream().queries.size() >= n; }, 10000);
  }
  // Reads a 64-bit time out of the raw query; the tests use offset 336 for the begin and 344 for
  // the end. The index must exist, so callers wait with QueriesReach first. Copying the bytes
  // avoids any demand on their alignment.
  int64_t QueryTime(size_t index, size_t offset) {
    int64_t value = 0;
    std::memcpy(&value, hub().stream().queries[index].data() + offset, sizeof(value));
    return value;
  }
  // SendMessageW returns after the dialog has handled the message, so pointers to a test's locals
  // may travel in the parameters. The pump afterwards runs whatever the handler has posted.
  LRESULT ToDialog(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    const LRESULT result = SendMessageW(dialogWindow_, msg, wParam, lParam);
    ui().Pump();
    return result;
  }
  std::vector<std::wstring> RowKeys() {
    std::vector<std::wstring> keys;
    for (const DownloadListRow& row : dialog_->rows()) keys.push_back(row.key);
    return keys;
  }
  DirectUICore::CEditUI* Edit(const wchar_t* name) {
    return dynamic_cast<DirectUICore::CEditUI*>(ui().Find(name));
  }
  // Clicks row `index` in its choose column, as a user ticks a file.
  bool ClickChooseColumn(int index) {
    auto* list = dynamic_cast<CFileList*>(ui().Find(L"FileList"));
    DirectUICore::CControlUI* row = list ? list->GetItemAt(index) : nullptr;
    if (!row) return false;
    const RECT rc = row->GetPos();
    // Ten pixels from the row's left edge falls in the choose column, and half the row's height
    // keeps the click off its borders. The position is read from the row itself, so the list has
    // to be laid out by then.
    return ui().ClickAt(dialog_->GetPaintManager(), POINT{rc.left + 10, (rc.top + rc.bottom) / 2});
  }
  CDownLoadDlg* dialog_ = nullptr;
  HWND dialogWindow_ = nullptr;
};

// Follows one dialog through the delayed first request, a mixed answer, an answer that the filter
// empties and an answer with no files at all. The last two look different to the user, which is
// why both are tried.
TEST_F(FrontdeskDownloadDlgTest, TheDayIsAskedTwoSecondsLaterAndTheListKeepsFilesOfTheSpanFromOneMiB) {
  CDownLoadDlg& dialog = Open(0);
  EXPECT_EQ(GetAppContext()->hDownloadDlg, dialogWindow_);
  EXPECT_EQ(ui().Text(L"LbTip"), LangText("STRING_DOWNLOAD_REQ_TIP_DGP"));
  EXPECT_EQ(ui().Text(L"BtnChooseTimeEnd"), L"23:59:59");
  // One millisecond short of the delay and then the last one, which pins it to exactly 2000 ms.
  ui().Advance(1999);
  EXPECT_TRUE(hub().stream().queries.empty());
  ui().Advance(1);
  ASSERT_TRUE(QueriesReach(1));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hub().stream().queries[0].data() + 4)), "SN-77");
  EXPECT_EQ(QueryTime(0, 336), kDlgDay);
  EXPECT_EQ(QueryTime(0, 344), kDlgDayEnd);
  // The first request already counts as one. An answer sets the count back to 0, as checked
  // further down.
  EXPECT_EQ(dialog.retryCount(), 1);

  // A task in state 4 is a finished one; its file stays listed, but its row is disabled.
  RecordTaskView held;
  held.recordId = "held";
  held.state = 4;
  hub().stream().downloadTasks = {held};
  // One case for each rule of the filter. 1048576 bytes is exactly 1 MiB and stays, while one byte
  // less is dropped. "before" ends at the very second the day begins and is dropped, whereas
  // "across" starts 5 s before the day's end and stays although it runs 600 s past it. The second
  // "exact" repeats an id and is dropped despite its different name and time.
  hub().stream().segments = {
      {"exact", "exact.mp4", 1048576, kDlgDay + 10, kDlgDay + 70},
      {"small", "small.mp4", 1048575, kDlgDay + 100, kDlgDay + 160},
      {"before", "before.mp4", 9000000, kDlgDay - 600, kDlgDay},
      {"exact", "again.mp4", 9000000, kDlgDay + 200, kDlgDay + 260},
      {"held", "held.mp4", 5000000, kDlgDay + 300, kDlgDay + 360},
      {"across", "across.mp4", 5000000, kDlgDayEnd - 5, kDlgDayEnd + 600},
  };
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);
  EXPECT_EQ(RowKeys(), (std::vector<std::wstring>{L"exact", L"held", L"across"}));
  // The name shows that the first of the two files with the same id was kept, not "again.mp4".
  EXPECT_EQ(dialog.GetItemText(0, 1), L"exact.mp4");
  EXPECT_EQ(dialog.GetItemText(0, 2), L"Cam/../1");
  EXPECT_EQ(dialog.GetItemText(0, 4), L"2023-11-14 00:00:10");
  // The last number in the image markup is the tick: 0 here, 1 once the row has been ticked.
  EXPECT_EQ(dialog.GetItemText(0, 0), L"<i RADIO_BUTTON_BOX.png 6 0>");
  // Three rows are listed, so index 3 lies past the end and has to give an empty text.
  EXPECT_EQ(dialog.GetItemText(3, 1), L"");
  EXPECT_EQ(dialog.retryCount(), 0);
  EXPECT_TRUE(ui().Visible(L"MainBody"));
  EXPECT_FALSE(ui().Visible(L"LbTip"));
  auto* list = dynamic_cast<CFileList*>(ui().Find(L"FileList"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_FALSE(list->GetItemAt(1)->IsEnabled()) << "a finished task's file";
  EXPECT_TRUE(list->GetItemAt(0)->IsEnabled());

  // Files did arrive, but none passes the size rule. Picking the same day again is enough to send
  // a new request.
  hub().stream().segments = {{"small", "small.mp4", 1048575, kDlgDay + 100, kDlgDay + 160}};
  ASSERT_TRUE(PickDownloadDay(ui(), dialog, LocalSystemTime{2023, 11, 0, 14, 0, 0, 0, 0}));
  ASSERT_TRUE(QueriesReach(2));
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);
  EXPECT_TRUE(dialog.rows().empty());
  EXPECT_FALSE(ui().Visible(L"LbTip")) << "filtered to nothing: an empty list without the no-file tip";
  // Now the answer itself is empty, and only this case brings up the no-file tip.
  hub().stream().segments.clear();
  ASSERT_TRUE(PickDownloadDay(ui(), dialog, LocalSystemTime{2023, 11, 0, 14, 0, 0, 0, 0}));
  ASSERT_TRUE(QueriesReach(3));
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);
  EXPECT_EQ(ui().Text(L"LbTip"), LangText("STRING_DOWNLOAD_NO_FILE_DGP"));
}

// The same failure message has two outcomes. After the opening request it is shown at once, while
// after a date pick it first leads to one silent repeat, and only the failure of that repeat is
// shown.
TEST_F(FrontdeskDownloadDlgTest, AFailureAfterADatePickIsAskedOnceMoreAfterThreeSeconds) {
  CDownLoadDlg& dialog = Open(0);
  ui().Advance(2000);
  ASSERT_TRUE(QueriesReach(1));
  // Sent without a result, so the dialog has to cope with a zero wParam and falls back on a
  // general text.
  ToDialog(WM_UI_DOWNLOAD_REQUEST_FAILED);
  EXPECT_EQ(ui().Text(L"LbTip"), LangText("STRING_FILE_REQ_FAIL2_DGP")) << "the first request's failure shows";

  // The clock stands on 14 November, so the 16th lies in the future and is pulled back to today,
  // both in the query and in the shown date.
  ASSERT_TRUE(PickDownloadDay(ui(), dialog, LocalSystemTime{2023, 11, 0, 16, 0, 0, 0, 0}));
  ASSERT_TRUE(QueriesReach(2));
  EXPECT_EQ(QueryTime(1, 336), kDlgDay) << "a day after today asks today";
  EXPECT_EQ(ui().Text(L"CurDate"), L"2023-11-14");
  SdkResult failed{};
  failed.nCode = 1;
  std::strcpy(failed.achReserved, "busy");
  ToDialog(WM_UI_DOWNLOAD_REQUEST_FAILED, reinterpret_cast<WPARAM>(&failed));
  EXPECT_EQ(ui().Text(L"LbTip"), LangText("STRING_DOWNLOAD_REQ_TIP_DGP")) << "asked again first";
  // The repeat is due 3000 ms after the failure: at 2999 there are still two queries, and one
  // millisecond later the third is on its way.
  ui().Advance(2999);
  EXPECT_EQ(hub().stream().queries.size(), 2u);
  ui().Advance(1);
  ASSERT_TRUE(QueriesReach(3));
  EXPECT_EQ(dialog.retryCount(), 1);
  // The one repeat is used up, so this failure replaces the waiting tip with the failure text.
  ToDialog(WM_UI_DOWNLOAD_REQUEST_FAILED, reinterpret_cast<WPARAM>(&failed));
  EXPECT_NE(ui().Text(L"LbTip"), LangText("STRING_DOWNLOAD_REQ_TIP_DGP"));
  EXPECT_NE(ui().Text(L"LbTip").find(L"File list request fail"), std::wstring::npos);
}

// The span changes while a request is still open. The answer message is sent without saying which
// span it belongs to, so the dialog must tell by itself that the answer is out of date, drop it
// and ask again.
TEST_F(FrontdeskDownloadDlgTest, AnAnswerForAnEarlierSpanIsDroppedAndTheShownSpanAsked) {
  CDownLoadDlg& dialog = Open(0);
  ui().Advance(2000);
  ASSERT_TRUE(QueriesReach(1));
  LocalSystemTime ten{};
  ten.wHour = 10;
  // The message takes the time in wParam and, in lParam, a pointer to a number that is 1 for the
  // begin.
  const int32_t begin = 1;
  ToDialog(WM_UI_DOWNLOAD_TIME_SET, reinterpret_cast<WPARAM>(&ten), reinterpret_cast<LPARAM>(&begin));
  EXPECT_EQ(ui().Text(L"BtnChooseTimeBegin"), L"10:00:00");
  hub().stream().segments = {{"early", "early.mp4", 2000000, kDlgDay + 60, kDlgDay + 120}};
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);
  EXPECT_TRUE(dialog.rows().empty()) << "the whole day's answer is not the 10:00 span's";
  ASSERT_TRUE(QueriesReach(2));
  // Ten hours are 36000 s, so the second query starts at 10:00:00 of the same day.
  EXPECT_EQ(QueryTime(1, 336), kDlgDay + 36000);
  // "early" ends at 00:02:00, long before the new begin, and is filtered out even though it comes
  // with the right answer.
  hub().stream().segments = {{"late", "late.mp4", 2000000, kDlgDay + 36060, kDlgDay + 36120},
                             {"early", "early.mp4", 2000000, kDlgDay + 60, kDlgDay + 120}};
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);
  EXPECT_EQ(RowKeys(), (std::vector<std::wstring>{L"late"}));
}

// The begin and end buttons open the time dialog on their end; a saved
// time sets that end and asks its span, an end before the begin is refused
// in the dialog.
TEST_F(FrontdeskDownloadDlgTest, TheTimeButtonsOpenTheTimeDialogOnTheirEndAndItsAnswerSetsTheSpan) {
  Open(0);
  ui().Advance(2000);
  ASSERT_TRUE(QueriesReach(1));
  ASSERT_TRUE(ui().Click(L"BtnChooseTimeBegin"));
  ui().Pump();
  ASSERT_TRUE(ui().Visible(L"EditHour")) << "the time dialog opened";
  EXPECT_EQ(ui().Text(L"EditHour"), L"00");
  ASSERT_NE(Edit(L"EditHour"), nullptr);
  Edit(L"EditHour")->SetText(L"08");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ui().Pump();
  EXPECT_EQ(ui().Text(L"BtnChooseTimeBegin"), L"08:00:00");
  // This answers the request sent before the begin was changed, so it is dropped and the query for
  // the new span follows.
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);  // the whole day's answer
  ASSERT_TRUE(QueriesReach(2));
  EXPECT_EQ(QueryTime(1, 336), kDlgDay + 8 * 3600) << "the span from the new begin";

  ASSERT_TRUE(ui().Click(L"BtnChooseTimeEnd"));
  ui().Pump();
  EXPECT_EQ(ui().Text(L"EditHour"), L"23") << "opened on the end";
  // Only the hour is changed, so the end would become 07:59:59, one second before the begin of
  // 08:00:00 saved above.
  Edit(L"EditHour")->SetText(L"07");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ui().Pump();
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_ENDTIME_GREATER_THAN_BEGINTIME")) << "an end before the begin";
  // The refused time leaves the earlier end in place.
  EXPECT_EQ(ui().Text(L"BtnChooseTimeEnd"), L"23:59:59");
}

// Goes from an attempt with nothing ticked, which only shows a note and keeps the dialog, to one
// ticked file that becomes one task. Ticking the second row instead of the first shows that the
// task is built from the tick and not from the position.
TEST_F(FrontdeskDownloadDlgTest, TickedFilesBecomeRecordTasksInTheDayFolderWithASafeName) {
  CDownLoadDlg& dialog = Open(0);
  ui().Advance(2000);
  ASSERT_TRUE(QueriesReach(1));
  hub().stream().segments = {{"a", "a.mp4", 2000000, kDlgDay + 10, kDlgDay + 70},
                             {"b", "b.mp4", 2000000, kDlgDay + 100, kDlgDay + 170}};
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);
  ASSERT_TRUE(ui().Click(L"BtnDownFile"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SEL_DOWNLOAD_FILE_DGP"));
  EXPECT_TRUE(IsWindow(dialogWindow_));
  ASSERT_TRUE(ClickChooseColumn(1));
  EXPECT_EQ(dialog.GetItemText(1, 0), L"<i RADIO_BUTTON_BOX.png 6 1>");
  ASSERT_TRUE(ui().Click(L"BtnDownFile"));
  ASSERT_EQ(hub().stream().addedTasks.size(), 1u);
  const RecordTaskView& task = hub().stream().addedTasks[0];
  EXPECT_EQ(task.recordId, "b");
  const std::string root = hub().config().GetRecordSavePath();
  // The slashes of "Cam/../1" become underscores, giving "Cam_.._1". The dots can then no longer
  // act as a step to the parent folder, and the files stay inside the day's folder under the save
  // root.
  EXPECT_EQ(task.folder, root + "2023-11-14-Cam_.._1/") << "the device name is one safe component";
  EXPECT_TRUE(IsDirectory(vexbase::Utf8ToWide(task.folder)));
  EXPECT_TRUE(hub().Called("HubletAVStream.AddDownloadRecord 0"));
  EXPECT_FALSE(IsWindow(dialogWindow_)) << "starting the downloads closes the dialog";
  // The handle in the application context is cleared together with the window, so it does not go
  // on naming a closed dialog.
  EXPECT_EQ(GetAppContext()->hDownloadDlg, nullptr);
}

TEST_F(FrontdeskDownloadDlgTest, AClickInTheChooseColumnTicksTheRowAndElsewhereOnlySelectsIt) {
  CDownLoadDlg& dialog = Open(0);
  ui().Advance(2000);
  ASSERT_TRUE(QueriesReach(1));
  hub().stream().segments = {{"a", "a.mp4", 2000000, kDlgDay + 10, kDlgDay + 70}};
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);
  auto* list = dynamic_cast<CFileList*>(ui().Find(L"FileList"));
  ASSERT_NE(list, nullptr);
  const RECT row = list->GetItemAt(0)->GetPos();
  // The next click lands 200 pixels from the left edge, so a narrower row would be missed and the
  // check that nothing was ticked would prove nothing.
  ASSERT_GT(row.right - row.left, 200);
  ASSERT_TRUE(ui().ClickAt(dialog.GetPaintManager(), POINT{row.left + 200, (row.top + row.bottom) / 2}));
  EXPECT_EQ(dialog.rows()[0].ticked, 0) << "a click outside the choose column";
  // The click did reach the row, since it is selected now; it just did not tick it.
  EXPECT_EQ(list->GetCurSel(), 0);
  ASSERT_TRUE(ClickChooseColumn(0));
  EXPECT_EQ(dialog.rows()[0].ticked, 1);
  // A second click in the column takes the tick back.
  ASSERT_TRUE(ClickChooseColumn(0));
  EXPECT_EQ(dialog.rows()[0].ticked, 0);
}

// A typed save root that cannot be made (a file stands in its way) starts
// nothing, keeps the dialog and says why; one whose folders do not exist
// is made with them and the download starts there.
TEST_F(FrontdeskDownloadDlgTest, AMissingSaveRootIsMadeAndOneThatCannotBeIsNamedWithWhy) {
  Open(0);
  ui().Advance(2000);
  ASSERT_TRUE(QueriesReach(1));
  hub().stream().segments = {{"a", "a.mp4", 2000000, kDlgDay + 10, kDlgDay + 70}};
  ToDialog(WM_UI_DOWNLOAD_RECORD_LIST);
  ASSERT_TRUE(ClickChooseColumn(0));
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // dialog tries to make a folder beneath it.
  std::ofstream(DataFolder() + "a file").put('x');
  const std::string blocked = DataFolder() + "a file/root/";
  ASSERT_TRUE(RetypeControl(ui().Find(L"EditSavePath"), vexbase::Utf8ToWide(blocked)));
  ASSERT_TRUE(ui().Click(L"BtnDownFile"));
  ui().Pump();
  EXPECT_TRUE(hub().stream().addedTasks.empty());
  EXPECT_TRUE(IsWindow(dialogWindow_));
  const std::wstring note = ui().Text(L"note");
  // The note has to carry both the reason and the path, so that the user can tell which part of
  // the typed root is at fault.
  EXPECT_NE(note.find(L"a file of that name stands in its way"), std::wstring::npos) << vexbase::WideToUtf8(note);
  EXPECT_NE(note.find(vexbase::Utf8ToWide(blocked)), std::wstring::npos) << "names the folder";

  const std::string missing = DataFolder() + "no/such/root/";
  ASSERT_TRUE(RetypeControl(ui().Find(L"EditSavePath"), vexbase::Utf8ToWide(missing)));
  // The row is not clicked again: its tick has survived the refused attempt.
  ASSERT_TRUE(ui().Click(L"BtnDownFile"));
  ui().Pump();
  EXPECT_FALSE(IsWindow(dialogWindow_)) << "started: the dialog ends";
  ASSERT_EQ(hub().stream().addedTasks.size(), 1u);
  const std::string& folder = hub().stream().addedTasks[0].folder;
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // task's folder begins with the typed root.
  EXPECT_EQ(folder.rfind(missing, 0), 0u) << folder;
  EXPECT_TRUE(IsDirectory(vexbase::Utf8ToWide(folder)));
}

// In audio mode the rows come from the listening store instead of a record query, and a ticked row
// becomes a URL download. The store is filled before the dialog opens, and the list message then
// tells the dialog to read it.
TEST_F(FrontdeskDownloadDlgTest, AudioModeListsTheListeningClipsAndMakesUrlTasks) {
  SdkTymbrAudioItem clip{};
  std::strcpy(clip.id, "clip-1");
  clip.start_time = static_cast<int32_t>(kDlgDay + 3600);
  clip.end_time = static_cast<int32_t>(kDlgDay + 3660);
  clip.file_size = 48000;
  std::strcpy(clip.alias, "Till/2");
  std::strcpy(clip.url, "http://127.0.0.1:1/clip-1.ogg");
  SdkTymbrAudioItem held = clip;
  std::strcpy(held.id, "clip-2");
  held.start_time += 600;
  held.end_time += 600;
  GetTymbrCache().MergeAudio("SN-77", {clip, held});
  // The second clip is already known as a download in state 4, so its row has to come up disabled,
  // as with a finished record task.
  SdkDownloadUrlRecord known{};
  std::strcpy(known.achKey, "clip-2");
  known.nState = 4;
  hub().main().downFiles = {known};
  CDownLoadDlg& dialog = Open(1);
  EXPECT_EQ(ui().Text(L"LbTitle"), LangText("STRING_AUDIO_DOWNLOAD"));
  ui().Advance(2000);
  ASSERT_TRUE(hub().Called("HubletMain.TymbrAudioList"));
  // The answer names the serial and the span it was asked for. Both are filled to match what the
  // open dialog shows.
  SdkTymbrAudioListParam query{};
  std::strcpy(query.achQueryKey, "SN-77");
  query.start_time = static_cast<int32_t>(kDlgDay);
  query.end_time = static_cast<int32_t>(kDlgDayEnd);
  ToDialog(WM_UI_AUDIO_LIST, 0, reinterpret_cast<LPARAM>(&query));
  ASSERT_EQ(RowKeys(), (std::vector<std::wstring>{L"clip-1", L"clip-2"}));
  // The name joins the local start time, the store name and the clip's alias. 3600 s into the day
  // gives 20231114010000, and the slash in "Till/2" turns into an underscore.
  EXPECT_EQ(dialog.GetItemText(0, 1), L"20231114010000-North-Till_2.ogg") << "a safe file name";
  EXPECT_EQ(dialog.GetItemText(0, 4), L"2023-11-14 01:00:00");
  auto* list = dynamic_cast<CFileList*>(ui().Find(L"FileList"));
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->GetItemAt(1)->IsEnabled()) << "already downloaded";
  ASSERT_TRUE(ClickChooseColumn(0));
  ASSERT_TRUE(ui().Click(L"BtnDownFile"));
  EXPECT_FALSE(IsWindow(dialogWindow_)) << "started: the dialog ends";
  EXPECT_EQ(hub().main().downFileUpdates, (std::vector<std::string>{"clip-1 1"}));
  // The store outlives the test, so the clips are removed before another test can find them.
  GetTymbrCache().ClearAudio("");
}

// One kind of saved-file dialog with the text ids of its title and tip; kinds 2 and 4 share a
// title and differ only in the tip.
struct SavedFileCase {
  int kind;
  const char* title;
  const char* tip;
};

using FrontdeskSavedFileTest = FrontdeskUiTest;

// Checks the texts of the kinds first and then "open a folder" in three situations: the file is
// there, the file is gone, and its folder is gone too. The box is reached through the application
// context, where its handle must be cleared whenever it closes.
TEST_F(FrontdeskSavedFileTest, OpenAFolderRevealsTheFileOrOpensTheBaseFolderOrShowsThePathError) {
  const SavedFileCase cases[] = {{0, "STRING_RECORD_SUS", "STRING_RECORD_SUS_TIP"},
                                 {1, "STRING_SNAP_SUC_RGP", "STRING_SNAP_LOOK_RGP"},
                                 {2, "STRING_EXPORT_SUC_RGP", "STRING_EXPORT_LOOK_RGP"},
                                 {4, "STRING_EXPORT_SUC_RGP", "STRING_EXPORT_SUCC"}};
  for (const SavedFileCase& c : cases) {
    SCOPED_TRACE(c.kind);
    OpenRecordSusDlg(c.kind, L"/x/y.png");
    EXPECT_EQ(ui().Text(L"title"), LangText(c.title));
    EXPECT_EQ(ui().Text(L"suctip"), LangText(c.tip));
    DestroyWindow(GetAppContext()->hRecordSusDlg);
    ui().Pump();
    EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr);
  }
  const std::string snapshots = hub().config().GetSnapshotPath();
  ASSERT_TRUE(vexbase::EnsureFolder(snapshots));
  const std::string picture = snapshots + "kept.png";
  // An empty file will do, as only its presence decides what is opened.
  FILE* file = std::fopen(picture.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  OpenRecordSusDlg(1, vexbase::Utf8ToWide(picture));
  ASSERT_TRUE(ui().Click(L"OpenDir"));
  ui().Pump();
  // The folder taken from the file's path has no trailing slash, while the configured snapshot
  // folder further down keeps it. That difference shows which of the two routes was taken.
  EXPECT_EQ(shell().Calls().back(), "launch xdg-open " + snapshots.substr(0, snapshots.size() - 1))
      << "the file is revealed in its folder";
  EXPECT_EQ(GetAppContext()->hRecordSusDlg, nullptr);
  std::remove(picture.c_str());
  OpenRecordSusDlg(1, vexbase::Utf8ToWide(picture));
  ASSERT_TRUE(ui().Click(L"OpenDir"));
  ui().Pump();
  EXPECT_EQ(shell().Calls().back(), "launch xdg-open " + snapshots) << "a deleted file: the snapshot folder";
  ShowRecordSusDlg(1, vexbase::Utf8ToWide(picture));
  // The handle is saved because the second call puts a new window in its place in the context.
  const HWND earlier = GetAppContext()->hRecordSusDlg;
  ShowRecordSusDlg(1, vexbase::Utf8ToWide(picture));
  ui().Pump();
  EXPECT_FALSE(IsWindow(earlier)) << "a second saved-file box replaces the first";
  EXPECT_TRUE(IsWindow(GetAppContext()->hRecordSusDlg));
  // The "gone" folder was never made, so neither the file nor its folder can be opened and the
  // path error is shown.
  OpenRecordSusDlg(2, vexbase::Utf8ToWide(DataFolder() + "gone/report.xlsx"));
  ASSERT_TRUE(ui().Click(L"OpenDir"));
  ui().Pump();
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SAVE_PATH_ERR_RGP"));
}

}  // namespace
