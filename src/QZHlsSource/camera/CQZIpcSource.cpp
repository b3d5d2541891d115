/*
 * Runs one camera session on a worker thread and turns the units it reads into samples.
 * setOpenParam splits the location, run starts the worker, and ut_thread_function connects through
 * initIPCDemuxContext and then stays in DealIpc until the source is stopped or the session fails.
 * HandleUnit passes each unit on by its tag: pictures and sound go to AddSample, record lists to
 * the callback. The session belongs to the worker while it runs; a record query reaches it through
 * the range fields under mutex_.
 */
#include "CQZIpcSource.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ipc_bytes.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace VEX_Common_HLS {

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_sleep;
using VEX_Common_Player::vex_tick_count;

namespace {

// Empty fields leave no gap, so later ones move up: "a::c:d" gives a, c, d, which is one too few
// for setOpenParam.
std::vector<std::string> SplitFields(const char* location) {
  std::vector<std::string> fields;
  std::string field;
  for (const char* p = location;; ++p) {
    // The terminator counts as a separator, so the last field is stored before the loop ends.
    if (*p == ':' || *p == '\0') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
      if (*p == '\0') break;
    } else {
      field.push_back(*p);
    }
  }
  return fields;
}

// A header sample has no data bytes, only track info for the caller to fill in. Null means that an
// allocation failed, and nothing is left behind then.
QZMediaSample* HeaderSample(uint32_t trackType) {
  QZMediaSample* sample = createMediaSample(0);
  if (!sample) return nullptr;
  sample->trackInfo = createMediaTrackInfo(0);
  if (!sample->trackInfo) {
    releaseMediaSample(sample);
    return nullptr;
  }
  sample->flags = SAMPLE_FLAG_MEDIA_HEADER;
  sample->trackInfo->trackType = trackType;
  return sample;
}

QZMediaSample* FrameSample(const uint8_t* bytes, uint32_t size) {
  QZMediaSample* sample = createMediaSample(size);
  if (sample && size > 0) std::memcpy(sample->data, bytes, size);
  return sample;
}

}  // namespace

CQZIpcSource::CQZIpcSource() = default;

// The worker is stopped first, because it uses both the samples' manager and the session that are
// released after it.
CQZIpcSource::~CQZIpcSource() {
  stopSource();
  ReleaseManager();
  unitIPCDemuxContext();
}

// param is read here only after the base class has accepted it. Fields past the fourth are
// ignored.
int32_t CQZIpcSource::setOpenParam(const MediaSourceOpenParam* param) {
  int32_t result = CQZSourceBase::setOpenParam(param);
  if (result != VMS_OK) return result;
  callback_ = param->callback;
  user_ = param->user;
  std::vector<std::string> fields = SplitFields(location());
  if (fields.size() < 4) return VMS_E_INVALID_ARG;
  address_ = fields[0];
  kept_ = fields[1];
  login_ = fields[2];
  number_ = fields[3];
  return VMS_OK;
}

int32_t CQZIpcSource::open() {
  VEX_INFO("ipc source open!\n");
  return VMS_OK;
}

int32_t CQZIpcSource::run() {
  VEX_INFO("ipc source start!\n");
  // Set before the thread starts: the worker's loop tests running() and would end at once
  // otherwise.
  setRunning(true);
  start(kThreadStartArgument, nullptr);
  return VMS_OK;
}

// Both flags are raised before the thread is stopped: the worker's loops watch running(), and the
// session holds a pointer to abort_.
int32_t CQZIpcSource::stopSource() {
  VEX_INFO("Ipc source stop!\n");
  setRunning(false);
  abort_.store(1);
  vex_thread::stop();
  return VMS_OK;
}

int32_t CQZIpcSource::seekTo(const int32_t*) { return VMS_OK; }

// Ids other than the time range are accepted without effect. A new range replaces one that the
// worker has not sent yet.
int32_t CQZIpcSource::setParam(int32_t id, const void* value) {
  if (id != VMS_PID_TIME_RANGE) return VMS_OK;
  if (!value) return VMS_E_INVALID_ARG;
  const auto* pair = static_cast<const int32_t*>(value);
  vex_AutoMutex lock(&mutex_);
  rangeEnd_ = pair[0];
  rangeStart_ = pair[1];
  return VMS_OK;
}

int32_t CQZIpcSource::getParam(int32_t, int32_t*) { return VMS_OK; }

