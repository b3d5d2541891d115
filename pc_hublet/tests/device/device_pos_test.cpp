// The device module's POS data end to end: the web-API client's POS device
// list (setting type 31) and its store bindings against the simulator's
// small world (POS devices 8101 and 8102 of store 301, bound 8101 -> camera
// 7003 channel 1; 8201 of store 302, bound to 7002 channel 1).
#include <apigate/cash_overlay_api.h>

#include <vector>

#include "device_test_support.h"
#include "hublet/wm_hub_ids.h"

namespace {

class HubletDevicePos : public devtest::DeviceHub {};

TEST_F(HubletDevicePos, AStoresDevicesComeFirstThenItsBindingsFromTheStoreRequest) {
  StartSignedIn();
  // No devices known: the device list is read, and its bindings follow.
  ASSERT_EQ(Device()->RequestPosBind(301), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_POS_BIND_RSP));
  std::vector<PosMachineInfo> devices;
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Device()->GetPosBindList(301, &devices) == 2; }));
  EXPECT_EQ(devices[0].nDeviceAutoId, 8101);
  EXPECT_STREQ(devices[1].achAlias, "Back till");
  std::vector<PosBindInfo> bindings;
  ASSERT_EQ(Device()->GetPosMachines(301, &bindings, 0, false), 1);
  EXPECT_EQ(bindings[0].nPosDeviceId, 8101);
  std::vector<std::pair<int, int>> pairs;
  ASSERT_EQ(Device()->GetPosMachineIds(301, &pairs, 0), 1);
  EXPECT_EQ(pairs[0], std::make_pair(7003, 1));

  // Devices known: only the store's bindings are asked for, by the store
  // request, which replaces what was held for the store.
  const size_t deviceReads = Sim().JournalFor(7, "/store/device/all").size();
  ASSERT_EQ(Device()->RequestPosBind(301), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_POS_BIND_RSP, 2));
  EXPECT_EQ(Sim().JournalFor(7, "/store/device/all").size(), deviceReads);
  const auto storeRequests = Sim().JournalFor(7, "/store/device/binding/all");
  ASSERT_EQ(storeRequests.size(), 2u);
  EXPECT_EQ(storeRequests.back().request.body, "store_id=301");
  EXPECT_EQ(Device()->GetPosMachines(301, &bindings, 0, false), 1) << "replaced, not added";

  // Several stores at once, as the client asks for them.
  ASSERT_EQ(Device()->GetStoresPosBind("301,302", 0), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_POS_BIND_RSP, 3));
  ASSERT_EQ(Device()->GetPosMachines(302, &bindings, 0, false), 1);
  EXPECT_EQ(bindings[0].nCameraDeviceId, 7002);
  EXPECT_EQ(Device()->GetPosMachines(301, &bindings, 0, false), 1);
}

}  // namespace
