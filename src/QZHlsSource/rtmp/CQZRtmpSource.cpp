/*
 * Plays an RTMP location on a worker thread and turns its FLV tags into queued samples. run starts
 * the thread, and ut_thread_function repeats teardown, connecting and reading until it is stopped
 * or out of attempts. DealRtmp checks each message and passes it to HandleVideo or HandleAudio,
 * which send a header for a changed configuration and copy frames into samples. Frames of both
 * tracks are dropped until the first video key frame. Sequence numbers carry on over a reconnect,
 * while the stored configurations are cleared.
 */
#include "CQZRtmpSource.h"

#include <cstring>

#include "VexMSFrom.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace VEX_Common_HLS {

using VEX_Common_Player::vex_sleep;
using VEX_Common_Player::vex_time_ms;
using vexrtmp::RtmpMessage;

namespace {

constexpr uint8_t kFlvCodecAvc = 7;
constexpr uint8_t kFlvSoundAac = 10;
// One byte of frame type and codec, one of packet type and three of composition time.
constexpr size_t kAvcHead = 5;
constexpr size_t kAacHead = 2;
// The frame type in the high nibble of a video tag's first byte.
constexpr uint8_t kFlvKeyFrame = 1;
// The packet type in the second byte of an AVC or AAC tag.
constexpr uint8_t kFlvSequenceHeader = 0;
constexpr uint8_t kFlvMediaPacket = 1;

// Reads the first byte unchecked, so the payload must not be empty.
bool IsKeyFrameTag(const std::vector<uint8_t>& payload) { return (payload[0] >> 4) == kFlvKeyFrame; }

const char* TypeName(uint8_t type) {
  switch (type) {
    case vexrtmp::kRtmpMessageAudio:
      return "Audio";
    case vexrtmp::kRtmpMessageVideo:
      return "Video";
    case vexrtmp::kRtmpMessageData:
      return "Data";
    default:
      return "Unknown";
  }
}

// Builds a sample without data whose track info carries the configuration. The caller still has to
// set the codec and the sequence number.
QZMediaSample* HeaderSample(uint32_t trackType, const uint8_t* config, size_t size) {
  QZMediaSample* sample = createMediaSample(0);
  if (!sample) return nullptr;
  sample->trackInfo = createMediaTrackInfo(static_cast<uint32_t>(size));
  if (!sample->trackInfo) {
    releaseMediaSample(sample);
    return nullptr;
  }
  sample->flags = SAMPLE_FLAG_MEDIA_HEADER;
  sample->trackInfo->trackType = trackType;
  sample->trackInfo->extraSize = static_cast<uint32_t>(size);
  if (size > 0) std::memcpy(sample->trackInfo->extraData, config, size);
  return sample;
}

// True when `config` differs from the stored copy; a new copy is kept when
// it is small enough.
bool ConfigChanged(std::vector<uint8_t>& stored, const uint8_t* config, size_t size) {
  // Two empty configurations count as equal without calling memcmp.
  if (stored.size() == size && (size == 0 || std::memcmp(stored.data(), config, size) == 0)) return false;
  // A configuration of 1024 bytes or more is not kept, and clearing the store makes its next
  // arrival count as changed again.
  if (size < CQZRtmpSource::kMaxStoredConfig)
    stored.assign(config, config + size);
  else
    stored.clear();
  return true;
}

}  // namespace

CQZRtmpSource::CQZRtmpSource() = default;

CQZRtmpSource::~CQZRtmpSource() {
  VEX_INFO("rtmp source %p destroy\n", static_cast<void*>(this));
  // The worker adds samples to the buffer manager, so it has to end before the manager is
  // released.
  stopSource();
  ReleaseManager();
}

int32_t CQZRtmpSource::open() { return VMS_OK; }

int32_t CQZRtmpSource::run() {
  VEX_INFO("rtmp source start!\n");
  // Both flags are set before the thread starts, because its loops end as soon as they find
  // running() false.
  setRunning(true);
  keepReading_.store(true);
  start(kThreadStartArgument, nullptr);
  return VMS_OK;
}

int32_t CQZRtmpSource::stopSource() {
  VEX_INFO("rtmp source %p stop\n", static_cast<void*>(this));
  VEX_INFO("rtmp source stop!\n");
  if (running() || isAttached()) {
    // The flags go down before the thread is stopped: running() ends the loops here, and
    // keepReading_ is the flag the client was given to watch.
    setRunning(false);
    keepReading_.store(false);
    vex_thread::stop();
  }
  return VMS_OK;
}

int32_t CQZRtmpSource::seekTo(const int32_t*) { return VMS_OK; }

int32_t CQZRtmpSource::getParam(int32_t, int32_t*) { return VMS_OK; }