std::string CQZIpcSource::TextForCode(int code) {
  switch (code) {
    case kCodeWrongPassword:
      return "login failed [pwd err]\n";
    case kCodeTooManyUsers:
      return "login failed [user too much]\n";
    case kCodeConnectTimeout:
      return "connect failed [timeout]\n";
    case kCodeReadTimeout:
      return "read_packet failed [timeout]\n";
    default:
      return "connect failed [" + std::to_string(code) + "]\n";
  }
}

// Connecting and logging in get two tries, 50 ms apart. Once DealIpc has run there is no
// reconnect: a failure sets attempts to 2, so the next pass reports it and ends. A result of 0
// from DealIpc means the source was stopped, and nothing is reported.
void CQZIpcSource::ut_thread_function() {
  int attempts = 0;
  int code = 0;
  while (running()) {
    if (attempts >= 2) {
      ReportFatal(TextForCode(code).c_str());
      break;
    }
    // Destroys the session of a failed try before initIPCDemuxContext overwrites the pointer.
    unitIPCDemuxContext();
    code = initIPCDemuxContext();
    ++attempts;
    if (code != 0) {
      vex_sleep(50);
      continue;
    }
    code = DealIpc();
    if (code == 0) break;
    attempts = 2;
  }
  unitIPCDemuxContext();
}

int CQZIpcSource::initIPCDemuxContext() {
  // The location holds the login text: only the address is written out.
  VEX_INFO("connect camera %s\n", address_.c_str());
  session_ = ipc_tcp_create(address_.c_str());
  if (!session_) {
    VEX_ERROR("ipc_tcp_create failed, %s\n", address_.c_str());
    return VMS_E_OPEN_FAILED;
  }
  // Serves as the start of the connect timeout here and is not reset after the login, so DealIpc's
  // silence limit also counts from this moment until the first picture arrives.
  lastVideoTime_ = vex_tick_count();
  while (running()) {
    if (!session_->client) return VMS_E_FAIL;
    // 0 is connected, a negative state has failed, and a positive one is asked again after 20 ms.
    int state = ipc_tcp_check_connect(session_);
    if (state == 0) break;
    if (state < 0) return VMS_E_FAIL;
    if (vex_tick_count() - lastVideoTime_ > kConnectTimeoutMs) {
      VEX_WARNING("check_connect timeout\n");
      return kCodeConnectTimeout;
    }
    vex_sleep(20);
  }
  ipc_tcp_set_abort(session_, &abort_);
  int login = ipc_tcp_login(session_, login_.c_str());
  if (login != 0) return login;
  if (ipc_tcp_play_stream(session_, std::atoi(number_.c_str())) != 0) return VMS_E_FAIL;
  return 0;
}

// Does nothing without a session, so the worker and the destructor can both call it.
void CQZIpcSource::unitIPCDemuxContext() {
  if (!session_) return;
  VEX_INFO("unitIPCDemuxContext %p\n", static_cast<void*>(this));
  ipc_tcp_destroy(session_);
  session_ = nullptr;
}

void CQZIpcSource::SendPendingQuery() {
  vex_AutoMutex lock(&mutex_);
  // Two zeros mean that no query is waiting; the fields are cleared below so that each query goes
  // out once.
  if (rangeEnd_ == 0 && rangeStart_ == 0) return;
  ipc_tcp_query_record(session_, static_cast<uint32_t>(rangeStart_), static_cast<uint32_t>(rangeEnd_));
  rangeEnd_ = 0;
  rangeStart_ = 0;
}

int CQZIpcSource::DealIpc() {
  while (running()) {
    SendPendingQuery();
    // Only pictures renew this time: a camera that sends nothing but sound for over 5000 ms is
    // reported as a read timeout.
    if (vex_tick_count() - lastVideoTime_ > kSilenceTimeoutMs) return kCodeReadTimeout;
    // A session that fails while reading is reported with the text of a
    // refused login (code 1), whatever ended it.
    if (!session_ || !session_->client) return kCodeWrongPassword;
    // 0 means a unit is ready to fetch, a positive step that more reading is needed.
    int step = ipc_tcp_read_packet(session_);
    if (step < 0) return kCodeWrongPassword;
    if (step > 0) continue;
    const uint8_t* unit = nullptr;
    int size = 0;
    if (ipc_tcp_get_packet(session_, &unit, &size) != 0) continue;
    HandleUnit(unit, size);
  }
  ipc_tcp_stop(session_);
  return 0;
}

