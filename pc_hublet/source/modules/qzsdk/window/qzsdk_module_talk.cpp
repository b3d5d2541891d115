// Talk-back from the microphone to a live window's camera, the prepared
// announcement sent to its speaker, and the talk-back reports passed on to
// the client. Capture, encoding and sending run on the talk-back threads;
// they send through Speak.
#include <apigate/result_ids.h>

#include <optional>

#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "modules/qzsdk/qzsdk_module_peers.h"

namespace {

LPARAM TalkValueOf(void* data) { return static_cast<LPARAM>(reinterpret_cast<intptr_t>(data)); }

}  // namespace

void CQzSdk::RegisterCaptureEvents() {
  RegisterEvent(EV_TALK_START_IND, &CQzSdk::OnStartRecordInd);
  RegisterEvent(EV_TALK_ENCODE_RESULT, &CQzSdk::OnTalkEncodeResult);
  RegisterEvent(EV_TALK_SEND_RESULT, &CQzSdk::OnTalkSendResult);
  RegisterEvent(SDKMSG_PLAYER_CONTROL, &CQzSdk::OnPlayerControlRsp);
  RegisterEvent(SDKMSG_GET_USER_DEVICE_AUTH_REQUEST, &CQzSdk::OnUserDeviceAuthRsp);
}

int CQzSdk::StartRecord(HWND window) {
  CRecordLogic& talk = threads_->TalkBack();
  QZSDK_LOG(Info, "[StartRecord] hWnd=%u", WindowKey(window));
  QZSDK_LOG(Info, "[StartRecord] hWnd = %u, m_hStartRecord = %d", WindowKey(window), talk.Capturing() ? 1 : 0);
  if (!talk.Capturing()) talk.StartRecord(WindowKey(window));
  return 0;
}

int CQzSdk::StopRecord(bool bSend) {
  QZSDK_LOG(Info, "[StopRecord] bSend=%d", bSend ? 1 : 0);
  threads_->TalkBack().StopRecord(0, bSend ? 1 : 0);
  return 0;
}

// The record's own upload rate keys the stream the camera listens on.
int CQzSdk::Speak(HWND window, const void* data, int length) {
  IQZNativeSDK* native = native_;
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!native || !record || record->emState != em_RVC || !data || length <= 0) return -1;
  DeviceChannel key = NativeKeyOf(*record);
  key.upload_rate = static_cast<uint16_t>(record->nRate);
  return native->speak(&key, data, length) ? 1 : 0;
}

int CQzSdk::StartSpeakFile(HWND window) {
  QZSDK_LOG(Info, "[StartSpeakFile] hWnd=%u", WindowKey(window));
  if (threads_->TalkBack().SendPreparedFile(WindowKey(window))) speakFileWindow_ = WindowKey(window);
  return 0;
}

int CQzSdk::StopSpeakFile() {
  QZSDK_LOG(Info, "[StopSpeakFile] stop");
  if (speakFileWindow_ == 0) return 0;
  threads_->TalkBack().CancelPreparedFile();
  speakFileWindow_ = 0;
  return 0;
}

int CQzSdk::OnStartRecordInd(void* data, void*) {
  QZSDK_LOG(Info, "[OnStartRecordInd] emErr = %d", static_cast<int>(TalkValueOf(data)));
  Tell(WM_HUB_TALK_START_IND, static_cast<WPARAM>(TalkValueOf(data)), threads_->TalkBack().TalkWindow());
  return 0;
}

int CQzSdk::OnTalkEncodeResult(void* data, void*) {
  Tell(WM_HUB_TALK_ENCODE_RESULT, static_cast<WPARAM>(TalkValueOf(data)), threads_->TalkBack().TalkWindow());
  return 0;
}

// The announcement's end: its window is told and the announcement is over.
int CQzSdk::OnTalkSendResult(void* data, void*) {
  const uint32_t window = speakFileWindow_;
  speakFileWindow_ = 0;
  Tell(WM_HUB_TALK_SEND_RESULT, static_cast<WPARAM>(TalkValueOf(data)), window);
  return 0;
}
