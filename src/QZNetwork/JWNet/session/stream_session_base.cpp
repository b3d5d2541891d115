/*
 * Drives a stream session on its own worker thread through connecting, key exchange, login,
 * running and closing. A step that fails moves to closing, which clears everything tied to the
 * connection and then chooses between another attempt, idling and ending the thread. Derived
 * classes supply the running pass and the handling of their messages. stateLock_ guards the state
 * shared with other threads, while running_ tells the worker to stop and wakeFd_ cuts its socket
 * wait short.
 */
#include "stream_session_base.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

#include "MediaBufferManagerFactory.h"
#include "mediakit/vex_log.h"
#include "vexor/base/clock.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr uint32_t kSlowPassMs = 20;
constexpr uint32_t kPauseSliceMs = 50;
// Real-time pauses between steps that did not wait on the socket: short
// while a connection is being made, longer for a session that gave up.
constexpr auto kStepPause = std::chrono::milliseconds(2);
constexpr auto kIdlePause = std::chrono::milliseconds(50);
}  // namespace

const char* CStreamSessionBase::KindName(uint32_t kind) {
  switch (kind) {
    case kLive: return "LiveSession";
    case kPuPlayback: return "PuPlaybackSession";
    case kControl: return "ControlSession";
    case kDirectLive: return "DirectLiveSession";
    default: return "UnknownSession";
  }
}

// Ticks are 32-bit milliseconds that wrap, so ages are taken as unsigned differences and ticks are
// not compared directly.
uint32_t CStreamSessionBase::Now() { return vexbase::Clock().TickCount(); }

// If eventfd fails the descriptor is negative; the session still works, but a close cannot
// interrupt a socket wait.
CStreamSessionBase::CStreamSessionBase() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CStreamSessionBase::~CStreamSessionBase() {
  Shutdown();
  // Released only after Shutdown, because the worker queries this buffer and pushes into it.
  buffer_.reset();
  if (wakeFd_ >= 0) close(wakeFd_);
}

void CStreamSessionBase::WakeWorker() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  // The write makes the descriptor readable, which ends a receive that watches it. The result can
  // be ignored: a full counter refuses the write but is readable already.
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

// Clears running_ first and then wakes the worker wherever it may be waiting: the reconnect delay,
// the step pause or the socket. In the other order a woken worker could still see running_ set and
// wait again. Close and the destructors all come through here, so it must stand repeated calls.
void CStreamSessionBase::Shutdown() {
  {
    // Under the pause's lock, so a worker about to pause sees the change.
    std::lock_guard<std::mutex> lock(wakeMutex_);
    running_ = false;
  }
  backoff_.Stop();
  wake_.notify_all();
  WakeWorker();
  stop();
}

// Prepares all that the worker uses and starts it last. A negative result tells which part failed,
// with -6 covering both the buffer manager and the thread. The callback pointer is kept and used
// from the worker, so it must outlive the worker's run.
int CStreamSessionBase::Init(IQZRemoteCameraCallback* callback, const std::string& userName, const DcKey& key,
                             const EntryEndpoint& server, const TokenBlob& token, uint32_t kind) {
  if (!callback) {
    VEX_ERROR("intialize %s failed, JwSink is null!", KindName(kind));
    return -1;
  }
  callback_ = callback;
  userName_ = userName;
  server_ = server;
  key_ = key;
  channel_ = ToDeviceChannel(&key_);
  token_ = token;
  kind_ = kind;
  keys_.Reset();
  counter_.Reset();
  // Frame managers left by an earlier Init are reused.
  if (!audioFrames_) audioFrames_ = std::shared_ptr<FrameMgr>(new (std::nothrow) FrameMgr());
  if (!audioFrames_) return -2;
  if (!videoFrames_) videoFrames_ = std::shared_ptr<FrameMgr>(new (std::nothrow) FrameMgr());
  if (!videoFrames_) return -3;
  if (!sender_.Resize()) return -4;
  if (!receiver_.Resize()) return -5;
  {
    vex_AutoMutex guard(&stateLock_);
    loginOk_ = false;
    retryCount_ = 0;
    forceOffline_ = false;
    convertToLive_ = false;
    state_ = kIdle;
    subStep_ = 0;
    lastStatusReportTick_ = 0;
    lastRateReportTick_ = 0;
    sessionStartTick_ = lastLoginStartTick_ = lastMediaTick_ = Now();
  }
  // The login handlers already push media headers, so the manager exists
  // before the worker starts.
  buffer_ = VEX_Common_HLS::MakeMediaBufferManager();
  if (!buffer_) return -6;
  SetState(kConnecting);
  // Set before the start, since the thread function tests it first and would otherwise leave at
  // once.
  running_ = true;
  if (!start(0, KindName(kind_))) {
    running_ = false;
    return -6;
  }
  return 0;
}

