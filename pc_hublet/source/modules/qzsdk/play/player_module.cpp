/*
 * Queues player commands and runs them one at a time against the native facade. PostCommand copies
 * a command into the queue; the thread takes it in Run, and DispEvent derives the stream keys from
 * it and calls the matching operation. Two locks split the shared state: queueLock_ guards the
 * queue, the stop flag and the retired facade, windowLock_ guards the window list, and neither is
 * held while a facade call runs. Windows are listed only after a successful open, and later
 * commands find them by the key that open ended with. RetireFacade must return before its facade
 * is destroyed.
 */
#include "player_module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <vexor/base/clock.h>
#include <vexor/base/debug_output.h>
#include <vexor/win32/win_user.h>

#include "VexMSFrom.h"
#include "hub/module_set.h"
#include "hub/notify_queue.h"
#include "hublet/wm_hub_ids.h"
#include "qzsdk_play_events.h"

namespace {

constexpr uint32_t kPlayerCommandGapMs = 10;
// Bounds how late WaitStopped notices that the process clock has passed its deadline.
constexpr uint32_t kPlayerStopPollMs = 20;

const char* PlayerCommandText(int32_t command) {
  switch (command) {
    case PlayerModule::kStartPlayer: return "PlayerModule::DispEvent StartPlayer entry\n";
    case PlayerModule::kPause: return "PlayerModule::DispEvent Pause entry\n";
    case PlayerModule::kStop: return "PlayerModule::DispEvent Stop entry\n";
    case PlayerModule::kSetFullScreen: return "PlayerModule::DispEvent SetFullScreen entry\n";
    case PlayerModule::kSetPlayVolume: return "PlayerModule::DispEvent SetPlayVolume entry\n";
    case PlayerModule::kAppendPlay: return "PlayerModule::DispEvent appendPlay entry\n";
    case PlayerModule::kReplacePlay: return "PlayerModule::DispEvent ReplacePlay entry\n";
    default: return nullptr;
  }
}

HWND PlayerWindowHandle(uint32_t window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

// The tag can be a local because the hub queue copies the key it is given.
void PostPlayerEvent(int id, const PlayerTask& task) {
  PlayerEventTag tag{task.window, task.recordSerial};
  OnHubNotify(id, &tag, nullptr, static_cast<int>(sizeof tag), 0);
}

// A text field of the task up to its first zero, never beyond the field.
std::string PlayerTaskText(const char (&field)[kPlayerUrlBytes]) { return std::string(field, strnlen(field, kPlayerUrlBytes)); }

// The audio link's recording: the task's further audio value, its start
// and seek times in milliseconds, and its address.
VexMSFrom PlayerAudioFrom(const PlayerTask& task) {
  // For a clip running from 1000 to 1060 that is entered at 1012, the poster sends audioValue
  // 1012, audioStartSeconds 12 and audioSeekSeconds 48. The result is _play_s 1012, _seek_ms 12000
  // and _duration_ms 48000, so audioSeekSeconds carries the remaining length, not a position.
  VexMSFrom from{};
  from._play_s = task.audioValue;
  from._seek_ms = task.audioStartSeconds * 1000;
  from._duration_ms = task.audioSeekSeconds * 1000;
  std::snprintf(from._url, sizeof from._url, "%s", PlayerTaskText(task.audioUrl).c_str());
  return from;
}

// Levels 1 to 4 double the speed at each step, so level 3 gives 8.0; level 0 and values out of
// range play at normal speed.
float PlayerClockSpeedOf(int32_t speedLevel) {
  switch (speedLevel) {
    case 1: return 2.0f;
    case 2: return 4.0f;
    case 3: return 8.0f;
    case 4: return 16.0f;
    default: return 1.0f;
  }
}

// The configuration module's renderer choice; the module set is only read,
// never created, from this thread.
int32_t PlayerRenderFlag() {
  CModuleSet* modules = CModuleSet::Existing();
  return modules ? modules->GetConfig()->GetVideoRender() : 0;
}

}  // namespace

// The thread starts in the constructor body, when the locks and the queue that Run uses already
// exist.
PlayerModule::PlayerModule() { Start(); }

// The thread has to end here, while the members it uses are still alive.
PlayerModule::~PlayerModule() { Stop(true); }

void PlayerModule::Stop(bool wait) {
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    // Set under the lock so that a waiter which has just tested its condition cannot miss the
    // wake-up. Both conditions are notified, since RetireFacade waits on commandEnded_ and also
    // gives up on a stop.
    stopAsked_ = true;
  }
  queueWake_.notify_all();
  commandEnded_.notify_all();
  CThread::Stop(wait);
}

