#pragma once
// A video encoder on a thread of its own, for watermarked recording. The
// recorder's thread queues pictures with addVideoBuffer (copied, so the
// caller's planes are free on return); the wrapper's thread encodes them in
// order and hands every encoded frame to the callback, on the wrapper's
// thread. At 100 queued pictures (a busy machine, the encoder behind) the
// caller waits in addVideoBuffer until the encoder has taken one, so the
// recording keeps every picture it is given and memory stays bounded.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "QZMediaSample.h"
#include "encoder/IVideoEncoder.h"
#include "mediakit/vex_mutex.h"
#include "mediakit/vex_thread.h"

// A picture handed to the wrapper: planar YUV 4:2:0.
struct EncoderPicture {
  const uint8_t* planes[3];
  int32_t lineSizes[3];
  int32_t reserved[2];
  int64_t timestamp;  // ms
};

class IEncoderImageCallback {
 public:
  virtual ~IEncoderImageCallback() = default;
  // One encoded frame: payload, size, the picture's timestamp (low 32
  // bits) and the key-frame flag. The payload is valid during the call.
  virtual void onEncodedImage(QZMediaSample* sample) = 0;
};

class CVideoEncoderWrap final : public VEX_Common_Player::vex_thread {
 public:
  static constexpr size_t kMaxPendingPictures = 100;

  CVideoEncoderWrap();
  ~CVideoEncoderWrap() override;

  void SetCallback(IEncoderImageCallback* callback) { callback_ = callback; }
  // Creates and opens the encoder and starts the thread, once; the
  // settings give the pictures' height, sourceBitRate the bit rate to keep
  // to (0: the encoder's own choice). Answers whether it is open.
  bool InitEncoder(AVCodecContext* settings, int32_t sourceBitRate);
  // The bit rate the encoder keeps to from its next picture on (the
  // encoder's thread applies it).
  void KeepToBitRate(int32_t bitsPerSecond) { bitRate_ = bitsPerSecond; }
  // Queues a copy of the picture, first waiting while kMaxPendingPictures
  // are queued (until the thread takes one, or ends); ignored before
  // InitEncoder succeeded and after FinishQueued.
  void addVideoBuffer(const EncoderPicture* picture);

  // Stops taking pictures; the thread encodes those already queued, hands
  // out what the encoder still holds, and ends. Returns once it has.
  void FinishQueued();

  // Whether pictures are still accepted.
  bool Accepting() const { return opened_ && pictureHeight_.load() > 0; }
  void ut_thread_function() override;

 private:
  struct PictureBuffer;
  using PictureList = std::deque<std::unique_ptr<PictureBuffer>>;

  std::unique_ptr<PictureBuffer> TakeFree();
  std::unique_ptr<PictureBuffer> TakePending();
  void GiveBack(std::unique_ptr<PictureBuffer> buffer);
  void HandOver(const AVPacket* packet);
  void PauseMs(uint32_t ms);
  void WaitForRoom();
  void GiveRoom();

  IEncoderImageCallback* callback_ = nullptr;
  IVideoEncoder* encoder_ = nullptr;
  bool opened_ = false;
  std::atomic<int32_t> pictureHeight_{0};
  std::atomic<int32_t> bitRate_{0};  // asked for; 0: as opened
  VEX_Common_Player::vex_CMutex listLock_;
  PictureList pending_;
  PictureList free_;
  std::atomic<bool> running_{false};
  // Wakes the thread's pauses early when a picture arrives or it must end.
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  // Wakes a caller waiting for room in the pending list.
  std::condition_variable room_;
};
