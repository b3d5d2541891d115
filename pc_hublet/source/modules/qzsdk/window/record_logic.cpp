/*
 * Records the microphone into a temporary file, encodes it to AAC and hands it to the speaker; a
 * prepared clip goes the same last step from its own thread and buffer. StartRecord runs the
 * capture thread, and StopRecord wakes it and starts the send thread, which waits for the capture
 * to end before it reads or drops the file. Workers report to the driver window with a blocking
 * message and clear their running flag after the last report. signalLock_ covers the stop request
 * and the capture's end, recordLock_ the open file and its byte count.
 */
#include "record_logic.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include <corekit/log_file.h>
#include <vexor/base/folders.h>
#include <vexor/win32/win_user.h>

#include "encoder/IAudioEncoder.h"
#include "hub/folders.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/wm_hub_ids.h"

namespace {

constexpr int kTalkLogChannel = 0;
constexpr uint32_t kTalkFileReadBytes = 1024;
constexpr uint32_t kAdtsHeaderLength = 7;
constexpr char kTempRecordName[] = "temp_record";
constexpr char kAlarmClipPath[] = "localresources/humanalarm.aac";

#define TALK_LOG(...) LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kTalkLogChannel, __VA_ARGS__)

// Waits for a talk thread to end; meanwhile the calling thread (the GUI
// thread at a stop or at teardown) runs the reports its worker sends it.
void JoinTalkThread(std::thread& thread, const std::atomic<bool>& running) {
  if (!thread.joinable()) return;
  while (running.load()) {
    MSG msg;
    // Peeking lets Windows deliver messages sent by other threads while posted ones stay queued.
    // With a plain join the worker would wait in SendMessageW for this thread, and this thread for
    // the worker.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thread.join();
}

// The bytes of the whole ADTS frames at the start of `data`.
uint32_t WholeAdtsFrameBytes(const uint8_t* data, uint32_t length) {
  uint32_t at = 0;
  while (at + kAdtsHeaderLength <= length) {
    const uint8_t* header = data + at;
    // A frame starts with twelve set bits; anything else ends the walk.
    if (header[0] != 0xFF || (header[1] & 0xF0) != 0xF0) break;
    // The frame length, header included, is 13 bits spread over three bytes. With low bits 0 in
    // byte 3, then 0x2E and 0xA0, it is 46 * 8 + 5 = 373.
    const uint32_t frame = (header[3] & 0x03u) << 11 | static_cast<uint32_t>(header[4]) << 3 | header[5] >> 5;
    // A length below the header's would stall or misplace the walk, and one past the end is a
    // partial frame. In 1000 bytes of 400-byte frames the third does not fit, so the result is
    // 800.
    if (frame < kAdtsHeaderLength || frame > length - at) break;
    at += frame;
  }
  return at;
}

}  // namespace

CRecordLogic::CRecordLogic(ITalkSpeaker& speaker, vexaudio::CaptureFactory captureFactory, std::string programFolder)
    : speaker_(speaker),
      captureFactory_(std::move(captureFactory)),
      programFolder_(programFolder.empty() ? GetExeFolderW() : std::move(programFolder)),
      talkBuffer_(kSendBufferBytes),
      fileBuffer_(kSendBufferBytes) {}

// The capture is joined before the send thread, because SendAAC waits for the capture to end. All
// stop flags are set before the first join.
CRecordLogic::~CRecordLogic() {
  fileCancelled_ = true;
  m_bStartRecord = false;
  {
    std::lock_guard<std::mutex> guard(signalLock_);
    stopAsked_ = true;
  }
  signal_.notify_all();
  JoinTalkThread(captureThread_, captureRunning_);
  JoinTalkThread(sendThread_, sendRunning_);
  JoinTalkThread(fileThread_, fileRunning_);
  // A capture that teardown ended was never sent: what it recorded goes.
  if (!tempPath_.empty()) std::remove(tempPath_.c_str());
}

std::string CRecordLogic::TempRecordPath() { return GetUserFolder() + kTempRecordName; }

// Returns 1 when a capture is running or has been started, and 0 while the last one is being sent
// or when no thread can be created.
int CRecordLogic::StartRecord(uint32_t window) {
  TALK_LOG("[StartRecord] hWnd = %u, m_hStartRecord = %d", window, captureRunning_.load() ? 1 : 0);
  if (captureRunning_) return 1;
  if (sendRunning_) {
    // The last capture is still being read from the temporary file.
    TALK_LOG("[StartRecord] the last talk is still being sent");
    return 0;
  }
  // A finished thread stays joinable until joined, and assigning a new thread over a joinable one
  // ends the program.
  JoinTalkThread(captureThread_, captureRunning_);
  JoinTalkThread(sendThread_, sendRunning_);
  talkWindow_ = window;
  const std::string folder = GetUserFolder();
  vexbase::EnsureFolder(folder);
  tempPath_ = folder + kTempRecordName;
  std::remove(tempPath_.c_str());
  {
    std::lock_guard<std::mutex> guard(signalLock_);
    // A stop request left by a capture that failed before waiting would otherwise end this one at
    // once.
    stopAsked_ = false;
  }
  // Both flags are set before the thread exists, so a stop right after the start finds a running
  // capture and the worker's own clearing is not overwritten.
  m_bStartRecord = true;
  captureRunning_ = true;
  try {
    captureThread_ = std::thread(&CRecordLogic::RecordAAC, this, tempPath_);
  } catch (const std::system_error&) {
    m_bStartRecord = false;
    captureRunning_ = false;
    return 0;
  }
  return 1;
}

// Window 0 stands for whichever window is talking. With another window, no capture or a send under
// way there is nothing to do, and the answer is still 1.
int CRecordLogic::StopRecord(uint32_t window, int bSend) {
  const uint32_t talkWindow = talkWindow_.load();
  if ((window != 0 && window != talkWindow) || !captureRunning_ || sendRunning_) return 1;
  TALK_LOG("[StopRecord] bSend = %d, m_hStopRecord = %d, hWnd = %u, m_hTerWnd = %u, m_bStartRecord = %d", bSend,
           sendRunning_.load() ? 1 : 0, window, talkWindow, m_bStartRecord.load() ? 1 : 0);
  m_bStartRecord = false;
  {
    std::lock_guard<std::mutex> guard(signalLock_);
    stopAsked_ = true;
  }
  // This only wakes the capture and does not wait for it; the send thread does the waiting, so the
  // caller is not held up by the device closing.
  signal_.notify_all();
  JoinTalkThread(sendThread_, sendRunning_);
  sendRunning_ = true;
  try {
    sendThread_ = std::thread(&CRecordLogic::SendAAC, this, bSend != 0, talkWindow, tempPath_);
  } catch (const std::system_error&) {
    sendRunning_ = false;
    return 0;
  }
  return 1;
}

// Returns false while an earlier clip is still running. The cancel flag is cleared only after the
// earlier thread is joined, so that thread cannot miss its cancel.
bool CRecordLogic::SendPreparedFile(uint32_t window) {
  if (fileRunning_) return false;
  JoinTalkThread(fileThread_, fileRunning_);
  fileCancelled_ = false;
  fileRunning_ = true;
  try {
    fileThread_ = std::thread(&CRecordLogic::SendAacFile, this, window);
  } catch (const std::system_error&) {
    fileRunning_ = false;
    return false;
  }
  return true;
}

// The flag is read once, after the clip is loaded and before it is spoken; a clip already handed
// to the speaker is not interrupted.
void CRecordLogic::CancelPreparedFile() { fileCancelled_ = true; }

void CRecordLogic::WaitForSends() {
  JoinTalkThread(sendThread_, sendRunning_);
  JoinTalkThread(fileThread_, fileRunning_);
}

// Body of the capture thread. Each way out goes through EndCapture, because SendAAC would
// otherwise wait forever for captureRunning_ to fall.
void CRecordLogic::RecordAAC(std::string path) {
  std::unique_ptr<vexaudio::AudioCapture> capture = captureFactory_ ? captureFactory_() : nullptr;
  const uint32_t devices = capture ? capture->DeviceCount() : 0;
  TALK_LOG("[RecordAAC] nWaveInDevNum = %u", devices);
  if (devices == 0) return EndCapture(kNoInputDevice);
  const vexaudio::AudioFormat format{kCaptureRate, 1, 16};
  const bool opened =
      capture->Open(format, kCaptureBlockBytes, [this](const uint8_t* data, uint32_t length) { OnCaptured(data, length); });
  TALK_LOG("[RecordAAC] waveInOpen = %d", opened ? 0 : 1);
  if (!opened) return EndCapture(kOpenDeviceFailed);
  TALK_LOG("[RecordAAC] waveInGetID = 0");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    TALK_LOG("[RecordAAC] open[%s] failed", path.c_str());
    capture->Close();
    return EndCapture(kTempFileFailed);
  }
  {
    // Blocks delivered before this point find no open file and are dropped by OnCaptured.
    std::lock_guard<std::mutex> guard(recordLock_);
    tempFile_ = file;
    capturedBytes_ = 0;
    captureCut_ = false;
  }
  TALK_LOG("[RecordAAC] record start!");
  // A device that opens but does not start skips the wait, takes the same closing steps and is
  // reported as a failed opening.
  const bool started = capture->Start();
  if (started) {
    Report(EV_TALK_START_IND, kCaptureStarted);
    WaitForStop();
  }
  m_bStartRecord = false;
  // Closed before the record lock is taken: the device's last delivery may
  // be waiting for that lock, and no delivery comes after the close.
  capture->Close();
  TALK_LOG("[RecordAAC] waveInStop");
  TALK_LOG("[RecordAAC] waveInReset");
  TALK_LOG("[RecordAAC] waveInClose");
  {
    std::lock_guard<std::mutex> guard(recordLock_);
    std::fclose(tempFile_);
    tempFile_ = nullptr;
  }
  TALK_LOG("s_fpTemp = NULL");
  EndCapture(started ? -1 : kOpenDeviceFailed);
}

