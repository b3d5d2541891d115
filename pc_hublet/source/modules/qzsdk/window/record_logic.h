#pragma once
// Talk-back: the microphone is recorded (8 kHz, mono, 16-bit) through the
// platform's audio capture into the temporary file "temp_record" of the
// user folder; when the user lets go of the talk button the file is encoded
// to AAC (ADTS frames) and handed to the player module, which sends it to
// the device of the play window. A prepared AAC file, the human-alarm
// warning, can be sent the same way.
//
// Threads: capture, encode-and-send and prepared-file each run on a thread
// of their own and report to the driver window (WM_HUB_TALK_EVENT, a
// synchronous send, made with no lock held). Every thread is joined before
// the next of its kind starts and at destruction; a join on the GUI thread
// keeps serving the sends its worker makes meanwhile.
//
// Bounds: a capture is cut at kCaptureLimitBytes of PCM (40 s); the encoded
// talk and the prepared file are sent from buffers of kSendBufferBytes, cut
// at the last whole ADTS frame that fits.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vexor/audio/audio_capture.h"

// Sends talk audio (ADTS AAC) to the device of a play window; the player
// module's Speak.
class ITalkSpeaker {
 public:
  virtual ~ITalkSpeaker() = default;
  // True when the audio was handed to the device's connection.
  virtual bool Speak(uint32_t window, const uint8_t* data, int32_t length) = 0;
};

class CRecordLogic {
 public:
  // Results of encode-and-send (2896) and of a prepared file (2897).
  enum emErr : int32_t {
    em_StopSuc = 10,      // stopped (or cancelled) without sending
    em_OpenFileErr = 11,  // the file did not open
    em_SendSuc = 20,
    em_EncoderErr = 21,   // the encoder did not open
    em_NoAacData = 22,
    em_SendErr = 23,      // the player module refused the audio
  };
  // lParam of 2894.
  enum StartIndication : int32_t {
    kCaptureStarted = 0,
    kNoInputDevice = 1,
    kOpenDeviceFailed = 2,
    kTempFileFailed = 3,
  };
  static constexpr uint32_t kCaptureRate = 8000;
  static constexpr uint32_t kCaptureBlockBytes = 1024;
  static constexpr uint32_t kCaptureLimitBytes = 40 * kCaptureRate * 2;
  static constexpr uint32_t kSendBufferBytes = 204800;

  // `programFolder` holds localresources/humanalarm.aac (the running
  // program's folder when empty).
  explicit CRecordLogic(ITalkSpeaker& speaker, vexaudio::CaptureFactory captureFactory = &vexaudio::CreateAudioCapture,
                        std::string programFolder = "");
  // Ends a capture without sending, cancels a prepared file, joins every
  // thread.
  ~CRecordLogic();
  CRecordLogic(const CRecordLogic&) = delete;
  CRecordLogic& operator=(const CRecordLogic&) = delete;

  // 1 when a capture runs already; else whether the capture of `window`
  // started (0 while the last capture is still being sent).
  int StartRecord(uint32_t window);
  // 1 when nothing is done (another window than the talk window, no
  // capture, a send still running); else whether the send thread started.
  int StopRecord(uint32_t window, int bSend);
  // Sends the prepared alarm clip to `window`; false when one is being sent
  // already or the thread did not start.
  bool SendPreparedFile(uint32_t window);
  // The prepared clip being sent is not sent after all (2897 with 10).
  void CancelPreparedFile();
  // Returns once no talk or prepared clip is being sent (the calling GUI
  // thread keeps serving their reports meanwhile).
  void WaitForSends();

  bool Capturing() const { return captureRunning_.load(); }
  // The window the capture talks to, 0 before the first talk.
  uint32_t TalkWindow() const { return talkWindow_.load(); }
  bool Sending() const { return sendRunning_.load() || fileRunning_.load(); }
  // The user folder's "temp_record".
  static std::string TempRecordPath();

 private:
  void RecordAAC(std::string path);
  void OnCaptured(const uint8_t* data, uint32_t length);
  void WaitForStop();
  void EndCapture(int32_t failure);
  void SendAAC(bool send, uint32_t window, std::string path);
  int32_t EncodeAndSpeak(uint32_t window, const std::string& path);
  void SendAacFile(uint32_t window);
  int32_t ReadAndSpeakFile(uint32_t window, const std::string& path);
  void Report(int event, int32_t value);

  ITalkSpeaker& speaker_;
  const vexaudio::CaptureFactory captureFactory_;
  const std::string programFolder_;
  std::string tempPath_;  // set on the GUI thread by StartRecord

  std::atomic<uint32_t> talkWindow_{0};
  std::atomic<bool> m_bStartRecord{false};  // the capture takes data
  std::atomic<bool> captureRunning_{false};
  std::atomic<bool> sendRunning_{false};
  std::atomic<bool> fileRunning_{false};
  std::atomic<bool> fileCancelled_{false};
  std::thread captureThread_;
  std::thread sendThread_;
  std::thread fileThread_;

  // The record lock: the capture callback's writes, the file's close.
  std::mutex recordLock_;
  std::FILE* tempFile_ = nullptr;
  uint32_t capturedBytes_ = 0;
  bool captureCut_ = false;

  // The stop event, and the end of a capture that a send waits for.
  std::mutex signalLock_;
  std::condition_variable signal_;
  bool stopAsked_ = false;

  std::vector<uint8_t> talkBuffer_;
  std::vector<uint8_t> fileBuffer_;
};
