// End to end: the finished inspection 7001 of the simulator's book, asked
// for events (kind 6) through hublet and apigate, opens in the details
// dialog with its pictures downloaded from the simulator's storage; its
// lost item, ticked and given a user of the store's real user list, goes
// to the event endpoint as a store event with its pictures and is linked
// to the inspection. A template item's standard pictures come through
// addresses the simulator signs and download from its storage.
#include <apigate/event_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "cloudsim/services.h"
#include "ui/pickers/user_sel_dlg.h"
#include "inspection/records/check_details_opener.h"
#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/records/dlg_oc_details.h"
#include "inspection/records/dlg_temple_item_detail.h"
#include "inspection/records/temple_sel_dlg.h"
#include "base/stores/template_item_cache.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/e2e_texts.h"
#include "tests/sim_world_fixture.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_helpers.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

// Each wait in these tests gets this budget anew, sign-in included, so a slow run may take several
// times this long before it fails.
constexpr int kDetailsWaitMs = 15000;
constexpr int kFinishedExamId = 7001;
// Has to equal the store id carried by the details of inspection 7001; the first test adds a store
// with this id and later asserts that the details name it.
constexpr int kFinishedStoreId = 301;
// Granted as text in the simulator's permissions, while the client is asked through
// CDlgOCDetails::kEventRight; both have to mean the same right or the check after sign-in fails.
constexpr const char* kEventRightWidget = "1000067";

// The list record the app centre's row holds, as far as the dialog reads it.
SdkStoreExamInfo ListRecordOf(const SdkStoreExamDetail& detail) {
  // Value-initialised, so a field that is not copied below reads as zero or empty instead of stack
  // garbage.
  SdkStoreExamInfo exam{};
  exam.nType = detail.nValueType;
  exam.nStoreId = detail.nStoreId;
  exam.nExamineId = detail.nExamineId;
  exam.fScore = detail.fScore;
  exam.fTotalScore = detail.fTotalScore;
  exam.nItemCount = detail.nItemCount;
  exam.nPicItemCount = detail.nPicItemCount;
  exam.nAuditStatus = 1;
  exam.nStartExamine = detail.nStartExamine;
  exam.nEndExamine = detail.nEndExamine;
  // The three copies are sized by the destination, so each source array must be at least that
  // long. The terminator travels with the bytes.
  std::memcpy(exam.achStoreName, detail.achStoreName, sizeof(exam.achStoreName));
  std::memcpy(exam.achStoreCode, detail.achStoreCode, sizeof(exam.achStoreCode));
  std::memcpy(exam.achTitle, detail.achTitle, sizeof(exam.achTitle));
  return exam;
}

// Clicks the middle of a named control in a row, so a control spanning 10 to 50 is hit at 30. A
// failed ASSERT leaves just this helper, not the test, which is why callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void ClickInRow(vexuidriver::UiDriver& ui, DirectUICore::Node* row, const wchar_t* name) {
  DirectUICore::CControlUI* control = inspection::RowControl(row, name);
  ASSERT_NE(control, nullptr);
  const RECT at = control->GetPos();
  ASSERT_TRUE(ui.ClickAt(*control->GetManager(), POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2}));
}

// Gives each test its own simulator run and an empty picture queue. The simulator starts before
// the UI, and the picture queue stops before the base fixture is torn down.
class FrontdeskCheckDetailsE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    cloudsim::Options options = cloudsim::testing::WorldOptions("demo");
    // The first test needs this: it asserts that the picture addresses start with the storage
    // service's base URL and scripts their answers there.
    options.examPicturesInStorage = true;
    ASSERT_NO_FATAL_FAILURE(StartSimulator(options));
    StartUi();
    // The queue is one object for the whole process, so entries of an earlier test could otherwise
    // still be waiting in it.
    PicLoadQueue::Get().Clear();
  }
  void TearDown() override {
    // Stopped first, so that no picture work is still running while the base fixture takes down
    // what it set up.
    StopThePictureQueue();
    SimWorldTest::TearDown();
  }
};