// Called by the capture device with each block of samples. The flag is tested before the lock, so
// blocks arriving after a stop are dropped without waiting.
void CRecordLogic::OnCaptured(const uint8_t* data, uint32_t length) {
  if (!m_bStartRecord) return;
  std::lock_guard<std::mutex> guard(recordLock_);
  if (!tempFile_) return;
  // The subtraction cannot wrap, since the count never passes the limit. With 1000 bytes left, a
  // 4096-byte block adds 1000 and later blocks add nothing, though the capture runs on until it is
  // stopped.
  const uint32_t taken = std::min(length, kCaptureLimitBytes - capturedBytes_);
  if (taken < length && !captureCut_) {
    captureCut_ = true;
    TALK_LOG("[WaveInProc] the talk is cut at %u bytes", kCaptureLimitBytes);
  }
  if (taken > 0) capturedBytes_ += static_cast<uint32_t>(std::fwrite(data, 1, taken, tempFile_));
}

void CRecordLogic::WaitForStop() {
  std::unique_lock<std::mutex> lock(signalLock_);
  // The condition is checked before sleeping, so a stop asked for before this call is not lost.
  signal_.wait(lock, [this] { return stopAsked_; });
  stopAsked_ = false;
}

// A failed start (an indication code) is reported before the capture ends;
// a capture that ran reports nothing more here.
void CRecordLogic::EndCapture(int32_t failure) {
  m_bStartRecord = false;
  if (failure >= 0) Report(EV_TALK_START_IND, failure);
  {
    // Cleared under the lock that SendAAC waits with; otherwise the change could fall between its
    // check and its sleep, and the wake-up would be missed.
    std::lock_guard<std::mutex> guard(signalLock_);
    captureRunning_ = false;
  }
  signal_.notify_all();
}

