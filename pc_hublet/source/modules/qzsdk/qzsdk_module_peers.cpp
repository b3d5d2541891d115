#include "modules/qzsdk/qzsdk_module_peers.h"

#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

QzSdkThreads::QzSdkThreads(CQzSdk& module)
    : module_(module), commands_(std::make_unique<PlayerModule>()), talkBack_(std::make_unique<CRecordLogic>(static_cast<ITalkSpeaker&>(*this))) {}

// The command thread reads a non-empty audio address of a stop as "the
// window has an audio link", which it detaches and stops first.
void QzSdkThreads::PostStop(const DeviceChannel& key, uint32_t window, IQZNativeSDK* native, bool audio) {
  PlayerTask task;
  task.window = window;
  task.sdk = native;
  if (audio) task.audioUrl[0] = '1';
  commands_->PostCommand(PlayerModule::kStop, &key, &task);
}

void QzSdkThreads::WaitStopped(const DeviceChannel& key) {
  if (!commands_->WaitStopped(key)) QZSDK_LOG(Error, "[StopNativePlayer] the player of %s did not stop in time", key.serial.c_str());
}

bool QzSdkThreads::IsTalkCapturing() { return talkBack_->Capturing(); }

void QzSdkThreads::StopTalkCapture(uint32_t window) {
  QZSDK_LOG(Info, "[StopRecord] bSend = %d, hWnd = %u", 0, window);
  talkBack_->StopRecord(window, 0);
}

bool QzSdkThreads::Speak(uint32_t window, const uint8_t* data, int32_t length) {
  return module_.Speak(WindowHandle(window), data, length) == 1;
}
