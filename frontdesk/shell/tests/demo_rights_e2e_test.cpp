// The demonstration account holds every right the client checks, so each
// feature can be tried in the demonstration: signed in through the login
// dialog over hublet and apigate to the simulator's demonstration world.
#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

#include "base/app_context.h"
#include "shell/frontdesk_app.h"
#include "shell/main_wnd/main_wnd.h"
#include "tests/sim_world_fixture.h"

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

class FrontdeskDemoRightsE2eTest : public SimWorldTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartSimulatorAndUi("demo")); }
};

TEST_F(FrontdeskDemoRightsE2eTest, TheDemonstrationAccountHoldsEveryRightTheClientChecks) {
  CFrontdeskApp app(L"vexor");
  ASSERT_NO_FATAL_FAILURE(SignInFirstAccount(app, 30000));
  ASSERT_NE(CMainWnd::Current(), nullptr);
  HubletLogin* login = GetLoginPtr();
  ASSERT_NE(login, nullptr);
  for (const CheckedRight& checked : kCheckedRights) {
    EXPECT_EQ(login->HasRight(checked.right), 1) << "right " << checked.right << " (" << checked.opens << ")";
  }
}

}  // namespace
