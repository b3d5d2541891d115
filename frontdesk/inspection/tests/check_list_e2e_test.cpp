// End to end: a template of the simulator's inspection book, asked through
// hublet's player module and apigate, answered through the relay as 5155
// to the window that asked, builds the check list; its standard-picture
// addresses are the simulator's storage, which serves them as JPEGs, and a
// row picture given by one of them downloads through hublet into the
// picture folder under a name that stays one path component.
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/notify_impl.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cloudsim/services.h"
#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/widget_check_item.h"
#include "shell/frontdesk_app.h"
#include "base/wm_ui_ids.h"
#include "testkit/real_time_pump.h"
#include "tests/e2e_texts.h"
#include "tests/sim_world_fixture.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/pictures/picture_helpers.h"
#include "ui/pictures/picture_load_queue.h"

namespace {

constexpr int kCheckListWaitMs = 15000;
constexpr int kBookTemplateId = 1001;

// The online check dialog's part this test needs: the list in its layout
// and the template answer copied while the message lasts.
class CheckListE2eWindow : public DirectUICore::CAppWindow {
 public:
  CheckListE2eWindow()
      : CAppWindow(L"<Window size=\"980,700\"><VerticalLayout><CheckList name=\"CheckList\"/></VerticalLayout></Window>",
                   255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    if (std::wstring(className) != L"CheckList") return CAppWindow::CreateControl(className);
    list_ = new inspection::CWidgetCheckItem(&GetPaintManager());
    return list_;
  }
  inspection::CWidgetCheckItem* List() const { return list_; }
  bool answered = false;
  SdkResult result{};
  SdkExamTemplateDetail details;

 private:
  UI_DECLARE_EVENT_TABLE(CheckListE2eWindow)
  LRESULT OnTemplateDetails(WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = true;
    if (wParam) result = *reinterpret_cast<const SdkResult*>(wParam);
    if (lParam) details = *reinterpret_cast<const SdkExamTemplateDetail*>(lParam);
    answered = true;
    return 0;
  }
  inspection::CWidgetCheckItem* list_ = nullptr;
};

UI_BEGIN_EVENT_TABLE(CheckListE2eWindow, DirectUICore::CAppWindow)
UI_ON_MESSAGE(WM_UI_CHECK_TEMPLATES, OnTemplateDetails)
UI_END_EVENT_TABLE()

std::wstring ScoreText(float value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.2f", value);
  return text;
}

class FrontdeskCheckListE2eTest : public SimWorldTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("demo"));
    PicLoadQueue::Get().Clear();
  }
  void TearDown() override {
    window_.reset();
    StopThePictureQueue();
    SimWorldTest::TearDown();
  }
  // The list filled from the details as the online check dialog fills it:
  // one group per category, its items in template order, full marks given.
  std::vector<DirectUICore::Node*> FillFromDetails(const SdkExamTemplateDetail& details) {
    inspection::CWidgetCheckItem& list = *window_->List();
    list.RemoveAllRows();
    list.SetCheckKind(details.stHead.nValueType);
    std::vector<DirectUICore::Node*> rows;
    int position = 0;
    for (const SdkExamItem& category : details.vecCategories) {
      ExamGroupInfo group;
      group.groupId = category.nCategoryId;
      group.groupKey = std::to_wstring(category.nCategoryId);
      group.groupName = vexbase::Utf8ToWide(category.achCategoryTitle);
      group.groupKind = category.nItemType;
      group.redLineCount = category.nRedLine;
      group.redLineScope = category.nRedScope;
      DirectUICore::Node* node = list.AddGroupItem(group, position);
      for (const SdkExamItem& entry : details.vecItems) {
        if (entry.nCategoryId != category.nCategoryId) continue;
        ExamItemInfo item;
        item.checkKind = details.stHead.nValueType;
        item.itemId = entry.nItemId;
        item.itemKey = std::to_wstring(entry.nItemId);
        item.itemName = vexbase::Utf8ToWide(entry.achTitle);
        item.helpText = vexbase::Utf8ToWide(entry.achExplanation);
        item.totalText = ScoreText(entry.fScore);
        item.scoreText = item.totalText;
        item.itemType = entry.nItemType == 0 ? 1 : entry.nItemType;
        item.eventMode = 3;
        item.standardPictureCount = entry.nCriterionImageCount;
        for (int i = 0; i < entry.nCriterionImageCount && i < 3; ++i) {
          item.standardPictures[i] = vexbase::Utf8ToWide(entry.achCriterionImages[i]);
        }
        rows.push_back(list.AddCheckItem(node, item, position != 0, true, true));
      }
      list.AddEndItem(node, position != 0);
      ++position;
    }
    return rows;
  }

  std::unique_ptr<CheckListE2eWindow> window_;
};

