#pragma once
// The player's side of recording: the choice of the recorder, the start
// and stop of a recording, and the feeding of the recorder with the frames
// the player plays and the descriptions of its decoders, the pre-record
// cache first. One per player; its lock is the player's recording lock.
//
//   Start   the first start of a recording creates the recorder: with an
//           attached audio-only player, an attach recorder (handed to that
//           player); else, when the audio decoder was built from the
//           stream's own description, the recorder for such streams; else
//           the device-stream recorder. With a watermark overlay the
//           watermark decorator goes before it. Every start passes the path.
//   Stop    no frame reaches the recorder after it; the attached player
//           lets go of its recorder, then the recorder is closed and
//           destroyed, which finishes the file.
#include <atomic>
#include <cstdint>

#include "mediakit/vex_mutex.h"
#include "record/CMediaCache.h"
#include "record/CRecord.h"

class IAudioDecoder;
class IVideoDecoder;

// The attached audio-only player as the recording sees it.
class IAttachedRecordTarget {
 public:
  virtual ~IAttachedRecordTarget() = default;
  // The recorder it is to feed with its audio (track 4), or null: from then
  // on it hands it nothing.
  virtual void SetMasterRecorder(CRecord* recorder) = 0;
};

struct RecordingChoice {
  IAttachedRecordTarget* attached = nullptr;  // the linked audio-only player, if any
  bool audioFromStream = false;               // the audio decoder's kind word is 1
  bool watermark = false;                     // a watermark overlay is set
  IVideoDecoder* videoDecoder = nullptr;      // may be null
};

class PlayerRecording {
 public:
  explicit PlayerRecording(CMediaCache* cache);
  ~PlayerRecording();
  PlayerRecording(const PlayerRecording&) = delete;
  PlayerRecording& operator=(const PlayerRecording&) = delete;

  void Start(const char* path, const RecordingChoice& choice);
  void Stop();
  bool recording();
  // A recording is on that is encoded from the pictures (a watermark is
  // burnt into them), so a frame it is to keep has to be decoded.
  bool takesPictures();

  // A decoded and paced video frame, just before it is rendered. The
  // picture is the one shown (after the overlay); playing is read while
  // the cached group is handed over, which ends early when it clears.
  void FeedVideo(const QZMediaSample& sample, IVideoDecoder* decoder, const RecordPicture* picture, bool replaying,
                 const std::atomic<bool>& playing);
  // An audio frame taken from the source, before it is decoded.
  void FeedAudio(const QZMediaSample& sample, IAudioDecoder* decoder, const RecordAudioFormat& format,
                 int32_t codec);

 private:
  CMediaCache* cache_;
  VEX_Common_Player::vex_CMutex lock_;
  bool recording_ = false;
  bool watermark_ = false;
  CRecord* recorder_ = nullptr;
  IAttachedRecordTarget* attached_ = nullptr;
};

// The attached audio-only player's feeding of its audio into its master's
// cache and recorder. The caller holds its own lock around `recorder`,
// which the master clears at stop.
void FeedSecondAudio(CMediaCache* masterCache, CRecord* recorder, const QZMediaSample& sample,
                     IAudioDecoder* decoder, const RecordAudioFormat& format);
