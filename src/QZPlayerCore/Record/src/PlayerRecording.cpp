#include "record/PlayerRecording.h"

#include <vector>

#include "QZMediaSample.h"
#include "playercore/IAudioDecoder.h"
#include "playercore/IVideoDecoder.h"

using VEX_Common_Player::vex_AutoMutex;

namespace {

constexpr int32_t kMediaKindsVideoOnly = 1;
constexpr int32_t kMediaKindsWithAudio = 2;
constexpr int32_t kDescribedByStream = 1;

// The cached frames of a track, or the live sample when the track was
// already handed to this recording. Audio waits until the video was
// handed over: the recorders take audio only after their first key frame,
// and until then the audio stays in the cache, which hands it over with
// the rest of its group.
void FeedTrack(CMediaCache* cache, CRecord* recorder, int32_t track, const QZMediaSample& sample,
               const std::atomic<bool>* playing) {
  if (track != RECORD_TRACK_VIDEO && !cache->taken(RECORD_TRACK_VIDEO)) return;
  std::vector<CachedFrame> cached;
  if (cache->take(track, &cached) != 0) {
    recorder->addSample(track, &sample);
    return;
  }
  if (track == RECORD_TRACK_VIDEO) {
    int32_t kinds = cache->isEmpty(RECORD_TRACK_AUDIO) ? kMediaKindsVideoOnly : kMediaKindsWithAudio;
    recorder->setParam(VMR_PID_MEDIA_KINDS, &kinds);
  }
  for (CachedFrame& frame : cached) {
    if (playing && !playing->load()) break;
    QZMediaSample copy{};
    copy.timestamp = frame.timestamp;
    copy.flags = frame.key ? SAMPLE_FLAG_KEY_FRAME : 0;
    copy.size = static_cast<uint32_t>(frame.payload.size());
    copy.data = frame.payload.data();
    recorder->addSample(track, &copy);
  }
}

}  // namespace

PlayerRecording::PlayerRecording(CMediaCache* cache) : cache_(cache) {}

PlayerRecording::~PlayerRecording() { Stop(); }

void PlayerRecording::Start(const char* path, const RecordingChoice& choice) {
  if (!path) return;
  if (cache_) cache_->resetTaken();
  vex_AutoMutex guard(&lock_);
  if (!recorder_) {
    CRecord* made = nullptr;
    if (choice.attached) {
      CreateAttachRecord(&made);
      attached_ = choice.attached;
      attached_->SetMasterRecorder(made);
    } else if (choice.audioFromStream) {
      CreateRtmpRecord(&made);
    } else {
      CreateMediaRecord(&made);
    }
    recorder_ = made;
    watermark_ = choice.watermark && made;
    if (watermark_) {
      CRecord* decorator = nullptr;
      CreateWatermarkRecord(&decorator);
      decorator->setParam(VMR_PID_TARGET, made);
      if (choice.videoDecoder) decorator->setParam(VMR_PID_VIDEO_DECODER, choice.videoDecoder);
      recorder_ = decorator;
    }
  }
  recorder_->setParam(VMR_PID_FILE, const_cast<char*>(path));
  recording_ = true;
}

void PlayerRecording::Stop() {
  CRecord* recorder = nullptr;
  IAttachedRecordTarget* attached = nullptr;
  {
    vex_AutoMutex guard(&lock_);
    recording_ = false;
    recorder = recorder_;
    attached = attached_;
    recorder_ = nullptr;
    attached_ = nullptr;
  }
  if (attached) attached->SetMasterRecorder(nullptr);
  if (!recorder) return;
  recorder->close();
  DestroyRecord(&recorder);
}

bool PlayerRecording::recording() {
  vex_AutoMutex guard(&lock_);
  return recording_;
}

bool PlayerRecording::takesPictures() {
  vex_AutoMutex guard(&lock_);
  return recording_ && watermark_;
}

void PlayerRecording::FeedVideo(const QZMediaSample& sample, IVideoDecoder* decoder, const RecordPicture* picture,
                                bool replaying, const std::atomic<bool>& playing) {
  if (cache_) cache_->addSample(RECORD_TRACK_VIDEO, &sample);
  vex_AutoMutex guard(&lock_);
  if (!recording_ || replaying || !recorder_ || !cache_) return;
  const bool takesPicture = watermark_ && picture;
  // A recorder takes a decoder as the stream's own description only when
  // the stream described itself; the watermark recorder opens its encoder
  // from the decoder of the picture it is handed, whichever kind, and the
  // player may have had none yet (or another one) when the recording began.
  if (decoder && (decoder->readyFlag == kDescribedByStream || takesPicture))
    recorder_->setParam(VMR_PID_VIDEO_DECODER, decoder);
  FeedTrack(cache_, recorder_, RECORD_TRACK_VIDEO, sample, &playing);
  if (takesPicture) recorder_->setParam(VMR_PID_PICTURE, const_cast<RecordPicture*>(picture));
}

void PlayerRecording::FeedAudio(const QZMediaSample& sample, IAudioDecoder* decoder, const RecordAudioFormat& format,
                                int32_t codec) {
  if (cache_) cache_->addSample(RECORD_TRACK_AUDIO, &sample);
  vex_AutoMutex guard(&lock_);
  if (!recording_ || !recorder_ || !cache_) return;
  if (decoder && decoder->readyFlag == kDescribedByStream) {
    recorder_->setParam(VMR_PID_AUDIO_DECODER, decoder);
  } else {
    RecordAudioFormat value = format;
    recorder_->setParam(VMR_PID_AUDIO_FORMAT, &value);
    recorder_->setParam(VMR_PID_AUDIO_CODEC, &codec);
  }
  FeedTrack(cache_, recorder_, RECORD_TRACK_AUDIO, sample, nullptr);
}

void FeedSecondAudio(CMediaCache* masterCache, CRecord* recorder, const QZMediaSample& sample,
                     IAudioDecoder* decoder, const RecordAudioFormat& format) {
  if (!masterCache) return;
  masterCache->addSample(RECORD_TRACK_AUDIO2, &sample);
  if (!recorder || !decoder) return;
  RecordAudioFormat value = format;
  recorder->setParam(VMR_PID_AUDIO2_FORMAT, &value);
  recorder->setParam(VMR_PID_AUDIO2_DECODER, decoder);
  FeedTrack(masterCache, recorder, RECORD_TRACK_AUDIO2, sample, nullptr);
}