// Expects at least the tag byte. Units that return early, such as sound before the first key
// picture, skip the 10 ms pause at the end.
void CQZIpcSource::HandleUnit(const uint8_t* unit, int size) {
  VEX_INFO("get unit tag=%d key=%d tick=%u size=%d\n", unit[0], size > 1 ? unit[1] : 0, vex_tick_count(), size);
  switch (unit[0]) {
    case ipc_tcp::kTagH264:
    case ipc_tcp::kTagH265:
      if (size < 2) return;
      HandleVideo(unit, size);
      // Checked after HandleVideo, since that call may just have taken the first key picture.
      if (!haveFirstKey_) return;
      break;
    case ipc_tcp::kTagG711:
    case ipc_tcp::kTagAac:
      if (!haveFirstKey_ || size < 6) return;
      HandleAudio(unit, size);
      break;
    case ipc_tcp::kTagRecordList:
      HandleRecordList(unit, size);
      break;
    default:
      break;
  }
  vex_sleep(10);
}

void CQZIpcSource::HandleVideo(const uint8_t* unit, int size) {
  uint32_t now = vex_tick_count();
  lastVideoTime_ = now;
  uint8_t tag = unit[0];
  bool key = unit[1] == ipc_tcp::kVideoKeyPicture;
  // A codec change restarts the timeline: its header goes first, so the
  // key picture that carries the change opens the new timeline at 0 and
  // pictures after a non-key change wait for the next key picture.
  if (tag != videoType_) {
    if (videoType_ != 0) haveFirstKey_ = false;
    videoType_ = tag;
    if (QZMediaSample* header = HeaderSample(QZ_TRACK_VIDEO)) {
      header->trackInfo->codecType = tag == ipc_tcp::kTagH264 ? QZ_VIDEO_CODEC_H264 : QZ_VIDEO_CODEC_H265;
      AddSample(QZ_TRACK_VIDEO, header);
    }
  }
  if (key && !haveFirstKey_) {
    haveFirstKey_ = true;
    firstKeyTime_ = now;
  }
  if (!haveFirstKey_) return;
  QZMediaSample* sample = FrameSample(unit + 2, static_cast<uint32_t>(size - 2));
  if (!sample) return;
  sample->flags = key ? SAMPLE_FLAG_KEY_FRAME : 0;
  // Unsigned subtraction stays right when the tick count wraps. With the first key picture at tick
  // 50000, a picture at 50040 gets timestamp 40.
  sample->timestamp = now - firstKeyTime_;
  sample->avSeq = ++videoSeq_;
  AddSample(QZ_TRACK_VIDEO, sample);
}

void CQZIpcSource::HandleAudio(const uint8_t* unit, int size) {
  uint8_t tag = unit[0];
  // Bytes 2 to 5 hold the sample rate (low byte first), the sample bits and the channels. A new
  // header goes out only when these or the tag change, ahead of the first frame in the new format.
  if (tag != audioTag_ || std::memcmp(audioFormat_, unit + 2, 4) != 0) {
    audioTag_ = tag;
    std::memcpy(audioFormat_, unit + 2, 4);
    if (QZMediaSample* header = HeaderSample(QZ_TRACK_AUDIO)) {
      QZMediaTrackInfo* info = header->trackInfo;
      uint16_t rate = ipc_tcp::ReadLe16(unit + 2);
      info->codecType = tag == ipc_tcp::kTagG711 ? QZ_AUDIO_CODEC_G711A : QZ_AUDIO_CODEC_AAC;
      // Fields sent as 0 fall back to 8000 Hz, 16 bits and one channel.
      info->sampleRate = rate ? rate : 8000;
      info->sampleBits = unit[4] ? unit[4] : 16;
      info->channels = unit[5] ? unit[5] : 1;
      AddSample(QZ_TRACK_AUDIO, header);
    }
  }
  QZMediaSample* sample = FrameSample(unit + 6, static_cast<uint32_t>(size - 6));
  if (!sample) return;
  sample->avSeq = ++audioSeq_;
  AddSample(QZ_TRACK_AUDIO, sample);
}

void CQZIpcSource::HandleRecordList(const uint8_t* unit, int size) {
  if (!callback_ || size < 6) return;
  // Each range is two 32-bit values after a 6-byte head: 22 bytes give (22 - 6) / 8 = 2 ranges,
  // and a rest under 8 bytes is ignored. An empty list is reported too, with count 0.
  int32_t count = (size - 6) / 8;
  std::vector<int32_t> ranges(static_cast<size_t>(count) * 2);
  for (size_t i = 0; i < ranges.size(); ++i) ranges[i] = static_cast<int32_t>(ipc_tcp::ReadLe32(unit + 6 + 4 * i));
  // The array lives only until this call returns, so the callback must copy what it keeps.
  callback_->OnRecordRanges(user_, count, ranges.data());
}

}  // namespace VEX_Common_HLS
