// End to end: the message centre over hublet's main module and apigate
// against the simulator's demonstration world. A pull of the human-alarm
// category reaches the dialog through the relay and lists the world's
// message; opening it tells the service it was read, once.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "alarms/msg_center_dlg.h"
#include "cloudsim/services.h"
#include "devices/org_tree_cache.h"
#include "shell/app_context.h"
#include "shell/frontdesk_app.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

namespace {

constexpr int kCentreE2eWaitMs = 20000;

class FrontdeskMsgCenterE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    // The simulator runs before the base fixture is set up, so the service is there before any
    // client code starts.
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    FrontdeskUiBase::SetUp();
    // The base SetUp drops only the ready flag; the entries an earlier test cached are emptied
    // here.
    OrgTreeCache::GetInstance()->Clear();
    OrgTreeCache::GetInstance()->ready = false;
  }
  void TearDown() override {
    // Goes from the user of a service to the service: the dialog first, then hublet, then the
    // remaining windows, and the simulator last, as the others may call it until they end.
    CMsgCenterDlg::DestroyInstance();
    OrgTreeCache::GetInstance()->Clear();
    FreeHublet();
    FrontdeskUiBase::TearDown();
    if (sim_) sim_->Stop();
  }
  // The list row holding `title` (-1: none).
  static int RowOf(DirectUICore::CListUI* list, const std::wstring& title) {
    // A null list gives -1 as well, so a wait can call this before the dialog exists. Titles must
    // match in full, and the first match wins.
    for (int i = 0; list && i < list->GetCount(); ++i) {
      auto* item = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
      DirectUICore::CControlUI* label = item ? item->FindSubControl(L"MsgTitle") : nullptr;
      if (label && label->GetText() == title) return i;
    }
    return -1;
  }
  size_t ReadStates() const {
    // Counts since the simulator's journal began, so tests compare against a count taken
    // beforehand.
    return sim_->JournalFor(cloudsim::kMessageService, "/user/message/updateState").size();
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
};

TEST_F(FrontdeskMsgCenterE2eTest, APulledHumanAlarmMessageIsListedAndItsReadStateIsSentOnce) {
  CFrontdeskApp app(L"vexor");
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  ASSERT_NO_FATAL_FAILURE(StartAndSignIn(app, account.account, account.password, kCentreE2eWaitMs));
  ASSERT_NE(GetMainPtr(), nullptr);
  GetMainPtr()->PullMsg(MSG_CATEGORY_HUMAN_ALARM);
  DirectUICore::CListUI* list = nullptr;
  ASSERT_TRUE(PumpUntilRealTime(
      [&] {
        CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
        // Set anew at each try, so after the wait `list` is the one the row was found in.
        list = centre ? centre->ListOf(MSG_CATEGORY_HUMAN_ALARM) : nullptr;
        return RowOf(list, L"Human alarm d-ha-1") >= 0;
      },
      kCentreE2eWaitMs))
      << "the world's human-alarm message in its list";
  const int row = RowOf(list, L"Human alarm d-ha-1");
  DirectUICore::CControlUI* item = list->GetItemAt(row);
  EXPECT_EQ(item->GetBkColor(), CMsgCenterDlg::kUnreadColour);
  EXPECT_EQ(item->GetUserData(), L"humanmsg");

  // Taken before the click, or a quick request would already be in the count and the wait for one
  // more would run out.
  const size_t before = ReadStates();
  item->GetManager()->SendNotify(item, L"itemclick");
  ASSERT_TRUE(PumpUntilRealTime([&] { return ReadStates() == before + 1; }, kCentreE2eWaitMs)) << "the read state";
  EXPECT_EQ(item->GetBkColor(), CMsgCenterDlg::kReadColour);
  item->GetManager()->SendNotify(item, L"itemclick");
  // The condition is never true, so this pumps for the whole 300 ms and gives a second request
  // time to show up; its result means nothing.
  PumpUntilRealTime([] { return false; }, 300);
  EXPECT_EQ(ReadStates(), before + 1) << "sent once";
}

}  // namespace