TEST_F(FrontdeskCheckListE2eTest, ATemplateOfTheBookBuildsTheListAndItsStandardPicturesAreServedJpegs) {
  CFrontdeskApp app(L"vexor");
  const cloudsim::World world = sim_->WorldCopy();
  const cloudsim::Account account = world.accounts.front();
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kCheckListWaitMs));
  ASSERT_FALSE(world.stores.empty());

  window_ = std::make_unique<CheckListE2eWindow>();
  ASSERT_NE(window_->Create(nullptr, L"check list", WS_POPUP, 0, 0, 0, 980, 700), nullptr);
  window_->ShowWindow(true);
  ui().Pump();
  ASSERT_NE(window_->List(), nullptr);
  HubletQzSdk* player = GetQzSdkPtr();
  ASSERT_NE(player, nullptr);
  player->GetExamTemplateDetails(kBookTemplateId, 1, static_cast<int>(world.stores.front().id),
                                 static_cast<int>(VexHandleValue(window_->GetHWND())));
  ASSERT_TRUE(PumpUntilRealTime([&] { return window_->answered; }, kCheckListWaitMs));
  ASSERT_EQ(window_->result.nCode, 0);
  const SdkExamTemplateDetail details = window_->details;
  EXPECT_EQ(details.stHead.nTemplateId, kBookTemplateId);
  ASSERT_EQ(details.vecCategories.size(), 2u);
  ASSERT_EQ(details.vecItems.size(), 4u);

  std::vector<DirectUICore::Node*> rows = FillFromDetails(details);
  ASSERT_EQ(rows.size(), 4u);
  inspection::CWidgetCheckItem& list = *window_->List();
  EXPECT_EQ(list.GetCount(), 2 * (1 + 2 + 1));
  EXPECT_EQ(inspection::RowControl(rows[0], L"LblExamItemName")->GetUserData(), L"Template 1 area 1 check 1");
  EXPECT_EQ(inspection::RowControl(rows[0], L"BtnItemHelp")->GetToolTip(), L"see the reference");
  EXPECT_EQ(list.FindItemRow(std::to_wstring(details.vecCategories[1].nCategoryId),
                             std::to_wstring(details.vecItems[3].nItemId), details.vecCategories[1].nCategoryId),
            rows[3]);
  // Full marks everywhere: the first (plain) group keeps its sum.
  EXPECT_EQ(inspection::RowControl(list.GetRoot()->child(0)->get_last_child(), L"LbGroupScore")->GetText(), L"15.00");
  EXPECT_EQ(list.IsRowDeducted(rows[0]), 0);

  // The standard pictures: three addresses of the storage, joined on the
  // button with their lengths, each served as a complete JPEG.
  DirectUICore::CControlUI* standard = inspection::RowControl(rows[0], L"BtnNormalPic");
  ASSERT_TRUE(standard->IsVisible());
  const SdkExamItem& first = details.vecItems[0];
  ASSERT_EQ(first.nCriterionImageCount, 3);
  std::wstring joined;
  for (int i = 0; i < 3; ++i) {
    joined += vexbase::Utf8ToWide(first.achCriterionImages[i]);
    EXPECT_EQ(standard->GetTagAt(1 + i), std::strlen(first.achCriterionImages[i]));
  }
  EXPECT_EQ(standard->GetUserData(), joined);
  const std::string jpeg = E2eJpegBytes("standard-source.jpg", 0xFF3355AA);
  ASSERT_FALSE(jpeg.empty());
  HubletMain* main = GetMainPtr();
  ASSERT_NE(main, nullptr);
  for (int i = 0; i < 3; ++i) {
    const std::string url = first.achCriterionImages[i];
    ASSERT_EQ(url.rfind("http", 0), 0u) << url;
    sim_->Script({cloudsim::kStorageService, "GET", E2eUrlPath(url)}, cloudsim::Answer::Text(200, jpeg, "image/jpeg"));
    // Downloads land inside the user's folder only.
    const std::string local = CKeepPicUI::PictureFolder() + "standard-" + std::to_string(i) + ".jpg";
    EXPECT_EQ(main->DownloadPic(url.c_str(), local.c_str()), 1) << url;
    EXPECT_TRUE(IsCompleteJpeg(vexbase::Utf8ToWide(local))) << url;
  }

  // A row picture known only by its address downloads through the shared
  // loader into the picture folder; the service's name for it stays one
  // component there.
  ExamItemPicture picture;
  picture.url = vexbase::Utf8ToWide(first.achCriterionImages[1]);
  picture.savePath = L"../../..\\escaped.jpg";
  list.SetRowPictures(rows[0], {picture});
  auto* tile = inspection::RowControl<inspection::CCheckPicTileUI>(rows[0], L"ExamPic1");
  ASSERT_NE(tile, nullptr);
  const std::string local = vexbase::WideToUtf8(tile->GetUserData());
  const std::string folder = CKeepPicUI::PictureFolder();
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(local.substr(0, folder.size()), folder);
  EXPECT_TRUE(vexbase::IsSafeComponent(local.substr(folder.size())));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  EXPECT_FALSE(list.ArePicturesDownloaded());
  PicLoadQueue::Get().StartLoader();
  ASSERT_TRUE(PumpUntilRealTime([&] { return list.ArePicturesReady(); }, kCheckListWaitMs));
  EXPECT_TRUE(IsCompleteJpeg(vexbase::Utf8ToWide(local)));
  EXPECT_TRUE(PumpUntilRealTime([&] { return tile->GetBkImage() == vexbase::Utf8ToWide(local); }, kCheckListWaitMs));
}

}  // namespace