void CRecordLogic::SendAAC(bool send, uint32_t window, std::string path) {
  TALK_LOG("[SendAAC]");
  {
    // The file is closed before captureRunning_ falls, so after this wait it is complete and can
    // be read or removed.
    std::unique_lock<std::mutex> lock(signalLock_);
    signal_.wait(lock, [this] { return !captureRunning_; });
  }
  TALK_LOG("[SendAAC] s_fpTemp == NULL");
  TALK_LOG("[SendAAC] %s", path.c_str());
  int32_t code = em_StopSuc;
  if (send) {
    TALK_LOG("bSend = true");
    code = EncodeAndSpeak(window, path);
  } else {
    TALK_LOG("bSend = false");
    TALK_LOG("[SendAAC] em_StopSuc ");
  }
  TALK_LOG("[SendAAC] send finished! emErr = %d", code);
  // Removed while sendRunning_ is still set. StartRecord uses the same path and refuses until
  // then, so this cannot delete a new capture's file.
  std::remove(path.c_str());
  Report(EV_TALK_ENCODE_RESULT, code);
  sendRunning_ = false;
}

// Encodes the whole recording into talkBuffer_ first and speaks it in one call, so the camera gets
// nothing when opening the file or creating the encoder fails.
int32_t CRecordLogic::EncodeAndSpeak(uint32_t window, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    TALK_LOG("[SendAAC] open[%s] failed", path.c_str());
    return em_OpenFileErr;
  }
  IAudioEncoder* encoder = nullptr;
  if (!CreateAACEncoder(&encoder, static_cast<int32_t>(kCaptureRate), 0, 1, 0)) {
    TALK_LOG("[SendAAC] hEncoder = NULL");
    std::fclose(file);
    return em_EncoderErr;
  }
  // The capture is 16-bit mono, two bytes a sample: an encoder that takes 1024 samples gets blocks
  // of 2048 bytes.
  std::vector<uint8_t> block(encoder->InputSamples() * 2);
  std::vector<uint8_t> encoded(encoder->MaxOutputBytes() * 3);
  uint32_t used = 0;
  bool full = false;
  // Whole encoder outputs only, so the buffer ends with a whole frame.
  const auto append = [&](int32_t bytes) {
    if (bytes <= 0) return;
    // Compared with the room left, not by adding to used, so the sum cannot overflow. An output
    // that does not fit is dropped whole and ends the encoding.
    if (static_cast<uint32_t>(bytes) > kSendBufferBytes - used) {
      full = true;
      return;
    }
    std::memcpy(talkBuffer_.data() + used, encoded.data(), static_cast<size_t>(bytes));
    used += static_cast<uint32_t>(bytes);
  };
  int32_t frames = 0;
  int32_t bytes = 0;
  size_t read = 0;
  bool encoding = true;
  while (encoding && !full && (read = std::fread(block.data(), 1, block.size(), file)) > 0) {
    encoding = encoder->Process(block.data(), static_cast<uint32_t>(read), encoded.data(), &frames, &bytes);
    if (encoding) append(bytes);
  }
  // A last call without input collects what the encoder still holds back. It is skipped after an
  // encoder error or when the buffer is full.
  if (encoding && !full && encoder->Process(nullptr, 0, encoded.data(), &frames, &bytes)) append(bytes);
  if (full) TALK_LOG("[SendAAC] the talk is cut at %u bytes of AAC", used);
  DestroyEncoder(&encoder);
  std::fclose(file);
  if (used == 0) return em_NoAacData;
  return speaker_.Speak(window, talkBuffer_.data(), static_cast<int32_t>(used)) ? em_SendSuc : em_SendErr;
}

