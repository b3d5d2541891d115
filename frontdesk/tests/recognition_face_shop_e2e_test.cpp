// End to end: the face shop's customer window over hublet's main module and
// apigate against the simulator's demonstration world, with a face-shop
// arrival and a look-alike whose id runs past 15 characters added. One
// customer is opened from its pulled message; a tag is added (created, then
// bound), a member registration with a taken mobile number is refused in
// the dialog, and a merge sends both ids whole; a plate tag of a name the
// company has already is refused with its text.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>
#include <vector>

#include "cloudsim/services.h"
#include "devices/org_tree_cache.h"
#include "recognition/car_arrive_dlg.h"
#include "recognition/car_detail_dlg.h"
#include "recognition/car_detail_ui.h"
#include "recognition/car_license_page.h"
#include "recognition/face_shop_dlg.h"
#include "recognition/face_tag_dlg.h"
#include "shell/app_context.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"
#include "ui/lang_text.h"
#include "ui/picture_load_queue.h"

namespace {

// Milliseconds allowed to each single wait, not to a whole test: every PumpUntilRealTime call
// below starts a fresh 15 s.
constexpr int kFaceShopE2eWaitMs = 15000;
// 31 characters long. Cut at 15 it would read "FU-2001-similar", so the whole-string comparison in
// the merge step catches a shortened id.
constexpr const char* kLookAlike = "FU-2001-similar-customer-000042";

class FrontdeskFaceShopE2eTest : public FrontdeskUiBase {
 protected:
  // Runs the simulator and completes its world before the UI base is set up, so the client finds
  // the added records from its sign-in on. A failed start returns from here with sim_ null, and
  // TearDown allows for that.
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    sim_->EditWorld([](cloudsim::World& world) {
      cloudsim::FaceUser similar;
      similar.id = kLookAlike;
      similar.storeId = 2001;
      similar.realname = "Bo C.";
      similar.sex = 1;
      world.faces.users.push_back(similar);
      // Pairs the customer FU1002 with the look-alike, which the merge step further down relies
      // on.
      world.faces.likenesses.push_back(cloudsim::FaceLikeness{"FU1002", kLookAlike, 0.88});
      cloudsim::SeedMessage arrival;
      arrival.category = "face";
      arrival.messageId = "d-face-1";
      // The two raw strings join into one JSON object. Its message_id repeats arrival.messageId,
      // and its relation names the same customer and store (FU1002, 2001) that the test later asks
      // for.
      arrival.itemJson =
          R"({"title":"Face shop d-face-1","message_id":"d-face-1","type":"1","widget_id":"6",)"
          R"("create_time":"2026-01-05 12:00:00","text":"Bo Chen arrived","images":["https://pictures.example/face/d-face-1.jpg"],)"
          R"("relation":{"user_id":"FU1002","store_id":"2001","arrive_time":"2026-01-05 12:00:00","arrive_num":"2"}})";
      world.messages.messages.push_back(arrival);
    });
    FrontdeskUiBase::SetUp();
    OrgTreeCache::GetInstance()->Clear();
    // The cache is a singleton and outlives a test. A ready flag left true by an earlier test
    // would let the wait for the stores end before this sign-in had loaded them.
    OrgTreeCache::GetInstance()->ready = false;
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().Clear();
    // Stands in for the real downloader, so the arrival's picture address is not fetched. TearDown
    // puts nullptr back.
    PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
  }
  // Also runs when a test stopped at a failed assertion, so it closes dialogs the test left open.
  // The simulator goes last: the windows and hublet are released while the services they talk to
  // are still up.
  void TearDown() override {
    CFaceShopDlg::Destroy();
    CCarArriveDlg::Destroy();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    OrgTreeCache::GetInstance()->Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }
  // Returns the requests journalled at this path up to now. The journal keeps growing, so a caller
  // that looks for a new request compares with an earlier count or clears the journal first.
  std::vector<cloudsim::JournalEntry> Website(const char* path) const {
    return sim_->JournalFor(cloudsim::kWebsiteService, path);
  }
  // Looks the dialog and its tag container up afresh on each call, so it can be polled. With no
  // dialog or no such container the loop does not start and the answer is false.
  static bool HasTag(const std::wstring& name) {
    CFaceShopDlg* dialog = CFaceShopDlg::GetInstance();
    auto* tags = dialog ? dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"htFaceTag")) : nullptr;
    for (int i = 0; tags && i < tags->GetCount(); ++i) {
      if (tags->GetItemAt(i)->GetText() == name) return true;
    }
    return false;
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};

