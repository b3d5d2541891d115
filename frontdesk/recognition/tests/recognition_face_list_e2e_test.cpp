// End to end: the face list page over hublet, apigate, the picture loader
// and the media stack against the simulator with its device chain. The
// world holds a week of blacklist arrivals on a recording camera, each
// with its picture; the page lists them with their downloaded pictures,
// and the detail of the latest arrival plays the camera from five seconds
// before it.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "alarms/human_alarms/human_alarm_tip_dlg.h"
#include "recognition/faces/black_list_detail_dlg.h"
#include "recognition/faces/black_msg_tip_dlg.h"
#include "recognition/faces/black_scale_ui.h"
#include "recognition/faces/black_wnd_ui.h"
#include "recognition/faces/face_list_page.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/e2e_texts.h"
#include "tests/hosted_page_fixture.h"
#include "tests/video_world_fixture.h"

namespace {

// Limit in milliseconds given to every wait in both tests, so 20 seconds for a connection, a
// download or a playback to come about.
constexpr int kFaceE2eWaitMs = 20000;
// One arrival a day, today included, so this is also the row count expected in the list. Seven is
// the most the picture colours allow: the red value 0x20 * (day + 1) ends at 0xE0, and an eighth
// day would give 0x100, which no longer fits the byte.
constexpr int kFaceE2eDays = 7;

// Both tests sign in first, then host the page, and only then look at windows or push messages.
// The world, the signed-in client and the dialogs are real objects here, so results are awaited by
// pumping and not by sending made-up answers.
class FrontdeskFaceListE2eTest : public HostedPageTest<CFaceList_AppPage, VideoWorldTest> {
 protected:
  void SetUp() override {
    // An ASSERT inside a helper leaves only that helper; the wrapper makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo")));
    // The test's name and the process id make the folder its own, so runs at the same time neither
    // share pictures nor remove each other's.
    pictures_ = std::filesystem::temp_directory_path() /
                ("vexor_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(getpid()));
    std::filesystem::create_directories(pictures_);
  }
  // Goes from the outside in: dialogs and tips, then the players, then the page, and the world
  // last. This also runs after a test that stopped at an early assert, which is why the detail and
  // the player are looked up and tested for null.
  void TearDown() override {
    if (CBlackListDetailDlg* open = CBlackListDetailDlg::Open()) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
    CBlackMsgTipDlg::DestroyInstance();
    CHumanAlarmTipDlg::DestroyInstance();
    if (HubletQzSdk* player = GetQzSdkPtr()) player->StopAllPlayer(0);
    CloseHostedPage();
    // With an error code remove_all reports a failure here and does not throw, so the fixture's
    // own TearDown below still runs.
    std::error_code gone;
    std::filesystem::remove_all(pictures_, gone);
    HostedPageTest::TearDown();
  }
  // Needs a signed-in client, since both tests call SignIn before it. The page is built into the
  // AppPlace container, and page_ owns it. Callers wrap the call in ASSERT_NO_FATAL_FAILURE,
  // because the asserts here end only this method.
  void HostThePage() {
    DirectUICore::CContainerUI* place = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenHostWindow(L"AppPlace", &place));
    page_.reset(CreateFaceListPage(place, host_, host_->GetPaintManager()));
    ASSERT_NE(page_, nullptr);
    TakeTheMainWindowsAnswers();
  }
  // Pushes `message` once the client's push connection is there; false
  // when none logged in within the wait.
  bool PushWhenLoggedIn(const std::string& message) {
    // The push itself is the polled condition: a try that reaches nobody returns 0 and is
    // repeated, so no separate check for a connection can go stale before the push.
    return PumpUntilRealTime([&] { return sim_->record().server().Push(message) > 0; }, kFaceE2eWaitMs);
  }

  // Holds the source pictures named in the world's arrivals; the client's downloads go to the
  // folder from GetBlackPicPath instead.
  std::filesystem::path pictures_;
};

TEST_F(FrontdeskFaceListE2eTest, AWeekOfArrivalsIsListedWithPicturesAndTheLatestPlaysFromFiveSecondsBefore) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  const cloudsim::Device* device = OnlineWorldDevice();
  ASSERT_NE(device, nullptr);
  const std::string key = OnlineChannelKey();
  ASSERT_FALSE(key.empty());

