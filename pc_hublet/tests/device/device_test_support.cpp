/*
 * Brings hublet up and down for the device tests and moves results through it on the test thread.
 * StartHub builds the relay window and the sign-in probe, then initialises hublet; StartSignedIn
 * runs it after the simulator is up and then waits for the sign-in answer. RegisterStores reads
 * the simulator's world, so it needs StartSignedIn first, while WaitRelay and RelayOf need only
 * the relay window.
 */
#include "device_test_support.h"

#include <apigate/apigate.h>
#include <apigate/result_ids.h>

#include <cstdlib>
#include <cstring>

#include "hub/notify_queue.h"
#include "hublet/hublet.h"
#include "modules/device/dev_rate_setting.h"
#include "modules/login/store_registry.h"

namespace devtest {

SdkResult ResultOf(int code, int extra, const char* message) {
  SdkResult result{};
  result.nCode = code;
  result.nExtra = extra;
  // The record starts zeroed and the copy stops one byte short, so a message that is too long is
  // cut and still ends in a zero.
  std::strncpy(result.achReserved, message, sizeof(result.achReserved) - 1);
  return result;
}

void DeviceHub::StartHub() {
  relay_ = std::make_unique<hubtest::RelayWindow>();
  // A probe of this test's own: one kept from an earlier test would still
  // hold that test's sign-in answer, and the wait below would not wait.
  loginProbe_ = std::make_unique<hubtest::ProbeModule>(std::vector<int>{SDKMSG_LOGIN});
  hubtest::JoinDriver(loginProbe_.get());
  ASSERT_NE(InitHublet(), 0);
  SetNotifyWnd(0, relay_->hwnd());
  ASSERT_NE(Device(), nullptr);
}

void DeviceHub::StartSignedIn(cloudsim::Options options, const std::function<void(cloudsim::World&)>& edit) {
  options.tls = false;
  std::string error;
  sim_ = cloudsim::testing::StartSmallWorld(options, &error);
  ASSERT_TRUE(sim_) << error;
  // The edit comes before the sign-in, so hublet never loads the unedited world.
  if (edit) sim_->EditWorld(edit);
  StartHub();
  SdkLoginParam param{};
  std::strncpy(param.achUser, kOwner, sizeof(param.achUser) - 1);
  std::strncpy(param.achPwd, kOwnerPassword, sizeof(param.achPwd) - 1);
  // A 0 here means only that the request was taken; the outcome arrives later as SDKMSG_LOGIN,
  // while the wait below pumps.
  ASSERT_EQ(Sdk_Login(&param), 0);
  ASSERT_TRUE(hubtest::PumpUntil([this] { return !loginProbe_->Calls().empty(); }, 10000)) << "no sign-in answer";
  ASSERT_EQ(loginProbe_->Calls().front().firstWord, 0) << "sign-in refused";
  // As the main module's organisation refresh does: the account's channel
  // choices come from its user folder, this test's own.
  CDevRateSetting::GetInstance()->Load();
}

void DeviceHub::RegisterStores() {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  for (const cloudsim::Store& store : sim_->WorldCopy().stores) {
    SdkStoreInfo info{};
    info.nStoreId = static_cast<int32_t>(store.id);
    registry->AddStore(info);
    registry->AddFetchEntry({static_cast<int32_t>(store.id), 0, 0});
  }
}

void DeviceHub::TearDown() {
  if (CDevice* device = Device()) device->Worker().Stop();
  // A set relay_ marks that StartHub ran; if the simulator failed to start, there is no hublet to
  // free.
  if (relay_) FreeHublet();
  loginProbe_.reset();
  sim_.reset();
}

CDevice* DeviceHub::Device() { return static_cast<CDevice*>(GetDevicePtr()); }

bool DeviceHub::WaitRelay(UINT msg, size_t count, int timeoutMs) {
  return hubtest::PumpUntil([&] { return relay_->Count(msg) >= count; }, timeoutMs);
}

std::vector<hubtest::Received> DeviceHub::RelayOf(UINT msg) {
  std::vector<hubtest::Received> out;
  for (const hubtest::Received& r : relay_->All()) {
    if (r.msg == msg) out.push_back(r);
  }
  return out;
}

void DeviceHub::Deliver(int id, const void* data, int dataSize, const void* extra, int extraSize) {
  // The callback takes both pointers first and both sizes last, unlike this method's own order.
  OnHubNotify(id, const_cast<void*>(data), const_cast<void*>(extra), dataSize, extraSize);
  hubtest::PumpIdle();
}

}  // namespace devtest
