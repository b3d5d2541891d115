// End to end: the snapshot and event dialog over the main window, hublet
// with its player module, the media facade and player, apigate and the
// simulator's demonstration world with its device chain. A snapshot of a
// playing live cell opens the dialog with its picture; the event created
// from it and a second picture reaches the simulator's file storage and
// its event service; an offline event of a device carries the offline
// flag.
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <json/json.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <fstream>

#include "cloudsim/services.h"
#include "video/snapshots/snap_shot_dlg_openers.h"
#include "tests/e2e_texts.h"
#include "tests/live_tree_open.h"
#include "shell/main_wnd/main_wnd.h"
#include "base/wm_ui_ids.h"
#include "testkit/real_time_pump.h"
#include "video/tests/temple_pick_answer.h"
#include "ui/pictures/picture_helpers.h"
#include "video/snapshots/snap_shot_dlg.h"
#include "video/page/video_page.h"
#include "video/cells/video_wnd_ui.h"
#include "tests/video_world_fixture.h"

namespace {

// Bounds both capture loops in the first test. A try may end without a picture, so they repeat the
// request and stop at the first success; the opening loop waits 3000 ms per try, 15 seconds at
// most, before its assertion fails.
constexpr int kCaptureAttempts = 5;

Json::Value SnapJson(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

// The tests share one order: SetUp edits the world before any sign-in, the dialog is opened,
// FillTheEvent completes the form, the journal is cleared, and BtnSave starts the uploads and the
// post that are then read back from the journal. The dialog is one global object behind
// CSnapShotDlg::Get(), which is why TearDown has to destroy it.
class FrontdeskSnapshotE2eTest : public VideoWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo")));
    // The demonstration account may take snapshots and create events; two
    // members of staff are listed for the store of the first online camera.
    const cloudsim::Device* camera = OnlineDevice();
    ASSERT_NE(camera, nullptr);
    // Copied out so that the edit below captures a plain number instead of the device pointer.
    const int64_t store = camera->storeId;
    sim_->EditWorld([store](cloudsim::World& world) {
      for (cloudsim::UserRights& rights : world.widgets.rights) {
        // Extends the rights of the world's first account and leaves other users' entries as they
        // were.
        if (rights.userId != world.accounts.front().userId) continue;
        rights.permissions.push_back("100010041006");
        rights.permissions.push_back("1000067");
      }
      // The world's event item is scored, out of 2 points.
      Json::Value templates = SnapJson(world.events.templatesJson);
      // The templates are kept as JSON text, so they are parsed, changed and written back. The
      // first test relies on this item being scored: it expects type 0 and a total of 2.00 in the
      // posted event.
      templates[0]["content"][0]["items"][0]["value_type"] = "0";
      world.events.templatesJson = Json::FastWriter().write(templates);
      // Two people are needed because the first test picks two followers. Id 1101 becomes account
      // "staff1101" with the real name "Staff 1101".
      for (int64_t id : {1101, 1102}) {
        cloudsim::Account staff;
        staff.userId = id;
        staff.account = "staff" + std::to_string(id);
        staff.password = "staff-Vexor-2026";
        staff.userName = staff.account;
        staff.realName = "Staff " + std::to_string(id);
        // Ties the person to the camera's store, whose user list FillTheEvent waits for.
        staff.groupId = store;
        cloudsim::Role role;
        role.roleId = 31;
        role.roleName = "Store staff";
        role.roleLevel = 3;
        role.roleAutoId = 31;
        staff.roles.push_back(role);
        world.accounts.push_back(staff);
      }
    });
  }
  // Playback state and the dialog go before the base class takes down the world. A dialog left
  // over from an earlier test could satisfy the first test's wait for a visible one before any
  // picture was taken.
  void TearDown() override {
    VideoPlayController::GetInstance()->ResetState();
    CSnapShotDlg::Destroy();
    VideoWorldTest::TearDown();
  }