int PlayerModule::PostCommand(int32_t command, const DeviceChannel* key, const PlayerTask* task) {
  Entry entry{command, key ? *key : DeviceChannel{}, task ? *task : PlayerTask{}};
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    // A command posted after its facade was retired keeps its place in the queue but loses the
    // pointer. A stop still marks its window stopped that way, and a start reports 2941.
    if (entry.task.sdk && entry.task.sdk == retired_) entry.task.sdk = nullptr;
    queue_.push_back(std::move(entry));
  }
  queueWake_.notify_all();
  return 0;
}

// Drains the queue, then sleeps until there is more to do. False is returned only after a stop was
// asked for.
bool PlayerModule::Run() {
  while (std::optional<Entry> entry = TakeCommand()) {
    DispEvent(entry->command, entry->key, entry->task);
    // Ends the command before the gap, so RetireFacade does not have to sit through those 10 ms as
    // well.
    EndCommand();
    Pause(kPlayerCommandGapMs);
  }
  if (StopAsked()) return false;
  WaitForCommand();
  return true;
}

std::optional<PlayerModule::Entry> PlayerModule::TakeCommand() {
  std::lock_guard<std::mutex> guard(queueLock_);
  if (stopAsked_ || queue_.empty()) return std::nullopt;
  Entry entry = std::move(queue_.front());
  queue_.pop_front();
  // Set under the same lock as the pop: RetireFacade must never find a command that is neither
  // queued nor running, or it would return while the facade is still in use.
  commandRunning_ = true;
  return entry;
}

void PlayerModule::EndCommand() {
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    commandRunning_ = false;
  }
  commandEnded_.notify_all();
}

void PlayerModule::AdmitFacade(const IQZNativeSDK* sdk) {
  std::lock_guard<std::mutex> guard(queueLock_);
  // Facades are told apart by address alone. If a new one gets the address of the retired one, its
  // commands would lose their facade unless the mark is cleared first.
  if (retired_ == sdk) retired_ = nullptr;
}

// Must not be called from the command thread, because it waits for the running command to end and
// would be waiting for itself.
void PlayerModule::RetireFacade(const IQZNativeSDK* sdk) {
  std::unique_lock<std::mutex> lock(queueLock_);
  // Marked before the wait, so commands posted meanwhile no longer count as using this facade and
  // cannot prolong it.
  retired_ = sdk;
  const auto withIt = [sdk](const Entry& entry) { return entry.task.sdk == sdk; };
  std::erase_if(queue_, [&](const Entry& entry) {
    return withIt(entry) && (entry.command == kStartPlayer || entry.command == kAppendPlay || entry.command == kReplacePlay);
  });
  commandEnded_.wait(lock, [&] { return stopAsked_ || (!commandRunning_ && std::none_of(queue_.begin(), queue_.end(), withIt)); });
}

bool PlayerModule::StopAsked() {
  std::lock_guard<std::mutex> guard(queueLock_);
  return stopAsked_;
}

void PlayerModule::Pause(uint32_t ms) {
  std::unique_lock<std::mutex> lock(queueLock_);
  // Only a stop satisfies the condition; a newly posted command wakes this wait but does not
  // shorten the gap.
  queueWake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopAsked_; });
}

void PlayerModule::WaitForCommand() {
  std::unique_lock<std::mutex> lock(queueLock_);
  queueWake_.wait(lock, [&] { return stopAsked_ || !queue_.empty(); });
}