TEST_F(FrontdeskCheckDetailsE2eTest, AFinishedInspectionOpensWithItsPicturesAndItsLostItemBecomesALinkedEvent) {
  // A snapshot for the sign-in data. Edits made to the simulator afterwards do not show in it, so
  // the end of the test takes a new copy.
  const cloudsim::World world = sim_->WorldCopy();
  const cloudsim::Account account = world.accounts.front();
  // The signed-in user may create events; the inspected store is one of
  // the account's.
  sim_->EditWorld([&](cloudsim::World& edited) {
    // Copying an existing store fills the remaining fields with usable values; just the id, name
    // and code are replaced.
    cloudsim::Store store = edited.stores.front();
    store.id = kFinishedStoreId;
    store.name = "North One";
    store.code = "C301";
    edited.stores.push_back(store);
    // The right is appended to entries the user already has; no entry is created. The edit
    // precedes sign-in because the client is asked for the right straight afterwards.
    for (cloudsim::UserRights& rights : edited.widgets.rights) {
      if (rights.userId == account.userId) rights.permissions.push_back(kEventRightWidget);
    }
  });
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kDetailsWaitMs));
  ASSERT_EQ(GetLoginPtr()->HasRight(inspection::CDlgOCDetails::kEventRight), 1);

  HubletQzSdk* player = GetQzSdkPtr();
  ASSERT_NE(player, nullptr);
  // The answer is not returned here. It is picked up by polling GetExamDetail, which yields 1 once
  // the details of this inspection are held.
  player->SendQueryExamDetails(kFinishedExamId, inspection::kCreateEventsKind);
  SdkStoreExamDetail detail;
  ASSERT_TRUE(PumpUntilRealTime([&] { return player->GetExamDetail(&detail, kFinishedExamId) == 1; }, kDetailsWaitMs));
  // The requested kind has to come back with the details, since the dialog opened from them is
  // expected to be in event mode.
  ASSERT_EQ(detail.nKind, inspection::kCreateEventsKind);
  ASSERT_EQ(detail.nStoreId, kFinishedStoreId);
  ASSERT_FALSE(detail.lstCategories.empty());
  // The other users of the account belong to the inspected store's group,
  // whose user list the dialog asks for.
  sim_->EditWorld([&](cloudsim::World& edited) {
    for (cloudsim::Account& other : edited.accounts) {
      // The signed-in account keeps its own group. The edit has to be in place before the dialog
      // opens, because that is when the list is requested.
      if (other.userId != account.userId) other.groupId = detail.nStoreId;
    }
  });

  // The storage serves every picture of the details as a JPEG.
  const std::string jpeg = E2eJpegBytes("exam-source.jpg", 0xFF3355AA);
  ASSERT_FALSE(jpeg.empty());
  int pictures = 0;
  for (const SdkExamCategory& group : detail.lstCategories) {
    for (const SdkExamResultItem& item : group.lstItems) {
      for (const SdkExamItemPicture& picture : item.lstPictures) {
        const std::string url = picture.achUrl;
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test: a result of 0 means the address begins with the storage URL.
        ASSERT_EQ(url.rfind(sim_->BaseUrl(cloudsim::kStorageService), 0), 0u) << url;
        std::string path = E2eUrlPath(url);
        // The scripted path is written with plain spaces, so "/a%20b.jpg" becomes "/a b.jpg".
        // Other escapes stay as they are. The loop ends because each pass removes one "%20".
        for (size_t at = path.find("%20"); at != std::string::npos; at = path.find("%20")) path.replace(at, 3, " ");
        // Scripted before the dialog opens, as opening it starts the downloads. A path met twice
        // is simply given the same answer again.
        sim_->Script({cloudsim::kStorageService, "GET", path}, cloudsim::Answer::Text(200, jpeg, "image/jpeg"));
        ++pictures;
      }
    }
  }
  // Without this, details lacking pictures would pass the loop above without testing a download.
  ASSERT_GT(pictures, 0);

  const HWND main = GetAppContext()->hMainWnd;
  // The call returns while the dialog is still open, so the test can drive it. Until it closes the
  // main window stays disabled, as a modal owner would be.
  inspection::CDlgOCDetails* dialog = inspection::OpenCheckDetails(main, ListRecordOf(detail), detail);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsEventMode());
  EXPECT_FALSE(::IsWindowEnabled(main));
  inspection::CWidgetCheckItem* list = dialog->List();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return list->ArePicturesReady(); }, kDetailsWaitMs));
  // The user list of the store arrives through the main window.
  HubletLogin* login = GetLoginPtr();
  // Three things must hold before the picker is used: the dialog has noted the list, the login
  // object holds roles, and a query for users reports more than zero. The query passes null for
  // its output because the returned count is enough.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        const std::vector<RoleUserEntry>* roles = login->GetUserListData();
        return dialog->IsUserListLoaded() && roles && !roles->empty() && login->GetUserListByRole(0, 0, nullptr) > 0;
      },
      kDetailsWaitMs));

  // The first item lost its score (no score given): it is listed, its
  // picture is a real JPEG from the storage.
  DirectUICore::Node* lost = nullptr;
  // The rows include hidden ones, so the first visible row is taken rather than simply the first.
  for (DirectUICore::Node* row : list->ItemRows()) {
    if (row->data().listElement->IsVisible()) {
      lost = row;
      break;
    }
  }
  ASSERT_NE(lost, nullptr);
  auto* tile = inspection::RowControl<inspection::CCheckPicTileUI>(lost, L"ExamPic1");
  ASSERT_NE(tile, nullptr);
  // The tile's user data is the local path of its picture; checking the file there shows that the
  // download was written completely.
  EXPECT_TRUE(IsCompleteJpeg(tile->GetUserData()));
  // The select button's tag carries the item id, which the event request must later repeat in
  // property_ids and in the picture list.
  const int itemId = static_cast<int>(inspection::RowControl(lost, L"BtnSelect")->GetTag());

  ASSERT_NO_FATAL_FAILURE(ClickInRow(ui(), lost, L"BtnCreateEvent"));
  // The box staying selected shows that the item's result and picture were accepted as grounds for
  // an event.
  ASSERT_TRUE(inspection::RowControl<DirectUICore::COptionUI>(lost, L"BtnCreateEvent")->IsSelected());
  // The assignee: the first user of the store's real user list.
  int chosenId = 0;
  // Registered before the click on BtnSelect, because the picker is modal: that click does not
  // return until this handler has saved and closed it.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    // A cast to a reference throws if some other dialog came up, so the wrong window cannot be
    // taken for the picker.
    auto& picker = dynamic_cast<CUserSelDlg&>(window);
    // Walks the control tree with an explicit stack. Children are pushed in order and popped from
    // the end, so of A, B, C the last is looked at first. Which user is found does not matter, as
    // the id is remembered and compared with the request.
    std::vector<DirectUICore::CControlUI*> stack{picker.GetPaintManager().GetRoot()};
    while (!stack.empty() && chosenId == 0) {
      DirectUICore::CControlUI* control = stack.back();
      stack.pop_back();
      if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(control); box && control->GetName() == L"UserListItem") {
        box->SetCheck(true, false);
        // The tag is the user id. A non-zero value also ends the walk, so one user is ticked.
        chosenId = static_cast<int>(box->GetTag());
      }
      if (auto* container = dynamic_cast<DirectUICore::CContainerUI*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i) stack.push_back(container->GetItemAt(i));
      }
    }
    ui().Click(L"BtnSave");
  });
  ASSERT_NO_FATAL_FAILURE(ClickInRow(ui(), lost, L"BtnSelect"));
  // Still 0 if the picker never opened or listed no user; the comparison of user_ids below would
  // then mean nothing.
  ASSERT_NE(chosenId, 0);
  ASSERT_TRUE(ui().Enabled(L"btnSubmitCreateEvent"));
  // Taken before submitting, because the dialog object must not be touched once its window has
  // closed.
  const HWND dialogWindow = dialog->GetHWND();
  ASSERT_TRUE(ui().Click(L"btnSubmitCreateEvent"));
  // Lets the close that the submit set going finish before the window is checked.
  ui().Pump();
  EXPECT_FALSE(::IsWindow(dialogWindow));
  EXPECT_TRUE(::IsWindowEnabled(main));

  // The event, then its link to the inspection.
  ASSERT_TRUE(PumpUntilRealTime(
      [&] { return !sim_->JournalFor(cloudsim::kExamineService, "/examine/event/link").empty(); }, kDetailsWaitMs));
  // The link is sent after the event was added, so once the link is in the journal the add request
  // can be read without a wait of its own.
  const std::vector<cloudsim::JournalEntry> added = sim_->JournalFor(cloudsim::kEventService, "/event/add");
  ASSERT_EQ(added.size(), 1u);
  const cloudsim::Request& request = added[0].request;
  // One item was ticked, so the list of property ids is that single id with no separator.
  EXPECT_EQ(request.Value("property_ids"), std::to_string(itemId));
  EXPECT_EQ(request.Value("store_id"), std::to_string(detail.nStoreId));
  EXPECT_EQ(request.Value("event_type"), "11");
  EXPECT_EQ(request.Value("user_ids"), std::to_string(chosenId));
  EXPECT_EQ(request.Value("template_id"), std::to_string(detail.nTemplateId));
  EXPECT_EQ(request.Value("event_description"), "checked 0");
  const std::string pictureList = request.Value("pic_info");
  EXPECT_NE(pictureList.find("\"pic_id\":\"" + std::to_string(itemId) + "\""), std::string::npos) << pictureList;
  EXPECT_NE(pictureList.find("\"device_auto_id\":\"88\""), std::string::npos) << pictureList;
  // A new copy is needed to see the link the simulator stored. Exactly one event may carry the
  // inspection's id: none means it was not linked, two means it was added twice.
  const cloudsim::World after = sim_->WorldCopy();
  int linked = 0;
  for (const cloudsim::SeedEvent& event : after.events.events) {
    if (event.examineId == kFinishedExamId) ++linked;
  }
  EXPECT_EQ(linked, 1);
}

