#pragma once
// What the facade's tests share: a recorder of the facade's callbacks (with
// the thread each came on), and the simulator program with a signed-in
// service client that hands out play tokens of its online channels.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QZNativeSDK.h"
#include "cloudsim/world.h"

namespace cloudsim::e2e {
class ServiceClient;
}
namespace cloudsim::testing {
class ProgramProcess;
}

namespace facadetest {

// Play states of the network library that the tests wait for.
constexpr int32_t kStateOpenVideo = 1;
constexpr int32_t kEntryConfigLoaded = 103;
constexpr int32_t kStreamLoginDone = 124;
// Where seekTo reads a device recording: the memory card.
constexpr int32_t kDataSourceCard = 1;

enum class EventKind { NetState, UserData, RecordList, Player };

struct Event {
  EventKind kind;
  DeviceChannel dc;
  int32_t code = 0;
  std::string text;
  QZRecordList ranges;
  std::thread::id thread;
};

class SdkEvents : public IQZNativeSDKCallback {
 public:
  int OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) override;
  int OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) override;
  int OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags, const QZRecordList* ranges) override;
  int OnNet_SpareNotify(int32_t, int32_t) override { return 0; }
  int OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) override;

  std::vector<Event> Events();
  // Waits until an event of `kind` with `code` arrived (for a channel whose
  // serial is `serial`, when given).
  bool WaitFor(EventKind kind, int32_t code, const std::string& serial = "", int waitMs = 30000);
  size_t Count(EventKind kind, int32_t code);
  // Events that came on another thread than `thread`.
  size_t NotOn(std::thread::id thread);
  std::string Describe();

 private:
  void Add(Event event);
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Event> events_;
};

// A device channel of the simulator's world and its play token.
struct SimChannel {
  DeviceChannel dc;
  std::string token;
};

// The simulator program over a world, and the service client signed in to
// it; one per test program.
class SimulatorWorld {
 public:
  // Launches the program over the world (and sets VEXOR_SERVICE_INI for the
  // network library); false with the reason.
  SimulatorWorld();
  bool Start(const std::string& worldName, const std::string& account, const std::string& password,
             std::vector<std::string> extraArguments, std::string* error);
  ~SimulatorWorld();
  // Up to `count` online channels with their live play tokens.
  std::vector<SimChannel> LiveChannels(size_t count);
  const cloudsim::World& World() const { return world_; }

 private:
  cloudsim::World world_;
  std::unique_ptr<cloudsim::testing::ProgramProcess> program_;
  std::unique_ptr<cloudsim::e2e::ServiceClient> service_;
};

}  // namespace facadetest
