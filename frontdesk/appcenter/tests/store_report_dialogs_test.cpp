// The store report, store detail and bulletin dialogs: their sizes and
// blocks, the pictures a report carries, the labels of a store's master
// data, the bulletin list and the news-page link that carries the token.
#include <apigate/account_records.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "appcenter/store_detail_dlg.h"
#include "appcenter/store_report_dlg.h"
#include "appcenter/update_popup_dlg.h"
#include "base/stores/org_tree_cache.h"
#include "testkit/fake_fixture.h"
#include "testkit/org_node_record.h"
#include "ui/lang_text.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

// Builds a report whose fixed-size fields are filled from strings, with everything not named here
// left zero. Only the reason and the pictures vary, so the tests can expect the same store, dates
// and reporter in each block.
SdkStoreReportInfo ReportWith(const std::string& reason, std::vector<std::string> pictures) {
  SdkStoreReportInfo report{};
  vexbase::CopyToField("North Gate", report.achGroupName, sizeof(report.achGroupName));
  vexbase::CopyToField(reason, report.achRemark, sizeof(report.achRemark));
  vexbase::CopyToField("2026-12-01", report.achStartDate, sizeof(report.achStartDate));
  vexbase::CopyToField("2026-12-31", report.achEndDate, sizeof(report.achEndDate));
  vexbase::CopyToField("2026-11-30 09:15:00", report.achCreateTime, sizeof(report.achCreateTime));
  vexbase::CopyToField("Dana Li", report.achRealName, sizeof(report.achRealName));
  // Pads a short list with empty strings so that the loop can always read three entries. An empty
  // string stands for a slot without a picture, which is how a report can carry only its third
  // one.
  pictures.resize(3);
  for (int i = 0; i < 3; ++i) vexbase::CopyToField(pictures[i], report.achPicUrl[i], sizeof(report.achPicUrl[i]));
  return report;
}

SdkUpdatePopupInfo Bulletin(int id, const std::string& title, const std::string& description) {
  SdkUpdatePopupInfo bulletin{};
  bulletin.nBulletinId = id;
  vexbase::CopyToField(title, bulletin.achTitle, sizeof(bulletin.achTitle));
  vexbase::CopyToField(description, bulletin.achDescription, sizeof(bulletin.achDescription));
  return bulletin;
}

// Named controls are reached through CAppWindow, so a window of another type yields null. Callers
// that dereference the result directly rely on the control being there.
DirectUICore::CControlUI* Part(DirectUICore::CWindowWnd& window, const wchar_t* name) {
  auto* app = dynamic_cast<DirectUICore::CAppWindow*>(&window);
  return app ? app->FindControl(name) : nullptr;
}

// The placeholder turns an absent control into a readable text mismatch instead of a null
// dereference.
std::wstring TextOf(DirectUICore::CWindowWnd& window, const wchar_t* name) {
  DirectUICore::CControlUI* control = Part(window, name);
  return control ? control->GetText() : L"<missing>";
}

// Gives each dialog a real owner window on top of the shared UI fixture. Setup runs base first and
// teardown runs base last, so the owner exists only while the base fixture is up.
class FrontdeskStoreReportDialogsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    owner_ = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 1200, 900, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    ::DestroyWindow(owner_);
    // The cache is a single shared instance, so nodes added by one test would otherwise still be
    // there for the next.
    OrgTreeCache::GetInstance()->Clear();
    FrontdeskUiTest::TearDown();
  }
  HWND owner_ = nullptr;
};