TEST_F(FrontdeskCheckDetailsE2eTest, TemplatePicturesComeThroughAddressesTheSimulatorSigned) {
  const cloudsim::World world = sim_->WorldCopy();
  const cloudsim::Account account = world.accounts.front();
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kDetailsWaitMs));
  HubletQzSdk* player = GetQzSdkPtr();
  ASSERT_NE(player, nullptr);

  // The picker keeps the template's items when its details arrive.
  constexpr int kBookTemplateId = 1001;
  // The cache is shared by the process; emptied first, so that Holds becomes true through this
  // test's own request.
  inspection::TemplateItemCache::Get().Clear();
  inspection::CTempleSelDlg picker;
  ASSERT_NE(picker.Create(nullptr, L"types", WS_POPUP, 0), nullptr);
  // The reply goes to the picker's window, named by its handle as a number, so the picker must
  // live until the cache has been filled.
  player->GetExamTemplateDetails(kBookTemplateId, 0, 0, static_cast<int>(VexHandleValue(picker.GetHWND())));
  ASSERT_TRUE(
      PumpUntilRealTime([&] { return inspection::TemplateItemCache::Get().Holds(kBookTemplateId); }, kDetailsWaitMs));
  const SdkExamItem* found = nullptr;
  SdkExamItem item;
  // If none of the keys below finds an item with pictures, the count stays 0 and the assertion
  // after the loop stops the test.
  std::memset(&item, 0, sizeof(item));
  // Tries 100100, 100101, 100110 and 100111 in turn. The match is copied, so changing its count
  // later leaves the cached item alone.
  for (int key : {10010 * 10, 10010 * 10 + 1, 10011 * 10, 10011 * 10 + 1}) {
    if ((found = inspection::TemplateItemCache::Get().Item(kBookTemplateId, key)) && found->nCriterionImageCount > 0) {
      item = *found;
      break;
    }
  }
  ASSERT_GT(item.nCriterionImageCount, 0);
  // Fixes the number of pictures at two, matching pic1 and pic2 of the dialog; the loop below
  // checks that both addresses are really present.
  item.nCriterionImageCount = 2;
  const std::string jpeg = E2eJpegBytes("standard-source.jpg", 0xFF22AA66);
  ASSERT_FALSE(jpeg.empty());
  for (int i = 0; i < 2; ++i) {
    const std::string path = E2eUrlPath(item.achCriterionImages[i]);
    ASSERT_FALSE(path.empty()) << item.achCriterionImages[i];
    sim_->Script({cloudsim::kStorageService, "GET", path}, cloudsim::Answer::Text(200, jpeg, "image/jpeg"));
  }

  std::vector<std::wstring> signedUrls;
  bool loaded = false;
  // Runs inside Show, which blocks until the dialog closes. Results go into outer variables and
  // are asserted after Show has returned.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto& dialog = dynamic_cast<inspection::DlgTempleItemDetail&>(window);
    auto* first = dynamic_cast<CKeepPicUI*>(dialog.FindControl(L"pic1"));
    auto* second = dynamic_cast<CKeepPicUI*>(dialog.FindControl(L"pic2"));
    // The addresses must be signed before anything can download, so that wait comes first. If it
    // times out, loaded stays false.
    if (PumpUntilRealTime([&] { return dialog.SignedUrls().size() == 2; }, kDetailsWaitMs)) {
      loaded = PumpUntilRealTime(
          [&] {
            return IsCompleteJpeg(vexbase::Utf8ToWide(first->GetLocalPath())) &&
                   IsCompleteJpeg(vexbase::Utf8ToWide(second->GetLocalPath()));
          },
          kDetailsWaitMs);
    }
    signedUrls = dialog.SignedUrls();
    // Reached after a timed-out wait too; otherwise Show would not return and the test would hang
    // instead of failing.
    window.Close(2);
  });
  inspection::DlgTempleItemDetail::Show(item, nullptr);
  ASSERT_EQ(signedUrls.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::wstring given = vexbase::Utf8ToWide(item.achCriterionImages[i]);
    // The signed address must be the original plus a query, in the same order as the item's
    // pictures.
    EXPECT_EQ(signedUrls[i].rfind(given + L"?expires=", 0), 0u) << vexbase::WideToUtf8(signedUrls[i]);
  }
  EXPECT_TRUE(loaded) << "both standard pictures downloaded from the signed addresses";
  // Shows that the addresses were requested from the signing service and not put together by the
  // client.
  EXPECT_FALSE(sim_->JournalFor(cloudsim::kStandardService, "/marlisk/cos/get_batch_signed_url").empty());
}

}  // namespace