  // A failed ASSERT leaves just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  void SignInWithASnapshotFolder(CFrontdeskApp& app) {
    ASSERT_NO_FATAL_FAILURE(SignIn(app));
    ASSERT_TRUE(vexbase::EnsureFolder(GetConfigPtr()->GetSnapshotPath()));
  }
  // Returns the first match in world_, or null. SetUp's edit does not touch devices, so the tests
  // get the same camera whose store received the staff. The empty check has to precede front().
  const cloudsim::Device* OnlineDevice() {
    for (const cloudsim::Device& device : world_.devices) {
      if (!device.channels.empty() && device.online != 0 && device.channels.front().status != 0) return &device;
    }
    return nullptr;
  }
  // Dereferences without a check, so call it after the dialog is known to exist; both tests assert
  // that first.
  CSnapShotDlg& Dialog() { return *CSnapShotDlg::Get(); }
  // The event type chosen through the dialog's button, the templates'
  // answer and the world's item 100 ticked in the picker, and a score typed.
  void ChooseTypeAndScore() {
    // Registered before the click, because the answer is given to the next modal window that
    // opens.
    AnswerTemplePickerWithEntry(ui(), 100);
    ASSERT_TRUE(ui().Click(L"BtnEventChoose"));
    ASSERT_TRUE(PumpUntilRealTime([] { return !CSnapShotDlg::Get()->FindControl(L"LbEventChoose")->GetText().empty(); },
                                  kWorldWaitMs))
        << "the templates reached the dialog";
    EXPECT_EQ(ui().Text(L"LbEventChoose"), L"Store check - Shelves - Empty shelf");
    EXPECT_TRUE(ui().Visible(L"HLayOutScore"));
    // The typed 1.5 is expected back as 1.50 once the click on the description box has taken the
    // focus away.
    ASSERT_TRUE(ui().Type(L"EditScore", L"1.5"));
    ASSERT_TRUE(ui().Click(L"EditEventDes")) << "the score box left";
    EXPECT_EQ(ui().Text(L"EditScore"), L"1.50");
  }
  // Once the store's users arrived: the event type, a score and one
  // assignee.
  void FillTheEvent() {
    // A missing list and an empty one both count as not yet arrived. This step waits without
    // requesting the list itself.
    ASSERT_TRUE(PumpUntilRealTime([] {
      const std::vector<RoleUserEntry>* roles = GetLoginPtr()->GetUserListData();
      return roles && !roles->empty();
    }, kWorldWaitMs)) << "the store's users";
    Dialog().LoadPictures();
    ASSERT_NO_FATAL_FAILURE(ChooseTypeAndScore());
    AnswerPicker(1);
    ASSERT_TRUE(ui().Click(L"BtnChoose"));
  }
  // The user picker's answer: the first `count` users of the role groups.
  void AnswerPicker(size_t count) {
    // The count is captured by value because the answer may run after this function has returned.
    // A window of another type makes the reference cast throw.
    ui().AnswerModal([count](DirectUICore::CWindowWnd& window) {
      auto& picker = dynamic_cast<CUserSelDlg&>(window);
      // Drops any preselected users, so the result holds the requested count, or fewer when the
      // groups list fewer. A user listed in two groups would be taken twice.
      picker.chosenUsers.clear();
      for (const UserRoleGroup& group : picker.roleGroups) {
        for (const SdkUserInfo& user : group.users) {
          if (picker.chosenUsers.size() < count) picker.chosenUsers.push_back(user);
        }
      }
      picker.Close(1);
    });
  }
  // Covers everything since the journal was last cleared, so the counts in the tests depend on
  // ClearJournal right before saving.
  std::vector<cloudsim::JournalEntry> StoragePuts() {
    std::vector<cloudsim::JournalEntry> puts;
    for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
      if (entry.request.service == cloudsim::kStorageService && entry.request.method == "PUT") puts.push_back(entry);
    }
    return puts;
  }
};

