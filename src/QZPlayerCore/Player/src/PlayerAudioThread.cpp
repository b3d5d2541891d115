// The audio thread of the audio-and-video player: 80 ms chunks to the
// output, kept within 200 ms of the clock by cutting late audio and putting
// silence before early audio, the stretch at speed factor 2, and pacing by
// the clock while the sound is off.
#include <cstring>
#include <vector>

#include "CQZMediaPlayer.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"
#include "playercore/CMediaRefClock.h"
#include "playercore/CSoundTouchWrapper.h"
#include "record/PlayerRecording.h"
#include "replay/CMediaOneMinPlay.h"

namespace VEX_Common_Player {

namespace {
constexpr uint32_t kIdleMs = 10;
constexpr uint32_t kNoConfigMs = 2;
constexpr uint32_t kSpeedChangeMs = 20;
constexpr uint32_t kSyncWindowMs = 200;
constexpr uint32_t kTimelineJumpMs = 5000;
constexpr uint32_t kSoundOffLeadMs = 5000;
constexpr int kFlushEveryTurns = 5000;
constexpr float kStretchRate = 1.5f;
constexpr float kStretchPitch = 0.8f;

// Near a jump of the time line (a rollback of the timestamps) no
// adjustment is made.
bool NearTimelineJump(uint32_t playing, uint32_t t) {
  return (playing < kTimelineJumpMs && playing + kTimelineJumpMs < t) ||
         (t < kTimelineJumpMs && t + kTimelineJumpMs < playing);
}
}  // namespace

struct AudioTurnState {
  uint32_t speed = 0;
  int counter = 0;
  std::vector<uint8_t> silence;
  bool cacheTimeDone = false;
  PcmChunker chunker;
};

int32_t CQZMediaPlayer::WriteAudio(const uint8_t* pcm, uint32_t size, uint32_t t) {
  vex_AutoMutex guard(&audioLock_);
  const uint32_t playing = clock_->GetPlayingTime();
  const uint32_t factor = speedFactor_.load();
  const bool adjust = !NearTimelineJump(playing, t) && factor == 0;
  VEX_INFO("audio write t %u playing %u size %u adjust %d speed %u\n", t, playing, size, adjust ? 1 : 0, factor);
  if (playing != 0 && t != 0 && adjust) {
    const uint32_t due = playing + audio_.latency();
    if (t + kSyncWindowMs < due) {
      const uint32_t newest = SourceTrackTime(QZ_TRACK_AUDIO);
      if (due < newest) {
        const uint32_t drop = audio_.MsToBytes(due - t);
        if (drop >= size) return VMP_RESULT_OK;
        size -= drop;
      }
    } else if (due + kSyncWindowMs < t) {
      pendingSilence_.store(static_cast<int32_t>(audio_.MsToBytes(t - due)));
    }
  }
  int32_t answer = audio_.Write(pcm, size);
  while (answer == 1 && audioRunning_.load()) {
    audioLock_.Unlock();
    audioWake_.WaitMs(AudioPipeline::RoomWaitMs(kIdleMs));
    audioLock_.Lock();
    answer = audio_.Write(pcm, size);
  }
  const uint32_t latency = audio_.latency();
  const uint32_t heard = t > latency ? t - latency : 0;
  clock_->UpdateByAudioRender(heard);
  // The video may be waiting for the sound to reach its picture.
  WakeVideoForSound();
  VEX_INFO("UpdateByAudioRender = %u\n", heard);
  return VMP_RESULT_OK;
}

// How much video the source holds ahead of the sound, measured once; the
// clock then starts from the sound. Measured when the sample is behind the
// clock, or, when the first picture was shown before any sound was heard,
// when what will be heard of the sample (less the output's latency) is
// behind the picture: a first picture whose look for sound came just before
// the sound's first write is shown at once, and would otherwise stay up to
// the output's latency ahead of the sound for the whole play. Otherwise
// sound that comes late is cut to the clock.
void CQZMediaPlayer::MeasureVideoCache(uint32_t sampleTimestamp, bool* done) {
  const uint32_t playing = clock_->GetPlayingTime();
  if (sampleTimestamp == 0) return;
  const uint32_t latency = audio_.latency();
  const bool heardLate = shownBeforeSound_.load() && playing + latency > sampleTimestamp;
  if (!(playing > sampleTimestamp || heardLate)) return;
  VEX_INFO("playting time = %d  audio time = %d\n", static_cast<int>(playing), static_cast<int>(sampleTimestamp));
  const uint32_t gap = playing - sampleTimestamp + latency;
  const uint32_t newest = SourceTrackTime(QZ_TRACK_VIDEO);
  videoBufferCacheTime_.store(newest > playing ? newest - playing + gap : gap);
  VEX_INFO("video buffer cach time = %d  \n", static_cast<int>(videoBufferCacheTime_.load()));
  // A sample younger than the output latency would put the clock before 0,
  // which wraps around to 49 days ahead: the picture then runs unpaced
  // instead of waiting for the sound.
  clock_->ForceUpdateByVideo(playing > gap ? playing - gap : 0);
  *done = true;
}

void CQZMediaPlayer::AudioLoop() {
  QZMediaSample sample{};
  AudioTurnState state;
  while (audioRunning_.load()) {
    if (config_ == nullptr || config_->sourceFuncs == nullptr) {
      audioWake_.WaitMs(kNoConfigMs);
      continue;
    }
    const MediaSourceFuncs& funcs = *config_->sourceFuncs;
    if (paused_.load() && playMode_.load() == kPlayModePlayback) {
      audioWake_.WaitMs(kIdleMs);
      continue;
    }
    const uint32_t factor = speedFactor_.load();
    if (factor != state.speed) {
      VEX_INFO("audio speed from %u to %u\n", state.speed, factor);
      state.speed = factor;
      state.counter = 0;
      {
        vex_AutoMutex guard(&audioLock_);
        funcs.flushTrack(config_->sourceUser, QZ_TRACK_AUDIO);
      }
      audioWake_.WaitMs(kSpeedChangeMs);
      continue;
    }
    if (pendingSilence_.load() > 0 && outputOn_.load() && soundOn_.load() && factor == 0) {
      const uint32_t chunk = audio_.chunkSize();
      const auto pending = static_cast<uint32_t>(pendingSilence_.load());
      const uint32_t piece = pending < chunk ? pending : chunk;
      if (state.silence.size() < chunk) state.silence.assign(chunk, 0);
      std::memset(state.silence.data(), 0, piece);
      WriteAudio(state.silence.data(), piece, 0);
      pendingSilence_.fetch_sub(static_cast<int32_t>(piece));
      const uint32_t remaining = audio_.BytesToMs(static_cast<uint32_t>(pendingSilence_.load() > 0 ? pendingSilence_.load() : 0));
      const auto lag = static_cast<int32_t>(clock_->GetPlayingTime() - sample.timestamp);
      VEX_INFO("silence speed %u pending %d piece %u playing %u\n", factor, pendingSilence_.load(), piece,
               clock_->GetPlayingTime());
      if (!(lag > 0 && static_cast<uint32_t>(lag) < remaining)) continue;
      pendingSilence_.store(0);
    }
    bool pulled = PullSample(QZ_TRACK_AUDIO, &sample) == 0;
    if (!pulled && !replayActive_.load()) {
      WaitForAudioSample(kIdleMs);
      continue;
    }
    audioWantsSample_.store(false);
    if (!state.cacheTimeDone && factor == 0) MeasureVideoCache(sample.timestamp, &state.cacheTimeDone);
    if (!pulled) sample.flags = 0;
    if (readFlagData(&sample) != 0 && !replayActive_.load()) {
      audioWake_.WaitMs(kIdleMs);
      continue;
    }
    if (replay_ != nullptr) {
      if (pulled) replay_->addFrame(QZ_TRACK_AUDIO, &sample);
      if (replayActive_.load()) {
        if (replayPaused_.load() || replay_->getFrame(QZ_TRACK_AUDIO, &sample) != 0) {
          audioWake_.WaitMs(kIdleMs);
          continue;
        }
      } else {
        replay_->clearAudioReplay();
      }
    }
    VEX_INFO("audio sample timestamp %u seq %u size %u\n", sample.timestamp, sample.avSeq, sample.size);
    const RecordAudioFormat format{static_cast<int32_t>(audio_.sampleRate()), audio_.channels(), audio_.bits()};
    recording_->FeedAudio(sample, audio_.decoder(), format, audio_.codecType());
    if (!soundOn_.load()) {
      const uint32_t t = clock_->GetPlayingTime();
      if (t != 0 && t < sample.timestamp && sample.timestamp <= t + kSoundOffLeadMs) audioWake_.WaitMs(sample.timestamp - t);
      clock_->UpdateByAudioRender(sample.timestamp);
      WakeVideoForSound();
      continue;
    }
    DecodedPcm pcm;
    {
      vex_AutoMutex guard(&audioLock_);
      if (audio_.Decode(sample, window_.load(), volume_, &pcm) != VMP_RESULT_OK) continue;
      if (state.speed == 2) {
        if (speedChanger_ == nullptr) speedChanger_ = new CSoundTouchWrapper();
        uint8_t* data = pcm.data;
        const int32_t out = speedChanger_->Process(&data, static_cast<int32_t>(pcm.size), kStretchRate, kStretchPitch,
                                                   16, audio_.channels(), static_cast<int32_t>(audio_.sampleRate()));
        if (out <= 0) continue;
        pcm.data = data;
        pcm.size = static_cast<uint32_t>(out);
        ++state.counter;
      } else if (state.speed != 0) {
        if (state.counter++ > kFlushEveryTurns) {
          funcs.flushTrack(config_->sourceUser, QZ_TRACK_AUDIO);
          state.counter = 0;
        }
      }
    }
    if (pcm.data == nullptr || !outputOn_.load() || !soundOn_.load()) continue;
    state.chunker.Write(
        pcm, audio_, [this] { return audioRunning_.load() && outputOn_.load(); },
        [this](const uint8_t* data, uint32_t size, uint32_t t) { WriteAudio(data, size, t); });
  }
  DestroyAudioObjects();
}

}  // namespace VEX_Common_Player