  // One arrival a day for a week, the latest in the camera's recorded
  // last minutes; each picture a colour of its own.
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // Kept on today just after midnight, so the week's oldest arrival stays
  // inside the page's last seven days.
  std::time_t nowTime = static_cast<std::time_t>(now);
  std::tm midnight{};
  localtime_r(&nowTime, &midnight);
  midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
  // At 10:00:00 this gives 09:55:15. At 00:02:00 the same 285 seconds would lead to 23:57:15 of
  // the day before, so midnight is taken.
  const int64_t latest = std::max<int64_t>(now - 285, static_cast<int64_t>(std::mktime(&midnight)));
  std::vector<cloudsim::FaceArrival> arrivals;
  // Day 0 is the newest arrival and day 6 the oldest, 518400 seconds earlier.
  for (int day = 0; day < kFaceE2eDays; ++day) {
    cloudsim::FaceArrival arrival;
    arrival.id = "BLE" + std::to_string(day);
    // Seven arrivals share three persons, BLU0 having days 0, 3 and 6. The seven rows expected
    // below therefore show that arrivals are listed, not persons.
    arrival.userId = "BLU" + std::to_string(day % 3);
    arrival.storeId = device->storeId;
    arrival.deviceId = device->serial;
    arrival.deviceAutoId = device->autoId;
    arrival.channelId = device->channels.front().channelId;
    arrival.arriveTime = E2eLocalTimeText(latest - day * 86400);
    arrival.isvip = 4;
    arrival.sex = 1;
    arrival.mark = "Banned " + std::to_string(day);
    arrival.pictureFile = (pictures_ / (arrival.id + ".jpg")).string();
    // Opaque, with only red set: day 0 has 0x20, day 2 has 0x60 and day 6 has 0xE0, so a picture
    // tells which arrival it belongs to.
    ASSERT_TRUE(vexgfx::Picture(48, 48, 0xFF000000u | (0x20u * (day + 1)) << 16).SaveJpeg(arrival.pictureFile));
    arrivals.push_back(arrival);
  }
  // Done before the page is shown, so that its first query already finds the whole week.
  sim_->EditWorld([&](cloudsim::World& world) { world.faces.arrivals = arrivals; });

  ASSERT_NO_FATAL_FAILURE(HostThePage());
  page_->OnShow();
  auto* list = dynamic_cast<DirectUICore::CListUI*>(host_->FindControl(L"listBlack"));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return list->GetCount() == kFaceE2eDays; }, kFaceE2eWaitMs))
      << "the week's arrivals; rows " << list->GetCount();
  EXPECT_EQ(host_->FindControl(L"lbBlackTotalPage")->GetText(), L"1");
  EXPECT_EQ(page_->Highlighted(), host_->FindControl(L"btnFaceListSeven"));

  // Every row's picture is downloaded into the blacklist folder.
  const std::string folder = GetConfigPtr()->GetBlackPicPath();
  // Each poll invalidates the window, so the rows are painted again while their files are awaited.
  // One missing file is enough to keep waiting.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        ::InvalidateRect(host_->GetHWND(), nullptr, FALSE);
        for (int day = 0; day < kFaceE2eDays; ++day) {
          if (!std::filesystem::exists(folder + "black_BLE" + std::to_string(day) + ".jpg")) return false;
        }
        return true;
      },
      kFaceE2eWaitMs))
      << "the row pictures in " << folder;
  const std::optional<vexgfx::Surface> third = vexgfx::LoadImageFile(folder + "black_BLE2.jpg");
  ASSERT_TRUE(third.has_value());
  // JPEG does not keep colours exactly, hence the tolerance. It stays below the step of 32 between
  // two days, so a neighbour's picture would not pass.
  EXPECT_NEAR(static_cast<int>((third->GetPixel(24, 24) >> 16) & 0xFF), 0x60, 12) << "the third day's colour";

  // The latest arrival's detail plays from five seconds before it.
  int row = -1;
  // The row is found by the arrival id in its user data, so the test does not depend on the order
  // of the list; -1 remains when the id is absent.
  for (int i = 0; i < list->GetCount(); ++i) {
    if (list->GetItemAt(i)->GetUserData() == L"BLE0") row = i;
  }
  ASSERT_GE(row, 0);
  ASSERT_TRUE(ClickControl(host_->GetPaintManager().FindSubControlByName(list->GetItemAt(row), L"btnLookVideo")));
  CBlackListDetailDlg* dialog = CBlackListDetailDlg::Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Timeline()->GetDeviceSn(), key);
  EXPECT_EQ(dialog->FindControl(L"lbMark")->GetText(), L"Banned 0");
  const HWND cell = dialog->VideoCell()->GetHWND();
  PlayWndInfo record{};
  ASSERT_TRUE(PumpUntilPlayingBack(cell, &record, kFaceE2eWaitMs))
      << "the arrival's recording plays; cloud list state " << dialog->Timeline()->GetCloudState()
      << ", device list state " << dialog->Timeline()->GetDeviceState();
  // An exact match in whole seconds: the recording starts at the arrival less five.
  EXPECT_EQ(record.llPlayTime, latest - 5);
  EXPECT_EQ(vexbase::FieldText(record.achDeviceSn), key);
}