TEST_F(FrontdeskSnapshotE2eTest, ASnapshotOfAPlayingCellBecomesAnEventWithTwoPicturesInTheFileStorage) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInWithASnapshotFolder(app));
  const cloudsim::Device* device = OnlineDevice();
  ASSERT_NE(device, nullptr);
  SdkChannelInfo channel{};
  GetDevicePtr()->GetDeviceInfo(static_cast<int>(device->storeId), static_cast<int>(device->autoId),
                                device->channels.front().channelId, &channel);
  CMainWnd* main = CMainWnd::Current();
  ASSERT_NE(main, nullptr);
  CVideoWndUI* cell = main->videoPage()->Cell(1);
  ASSERT_TRUE(livetree::OpenInCell(ui(), *main->videoPage(), 1, channel.achSerial, channel.nStoreId, kWorldWaitMs));
  ASSERT_TRUE(PumpUntilRealTime([&] { return cell->playStateCode == 8; }, kWorldWaitMs)) << "the cell plays";
  GetAppContext()->nCurTab = 1;

  // The snapshot for an event: the main window waits for the picture and
  // hands it to the dialog, which shows it in its first slot.
  const HWND window = cell->GetHWND();
  bool shown = false;
  for (int attempt = 0; attempt < kCaptureAttempts && !shown; ++attempt) {
    // The message carries the cell's window handle, telling the main window which picture to take.
    // The dialog pointer is tested before its window because no dialog exists until a picture
    // arrives.
    SendMessageW(main->GetHWND(), WM_UI_SNAPSHOT, reinterpret_cast<WPARAM>(window), 1);
    shown = PumpUntilRealTime([] {
      return CSnapShotDlg::Get() && IsWindowVisible(CSnapShotDlg::Get()->GetHWND());
    }, 3000);
  }
  ASSERT_TRUE(shown) << "the dialog opened with the picture";
  const std::wstring first = Dialog().CurrentPath();
  EXPECT_TRUE(IsCompleteJpeg(first));
  EXPECT_EQ(Dialog().FindControl(L"SnapShot")->GetBkImage(), first);
  EXPECT_EQ(Dialog().Slots()[0].nDeviceId, static_cast<int32_t>(device->autoId));
  // A device id of 0 marks a free slot; the loop below uses the same sign to see whether the
  // second picture came.
  EXPECT_EQ(Dialog().Slots()[1].nDeviceId, 0) << "the first picture holds one slot";

  // A second picture of the same cell through the add button.
  bool added = false;
  for (int attempt = 0; attempt < kCaptureAttempts && !added; ++attempt) {
    ASSERT_TRUE(ui().Click(L"BtnAdd"));
    // The result is ignored on purpose: polling also ends when no picture came, so the slot
    // decides. Waiting here keeps the next click from overlapping a running capture.
    PumpUntilRealTime([] { return !CSnapShotDlg::Get()->CapturePolling(); }, kWorldWaitMs);
    added = Dialog().Slots()[1].nDeviceId != 0;
  }
  ASSERT_TRUE(added) << "the second picture arrived";

  ASSERT_NO_FATAL_FAILURE(FillTheEvent());
  AnswerPicker(2);
  ASSERT_TRUE(ui().Click(L"BtnConcernChoose"));
  // Cleared just before saving, so front() and the two expected uploads belong to this event.
  sim_->ClearJournal();
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  // The dialog hides at once while the upload and post continue; its slots stay readable and are
  // compared below.
  EXPECT_FALSE(IsWindowVisible(Dialog().GetHWND()));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !sim_->JournalFor(cloudsim::kEventService, "/event/add").empty(); },
                                kWorldWaitMs))
      << "the event was posted";

  const cloudsim::Request posted = sim_->JournalFor(cloudsim::kEventService, "/event/add").front().request;
  const Json::Value pictures = SnapJson(posted.Value("pic_info"));
  ASSERT_EQ(pictures.size(), 2u) << posted.Value("pic_info");
  // Read without a further wait, since the uploads are expected to be finished by the time the
  // event is posted.
  const std::vector<cloudsim::JournalEntry> puts = StoragePuts();
  ASSERT_EQ(puts.size(), 2u);
  for (int slot = 0; slot < 2; ++slot) {
    const EventPicture& picture = Dialog().Slots()[slot];
    const std::string upload = vexbase::FieldText(picture.achUploadName);
    EXPECT_NE(pictures[slot]["url"].asString().find(upload), std::string::npos) << upload;
    EXPECT_EQ(pictures[slot]["device_auto_id"].asString(), std::to_string(device->autoId));
    // Matches the end of the request path. With a path of 30 characters and a name of 12, the
    // comparison starts at 18; the size test first keeps that subtraction from wrapping around.
    const auto stored = std::find_if(puts.begin(), puts.end(), [&](const cloudsim::JournalEntry& put) {
      return put.request.path.size() >= upload.size() &&
             put.request.path.compare(put.request.path.size() - upload.size(), upload.size(), upload) == 0;
    });
    ASSERT_NE(stored, puts.end()) << upload;
    EXPECT_EQ(stored->answerStatus, 200);
    EXPECT_EQ(stored->request.body, E2eFileBytes(vexbase::FieldText(picture.achPath))) << "the picture's bytes";
  }
  // Equal names would let both slots match the same upload in the search above.
  EXPECT_NE(vexbase::FieldText(Dialog().Slots()[0].achUploadName), vexbase::FieldText(Dialog().Slots()[1].achUploadName));
  EXPECT_EQ(posted.Value("store_id"), std::to_string(device->storeId));
  EXPECT_EQ(posted.Value("event_type"), "4");
  EXPECT_EQ(posted.Value("property_ids"), "100");
  EXPECT_EQ(posted.Value("template_id"), "1");
  EXPECT_EQ(posted.Value("priority"), "2") << "the second level is preselected";
  const Json::Value score = SnapJson(posted.Value("score"));
  EXPECT_EQ(score["type"].asInt(), 0) << posted.Value("score");
  EXPECT_EQ(score["get_score"].asString(), "1.50");
  EXPECT_EQ(score["total"].asString(), "2.00");
  EXPECT_FALSE(posted.Value("user_ids").empty());
  const std::string followers = posted.Value("concern_ids");
  // The ids are joined by commas, so two followers give exactly one comma.
  EXPECT_EQ(std::count(followers.begin(), followers.end(), ','), 1) << followers;
  // Find tells an absent field from an empty one, which comparing a value could not.
  EXPECT_EQ(posted.Find("offline_event"), nullptr) << "a picture event is not offline";
}

