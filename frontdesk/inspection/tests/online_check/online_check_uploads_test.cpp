// The online check's picture upload queue in a window whose "CheckList"
// control carries the watchdog timer, as the dialog's list does: uploads
// one at a time, six waiting at most, answers at once, late and never
// (the 15 s watchdog on the manual clock), rows gone and a refill.
#include <gtest/gtest.h>

#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/notify_impl.h>
#include <vexor/directui/paint_manager.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <hublet/wm_hub_ids.h>
#include <vexor/win32/windows.h>

#include "inspection/online_check/online_check_uploads.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"

namespace {

using inspection::CheckPictureFile;
using inspection::PictureUploadQueue;
using inspection::YunFileRecord;

class UploadHostWindow : public DirectUICore::CAppWindow {
 public:
  UploadHostWindow()
      : CAppWindow(L"<Window size=\"300,200\"><VerticalLayout><Control name=\"CheckList\"/></VerticalLayout></Window>",
                   255, false),
        queue_(PictureUploadQueue::Hooks{
            [this](const YunFileRecord& record) {
              sent.push_back(record);
              return 1;
            },
            [this] { StartWatchdog(); }, [this] { StopWatchdog(); }}) {}

  PictureUploadQueue& queue() { return queue_; }
  std::vector<YunFileRecord> sent;
  std::vector<YunFileRecord> relayed;  // answers that reached the window as 5042
  int watchdogTicks = 0;

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_UI_PICTURE_UPLOADED && wParam != 0) {
      relayed.push_back(*reinterpret_cast<const YunFileRecord*>(wParam));
      return 1;
    }
    return CAppWindow::HandleMessage(msg, wParam, lParam);
  }

 private:
  UI_DECLARE_EVENT_TABLE(UploadHostWindow)
  void OnListTimer(DirectUICore::TNotifyUI& msg) {
    if (msg.wParam != PictureUploadQueue::kWatchdogTimerId) return;
    ++watchdogTicks;
    queue_.UploadNextPicture();
  }
  DirectUICore::CControlUI* List() { return GetPaintManager().FindControl(L"CheckList"); }
  void StartWatchdog() {
    GetPaintManager().KillTimer(List(), PictureUploadQueue::kWatchdogTimerId);
    GetPaintManager().SetTimer(List(), PictureUploadQueue::kWatchdogTimerId, PictureUploadQueue::kWatchdogMs);
  }
  void StopWatchdog() { GetPaintManager().KillTimer(List(), PictureUploadQueue::kWatchdogTimerId); }

  PictureUploadQueue queue_;
};

UI_BEGIN_EVENT_TABLE(UploadHostWindow, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"timer", L"CheckList", OnListTimer)
UI_END_EVENT_TABLE()

CheckPictureFile Picture(const std::wstring& path, int device = 0, int channel = 0) {
  CheckPictureFile picture;
  picture.path = path;
  picture.deviceAutoId = device;
  picture.channel = channel;
  return picture;
}

// The answer the business layer gives: the request with the address set.
YunFileRecord Answered(YunFileRecord record, const char* url) {
  std::strncpy(record.url, url, sizeof(record.url) - 1);
  return record;
}

class FrontdeskOnlineCheckUploadsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    host_ = std::make_unique<UploadHostWindow>();
    ASSERT_NE(host_->Create(nullptr, L"uploads", WS_POPUP, 0, 0, 0, 300, 200), nullptr);
    host_->ShowWindow(true);
    ui().Pump();
  }
  void TearDown() override {
    host_.reset();
    FrontdeskUiTest::TearDown();
  }
  PictureUploadQueue& queue() { return host_->queue(); }
  std::vector<YunFileRecord>& sent() { return host_->sent; }
  PictureUploadQueue::Answer Answer(const YunFileRecord& record) {
    return queue().OnPictureUploaded(record, [this](uint32_t row) { return knownRows.count(row) != 0; });
  }
  uint32_t Window() const { return VexHandleValue(host_->GetHWND()); }

  std::unique_ptr<UploadHostWindow> host_;
  std::set<uint32_t> knownRows{1, 2, 3, 4, 5, 6, 7, 8, 9};
};

