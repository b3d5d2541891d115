#include "CAttachRecord.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "QZMediaSample.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"
#include "playercore/IAudioDecoder.h"

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_tick_count;

namespace {
constexpr size_t kReadyFrames = 10;
constexpr uint32_t kAttachReadyWaitMs = 1000;
constexpr uint32_t kSilenceAfterMs = 400;
constexpr uint32_t kMaxSilentFramesPerVideo = 52;
constexpr uint32_t kMaxPayload = 4096;
constexpr uint32_t kAttachSamplesPerFrame = 1024;
}  // namespace

CAttachRecord::CAttachRecord() : ComposingRecord(SideStem::WithoutExtension, "_tmp1.h264", "_tmp2.aac") {
  StartWorker("CAttachRecord");
}

CAttachRecord::~CAttachRecord() { close(); }

void CAttachRecord::SetParamLocked(int32_t id, const void* value) {
  switch (id) {
    case VMR_PID_VIDEO_DECODER:
      OfferVideoDecoderLocked(value);
      break;
    case VMR_PID_AUDIO2_FORMAT:
      SetFormatLocked(*static_cast<const RecordAudioFormat*>(value));
      break;
    case VMR_PID_AUDIO2_DECODER:
      SetDecoderLocked(value);
      break;
    default:
      break;
  }
}

void CAttachRecord::SetFormatLocked(const RecordAudioFormat& format) {
  if (aac_.opened()) return;
  format_ = format;
  OpenEncoderLocked();
}

void CAttachRecord::OpenEncoderLocked() {
  if (!aac_.Open(format_.sampleRate, format_.channels)) {
    VEX_ERROR("m_pAudioEncoder1 is null\n");
    return;
  }
  silence_ = aac_.SilentFrame();
  if (silence_.empty()) VEX_ERROR("m_nSliceAacLen is 0\n");
}

// The attached player may change its codec between files; the recording
// then decodes with a decoder for the new one, and its AAC track keeps its
// one configuration, since everything is re-encoded.
void CAttachRecord::SetDecoderLocked(const void* value) {
  const auto* source = static_cast<const IAudioDecoder*>(value);
  CodecParametersPtr parameters = ParametersFromContext(source->codecContext);
  if (!parameters || (decoderSource_ && SameAudioConfiguration(*decoderSource_, *parameters))) return;
  delete decoder_;
  decoder_ = nullptr;
  if (CreateAudioDecoderFromContext(&decoder_, source->codecContext) && decoder_ && decoder_->IsOpen()) {
    decoderSource_ = std::move(parameters);
    return;
  }
  delete decoder_;
  decoder_ = nullptr;
  decoderSource_.reset();
}

int32_t CAttachRecord::addSample(int32_t trackType, const QZMediaSample* sample) {
  if (!sample) return RECORD_NULL_SAMPLE;
  vex_AutoMutex guard(&lock_);
  const bool key = (sample->flags & SAMPLE_FLAG_KEY_FRAME) != 0;
  if (trackType == RECORD_TRACK_VIDEO && key) keySeen_ = true;
  if (!keySeen_ || trackType == RECORD_TRACK_AUDIO) return RECORD_BEFORE_KEY_FRAME;
  if (!runningLocked()) return RECORD_REFUSED;
  if (trackType == RECORD_TRACK_VIDEO) return QueueVideoSampleLocked(*sample, key);
  if (trackType == RECORD_TRACK_AUDIO2) return QueueSecondAudioLocked(*sample);
  return RECORD_REFUSED;
}

int32_t CAttachRecord::QueueVideoSampleLocked(const QZMediaSample& sample, bool key) {
  const uint32_t stamp = videoClock_.Advance(sample.timestamp);
  if (!QueueVideoLocked(FrameOf(sample.data, sample.size, stamp, RECORD_TRACK_VIDEO, key ? 1 : 0)))
    return RECORD_REFUSED;
  NoteVideoWithoutAudioLocked();
  return RECORD_QUEUED;
}

