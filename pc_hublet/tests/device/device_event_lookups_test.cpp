// The device module's requests of the store-event and message families,
// which it looks up in the web-API client at run time: a channel loading
// ends with the message filter and the retention days, and the event
// templates and an event's status are asked for and answered.
#include <string>
#include <vector>

#include "device_test_support.h"
#include "hublet/wm_hub_ids.h"

namespace {

constexpr int kEventService = 1;

class HubletDeviceEventLookups : public devtest::DeviceHub {
 protected:
  void SetUp() override {
    StartSignedIn();
    RegisterStores();
  }

  bool WaitSent(int service, const char* path) {
    return hubtest::PumpUntil([&] { return !Sim().JournalFor(service, path).empty(); }, 8000);
  }
};

TEST_F(HubletDeviceEventLookups, ALoadingEndsWithTheMessageFilterAndTheRetentionDays) {
  EXPECT_TRUE(Sim().JournalFor(devtest::kBaseService, "/user/unpush_list").empty());
  Device()->RefreshDeviceStatus();
  ASSERT_TRUE(WaitRelay(WM_HUB_FAST_CHANNEL_LIST_READY));
  EXPECT_TRUE(WaitSent(devtest::kBaseService, "/user/unpush_list"));
  EXPECT_TRUE(WaitSent(cloudsim::kStandardService, "/common/config/message/group"));
}

TEST_F(HubletDeviceEventLookups, TemplatesAndAnEventsStatusAreAskedForAndKept) {
  EXPECT_EQ(Device()->GetEventTemple(0), 0) << "the export is found";
  ASSERT_TRUE(WaitRelay(WM_HUB_EVENT_TEMPLATE_FIN));
  EXPECT_EQ(RelayOf(WM_HUB_EVENT_TEMPLATE_FIN).back().wParam, 0u) << "code";
  std::vector<EventTempleItem> items;
  EXPECT_EQ(Device()->GetEventTempleItems(11, 0, &items), 0);
  ASSERT_EQ(items.size(), 9u) << "the template, two categories and six items";
  EXPECT_STREQ(items[2].achTitle, "Empty shelf");
  EXPECT_FLOAT_EQ(items[2].fScore, -2.5f);

  EXPECT_EQ(Device()->GetEventDetail(900), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_EVENT_DETAIL_RSP));
  const hubtest::Received status = RelayOf(WM_HUB_EVENT_DETAIL_RSP).back();
  EXPECT_EQ(status.wParam, 0u);
  EXPECT_EQ(status.lParam, 2) << "the seeded event's status";
  EXPECT_EQ(Sim().JournalFor(kEventService, "/event/detail")[0].request.Value("event_id"), "900");
}

}  // namespace