TEST_F(FrontdeskStoreReportDialogsTest, ReportsSizeTheDialogAndShowOnlyThePicturesTheyCarry) {
  EXPECT_FALSE(CStoreReportDlg::Show({}, owner_));
  EXPECT_EQ(ui().ModalCount(), 0) << "no reports, nothing shown";

  // One expected dialog. The outer vectors hold one entry per report, in the order the blocks
  // appear in the list.
  struct Case {
    std::vector<SdkStoreReportInfo> reports;
    int height;
    std::vector<int> blockHeights;
    std::vector<std::vector<bool>> pictures;  // KeepPic1..3 of each block
  };
  // Every block but the last is 300 high and the last is 268, so a single report gets 268. The
  // dialog does not grow with the sum: three blocks add up to 868 while the client area is 720.
  // Pictures keep their slot, so a report with only a third picture shows KeepPic3 and not
  // KeepPic1.
  const Case cases[] = {
      {{ReportWith("closed for works", {})}, 400, {268}, {{false, false, false}}},
      {{ReportWith("closed", {"https://pics.example.test/a.jpg"}),
        ReportWith("flood", {"", "", "https://pics.example.test/c.jpg"}),
        ReportWith("audit", {"https://pics.example.test/d.jpg", "https://pics.example.test/e.jpg",
                             "https://pics.example.test/f.jpg"})},
       720,
       {300, 300, 268},
       {{true, false, false}, {false, false, true}, {true, true, true}}},
  };
  for (const Case& c : cases) {
    // The checks sit inside the callback, so they would be skipped silently if no dialog opened.
    // This flag, tested after Show returns, rules that out.
    bool answered = false;
    // The answer is registered before Show because Show stays in the modal dialog until the
    // callback closes it. Capturing by reference works since both calls finish within the same
    // loop pass.
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      answered = true;
      RECT client{};
      ::GetClientRect(window.GetHWND(), &client);
      EXPECT_EQ(client.right - client.left, 821);
      EXPECT_EQ(client.bottom - client.top, c.height);
      EXPECT_EQ(TextOf(window, L"lbStoreName"), L"North Gate");
      auto* list = dynamic_cast<DirectUICore::CContainerUI*>(Part(window, L"list"));
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->GetCount(), static_cast<int>(c.reports.size()));
      auto& pm = dynamic_cast<DirectUICore::CAppWindow&>(window).GetPaintManager();
      for (int i = 0; i < list->GetCount(); ++i) {
        DirectUICore::CControlUI* block = list->GetItemAt(i);
        EXPECT_EQ(block->GetFixedHeight(), c.blockHeights[i]) << i;
        // The same control names recur in every block, so the lookup starts from the block and not
        // from the window. The heading counts from one: index 0 reads "Reporting 1:".
        EXPECT_EQ(pm.FindSubControlByName(block, L"lbName")->GetText(), L"Reporting " + std::to_wstring(i + 1) + L":");
        EXPECT_EQ(pm.FindSubControlByName(block, L"lbValTime")->GetText(), L"2026-12-01 to 2026-12-31");
        EXPECT_EQ(pm.FindSubControlByName(block, L"lbCreater")->GetText(), L"Dana Li");
        DirectUICore::CControlUI* reason = pm.FindSubControlByName(block, L"lbReson");
        // The tooltip repeats the full reason, with a fixed width of 512.
        EXPECT_EQ(reason->GetToolTip(), reason->GetText());
        EXPECT_EQ(reason->GetToolTipWidth(), 512);
        for (int p = 0; p < 3; ++p) {
          const std::wstring name = L"KeepPic" + std::to_wstring(p + 1);
          EXPECT_EQ(pm.FindSubControlByName(block, name)->IsVisible(), c.pictures[i][p]) << i << " " << p;
        }
      }
      window.Close(2);
    });
    EXPECT_TRUE(CStoreReportDlg::Show(c.reports, owner_));
    EXPECT_TRUE(answered);
  }
}

TEST_F(FrontdeskStoreReportDialogsTest, StoreDetailsFillTheLabelsWithTheGroupPath) {
  // Store 12 is placed under group 5, which gives the path North/North Gate expected below. Both
  // nodes go in before BuildTree, and the lookup follows it.
  for (const OrgNodeRecord& node : {MakeOrgNodeRecord(0, 5, 1, "North"), MakeOrgNodeRecord(1, 12, 5, "North Gate")})
    OrgTreeCache::GetInstance()->AddNode(node);
  OrgTreeCache::GetInstance()->BuildTree();
  const CGroup* store = OrgTreeCache::GetInstance()->FindStore(12);
  ASSERT_NE(store, nullptr);

  // The manager label joins two fields. With an empty second name it is just "Wang"; with "Ann"
  // the localised suffix follows. The expected text is built from the same language entry, so
  // rewording that entry does not break the test.
  struct Case {
    const char* secondName;
    std::wstring manager;
  };
  for (const Case& c :
       {Case{"", L"Wang"}, Case{"Ann", L"Wang" + LangFormatText("STRING_STORE_MANAGER_NAME", L"Ann")}}) {
    SdkStoreDetailInfo detail{};
    detail.nStoreId = 12;
    std::strcpy(detail.achStoreName, "North Gate");
    std::strcpy(detail.achStoreCode, "S-12");
    std::strcpy(detail.achShopowner, "Wang");
    std::strcpy(detail.achShopownerName, c.secondName);
    std::strcpy(detail.achStorePhone, "010-1");
    std::strcpy(detail.achMorePhone, "010-2,010-3");
    std::strcpy(detail.achAddr, "1 Gate Road");
    std::strcpy(detail.achBusinessHours, "09:00-21:00");
    std::strcpy(detail.achMeasure, "North Region");
    std::strcpy(detail.achStoreRemarks, "corner shop");
    bool answered = false;
    ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
      answered = true;
      // The detail record holds only "North Gate", so the "North/" part has to come from the tree
      // node passed as the store.
      EXPECT_EQ(TextOf(window, L"lbGroupName"), L"North/North Gate");
      EXPECT_EQ(TextOf(window, L"lbStoreManager"), c.manager);
      EXPECT_EQ(TextOf(window, L"lbMorePhone"), L"010-2,010-3");
      EXPECT_EQ(TextOf(window, L"lbStoreArea"), L"North Region");
      EXPECT_EQ(TextOf(window, L"lbStoreCode"), L"S-12");
      EXPECT_EQ(Part(window, L"lbStoreAddr")->GetToolTip(), L"1 Gate Road");
      EXPECT_TRUE(Part(window, L"lbStorePhone")->GetToolTip().empty()) << "the phone has no tooltip";
      auto* remark = dynamic_cast<DirectUICore::CLabelUI*>(Part(window, L"lbRemark"));
      ASSERT_NE(remark, nullptr);
      EXPECT_EQ(remark->GetText(), L"corner shop");
      // Masks a single bit so that the label's other style flags can change without failing the
      // test.
      EXPECT_NE(remark->GetTextStyle() & 0x2000u, 0u) << "remarks wrap";
      window.Close(2);
    });
    EXPECT_TRUE(CStoreDetailDlg::Show(detail, store, owner_));
    EXPECT_TRUE(answered);
  }
}