TEST_F(FrontdeskOnlineCheckUploadsTest, TheRecordCarriesThePictureAndTheStoredAnswerBecomesARowPicture) {
  const std::wstring path = L"/data/KeepPic/\u5e97\u94fa/pc_7_1700000000.jpg";
  const YunFileRecord record = inspection::MakeYunFileRecord(4, Picture(path, 31, 2), 2048, 0xABCD);
  EXPECT_STREQ(record.fileName, "pc_7_1700000000.jpg");
  EXPECT_EQ(vexbase::FieldText(record.localPath), vexbase::WideToUtf8(path));
  EXPECT_STREQ(record.url, "");
  EXPECT_EQ(record.fileSize, 2048);
  EXPECT_EQ(record.carried1, 31);
  EXPECT_EQ(record.carried2, 2);
  EXPECT_EQ(record.row, 4u);
  EXPECT_EQ(record.window, 0xABCDu);
  // A Windows-style path names its file after the last backslash.
  EXPECT_STREQ(inspection::MakeYunFileRecord(1, Picture(L"C:\\pics\\a.jpg"), 600, 0).fileName, "a.jpg");

  // The file is gone: the picture is fetched from its address under the
  // file's name.
  const ExamItemPicture shown = inspection::PictureOfUpload(Answered(record, "https://files.test/b/pc_1.jpg"));
  EXPECT_EQ(shown.pictureKind, 31);
  EXPECT_EQ(shown.pictureTag2, 2);
  EXPECT_EQ(shown.localPath, L"");
  EXPECT_EQ(shown.savePath, L"pc_7_1700000000.jpg");
  EXPECT_EQ(shown.url, L"https://files.test/b/pc_1.jpg");
}

// The uploaded file stays the picture's local copy, so the check list
// counts the row's picture as downloaded and the check can be sent.
TEST_F(FrontdeskOnlineCheckUploadsTest, AStoredUploadKeepsItsFileAsTheLocalCopy) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
      (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_pc_7_1.jpg");
  std::ofstream(file, std::ios::binary) << std::string(900, 'j');
  const std::wstring path = vexbase::Utf8ToWide(file.string());
  const YunFileRecord record = inspection::MakeYunFileRecord(4, Picture(path, 31, 2), 900, 0);
  const ExamItemPicture shown = inspection::PictureOfUpload(Answered(record, "https://files.test/b/pc_7_1.jpg"));
  EXPECT_EQ(shown.localPath, path);
  EXPECT_EQ(shown.savePath, vexbase::Utf8ToWide(file.filename().string()));
  EXPECT_EQ(shown.url, L"https://files.test/b/pc_7_1.jpg");
  std::filesystem::remove(file);
}

TEST_F(FrontdeskOnlineCheckUploadsTest, OneUploadRunsAtATimeAndSixWaitInOrder) {
  using Queued = PictureUploadQueue::Queued;
  EXPECT_EQ(queue().QueuePictureUpload(1, Picture(L"/p/1.jpg"), 600, Window()), Queued::kStarted);
  EXPECT_TRUE(queue().IsUploading());
  for (uint32_t row = 2; row <= 7; ++row)
    EXPECT_EQ(queue().QueuePictureUpload(row, Picture(L"/p/" + std::to_wstring(row) + L".jpg"), 600, Window()),
              Queued::kWaiting);
  EXPECT_EQ(queue().QueuePictureUpload(8, Picture(L"/p/8.jpg"), 600, Window()), Queued::kFull);
  EXPECT_EQ(queue().Waiting(), 6u);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].row, 1u);

  // Each answer starts the next, in the order they were added; the eighth
  // was never queued.
  for (uint32_t row = 1; row <= 7; ++row) {
    ASSERT_EQ(sent().size(), row);
    const auto answer = Answer(Answered(sent().back(), "https://files.test/x.jpg"));
    EXPECT_EQ(answer.outcome, PictureUploadQueue::Outcome::kStored);
    EXPECT_EQ(answer.row, row);
  }
  EXPECT_EQ(sent().size(), 7u);
  EXPECT_FALSE(queue().IsUploading());
  // An answer after the queue went idle is ignored.
  EXPECT_EQ(Answer(Answered(sent().back(), "https://files.test/x.jpg")).outcome,
            PictureUploadQueue::Outcome::kIgnored);
}

