#include "CQZHlsSource.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "LocationText.h"
#include "VexMSFrom.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace VEX_Common_HLS {

using VEX_Common_Player::vex_sleep;

namespace {

constexpr int32_t kVideoCacheLimitMs = 500;
constexpr int kReadFailuresBeforeReconnect = 3;
constexpr int kUngatedReads = 10;

}  // namespace

CQZHlsSource::CQZHlsSource() = default;

CQZHlsSource::~CQZHlsSource() {
  stopSource();
  ReleaseManager();
  unitHLSDemuxContext();
}

int32_t CQZHlsSource::open() {
  VEX_INFO("hls source open!\n");
  return VMS_OK;
}

// A second run while the worker reads is ignored: that worker would never
// end, so starting a new one would wait for ever. A worker that has ended
// (after its error report) is started afresh.
int32_t CQZHlsSource::run() {
  VEX_INFO("hls source start!\n");
  if (workerActive_.load()) return VMS_OK;
  workerActive_.store(true);
  if (!StartWorker()) workerActive_.store(false);
  return VMS_OK;
}

int32_t CQZHlsSource::stopSource() {
  VEX_INFO("hls source stop!\n");
  StopWorker();
  return VMS_OK;
}

int32_t CQZHlsSource::seekTo(const int32_t*) { return VMS_OK; }

// A new location (a link's replacement) restarts the worker on it, as a
// reconnect does: the key-frame gate starts afresh and the numbers run on,
// so the buffer manager takes the new location's headers as the next
// samples of their track (a header numbered 0 would be stale there).
// Other identifiers are accepted and change nothing.
int32_t CQZHlsSource::setParam(int32_t id, const void* value) {
  if (id != VMS_PID_MEDIA_SOURCE_FROM) return VMS_OK;
  if (value == nullptr) return VMS_E_INVALID_ARG;
  const auto* from = static_cast<const VexMSFrom*>(value);
  stopSource();
  firstKeyFrameTime_ = 0;
  KeepLocation(from->_url, sizeof from->_url);
  VEX_INFO("hls source replaced by %s\n", MaskLocation(location()).c_str());
  return run();
}

int32_t CQZHlsSource::getParam(int32_t, int32_t*) { return VMS_OK; }

void CQZHlsSource::ut_thread_function() {
  int attempt = 0;
  while (running()) {
    bool opened;
    if (attempt <= 1) {
      unitHLSDemuxContext();
      opened = initHLSDemuxContext(true) == VMS_OK;
      ++attempt;
    } else if (attempt == 2) {
      unitHLSDemuxContext();
      opened = initHLSDemuxContext(false) == VMS_OK;
      attempt = 3;
    } else {
      ReportFatal("can't open url\n");
      break;
    }
    if (!opened) {
      if (running()) vex_sleep(50);
      continue;
    }
    AddMediaTrackInfo();
    if (DealHlsDemux() == kStopped) break;
    attempt = 1;
  }
  unitHLSDemuxContext();
  workerActive_.store(false);
}

int32_t CQZHlsSource::initHLSDemuxContext(bool fast) {
  if (std::strlen(location()) < 512) VEX_INFO("source %p open url %s\n", static_cast<void*>(this), MaskLocation(location()).c_str());
  if (OpenDemuxer(location(), BuildOpenOptions(location(), fast)) != VMS_OK) return VMS_E_OPEN_FAILED;
  const AVFormatContext* format = demuxer();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      videoIndex_ = static_cast<int>(i);
      videoTimeBase_ = stream->time_base;
      videoCodec_ = codecs().publish(stream->codecpar, stream->time_base);
    } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      audioIndex_ = static_cast<int>(i);
      audioTimeBase_ = stream->time_base;
      audioCodec_ = codecs().publish(stream->codecpar, stream->time_base);
    }
  }
  return VMS_OK;
}

// The published codec contexts stay in the store: header samples may still
// point at them.
void CQZHlsSource::unitHLSDemuxContext() {
  videoCodec_ = nullptr;
  audioCodec_ = nullptr;
  videoIndex_ = -1;
  audioIndex_ = -1;
  CloseDemuxer();
}

void CQZHlsSource::AddMediaTrackInfo() {
  if (videoCodec_ != nullptr) AddTrackHeader(QZ_TRACK_VIDEO, videoCodec_);
  if (audioCodec_ != nullptr) AddTrackHeader(QZ_TRACK_AUDIO, audioCodec_);
}