int PlayerModule::DispEvent(int32_t command, const DeviceChannel& key, const PlayerTask& task) {
  if (const char* text = PlayerCommandText(command)) vexbase::OutputDebugText(text);
  Keys keys = KeysOf(command, key, task);
  switch (command) {
    case kStartPlayer: StartPlayer(keys, task); break;
    case kPause: PausePlayer(keys, task.sdk); break;
    case kStop: StopPlayer(keys, task.sdk); break;
    case kAppendPlay: AppendPlay(keys, task); break;
    case kReplacePlay: ReplacePlay(keys, task); break;
    default: break;
  }
  vexbase::OutputDebugText("PlayerModule::DispEvent out\n");
  return 1;
}

// With an audio address the main key keeps the posted rate, and the audio key is the same serial
// and channel under QZ_LINK_AUDIO. Without one, a pause, a stop or a GB28181 start is forced to
// the GB28181 link kind: a pause posted with rate 0 looks up the window listed under
// QZ_LINK_GB28181. Append and replace use the posted rate.
PlayerModule::Keys PlayerModule::KeysOf(int32_t command, const DeviceChannel& key, const PlayerTask& task) {
  Keys keys{key, std::nullopt};
  if (task.audioUrl[0] != '\0') {
    keys.audio = DeviceChannel{key.serial, key.channel, QZ_LINK_AUDIO};
  } else if (command == kPause || command == kStop || (command == kStartPlayer && task.playMode == kPlayModeGbLink)) {
    keys.main.upload_rate = QZ_LINK_GB28181;
  }
  return keys;
}

void PlayerModule::StartPlayer(Keys& keys, const PlayerTask& task) {
  if (!task.sdk) {
    PostPlayerEvent(EV_PLAYER_2941, task);
    return;
  }
  // A start for a paused window only resumes it, without a new open and without an event.
  if (ResumeIfPaused(keys, task.sdk)) return;
  // The client hears of the start as the open begins; a failed open then
  // follows with 2941, which ends the window.
  PostPlayerEvent(EV_PLAYER_2940, task);
  vexbase::OutputDebugText("player_open in\n");
  const PlayOption option{nullptr, 0, PlayerRenderFlag()};
  const HWND window = PlayerWindowHandle(task.window);
  const bool opened = keys.audio ? OpenWithAudio(keys, task, window, option) : OpenLinkOnly(keys, task, window, option);
  if (!opened) {
    PostPlayerEvent(EV_PLAYER_2941, task);
    return;
  }
  vexbase::OutputDebugText("player_open out\n");
  // OpenWithAudio may have changed the rate in keys.main, so the window is listed under the key
  // its player really runs with.
  Remember(keys.main, task);
}

bool PlayerModule::ResumeIfPaused(const Keys& keys, IQZNativeSDK* sdk) {
  {
    std::lock_guard<std::mutex> guard(windowLock_);
    Window* window = FindLocked(keys.main);
    if (!window || window->state != kPaused || window->stopping) return false;
    // Changed before the lock is released; the facade is called afterwards without it.
    window->state = kPlaying;
  }
  sdk->resumePlay(&keys.main);
  if (keys.audio) sdk->resumePlay(&*keys.audio);
  return true;
}