TEST_F(FrontdeskOnlineCheckUploadsTest, AnswersAtOnceLateAndNeverOnTheWatchdog) {
  queue().QueuePictureUpload(1, Picture(L"/p/1.jpg"), 600, Window());
  queue().QueuePictureUpload(2, Picture(L"/p/2.jpg"), 600, Window());
  queue().QueuePictureUpload(3, Picture(L"/p/3.jpg"), 600, Window());

  // At once: a failed upload is told and the next one starts.
  EXPECT_EQ(Answer(sent()[0]).outcome, PictureUploadQueue::Outcome::kFailed);
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent()[1].row, 2u);

  // Never (for now): nothing moves before 15 s, the watchdog then starts
  // the third.
  ui().Advance(14999);
  EXPECT_EQ(sent().size(), 2u);
  ui().Advance(1);
  EXPECT_EQ(host_->watchdogTicks, 1);
  ASSERT_EQ(sent().size(), 3u);
  EXPECT_EQ(sent()[2].row, 3u);

  // Late: the second's answer still counts while an upload runs, and with
  // nothing waiting the queue goes idle and the watchdog stops.
  const auto late = Answer(Answered(sent()[1], "https://files.test/2.jpg"));
  EXPECT_EQ(late.outcome, PictureUploadQueue::Outcome::kStored);
  EXPECT_EQ(late.row, 2u);
  EXPECT_EQ(late.picture.url, L"https://files.test/2.jpg");
  EXPECT_FALSE(queue().IsUploading());
  ui().Advance(30000);
  EXPECT_EQ(host_->watchdogTicks, 1);
  // The third's answer, after the queue went idle, is ignored.
  EXPECT_EQ(Answer(Answered(sent()[2], "https://files.test/3.jpg")).outcome,
            PictureUploadQueue::Outcome::kIgnored);
}

TEST_F(FrontdeskOnlineCheckUploadsTest, AnAnswerForAGoneRowWaitsForTheWatchdogAndARefillForgetsTheQueue) {
  queue().QueuePictureUpload(1, Picture(L"/p/1.jpg"), 600, Window());
  queue().QueuePictureUpload(2, Picture(L"/p/2.jpg"), 600, Window());
  knownRows.erase(1);
  EXPECT_EQ(Answer(Answered(sent()[0], "https://files.test/1.jpg")).outcome,
            PictureUploadQueue::Outcome::kUnknownRow);
  EXPECT_EQ(sent().size(), 1u);
  ui().Advance(15000);
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent()[1].row, 2u);

  queue().QueuePictureUpload(3, Picture(L"/p/3.jpg"), 600, Window());
  queue().Reset();
  EXPECT_FALSE(queue().IsUploading());
  EXPECT_EQ(queue().Waiting(), 0u);
  EXPECT_EQ(Answer(Answered(sent()[1], "https://files.test/2.jpg")).outcome,
            PictureUploadQueue::Outcome::kIgnored);
  ui().Advance(30000);
  EXPECT_EQ(sent().size(), 2u);
  EXPECT_EQ(host_->watchdogTicks, 1);
}

// The business layer's answer reaches the window the record names, whatever
// the file's name (the window is the record's last field).
TEST_F(FrontdeskOnlineCheckUploadsTest, TheRelayHandsTheAnswerToTheWindowInTheRecord) {
  queue().QueuePictureUpload(3, Picture(L"/data/KeepPic/pc_7_1700000000.jpg", 31, 2), 600, Window());
  ASSERT_EQ(sent().size(), 1u);
  const YunFileRecord answer = Answered(sent()[0], "https://files.test/b/pc.jpg");
  SendMessageW(Relay(), WM_HUB_UPLOAD_YUN_FILE_RSP, reinterpret_cast<WPARAM>(&answer), 0);
  ui().Pump();
  ASSERT_EQ(host_->relayed.size(), 1u);
  EXPECT_EQ(host_->relayed[0].row, 3u);
  EXPECT_STREQ(host_->relayed[0].url, "https://files.test/b/pc.jpg");
  EXPECT_EQ(Answer(host_->relayed[0]).outcome, PictureUploadQueue::Outcome::kStored);
}

TEST_F(FrontdeskOnlineCheckUploadsTest, APathThatDoesNotFitTheRecordIsRefused) {
  const std::wstring longPath = L"/p/" + std::wstring(600, L'a') + L".jpg";
  EXPECT_EQ(queue().QueuePictureUpload(1, Picture(longPath), 600, Window()), PictureUploadQueue::Queued::kRefused);
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(queue().IsUploading());
}

}  // namespace
