// End to end in the real main window against the demonstration world: the
// pictures the app centre's pages show come from the world, none of them
// the failure picture: the face list's arrivals show their customers'
// faces and the tool set's floor plan its drawing.
#include <gtest/gtest.h>
#include <hublet/hublet_cfg.h>
#include <vexor/directui/list.h>
#include <vexor/gfx/image_codec.h>

#include <filesystem>
#include <optional>
#include <string>

#include "main_window_pages_fixture.h"
#include "ui/download_pic_ui.h"

namespace {

class FrontdeskMainWindowPicturesE2eTest : public MainWindowPagesTest {
 protected:
  // A picture file that decodes.
  static bool IsPicture(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && vexgfx::LoadImageFile(path).has_value();
  }
};

TEST_F(FrontdeskMainWindowPicturesE2eTest, TheFaceListsArrivalsShowTheirCustomersFaces) {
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

TEST_F(FrontdeskMainWindowPicturesE2eTest, TheToolSetsFloorPlanShowsItsDrawing) {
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

}  // namespace
