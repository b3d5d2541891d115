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
#include <vexor/testsupport/local_time.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>
#include <vector>

#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "recognition/plates/car_arrive_dlg.h"
#include "recognition/plates/car_detail_dlg.h"
#include "recognition/plates/car_detail_ui.h"
#include "recognition/faces/face_shop_dlg.h"
#include "recognition/faces/face_tag_dlg.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/sim_world_fixture.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

constexpr int kFaceShopE2eWaitMs = 15000;
constexpr const char* kLookAlike = "FU-2001-similar-customer-000042";

class FrontdeskFaceShopE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("demo"));
    sim_->EditWorld([](cloudsim::World& world) {
      cloudsim::FaceUser similar;
      similar.id = kLookAlike;
      similar.storeId = 2001;
      similar.realname = "Bo C.";
      similar.sex = 1;
      world.faces.users.push_back(similar);
      world.faces.likenesses.push_back(cloudsim::FaceLikeness{"FU1002", kLookAlike, 0.88});
      cloudsim::SeedMessage arrival;
      arrival.category = "face";
      arrival.messageId = "d-face-1";
      arrival.itemJson =
          R"({"title":"Face shop d-face-1","message_id":"d-face-1","type":"1","widget_id":"6",)"
          R"("create_time":"2026-01-05 12:00:00","text":"Bo Chen arrived","images":["https://pictures.example/face/d-face-1.jpg"],)"
          R"("relation":{"user_id":"FU1002","store_id":"2001","arrive_time":"2026-01-05 12:00:00","arrive_num":"2"}})";
      world.messages.messages.push_back(arrival);
    });
    StartUi();
    StopThePictureQueue();
    PicLoadQueue::Get().SetDownloader([](const char*, const char*) { return 0; });
  }
  void TearDown() override {
    CFaceShopDlg::Destroy();
    CCarArriveDlg::Destroy();
    PicLoadQueue::Get().StopLoader();
    PicLoadQueue::Get().SetDownloader(nullptr);
    PicLoadQueue::Get().Clear();
    SimWorldTest::TearDown();
  }
  static bool HasTag(const std::wstring& name) {
    CFaceShopDlg* dialog = CFaceShopDlg::GetInstance();
    auto* tags = dialog ? dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"htFaceTag")) : nullptr;
    for (int i = 0; tags && i < tags->GetCount(); ++i) {
      if (tags->GetItemAt(i)->GetText() == name) return true;
    }
    return false;
  }
};

