/*
 * Prepares the device's frames on the caller's thread and queues them for the worker of the base
 * class. The audio format has to come before the codec, as the G.711 decoder is built from it, and
 * both stay at their first value: a change ends the file. Nothing is queued before the first key
 * frame, whose timestamp the start of the audio is aligned with. AAC goes straight to the queue,
 * while G.711 passes through aac_ first.
 */
#include "CMediaRecord.h"

#include "QZMediaSample.h"
#include "mediakit/vex_log.h"
#include "playercore/IAudioDecoder.h"

using VEX_Common_Player::vex_AutoMutex;

namespace {

constexpr uint32_t kReadyVideoFrames = 5;
constexpr uint32_t kReadyAudioFrames = 10;
constexpr uint32_t kReadyWaitMs = 2000;
constexpr uint32_t kLeadingSilenceMinMs = 500;
constexpr uint32_t kMaxG711Payload = 4096;

}  // namespace

CMediaRecord::CMediaRecord() : ComposingRecord(SideStem::WithoutExtension, "_tmp.h264", "_tmp.aac") {
  // The worker calls this class's overrides, so it starts only here, once the members exist.
  StartWorker("CMediaRecord");
}

// Closing here, not only in the base destructor, lets FinishInputLocked and ReleaseCoders still
// reach this class.
CMediaRecord::~CMediaRecord() { close(); }

void CMediaRecord::SetParamLocked(int32_t id, const void* value) {
  switch (id) {
    case VMR_PID_AUDIO_FORMAT:
      SetFormatLocked(*static_cast<const RecordAudioFormat*>(value));
      break;
    case VMR_PID_AUDIO_CODEC:
      SetCodecLocked(*static_cast<const int32_t*>(value));
      break;
    default:
      break;
  }
}

void CMediaRecord::SetFormatLocked(const RecordAudioFormat& format) {
  if (format_.channels == 0) {
    format_ = format;
    if (!aac_.Open(format.sampleRate, format.channels))
      VEX_ERROR("no AAC encoder for %d Hz, %d channels\n", format.sampleRate, format.channels);
    return;
  }
  if (format.sampleRate != format_.sampleRate || format.channels != format_.channels)
    EndFileLocked("the audio format changed");
}

void CMediaRecord::SetCodecLocked(int32_t codec) {
  if (codec_ == 0) {
    codec_ = codec;
    // Codec 3 gives the A-law decoder and 4 the mu-law one. Another codec gets none, and unless it
    // is AAC its samples are refused in QueueTranscodedLocked.
    const int law = codec == 3 ? kG711ALaw : codec == 4 ? kG711MuLaw : 0;
    if (law != 0 && CreateG711Decoder(&g711_, law, format_.sampleRate, format_.channels) && g711_) g711_->Init();
    return;
  }
  if (codec != codec_) EndFileLocked("the audio codec changed");
}

int32_t CMediaRecord::addSample(int32_t trackType, const QZMediaSample* sample) {
  if (!sample) return RECORD_NULL_SAMPLE;
  vex_AutoMutex guard(&lock_);
  if (!runningLocked()) return RECORD_REFUSED;
  if (trackType == RECORD_TRACK_VIDEO) {
    const bool key = (sample->flags & SAMPLE_FLAG_KEY_FRAME) != 0;
    if (key && !keySeen_) {
      keySeen_ = true;
      firstVideoTimestamp_ = sample->timestamp;
    }
    if (!keySeen_) return RECORD_BEFORE_KEY_FRAME;
    const uint32_t stamp = videoClock_.Advance(sample->timestamp);
    return QueueVideoLocked(FrameOf(sample->data, sample->size, stamp, RECORD_TRACK_VIDEO, key ? 1 : 0))
               ? RECORD_QUEUED
               : RECORD_REFUSED;
  }
  if (trackType != RECORD_TRACK_AUDIO) return RECORD_REFUSED;
  if (!keySeen_) return RECORD_BEFORE_KEY_FRAME;
  return QueueAudioSampleLocked(*sample);
}

int32_t CMediaRecord::QueueAudioSampleLocked(const QZMediaSample& sample) {
  if (!audioStarted_) StartAudioLocked(sample);
  const uint32_t stamp = audioClock_.Advance(sample.timestamp);
  if (codec_ == QZ_AUDIO_CODEC_AAC)
    return QueueAudioLocked(FrameOf(sample.data, sample.size, stamp, RECORD_TRACK_AUDIO)) ? RECORD_QUEUED
                                                                                          : RECORD_REFUSED;
  return QueueTranscodedLocked(sample, stamp);
}