TEST_F(FrontdeskSnapshotE2eTest, AnOfflineEventOfADeviceIsPostedWithItsPlaceholderAndTheOfflineFlag) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInWithASnapshotFolder(app));
  const cloudsim::Device* device = OnlineDevice();
  ASSERT_NE(device, nullptr);
  const int storeId = static_cast<int>(device->storeId);
  // Requested explicitly because no cell is opened here and FillTheEvent merely waits for the
  // list.
  GetLoginPtr()->GetUserList(storeId, 0);
  SnapshotDialogForDevice(storeId, static_cast<int>(device->autoId), device->channels.front().channelId);
  ASSERT_NE(CSnapShotDlg::Get(), nullptr);
  ASSERT_NO_FATAL_FAILURE(FillTheEvent());
  sim_->ClearJournal();
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !sim_->JournalFor(cloudsim::kEventService, "/event/add").empty(); },
                                kWorldWaitMs))
      << "the event was posted";
  const cloudsim::Request posted = sim_->JournalFor(cloudsim::kEventService, "/event/add").front().request;
  EXPECT_EQ(posted.Value("offline_event"), "1");
  const Json::Value pictures = SnapJson(posted.Value("pic_info"));
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0]["device_auto_id"].asString(), std::to_string(device->autoId));
  const std::vector<cloudsim::JournalEntry> puts = StoragePuts();
  ASSERT_EQ(puts.size(), 1u);
  // Compares the uploaded bytes with the file slot 0 points to, so the test does not depend on
  // which picture serves as placeholder.
  EXPECT_EQ(puts[0].request.body, E2eFileBytes(vexbase::FieldText(Dialog().Slots()[0].achPath)))
      << "the placeholder picture";
}

}  // namespace