// Silence starts once video has kept coming for more than 400 ms of the
// process clock without second audio, and lasts until the next one.
void CAttachRecord::NoteVideoWithoutAudioLocked() {
  if (!silenceMode_) {
    const uint32_t now = vex_tick_count();
    if (!silenceTickSet_) {
      silenceTickSet_ = true;
      silenceStartTick_ = now;
    } else if (now - silenceStartTick_ > kSilenceAfterMs) {
      silenceMode_ = true;
    }
  }
  if (!silenceMode_) return;
  PushSilenceLocked();
  audioClock_.ForgetLast();
}

void CAttachRecord::PushSilenceLocked() {
  if (!aac_.opened()) OpenEncoderLocked();
  if (silence_.empty()) return;
  const uint32_t rate = static_cast<uint32_t>(aac_.sampleRate());
  const uint32_t step = AacFrameMs(aac_.sampleRate());
  const uint32_t base = audioClock_.value();
  uint32_t k = base != 0 ? 1 : 0;
  for (uint32_t made = 0; made < kMaxSilentFramesPerVideo && runningLocked(); ++made, ++k) {
    if (static_cast<int32_t>(videoClock_.value() - audioClock_.value()) < static_cast<int32_t>(step)) break;
    const uint32_t stamp = base + k * kAttachSamplesPerFrame * 1000 / rate;
    if (!QueueAudioLocked(FrameOf(silence_.data(), silence_.size(), stamp, RECORD_TRACK_AUDIO2))) break;
    audioClock_.Set(stamp);
  }
}

int32_t CAttachRecord::QueueSecondAudioLocked(const QZMediaSample& sample) {
  // Frames no decoder of ours can read would put another codec into the
  // AAC track; they are not recorded.
  if (!decoder_ || !aac_.opened() || !sample.data || sample.size > kMaxPayload) return RECORD_REFUSED;
  silenceMode_ = false;
  silenceTickSet_ = false;
  AacFrames frames = aac_.Transcode(*decoder_, sample.data, sample.size);
  if (frames.empty()) return RECORD_QUEUED;
  const uint32_t step = AacFrameMs(aac_.sampleRate());
  uint32_t time = audioClock_.Advance(sample.timestamp, step);
  for (std::vector<uint8_t>& aac : frames) {
    QueueAudioLocked(FrameOf(std::move(aac), time, RECORD_TRACK_AUDIO2));
    time += step;
  }
  nextAacTime_ = time;
  return RECORD_QUEUED;
}

// The wait for the audio ends on time, the wait for the video does not: a
// recording with a watermark gets its first pictures from its encoder,
// which on a loaded machine opens later than the wait; going on without
// them, the file never got its video stream and nothing was written.
bool CAttachRecord::ReadyLocked(bool waitedLong) const {
  if (video_.queuedEver() <= kReadyFrames) return false;
  return waitedLong || audio_.queuedEver() > kReadyFrames;
}

uint32_t CAttachRecord::ReadyWaitMs() const { return kAttachReadyWaitMs; }

bool CAttachRecord::AddStreams() {
  if (!AddVideoStream()) return false;
  AddStreamFromSideFile(false);
  return true;
}

// Once silence has taken over, the encoder's last frames would land behind
// it, out of place; they are left out then.
void CAttachRecord::FinishInputLocked() {
  if (silenceMode_) return;
  const uint32_t step = AacFrameMs(aac_.sampleRate());
  for (std::vector<uint8_t>& aac : aac_.Drain()) {
    QueueAudioLocked(FrameOf(std::move(aac), nextAacTime_, RECORD_TRACK_AUDIO2));
    nextAacTime_ += step;
  }
}

void CAttachRecord::ReleaseCoders() {
  aac_.Close();
  delete decoder_;
  decoder_ = nullptr;
}
