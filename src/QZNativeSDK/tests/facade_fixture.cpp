/*
 * Records the facade's callbacks and brings up the simulator the tests play against. Each callback
 * here packs its arguments into an Event and passes it to Add, which stores it under mutex_ and
 * wakes WaitFor. The query methods take the same mutex, so a test may ask while callbacks still
 * arrive. Events are never cleared, so counts and waits cover the recorder's whole life.
 * LiveChannels relies on service_, which SimulatorWorld::Start creates only once the program has
 * launched.
 */
#include "facade_fixture.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "service_client.h"
#include "sim_start.h"

namespace facadetest {

void SdkEvents::Add(Event event) {
  // Add runs on the thread that made the callback, so this id is the one NotOn compares; the
  // callbacks leave the field empty.
  event.thread = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }
  arrived_.notify_all();
}

int SdkEvents::OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) {
  Add({EventKind::NetState, dc ? *dc : DeviceChannel{}, state, text ? text : "", {}, {}});
  return 0;
}

int SdkEvents::OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) {
  // The length check comes before the string is built because a negative length would convert to a
  // huge size. The event's code still keeps the length as it was passed.
  const std::string bytes = data && length > 0 ? std::string(static_cast<const char*>(data), length) : "";
  Add({EventKind::UserData, dc ? *dc : DeviceChannel{}, length, bytes, {}, {}});
  return 0;
}

int SdkEvents::OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags, const QZRecordList* ranges) {
  Add({EventKind::RecordList, dc ? *dc : DeviceChannel{}, flags, "", ranges ? *ranges : QZRecordList{}, {}});
  return 0;
}

int SdkEvents::OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) {
  Add({EventKind::Player, dc ? *dc : DeviceChannel{}, code, text ? text : "", {}, {}});
  return 0;
}

std::vector<Event> SdkEvents::Events() {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

// The predicate scans all recorded events, so one that arrived before the call satisfies it at
// once, and a waitMs of 0 only checks the past. It cannot wait for a second occurrence of the same
// event; compare Count for that.
bool SdkEvents::WaitFor(EventKind kind, int32_t code, const std::string& serial, int waitMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
    for (const Event& event : events_) {
      if (event.kind == kind && event.code == code && (serial.empty() || event.dc.serial == serial)) return true;
    }
    return false;
  });
}

size_t SdkEvents::Count(EventKind kind, int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const Event& event : events_) n += event.kind == kind && event.code == code ? 1 : 0;
  return n;
}

size_t SdkEvents::NotOn(std::thread::id thread) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const Event& event : events_) n += event.thread != thread ? 1 : 0;
  return n;
}

std::string SdkEvents::Describe() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::ostringstream text;
  for (const Event& event : events_) {
    text << static_cast<int>(event.kind) << ':' << event.code << ':' << event.text << "; ";
  }
  return text.str();
}

SimulatorWorld::SimulatorWorld() = default;

bool SimulatorWorld::Start(const std::string& worldName, const std::string& account, const std::string& password,
                           std::vector<std::string> extraArguments, std::string* error) {
  const std::string file = cloudsim::testing::WorldFile(worldName);
  if (!cloudsim::LoadWorldFile(file, &world_, error)) return false;
  program_ = std::make_unique<cloudsim::testing::ProgramProcess>();
  if (!program_->Launch(file, std::move(extraArguments), error)) return false;
  // The settings path comes from the launched program, so this follows Launch; the final 1
  // overwrites a value already in the environment.
  setenv("VEXOR_SERVICE_INI", program_->ClientSettingsFile().c_str(), 1);
  service_ = std::make_unique<cloudsim::e2e::ServiceClient>();
  if (service_->SignIn(account, password) != 0) {
    *error = "sign-in refused";
    return false;
  }
  return true;
}

SimulatorWorld::~SimulatorWorld() {
  // The client goes before the program it is signed in to.
  service_.reset();
  program_.reset();
  unsetenv("VEXOR_SERVICE_INI");
}

std::vector<SimChannel> SimulatorWorld::LiveChannels(size_t count) {
  std::vector<SimChannel> channels;
  for (const cloudsim::Device& device : world_.devices) {
    if (device.online == 0) continue;
    for (const cloudsim::Channel& channel : device.channels) {
      // Checked before a token is requested, so no token is fetched beyond count, and a count of 0
      // gives an empty list. With too few playable channels the list is simply shorter, so callers
      // must check its size.
      if (channels.size() >= count) return channels;
      if (channel.status != 1) continue;
      const cloudsim::e2e::PlayToken token = service_->TokenOf(device, channel.channelId);
      if (token.code != 0) continue;
      SimChannel sim;
      sim.dc.serial = token.liveDeviceId;
      sim.dc.channel = static_cast<uint8_t>(channel.channelId);
      sim.token = token.liveToken;
      channels.push_back(std::move(sim));
    }
  }
  return channels;
}

}  // namespace facadetest
