/*
 * Puts a player bed beside a signed-in hublet, so that tests can follow trades and cameras through
 * both. SetUp signs in, waits for the login to be announced, registers the stores and fetches the
 * POS bindings before it makes the bed. The wait helpers pump until the simulator's journal or the
 * bed's relay holds enough entries, and return false after ten seconds.
 */
#include "qzsdk_pos_bed.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"

namespace posbed {

void PosBedTest::SetUp() {
  setenv("TZ", "UTC", 1);
  tzset();
  ASSERT_NO_FATAL_FAILURE(StartSignedIn());
  // The process's own player module starts its facade once the rights are
  // known; the bed's fake provider must not be the one it gets.
  ASSERT_TRUE(WaitRelay(WM_HUB_LOGIN_SUCCESS));
  RegisterStores();
  // The POS devices of the store and their camera bindings.
  ASSERT_EQ(Device()->RequestPosBind(kStore), 0);
  ASSERT_TRUE(WaitRelay(WM_HUB_POS_BIND_RSP));
  bed_ = std::make_unique<playerbed::PlayerBed>();
  bed_->native().ClearCalls();
}

void PosBedTest::TearDown() {
  // The bed is dropped first, while the hublet it works beside is still up.
  bed_.reset();
  CStoreRegistry::GetInstance()->ClearChannels();
  DeviceHub::TearDown();
}

bool PosBedTest::WaitRequests(int service, const std::string& path, size_t count) {
  return hubtest::PumpUntil([&] { return Sim().JournalFor(service, path).size() >= count; }, 10000);
}

bool PosBedTest::WaitTold(UINT msg, size_t count) {
  return hubtest::PumpUntil([&] { return bed_->relay().Of(msg).size() >= count; }, 10000);
}

void RegisterChannel(int deviceAutoId, int channelId, const char* serial) {
  SdkChannelInfo channel{};
  channel.nStoreId = kStore;
  channel.nDeviceAutoId = deviceAutoId;
  channel.nChannelId = channelId;
  // The struct starts zeroed and the last byte is never written, so a long serial is cut but stays
  // terminated.
  std::strncpy(channel.achSerial, serial, sizeof(channel.achSerial) - 1);
  std::strncpy(channel.achDeviceId, serial, sizeof(channel.achDeviceId) - 1);
  CStoreRegistry::GetInstance()->AddChannel(channel);
}

std::vector<std::string> TradeNumbers(CQzSdk& player, uint32_t window) {
  std::vector<TradeInfo> trades;
  player.GetWindowTrades(WindowHandle(window), &trades);
  std::vector<std::string> numbers;
  for (const TradeInfo& trade : trades) numbers.push_back(trade.achTradeId);
  return numbers;
}

void PosBedTest::RegisterCameraChannel(int channelId, const char* serial) { RegisterChannel(kCamera, channelId, serial); }

}  // namespace posbed