int CStreamSessionBase::Close() {
  DrainStallRecords();
  Shutdown();
  return 0;
}

uint32_t CStreamSessionBase::CurrentState() {
  vex_AutoMutex guard(&stateLock_);
  return state_;
}

// Enters a state and restarts its sub-step and timer, even when the state stays the same. Some
// callers already hold stateLock_, so that lock has to be recursive.
void CStreamSessionBase::SetState(uint32_t state) {
  vex_AutoMutex guard(&stateLock_);
  if (state == kAdvance) {
    if (kind_ == kDirectLive) {
      // A direct session has no key exchange and goes from connecting straight to login.
      if (state_ == kConnecting) state_ = kLoggingIn;
    } else if (state_ >= kConnecting && state_ < kRunning) {
      // Depends on the states from kConnecting to kRunning being numbered in the order they are
      // passed through.
      ++state_;
    }
  } else {
    state_ = state;
  }
  subStep_ = 0;
  stateStartTick_ = Now();
}

// One turn makes one state step. However the loop ends, the connection is closed and running_
// cleared, which makes IsTimeout report the session as finished.
void CStreamSessionBase::ut_thread_function() {
  while (running_) {
    if (forceOffline_) {
      VEX_WARNING("DC(%s), %s force client offline!", key_.Text().c_str(), KindName(kind_));
      break;
    }
    history_.CheckMissing([this](int flags, const HistoryRanges& ranges) { ReportHistory(flags, ranges); });
    if (RunProc() < 0) break;
    YieldBetweenSteps();
  }
  Proc_Close();
  running_ = false;
  VEX_INFO("DC(%s), %s thread function exit!", key_.Text().c_str(), KindName(kind_));
}

void CStreamSessionBase::YieldBetweenSteps() {
  const uint32_t state = CurrentState();
  // These steps wait in their receive, on the socket itself.
  if (state >= kExchangingKey && state <= kRunning) return;
  std::unique_lock<std::mutex> lock(wakeMutex_);
  wake_.wait_for(lock, state == kIdle ? kIdlePause : kStepPause, [this] { return !running_; });
}

// Makes one step of the current state. Only a Reconnect that gives up direct mode returns below 0
// and so ends the thread.
int CStreamSessionBase::RunProc() {
  uint32_t state;
  {
    vex_AutoMutex guard(&stateLock_);
    state = state_;
    if (subStep_ > 1) {
      subStep_ = 0;
      return 0;
    }
  }
  switch (state) {
    case kConnecting: Proc_Connect(); return 0;
    case kExchangingKey: Proc_ExchangeKey(); return 0;
    case kLoggingIn: Proc_Login(); return 0;
    case kRunning: Proc_MainLogicLoop(); return 0;
    case kClosing: Proc_Close(); return Reconnect();
    default: {
      vex_AutoMutex guard(&stateLock_);
      // A refused login or used-up reconnects keep the session idle, with the thread alive;
      // otherwise idle leads back to connecting.
      if (!loginRefused_ && !reconnectExceeded_) SetState(kConnecting);
      return 0;
    }
  }
}