// Body of the clip's thread. fileRunning_ falls only after the report, so a new clip is refused
// while this one's end is being handled.
void CRecordLogic::SendAacFile(uint32_t window) {
  TALK_LOG("[SendAacFile]");
  const std::string path = programFolder_ + kAlarmClipPath;
  TALK_LOG("bSend = true");
  const int32_t code = ReadAndSpeakFile(window, path);
  TALK_LOG("[SendAacFile] send finished! emErr = %d", code);
  Report(EV_TALK_SEND_RESULT, code);
  fileRunning_ = false;
}

int32_t CRecordLogic::ReadAndSpeakFile(uint32_t window, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    TALK_LOG("[SendAacFile] open[%s] failed", path.c_str());
    return em_OpenFileErr;
  }
  uint32_t used = 0;
  size_t read = 0;
  while (used < kSendBufferBytes &&
         (read = std::fread(fileBuffer_.data() + used, 1, std::min(kTalkFileReadBytes, kSendBufferBytes - used), file)) >
             0) {
    used += static_cast<uint32_t>(read);
  }
  uint8_t beyond = 0;
  // One more byte tells a clip that exactly fills the buffer, which is sent whole, from a longer
  // one, which is cut back to its last whole frame.
  const bool longer = used == kSendBufferBytes && std::fread(&beyond, 1, 1, file) == 1;
  std::fclose(file);
  if (longer) {
    used = WholeAdtsFrameBytes(fileBuffer_.data(), used);
    TALK_LOG("[SendAacFile] the clip is cut at %u bytes", used);
  }
  // Checked before the empty case, so a cancelled clip reports a stop even when nothing was read.
  if (fileCancelled_) return em_StopSuc;
  if (used == 0) return em_NoAacData;
  return speaker_.Speak(window, fileBuffer_.data(), static_cast<int32_t>(used)) ? em_SendSuc : em_SendErr;
}

void CRecordLogic::Report(int event, int32_t value) {
  HWND driver = CMsgDriverWnd::ExistingWindow();
  // SendMessageW returns only once the window's thread has handled the report, which keeps reports
  // in order and is why joins must let messages through. Without a driver window the report is
  // dropped.
  if (driver) SendMessageW(driver, WM_HUB_TALK_EVENT, static_cast<WPARAM>(event), static_cast<LPARAM>(value));
}

#undef TALK_LOG
