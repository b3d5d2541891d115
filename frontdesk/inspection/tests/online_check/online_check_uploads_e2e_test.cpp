// End to end: pictures added to check rows go through the upload queue,
// hublet's login module and apigate to the simulator's cloud file storage,
// one at a time; each answer comes back through the relay as 5042 to the
// window that asked and puts the stored address on its row.
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/notify_impl.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cloudsim/services.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/online_check/online_check_uploads.h"
#include "inspection/check_list/widget_check_item.h"
#include "shell/frontdesk_app.h"
#include "base/wm_ui_ids.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

// The upper limit in real time for signing in and then again for both uploads to be answered. The
// wait ends as soon as its condition holds.
constexpr int kUploadWaitMs = 15000;

// The dialog's part the uploads need: the check list, the watchdog on it
// and the answers handed to the queue.
class UploadE2eWindow : public DirectUICore::CAppWindow {
 public:
  UploadE2eWindow()
      : CAppWindow(L"<Window size=\"980,700\"><VerticalLayout><CheckList name=\"CheckList\"/></VerticalLayout></Window>",
                   255, false),
        queue_(inspection::PictureUploadQueue::Hooks{
            nullptr,
            [this] {
              // The timer belongs to the list control, so its ticks arrive as "timer"
              // notifications from "CheckList" and reach OnListTimer. The hooks read list_ when
              // they are called, not when they are made, since the list does not exist until the
              // layout is built.
              GetPaintManager().SetTimer(list_, inspection::PictureUploadQueue::kWatchdogTimerId,
                                         inspection::PictureUploadQueue::kWatchdogMs);
            },
            [this] { GetPaintManager().KillTimer(list_, inspection::PictureUploadQueue::kWatchdogTimerId); }}) {}
  // The base window does not make this element itself, so it is created here and its pointer kept.
  // Other element names go on to the base class.
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::wstring(className) != L"CheckList") return CAppWindow::CreateControl(className);
    list_ = new inspection::CWidgetCheckItem(&GetPaintManager());
    return list_;
  }
  inspection::CWidgetCheckItem* List() const { return list_; }
  inspection::PictureUploadQueue& queue() { return queue_; }
  // The answers in the order they came. An entry is added after its row was updated, so a test
  // that waits for two entries can read the rows straight away.
  std::vector<inspection::PictureUploadQueue::Answer> answers;

 private:
  UI_DECLARE_EVENT_TABLE(UploadE2eWindow)
  LRESULT OnPictureUploaded(WPARAM wParam, LPARAM, bool& handled) {
    handled = true;
    if (!wParam) return 0;
    // The record belongs to the sender and is used just for the length of this call; what is
    // needed later is copied into the answer.
    const auto& record = *reinterpret_cast<const inspection::YunFileRecord*>(wParam);
    // The queue knows rows by number alone, so it asks here whether the row is still in the list
    // before it calls a picture stored.
    const auto answer = queue_.OnPictureUploaded(record, [this](uint32_t row) {
      return list_->FindRowByIndex(static_cast<int>(row)) != nullptr;
    });
    if (answer.outcome == inspection::PictureUploadQueue::Outcome::kStored) {
      DirectUICore::Node* row = list_->FindRowByIndex(static_cast<int>(answer.row));
      // SetRowPictures takes the complete list, so the pictures already held are copied and the
      // new one is put at the end. A row without a list gives null and starts from an empty one.
      std::vector<ExamItemPicture> pictures;
      if (const auto* held = list_->RowPictures(row)) pictures = *held;
      pictures.push_back(answer.picture);
      list_->SetRowPictures(row, pictures);
    }
    answers.push_back(answer);
    return 0;
  }
  void OnListTimer(DirectUICore::TNotifyUI& msg) {
    // A tick moves the queue on to the next picture, so an upload whose answer does not come
    // cannot hold up the rest.
    if (msg.wParam == inspection::PictureUploadQueue::kWatchdogTimerId) queue_.UploadNextPicture();
  }
  inspection::CWidgetCheckItem* list_ = nullptr;
  inspection::PictureUploadQueue queue_;
};

UI_BEGIN_EVENT_TABLE(UploadE2eWindow, DirectUICore::CAppWindow)
UI_ON_MESSAGE(WM_UI_PICTURE_UPLOADED, OnPictureUploaded)
UI_ON_NOTIFY(L"timer", L"CheckList", OnListTimer)
UI_END_EVENT_TABLE()

std::string FileBytes(const std::string& path) {
  // A file that cannot be opened gives an empty string, which would then not match the bytes found
  // in the storage.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class FrontdeskOnlineCheckUploadsE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    // The simulator starts before the rest of the fixture, so its services are there when the
    // program first connects. If it does not start, sim_ stays empty, which is why TearDown asks
    // before stopping it.
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    FrontdeskUiBase::SetUp();
    PicLoadQueue::Get().Clear();
  }
  void TearDown() override {
    // The window goes first, while the interface and the login module it uses still exist. The
    // loader is stopped before its queue is cleared, and the simulator comes last, after its
    // clients have gone.
    window_.reset();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }
  std::string WritePicture(const std::string& name, uint32_t colour) {
    const std::string folder = vexbase::DataFolder() + "KeepPic/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::create_directories(folder);
    // The callers pass different colours, so the two files differ in their bytes and a mix-up
    // between the uploads would show.
    EXPECT_TRUE(vexgfx::Picture(64, 48, colour).SaveJpeg(folder + name));
    return folder + name;
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  std::unique_ptr<UploadE2eWindow> window_;
};