void CStreamSessionBase::Proc_Connect() {
  // Sub-step 0 starts the connect and sub-step 1 polls it once per pass, so the worker does not
  // block while the connection is made.
  if (subStep_ == 0) {
    const uint16_t result = socket_.Connect(server_.address, server_.port);
    if (result == en_tcp_sts_connected) {
      SetState(kAdvance);
    } else if (result == en_tcp_sts_connecting) {
      vex_AutoMutex guard(&stateLock_);
      subStep_ = 1;
      stateStartTick_ = Now();
    } else {
      SetState(kClosing);
    }
    return;
  }
  const uint16_t result = socket_.ConnectStateCheck();
  if (result == en_tcp_sts_connected) {
    SetState(kAdvance);
  } else if (result != en_tcp_sts_connecting || Now() - stateStartTick_ > kConnectWaitMs) {
    SetState(kClosing);
  }
}

// The request-then-answer steps of key exchange and login. True when the
// awaited answer has been handled.
bool CStreamSessionBase::AnswerStep(uint32_t requestId, uint32_t answerId) {
  // Sub-step 0 sends the request, over several passes if the socket takes it in parts; sub-step 1
  // waits for the answer.
  if (subStep_ == 0) {
    const int sent = SendRequest(requestId);
    if (sent == kSendDone) {
      vex_AutoMutex guard(&stateLock_);
      subStep_ = 1;
      // The login's answer wait counts from the start of the step.
      if (requestId == CID_ExchangeKeyRequest) stateStartTick_ = Now();
    } else if (sent != kSendInProgress || Now() - stateStartTick_ > kPartialSendWaitMs) {
      // Reached on a send error or refusal, or when a partial send has lasted too long since the
      // step began.
      SetState(kClosing);
    }
    return false;
  }
  // Other messages may come first. RecvResponse handles them and returns kRecvNothing, so the step
  // goes on waiting until its time is up.
  const int received = RecvResponse(answerId);
  if (received == kRecvHandled) return true;
  if (received != kRecvNothing || Now() - stateStartTick_ > kAnswerWaitMs) SetState(kClosing);
  return false;
}

void CStreamSessionBase::Proc_ExchangeKey() {
  if (AnswerStep(CID_ExchangeKeyRequest, CID_ExchangeKeyResponse)) SetState(kLoggingIn);
}

void CStreamSessionBase::Proc_Login() {
  const bool direct = kind_ == kDirectLive;
  const uint32_t request = direct ? CID_C2DClientLoginRequest : CID_ClientLoginRequest;
  const uint32_t answer = direct ? CID_D2CClientLoginResponse : CID_ClientLoginResponse;
  if (!AnswerStep(request, answer)) return;
  // An answer that was handled may still be a refusal, so loginOk_ decides and not the arrival of
  // the message.
  if (!loginOk_) {
    SetState(kClosing);
    return;
  }
  // Queued at each login, so a reconnected session asks for device audio again.
  if (audioEnabled_) requests_.PushAction(QZ_ACTION_DEVICE_AUDIO_ON, 0, 0);
  vex_AutoMutex guard(&stateLock_);
  SetState(kRunning);
  // Only a completed login clears the count, so failures add up across attempts that connect but
  // do not log in.
  retryCount_ = 0;
  loginRefused_ = false;
  // A session that logged in again starts its reconnect delays afresh, so
  // a failure hours later still reconnects.
  backoff_.OnLoggedIn();
}

void CStreamSessionBase::Proc_MainLogicLoop() {
  const uint32_t start = Now();
  if (socket_.State() != en_tcp_sts_connected || DoMainLogicLoop() < 0) {
    vex_AutoMutex guard(&stateLock_);
    // Tells a playback session that its media was cut off, so that it queries again from a later
    // time once logged in.
    restartedAfterRunning_ = true;
    SetState(kClosing);
    return;
  }
  if (DrainsStallsWhileRunning()) DrainStallRecords();
  const uint32_t took = Now() - start;
  if (took > kSlowPassMs) VEX_INFO("%s main loop pass took %u ms", KindName(kind_), took);
}

void CStreamSessionBase::DrainStallRecords() {
  if (!buffer_) return;
  int32_t record = 0;
  // Ends at the first query that is not VMM_OK, which relies on each successful query taking its
  // record out.
  while (buffer_->query(VMM_PID_BLOCK_ENTRY, &record) == VMM_OK) {
  }
}

