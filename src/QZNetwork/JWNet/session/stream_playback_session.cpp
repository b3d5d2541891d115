/*
 * Turns the host's seeks into start-time queries and keeps media of the old time out of the buffer
 * after a drag. Seek only records the wish under stateLock_; the worker sends the query once the
 * shared send step has nothing left. A drag closes the span, and the last outstanding answer, a
 * new login or the answer timeout opens it again. After a reconnect the worker waits for an empty
 * video queue and then queries from an advanced start time.
 */
#include "stream_playback_session.h"

#include "mediakit/vex_log.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr uint32_t kRecordedVideoOption = 0x01;
constexpr uint32_t kRecordListOnlyOption = 0x04;
constexpr uint32_t kIgnoredInfoOption = 0x02;
constexpr uint32_t kKeepInfoOption = 0x01;
}  // namespace

CStreamPuPlaybackSession::CStreamPuPlaybackSession(bool recordListOnly) : recordListOnly_(recordListOnly) {}

// The worker calls this class's overrides, so it has to be stopped before they are gone.
CStreamPuPlaybackSession::~CStreamPuPlaybackSession() { Shutdown(); }

int CStreamPuPlaybackSession::Init(IQZRemoteCameraCallback* callback, const std::string& userName, const DcKey& key,
                                   const EntryEndpoint& server, const TokenBlob& token, uint32_t kind) {
  {
    // Reset before the base Init, which starts the worker that reads these fields. A seek made
    // before Init is forgotten here, so Seek belongs after it.
    vex_AutoMutex guard(&stateLock_);
    seekPending_ = false;
    startTimestamp_ = 0;
    tsQueryTick_ = 0;
    lastTsInfo_ = S2CTSDataInfoNofity();
    spanClosed_ = false;
    spanQuerySent_ = false;
    unansweredQueries_ = 0;
  }
  return CStreamSessionBase::Init(callback, userName, key, server, token, kind);
}

bool CStreamPuPlaybackSession::Seek(uint32_t time, bool drag, int32_t dataSource) {
  if (time == 0) return false;
  vex_AutoMutex guard(&stateLock_);
  if (time == startTimestamp_) return true;
  startTimestamp_ = time;
  dataSource_ = dataSource;
  seekPending_ = true;
  // A seek turns a list-only session into a playing one; LoginOptions reports this at the next
  // login.
  recordListOnly_ = false;
  if (drag) CloseSpan();
  VEX_INFO("recoonnect,start_timestamp_ = %d, duration = %d, data_source = %d", static_cast<int>(time), 0,
           static_cast<int>(dataSource));
  return true;
}

void CStreamPuPlaybackSession::RefuseArrivals(bool refuse) {
  const int32_t value = refuse ? 1 : 0;
  if (buffer_) buffer_->setParam(VMM_PID_REFUSE_ARRIVALS, &value);
}

void CStreamPuPlaybackSession::CloseSpan() {
  spanClosed_ = true;
  // A new generation makes an OpenSpan that is already under way for an earlier close give up.
  // Clearing the sent flag means that only a query sent after this close can open the span.
  ++spanGeneration_;
  spanQuerySent_ = false;
  RefuseArrivals(true);
}

void CStreamPuPlaybackSession::OpenSpan(uint32_t generation, bool describe) {
  if (videoFrames_) videoFrames_->ResetVideo();
  if (audioFrames_) audioFrames_->ResetAudio();
  vex_AutoMutex guard(&stateLock_);
  // If the caller read generation 3 and a drag has since made it 4, the span stays closed for the
  // newer query.
  if (!spanClosed_ || generation != spanGeneration_) return;
  spanClosed_ = false;
  // Arrivals are allowed before the headers are pushed, since the headers go into the same buffer.
  RefuseArrivals(false);
  if (describe && !PushMediaHeaders(loginMedia_, buffer_.get())) VEX_WARNING("playback media headers were not queued");
}

void CStreamPuPlaybackSession::OpenSpanAfterWait() {
  uint32_t generation;
  {
    vex_AutoMutex guard(&stateLock_);
    // The wait counts from the query and not from the close, so a query still held up behind other
    // sends does not time out.
    if (!spanClosed_ || !spanQuerySent_ || Now() - spanQueryTick_ <= kAnswerWaitMs) return;
    generation = spanGeneration_;
  }
  VEX_WARNING("no answer to the start-time query within %u ms, taking the media that comes", kAnswerWaitMs);
  OpenSpan(generation, true);
}

uint32_t CStreamPuPlaybackSession::StartTimestamp() {
  vex_AutoMutex guard(&stateLock_);
  return startTimestamp_;
}

bool CStreamPuPlaybackSession::RecordListOnly() {
  vex_AutoMutex guard(&stateLock_);
  return recordListOnly_;
}

uint32_t CStreamPuPlaybackSession::LoginOptions() {
  return kRecordedVideoOption | (RecordListOnly() ? kRecordListOnlyOption : 0);
}

