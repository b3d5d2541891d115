// Heat maps end to end: a store's heat cameras asked once and then
// answered from the cache inside the call, the area chain (areas, then the
// background picture, told once), and the multi-store heat-map stores kept
// without repeats and answered from the cache once held.
#include <apigate/face_list_api.h>
#include <cloudsim/services.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hublet/muli_hot_stores.h"
#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"
#include "modules/main/data_cache.h"

namespace {

using maintest::Seen;

// The quotes, the ampersand, the spaces and the non-ASCII character must come through the request,
// the answer and the cache lookup unchanged. Comparing background.sn with the whole text checks
// that.
constexpr char kHeatCamera[] = "HEAT 301 \"A\" & 东";

class MainHeat : public maintest::MainHub {
 protected:
  size_t Requests(const char* path) const { return RequestsOf(cloudsim::kWebsiteService, path); }
};

TEST_F(MainHeat, HeldCamerasAreAnsweredInsideTheCallAndTheAreaChainIsToldOnce) {
  ASSERT_TRUE(SignIn());
  // The flag 1 accepts held cameras, but none are held yet, so this call still asks the service.
  // With 0, as further down, the service is asked even though cameras are held.
  ASSERT_EQ(Main().GetHotDevice(301, 1), 0);
  WaitFor(WM_HUB_HOT_DEVICE_RSP);
  EXPECT_EQ(Requests("/hotarea/device/getall"), 1u);
  SdkHotDeviceItem camera{};
  // A position that matches no camera gives -1, also while the store's cameras are held.
  EXPECT_EQ(Main().GetHotDeviceData(-5, -5, &camera), -1);

  EXPECT_EQ(Main().GetHotDevice(301, 1), 0);
  ASSERT_EQ(CountOf(WM_HUB_HOT_DEVICE_RSP), 2u) << "answered inside the call";
  EXPECT_EQ(SeenOf(WM_HUB_HOT_DEVICE_RSP)[1].wParam, 0u);
  hubtest::PumpIdle();
  EXPECT_EQ(Requests("/hotarea/device/getall"), 1u) << "held cameras are not asked again";
  ASSERT_EQ(Main().GetHotDevice(301, 0), 0);
  WaitFor(WM_HUB_HOT_DEVICE_RSP, 3);
  EXPECT_EQ(Requests("/hotarea/device/getall"), 2u) << "without the flag the cameras are asked anew";

  // The area answer does not notify the client by itself. It sends the request for the background
  // picture, and the answer to that one sends the notification, so areas and picture are both in
  // place when the client reads them.
  ASSERT_EQ(Main().GetHotArea(kHeatCamera), 0);
  WaitFor(WM_HUB_HOT_AREA_RSP);
  EXPECT_EQ(Requests("/hotarea/setting/getbackimage"), 1u) << "the area answer asked for the background";
  hubtest::PumpIdle();
  EXPECT_EQ(CountOf(WM_HUB_HOT_AREA_RSP), 1u) << "told once, by the background answer";
  std::vector<SdkHotAreaItem> areas;
  Main().GetHotAreaData(kHeatCamera, &areas);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].point_count, 3);
  SdkHotBkInfo background{};
  Main().GetHotPicData(kHeatCamera, &background);
  EXPECT_STREQ(background.sn, kHeatCamera);

  Main().Reset();
  std::vector<SdkHotAreaItem> gone;
  Main().GetHotAreaData(kHeatCamera, &gone);
  EXPECT_TRUE(gone.empty()) << "nothing of the account that left";
}

TEST_F(MainHeat, AStoreWithoutHeatCamerasIsAskedOnce) {
  ASSERT_TRUE(SignIn());
  // An empty answer has to be remembered as an answer. If the module looked just at the number of
  // cameras held, store 999 would look as if it had never been asked and each call would send a
  // new request.
  ASSERT_EQ(Main().GetHotDevice(999, 1), 0);
  WaitFor(WM_HUB_HOT_DEVICE_RSP);
  EXPECT_EQ(Requests("/hotarea/device/getall"), 1u);
  SdkHotDeviceItem camera{};
  EXPECT_EQ(Main().GetHotDeviceData(1, 1, &camera), -1) << "the store has no heat cameras";

  ASSERT_EQ(Main().GetHotDevice(999, 1), 0);
  ASSERT_EQ(CountOf(WM_HUB_HOT_DEVICE_RSP), 2u) << "answered inside the call";
  hubtest::PumpIdle();
  EXPECT_EQ(Requests("/hotarea/device/getall"), 1u) << "a store once asked is not asked again";
}

TEST_F(MainHeat, MultiStoreHeatMapStoresAreKeptOnceAndThenAnsweredFromTheCache) {
  ASSERT_TRUE(SignIn());
  ASSERT_EQ(Main().SetMuliHotStoreList({302}), 0);
  EXPECT_EQ(Main().GetMuliHotStore(), 0);
  ASSERT_EQ(CountOf(WM_HUB_MULI_HOT_STORE_RSP), 1u) << "held stores answer inside the call";
  // Emptying the list makes the next call go to the service, where the held store 302 had just
  // been answered inside the call.
  Main().SetMuliHotStoreList({});
  ASSERT_EQ(Main().GetMuliHotStore(), 0);
  Main().SetMuliHotStoreList({41, 302});  // held before the answer (the world's plan of 302) comes
  const Seen answer = WaitFor(WM_HUB_MULI_HOT_STORE_RSP, 2);
  EXPECT_EQ(answer.wParam, 0u);
  // The answer brings store 302, which the list has held since the request went out. Merging gives
  // {41, 302} and not {41, 302, 302}, and the order set by the client is kept.
  EXPECT_EQ(CDataCache::GetInstance()->MuliHotRequestedStores(), (std::vector<int32_t>{41, 302}))
      << "a store the list holds is not added twice";
  std::vector<int32_t> readBack{7};
  ASSERT_EQ(GetMuliHotStoreList(&readBack), 0);
  EXPECT_EQ(readBack, (std::vector<int32_t>{41, 302})) << "read back in order, the vector emptied first";
  EXPECT_EQ(GetMuliHotStoreList(nullptr), -1);

  SdkMuliHotCadInfo plan{};
  plan.store_id = 301;
  plan.cad_x = 11;
  EXPECT_EQ(Main().SetMuliHotCad(&plan, 0), 0);
  // The second plan has the same store id with cad_x 12 in place of 11. Reading back 12 shows that
  // it took the first one's place, while the unknown store 999 gives -1.
  plan.cad_x = 12;
  Main().SetMuliHotCad(&plan, 0);
  SdkMuliHotCadInfo held{};
  ASSERT_EQ(Main().GetMuliHotStoreInfo(301, &held), 0);
  EXPECT_EQ(held.cad_x, 12) << "replaced by store id";
  EXPECT_EQ(Main().GetMuliHotStoreInfo(999, &held), -1);
  std::vector<SdkHotDeviceMarkInfo> marks;
  EXPECT_EQ(Main().GetMuliHotCadData(301, &marks), -1) << "no marks yet";
}

}  // namespace