// Clears what belongs to the old connection: keys, half-sent and half-received messages, and
// half-built frames. It runs both before a reconnect and when the thread ends.
void CStreamSessionBase::Proc_Close() {
  socket_.Close();
  keys_.Reset();
  sender_.Clear();
  receiver_.Clear();
  lastStatusReportTick_ = 0;
  // Restarted so that time spent offline does not count as media silence.
  lastMediaTick_ = Now();
  if (videoFrames_) videoFrames_->ResetVideo();
  if (audioFrames_) audioFrames_->ResetAudio();
  vex_AutoMutex guard(&stateLock_);
  loginOk_ = false;
  // The login limit counts from here while the session keeps trying, so it measures the current
  // attempt and not the whole outage.
  if (running_) lastLoginStartTick_ = Now();
}

int CStreamSessionBase::Reconnect() {
  if (!running_) return 0;
  ++retryCount_;
  if (kind_ == kDirectLive) {
    // Failures in a row up to the limit retry after a fixed pause. With a limit of four, the fifth
    // sets convertToLive_ and ends the thread.
    if (retryCount_ > kDirectRetriesBeforeLive) {
      VEX_WARNING("need convert mode from Direct LIVE to LIVE since retry count %u!", retryCount_);
      convertToLive_ = true;
      return -1;
    }
    SetState(kConnecting);
    PauseUnlessClosing(kDirectRetryPauseMs);
    return 0;
  }
  bool refused;
  {
    vex_AutoMutex guard(&stateLock_);
    refused = loginRefused_;
    // A refused login goes to idle, where RunProc does not connect again while loginRefused_ is
    // set.
    SetState(refused ? kIdle : kConnecting);
  }
  // The delay passes inside this call, so the lock above is released first; otherwise Ticks and
  // CurrentState would block other threads for as long.
  if (backoff_.Fail() == ReconnectBackoff::Turn::kRetry) {
    if (!running_) return 0;  // closed during the delay
    Report(play_state::kReconnecting, "Retry to Reconnect with stream_server(" + server_.Text() + ") \n");
    return 0;
  }
  vex_AutoMutex guard(&stateLock_);
  reconnectExceeded_ = true;
  SetState(kIdle);
  Report(play_state::kReconnectsExhausted);
  return 0;
}

void CStreamSessionBase::PauseUnlessClosing(uint32_t ms) {
  auto& clock = vexbase::Clock();
  const uint32_t start = clock.TickCount();
  while (running_) {
    const uint32_t passed = clock.TickCount() - start;
    if (passed >= ms) return;
    // Sleeps in slices so that a close is noticed within about 50 ms: a pause of 120 ms becomes
    // 50, 50 and 20.
    clock.SleepMs(std::min(kPauseSliceMs, ms - passed));
  }
}

SessionTicks CStreamSessionBase::Ticks() {
  // Copied under one lock, so the verdict rests on values that belong together.
  vex_AutoMutex guard(&stateLock_);
  SessionTicks ticks;
  ticks.running = running_;
  ticks.loggedIn = loginOk_;
  ticks.sessionStart = sessionStartTick_;
  ticks.lastLoginStart = lastLoginStartTick_;
  return ticks;
}

bool CStreamSessionBase::IsTimeout() {
  const SessionTicks ticks = Ticks();
  if (!ticks.running) VEX_WARNING("%s timeout, running_flag(0)!", KindName(kind_));
  return SessionTimeout::Base(ticks, Now());
}

bool CStreamSessionBase::NeedConvertToLive() { return kind_ == kDirectLive && convertToLive_; }

void CStreamSessionBase::Report(int32_t code, const std::string& text) {
  if (!callback_) return;
  // The callback gets a copy, so writing through the pointer does not change the session's own
  // channel. The text is valid only during the call.
  DeviceChannel channel = channel_;
  callback_->OnPlaystateChange(&channel, code, text.c_str());
}