TEST_F(FrontdeskFaceShopE2eTest, ACustomerGetsATagIsRefusedATakenMobileAndMergesWithWholeIds) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInWithChannels(app, kFaceShopE2eWaitMs));
  HubletMain* main = GetMainPtr();
  ASSERT_NE(main, nullptr);
  main->PullMsg(MSG_CATEGORY_FACE);
  std::vector<SdkMsgInfo> arrivals;
  ASSERT_TRUE(PumpUntilRealTime([&] { return main->GetMsgListByType(MSG_CATEGORY_FACE, &arrivals) > 0; },
                                kFaceShopE2eWaitMs))
      << "the face-shop arrival in hublet's message cache";
  SdkFaceUserParam customer{};
  customer.store_id = 2001;
  vexbase::CopyToField("FU1002", customer.user_id, sizeof(customer.user_id));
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
  EXPECT_LT(created[0].sequence, bound[0].sequence);
  EXPECT_EQ(bound[0].request.Value("user_id"), "FU1002");

  // Another member's mobile number: refused inside the dialog, form kept.
  std::wstring refusal;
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
    PumpUntilRealTime([&] { return !vip->FindControl(L"lbVipTip")->GetText().empty(); }, kFaceShopE2eWaitMs);
    refusal = vip->FindControl(L"lbVipTip")->GetText();
    nameAfter = vip->FindControl(L"EditFaceName")->GetText();
    vip->Close(2);
  });
  ASSERT_TRUE(ui().Click(L"btnFaceVip"));
  EXPECT_EQ(refusal, LangText("STRING_ERR_DESC_GNP_318"));
  EXPECT_EQ(nameAfter, L"Bo");
  ASSERT_EQ(Website("/face/updateuser").size(), 1u);

  // Not the same person: the look-alike is merged, both ids whole.
  ui().AnswerModal(1);
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* merge = dynamic_cast<DirectUICore::CAppWindow*>(&window);
    ASSERT_NE(merge, nullptr);
    ASSERT_TRUE(ClickControl(merge->FindControl(L"btnOk")));
  });
  const size_t detailsBefore = Website("/member/user/detail").size();
  ASSERT_TRUE(ui().Click(L"btnFaceNo"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !Website("/face/mergeuser").empty(); }, kFaceShopE2eWaitMs))
      << "the merge request";
  const cloudsim::JournalEntry merged = Website("/face/mergeuser").front();
  EXPECT_EQ(merged.request.Value("user1"), kLookAlike);
  EXPECT_EQ(merged.request.Value("user2"), "FU1002");
  // The look-alike is merged into the customer shown, who stays and is
  // asked for again.
  ASSERT_TRUE(PumpUntilRealTime([&] { return Website("/member/user/detail").size() >= detailsBefore + 1; },
                                kFaceShopE2eWaitMs));
  EXPECT_EQ(Website("/member/user/detail").back().request.Value("user_id"), "FU1002");
  bool customerKept = false;
  for (const cloudsim::FaceUser& user : sim_->WorldCopy().faces.users) {
    EXPECT_NE(user.id, kLookAlike);
    customerKept = customerKept || user.id == "FU1002";
  }
  EXPECT_TRUE(customerKept);

  // A plate tag whose name the company has already: the service's refusal
  // (389) is shown over the plate tag dialog.
  SdkCheliuRecordInfo record{};
  vexbase::CopyToField("CL-1", record.id, sizeof(record.id));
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
  ASSERT_TRUE(ClickControl(plateTags.FindControl(L"btnFaceUserTag")));
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"note") == LangText("STRING_ADD_CARTAG_EXIST"); },
                                kFaceShopE2eWaitMs))
      << "the existing tag's refusal";
  EXPECT_EQ(changed, 0);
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
  // The world gives the pass weeks back, as seconds before now.
  std::string passed;
  for (const cloudsim::PlateRecord& record : sim_->WorldCopy().plates.records)
    if (record.id == "70001") passed = record.passTime;
  ASSERT_FALSE(passed.empty());
  auto* first = dynamic_cast<DirectUICore::CContainerUI*>(rows->GetItemAt(0));
  EXPECT_EQ(first->FindSubControl(L"LbCarTimeS")->GetText(), vexbase::Utf8ToWide(passed));
  const std::vector<cloudsim::JournalEntry> asked = sim_->JournalFor(cloudsim::kStandardService, "/cheliu/get");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().request.Value("szCarPlate"), "VX-101");

  // Its detail: the bound camera is found, its token asked, and the first
  // seek decided with the timeline 15 s before the pass.
  ASSERT_TRUE(ClickControl(first->FindSubControl(L"btnCarVideo")));
  ASSERT_NE(CCarDetailDlg::Open(), nullptr);
  CCarDetailDlg* detail = CCarDetailDlg::Open();
  EXPECT_EQ(detail->Scale()->GetCentreTime(), static_cast<uint32_t>(vextest::LocalTimeSeconds(passed) - 15));
  EXPECT_TRUE(PumpUntilRealTime([&] { return CCarDetailDlg::Open() && !detail->FirstSeekPending(); }, kFaceShopE2eWaitMs))
      << "binding, camera, token and the first seek";
  EXPECT_FALSE(detail->Scale()->GetDeviceSn().empty());
  ::SendMessageW(detail->GetHWND(), WM_CLOSE, 0, 0);
}

}  // namespace