int32_t CQZRtmpSource::setParam(int32_t id, const void* value) {
  if (!value) return VMS_E_INVALID_ARG;
  if (id != VMS_PID_MEDIA_SOURCE_FROM) return VMS_OK;
  const auto* from = static_cast<const VexMSFrom*>(value);
  // The worker uses the counters and the location, so it is stopped before they are reset. The
  // flushes then drop samples of the old location before run starts the new one.
  stopSource();
  firstKeyTime_ = 0;
  haveFirstKey_ = false;
  videoSeq_ = 0;
  audioSeq_ = 0;
  videoZeroTaken_ = false;
  audioZeroTaken_ = false;
  flushTrack(QZ_TRACK_AUDIO);
  flushTrack(QZ_TRACK_VIDEO);
  KeepLocation(from->_url, sizeof from->_url);
  run();
  return VMS_OK;
}

void CQZRtmpSource::ut_thread_function() {
  VEX_INFO("ut_thread_function %p\n", static_cast<void*>(this));
  int attempts = 0;
  while (running()) {
    // Three failed connects in a row end the thread with the fatal report. After a connection that
    // did play, attempts restarts at 1, which leaves two tries.
    if (attempts >= 3) {
      ReportFatal("can't open url\n");
      break;
    }
    unitRtmp();
    ++attempts;
    if (initRtmp() != 0) {
      vex_sleep(50);
      continue;
    }
    // Zero means the source was stopped; 1 asks for a new connection.
    if (DealRtmp() == 0) break;
    attempts = 1;
  }
  unitRtmp();
}

int CQZRtmpSource::initRtmp() {
  VEX_INFO("rtmp connect %s\n", location());
  client_ = std::make_unique<vexrtmp::RtmpClient>(location());
  client_->SetStopFlag(&keepReading_);
  // Connecting gets 5 s time-outs; once the stream plays they drop to 1 s, so a silent read
  // returns soon enough to be counted.
  client_->SetTimeouts(5000, 5000);
  if (client_->PrepareHandshake() != 0) {
    VEX_ERROR("srs_rtmp_handshake error\n");
    return VMS_E_FAIL;
  }
  while (running()) {
    int state = client_->CheckConnect();
    if (state == 0) break;
    // A connect still pending is polled again every 20 ms; other non-zero states fail the attempt.
    if (state != vexrtmp::kRtmpConnectPending) {
      VEX_ERROR("srs_rtmp_check_connect error\n");
      return VMS_E_FAIL;
    }
    vex_sleep(20);
  }
  if (client_->DoSimpleHandshake() != 0) {
    VEX_ERROR("srs_rtmp_do_simple_handshake error\n");
    return VMS_E_FAIL;
  }
  if (client_->ConnectApp() != 0) {
    VEX_ERROR("srs_rtmp_connect_app error\n");
    return VMS_E_FAIL;
  }
  if (client_->PlayStream() != 0) {
    VEX_ERROR("srs_rtmp_play_stream error\n");
    return VMS_E_FAIL;
  }
  client_->SetTimeouts(1000, 1000);
  return 0;
}

void CQZRtmpSource::unitRtmp() {
  VEX_INFO("unitRtmp\n");
  client_.reset();
  // With the stored configurations gone, the first sequence header of the next connection is
  // passed on even when it is the same as before.
  videoConfig_.clear();
  audioConfig_.clear();
}

void CQZRtmpSource::DrainStallEntries() {
  IQZMediaBufferManager* buffers = manager();
  if (!buffers) return;
  int32_t value = 0;
  while (buffers->query(VMM_PID_BLOCK_ENTRY, &value) == 0) {
  }
}

// Sets pts to the message time, plus the composition offset for AVC frames. It also guarantees
// that a video payload has at least five bytes, which HandleVideo and IsKeyFrameTag rely on.
bool CQZRtmpSource::PresentationTime(const RtmpMessage& message, uint32_t& pts) {
  pts = message.timestamp;
  if (message.type != vexrtmp::kRtmpMessageVideo) return true;
  const std::vector<uint8_t>& p = message.payload;
  // Every AVC tag, sequence header included, carries the 5-byte head whose
  // end the payload is taken from.
  if (p.size() < kAvcHead || (p[0] & 0x0F) != kFlvCodecAvc) return false;
  if (IsKeyFrameTag(p) && p[1] == kFlvSequenceHeader) return true;
  // The composition time is a signed 24-bit offset.
  int32_t offset = (p[2] << 16) | (p[3] << 8) | p[4];
  // Extends the sign: bytes FF FF D8 give 0xFFFFD8, which becomes -40, so a message at 1000 is
  // presented at 960.
  if (offset & 0x800000) offset -= 0x1000000;
  pts = message.timestamp + static_cast<uint32_t>(offset);
  return true;
}

