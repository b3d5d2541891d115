/*
 * Plays audio locations one after another on a worker thread and queues their packets as samples
 * of a single audio track. Callers only record a location, a seek or a limit under the mutex; the
 * worker polls the state, opens a waiting location, queues a header, then reads packets until the
 * end, the play limit or a stop. Each packet time passes through the shared time line, which
 * carries the end of one location into the next. The state then tells the caller that another
 * location can be handed over.
 */
#include "CQZAudioSource.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "LocationText.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace VEX_Common_HLS {

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_sleep;

namespace {
constexpr size_t kFromUrlBytes = sizeof(VexMSFrom::_url);
}  // namespace

CQZAudioSource::CQZAudioSource() = default;

CQZAudioSource::~CQZAudioSource() {
  // The worker uses the manager and the demuxer, so it has to be stopped before either is
  // released.
  stopSource();
  ReleaseManager();
  CloseLocation();
}

int32_t CQZAudioSource::setOpenParam(const MediaSourceOpenParam* param) {
  int32_t result = CQZDemuxSource::setOpenParam(param);
  if (result == VMS_OK && location()[0] != '\0') SetState(kStateLocationWaiting);
  return VMS_OK;
}

int32_t CQZAudioSource::open() {
  VEX_INFO("audio source open!\n");
  return VMS_OK;
}

int32_t CQZAudioSource::run() {
  VEX_INFO("audio source start!\n");
  std::lock_guard<std::mutex> once(runLock_);
  if (isAttached() && !finished_.load()) return VMS_OK;
  // Cleared before the start, because a worker that ends quickly sets it to true and a later store
  // would erase that. A failed start sets it again, so the next run() retries.
  finished_.store(false);
  if (!StartWorker()) finished_.store(true);
  return VMS_OK;
}

int32_t CQZAudioSource::stopSource() {
  VEX_INFO("audio source stop!\n");
  StopWorker();
  return VMS_OK;
}

int32_t CQZAudioSource::seekTo(const int32_t* positionMs) {
  if (finished_.load()) {
    VEX_ERROR("seekTo fail (thread dont work)!\n");
    return VMS_E_WRONG_STATE;
  }
  if (positionMs != nullptr) {
    vex_AutoMutex lock(&mutex_);
    // Only records the seek; the worker carries it out before its next read.
    timeline_.seekTo(*positionMs);
  }
  return VMS_OK;
}

int32_t CQZAudioSource::setParam(int32_t id, const void* value) {
  if (id == VMS_PID_DURATION) {
    if (value == nullptr) return VMS_E_INVALID_ARG;
    vex_AutoMutex lock(&mutex_);
    timeline_.setPlayLimit(*static_cast<const int32_t*>(value));
    return VMS_OK;
  }
  if (id == VMS_PID_MEDIA_SOURCE_FROM && value != nullptr) {
    SwitchLocation(*static_cast<const VexMSFrom*>(value));
    // Called after SwitchLocation has released the mutex. It starts a worker if none is active and
    // otherwise changes nothing.
    run();
  }
  return VMS_OK;
}

void CQZAudioSource::SwitchLocation(const VexMSFrom& from) {
  vex_AutoMutex lock(&mutex_);
  timeline_.startLocation(from._seek_ms, from._duration_ms);
  if (from._url[0] != '\0') {
    // The record's text need not be terminated within its 1024 bytes.
    KeepLocation(from._url, kFromUrlBytes + 1);
    state_ = kStateLocationWaiting;
  } else {
    // An empty URL counts as a failed location, so a caller polling the state is not left waiting
    // for it.
    state_ = kStateLocationFailed;
  }
}

int32_t CQZAudioSource::getParam(int32_t id, int32_t* out) {
  if (id != VMS_PID_STATE) return VMS_OK;
  if (out == nullptr) return VMS_E_INVALID_ARG;
  *out = State();
  return VMS_OK;
}

int32_t CQZAudioSource::State() {
  vex_AutoMutex lock(&mutex_);
  return state_;
}

void CQZAudioSource::SetState(int32_t state) {
  vex_AutoMutex lock(&mutex_);
  state_ = state;
}

void CQZAudioSource::ut_thread_function() {
  while (running()) {
    if (State() != kStateLocationWaiting) {
      vex_sleep(10);
      continue;
    }
    PlayWaitingLocation();
  }
  CloseLocation();
  finished_.store(true);
  setRunning(false);
  SetState(kStateIdle);
}

void CQZAudioSource::PlayWaitingLocation() {
  // A played location stays open until the next one starts or the worker ends, so the old demuxer
  // is closed here.
  CloseLocation();
  if (initHLSDemuxContext() == VMS_OK) {
    AddMediaTrackInfo();
    DealHlsDemux();
    SetState(kStateLocationEnded);
    return;
  }
  // A stop makes the opening fail too, and that must not be reported as a fatal error.
  if (!running()) return;
  vex_sleep(20);
  // A second opening that works ends the round; the next round finds the
  // location still waiting and opens it afresh.
  if (initHLSDemuxContext() == VMS_OK || !running()) return;
  ReportFatal("can't open url\n");
  SetState(kStateLocationFailed);
}

