/*
 * Gives each test a hublet signed in to its own in-process simulator, and a log of the
 * notifications hublet sends. SetUp builds from the outside in: simulator, hublet, player bed,
 * relay window, then sign-in and channel loading; TearDown takes it apart in the opposite
 * direction. Capture appends to the log from within the relay window's handler, and the waiting
 * helpers pump the GUI thread until the log, or the simulator's journal, shows what a test
 * expects.
 */
#include "qzsdk_request_hub.h"

#include <apigate/account_records.h>
#include <apigate/apigate.h>

#include <cstdio>
#include <cstring>

#include "hub/hublet_manager.h"
#include "hublet/hublet.h"
#include "hublet/exam_records.h"
#include "hublet/hublet_device.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/hublet_user_info.h"

namespace requesthub {

namespace {

constexpr char kOwner[] = "13800000001";
constexpr char kOwnerPassword[] = "small-pass-1";

// The notifications whose wParam is the answer's result header.
bool CarriesResult(UINT msg) {
  switch (msg) {
    case WM_HUB_DEV_DOT_LIST_RSP:
    case WM_HUB_SET_DEV_DOT_RSP:
    case WM_HUB_DEL_DEV_DOT_RSP:
    case WM_HUB_TURN_DEV_DOT_RSP:
    case WM_HUB_SET_DEV_DOT_WATCHER_RSP:
    case WM_HUB_DEV_DOT_WATCHER_RSP:
    case WM_HUB_SNAPSHOT_UPLOAD_RSP:
    case WM_HUB_EXAM_RESULT:
    case WM_HUB_EXAM_TEMPLATE_ALL_RSP:
    case WM_HUB_EXAM_TASK_LIST_RSP:
    case WM_HUB_EXAM_CREATOR_LIST_FIN:
    case WM_HUB_EXAM_ADMIN_LIST_FIN:
    case WM_HUB_EXAM_AUDITOR_LIST_FIN:
    case WM_HUB_CREATE_STORE_EVENT_RSP:
    case WM_HUB_CREATE_STORE_EVENT_FIN:
    case WM_HUB_BUS_CONFIG_DETAIL_RSP:
    case WM_HUB_CHECK_TASK_STATE_RSP:
    case WM_HUB_LOGIN_SUCCESS:
      return true;
    // For other ids wParam stays a plain number, since reading through it as a pointer could
    // crash. WM_HUB_EXAM_QUERY_RESULT is left out on purpose: what its wParam points to depends on
    // lParam, which Capture sorts out.
    default:
      return false;
  }
}

}  // namespace

void RequestHub::SetUp() {
  // The user list belongs to the process, so entries left by an earlier test are removed before
  // this one signs in.
  for (const SdkLoginParam& user : CHubletUserInfo::GetInstance()->GetUsers())
    CHubletUserInfo::GetInstance()->DeleteUser(user.achUser);
  std::string error;
  sim_ = cloudsim::testing::StartSmallWorld({}, &error);
  ASSERT_TRUE(sim_) << error;
  // The suite's changes go in before hublet exists, so even the first request of the sign-in sees
  // them.
  sim_->EditWorld([this](cloudsim::World& world) { EditWorld(world); });
  ASSERT_NE(InitHublet(), 0);
  bed_ = std::make_unique<playerbed::PlayerBed>();
  // The login and the channel loading wait on the clock; the tests move it.
  bed_->loop().clock().SetAutoAdvance(true);
  relay_.onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam) {
    Capture(msg, wParam, lParam);
    return LRESULT{1};
  };
  GetMainManager()->SetNotifyWindow(0, relay_.hwnd());
  GetLoginPtr()->SetKefuMode(0);
  SdkLoginParam param{};
  std::strncpy(param.achUser, kOwner, sizeof(param.achUser) - 1);
  std::strncpy(param.achPwd, kOwnerPassword, sizeof(param.achPwd) - 1);
  Login(&param);
  // Waiting for either outcome lets a refused sign-in fail at the next check instead of using up
  // the ten-second limit.
  ASSERT_TRUE(PumpUntil([&] { return CountOf(WM_HUB_LOGIN_SUCCESS) > 0 || CountOf(WM_HUB_LOGIN_FAILED) > 0; }));
  ASSERT_EQ(CountOf(WM_HUB_LOGIN_SUCCESS), 1u);
  GetDevicePtr()->RefreshDeviceStatus();
  // Both are needed: the notification says that the list is ready, and a non-empty key shows that
  // the device module can find channel 1 of the camera.
  ASSERT_TRUE(PumpUntil([&] { return CountOf(WM_HUB_FAST_CHANNEL_LIST_READY) > 0 && !KeyOf(1).empty(); }))
      << "the camera's channels were not loaded";
  bed_->loop().clock().SetAutoAdvance(false);
  // Empties the log, so that a test's counts start at zero without the notifications of the
  // sign-in.
  Forget();
}