// One sign-in carries all the steps, and their order matters: the tag and the member registration
// need customer FU1002, which the merge then removes from the world.
TEST_F(FrontdeskFaceShopE2eTest, ACustomerGetsATagIsRefusedATakenMobileAndMergesWithWholeIds) {
  CFrontdeskApp app(L"vexor");
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kFaceShopE2eWaitMs));
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; }, kFaceShopE2eWaitMs)) << "stores";
  HubletMain* main = GetMainPtr();
  ASSERT_NE(main, nullptr);
  main->PullMsg(MSG_CATEGORY_FACE);
  std::vector<SdkMsgInfo> arrivals;
  // The pull is answered later, so the cache is polled. Each poll fills `arrivals`, and a count
  // above 0 is what makes the front() below valid.
  ASSERT_TRUE(PumpUntilRealTime([&] { return main->GetMsgListByType(MSG_CATEGORY_FACE, &arrivals) > 0; },
                                kFaceShopE2eWaitMs))
      << "the face-shop arrival in hublet's message cache";
  SdkFaceUserParam customer{};
  customer.store_id = 2001;
  vexbase::CopyToField("FU1002", customer.user_id, sizeof(customer.user_id));
  // Ties the detail request to the cached message through its local id, which is why the arrival
  // has to be in the cache first.
  customer.mode = arrivals.front().local_id;
  main->GetFaceUserDetail(&customer, 0);
  ASSERT_TRUE(PumpUntilRealTime(
      [] {
        CFaceShopDlg* dialog = CFaceShopDlg::GetInstance();
        return dialog && IsWindowVisible(dialog->GetHWND()) && dialog->FindControl(L"lbFaceName")->GetText() == L"Bo Chen";
      },
      kFaceShopE2eWaitMs))
      << "the customer window with the customer";
  CFaceShopDlg* dialog = CFaceShopDlg::GetInstance();
  dialog->GetPaintManager().UpdateLayout();

  // A new tag: created by name first, then bound to the customer.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_TRUE(ui().Click(L"btnFaceUserTag"));
    EXPECT_TRUE(ui().Click(L"btnOk"));
  });
  // Answers the name dialog that btnFaceUserTag opens from within the first one. Both answers are
  // queued before BtnAddFaceTag is clicked, because a modal dialog keeps that click from returning
  // until it is closed.
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_TRUE(ui().Type(L"EditFaceTag", L"Weekend"));
    EXPECT_TRUE(ui().Click(L"btnOk"));
  });
  ASSERT_TRUE(ui().Click(L"BtnAddFaceTag"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return HasTag(L"Weekend"); }, kFaceShopE2eWaitMs)) << "the tag comes back";
  const std::vector<cloudsim::JournalEntry> created = Website("/face/addtag");
  const std::vector<cloudsim::JournalEntry> bound = Website("/face/add_user_tag");
  ASSERT_EQ(created.size(), 1u);
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(created[0].request.Value("tag_name"), "Weekend");
  // One request of each kind is not enough: the sequence numbers show that the tag was created
  // before it was bound.
  EXPECT_LT(created[0].sequence, bound[0].sequence);
  EXPECT_EQ(bound[0].request.Value("user_id"), "FU1002");

  // Another member's mobile number: refused inside the dialog, form kept.
  std::wstring refusal;
  // Filled inside the modal answer, since the dialog and its controls are closed by the time the
  // checks run.
  std::wstring nameAfter;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* vip = dynamic_cast<DirectUICore::CAppWindow*>(&window);
    ASSERT_NE(vip, nullptr);
    vip->GetPaintManager().UpdateLayout();
    EXPECT_TRUE(ui().Type(L"EditFaceName", L"Bo"));
    EXPECT_TRUE(ui().Type(L"EditFacePhone", L"13800000101"));
    EXPECT_TRUE(ui().Type(L"EditFaceVip", L"C-1"));
    EXPECT_TRUE(vip->FindControl(L"btnOk")->IsEnabled());
    EXPECT_TRUE(ui().Click(L"btnOk"));
    // Waits while the dialog is still open, as the refusal arrives in its tip label. A timeout is
    // not reported here: it leaves `refusal` empty for the comparison after the click.
    PumpUntilRealTime([&] { return !vip->FindControl(L"lbVipTip")->GetText().empty(); }, kFaceShopE2eWaitMs);
    refusal = vip->FindControl(L"lbVipTip")->GetText();
    nameAfter = vip->FindControl(L"EditFaceName")->GetText();
    // The refusal leaves the dialog open, so the answer closes it itself; otherwise the click on
    // btnFaceVip would not return.
    vip->Close(2);
  });
  ASSERT_TRUE(ui().Click(L"btnFaceVip"));
  EXPECT_EQ(refusal, LangText("STRING_ERR_DESC_GNP_318"));
  EXPECT_EQ(nameAfter, L"Bo");
  // Exactly one request shows that the number did reach the service and was not sent again after
  // the refusal.
  ASSERT_EQ(Website("/face/updateuser").size(), 1u);

  // Not the same person: the look-alike is merged, both ids whole.
  ui().AnswerModal(1);
  // The second dialog after btnFaceNo. The first gets the result 1 from the answer queued just
  // above, so these two must stay in this order.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* merge = dynamic_cast<DirectUICore::CAppWindow*>(&window);
    ASSERT_NE(merge, nullptr);
    merge->GetPaintManager().SendNotify(merge->FindControl(L"btnOk"), L"click");
  });
  // Opening the customer may already have asked for details, so the check after the merge counts
  // from here and wants at least one more.
  const size_t detailsBefore = Website("/member/user/detail").size();
  ASSERT_TRUE(ui().Click(L"btnFaceNo"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !Website("/face/mergeuser").empty(); }, kFaceShopE2eWaitMs))
      << "the merge request";
  const cloudsim::JournalEntry merged = Website("/face/mergeuser").front();
  // user1 is the customer that stays and user2 the one that goes: FU1002 is missing from the
  // world's users afterwards.
  EXPECT_EQ(merged.request.Value("user1"), kLookAlike);
  EXPECT_EQ(merged.request.Value("user2"), "FU1002");
  // The merged customer is asked for again (the service no longer has it).
  ASSERT_TRUE(PumpUntilRealTime([&] { return Website("/member/user/detail").size() >= detailsBefore + 1; },
                                kFaceShopE2eWaitMs));
  for (const cloudsim::FaceUser& user : sim_->WorldCopy().faces.users) EXPECT_NE(user.id, "FU1002");

  // A plate tag whose name the company has already: the service's refusal
  // (389) is shown over the plate tag dialog.
  SdkCheliuRecordInfo record{};
  vexbase::CopyToField("CL-1", record.id, sizeof(record.id));
  // Declared before the dialog that is given its address, so it outlives the dialog. It has to
  // stay 0, because the refused tag changes nothing on the record.
  int changed = 0;
  CFaceTagDlg plateTags;
  plateTags.SetPlateRecord(record, &changed);
  plateTags.SetPlateTags();
  ASSERT_TRUE(plateTags.Create(GetAppContext()->hMainWnd, L"tags", WS_POPUP, 0));
  plateTags.ShowWindow(true);
  plateTags.GetPaintManager().UpdateLayout();
  ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
    EXPECT_TRUE(ui().Type(L"EditFaceTag", L"Regular"));
    EXPECT_TRUE(ui().Click(L"btnOk"));
  });
  plateTags.GetPaintManager().SendNotify(plateTags.FindControl(L"btnFaceUserTag"), L"click");
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"note") == LangText("STRING_ADD_CARTAG_EXIST"); },
                                kFaceShopE2eWaitMs))
      << "the existing tag's refusal";
  EXPECT_EQ(changed, 0);
  // The dialog object lives on the stack, so its window is destroyed here, before the object goes
  // out of scope.
  DestroyWindow(plateTags.GetHWND());

  // A plate's arrivals come back as plate list 1 into the arrivals dialog.
  SdkCheliuRecordInfo plate{};
  vexbase::CopyToField("70001", plate.id, sizeof(plate.id));
  plate.store_id = 2001;
  vexbase::CopyToField("VX-101", plate.szCarPlate, sizeof(plate.szCarPlate));
  CCarArriveDlg* history = CCarArriveDlg::ShowCarArrive(GetAppContext()->hMainWnd);
  ASSERT_NE(history, nullptr);
  history->RequestArrivals(plate);
  auto* rows = dynamic_cast<DirectUICore::CListUI*>(history->FindControl(L"listCar"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return IsWindowVisible(history->GetHWND()) && rows->GetCount() > 0; },
                                kFaceShopE2eWaitMs))
      << "the plate's arrivals";
  auto* first = dynamic_cast<DirectUICore::CContainerUI*>(rows->GetItemAt(0));
  EXPECT_EQ(first->FindSubControl(L"LbCarTimeS")->GetText(), L"2024-03-01 08:10:00");
  const std::vector<cloudsim::JournalEntry> asked = sim_->JournalFor(cloudsim::kStandardService, "/cheliu/get");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().request.Value("szCarPlate"), "VX-101");

  // Its detail: the bound camera is found, its token asked, and the first
  // seek decided with the timeline 15 s before the pass.
  history->GetPaintManager().SendNotify(first->FindSubControl(L"btnCarVideo"), L"click");
  ASSERT_NE(CCarDetailDlg::Open(), nullptr);
  CCarDetailDlg* detail = CCarDetailDlg::Open();
  // 1709280600 is 2024-03-01 08:10:00 UTC, the time shown in the row; 15 s less gives 1709280585,
  // or 08:09:45.
  EXPECT_EQ(detail->Scale()->GetCentreTime(), 1709280600u - 15);
  // Open() is tested first in each poll, so `detail` is not touched once the dialog has gone.
  EXPECT_TRUE(PumpUntilRealTime([&] { return CCarDetailDlg::Open() && !detail->FirstSeekPending(); }, kFaceShopE2eWaitMs))
      << "binding, camera, token and the first seek";
  EXPECT_FALSE(detail->Scale()->GetDeviceSn().empty());
  ::SendMessageW(detail->GetHWND(), WM_CLOSE, 0, 0);
}