// A lone bulletin leaves nothing to switch between, so the list is hidden. The link area is hidden
// for a separate reason, the platform answer scripted as 0, yet the button still carries the
// bulletin id as its tag.
TEST_F(FrontdeskStoreReportDialogsTest, OneBulletinShowsWithoutAListAndNoLinkOffTheWebPlatform) {
  EXPECT_FALSE(UpdatePopupDlg::Show({}, owner_));
  hub().Script("HubletLogin.IsWebPlatform", 0);
  bool answered = false;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    answered = true;
    EXPECT_FALSE(Part(window, L"list")->IsVisible());
    EXPECT_FALSE(Part(window, L"lyViewDetail")->IsVisible());
    EXPECT_EQ(TextOf(window, L"lbTitle"), L"Version 5");
    EXPECT_EQ(TextOf(window, L"lbDesc"), L"Faster playback");
    EXPECT_EQ(Part(window, L"btnViewDetail")->GetTag(), 7u);
    window.Close(2);
  });
  EXPECT_TRUE(UpdatePopupDlg::Show({Bulletin(7, "Version 5", "Faster playback")}, owner_));
  EXPECT_TRUE(answered);
}

// Follows one click from the list to the launched link. Selecting the second bulletin changes the
// description and moves the button's tag from 7 to 8, and that id ends up in the link. The token
// and user name contain characters that would break a query string if they were passed through as
// they are.
TEST_F(FrontdeskStoreReportDialogsTest, BulletinsSwitchByTheListAndTheNewsLinkEncodesTheTokenUnlogged) {
  hub().Script("HubletLogin.IsWebPlatform", 1);
  std::strcpy(hub().login().loginResult.achToken, "tok en&1=#");
  std::strcpy(hub().login().lastLogin.achUser, "dana&x");
  const std::string settings = DataFolder() + "service.ini";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // variable points to it. The host ends in a slash, and the expected link still has just one
  // before the "#".
  std::ofstream(settings) << "[client]\nportal_host=https://portal.example.test/\n";
  setenv("VEXOR_SERVICE_INI", settings.c_str(), 1);
  // Must be alive before the dialog opens, so that the output of the whole click path is captured.
  vexbase::DebugOutputCapture debug;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* list = dynamic_cast<DirectUICore::CContainerUI*>(Part(window, L"list"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsVisible());
    ASSERT_EQ(list->GetCount(), 2);
    auto* first = dynamic_cast<DirectUICore::COptionUI*>(list->GetItemAt(0));
    auto* second = dynamic_cast<DirectUICore::COptionUI*>(list->GetItemAt(1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(first->GetGroup(), L"group_itewer");
    EXPECT_EQ(second->GetText(), L"Version 6");
    EXPECT_EQ(second->GetToolTipWidth(), 218);
    EXPECT_EQ(second->GetFixedHeight(), 48);
    EXPECT_EQ(TextOf(window, L"lbTitle"), L"Version 5");
    ASSERT_TRUE(ClickControl(second));
    // Pending messages have to be processed before the labels and the tag reflect the click.
    ui().Pump();
    EXPECT_EQ(TextOf(window, L"lbDesc"), L"Heat maps");
    EXPECT_EQ(Part(window, L"btnViewDetail")->GetTag(), 8u);
    ASSERT_TRUE(ClickControl(Part(window, L"btnViewDetail")));
    ui().Pump();
    window.Close(2);
  });
  EXPECT_TRUE(UpdatePopupDlg::Show({Bulletin(7, "Version 5", "Faster playback"), Bulletin(8, "Version 6", "Heat maps")},
                                   owner_));
  // In the token "tok en&1=#" the space becomes "+", "&" becomes %26, "=" becomes %3D and "#"
  // becomes %23. The user name "dana&x" becomes dana%26x in the same way.
  const std::string wanted =
      "launch xdg-open https://portal.example.test/#/NewsCenter?token=tok+en%261%3D%23&username=dana%26x&id=8";
  // Polls because the launch may be recorded only after Show has returned. A failure prints the
  // calls that were seen.
  EXPECT_TRUE(vextest::WaitUntil([&] {
    for (const std::string& call : shell().Calls())
      if (call == wanted) return true;
    return false;
  })) << ::testing::PrintToString(shell().Calls());
  // Searching for "tok" matches the raw token, its encoded form and the parameter name "token", so
  // logging the link in any of these shapes fails the test.
  for (const std::string& line : debug.Lines()) EXPECT_EQ(line.find("tok"), std::string::npos) << line;
  // The environment belongs to the whole process, so later tests would otherwise still be pointed
  // at this settings file.
  unsetenv("VEXOR_SERVICE_INI");
}

}  // namespace
