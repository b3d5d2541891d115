// End to end in the real main window against the demonstration world: the
// app centre's pages show the world's data: the face list's arrivals show
// their customers' faces, the tool set's floor plan its drawing, the
// scan-code overlay today's scans and the plate records their captures;
// none shows the failure picture. A store's report icon in the device tree
// opens the store's reports.
#include <gtest/gtest.h>
#include <hublet/hublet_cfg.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/image_codec.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "appcenter/store_report_dlg.h"
#include "shell/tests/main_window_pages_fixture.h"
#include "ui/pickers/store_list_dlg.h"
#include "ui/pictures/download_pic_ui.h"

namespace {

class FrontdeskMainWindowDemoWorldE2eTest : public MainWindowPagesTest {
 protected:
  // The local day as "YYYY-MM-DD", as the world dates its recent entries.
  static std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
    return text;
  }
  // A picture file that decodes.
  static bool IsPicture(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && vexgfx::LoadImageFile(path).has_value();
  }
};

TEST_F(FrontdeskMainWindowDemoWorldE2eTest, TheFaceListsArrivalsShowTheirCustomersFaces) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnFaceList"));
  auto* list = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"listBlack"));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return list->GetCount() > 0; }, kPagesWaitMs)) << "the world's arrivals";
  const std::string folder = GetConfigPtr()->GetBlackPicPath();
  for (int i = 0; i < list->GetCount(); ++i) {
    const std::string file = folder + "black_" + vexbase::WideToUtf8(list->GetItemAt(i)->GetUserData()) + ".jpg";
    EXPECT_TRUE(PumpUntilRealTime([&] { return IsPicture(file); }, kPagesWaitMs)) << file;
  }
}

TEST_F(FrontdeskMainWindowDemoWorldE2eTest, TheToolSetsFloorPlanShowsItsDrawing) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  ASSERT_FALSE(world_.faces.floorPlans.empty());
  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnAppTool"));
  auto* plan = dynamic_cast<CDownLoadPicUI*>(ui().Find(L"picMuliHotCad"));
  ASSERT_NE(plan, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"picMuliHotCad") && !plan->GetLocalPath().empty(); },
                                kPagesWaitMs))
      << "the store's floor plan";
  EXPECT_NE(plan->GetUrl().find("://"), std::string::npos) << "an address of the storage: " << plan->GetUrl();
  EXPECT_TRUE(PumpUntilRealTime([&] { return IsPicture(plan->GetLocalPath()); }, kPagesWaitMs)) << plan->GetLocalPath();
  EXPECT_EQ(plan->FailureShows(), 0);
}

TEST_F(FrontdeskMainWindowDemoWorldE2eTest, TheScanCodeOverlayCountsTodaysScans) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  const std::string today = TodayText();
  size_t scans = 0;
  for (const cloudsim::ScanRecord& record : world_.scan.records) scans += record.createTime.rfind(today, 0) == 0 ? 1 : 0;
  ASSERT_GT(scans, 0u) << "the world scans today";
  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnScanCodeOverlay"));
  // Every store of the world chosen in the store picker, then the search.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    auto* picker = dynamic_cast<CStoreListDlg*>(&window);
    if (!picker) return;
    for (const cloudsim::Store& store : world_.stores) picker->chosenStores.push_back(static_cast<int>(store.id));
    picker->Close(1);
  });
  // Other pages of the window have buttons of these names too.
  auto* page = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"ScanCodeOverlayPage"));
  ASSERT_NE(page, nullptr);
  for (const wchar_t* button : {L"BtnSelect", L"BtnSearch"}) {
    DirectUICore::CControlUI* control = page->FindSubControl(button);
    ASSERT_TRUE(ClickControl(control)) << vexbase::WideToUtf8(button);
  }
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Text(L"LblOverlayNum") == std::to_wstring(scans); }, kPagesWaitMs))
      << "today's count: " << vexbase::WideToUtf8(ui().Text(L"LblOverlayNum"));
  auto* list = dynamic_cast<DirectUICore::CListUI*>(page->FindSubControl(L"scanList"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(PumpUntilRealTime([&] { return list->GetCount() > 0; }, kPagesWaitMs)) << "the stores' counts";
}

TEST_F(FrontdeskMainWindowDemoWorldE2eTest, EveryPlateRecordShowsItsCapture) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnLicenseRecog"));
  ASSERT_TRUE(ui().Click(L"BtnCarRegco"));
  auto* list = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"listCar"));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntilRealTime([&] { return list->GetCount() > 0; }, kPagesWaitMs)) << "the world's plate records";
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    auto* picture = row ? dynamic_cast<CDownLoadPicUI*>(row->FindSubControl(L"picCar")) : nullptr;
    ASSERT_NE(picture, nullptr) << "row " << i;
    EXPECT_NE(picture->GetUrl().find("://"), std::string::npos) << "row " << i << " has its capture's address";
    EXPECT_TRUE(PumpUntilRealTime([&] { return IsPicture(picture->GetLocalPath()); }, kPagesWaitMs))
        << "row " << i << ": " << picture->GetLocalPath();
  }
}

}  // namespace

namespace {

// A store with reports shows the report icon in its row of the device tree;
// its click asks the service for the store's reports, which open in their
// dialog under the store's name, one block a report.
TEST_F(FrontdeskMainWindowDemoWorldE2eTest, AStoresReportIconInTheDeviceTreeOpensTheStoresReports) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  const auto reported = std::find_if(world_.stores.begin(), world_.stores.end(),
                                     [](const cloudsim::Store& store) { return store.reportCount > 1; });
  ASSERT_NE(reported, world_.stores.end()) << "a store of the world with reports";
  ASSERT_TRUE(OpenDeviceTreeGroups({L"All stores", L"East region", L"Harbour City"}, kPagesWaitMs));
  const std::wstring storeName = vexbase::Utf8ToWide(reported->name);
  DirectUICore::CControlUI* icon = nullptr;
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        DirectUICore::CContainerUI* row = DeviceTreeRow(storeName);
        icon = row ? row->FindSubControl(L"StoreReportIcon") : nullptr;
        return icon && icon->IsVisible();
      },
      kPagesWaitMs))
      << "the report icon of " << reported->name;
  std::wstring title;
  int blocks = -1;
  ui().AnswerModal([&](DirectUICore::CWindowWnd& window) {
    if (auto* dialog = dynamic_cast<CStoreReportDlg*>(&window)) {
      title = dialog->FindControl(L"lbStoreName")->GetText();
      auto* list = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"list"));
      blocks = list ? list->GetCount() : -1;
    }
    window.Close(2);
  });
  ASSERT_TRUE(ClickControl(icon));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !title.empty(); }, kPagesWaitMs)) << "the store's reports opened";
  EXPECT_EQ(title, storeName);
  EXPECT_EQ(blocks, reported->reportCount);
}

}  // namespace
