// End to end in the real main window: the record-download dialog with its
// custom span ticked makes one custom download of the records between the
// chosen times (the record-stream module's custom download), from the
// start of the day's first file to the end of its second, in two pieces.
#include <gtest/gtest.h>
#include <hublet/hublet.h>
#include <vexor/directui/button.h>

#include <string>

#include "tests/channel_day_request.h"
#include "shell/tests/main_window_pages_fixture.h"
#include "playback/downloads/download_page.h"
#include "base/helpers/local_now.h"
#include "playback/downloads/download_record_init.h"
#include "playback/downloads/record_download_dlg.h"
#include "playback/tests/download_rows.h"
#include "base/wm_ui_ids.h"
#include "base/helpers/formats.h"

namespace {

constexpr int kCustomDoorDeviceId = 7001;
constexpr int kCustomDoorStoreId = 301;

class FrontdeskMainWindowCustomDownloadE2eTest : public MainWindowPagesTest {
 protected:
  // The door camera's channel 1 on the small world's recorded day.
  static RecordDownloadRequest DoorCameraDay() {
    LocalSystemTime day{};
    day.wYear = 2023;
    day.wMonth = 11;
    day.wDay = 14;
    return ChannelDayRequest(kCustomDoorStoreId, kCustomDoorDeviceId, 1, L"Door", L"Store", day);
  }
  // A row's time text as the dialog's time.
  static LocalSystemTime RowTime(const std::wstring& text) {
    return LocalTimeAt(StringToTime(vexbase::WideToUtf8(text).c_str()));
  }
  static void SetSpanEnd(CDownLoadDlg* dialog, const LocalSystemTime& time, int32_t which) {
    SendMessageW(dialog->GetHWND(), WM_UI_DOWNLOAD_TIME_SET, reinterpret_cast<WPARAM>(&time),
                 reinterpret_cast<LPARAM>(&which));
  }
};

TEST_F(FrontdeskMainWindowCustomDownloadE2eTest, ATickedCustomSpanBecomesOneDownloadOfTheRecordsBetweenItsTimes) {
  ASSERT_NO_FATAL_FAILURE(SignInto(cloudsim::testing::WorldOptions("small")));
  CDownLoadDlg* dialog = OpenRecordDownloadDlg(GetAppContext()->hMainWnd, DoorCameraDay());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(PickDownloadDay(ui(), *dialog, DoorCameraDay().day));
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog->rows().size() == 2; }, kPagesWaitMs)) << "the day's two files";
  EXPECT_TRUE(dialog->FindControl(L"CBoxCustomTimer")->IsVisible()) << "the custom span is offered";
  const std::wstring firstStart = dialog->rows()[0].start;
  const std::wstring secondEnd = dialog->rows()[1].end;

  // From the first file's start to the second's end (the list of a span
  // holds the files inside it); each change asks the list again.
  SetSpanEnd(dialog, RowTime(firstStart), 1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog->rows().size() == 2; }, kPagesWaitMs));
  SetSpanEnd(dialog, RowTime(secondEnd), 2);
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog->rows().size() == 2 && dialog->FindControl(L"MainBody")->IsVisible(); }, kPagesWaitMs));
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(dialog->FindControl(L"CBoxCustomTimer"));
  ASSERT_NE(box, nullptr);
  box->SetCheck(true, false);
  ASSERT_TRUE(ui().Click(L"BtnDownFile"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return GetAppContext()->hDownloadDlg == nullptr; }, kPagesWaitMs))
      << "the dialog closed on the download";

  // One custom download: its first entry carries the span and the count of
  // its pieces; no plain record task was made.
  RecordTaskView custom;
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        for (const RecordTaskView& task : ListRecordTasks())
          if (task.kind == 1 && task.partIndex == 1) custom = task;
        return custom.partIndex == 1;
      },
      kPagesWaitMs));
  EXPECT_EQ(custom.partCount, 2) << "the two files";
  for (const RecordTaskView& task : ListRecordTasks()) EXPECT_EQ(task.kind, 1) << task.recordId;
  EXPECT_NE(custom.showName.find(".mp4"), std::string::npos) << custom.showName;
}

}  // namespace