bool PlayerModule::OpenWithAudio(Keys& keys, const PlayerTask& task, HWND window, const PlayOption& option) {
  DeviceChannel& main = keys.main;
  const DeviceChannel& audio = *keys.audio;
  IQZNativeSDK* sdk = task.sdk;
  const std::string none;
  // The audio link opens first. If that fails, the main stream has not been touched and only the
  // audio link needs closing.
  if (!sdk->openLink(&audio, &none, window, &option)) {
    sdk->stopLink(&audio);
    return false;
  }
  const bool mainIsLink = task.playMode == kPlayModeGbLink;
  const std::string source = PlayerTaskText(task.sourceUrl);
  bool opened = false;
  if (mainIsLink) {
    main.upload_rate = QZ_LINK_GB28181;
    opened = sdk->openLink(&main, &source, window, &option);
  } else {
    // A start time means recorded playback, which runs under rate 0. The key changes before
    // startPlay, so the calls below and the window list all use the same one.
    if (task.startSeconds != 0) main.upload_rate = 0;
    opened = sdk->startPlay(&main, source.c_str(), window, &option);
  }
  const VexMSFrom from = PlayerAudioFrom(task);
  // Each step runs only if the one before it succeeded: the audio link must be attached to the
  // main stream before its recording is appended.
  bool played = opened && sdk->signPlayerTime(&main, task.startSeconds) && sdk->attachSource(&main, &audio) &&
                sdk->appendLink(&audio, &from);
  if (played) {
    if (mainIsLink) {
      played = sdk->playLink(&main);
    } else if (task.startSeconds != 0) {
      played = sdk->seekTo(SeekRequest{&main, task.startSeconds, 0, 0, 1});
    } else {
      played = sdk->playLive(&main);
    }
  }
  if (!played) {
    CloseFailedOpen(keys, sdk, mainIsLink);
    return false;
  }
  // The main stream's own sound is turned off, as the sound comes from the attached audio link.
  sdk->disableAudio(&main);
  return true;
}

bool PlayerModule::OpenLinkOnly(const Keys& keys, const PlayerTask& task, HWND window, const PlayOption& option) {
  IQZNativeSDK* sdk = task.sdk;
  const std::string source = PlayerTaskText(task.sourceUrl);
  const bool opened = sdk->openLink(&keys.main, &source, window, &option);
  sdk->signPlayerTime(&keys.main, task.startSeconds);
  if (opened && sdk->playLink(&keys.main)) {
    sdk->setAudioVolume(&keys.main, 0);
    return true;
  }
  // Without audio the main stream was opened with openLink whatever the play mode, so it is closed
  // as a link.
  CloseFailedOpen(keys, sdk, true);
  return false;
}

// A start that failed half-way leaves no element behind: no player runs for
// a window that the module does not list.
void PlayerModule::CloseFailedOpen(const Keys& keys, IQZNativeSDK* sdk, bool mainIsLink) {
  // The audio link is detached from the main stream before either of them is stopped.
  if (keys.audio) {
    sdk->deattachSource(&keys.main, &*keys.audio);
    sdk->stopLink(&*keys.audio);
  }
  if (mainIsLink) {
    sdk->stopLink(&keys.main);
  } else {
    sdk->stopPlay(&keys.main);
  }
}

void PlayerModule::PausePlayer(const Keys& keys, IQZNativeSDK* sdk) {
  {
    std::lock_guard<std::mutex> guard(windowLock_);
    Window* window = FindLocked(keys.main);
    if (!window || window->state == kPaused || window->stopping || window->state == kStopped) return;
    // The state changes even when there is no facade left to pause.
    window->state = kPaused;
  }
  if (!sdk) return;
  sdk->pausePlay(&keys.main);
  if (keys.audio) sdk->pausePlay(&*keys.audio);
}

void PlayerModule::StopPlayer(const Keys& keys, IQZNativeSDK* sdk) {
  uint32_t handle = 0;
  {
    std::lock_guard<std::mutex> guard(windowLock_);
    Window* window = FindLocked(keys.main);
    if (!window || window->state == kStopped || window->stopping) return;
    // The state stays as it was until the facade calls return, so WaitStopped keeps waiting while
    // this flag keeps other commands off the window.
    window->stopping = true;
    handle = window->window;
  }
  if (sdk) {
    if (keys.audio) {
      sdk->deattachSource(&keys.main, &*keys.audio);
      sdk->stopLink(&*keys.audio);
    }
    sdk->stopLink(&keys.main);
  }
  InvalidateRect(PlayerWindowHandle(handle), nullptr, TRUE);
  {
    std::lock_guard<std::mutex> guard(windowLock_);
    // Looked up again because a pointer into the list is not valid across the unlocked part. The
    // entry stays listed as stopped, also without a facade, so that waiters are released.
    if (Window* window = FindLocked(keys.main)) {
      window->state = kStopped;
      window->stopping = false;
    }
  }
  windowChanged_.notify_all();
}

