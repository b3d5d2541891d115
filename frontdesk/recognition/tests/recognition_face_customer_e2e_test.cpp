// End to end: a customer's arrival from the message centre to the face
// shop's customer window, over hublet's main module and apigate against
// the simulator's demonstration world. Two arrival messages are opened
// from the centre: each asks the service for its customer and the centre
// hides. The first customer is bound to the guide whose tile was clicked;
// the second queues in the strip and, from its tile, shows the world's
// figures, guide and tag, with its pictures from the simulator's storage
// in the face picture folder. "Not the same person" brings six look-
// alikes, of which five are shown; "no same person" merges nothing.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alarms/msg_center_dlg.h"
#include "alarms/tests/msg_centre_by_mouse.h"
#include "cloudsim/services.h"
#include "base/stores/org_tree_cache.h"
#include "recognition/faces/face_guide_dlg.h"
#include "recognition/faces/face_merge_dlg.h"
#include "recognition/faces/face_shop_dlg.h"
#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "testkit/real_time_pump.h"
#include "tests/sim_world_fixture.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

constexpr int kCustomerE2eWaitMs = 15000;

class FrontdeskFaceCustomerE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("demo"));
    StopThePictureQueue();
    PicLoadQueue::Get().SetDownloader(nullptr);
  }
  void TearDown() override {
    CFaceShopDlg::Destroy();
    CMsgCenterDlg::DestroyInstance();
    StopThePictureQueue();
    SimWorldTest::TearDown();
  }
  // The face-shop message whose text is `text` in the centre's list.
  static DirectUICore::CControlUI* ArrivalItem(const std::wstring& text) {
    CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
    DirectUICore::CListUI* list = centre ? centre->ListOf(MSG_CATEGORY_FACE) : nullptr;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
      DirectUICore::CControlUI* label = item ? item->FindSubControl(L"txtMsgContent") : nullptr;
      if (label && label->GetText() == text) return item;
    }
    return nullptr;
  }
  static bool Shows(const wchar_t* name, const std::wstring& text) {
    CFaceShopDlg* dialog = CFaceShopDlg::GetInstance();
    return dialog && IsWindowVisible(dialog->GetHWND()) && dialog->FindControl(name)->GetText() == text;
  }
  static bool IsJpegFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[3] = {};
    return in.read(head, 3) && std::string(head, 3) == "\xFF\xD8\xFF";
  }
  // The message centre opened at its face-shop tab and the arrival's row
  // clicked.
  void ClickArrival(DirectUICore::CControlUI* item) {
    auto click = [this](DirectUICore::CControlUI* control) { return ClickControl(control); };
    ASSERT_TRUE(OpenMessageCentreAt(ui(), click, MSG_CATEGORY_FACE, kCustomerE2eWaitMs)) << "the face-shop tab";
    ASSERT_TRUE(ScrollIntoView(CMsgCenterDlg::GetInstance()->ListOf(MSG_CATEGORY_FACE), item));
    ASSERT_TRUE(ClickControl(item));
  }
  std::string StorageAddress(const std::string& name) const {
    return sim_->BaseUrl(cloudsim::kStorageService) + "/" + sim_->options().storageBucket + "/" + name;
  }
};

