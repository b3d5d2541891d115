/*
 * Runs an audio playback loop on one worker thread and keeps a reference clock moving with the
 * sound it writes. Control calls store flags, settings and a pending file, which Loop picks up as
 * it goes. A sample travels from the source through ReadFlagData, which uses up headers and end
 * marks, then through decoding and PcmChunker to WriteChunk, which hands it to the output and
 * updates the clock. ownClock_ says who owns clock_: at 1 this player deletes it, at 0 the player
 * counts as linked and only borrows it.
 */
#include "CQZAudioPlayer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "CQZMediaPlayerThread.h"
#include "ParamValue.h"
#include "IQZMediaSource.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"
#include "playercore/CMediaRefClock.h"
#include "record/PlayerRecording.h"

namespace VEX_Common_Player {

namespace {
constexpr uint32_t kAudioPlayerIdleMs = 10;
constexpr uint32_t kTurnRestMs = 5;
constexpr int32_t kStartLeadSeconds = 5;
constexpr uint32_t kAudioSoundOffLeadMs = 5000;
constexpr int32_t kAudioPositionReportMs = 1000;
}  // namespace

CQZAudioPlayer::CQZAudioPlayer(MediaPlayerConfig* config) : config_(config) { audio_.SetRoomSignal(&room_); }

CQZAudioPlayer::~CQZAudioPlayer() {
  stop();
  vex_AutoMutex guard(&lock_);
  audio_.Destroy();
  if (ownClock_.load() == 1) delete clock_;
  clock_ = nullptr;
}

int32_t CQZAudioPlayer::run() {
  VEX_INFO("player start run!\n");
  // A call while running changes nothing. Otherwise a player that is not linked starts with a
  // fresh clock, while a linked one keeps the clock it was handed.
  if (running_.load()) return VMP_RESULT_OK;
  thread_.reset();
  if (!Linked()) {
    vex_AutoMutex guard(&lock_);
    delete clock_;
    clock_ = new CMediaRefClock();
    clock_->SetType(CMediaRefClock::kTypeAudioPlayer);
  }
  running_.store(true);
  thread_ = std::make_unique<CQZMediaPlayerThread>([this] { Loop(); }, "AudioPlayer");
  return VMP_RESULT_OK;
}

int32_t CQZAudioPlayer::pause() {
  VEX_INFO("Audioplayer pause!\n");
  paused_.store(true);
  return VMP_RESULT_OK;
}

int32_t CQZAudioPlayer::resume() {
  VEX_INFO("Audioplayer resume!\n");
  paused_.store(false);
  return VMP_RESULT_OK;
}

int32_t CQZAudioPlayer::stop() {
  VEX_INFO("Audioplayer stop!\n");
  running_.store(false);
  // The flag falls before the event is set: a writer woken from its wait for room then finds
  // running_ false and leaves, rather than trying the chunk again.
  room_.Set();
  thread_.reset();
  return VMP_RESULT_OK;
}

int32_t CQZAudioPlayer::seekTo(const int32_t* position) {
  if (position != nullptr) seekTarget_.store(static_cast<uint32_t>(*position));
  return VMP_RESULT_OK;
}

int32_t CQZAudioPlayer::setParam(uint32_t id, void* value) {
  switch (id) {
    case VMP_PID_WINDOW:
      window_.store(static_cast<HWND>(value));
      return VMP_RESULT_OK;
    case VMP_PID_AUDIO_FORMAT:
      if (value != nullptr) {
        auto format = ParamValue<VmpAudioFormat>(value);
        vex_AutoMutex guard(&lock_);
        audio_.SetFormat(format.sampleRate, format.channels, format.bitsPerSample);
      }
      return VMP_RESULT_OK;
    case VMP_PID_AUDIO_VOLUME: {
      if (value == nullptr) return VMP_RESULT_OK;
      vex_AutoMutex guard(&lock_);
      volume_ = ParamValue<int32_t>(value);
      audio_.SetVolume(volume_);
      return VMP_RESULT_OK;
    }
    case VMP_PID_AUDIO_ENABLE:
      if (value != nullptr) soundOn_.store(ParamValue<int32_t>(value) == 1);
      return VMP_RESULT_OK;
    case VMP_PID_TEXT:
    case VMP_PID_RENDER_TYPE:
    case VMP_PID_DECODE_OPTION:
      return VMP_RESULT_OK;
    case VMP_PID_ATTACH_PLAYER: {
      // A master's clock handed over before stays; only an own one goes.
      vex_AutoMutex guard(&lock_);
      if (ownClock_.load() == 1) {
        delete clock_;
        clock_ = nullptr;
      }
      ownClock_.store(0);
      return VMP_RESULT_OK;
    }
    case VMP_PID_DETACH_PLAYER: {
      vex_AutoMutex guard(&lock_);
      if (ownClock_.load() == 1) delete clock_;
      clock_ = nullptr;
      ownClock_.store(0);
      masterCache_ = nullptr;
      masterRecorder_ = nullptr;
      return VMP_RESULT_OK;
    }
    case VMP_PID_REF_CLOCK: {
      vex_AutoMutex guard(&lock_);
      if (ownClock_.load() == 1) delete clock_;
      ownClock_.store(0);
      clock_ = static_cast<CMediaRefClock*>(value);
      clockSeen_ = false;
      return VMP_RESULT_OK;
    }
    case VMP_PID_MASTER_INFO: {
      vex_AutoMutex guard(&lock_);
      masterCache_ = static_cast<CMediaCache*>(value);
      return VMP_RESULT_OK;
    }
    case VMP_PID_MASTER_EXTRA: {
      vex_AutoMutex guard(&lock_);
      masterRecorder_ = static_cast<CRecord*>(value);
      return VMP_RESULT_OK;
    }
    case VMP_PID_MEDIA_SOURCE_FROM: {
      vex_AutoMutex guard(&lock_);
      // One file at most waits here: a second is refused with VMP_RESULT_PENDING until
      // HandOnPendingFile has passed on the first, and a null value gets the same answer.
      if (value == nullptr || pending_) return VMP_RESULT_PENDING;
      std::memcpy(&pendingFrom_, value, sizeof pendingFrom_);
      VEX_INFO("set VMP_PID_MEDIA_SOURCE_FROM _play_s=%d _seek_ms=%d\n", pendingFrom_._play_s, pendingFrom_._seek_ms);
      pending_ = true;
      return VMP_RESULT_OK;
    }
    default:
      return VMP_RESULT_UNKNOWN_ID;
  }
}

int32_t CQZAudioPlayer::getParam(uint32_t id, void* out) {
  if (id != VMP_PID_PLAYING_TIME) return VMP_RESULT_UNKNOWN_ID;
  if (out == nullptr) return 1;
  // The timestamp last dealt with, without the output latency taken off, unlike the time
  // WriteChunk gives the clock.
  const auto value = static_cast<int32_t>(lastWritten_.load());
  std::memcpy(out, &value, sizeof value);
  return VMP_RESULT_OK;
}

void CQZAudioPlayer::Notify(int32_t code, const char* text) {
  if (config_ == nullptr || config_->callback == nullptr || config_->callbackUser == nullptr) return;
  config_->callback->OnPlayerNotify(config_->callbackUser, code, text);
}

// Linked: waits until the master has shown a picture and is no more than
// five seconds before the file's start second. True while still waiting.
bool CQZAudioPlayer::LinkedStartWait() {
  int64_t second = 0;
  bool shown = false;
  {
    vex_AutoMutex guard(&lock_);
    if (clock_ != nullptr) {
      const uint32_t seek = clock_->GetSeekTime();
      // The seek time counts in seconds and the rendered time in milliseconds: a seek of 60 and
      // 12000 ms rendered give second 72.
      second = clock_->GetRenderedTime() / 1000 + static_cast<int64_t>(seek);
      shown = clock_->HasVideoRender();
      if (!clockSeen_) {
        clockSeen_ = true;
        if (static_cast<int64_t>(seek) == pendingFrom_._play_s) clock_->SetAudioPlayerAttached(1);
      }
    }
  }
  if (waitingToStart_) {
    // At second 72 a file starting at 77 may begin, since 72 + 5 is not below 77, while one
    // starting at 78 still waits. Once begun, it plays on without this test until an end of stream
    // raises waitingToStart_ again.
    if (second + kStartLeadSeconds < pendingFrom_._play_s || !shown) return true;
    waitingToStart_ = false;
  }
  return false;
}

void CQZAudioPlayer::HandOnPendingFile() {
  const MediaSourceFuncs& funcs = *config_->sourceFuncs;
  int32_t state = 0;
  funcs.getParam(config_->sourceUser, VMS_PID_STATE, &state);
  // A file is handed on in state 0 or from state 3 on; otherwise it stays pending and a later turn
  // looks again.
  if (state != 0 && state < 3) return;
  vex_AutoMutex guard(&lock_);
  if (!pending_) return;
  funcs.setParam(config_->sourceUser, VMS_PID_MEDIA_SOURCE_FROM, &pendingFrom_);
  VEX_INFO("setParam VMP_PID_MEDIA_SOURCE_FROM\n");
  pending_ = false;
  // Lets the header of the file just handed on raise one request for its successor.
  asked_ = false;
}

// Returns 0 for a plain sample, which Loop goes on to decode, and another value for one that is
// used up here or cannot be used.
int32_t CQZAudioPlayer::ReadFlagData(const QZMediaSample* sample) {
  if (sample == nullptr) {
    VEX_ERROR("audio read flag arg error!\n");
    return VMP_RESULT_BAD_ARGUMENT;
  }
  if ((sample->flags & SAMPLE_FLAG_MEDIA_HEADER) != 0) {
    if (seekTarget_.load() == 0) Notify(VMP_STATUS_FIRST_PICTURE, "start audio play");
    if (sample->trackInfo != nullptr && sample->trackInfo->trackType == QZ_TRACK_AUDIO) {
      const QZMediaTrackInfo& info = *sample->trackInfo;
      vex_AutoMutex guard(&lock_);
      audio_.AdoptFormat(info.sampleRate, info.channels, info.sampleBits);
      if (audio_.ReplaceDecoderFromContext(info) != VMP_RESULT_OK) return VMP_RESULT_BAD_ARGUMENT;
    }
    return 1;
  }
  if ((sample->flags & SAMPLE_FLAG_END_OF_STREAM) != 0) {
    if (!Linked()) Notify(VMP_STATUS_AUDIO_END, "end audio play");
    // Makes a linked player wait again for the start second of the next file.
    waitingToStart_ = true;
    return 1;
  }
  return 0;
}

void CQZAudioPlayer::WriteChunk(const uint8_t* pcm, uint32_t size, uint32_t t) {
  {
    vex_AutoMutex guard(&lock_);
    if (clock_ == nullptr) return;
    VEX_INFO("audio write t %u player time %u size %u\n", t, clock_->GetAudioPlayerTime(), size);
  }
  while (running_.load()) {
    int32_t answer;
    {
      vex_AutoMutex guard(&lock_);
      answer = audio_.Write(pcm, size);
    }
    // Only 1 means no room. A closed output ends the loop too, so the chunk is lost but the clock
    // below still advances. The lock is free during the wait, which lets setParam act meanwhile.
    if (answer != 1) break;
    room_.WaitMs(AudioPipeline::RoomWaitMs(kAudioPlayerIdleMs));
  }
  uint32_t latency;
  {
    vex_AutoMutex guard(&lock_);
    latency = audio_.latency();
    // What is heard lags what is written by the latency: a chunk at 1000 with a latency of 250
    // sets the clock to 750, and an early chunk sets 0 instead of a wrapped value. The clock is
    // tested again because a detach may have come during the wait.
    if (clock_ != nullptr) clock_->UpdateByAudioPlayer(t > latency ? t - latency : 0);
    lastWritten_.store(t);
  }
  // The signed difference keeps early chunks quiet: at t 100 with a latency of 250 it is -150. A
  // first report at t 1251 sends 1001, and the next one then needs t above 2501.
  if (!Linked() && static_cast<int32_t>(t - latency - lastReported_) > kAudioPositionReportMs) {
    lastReported_ = t;
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(lastReported_ - latency));
    Notify(VMP_STATUS_POSITION, text);
  }
}

