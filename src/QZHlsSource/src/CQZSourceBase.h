#pragma once
// What the library's sources share: the buffer manager the worker fills and
// the player drains, the callback holder, the copied location, the control
// flags, and the operations that only forward to the manager.
#include <atomic>
#include <cstdint>
#include <memory>

#include "IQZMediaSource.h"
#include "IQZMediaBufferManager.h"
#include "mediakit/vex_thread.h"

namespace VEX_Common_HLS {

// Callback and user value handed over by setOpenParam.
struct SourceCallbackHolder {
  IQZMediaSourceCallback* callback = nullptr;
  void* user = nullptr;
};

// The interface's stop and the thread kit's stop share a name but not a
// return type; this face answers the interface's, so the thread's keeps its
// own meaning (join) in the other base.
class MediaSourceFace : public IQZMediaSource {
 public:
  int32_t stop() final { return stopSource(); }
  virtual int32_t stopSource() = 0;
};

class CQZSourceBase : public MediaSourceFace, public VEX_Common_Player::vex_thread {
 public:
  static constexpr size_t kLocationBytes = 2048;
  // The thread kit's start argument that every source passes.
  static constexpr int kThreadStartArgument = 0x20000;

  CQZSourceBase();
  ~CQZSourceBase() override;

  // Keeps callback and user value and copies the URL; the sources add their
  // own preparation.
  virtual int32_t setOpenParam(const MediaSourceOpenParam* param);

  int32_t pause() override;
  int32_t resume() override;
  int32_t reserved1() override;
  int32_t reserved2(void* argument) override;
  int32_t getSample(int32_t track, QZMediaSample* out) override;
  int32_t getBufferInfo(int32_t* out) override;
  int32_t getTrackTime(int32_t track, int32_t* out) override;
  int32_t getTrackInfo(int32_t track, int32_t* out) override;
  int32_t flushTrack(int32_t track) override;

 protected:
  // Copies `url` (null: empty) into the location, cut to kLocationBytes - 1.
  void KeepLocation(const char* url, size_t limit = kLocationBytes);
  const char* location() const { return location_; }
  // "can't open url\n" (or another text) with kind 2 to the callback, if any.
  void ReportFatal(const char* text);
  // The answer of a track query without a manager (0; the audio source 0x80000004).
  virtual int32_t NoManagerTrackAnswer() const { return 0; }
  // Whether this source answers track queries for `track`.
  virtual bool AnswersTrack(int32_t track) const { return track == QZ_TRACK_AUDIO || track == QZ_TRACK_VIDEO; }
  // Adds a sample to the manager; releases it when there is none.
  void AddSample(int32_t track, QZMediaSample* sample);
  // The sequence number of a track's media header. The first header of a
  // track goes in as number 0, which the buffer manager takes as a track's
  // first sample. A later one (a changed configuration, or the first after a
  // reconnect) takes the next number of the track: as 0 it would sort before
  // the frames already queued and the manager's gap rule would drop it,
  // leaving the player on the old configuration.
  static uint32_t HeaderSequence(uint32_t& trackSequence, bool& zeroTaken);

  IQZMediaBufferManager* manager() const { return manager_.get(); }
  bool running() const { return running_.load(); }
  bool paused() const { return paused_.load(); }
  void setRunning(bool on) { running_.store(on); }

  // Drops the manager with every queued sample (destructors, after stop).
  void ReleaseManager();

 private:
  std::unique_ptr<IQZMediaBufferManager> manager_;
  std::unique_ptr<SourceCallbackHolder> holder_;
  char location_[kLocationBytes] = {};
  std::atomic<bool> running_{false};
  std::atomic<bool> paused_{false};
};

}  // namespace VEX_Common_HLS
