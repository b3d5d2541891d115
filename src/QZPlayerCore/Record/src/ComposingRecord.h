#pragma once
// The part that the recorders composing an MP4 file themselves share: two
// bounded frame queues (video and one audio track) under one lock, the
// running flag, a worker that waits for enough frames, lets the recorder
// describe its streams, writes the header and then the frames interleaved
// by their time, and a close that writes every frame still queued before
// the trailer, removes the side files, and removes the target when no
// video frame reached it.
//
// Queued frames carry their time on the file's time line already (the
// recorders rebuild the source's timestamps as they queue), so the writer
// compares and stamps them as they are.
//
// A recorder derived from this calls StartWorker at the end of its
// constructor and close() at the start of its destructor (the worker calls
// its hooks).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "CodecParameters.h"
#include "FrameQueue.h"
#include "Mp4Output.h"
#include "mediakit/vex_mutex.h"
#include "mediakit/vex_thread.h"
#include "record/CRecord.h"

class ComposingRecord : public CRecord, public VEX_Common_Player::vex_thread {
 public:
  static constexpr size_t kMaxQueuedVideoFrames = 1500;
  static constexpr size_t kMaxQueuedAudioFrames = 3000;
  static constexpr size_t kMaxQueuedBytes = 64u << 20;
  // A track waits for the other one to catch up at most this many frames.
  static constexpr size_t kMaxLeadFrames = 100;

  ~ComposingRecord() override;
  int32_t close() final;
  // VMR_PID_FILE and VMR_PID_MEDIA_KINDS (the first non-zero value) here,
  // every other id through SetParamLocked.
  int32_t setParam(int32_t id, void* value) final;

 protected:
  // Where the side files are named from: the target without its extension,
  // or the whole target.
  enum class SideStem { WithoutExtension, WholePath };

  ComposingRecord(SideStem stem, const char* videoSuffix, const char* audioSuffix);
  void StartWorker(const char* name);

  // Under the lock: whether the worker may go on; waitedLong once it has
  // waited ReadyWaitMs() of the process clock.
  virtual bool ReadyLocked(bool waitedLong) const = 0;
  virtual uint32_t ReadyWaitMs() const = 0;
  // On the worker, without the lock: adds the output streams; false (no
  // video stream) ends the worker.
  virtual bool AddStreams() = 0;
  // Under the lock: an id other than the file and the media kinds.
  virtual void SetParamLocked(int32_t id, const void* value) = 0;
  // Under the lock at close, before the queues stop taking frames: what a
  // recorder still holds (an encoder's last frames) goes into them.
  virtual void FinishInputLocked() {}
  // At close, once the worker has ended.
  virtual void ReleaseCoders() {}

  // VMR_PID_VIDEO_DECODER: keeps a copy of the decoder's description; one
  // taken before the decoder had seen a picture (no size yet) is replaced.
  void OfferVideoDecoderLocked(const void* decoder);
  // The video stream from the decoder's description, else from the side file.
  bool AddVideoStream();
  bool AddStreamFromSideFile(bool video);
  bool AddStreamFromParameters(bool video, const AVCodecParameters& parameters);
  // Appends to a queue and wakes the worker; false when refused. Audio
  // times that would not increase move on by 1 ms.
  bool QueueVideoLocked(RecordFrame&& frame);
  bool QueueAudioLocked(RecordFrame&& frame);
  // A change the file cannot hold (another audio configuration): the file
  // ends here, frames queued so far are written, nothing more is taken.
  void EndFileLocked(const char* why);
  bool runningLocked() const { return running_; }
  int32_t mediaKindsLocked() const { return mediaKinds_; }

  VEX_Common_Player::vex_CMutex lock_;
  FrameQueue video_;
  FrameQueue audio_;

 private:
  void ut_thread_function() final;
  void WaitUntilReady();
  void WriteFrames();
  // The next frame to write and its stream, under the lock; false when
  // nothing is due (*finished when nothing will be).
  bool TakeNext(RecordFrame* frame, int* stream, bool* finished);
  void WaitForWork(uint32_t ms);
  void Wake();
  void RemoveFiles();
  // VMR_PID_FILE: keeps the first valid path (ending in .mp4 or .MP4) and
  // allocates the muxer. The path is used exactly as given.
  void SetTargetLocked(const void* value);

  SideStem stem_;
  const char* videoSuffix_;
  const char* audioSuffix_;
  CodecParametersPtr videoParameters_;
  std::string target_;
  std::string videoSide_;
  std::string audioSide_;
  bool videoSideWritten_ = false;
  bool audioSideWritten_ = false;
  Mp4Output output_;
  int videoStream_ = -1;
  int audioStream_ = -1;
  size_t videoWritten_ = 0;
  size_t audioWritten_ = 0;
  bool running_ = true;
  int32_t mediaKinds_ = 0;
  bool haveAudioTime_ = false;
  uint32_t lastAudioTime_ = 0;
  bool closed_ = false;
  int32_t closeResult_ = 1;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};
