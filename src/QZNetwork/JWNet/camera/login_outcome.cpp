/*
 * Turns a login answer into what the session passes on: a host state when the login was refused,
 * or a media description when it was accepted. The two DescribeMedia overloads copy a group of
 * fields when its mask bit is set, so an absent group keeps its zeros. PushMediaHeaders then makes
 * one video and one audio header sample from that description. Nothing is remembered between
 * calls.
 */
#include "login_outcome.h"

#include "JWNet/play_states.h"
#include "QZMediaSample.h"

namespace qznet {

namespace {
constexpr uint32_t kGroupCodecs = 0x02;
// Bit 0x04 announces the third byte in a stream server's answer but the audio format in a direct
// device's answer, so each overload needs its own constants.
constexpr uint32_t kGroupServerThird = 0x04;
constexpr uint32_t kGroupServerAudio = 0x08;
constexpr uint32_t kGroupDirectAudio = 0x04;

// MediaDescription keeps the device's own audio code; it is translated here, when the header is
// built. An unlisted code becomes QZ_AUDIO_CODEC_OTHER rather than failing the login.
uint32_t HeaderAudioCodec(uint8_t deviceCode) {
  switch (deviceCode) {
    case 0: return QZ_AUDIO_CODEC_AAC;
    case 1: return QZ_AUDIO_CODEC_G711A;
    case 2: return QZ_AUDIO_CODEC_G711U;
    default: return QZ_AUDIO_CODEC_OTHER;
  }
}

// The high four bits are the video codec and the low four the audio codec: 0x21 gives video 2 and
// audio 1.
void SplitCodecs(uint8_t codecs, MediaDescription* media) {
  media->videoCodec = codecs >> 4;
  media->audioCodec = codecs & 0x0F;
}

QZMediaSample* HeaderSample() {
  QZMediaSample* sample = createMediaSample(0);
  if (!sample) return nullptr;
  sample->trackInfo = createMediaTrackInfo(0);
  if (!sample->trackInfo) {
    // The caller gets null and never sees the half-built sample, so it has to be released here.
    releaseMediaSample(sample);
    return nullptr;
  }
  sample->flags = SAMPLE_FLAG_MEDIA_HEADER;
  return sample;
}
}  // namespace

// A result without an entry in the table falls back to the general login failure, so the host gets
// a state for unknown results too.
PlayState LoginRefusal(int32_t result) {
  for (const play_state::RefusalState& refusal : play_state::kLoginRefusals) {
    if (refusal.result == result) return {refusal.state.code, refusal.state.text};
  }
  return {play_state::kStreamLoginFailed.code, play_state::kStreamLoginFailed.text};
}

MediaDescription DescribeMedia(const ClientLoginResponse& answer) {
  MediaDescription media;
  if (answer.mask & kGroupCodecs) {
    SplitCodecs(answer.codecs, &media);
    media.secondByte = answer.g02Byte;
  }
  if (answer.mask & kGroupServerThird) media.thirdByte = answer.g04Byte;
  if (answer.mask & kGroupServerAudio) {
    media.audioChannels = answer.audioChannels;
    media.audioSampleRate = answer.audioSampleRate;
    media.audioBitsPerSample = answer.audioBitsPerSample;
  }
  return media;
}

MediaDescription DescribeMedia(const D2CClientLoginResponse& answer) {
  MediaDescription media;
  if (answer.mask & kGroupCodecs) {
    SplitCodecs(answer.codecs, &media);
    media.secondByte = answer.g02Byte;
  }
  if (answer.mask & kGroupDirectAudio) {
    media.audioChannels = answer.audioChannels;
    media.audioSampleRate = answer.audioSampleRate;
    media.audioBitsPerSample = answer.audioBitsPerSample;
  }
  return media;
}

// False does not mean that nothing was added: the video header is already with the manager when
// the audio sample is made, and a refused video header does not keep the audio one from being
// offered.
bool PushMediaHeaders(const MediaDescription& media, IQZMediaBufferManager* manager) {
  if (!manager) return false;
  QZMediaSample* video = HeaderSample();
  if (!video) return false;
  video->trackInfo->trackType = QZ_TRACK_VIDEO;
  video->trackInfo->codecType = media.videoCodec;
  // The manager owns a sample on the audio and video tracks whatever it answers.
  const bool videoAdded = manager->addFrame(QZ_TRACK_VIDEO, video) == 0;
  QZMediaSample* audio = HeaderSample();
  if (!audio) return false;
  audio->trackInfo->trackType = QZ_TRACK_AUDIO;
  audio->trackInfo->codecType = HeaderAudioCodec(media.audioCodec);
  audio->trackInfo->channels = media.audioChannels;
  audio->trackInfo->sampleRate = media.audioSampleRate;
  audio->trackInfo->sampleBits = media.audioBitsPerSample;
  const bool audioAdded = manager->addFrame(QZ_TRACK_AUDIO, audio) == 0;
  return videoAdded && audioAdded;
}

}  // namespace qznet
