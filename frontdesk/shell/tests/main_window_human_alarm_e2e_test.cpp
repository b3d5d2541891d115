// End to end in the real main window: the human-alarm application of the
// app centre against the demonstration world. Its header shows the armed
// share of the online devices, its list the world's recent untreated
// alarms, and an alarm the service refuses to describe opens no detail.
#include <gtest/gtest.h>
#include <vexor/directui/list.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "alarms/human_alarms/human_alarm_detail_show.h"
#include "shell/tests/main_window_pages_fixture.h"

namespace {

const char* const kCountPath = "/Human/alarm_count";
const char* const kInfoPath = "/Human/alarm_info";

std::vector<int64_t>& ShownDetails() {
  static std::vector<int64_t> shown;
  return shown;
}

void RecordShownDetail(HWND, const SdkHumanAlarmInfo& alarm) { ShownDetails().push_back(alarm.id); }

class FrontdeskMainWindowHumanAlarmE2eTest : public MainWindowPagesTest {
 protected:
  void SetUp() override {
    ShownDetails().clear();
    previous_ = human_alarm::SetDetailShow(&RecordShownDetail);
  }
  void TearDown() override {
    human_alarm::SetDetailShow(previous_);
    MainWindowPagesTest::TearDown();
  }
  // "%.1f%%" of part x 100 / whole, as the header prints it.
  static std::wstring RateText(int part, int whole) {
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%.1f%%",
                  static_cast<double>(static_cast<float>(part) * 100.0f / static_cast<float>(whole)));
    return text;
  }
  human_alarm::DetailShow previous_ = nullptr;
};

TEST_F(FrontdeskMainWindowHumanAlarmE2eTest, TheHeaderShowsTheArmedShareOfOnlineDevicesAndTheListTheRecentAlarms) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  const int online = static_cast<int>(std::count_if(world_.devices.begin(), world_.devices.end(),
                                                    [](const cloudsim::Device& d) { return d.online != 0; }));
  std::set<std::pair<int64_t, int>> armed;
  for (const cloudsim::GuardPlan& plan : world_.humanAlarms.plans)
    if (plan.status == 1 && plan.isDel == 0)
      for (const cloudsim::GuardCamera& camera : plan.cameras) armed.insert({camera.deviceAutoId, camera.channelId});
  ASSERT_GT(online, static_cast<int>(armed.size())) << "the world arms fewer devices than are online";
  ASSERT_FALSE(armed.empty());

  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnFaceAlarm"));
  ASSERT_TRUE(WaitForAsked(cloudsim::kBaseService, kCountPath));
  ASSERT_TRUE(PumpUntilRealTime([&] { return !ui().Text(L"lbOpenRateDev").empty(); }, kPagesWaitMs));
  EXPECT_EQ(ui().Text(L"lbOnlineDevice"), std::to_wstring(online));
  EXPECT_EQ(ui().Text(L"lbOpeningDevice"), std::to_wstring(armed.size()));
  EXPECT_EQ(ui().Text(L"lbOpenRateDev"), RateText(static_cast<int>(armed.size()), online))
      << "armed devices of the online ones, never above 100 %";

  // The untreated alarms of the last seven days: yesterday's, the day
  // before's and the recorded one of an hour and a half ago.
  auto* list = dynamic_cast<DirectUICore::CListUI*>(ui().Find(L"listFaceAlarm"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(PumpUntilRealTime([&] { return list->GetCount() == 3; }, kPagesWaitMs))
      << "rows: " << list->GetCount();
  EXPECT_FALSE(ui().Visible(L"htNoneHuman"));
}

TEST_F(FrontdeskMainWindowHumanAlarmE2eTest, AnAlarmTheServiceRefusesToDescribeOpensNoDetail) {
  ASSERT_NO_FATAL_FAILURE(SignIntoDemo());
  ASSERT_NO_FATAL_FAILURE(OpenApp(L"BtnFaceAlarm"));
  ASSERT_TRUE(WaitForAsked(cloudsim::kBaseService, kCountPath));
  HubletMain* main = GetMainPtr();
  ASSERT_NE(main, nullptr);

  // As the alarm tip asks for an alarm that is gone.
  main->GetHumanAlarmInfo(999999);
  ASSERT_TRUE(WaitForAsked(cloudsim::kBaseService, kInfoPath));
  EXPECT_TRUE(PumpUntilRealTime([] { return NotifyBoxShown(); }, kPagesWaitMs)) << "the look-up failed: said so";
  EXPECT_TRUE(ShownDetails().empty()) << "no empty detail dialog";

  main->GetHumanAlarmInfo(7004);
  ASSERT_TRUE(PumpUntilRealTime([] { return !ShownDetails().empty(); }, kPagesWaitMs));
  EXPECT_EQ(ShownDetails(), std::vector<int64_t>{7004});
}

}  // namespace
