// The app centre end to end: signed in over hublet, apigate and the
// simulator's demonstration world (its first user holds the online check's
// right), the online check's lists page through the simulator's inspection
// book (count, then the page, shown as rows), the task list comes from the
// mission pages and the overdue switch reaches the user configuration.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <string>
#include <vector>

#include "shell/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

namespace {

class FrontdeskAppCenterE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    world_ = sim_->WorldCopy();
    ASSERT_FALSE(world_.accounts.empty());
    FrontdeskUiBase::SetUp();
    app_ = std::make_unique<CFrontdeskApp>(L"vexor");
    ASSERT_TRUE(app_->Init());
    const cloudsim::Account& account = world_.accounts.front();
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(account.account, account.password));
    ASSERT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() != nullptr; }));
  }
  void TearDown() override {
    FreeHublet();
    FrontdeskUiBase::TearDown();
    MSG stale{};
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    app_.reset();
    if (sim_) sim_->Stop();
  }
  int Rows(const wchar_t* list) {
    auto* control = dynamic_cast<DirectUICore::CListUI*>(ui().Find(list));
    return control ? control->GetCount() : -1;
  }
  bool Asked(const std::string& path) {
    for (const cloudsim::JournalEntry& entry : sim_->Journal()) {
      if (entry.request.path == path) return true;
    }
    return false;
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  cloudsim::World world_;
  std::unique_ptr<CFrontdeskApp> app_;
};

TEST_F(FrontdeskAppCenterE2eTest, TheListsPageThroughTheInspectionBookAndTheOverdueSwitchIsSaved) {
  ASSERT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"BtnAppCenter"); }));
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  ASSERT_TRUE(PumpUntilRealTime([] { return GetAppContext()->nCurTab == 4; }));
  EXPECT_FALSE(ui().Enabled(L"BtnOnLineCheck")) << "right 90 starts on the online check";

  sim_->ClearJournal();
  // The finished records are the list the page starts on; the search asks
  // for their first page (one inspection query at a time: the business
  // layer answers the latest).
  ASSERT_TRUE(ui().Click(L"BtnSerachExamination"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamCompleteList") > 0; })) << "the finished inspections";
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Visible(L"ExamPagingQuery"); })) << "the count answer";
  EXPECT_TRUE(Asked("/examine/page"));
  EXPECT_EQ(ui().Text(L"EditExamQueryNum"), L"1");

  ASSERT_TRUE(ui().Click(L"BtnExamDraft"));
  ASSERT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamDraftList") > 0; })) << "the book's draft";
  EXPECT_TRUE(Asked("/examine/draft/page"));
  auto* drafts = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"CkExamDraftList"));
  DirectUICore::CControlUI* remove =
      drafts->GetManager()->FindSubControlByName(drafts->GetItemAt(0), L"BtnItemDraftDelete");
  ASSERT_NE(remove, nullptr);
  ui().AnswerModal(1);
  drafts->GetManager()->SendNotify(remove, L"click");
  EXPECT_TRUE(PumpUntilRealTime([&] { return Asked("/examine/draft/destroy") || Asked("/store/examine/destroy"); }))
      << "a row's delete reaches the service";

  ASSERT_TRUE(ui().Click(L"BtnExamTask"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return Rows(L"CkExamTaskList") > 0 || ui().Visible(L"LbTaskText"); }));
  EXPECT_TRUE(Asked("/business/mission/pagePc"));

  ASSERT_TRUE(ui().Click(L"BtnViewTask"));
  EXPECT_TRUE(PumpUntilRealTime([&] { return Asked("/user/set/config"); })) << "the overdue switch";
  EXPECT_TRUE(PumpUntilRealTime([&] { return ui().Enabled(L"BtnViewTask"); })) << "enabled again by the answer";
}

}  // namespace