// The plate page against the service: the recognition tab's chain selects
// every plate place, so the list request carries the lane filter beside a
// body that begins with the plate kind; two records a page give two pages;
// a row's detail sits 15 s before its pass.
class PlatePageE2eHost : public DirectUICore::CAppWindow {
 public:
  // A bare window whose only content is the AppPlace container, into which the test builds the
  // plate page without the real main window.
  PlatePageE2eHost() : CAppWindow(L"<Window size=\"1400,900\"><VerticalLayout name=\"AppPlace\"/></Window>", 255, false) {}
};

TEST_F(FrontdeskFaceShopE2eTest, ThePlatePageQueriesWithTheLaneFilterPagesAndOpensADetail) {
  // Three records match the query, so two rows a page give a full first page and a second page
  // with one row.
  sim_->EditWorld([](cloudsim::World& world) { world.plates.recordPageRows = 2; });
  CFrontdeskApp app(L"vexor");
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kFaceShopE2eWaitMs));
  ASSERT_TRUE(PumpUntilRealTime([] { return OrgTreeCache::GetInstance()->ready; }, kFaceShopE2eWaitMs)) << "stores";
  auto host = std::make_unique<PlatePageE2eHost>();
  ASSERT_TRUE(host->Create(nullptr, L"app centre", WS_POPUP, 0, 0, 0, 1400, 900));
  host->ShowWindow(true);
  // Code that takes the main window from the app context now gets the host.
  GetAppContext()->hMainWnd = host->GetHWND();
  auto* place = dynamic_cast<DirectUICore::CContainerUI*>(host->FindControl(L"AppPlace"));
  ASSERT_NE(place, nullptr);
  std::unique_ptr<CCarLicense_AppPage> page(CreateCarLicensePage(place, host.get(), host->GetPaintManager()));
  ASSERT_NE(page, nullptr);
  // Returns 1 without showing the dialog it is handed, so no event dialog can hold up the test.
  page->SetHostLauncher([](int, CEventDlg*) { return 1; });
  auto* rows = dynamic_cast<DirectUICore::CListUI*>(host->FindControl(L"listCar"));
  ASSERT_NE(rows, nullptr);
  // Drops what the sign-in asked, so the request counts below belong to the page alone.
  sim_->ClearJournal();
  page->OnShow();
  host->GetPaintManager().SendNotify(host->FindControl(L"BtnCarRegco"), L"click");
  ASSERT_TRUE(PumpUntilRealTime([&] { return rows->GetCount() == 2 && page->TotalPages() == 2; }, kFaceShopE2eWaitMs))
      << "the first page of plate records";
  std::vector<cloudsim::JournalEntry> asked = sim_->JournalFor(cloudsim::kStandardService, "/cheliu/get");
  // Showing the page and clicking BtnCarRegco together lead to a single list request.
  ASSERT_EQ(asked.size(), 1u);
  // Refers into `asked`, so it must not be used after `asked` is assigned again for the second
  // page.
  const cloudsim::Request& first = asked.front().request;
  std::vector<std::string> keys;
  for (const auto& [key, value] : first.form) keys.push_back(key);
  // Compares names and order at once: a missing, extra or moved field fails, and haveCarPlate has
  // to come first.
  EXPECT_EQ(keys, (std::vector<std::string>{"haveCarPlate", "page", "limit", "start_pass_time", "end_pass_time",
                                            "deviceIdLaneId", "data_type"}))
      << first.body;
  EXPECT_EQ(first.Value("haveCarPlate"), "2");
  EXPECT_EQ(first.Value("page"), "1");
  EXPECT_EQ(first.Value("deviceIdLaneId"), "CAR-2001-A_01,CAR-2002-A_01")
      << "every plate place chosen: each camera's car park";
  EXPECT_EQ(first.Value("data_type"), "1");

  host->GetPaintManager().SendNotify(host->FindControl(L"btnCarNext"), L"click");
  ASSERT_TRUE(PumpUntilRealTime([&] { return page->CurrentPage() == 2 && rows->GetCount() == 1; }, kFaceShopE2eWaitMs))
      << "the second page";
  asked = sim_->JournalFor(cloudsim::kStandardService, "/cheliu/get");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked.back().request.Value("page"), "2");
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(rows->GetItemAt(0));
  EXPECT_EQ(row->FindSubControl(L"LbCarPlate")->GetText(), L"VX-303");

  host->GetPaintManager().SendNotify(row->FindSubControl(L"btnCarVideo"), L"click");
  CCarDetailDlg* detail = CCarDetailDlg::Open();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->Scale()->GetCentreTime(), 1709289600u - 15) << "2024-03-01 10:40:00 less 15 s";
  EXPECT_TRUE(PumpUntilRealTime([&] { return CCarDetailDlg::Open() && !detail->FirstSeekPending(); }, kFaceShopE2eWaitMs))
      << "binding, camera, token and the first seek";
  ::SendMessageW(detail->GetHWND(), WM_CLOSE, 0, 0);
  // The page is taken out of the host's paint manager and deleted while the host window still
  // exists; only then is the window destroyed. TearDown does not know this window, so the test has
  // to do it.
  UnhostPage(*page, host->GetPaintManager());
  page.reset();
  DestroyWindow(host->GetHWND());
}

}  // namespace
