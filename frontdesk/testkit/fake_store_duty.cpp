// The fake business layer's store-duty plans and customer-flow requests.
#include <string>

#include "testkit/fake_hublet.h"

namespace {

// The id is a store's when called from CreatePlan and a plan's from ModifyPlan. Receivers are
// reduced to their user ids, while the channels are kept whole.
FakeMain::PlanSave FakePlanSave(int id, const char* start, const char* end, const std::vector<SdkUserInfo>& receivers,
                                const std::vector<SdkPlanChannelItem>& channels) {
  FakeMain::PlanSave save{id, start ? start : "", end ? end : "", {}, channels};
  for (const SdkUserInfo& user : receivers) save.userIds.push_back(user.dwUserId);
  return save;
}

// Clears out first, so an unknown plan gives an empty list and not what the caller had in it
// before.
template <class Record>
void FakePlanCopy(const std::map<int, std::vector<Record>>& lists, int planId, std::vector<Record>* out) {
  if (!out) return;
  out->clear();
  const auto found = lists.find(planId);
  if (found != lists.end()) *out = found->second;
}

}  // namespace

// Hands out the fake's own list, not a copy: changes made through the pointer stay, and it is
// non-null even when there are no plans.
std::vector<SdkPlanInfo>* FakeMain::GetPlanListData() {
  FakeHublet::Get().Record("HubletMain.GetPlanListData");
  return &plans;
}

void FakeMain::GetMotionListData(int planId, std::vector<SdkMotionInfo>* out) {
  FakeHublet::Get().Record("HubletMain.GetMotionListData");
  FakePlanCopy(planPictures, planId, out);
}

void FakeMain::GetPlanDeviceListData(int planId, std::vector<SdkPlanChannelItem>* out) {
  FakeHublet::Get().Record("HubletMain.GetPlanDeviceListData");
  FakePlanCopy(planChannels, planId, out);
}

void FakeMain::GetRecvUserListData(int planId, std::vector<SdkUserInfo>* out) {
  FakeHublet::Get().Record("HubletMain.GetRecvUserListData");
  FakePlanCopy(planReceivers, planId, out);
}

// Plan 5, page 0, at most 3 pages and cursor 20 are kept as "5 0 3 20".
int FakeMain::GetMotionList2(int planId, int pageIndex, int maxPages, int startCursor) {
  FakeHublet::Get().Record("HubletMain.GetMotionList2");
  motionRequests.push_back(std::to_string(planId) + " " + std::to_string(pageIndex) + " " + std::to_string(maxPages) +
                           " " + std::to_string(startCursor));
  return 0;
}

int FakeMain::GetKeliuMsg(const std::vector<int>& storeIds) {
  FakeHublet::Get().Record("HubletMain.GetKeliuMsg");
  flowRequests.push_back(storeIds);
  return 0;
}

// The new plan goes only into createdPlans. GetPlanListData does not show it unless it is also
// added to the plans list.
int FakeMain::CreatePlan(int storeId, const char* startTime, const char* endTime, std::vector<SdkUserInfo> receivers,
                         std::vector<SdkPlanChannelItem> channels) {
  FakeHublet::Get().Record("HubletMain.CreatePlan");
  createdPlans.push_back(FakePlanSave(storeId, startTime, endTime, receivers, channels));
  return 0;
}

// Likewise logs the change and leaves the held plan, its channels and its receivers as they were,
// so the list getters still return the earlier values.
int FakeMain::ModifyPlan(int planId, const char* startTime, const char* endTime, std::vector<SdkUserInfo> receivers,
                         std::vector<SdkPlanChannelItem> channels) {
  FakeHublet::Get().Record("HubletMain.ModifyPlan");
  modifiedPlans.push_back(FakePlanSave(planId, startTime, endTime, receivers, channels));
  return 0;
}