void CStreamSessionBase::ReportHistory(int flags, const HistoryRanges& ranges) {
  if (!callback_) return;
  // The list lives only for this call, so the receiver has to copy what it wants to keep.
  IQZRemoteCameraCallback::RecordList list;
  list.reserve(ranges.size());
  for (const auto& [start, end] : ranges) list.emplace_back(static_cast<int32_t>(start), static_cast<int32_t>(end));
  DeviceChannel channel = channel_;
  callback_->OnNvrHistoryList(&channel, flags, &list);
}

int CStreamSessionBase::SendRequest(uint32_t commandId) {
  auto build = [this](uint32_t id, ByteStream& writer) { return BuildFor(id, writer); };
  auto sink = [this](const uint8_t* bytes, size_t length) { return socket_.Send(bytes, length); };
  return sender_.SendRequest(commandId, build, sink, &keys_, &counter_);
}

int CStreamSessionBase::FlushPendingSend() {
  auto sink = [this](const uint8_t* bytes, size_t length) { return socket_.Send(bytes, length); };
  return sender_.Flush(sink, &counter_);
}

// Follows the sender's builder contract: a positive size is sent, 0 means nothing to send and a
// negative value refuses. An unlisted command therefore sends nothing.
int CStreamSessionBase::BuildFor(uint32_t commandId, ByteStream& writer) {
  switch (commandId) {
    case CID_ExchangeKeyRequest: {
      // Keys are prepared only when none exist yet; Proc_Close resets them, so each new connection
      // exchanges its own.
      if (!keys_.Party() && !keys_.Init()) {
        VEX_WARNING("%s key exchange could not be prepared", KindName(kind_));
        return -1;
      }
      const uint32_t size = keys_.BuildRequest(writer);
      return size == 0 ? -1 : static_cast<int>(size);
    }
    case CID_ClientLoginRequest: return BuildMsgLoginRequest(writer);
    case CID_ClientActionNofity: return BuildMsgClientActionNofity(writer);
    case CID_C2SStatusReport: return BuildMsgStatusReport(writer);
    case CID_C2SUserDataNotify: return BuildMsgC2SUserDataNotify(writer);
    case CID_C2STSDataQuery: return BuildMsgTSDataQuery(writer);
    case CID_C2STSDataRequest: return BuildMsgTSDataRequest(writer);
    case CID_C2SNVRHistoryListQuery: return BuildMsgNvrHistoryListQuery(writer);
    case CID_C2DClientLoginRequest: return BuildMsgC2DClientLoginRequest(writer);
    case CID_C2DStatusReportRes: return BuildMsgC2DStatusReportResponse(writer);
    case CID_C2DActionNotify: return BuildMsgC2DActionNofity(writer);
    default: return 0;
  }
}

int CStreamSessionBase::RecvResponse(uint32_t awaitedId) {
  // Unsent bytes of a request are pushed again at the next pass, soon.
  const uint32_t wait = kind_ == kLive && !sender_.Pending() ? kLiveRecvWaitMicros : kRecvWaitMicros;
  // Watching wakeFd_ beside the socket lets Shutdown end the wait before its time.
  auto source = [this, wait](uint8_t* buffer, size_t size) { return socket_.Recv(buffer, size, wait, wakeFd_); };
  const uint32_t start = Now();
  const SessionReceiver::Status status = receiver_.Receive(source, &keys_, &counter_);
  if (Now() - start > kSlowPassMs) VEX_INFO("%s receive took %u ms", KindName(kind_), Now() - start);
  if (status == SessionReceiver::Status::kError) return kRecvError;
  if (status == SessionReceiver::Status::kNothing) return kRecvNothing;
  // At most one message is dispatched per call, so sending gets its turn between messages.
  const MsgHeader header = receiver_.Header();
  const int handled = Dispatch(header, receiver_.Message());
  if (handled != kRecvHandled) return handled;
  // An awaited id of 0 accepts any message. During login a handled message with another id yields
  // kRecvNothing, so it is not mistaken for the answer.
  return awaitedId != 0 && header.commandId != awaitedId ? kRecvNothing : kRecvHandled;
}

}  // namespace qznet
