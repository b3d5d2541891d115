#pragma once
// The player command thread: the slow start, pause, stop, append and
// replace operations of link playback (GB28181 links and the audio links
// attached to them) run here, off the GUI thread, in the order the player
// module posts them, at most one every 10 ms. It keeps the state of each
// window it plays (found by serial, channel and link kind together) and
// reports the start of an open (2940) and its failure (2941) as hub events
// carrying the window.
//
// Threads: the GUI thread posts and waits for stops; the command thread
// runs the commands and calls the facade with no lock of this module held,
// so a facade call that waits for another thread never holds up a poster
// or a waiter.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "QZNativeSDK.h"
#include "hublet/cthread.h"
#include "player_task.h"

class PlayerModule final : public CThread {
 public:
  enum Command : int32_t {
    kStartPlayer = 2,
    kPause = 3,
    kStop = 4,
    kSetFullScreen = 6,
    kSetPlayVolume = 7,
    kAppendPlay = 8,
    kReplacePlay = 9,
  };
  enum WindowState : int32_t { kNoWindow = 0, kPlaying = 2, kPaused = 3, kStopped = 4 };
  // How long WaitStopped waits for a stop, on the process clock.
  static constexpr uint32_t kStopWaitMs = 5000;
  // Window entries kept; beyond it the oldest stopped one goes to make room.
  static constexpr size_t kMaxWindows = 256;

  // Starts the thread.
  PlayerModule();
  // Stops and joins the thread; queued commands that never ran are dropped.
  ~PlayerModule() override;

  // Queues the command with copies of the key and the task; 0. A null key
  // stands for an empty one, a null task for a zeroed one.
  int PostCommand(int32_t command, const DeviceChannel* key, const PlayerTask* task);
  // Runs one command now, on the calling thread; 1.
  int DispEvent(int32_t command, const DeviceChannel& key, const PlayerTask& task);
  // Returns true once the window of `key` is stopped, or at once when there
  // is none; false when it is still not stopped after `boundMs`.
  bool WaitStopped(const DeviceChannel& key, uint32_t boundMs = kStopWaitMs);
  // The state of the window of `key` (kNoWindow when none).
  int32_t StateOf(const DeviceChannel& key);

  void Stop(bool wait) override;

  // The facade `sdk` is about to go: the plays queued with it are dropped,
  // its queued stops and pauses run, the command running now is waited for,
  // and commands posted with it later run without a facade (a start then
  // fails as it does with none).
  void RetireFacade(const IQZNativeSDK* sdk);
  // A facade made afterwards may stand where the retired one stood.
  void AdmitFacade(const IQZNativeSDK* sdk);

 private:
  struct Entry {
    int32_t command;
    DeviceChannel key;
    PlayerTask task;
  };
  struct Keys {
    DeviceChannel main;
    std::optional<DeviceChannel> audio;
  };
  struct Window {
    uint32_t window = 0;
    int32_t state = kPlaying;
    bool stopping = false;  // the stop runs: no other command touches it
    std::string source;
    std::string serial;
    int32_t channel = -1;
    int32_t linkKind = -1;
  };

  bool Run() override;
  // The next queued command, marked running; none once Stop is asked.
  std::optional<Entry> TakeCommand();
  void EndCommand();
  // Waits up to `ms` in real time; ends early on Stop.
  void Pause(uint32_t ms);
  // Waits, without waking, until a command is posted or Stop is asked.
  void WaitForCommand();
  bool StopAsked();

  static Keys KeysOf(int32_t command, const DeviceChannel& key, const PlayerTask& task);
  void StartPlayer(Keys& keys, const PlayerTask& task);
  bool ResumeIfPaused(const Keys& keys, IQZNativeSDK* sdk);
  bool OpenWithAudio(Keys& keys, const PlayerTask& task, HWND window, const PlayOption& option);
  bool OpenLinkOnly(const Keys& keys, const PlayerTask& task, HWND window, const PlayOption& option);
  static void CloseFailedOpen(const Keys& keys, IQZNativeSDK* sdk, bool mainIsLink);
  void PausePlayer(const Keys& keys, IQZNativeSDK* sdk);
  void StopPlayer(const Keys& keys, IQZNativeSDK* sdk);
  void AppendPlay(const Keys& keys, const PlayerTask& task);
  void ReplacePlay(const Keys& keys, const PlayerTask& task);
  void Remember(const DeviceChannel& key, const PlayerTask& task);

  // Called with windowLock_ held.
  Window* FindLocked(const DeviceChannel& key);
  void MakeRoomLocked();

  std::mutex windowLock_;
  std::condition_variable windowChanged_;
  std::vector<Window> windows_;

  std::mutex queueLock_;
  std::condition_variable queueWake_;
  std::deque<Entry> queue_;
  std::condition_variable commandEnded_;
  bool commandRunning_ = false;
  const IQZNativeSDK* retired_ = nullptr;
  bool stopAsked_ = false;
};