// gtest calls this even when an assertion ended SetUp early, hence the checks for a missing bed or
// simulator.
void RequestHub::TearDown() {
  if (bed_) {
    GetMainManager()->SetNotifyWindow(0, nullptr);
    // The clock no longer moves by itself, so a thread still sleeping on it would not wake and
    // could hold up the shutdown.
    bed_->loop().clock().ReleaseSleepers();
    // The process's player gives its facade back while the bed's provider,
    // which made it, still lives.
    if (HubletQzSdk* player = GetQzSdkPtr()) player->UnInit();
  }
  bed_.reset();
  FreeHublet();
  if (sim_) sim_->Stop();
}

// The cast holds because the bed's provider made the facade; the module must have one when this is
// called.
playerbed::FakeNativeSdk& RequestHub::Facade() { return *static_cast<playerbed::FakeNativeSdk*>(Module().Native()); }

// Without a device module the record stays zeroed, and KeyOf takes a device id of 0 as "no such
// channel".
SdkChannelInfo RequestHub::ChannelOf(int32_t channel) {
  SdkChannelInfo info{};
  if (HubletDevice* devices = GetDevicePtr()) devices->GetDeviceInfo(kStoreId, kCameraId, channel, &info);
  return info;
}

std::string RequestHub::KeyOf(int32_t channel) {
  const SdkChannelInfo info = ChannelOf(channel);
  if (info.nDeviceAutoId == 0) return {};
  char key[64];
  // Device 7003 with property 1 and channel 2 would give "7003#1@2".
  std::snprintf(key, sizeof key, "%d#%d@%d", info.nDeviceAutoId, info.nPropertyId, info.nChannelId);
  return key;
}

std::vector<Heard> RequestHub::HeardOf(UINT msg) const {
  std::vector<Heard> out;
  for (const Heard& heard : heard_)
    if (heard.msg == msg) out.push_back(heard);
  return out;
}

// Counts from 1 and from the last Forget, so a notification already in the log is returned at
// once. On a timeout the test is marked as failed but runs on with an empty Heard.
Heard RequestHub::WaitFor(UINT msg, size_t nth) {
  const bool arrived = PumpUntil([&] { return CountOf(msg) >= nth; });
  EXPECT_TRUE(arrived) << "no notification " << msg << " #" << nth;
  return arrived ? HeardOf(msg)[nth - 1] : Heard{};
}

// A request the simulator has received but not yet answered has status 0 and does not count; an
// error answer does. A timeout just returns false, so the caller has to check it.
bool RequestHub::WaitForRequests(int service, const std::string& path, size_t count) {
  return PumpUntil([&] {
    size_t answered = 0;
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(service, path))
      if (entry.answerStatus != 0) ++answered;
    return answered >= count;
  });
}

// Copies the records by value, because a test looks at them after the send is over; the raw wParam
// and lParam are kept for comparing, not for reading through. A null pointer leaves the has-flag
// false, which tells a missing record from a zeroed one.
void RequestHub::Capture(UINT msg, WPARAM wParam, LPARAM lParam) {
  Heard heard;
  heard.msg = msg;
  heard.wParam = wParam;
  heard.lParam = lParam;
  if (CarriesResult(msg) && wParam) {
    heard.result = *reinterpret_cast<const SdkResult*>(wParam);
    heard.hasResult = true;
  }
  switch (msg) {
    case WM_HUB_DEV_DOT_LIST_RSP:
      if (lParam) {
        heard.list = *reinterpret_cast<const DevDotList*>(lParam);
        heard.hasList = true;
      }
      break;
    case WM_HUB_SET_DEV_DOT_RSP:
    case WM_HUB_DEL_DEV_DOT_RSP:
    case WM_HUB_SET_DEV_DOT_WATCHER_RSP:
      if (lParam) heard.dot = *reinterpret_cast<const SdkDevDotInfo*>(lParam);
      break;
    case WM_HUB_DEV_DOT_WATCHER_RSP:
      if (lParam) {
        heard.watcher = *reinterpret_cast<const DevDotWatcher*>(lParam);
        heard.hasWatcher = true;
      }
      break;
    case WM_HUB_EXAM_QUERY_RESULT:
      // Here lParam selects the type behind wParam: 1991 a single int32_t, 1987 an ExamPageCounter
      // kept as raw bytes, other values a result header.
      if (wParam && lParam == 1991) heard.word = *reinterpret_cast<const int32_t*>(wParam);
      if (wParam && lParam == 1987)
        heard.record.assign(reinterpret_cast<const char*>(wParam), sizeof(ExamPageCounter));
      if (wParam && lParam != 1991 && lParam != 1987) {
        heard.result = *reinterpret_cast<const SdkResult*>(wParam);
        heard.hasResult = true;
      }
      break;
    default:
      break;
  }
  heard_.push_back(heard);
}

}  // namespace requesthub