void PlayerModule::AppendPlay(const Keys& keys, const PlayerTask& task) {
  if (!task.sdk || !keys.audio || StateOf(keys.main) == kNoWindow) return;
  const VexMSFrom from = PlayerAudioFrom(task);
  task.sdk->appendLink(&*keys.audio, &from);
}

void PlayerModule::ReplacePlay(const Keys& keys, const PlayerTask& task) {
  if (!task.sdk || StateOf(keys.main) == kNoWindow) {
    vexbase::OutputDebugText("ReplacePlay FindCloudInfoByHwnd err\n");
    return;
  }
  VexMSFrom from{};
  from._play_s = task.startSeconds;
  std::snprintf(from._url, sizeof from._url, "%s", PlayerTaskText(task.sourceUrl).c_str());
  if (!task.sdk->replaceLink(&keys.main, &from)) {
    vexbase::OutputDebugText("ReplacePlay replaceLink err\n");
    return;
  }
  // The speed is set on the new source only after the replacement succeeded; level 2 is sent
  // together with its factor 4.0.
  task.sdk->controlLink(LinkSpeed{&keys.main, task.speedLevel, PlayerClockSpeedOf(task.speedLevel)});
}

void PlayerModule::Remember(const DeviceChannel& key, const PlayerTask& task) {
  {
    std::lock_guard<std::mutex> guard(windowLock_);
    // A restart under the same key reuses its entry and takes over the new window handle, so a key
    // is listed once.
    Window* window = FindLocked(key);
    if (!window) {
      MakeRoomLocked();
      windows_.emplace_back();
      window = &windows_.back();
    }
    window->window = task.window;
    window->source = PlayerTaskText(task.sourceUrl);
    window->state = kPlaying;
    window->stopping = false;
    window->serial = key.serial;
    window->channel = key.channel;
    window->linkKind = key.upload_rate;
  }
  windowChanged_.notify_all();
}

bool PlayerModule::WaitStopped(const DeviceChannel& key, uint32_t boundMs) {
  const uint64_t deadline = vexbase::Clock().MonotonicMs() + boundMs;
  std::unique_lock<std::mutex> lock(windowLock_);
  for (;;) {
    const Window* window = FindLocked(key);
    if (!window || window->state == kStopped) return true;
    if (vexbase::Clock().MonotonicMs() >= deadline) return false;
    // Sleeps in short real-time steps because the deadline is on the process clock, which does not
    // wake the condition. The window is looked up anew each round, since the list may have
    // changed.
    windowChanged_.wait_for(lock, std::chrono::milliseconds(kPlayerStopPollMs));
  }
}

int32_t PlayerModule::StateOf(const DeviceChannel& key) {
  std::lock_guard<std::mutex> guard(windowLock_);
  const Window* window = FindLocked(key);
  return window ? window->state : kNoWindow;
}

// The link kind is part of the match, so one camera channel can be listed once under rate 0 and
// once as a GB28181 link. The pointer holds only while windowLock_ is held and the list is
// unchanged.
PlayerModule::Window* PlayerModule::FindLocked(const DeviceChannel& key) {
  for (Window& window : windows_) {
    if (window.serial == key.serial && window.channel == key.channel && window.linkKind == key.upload_rate)
      return &window;
  }
  return nullptr;
}

// Only a stopped entry makes room: one that plays stays listed, so its
// player can still be paused and stopped.
void PlayerModule::MakeRoomLocked() {
  // New entries go to the end, so the first stopped one found is the one listed longest. With 256
  // entries and none stopped, nothing is removed and the list grows to 257.
  if (windows_.size() < kMaxWindows) return;
  const auto stopped = std::find_if(windows_.begin(), windows_.end(), [](const Window& w) { return w.state == kStopped; });
  if (stopped != windows_.end()) windows_.erase(stopped);
}