bool CStreamPuPlaybackSession::IsTimeout() {
  const SessionTicks ticks = Ticks();
  uint32_t tsQueryTick;
  bool listOnly;
  {
    vex_AutoMutex guard(&stateLock_);
    tsQueryTick = tsQueryTick_;
    listOnly = recordListOnly_;
  }
  return SessionTimeout::Playback(ticks, listOnly, tsQueryTick, Now());
}

int CStreamPuPlaybackSession::DoMainLogicLoop() {
  if (ReceiveEndsLoop(RecvResponse(0))) return -1;
  OpenSpanAfterWait();
  GetFrameData();
  const int sent = SendPlaybackData();
  if (sent != kSendInProgress && sent != kSendDone) return -2;
  ReportRate();
  return 0;
}

void CStreamPuPlaybackSession::RequeryAfterReconnect() {
  int32_t queued = 0;
  const bool known = buffer_ && buffer_->query(VMM_PID_VIDEO_TRACK_INFO, &queued) == VMM_OK;
  VEX_INFO("reconnect,cache frame's num is %d", queued);
  // While video is still queued the restart flag stays set, and the next completed send pass
  // checks again.
  if (!known || queued != 0) return;
  vex_AutoMutex guard(&stateLock_);
  restartedAfterRunning_ = false;
  seekPending_ = true;
  // Playback is taken to have run since the last query: start 1000 and a query 30500 ms ago give
  // 1030. SendPlaybackData then renews tsQueryTick_, so these seconds are not added twice.
  const uint32_t seconds = tsQueryTick_ != 0 ? (Now() - tsQueryTick_) / 1000 : 0;
  startTimestamp_ += seconds;
  VEX_INFO("reconnect,start_timestamp_ = %d, duration = %d", static_cast<int>(startTimestamp_),
           static_cast<int>(seconds));
}

int CStreamPuPlaybackSession::SendPlaybackData() {
  const int sent = SendSessionData();
  if (sent != kSendDone) return sent;
  bool restarted;
  {
    vex_AutoMutex guard(&stateLock_);
    restarted = restartedAfterRunning_;
  }
  if (restarted) RequeryAfterReconnect();
  {
    vex_AutoMutex guard(&stateLock_);
    if (!seekPending_) return kSendDone;
    seekPending_ = false;
    tsQueryTick_ = Now();
    // Zero means that no query was sent yet, so a real tick of 0 is stored as 1.
    if (tsQueryTick_ == 0) tsQueryTick_ = 1;
    // Counted before the send, because a query that goes out only partly is finished by later
    // flushes that do not come back here.
    ++unansweredQueries_;
    if (spanClosed_) {
      spanQuerySent_ = true;
      spanQueryTick_ = Now();
    }
  }
  return SendRequest(CID_C2STSDataQuery);
}

int CStreamPuPlaybackSession::BuildMsgTSDataQuery(ByteStream& writer) {
  C2STSDataQuery m;
  {
    vex_AutoMutex guard(&stateLock_);
    if (startTimestamp_ == 0) return 0;
    m.startTime = startTimestamp_;
    if (dataSource_ != 0) {
      // The third mask bit marks the data source as present, giving 0x07 in all; source 0 leaves
      // it at 0x03. A source other than 0 and 1 is sent as 2.
      m.mask |= 0x04;
      m.dataSource = dataSource_ == 1 ? 1 : 2;
    }
  }
  m.mask |= 0x03;
  m.options = 0x01;
  m.deviceId = key_.deviceId;
  m.channel = key_.channel;
  m.linkWord = key_.linkWord;
  m.g02Byte = 1;
  const uint32_t size = BuildMessage(writer, m);
  return size == 0 ? -1 : static_cast<int>(size);
}

int CStreamPuPlaybackSession::OnMsgTSDataInfoNofity(const S2CTSDataInfoNofity& message) {
  if (message.options & kIgnoredInfoOption) return 0;
  bool spanStarts;
  uint32_t generation;
  {
    vex_AutoMutex guard(&stateLock_);
    lastTsInfo_ = (message.options & kKeepInfoOption) ? message : S2CTSDataInfoNofity();
    if (unansweredQueries_ > 0) --unansweredQueries_;
    // Answers are matched by count. With two queries out, the first answer leaves 1 and belongs to
    // the old time; the second leaves 0 and opens the span.
    spanStarts = spanClosed_ && spanQuerySent_ && unansweredQueries_ == 0;
    generation = spanGeneration_;
  }
  if (spanStarts) OpenSpan(generation, true);
  return 1;
}

// A new connection carries only the media of the queries sent on it, all of
// them for the time asked last.
int CStreamPuPlaybackSession::OnMsgLoginResponse(const ClientLoginResponse& message) {
  bool closed;
  uint32_t generation;
  {
    vex_AutoMutex guard(&stateLock_);
    // Queries of the old connection will get no answer on this one, and counting them would keep
    // the span closed.
    unansweredQueries_ = 0;
    closed = spanClosed_;
    generation = spanGeneration_;
  }
  loginMedia_ = DescribeMedia(message);
  // Opened before the base handler runs, which queues the media headers itself; hence no
  // describing here, which would queue them twice.
  if (closed) OpenSpan(generation, false);
  return CStreamSessionBase::OnMsgLoginResponse(message);
}

}  // namespace qznet
