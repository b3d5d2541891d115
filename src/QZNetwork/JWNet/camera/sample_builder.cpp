#include "sample_builder.h"

#include <cstring>

#include "QZMediaSample.h"

namespace qznet {

namespace {
constexpr uint8_t kDeviceH265 = 2;
}  // namespace

uint32_t SampleBuilder::AudioCodecOf(uint8_t deviceCode) {
  switch (deviceCode) {
    case 1: return QZ_AUDIO_CODEC_AAC;
    case 2: return QZ_AUDIO_CODEC_G711A;
    case 3: return QZ_AUDIO_CODEC_G711U;
    case 4: return QZ_AUDIO_CODEC_MP3;
    default: return QZ_AUDIO_CODEC_OTHER;
  }
}

int32_t SampleBuilder::Push(const SFrameData& frame, IQZMediaBufferManager* manager) {
  if (!manager) return -1;
  const MediaTimeline::Track track = frame.audio ? MediaTimeline::kAudio : MediaTimeline::kVideo;
  const uint32_t rebased = timeline_.Align(track, frame.timestamp);
  const uint32_t size = frame.data ? static_cast<uint32_t>(frame.data->size()) : 0;
  QZMediaSample* sample = createMediaSample(size);
  if (!sample) return -1;
  sample->trackInfo = createMediaTrackInfo(0);
  if (!sample->trackInfo) {
    releaseMediaSample(sample);
    return -1;
  }
  if (size > 0) std::memcpy(sample->data, frame.data->data(), size);
  sample->size = size;
  sample->timestamp = timeline_.MakeMonotonic(track, rebased);
  sample->avSeq = frame.avSequence;
  sample->absTime = frame.g200Value;
  if (frame.audio && frame.audioCodec != lastAudioCodec_) {
    lastAudioCodec_ = frame.audioCodec;
    sample->flags |= SAMPLE_FLAG_MEDIA_HEADER;
    sample->trackInfo->trackType = QZ_TRACK_AUDIO;
    sample->trackInfo->codecType = AudioCodecOf(frame.audioCodec);
    sample->trackInfo->channels = 1;
    sample->trackInfo->sampleRate = 8000;
    sample->trackInfo->sampleBits = 16;
  }
  // The first key frame of every connection describes the video again: the
  // stream may come back at another picture size, and only a header makes
  // the player rebuild its decoder. Riding on the frame, the header keeps
  // the frame's own number, so the buffer manager's gap rule passes it.
  if (!frame.audio && (frame.videoCodec != lastVideoCodec_ || (frame.keyFrame && frame.firstKeyFrame))) {
    lastVideoCodec_ = frame.videoCodec;
    sample->flags |= SAMPLE_FLAG_MEDIA_HEADER;
    sample->trackInfo->trackType = QZ_TRACK_VIDEO;
    sample->trackInfo->codecType = frame.videoCodec == kDeviceH265 ? QZ_VIDEO_CODEC_H265 : QZ_VIDEO_CODEC_H264;
  }
  if (frame.expired) sample->flags |= SAMPLE_FLAG_NO_RENDER;
  if (frame.keyFrame) {
    sample->flags |= SAMPLE_FLAG_KEY_FRAME;
    if (frame.firstKeyFrame) sample->flags |= SAMPLE_FLAG_RECONNECT;
  }
  // On the audio and video tracks the manager owns the sample whatever it
  // answers.
  return manager->addFrame(frame.audio ? QZ_TRACK_AUDIO : QZ_TRACK_VIDEO, sample);
}

}  // namespace qznet
