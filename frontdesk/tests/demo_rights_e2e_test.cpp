// The demonstration account holds every right the client checks, so each
// feature can be tried in the demonstration: signed in through the login
// dialog over hublet and apigate to the simulator's demonstration world.
#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

#include <memory>
#include <string>

#include "shell/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd.h"
#include "sim_start.h"
#include "testkit/real_time_pump.h"
#include "testkit/ui_fixture.h"

namespace {

// Every right number the client's code asks HasRight about, with what it
// opens.
struct CheckedRight {
  int right;
  const char* opens;
};
constexpr CheckedRight kCheckedRights[] = {
    {2, "the message centre"},          {11, "live video"},
    {12, "camera movement (PTZ)"},      {13, "talk-back"},
    {14, "local recording"},            {15, "playback"},
    {16, "record downloads"},           {17, "snapshots"},
    {21, "the device view"},            {30, "events"},
    {50, "customer analysis"},          {70, "the cash overlay"},
    {71, "cash protection"},            {80, "store keeping"},
    {90, "online inspection"},          {91, "inspection audits"},
    {100, "licence plates"},            {120, "the VIP list"},
    {123, "human alarms"},              {124, "scan codes"},
    {125, "the face list"},             {130, "presets"},
    {131, "the name position"},         {132, "the frame rate"},
    {133, "listening and its binds"},   {135, "store reports"},
};

// Runs the real application object against a started simulator, so the rights come from an actual
// sign-in and not from scripted answers.
class FrontdeskDemoRightsE2eTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    std::string error;
    // The simulator is started before the UI base so that it is there when the application signs
    // in.
    sim_ = cloudsim::testing::StartSmallWorld(cloudsim::testing::WorldOptions("demo"), &error);
    ASSERT_TRUE(sim_) << error;
    FrontdeskUiBase::SetUp();
  }
  void TearDown() override {
    FreeHublet();
    FrontdeskUiBase::TearDown();
    MSG stale{};
    // Removes leftover quit messages, since one still queued would end the next message loop on
    // this thread at once.
    while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The application goes before the simulator it talks to; sim_ is null when the start failed.
    app_.reset();
    if (sim_) sim_->Stop();
  }

  std::unique_ptr<cloudsim::testing::StartedSimulator> sim_;
  std::unique_ptr<CFrontdeskApp> app_;
};

TEST_F(FrontdeskDemoRightsE2eTest, TheDemonstrationAccountHoldsEveryRightTheClientChecks) {
  // Taken as a value, so the name and password stay valid independently of the world they were
  // read from.
  const cloudsim::Account account = sim_->WorldCopy().accounts.front();
  app_ = std::make_unique<CFrontdeskApp>(L"vexor");
  ASSERT_TRUE(app_->Init());
  // A fatal failure inside SubmitLogin only leaves that helper; the macro ends the test here too.
  ASSERT_NO_FATAL_FAILURE(SubmitLogin(account.account, account.password));
  // The sign-in takes real time, so the main window is awaited as the sign that it has finished
  // before rights are asked.
  ASSERT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current() != nullptr; }));
  HubletLogin* login = GetLoginPtr();
  ASSERT_NE(login, nullptr);
  for (const CheckedRight& checked : kCheckedRights) {
    // EXPECT keeps the loop going, so one run names each right that is not answered with exactly
    // 1.
    EXPECT_EQ(login->HasRight(checked.right), 1) << "right " << checked.right << " (" << checked.opens << ")";
  }
}

}  // namespace