int32_t CQZAudioSource::initHLSDemuxContext() {
  std::string url;
  {
    vex_AutoMutex lock(&mutex_);
    // Copied under the mutex, since a caller may replace the location while the slow opening runs
    // without the lock.
    url = location();
  }
  if (OpenDemuxer(url.c_str(), nullptr) != VMS_OK) return VMS_E_OPEN_FAILED;
  const AVFormatContext* format = demuxer();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    // The first audio stream wins. Without one the opening still succeeds with audioIndex_ at -1,
    // so no header or data is queued and reading runs on to the end sample.
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    audioIndex_ = static_cast<int>(i);
    timeBase_ = stream->time_base;
    codec_ = codecs().publish(stream->codecpar, stream->time_base);
    break;
  }
  return VMS_OK;
}

// Published codec contexts stay in the store for the header samples.
void CQZAudioSource::CloseLocation() {
  codec_ = nullptr;
  audioIndex_ = -1;
  CloseDemuxer();
}

void CQZAudioSource::AddMediaTrackInfo() {
  if (codec_ == nullptr) return;
  QZMediaSample* header = NewTrackHeader(QZ_TRACK_AUDIO, codec_);
  if (header == nullptr) return;
  header->trackInfo->codecType = codec_->codec_id == AV_CODEC_ID_OPUS ? QZ_AUDIO_CODEC_OPUS : QZ_AUDIO_CODEC_OTHER;
  SetAudioFormat(header->trackInfo, codec_);
  AddSample(QZ_TRACK_AUDIO, header);
}

bool CQZAudioSource::DoPendingSeek() {
  uint32_t target;
  {
    vex_AutoMutex lock(&mutex_);
    if (!timeline_.seekPending()) return true;
    target = timeline_.seekTarget();
  }
  if (audioIndex_ < 0 || timeBase_.num == 0) return false;
  // Milliseconds to stream units: 2000 ms at a time base of 1/90000 gives 2000 * 90000 / 1000 =
  // 180000. The check above rules out a division by zero.
  int64_t position = static_cast<int64_t>(target) * timeBase_.den / (static_cast<int64_t>(timeBase_.num) * 1000);
  int result = av_seek_frame(demuxer(), audioIndex_, position, AVSEEK_FLAG_BACKWARD);
  if (result < 0) {
    VEX_ERROR("av_seek_frame %d fail %d!\n", static_cast<int32_t>(target), result);
    return false;
  }
  vex_AutoMutex lock(&mutex_);
  timeline_.seekDone();
  return true;
}

void CQZAudioSource::DealHlsDemux() {
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr) return;
  while (running()) {
    if (paused()) {
      vex_sleep(20);
      continue;
    }
    // Restarted each round so that a seek or read gets the full budget, not what earlier rounds
    // left over.
    budget().restart(InterruptBudget::kReadBudgetMs);
    if (!DoPendingSeek()) break;
    int32_t cached = 0;
    if (manager() != nullptr) manager()->query(VMM_PID_AUDIO_CACHE_DURATION, &cached);
    // Reading pauses while more than 5000 is queued. The seek check comes earlier in the loop, so
    // a seek is still served during the pause.
    if (cached > kAudioCacheLimitMs) {
      VEX_INFO("VMM_PID_AUDIO_CACHE_DURATION get audio cache duration = %d > 5000\n", cached);
      vex_sleep(10);
      continue;
    }
    int result;
    do {
      VEX_INFO("av_read_frame start!\n");
      result = av_read_frame(demuxer(), packet);
      VEX_INFO("av_read_frame end! iRet =%d\n", result);
    } while (result == AVERROR(EAGAIN) && running());
    if (result < 0) {
      // End of file and read errors both end the location with an empty sample at timestamp 0; a
      // stop queues nothing.
      if (running()) AddEndSample(createMediaSample(0), 0);
      break;
    }
    bool ended = packet->stream_index == audioIndex_ && AddPacketSample(packet);
    // The packet is reused for each read, and its data has already been copied into the sample.
    av_packet_unref(packet);
    if (ended) break;
    vex_sleep(5);
  }
  av_packet_free(&packet);
}

void CQZAudioSource::AddEndSample(QZMediaSample* sample, uint32_t timestamp) {
  if (sample == nullptr) {
    VEX_ERROR("new QZMediaSample fail\n");
    return;
  }
  // The sequence runs on across locations and counts data and end samples, but not headers.
  sample->avSeq = ++sequence_;
  sample->timestamp = timestamp;
  sample->flags = SAMPLE_FLAG_END_OF_STREAM;
  AddSample(QZ_TRACK_AUDIO, sample);
  vex_AutoMutex lock(&mutex_);
  timeline_.endLocation();
}

bool CQZAudioSource::AddPacketSample(const AVPacket* packet) {
  auto raw = static_cast<uint32_t>(av_rescale_q(PacketTime(packet), timeBase_, AVRational{1, 1000}));
  uint32_t timestamp;
  bool pastLimit;
  {
    vex_AutoMutex lock(&mutex_);
    // Aligning and checking the limit share one lock, so a seek or new limit cannot slip in
    // between them.
    timestamp = timeline_.align(raw);
    pastLimit = timeline_.pastPlayLimit();
  }
  if (pastLimit) {
    // The sample that crosses the limit ends the location, without data.
    AddEndSample(createMediaSample(0), timestamp);
    return true;
  }
  QZMediaSample* sample = NewPacketSample(packet);
  // A sample that cannot be made is dropped and the location plays on; the time line has already
  // moved past it.
  if (sample == nullptr) return false;
  sample->avSeq = ++sequence_;
  sample->timestamp = timestamp;
  AddSample(QZ_TRACK_AUDIO, sample);
  return false;
}

}  // namespace VEX_Common_HLS