void CQZAudioPlayer::Loop() {
  QZMediaSample sample{};
  while (running_.load()) {
    if (config_ == nullptr || config_->sourceFuncs == nullptr || paused_.load()) {
      vex_sleep(kAudioPlayerIdleMs);
      continue;
    }
    if (Linked() && LinkedStartWait()) {
      vex_sleep(kAudioPlayerIdleMs);
      continue;
    }
    // Alone or linked, the file the host appended goes to the source once
    // it is ready for one; without this an audio link alone stays silent.
    HandOnPendingFile();
    if (config_->sourceFuncs->getSample(config_->sourceUser, QZ_TRACK_AUDIO, &sample) != 0) {
      vex_sleep(kAudioPlayerIdleMs);
      continue;
    }
    if (ReadFlagData(&sample) != 0) {
      bool ask;
      {
        vex_AutoMutex guard(&lock_);
        ask = !asked_ && !pending_ && (sample.flags & SAMPLE_FLAG_MEDIA_HEADER) != 0;
        if (ask) asked_ = true;
      }
      if (ask) {
        Notify(VMP_STATUS_NEED_URL, "need append new url");
        VEX_INFO("need append new audio\n");
      }
      continue;
    }
    const uint32_t target = seekTarget_.load();
    if (!Linked() && target != 0) {
      // Samples are discarded until one has exactly the target timestamp; position reports then
      // count on from there.
      if (sample.timestamp != target) {
        vex_sleep(kAudioPlayerIdleMs);
        continue;
      }
      Notify(VMP_STATUS_FIRST_PICTURE, "seek audio play");
      lastWritten_.store(target);
      lastReported_ = target;
      seekTarget_.store(0);
    }
    VEX_INFO("audio sample timestamp %u seq %u size %u\n", sample.timestamp, sample.avSeq, sample.size);
    DecodedPcm pcm;
    int32_t decoded;
    {
      vex_AutoMutex guard(&lock_);
      const RecordAudioFormat format{static_cast<int32_t>(audio_.sampleRate()), audio_.channels(), audio_.bits()};
      // The master's cache and recorder are used under the same lock that a detach takes to clear
      // them.
      FeedSecondAudio(masterCache_, masterRecorder_, sample, audio_.decoder(), format);
      decoded = audio_.Decode(sample, window_.load(), volume_, &pcm);
    }
    if (decoded == VMP_RESULT_OK) {
      if (!soundOn_.load()) {
        uint32_t wait = 0;
        {
          vex_AutoMutex guard(&lock_);
          if (clock_ != nullptr) {
            const uint32_t d = clock_->GetAudioPlayerTime();
            // With no sound going out, this sleep paces the loop. At player time 10000 a sample at
            // 10040 waits 40 ms; one more than 5000 ms ahead, or a player time of 0, gives no
            // wait.
            if (d != 0 && d < sample.timestamp && sample.timestamp <= d + kAudioSoundOffLeadMs) wait = sample.timestamp - d;
          }
        }
        if (wait > 0) vex_sleep(wait);
        vex_AutoMutex guard(&lock_);
        // A muted player has still come this far: its playing time follows,
        // as it does for written sound, while it has a clock.
        if (clock_ != nullptr) {
          clock_->UpdateByAudioPlayer(sample.timestamp);
          lastWritten_.store(sample.timestamp);
        }
        continue;
      }
      if (pcm.data != nullptr) {
        // Called without the lock, because WriteChunk takes it for each step; the first callback
        // tells the chunker when a stop has come.
        chunker_.Write(
            pcm, audio_, [this] { return running_.load(); },
            [this](const uint8_t* data, uint32_t size, uint32_t t) { WriteChunk(data, size, t); });
      }
    }
    vex_sleep(kTurnRestMs);
  }
  vex_AutoMutex guard(&lock_);
  audio_.Destroy();
}

}  // namespace VEX_Common_Player