TEST_F(FrontdeskOnlineCheckUploadsE2eTest, PicturesUploadOneAtATimeAndTheirStoredAddressesReachTheirRows) {
  CFrontdeskApp app(L"vexor");
  const cloudsim::World world = sim_->WorldCopy();
  const cloudsim::Account account = world.accounts.front();
  // A fatal failure inside the helper ends just the helper; this wrapper makes it end the test
  // too.
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kUploadWaitMs));

  window_ = std::make_unique<UploadE2eWindow>();
  ASSERT_NE(window_->Create(nullptr, L"uploads", WS_POPUP, 0, 0, 0, 980, 700), nullptr);
  window_->ShowWindow(true);
  ui().Pump();
  inspection::CWidgetCheckItem& list = *window_->List();
  list.RemoveAllRows();
  list.SetCheckKind(inspection::kCheckScored);
  ExamGroupInfo group;
  group.groupId = 1;
  group.groupKey = L"1";
  group.groupName = L"Shelves";
  DirectUICore::Node* node = list.AddGroupItem(group, 0);
  ExamItemInfo item;
  item.itemId = 11;
  item.itemKey = L"11";
  item.itemName = L"Shelf labels";
  item.scoreText = L"5.00";
  item.totalText = L"5.00";
  item.itemType = 1;
  DirectUICore::Node* row = list.AddCheckItem(node, item, false, true, true);
  list.AddEndItem(node, false);
  ASSERT_NE(row, nullptr);
  // The row buttons carry the row's id.
  const auto rowId = static_cast<uint32_t>(inspection::RowControl(row, L"BtnLocalImportImage")->GetTag());
  // The number must lead back to the same row, because the answer handler has nothing else to find
  // it by.
  ASSERT_EQ(list.FindRowByIndex(static_cast<int>(rowId)), row);

  // Drops the requests made while signing in, so the search below sees the traffic of the uploads.
  sim_->ClearJournal();
  const std::string first = WritePicture("pc_7_1700000001.jpg", 0xFFCC2200);
  const std::string second = WritePicture("pc_7_1700000002.jpg", 0xFF0044CC);
  const uint32_t window = VexHandleValue(window_->GetHWND());
  using Queued = inspection::PictureUploadQueue::Queued;
  inspection::CheckPictureFile picture;
  picture.path = vexbase::Utf8ToWide(first);
  picture.deviceAutoId = 31;
  picture.channel = 2;
  EXPECT_EQ(window_->queue().QueuePictureUpload(rowId, picture, static_cast<int32_t>(FileBytes(first).size()), window),
            Queued::kStarted);
  // The same object is used again with a new path, so the upload already started must have kept
  // its own. The device and channel stay 31 and 2 for both.
  picture.path = vexbase::Utf8ToWide(second);
  EXPECT_EQ(window_->queue().QueuePictureUpload(rowId, picture, static_cast<int32_t>(FileBytes(second).size()), window),
            Queued::kWaiting);

  ASSERT_TRUE(PumpUntilRealTime([&] { return window_->answers.size() == 2; }, kUploadWaitMs));
  EXPECT_FALSE(window_->queue().IsUploading());
  const std::vector<ExamItemPicture>* shown = list.RowPictures(row);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->size(), 2u);
  const std::string files[] = {first, second};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(window_->answers[i].outcome, inspection::PictureUploadQueue::Outcome::kStored);
    const ExamItemPicture& stored = (*shown)[i];
    EXPECT_EQ(stored.localPath, vexbase::Utf8ToWide(files[i])) << "the uploaded file is the local copy";
    EXPECT_EQ(stored.pictureKind, 31);
    EXPECT_EQ(stored.pictureTag2, 2);
    // The storage holds the file's bytes under the address's path.
    const std::string url = vexbase::WideToUtf8(stored.url);
    ASSERT_FALSE(url.empty());
    bool found = false;
    for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
      if (entry.request.service != cloudsim::kStorageService || entry.request.method != "PUT") continue;
      // Tests whether the address ends with the request's path. The length is compared first
      // because the subtraction is unsigned and would wrap: an address of 40 characters and a path
      // of 25 are compared from position 15.
      if (url.size() < entry.request.path.size() ||
          url.compare(url.size() - entry.request.path.size(), std::string::npos, entry.request.path) != 0)
        continue;
      // The search goes on after a match, so a file that was sent twice has its bytes compared
      // both times.
      found = true;
      EXPECT_EQ(entry.request.body, FileBytes(files[i]));
    }
    EXPECT_TRUE(found) << url;
  }
  // Two pictures for one row must not share a stored address, or the second would take the place
  // of the first.
  EXPECT_NE((*shown)[0].url, (*shown)[1].url);
}

}  // namespace