TEST_F(FrontdeskFaceCustomerE2eTest, ArrivalMessagesOpenTheirCustomersWithFiguresPicturesAndFiveOfSixLookAlikes) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInWithChannels(app, kCustomerE2eWaitMs));
  HubletMain* main = GetMainPtr();
  ASSERT_NE(main, nullptr);
  const std::string folder = GetConfigPtr()->GetFacePicPath();
  for (const char* name : {"d-face-2.jpg", "d-face-2_old.jpg"}) std::filesystem::remove(folder + name);
  main->PullMsg(MSG_CATEGORY_FACE);
  const std::wstring dan = L"Dan Wu arrived at Harbour City Store 1";
  const std::wstring cai = L"Cai Wen arrived at Harbour City Store 1";
  ASSERT_TRUE(PumpUntilRealTime([&] { return ArrivalItem(dan) && ArrivalItem(cai); }, kCustomerE2eWaitMs))
      << "both arrival messages in the centre's face-shop list";

  // The first arrival: its customer is asked for and the centre hides.
  DirectUICore::CControlUI* first = ArrivalItem(dan);
  EXPECT_EQ(first->GetUserData(), L"faceshopmsg");
  ASSERT_NE(GetLoginPtr()->HasRight(2), 0) << "the demonstration account has the message centre";
  ASSERT_NO_FATAL_FAILURE(ClickArrival(first));
  ASSERT_TRUE(PumpUntilRealTime([] { return Shows(L"lbFaceName", L"Dan Wu"); }, kCustomerE2eWaitMs))
      << "the customer window with the first customer";
  EXPECT_FALSE(IsWindowVisible(CMsgCenterDlg::GetInstance()->GetHWND()));
  std::vector<cloudsim::JournalEntry> details = Website("/member/user/detail");
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].request.Value("user_id"), "FU1012");
  EXPECT_EQ(details[0].request.Value("store_id"), "2001");
  CFaceShopDlg* dialog = CFaceShopDlg::GetInstance();
  EXPECT_EQ(dialog->FaceList().size(), 1u);

  // A customer without a guide gets the guide whose tile was clicked (the
  // second); the service's binding comes back as the guide's name.
  int guideTiles = 0;
  std::string guidePicture;
  int chosen = -1;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* guides = dynamic_cast<CFaceGuideDlg*>(&window);
    ASSERT_NE(guides, nullptr);
    guides->GetPaintManager().UpdateLayout();
    auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(guides->FindControl(L"ttFaceGuide"));
    ASSERT_NE(tiles, nullptr);
    guideTiles = tiles->GetCount();
    ASSERT_GE(guideTiles, 2);
    auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(tiles->GetItemAt(1));
    auto* picture = dynamic_cast<CDownLoadPicUI*>(tile->FindSubControl(L"picItemFace"));
    ASSERT_NE(picture, nullptr);
    guidePicture = picture->GetUrl();
    ASSERT_TRUE(ClickControl(picture));
    chosen = guides->Selected();
    ASSERT_TRUE(ClickControl(guides->FindControl(L"btnOk")));
  });
  ASSERT_TRUE(dialog->FindControl(L"btnFaceGuide")->IsVisible());
  ASSERT_TRUE(ui().Click(L"btnFaceGuide"));
  ASSERT_TRUE(PumpUntilRealTime([] { return Shows(L"lbFaceGuide", L"Guide Ben"); }, kCustomerE2eWaitMs))
      << "the bound guide";
  EXPECT_EQ(guideTiles, 2) << "the store's two guides";
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(guidePicture, StorageAddress("guides/G301B.jpg"));
  const std::vector<cloudsim::JournalEntry> bound = Website("/member/sales/modify_member_sales");
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0].request.Value("member_id"), "FU1012");
  EXPECT_EQ(bound[0].request.Value("sales_id"), "G301B");
  EXPECT_FALSE(dialog->FindControl(L"btnFaceGuide")->IsVisible());

  // The second is queued in the strip; its tile shows it with the world's
  // figures.
  DirectUICore::CControlUI* second = ArrivalItem(cai);
  ASSERT_NO_FATAL_FAILURE(ClickArrival(second));
  ASSERT_TRUE(PumpUntilRealTime([&] { return dialog->FaceList().size() == 2; }, kCustomerE2eWaitMs))
      << "the second customer in the strip";
  EXPECT_EQ(dialog->CurrentIndex(), 0);
  EXPECT_EQ(dialog->FindControl(L"lbFaceName")->GetText(), L"Dan Wu") << "the customer shown stays";
  RECT client{};
  ::GetClientRect(dialog->GetHWND(), &client);
  EXPECT_EQ(client.bottom - client.top, CFaceShopDlg::kStripHeight);
  auto* strip = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"htFaceImg"));
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->GetCount(), 2);
  ASSERT_TRUE(ClickControl(strip->GetItemAt(1)));
  ASSERT_TRUE(Shows(L"lbFaceName", L"Cai Wen"));
  EXPECT_EQ(dialog->CurrentIndex(), 1);
  const std::wstring orders = dialog->FindControl(L"lbFaceOrder1")->GetText();
  EXPECT_NE(orders.find(L"1288"), std::wstring::npos) << orders;
  EXPECT_EQ(orders.find(L"1288.5"), std::wstring::npos) << "a whole amount";
  EXPECT_EQ(dialog->FindControl(L"lbFaceOrder3")->GetText(), L"25/12/28 16:42:10");
  EXPECT_EQ(dialog->FindControl(L"lbFaceDeposit3")->GetText(), L"25/11/02 10:05:00");
  EXPECT_NE(dialog->FindControl(L"lbFaceArrive1")->GetText().find(L"7"), std::wstring::npos);
  EXPECT_EQ(dialog->FindControl(L"lbFaceArrive2")->GetText(), L"26/01/05 12:30:00");
  EXPECT_EQ(dialog->FindControl(L"lbFaceGuide")->GetText(), L"Guide Amy");
  EXPECT_EQ(dialog->FindControl(L"lbFaceVip1")->GetText(), L"Silver");
  auto* tags = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"htFaceTag"));
  ASSERT_NE(tags, nullptr);
  ASSERT_GE(tags->GetCount(), 1);
  EXPECT_EQ(tags->GetItemAt(0)->GetText(), L"frequent");

  // Both pictures come from the simulator's storage into the face folder.
  auto* snapshot = dynamic_cast<CDownLoadPicUI*>(dialog->FindControl(L"picCurFace"));
  auto* registered = dynamic_cast<CDownLoadPicUI*>(dialog->FindControl(L"picOldFace"));
  ASSERT_NE(snapshot, nullptr);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(snapshot->GetUrl(), StorageAddress("faces/visits/d-face-2.jpg"));
  EXPECT_EQ(registered->GetUrl(), StorageAddress("faces/FU1005.jpg"));
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        ::InvalidateRect(dialog->GetHWND(), nullptr, FALSE);
        return IsJpegFile(folder + "d-face-2.jpg") && IsJpegFile(folder + "d-face-2_old.jpg");
      },
      kCustomerE2eWaitMs))
      << "the snapshot and the registered picture in " << folder;

  // Not the same person: six look-alikes, five shown, the most similar
  // first; "no same person" merges nothing and thanks the user.
  int shown = 0;
  std::wstring firstLabel;
  std::string firstPicture;
  ui().AnswerModal(1);
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* merge = dynamic_cast<CFaceMergeDlg*>(&window);
    ASSERT_NE(merge, nullptr);
    for (int n = 1; n <= CFaceMergeDlg::kShownFaces; ++n) {
      DirectUICore::CControlUI* label = merge->FindControl(L"lbFace" + std::to_wstring(n));
      ASSERT_NE(label, nullptr);
      auto* place = static_cast<DirectUICore::CContainerUI*>(label->GetParent());
      DirectUICore::CControlUI* picture = place ? place->GetItemAt(0) : nullptr;
      ASSERT_NE(picture, nullptr);
      shown += picture->IsVisible() ? 1 : 0;
      if (n == 1) firstPicture = dynamic_cast<CDownLoadPicUI*>(picture)->GetUrl();
    }
    firstLabel = merge->FindControl(L"lbFace1")->GetText();
    ASSERT_TRUE(ClickControl(merge->FindControl(L"btnCannel")));
  });
  ASSERT_TRUE(ui().Click(L"btnFaceNo"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"note") == LangText("STRING_NONE_FACE_MERGE_TIP"); },
                                kCustomerE2eWaitMs))
      << "the look-alikes and the thank-you note";
  const std::vector<cloudsim::JournalEntry> asked = Website("/face/get_like_user");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].request.Value("user_id"), "FU1005");
  EXPECT_EQ(asked[0].request.Value("url"), StorageAddress("faces/visits/d-face-2.jpg"));
  EXPECT_EQ(shown, 5) << "six look-alikes show five";
  EXPECT_EQ(firstLabel, LangText("STRING_FACE_SIMILITY") + L"94.12%");
  EXPECT_EQ(firstPicture, StorageAddress("faces/FU1006.jpg"));
  EXPECT_TRUE(Website("/face/mergeuser").empty());
}

}  // namespace