int CQZRtmpSource::DealRtmp() {
  int failures = 0;
  RtmpMessage message;
  while (running()) {
    DrainStallEntries();
    message.payload.clear();
    int result = client_->ReadPacket(message);
    if (result != 0) {
      VEX_WARNING("srs_rtmp_read_packet ret=%d\n", result);
      // Only failures in a row count, as a usable message sets the counter back to 0. The twelfth
      // returns without sleeping.
      if (++failures >= kReadFailuresBeforeReconnect) return 1;
      vex_sleep(50);
      continue;
    }
    uint32_t pts = 0;
    // Has to come before the key frame test below, which reads the first byte of a video payload.
    if (!PresentationTime(message, pts)) {
      VEX_WARNING("srs_utils_parse_timestamp ret=%d\n", kBadVideoTag);
      return 1;
    }
    failures = 0;
    const std::vector<uint8_t>& p = message.payload;
    bool key = message.type == vexrtmp::kRtmpMessageVideo && IsKeyFrameTag(p);
    VEX_INFO("get packet type=%s, iframe=%d dts=%u pts=%u size=%d\n", TypeName(message.type), key ? 1 : 0,
             message.timestamp, pts, static_cast<int>(p.size()));
    if (message.type == vexrtmp::kRtmpMessageVideo)
      HandleVideo(message, pts);
    else if (message.type == vexrtmp::kRtmpMessageAudio && p.size() >= kAacHead && (p[0] >> 4) == kFlvSoundAac)
      HandleAudio(message, pts);
  }
  return 0;
}

void CQZRtmpSource::HandleVideo(const RtmpMessage& message, uint32_t pts) {
  const std::vector<uint8_t>& p = message.payload;
  const uint8_t* body = p.data() + kAvcHead;
  size_t size = p.size() - kAvcHead;
  if (p[1] == kFlvSequenceHeader) {
    // Sequence headers pass before any key frame has been seen, so a decoder can be set up first.
    if (ConfigChanged(videoConfig_, body, size)) SendVideoHeader(body, size);
    return;
  }
  if (p[1] != kFlvMediaPacket) return;
  bool key = IsKeyFrameTag(p);
  if (key && !haveFirstKey_) {
    haveFirstKey_ = true;
    firstKeyTime_ = vex_time_ms();
  }
  if (!haveFirstKey_) return;
  QZMediaSample* sample = createMediaSample(static_cast<uint32_t>(size));
  if (!sample) return;
  if (size > 0) std::memcpy(sample->data, body, size);
  sample->flags = key ? SAMPLE_FLAG_KEY_FRAME : 0;
  sample->timestamp = pts;
  // Counting up first numbers the first frame 1 and leaves 0 for a header that comes before it.
  sample->avSeq = ++videoSeq_;
  VEX_INFO("rtmp add frame timestamp = %u ,avSeq = %u ,size =%d\n", pts, sample->avSeq, static_cast<int>(size));
  AddSample(QZ_TRACK_VIDEO, sample);
}

void CQZRtmpSource::HandleAudio(const RtmpMessage& message, uint32_t pts) {
  const std::vector<uint8_t>& p = message.payload;
  const uint8_t* body = p.data() + kAacHead;
  size_t size = p.size() - kAacHead;
  if (p[1] == kFlvSequenceHeader) {
    if (ConfigChanged(audioConfig_, body, size)) SendAudioHeader(body, size, p[0]);
    return;
  }
  // Audio waits for the first video key frame, so a stream with audio alone yields headers but no
  // frames.
  if (p[1] != kFlvMediaPacket || !haveFirstKey_) return;
  QZMediaSample* sample = createMediaSample(static_cast<uint32_t>(size));
  if (!sample) return;
  if (size > 0) std::memcpy(sample->data, body, size);
  sample->timestamp = pts;
  sample->avSeq = ++audioSeq_;
  AddSample(QZ_TRACK_AUDIO, sample);
}

void CQZRtmpSource::SendVideoHeader(const uint8_t* config, size_t size) {
  QZMediaSample* header = HeaderSample(QZ_TRACK_VIDEO, config, size);
  if (!header) return;
  header->trackInfo->codecType = QZ_VIDEO_CODEC_H264;
  header->avSeq = HeaderSequence(videoSeq_, videoZeroTaken_);
  AddSample(QZ_TRACK_VIDEO, header);
}

void CQZRtmpSource::SendAudioHeader(const uint8_t* config, size_t size, uint8_t tagHeader) {
  QZMediaSample* header = HeaderSample(QZ_TRACK_AUDIO, config, size);
  if (!header) return;
  static const uint32_t kRates[4] = {5500, 11025, 22050, 44100};
  QZMediaTrackInfo* info = header->trackInfo;
  info->codecType = QZ_AUDIO_CODEC_AAC;
  // The low four bits of the tag byte describe the sound: 0xAF has rate index 3, the 16-bit flag
  // and the stereo flag, giving 44100 Hz, 16 bits and 2 channels.
  info->channels = (tagHeader & 0x01) ? 2 : 1;
  info->sampleRate = kRates[(tagHeader >> 2) & 0x03];
  info->sampleBits = (tagHeader & 0x02) ? 16 : 8;
  header->avSeq = HeaderSequence(audioSeq_, audioZeroTaken_);
  AddSample(QZ_TRACK_AUDIO, header);
}

}  // namespace VEX_Common_HLS