TEST_F(FrontdeskFaceListE2eTest, PushesSlideTheAlarmTipInAndTheBlacklistTipOpensTheArrival) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignIn(app));
  const cloudsim::Device* device = OnlineWorldDevice();
  ASSERT_NE(device, nullptr);
  ASSERT_NO_FATAL_FAILURE(HostThePage());
  const std::string store = std::to_string(device->storeId);
  const std::string camera = std::to_string(device->autoId);
  const std::string channel = std::to_string(device->channels.front().channelId);

  // A pushed human alarm: the tip comes up from the screen's bottom edge.
  ASSERT_TRUE(PushWhenLoggedIn(R"({"type":2,"sub_type":21,"widget_id":2,)"
                               R"("relation":{"id":77,"store_id":)" + store + R"(,"alias":"Back door",)"
                               R"("alarm_time":")" + E2eLocalTimeText(vexbase::Clock().WallTimeMs() / 1000 - 60) +
                               R"("}})"))
      << "the client's push connection";
  CHumanAlarmTipDlg* alarmTip = nullptr;
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        // Asked again on each poll, since there may be no tip yet when the push has just gone out.
        alarmTip = CHumanAlarmTipDlg::GetInstance();
        return alarmTip && ::IsWindowVisible(alarmTip->GetHWND());
      },
      kFaceE2eWaitMs))
      << "the alarm tip shows";
  RECT first{};
  ::GetWindowRect(alarmTip->GetHWND(), &first);
  // Screen coordinates grow downwards, so a smaller top than the first one measured means that the
  // tip has moved up.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        RECT now{};
        ::GetWindowRect(alarmTip->GetHWND(), &now);
        return now.top < first.top;
      },
      kFaceE2eWaitMs))
      << "the tip slides up";

  // A pushed blacklist arrival: its tip opens the arrival's detail.
  const int64_t arrival = vexbase::Clock().WallTimeMs() / 1000 - 285;
  ASSERT_TRUE(PushWhenLoggedIn(
      R"({"type":2,"sub_type":23,"widget_id":5,"images":[],"relation":{"store_id":)" + store +
      R"(,"device_auto_id":)" + camera + R"(,"channel_id":)" + channel +
      R"(,"alias":"Door cam","group_name":"Harbour","user_id":"5501","arrive_num":"3","mark":"Banned",)"
      R"("arrive_time":")" + E2eLocalTimeText(arrival) + R"("}})"));
  CBlackMsgTipDlg* blackTip = nullptr;
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        HWND window = CBlackMsgTipDlg::Window();
        // The instance is fetched only when a window exists already. The sub_type check then makes
        // sure that the tip holds the pushed message before its texts are read.
        blackTip = window ? CBlackMsgTipDlg::GetInstance(nullptr) : nullptr;
        return blackTip && ::IsWindowVisible(window) && blackTip->Message().sub_type == 23;
      },
      kFaceE2eWaitMs))
      << "the blacklist tip shows";
  EXPECT_EQ(blackTip->FindControl(L"LbMsgStoreInfo")->GetText(), L"Harbour");
  ASSERT_TRUE(ClickControl(blackTip->FindControl(L"BtnLookInfo")));
  CBlackListDetailDlg* dialog = CBlackListDetailDlg::Open();
  ASSERT_NE(dialog, nullptr) << "the face list opened the arrival";
  // The pushed text carries no message id, so the detail's id is compared with the tip's and not
  // with a fixed value.
  EXPECT_EQ(vexbase::FieldText(dialog->Arrival().id, 32),
            vexbase::FieldText(blackTip->Message().message_id, sizeof(blackTip->Message().message_id)))
      << "the tip's own message";
  EXPECT_EQ(vexbase::FieldText(dialog->Arrival().user_id, 32), "5501");
  EXPECT_EQ(dialog->FindControl(L"lbMark")->GetText(), L"Banned");
  // The timeline is centred on the same five seconds before the arrival from which the first test
  // sees the recording play.
  EXPECT_EQ(dialog->Timeline()->GetCentreTime(), static_cast<uint32_t>(arrival - 5));
  EXPECT_EQ(dialog->Timeline()->GetDeviceSn(), OnlineChannelKey());
}

}  // namespace