void CMediaRecord::StartAudioLocked(const QZMediaSample& sample) {
  audioStarted_ = true;
  audioStart_ = AlignedAudioStart(sample.timestamp, firstVideoTimestamp_);
  // The clock has to be set before QueueAudioSampleLocked advances it with this same sample.
  // Silence needs the opened encoder even for passed-through AAC, since the silent frame comes
  // from there.
  audioClock_.Set(audioStart_);
  if (audioStart_ >= kLeadingSilenceMinMs && aac_.opened()) FillLeadingSilenceLocked(audioStart_, sample);
}

void CMediaRecord::FillLeadingSilenceLocked(uint32_t audioStart, const QZMediaSample& first) {
  const std::vector<uint8_t> silence = aac_.SilentFrame();
  // Passed-through AAC of another configuration than the encoder's would
  // mix two configurations in one track: no silence then.
  if (silence.empty() || (codec_ == QZ_AUDIO_CODEC_AAC &&
                          !SameAdtsConfiguration(silence.data(), silence.size(), first.data, first.size))) {
    VEX_INFO("no leading silence for this audio\n");
    return;
  }
  // With a step of 21 ms and audio from 500 ms, silent frames go to 0, 21 and so on up to 483; 504
  // is past the start. A step of 0 would never end the loop, hence the check.
  const uint32_t step = AacFrameMs(aac_.sampleRate());
  for (uint32_t time = 0; step > 0 && time < audioStart; time += step)
    QueueAudioLocked(FrameOf(silence.data(), silence.size(), time, RECORD_TRACK_AUDIO));
}

// The encoder gives its frames some inputs later than the samples they
// hold; the output is moved back by the time between the first audio
// sample and the first one that produced output.
int32_t CMediaRecord::QueueTranscodedLocked(const QZMediaSample& sample, uint32_t stamp) {
  if (!g711_ || !sample.data || sample.size > kMaxG711Payload) return RECORD_REFUSED;
  AacFrames frames = aac_.Transcode(*g711_, sample.data, sample.size);
  if (frames.empty()) return RECORD_QUEUED;
  if (!shiftFixed_) {
    shiftFixed_ = true;
    // Audio that starts at 600 and gives its first output with the input at 640 has a shift of 40:
    // that output goes to 600, and the output of an input at 680 to 640.
    aacShift_ = stamp - audioStart_;
  }
  const uint32_t step = AacFrameMs(aac_.sampleRate());
  uint32_t time = stamp - aacShift_;
  for (std::vector<uint8_t>& aac : frames) {
    QueueAudioLocked(FrameOf(std::move(aac), time, RECORD_TRACK_AUDIO));
    time += step;
  }
  nextAacTime_ = time;
  return RECORD_QUEUED;
}

bool CMediaRecord::ReadyLocked(bool waitedLong) const {
  // Within the wait, five video and ten audio frames are needed; after 2000 ms a sixth video frame
  // is enough, with or without audio.
  if (waitedLong) return video_.queuedEver() > kReadyVideoFrames;
  return video_.queuedEver() >= kReadyVideoFrames && audio_.queuedEver() >= kReadyAudioFrames;
}

uint32_t CMediaRecord::ReadyWaitMs() const { return kReadyWaitMs; }

bool CMediaRecord::AddStreams() {
  if (!AddStreamFromSideFile(true)) return false;
  // The result is ignored: without an audio stream the file is still made, with video only.
  AddStreamFromSideFile(false);
  return true;
}

void CMediaRecord::FinishInputLocked() {
  // This runs while running_ is still true, as QueueAudioLocked refuses frames afterwards. The
  // drained frames follow the last transcoded one.
  const uint32_t step = AacFrameMs(aac_.sampleRate());
  for (std::vector<uint8_t>& aac : aac_.Drain()) {
    QueueAudioLocked(FrameOf(std::move(aac), nextAacTime_, RECORD_TRACK_AUDIO));
    nextAacTime_ += step;
  }
}

void CMediaRecord::ReleaseCoders() {
  aac_.Close();
  delete g711_;
  g711_ = nullptr;
}
