// The alarm and message sounds, played on the module's worker. The worker
// reads the alarm cache and a copy of the user's sound settings (taken on
// the GUI thread when the sound was queued), then plays with no lock held
// that the GUI thread needs. A sound file that is not there gives the
// system's start-up sound instead, which counts as played.
#include <corekit/common_func.h>

#include <chrono>
#include <string>
#include <vector>

#include "hub/module_set.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "sound_settings.h"

namespace {

constexpr int kSoundAlarmCommand = 1;
constexpr int kSoundFirstMessageCommand = 2;
constexpr int kSoundLastMessageCommand = 5;
constexpr auto kSoundRepeatPause = std::chrono::milliseconds(50);

struct MessageSoundKind {
  int command;
  int msgType;
  int pushedType;
  const char* tag;
};

constexpr MessageSoundKind kMessageSounds[] = {
    {2, 1, 21, "[StartHumanSound]"},
    {3, 2, 23, "[StartBlackSound]"},
    {4, 3, 18, "[StartFaceShopSound]"},
    {5, 4, 8, "[StartDetachmentSound]"},
};

const MessageSoundKind* MessageSoundOf(int command) {
  for (const MessageSoundKind& kind : kMessageSounds) {
    if (kind.command == command) return &kind;
  }
  return nullptr;
}

}  // namespace

void CQzSdk::SetSoundOutput(IAlarmSoundOutput* output) {
  std::lock_guard hold(soundLock_);
  soundOutput_ = output;
}

void CQzSdk::TakeSoundSettings() {
  CModuleSet* modules = CModuleSet::Existing();
  HubletLogin* login = modules ? modules->GetLogin() : nullptr;
  const UserConfig* config = login ? login->GetUserConfig() : nullptr;
  std::lock_guard hold(soundLock_);
  soundSettings_ = config ? *config : UserConfig{};
}

void CQzSdk::PostMessageSound(int pushedType) {
  for (const MessageSoundKind& kind : kMessageSounds) {
    if (kind.pushedType != pushedType) continue;
    TakeSoundSettings();
    PostWorkerCommand(kind.command);
    return;
  }
}

bool CQzSdk::RunSoundCommand(int command) {
  if (command == kSoundAlarmCommand) return StartAlarmSound();
  if (command >= kSoundFirstMessageCommand && command <= kSoundLastMessageCommand) StartMessageSound(command);
  return false;
}

// The repeat waits a moment on the worker, so a short sound does not ring
// back to back; a stop of the worker ends the wait.
void CQzSdk::RequeueAlarmSound() {
  {
    std::unique_lock hold(workerLock_);
    if (workerWake_.wait_for(hold, kSoundRepeatPause, [this] { return !workerRunning_; })) return;
    workerCommands_.push_back(kSoundAlarmCommand);
  }
  workerWake_.notify_one();
}

bool CQzSdk::PlaySoundFile(const std::string& path) {
  IAlarmSoundOutput* output = nullptr;
  {
    std::lock_guard hold(soundLock_);
    if (!soundOutput_) {
      if (!ownSoundOutput_) ownSoundOutput_ = CreatePlatformSoundOutput();
      soundOutput_ = ownSoundOutput_.get();
    }
    output = soundOutput_;
  }
  if (!CommonFunc::GetInstance()->IsExistFile(path)) return output->StartSystemSound();
  return output->PlayFile(path);
}

bool CQzSdk::StartAlarmSound() {
  const std::vector<SdkAlarmInfoItem> untreated = registry_->Alarms().AlarmsOfStatus(0);
  const int32_t count = untreated.empty() ? 0 : untreated.back().nNum;
  if (count == 0) {
    QZSDK_LOG(Error, "[StartAlramSound] play sound file error; alarm count=%d", 0);
    return false;
  }
  const int32_t type = registry_->Alarms().FirstUntreatedAlarmType();
  AlarmSoundEntry entry;
  std::string file;
  {
    std::lock_guard hold(soundLock_);
    const AlarmSoundEntry* first = qzsdk::FirstAlarmEntry(soundSettings_, type);
    if (!first || first->startVolume != 0) return false;
    entry = *first;
    file = FindAlarmSoundEntry(soundSettings_, type);
  }
  if (!PlaySoundFile(file)) {
    QZSDK_LOG(Error, "[StartAlramSound] play sound file error; file=%s", file.c_str());
    return false;
  }
  return entry.playContinue == 1;
}

bool CQzSdk::StartMessageSound(int command) {
  const MessageSoundKind* kind = MessageSoundOf(command);
  if (!kind) return false;
  {
    std::lock_guard hold(soundLock_);
    const MsgSoundEntry* entry = qzsdk::FirstMessageEntry(soundSettings_, kind->msgType);
    if (!entry || entry->msgAudio != 1) return false;
  }
  const std::string file = GetAlarmSoundPath();
  if (PlaySoundFile(file)) return true;
  QZSDK_LOG(Error, "%s play sound file error; file=%s", kind->tag, file.c_str());
  return false;
}