void CQZHlsSource::AddTrackHeader(int32_t track, AVCodecContext* context) {
  QZMediaSample* header = NewTrackHeader(track, context);
  if (header == nullptr) return;
  QZMediaTrackInfo* info = header->trackInfo;
  if (track == QZ_TRACK_VIDEO) {
    info->codecType = context->codec_id == AV_CODEC_ID_HEVC ? QZ_VIDEO_CODEC_H265 : QZ_VIDEO_CODEC_H264;
  } else {
    info->codecType = context->codec_id == AV_CODEC_ID_AAC ? QZ_AUDIO_CODEC_AAC : QZ_AUDIO_CODEC_OTHER;
    SetAudioFormat(info, context);
  }
  header->avSeq = track == QZ_TRACK_VIDEO ? HeaderSequence(videoSeq_, videoZeroTaken_)
                                          : HeaderSequence(audioSeq_, audioZeroTaken_);
  AddSample(track, header);
}

bool CQZHlsSource::PassesKeyFrameGate(const AVPacket* packet) const {
  return firstKeyFrameTime_ != 0 || (packet->stream_index == videoIndex_ && packet->flags == AV_PKT_FLAG_KEY);
}

int CQZHlsSource::DealHlsDemux() {
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr) return kReconnect;
  int failures = 0;
  int reads = 0;
  int answer = kStopped;
  while (running()) {
    int32_t ignored = 0;
    while (manager() != nullptr && manager()->query(VMM_PID_BLOCK_ENTRY, &ignored) == VMM_OK) {
    }
    if (paused()) {
      vex_sleep(20);
      continue;
    }
    budget().restart(InterruptBudget::kReadBudgetMs);
    int32_t cached = 0;
    if (manager() != nullptr) manager()->query(VMM_PID_VIDEO_CACHE_DURATION, &cached);
    if (cached > kVideoCacheLimitMs) {
      VEX_INFO("%p get vide cache duration %d > 500\n", static_cast<void*>(this), cached);
      vex_sleep(50);
      continue;
    }
    int result;
    do {
      VEX_INFO("av_read_frame start!\n");
      result = av_read_frame(demuxer(), packet);
      VEX_INFO("av_read_frame end! iRet =%d\n", result);
    } while (result == AVERROR(EAGAIN) && running());
    if (result < 0) {
      VEX_WARNING("av_read_frame fail %d\n", result);
      if (++failures >= kReadFailuresBeforeReconnect) {
        firstKeyFrameTime_ = 0;
        answer = kReconnect;
        break;
      }
      vex_sleep(20);
      continue;
    }
    ++reads;
    failures = 0;
    VEX_INFO("packet stream %d flags %d pts %lld dts %lld size %d\n", packet->stream_index, packet->flags,
             static_cast<long long>(packet->pts), static_cast<long long>(packet->dts), packet->size);
    if (packet->stream_index != videoIndex_ && packet->stream_index != audioIndex_) {
      av_packet_unref(packet);
      vex_sleep(10);
      continue;
    }
    if (!PassesKeyFrameGate(packet)) {
      av_packet_unref(packet);
      if (reads > kUngatedReads) vex_sleep(10);
      continue;
    }
    AddPacketSample(packet);
    av_packet_unref(packet);
    vex_sleep(10);
  }
  av_packet_free(&packet);
  return answer;
}

// Each track's timestamps are converted with that track's own time base
// (containers such as MP4 give audio and video different ones).
void CQZHlsSource::AddPacketSample(const AVPacket* packet) {
  QZMediaSample* sample = NewPacketSample(packet);
  if (sample == nullptr) return;
  const bool video = packet->stream_index == videoIndex_;
  AVRational timeBase = video ? videoTimeBase_ : audioTimeBase_;
  auto raw = static_cast<uint32_t>(av_rescale_q(PacketTime(packet), timeBase, AVRational{1, 1000}));
  VEX_INFO("pts %u dts %lld\n", raw, static_cast<long long>(packet->dts));
  if (video) {
    ++videoSeq_;
    if (packet->flags == AV_PKT_FLAG_KEY) {
      sample->flags |= SAMPLE_FLAG_KEY_FRAME;
      if (firstKeyFrameTime_ == 0) firstKeyFrameTime_ = VEX_Common_Player::vex_time_ms() | 1u;
    }
    sample->avSeq = videoSeq_;
    sample->timestamp = aligner_.align(raw, QZ_TRACK_VIDEO, sample->avSeq);
    uint32_t timestamp = sample->timestamp;
    uint32_t avSeq = sample->avSeq;
    int size = packet->size;
    AddSample(QZ_TRACK_VIDEO, sample);
    VEX_INFO("add frame timestamp = %u ,avSeq = %u ,size =%d\n", timestamp, avSeq, size);
  } else {
    ++audioSeq_;
    sample->avSeq = audioSeq_;
    sample->timestamp = aligner_.align(raw, QZ_TRACK_AUDIO, sample->avSeq);
    AddSample(QZ_TRACK_AUDIO, sample);
  }
}

}  // namespace VEX_Common_HLS
