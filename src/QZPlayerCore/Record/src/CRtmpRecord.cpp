/*
 * Queues the encoded frames under rebuilt timestamps and describes the MP4 tracks from copies of
 * the decoders' parameters. Frames are accepted from the first key frame on, and the worker waits
 * for enough of them, audio included when the media kinds call for it. Audio parameters that
 * arrive after AddStreams has run get no track, and a later audio decoder of another configuration
 * ends the file.
 */
#include "CRtmpRecord.h"

extern "C" {
#include <libavcodec/codec_par.h>
}

#include "QZMediaSample.h"
#include "mediakit/vex_log.h"
#include "playercore/IAudioDecoder.h"

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr size_t kRtmpReadyVideoFrames = 5;
constexpr size_t kRtmpReadyAudioFrames = 10;
constexpr int32_t kRtmpKindsWithAudio = 2;
// Without audio or a media kinds value the worker goes on after this long,
// so frames do not pile up until the recording stops.
constexpr uint32_t kRtmpReadyWaitMs = 2000;
}  // namespace

// No audio suffix is given: audio is described by its decoder alone, so AddStreamFromSideFile must
// not be called for audio here.
CRtmpRecord::CRtmpRecord() : ComposingRecord(SideStem::WholePath, "_tmp.h264", nullptr) {
  StartWorker("CRtmpRecord");
}

CRtmpRecord::~CRtmpRecord() { close(); }

void CRtmpRecord::SetParamLocked(int32_t id, const void* value) {
  switch (id) {
    case VMR_PID_VIDEO_DECODER:
      OfferVideoDecoderLocked(value);
      break;
    case VMR_PID_AUDIO_DECODER:
      SetAudioDecoderLocked(value);
      break;
    default:
      break;
  }
}

void CRtmpRecord::SetAudioDecoderLocked(const void* value) {
  const auto* decoder = static_cast<const IAudioDecoder*>(value);
  CodecParametersPtr parameters = ParametersFromContext(decoder->codecContext);
  // A decoder without a codec context leaves the stored description alone and does not end the
  // file.
  if (!parameters) return;
  if (!audioParameters_)
    audioParameters_ = std::move(parameters);
  else if (!SameAudioConfiguration(*audioParameters_, *parameters))
    EndFileLocked("the audio configuration changed");
}

int32_t CRtmpRecord::addSample(int32_t trackType, const QZMediaSample* sample) {
  if (!sample) return RECORD_NULL_SAMPLE;
  vex_AutoMutex guard(&lock_);
  const bool key = (sample->flags & SAMPLE_FLAG_KEY_FRAME) != 0;
  if (trackType == RECORD_TRACK_VIDEO && key && !keySeen_) {
    keySeen_ = true;
    firstVideoTimestamp_ = sample->timestamp;
  }
  if (!keySeen_) return RECORD_BEFORE_KEY_FRAME;
  if (trackType == RECORD_TRACK_VIDEO) {
    const uint32_t stamp = videoClock_.Advance(sample->timestamp);
    return QueueVideoLocked(FrameOf(sample->data, sample->size, stamp, RECORD_TRACK_VIDEO, key ? 1 : 0))
               ? RECORD_QUEUED
               : RECORD_REFUSED;
  }
  if (trackType != RECORD_TRACK_AUDIO) return RECORD_REFUSED;
  if (!audioStarted_) {
    audioStarted_ = true;
    // Set once, before the first Advance, to place the first audio sample relative to the first
    // key frame.
    audioClock_.Set(AlignedAudioStart(sample->timestamp, firstVideoTimestamp_));
  }
  const uint32_t stamp = audioClock_.Advance(sample->timestamp);
  return QueueAudioLocked(FrameOf(sample->data, sample->size, stamp, RECORD_TRACK_AUDIO)) ? RECORD_QUEUED
                                                                                         : RECORD_REFUSED;
}

bool CRtmpRecord::ReadyLocked(bool waitedLong) const {
  // Five video frames are needed even after the wait. Before it ends, unset kinds (0) hold the
  // worker back, the value 2 asks for ten audio frames too, and other values go on at once.
  if (video_.queuedEver() < kRtmpReadyVideoFrames) return false;
  if (waitedLong) return true;
  return mediaKindsLocked() != 0 && (mediaKindsLocked() != kRtmpKindsWithAudio || audio_.queuedEver() >= kRtmpReadyAudioFrames);
}

uint32_t CRtmpRecord::ReadyWaitMs() const { return kRtmpReadyWaitMs; }

// The audio description stays stored, so a later audio decoder is still
// compared with the one the file was made for.
bool CRtmpRecord::AddStreams() {
  // AddVideoStream takes the lock itself, so it runs before the lock is taken here.
  if (!AddVideoStream()) return false;
  vex_AutoMutex guard(&lock_);
  if (audioParameters_) AddStreamFromParameters(false, *audioParameters_);
  return true;
}
