#pragma once
// CStreamSessionBase: one TCP connection of a remote camera to a stream
// server (or, for the direct-live kind, to the device), driven by a worker
// thread of its own. The worker connects, runs the key exchange, logs in and
// then runs the kind's main loop: receive and handle one message, hand
// complete frames to the media buffer manager, send queued requests and
// keep-alives, report the receive rate. A failure closes the connection and
// reconnects after a doubling delay; a refused login or an exhausted delay
// leaves the session idle until it is closed.
//
// The four kinds derive from this class; the message builders and handlers
// live in stream_session_messages.cpp.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "IQZMediaBufferManager.h"
#include "JWNet/entry/dc_key.h"
#include "JWNet/camera/frame_mgr.h"
#include "JWNet/camera/login_outcome.h"
#include "JWNet/camera/nvr_history_book.h"
#include "JWNet/play_states.h"
#include "JWNet/camera/reconnect_backoff.h"
#include "JWNet/camera/sample_builder.h"
#include "session_receiver.h"
#include "session_requests.h"
#include "session_sender.h"
#include "session_timeout.h"
#include "stream_traffic_counter.h"
#include "Network/tcp_client_socket.h"
#include "codec/key_exchange.h"
#include "codec/login_messages.h"
#include "codec/record_messages.h"
#include "codec/status_messages.h"
#include "codec/user_data_messages.h"
#include "mediakit/vex_mutex.h"
#include "mediakit/vex_thread.h"
#include "qznetwork/qz_network.h"

namespace qznet {

class CStreamSessionBase : public VEX_Common_Player::vex_thread {
 public:
  enum Kind : uint32_t { kLive = 0, kPuPlayback = 1, kControl = 2, kDirectLive = 3 };
  enum State : uint32_t {
    kIdle = 0,
    kAdvance = 1,  // SetState only: move on to the kind's next state
    kConnecting = 2,
    kExchangingKey = 3,
    kLoggingIn = 4,
    kRunning = 5,
    kClosing = 6,
  };
  // SendRequest results.
  enum SendResult : int { kSendRefused = 0, kSendError = 1, kSendInProgress = 2, kSendDone = 3 };
  // RecvResponse results. The main loops go on after kRecvNothing and
  // kRecvHandled only: a receive error and a message that does not decode
  // both close the connection, and the session logs in again.
  enum RecvResult : int { kRecvError = 4096, kRecvDecodeFailed = 4097, kRecvNothing = 4098, kRecvHandled = 4099 };
  static bool ReceiveEndsLoop(int received) { return received != kRecvNothing && received != kRecvHandled; }

  static constexpr uint32_t kConnectWaitMs = 2000;
  static constexpr uint32_t kPartialSendWaitMs = 5000;
  static constexpr uint32_t kAnswerWaitMs = 10000;
  static constexpr uint32_t kKeepAliveMs = 30000;
  static constexpr uint32_t kMediaSilenceMs = 20000;
  static constexpr uint32_t kRateReportMs = 1000;
  static constexpr uint32_t kDirectRetryPauseMs = 100;
  static constexpr uint32_t kDirectRetriesBeforeLive = 4;
  static constexpr uint32_t kRecvWaitMicros = 10000;
  // A live session has nothing to do between arrivals but its reports, due
  // every second at the soonest, and the host's requests, which wake it: it
  // waits longer on its socket, where 10 ms steps cost a wake-up each.
  static constexpr uint32_t kLiveRecvWaitMicros = 40000;

  static const char* KindName(uint32_t kind);

  CStreamSessionBase();
  ~CStreamSessionBase() override;

  void ut_thread_function() override;

  // 0, or -1 null callback, -2/-3 no frame manager, -4/-5 buffers, -6 no
  // worker thread.
  virtual int Init(IQZRemoteCameraCallback* callback, const std::string& userName, const DcKey& key,
                   const EntryEndpoint& server, const TokenBlob& token, uint32_t kind);
  // Stops the worker and waits for it. A reconnect delay in progress ends
  // at once, so closing never waits out the delay.
  virtual int Close();
  // One step of the state machine; -1 ends the worker.
  virtual int RunProc();
  virtual bool IsTimeout();
  virtual bool NeedConvertToLive();
  virtual int DoMainLogicLoop() = 0;

  // The camera's media-source view forwards here.
  int32_t GetVideoCacheDuration(int32_t* out);
  int32_t GetSample(int32_t track, QZMediaSample* sample);
  int32_t GetBufferInfo(int32_t* out);
  int32_t GetTrackTime(int32_t track, int32_t* out);
  // The newest video sample's timestamp that reached the buffer, taken or not.
  int32_t GetArrivedVideoTime(int32_t* out);
  int32_t GetTrackInfo(int32_t track, int32_t* out);
  int32_t FlushTrack(int32_t track);
  uint64_t GetStreamStatistic();
  // What the two frame managers hold and have refused, by their accounting.
  // Each manager fills one track, so a connection holds at most twice
  // FrameMgr::kMaxHeldBytesPerTrack of frame data, whatever its peer sends.
  FrameHolding HeldFrames();

  // Host requests, queued for the worker.
  int PushOemData(const void* data, uint32_t length);
  int PushAudioData(const void* data, uint32_t length);
  int PushActionData(int32_t code, int32_t parameter, int32_t third);
  int PushPuHistoryQuery(uint32_t start, uint32_t end);
  void SetAudioEnabled(bool enabled) { audioEnabled_ = enabled; }
  // Called after new samples went into the buffer manager; set before Init.
  void SetArrivalSignal(std::function<void(int32_t track)> arrived) { arrived_ = std::move(arrived); }

  uint32_t Kind() const { return kind_; }
  uint32_t CurrentState();
  bool LoggedIn() const { return loginOk_; }
  uint32_t ReconnectDelayMs() const { return backoff_.DelayMs(); }

 protected:
  // Builders: the bytes written, 0 for nothing to send, below 0 to refuse.
  virtual int BuildMsgLoginRequest(ByteStream& writer);
  virtual int BuildMsgStatusReport(ByteStream& writer);
  virtual int BuildMsgClientActionNofity(ByteStream& writer);
  virtual int BuildMsgC2SUserDataNotify(ByteStream& writer);
  virtual int BuildMsgTSDataQuery(ByteStream& writer);
  virtual int BuildMsgTSDataRequest(ByteStream& writer);
  virtual int BuildMsgNvrHistoryListQuery(ByteStream& writer);
  virtual int BuildMsgC2DClientLoginRequest(ByteStream& writer);
  virtual int BuildMsgC2DStatusReportResponse(ByteStream& writer);
  virtual int BuildMsgC2DActionNofity(ByteStream& writer);

  // Handlers, on the worker thread; their results are not used.
  virtual int OnMsgLoginResponse(const ClientLoginResponse& message);
  virtual int OnMsgStatusReportResponse(const C2SStatusReportRes& message);
  virtual int OnMsgClientOfflineNotify(const ClientOfflineNotify& message);
  virtual int OnMsgFrameInfoNofity(const S2CFrameInfoNofity& message);
  virtual int OnMsgFrameDataResponse(const C2SFrameDataResponse& message);
  virtual int OnMsgS2COtherUserDataNotify(const S2COtherUserDataNotify& message);
  virtual int OnMsgS2CUserDataResponse(const S2CUserDataNotifyRes& message);
  virtual int OnMsgTSDataInfoNofity(const S2CTSDataInfoNofity& message);
  virtual int OnMsgNvrHistoryListNotify(const S2CNVRHistoryListNotify& message);
  virtual int OnMsgD2CClientLoginResponse(const D2CClientLoginResponse& message);
  virtual int OnMsgD2CStatusReport(const D2CStatusReport& message);
  virtual int OnMsgD2CStreamFrameDataResponse(const D2CStreamFrameDataResponse& message);

  // The login request's options word for this kind.
  virtual uint32_t LoginOptions();
  void ReportPrivateModel(uint32_t statusFlags);
  void ReportCard(uint32_t options);
  // Queues the media headers and marks the login as accepted.
  void AcceptLogin(const MediaDescription& media);

  int SendRequest(uint32_t commandId);
  int RecvResponse(uint32_t awaitedId);
  // The send step of the stream-server kinds: unsent bytes first, then at
  // most one message per queue that has something.
  int SendSessionData();
  // Pushes what is left of a partly sent message: 1 error, 2 still
  // unsent bytes, 3 nothing left.
  int FlushPendingSend();
  void GetFrameData();
  void ReportRate();
  void Report(int32_t code, const std::string& text);
  void Report(const PlayStateText& state) { Report(state.code, state.text); }
  void DrainStallRecords();
  // The media kinds empty the buffer manager's stall records every pass.
  virtual bool DrainsStallsWhileRunning() const { return kind_ == kLive; }
  SessionTicks Ticks();
  static uint32_t Now();

  // Stops the worker (idempotent); every destructor of a kind with state
  // the worker reads calls it first.
  void Shutdown();
  // Ends the worker's wait on its socket, so a request queued by the host
  // goes out now.
  void WakeWorker();

  IQZRemoteCameraCallback* callback_ = nullptr;
  std::string userName_;
  EntryEndpoint server_;
  DcKey key_;
  DeviceChannel channel_{};
  TokenBlob token_;
  uint32_t kind_ = kLive;

  CTCPClientSocket socket_;
  KeyExchange keys_;
  StreamTrafficCounter counter_;
  SessionSender sender_;
  SessionReceiver receiver_;
  std::shared_ptr<FrameMgr> audioFrames_;
  std::shared_ptr<FrameMgr> videoFrames_;
  SampleBuilder samples_;
  std::unique_ptr<IQZMediaBufferManager> buffer_;
  std::function<void(int32_t track)> arrived_;
  SessionRequests requests_;
  NvrHistoryBook history_;
  ReconnectBackoff backoff_;

  VEX_Common_Player::vex_CMutex stateLock_;
  uint32_t state_ = kIdle;
  uint32_t subStep_ = 0;
  uint32_t stateStartTick_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<bool> loginOk_{false};
  uint32_t retryCount_ = 0;
  std::atomic<bool> forceOffline_{false};
  std::atomic<bool> convertToLive_{false};
  bool reconnectExceeded_ = false;
  bool loginRefused_ = false;
  bool restartedAfterRunning_ = false;
  std::atomic<bool> audioEnabled_{false};

  uint32_t sessionStartTick_ = 0;
  uint32_t lastLoginStartTick_ = 0;
  uint32_t lastMediaTick_ = 0;
  uint32_t lastStatusReportTick_ = 0;
  uint32_t lastRateReportTick_ = 0;

 private:
  void SetState(uint32_t state);
  bool AnswerStep(uint32_t requestId, uint32_t answerId);
  void Proc_Connect();
  void Proc_ExchangeKey();
  void Proc_Login();
  void Proc_MainLogicLoop();
  void Proc_Close();
  // The reconnect rule after a close; -1 ends the worker.
  int Reconnect();
  int BuildFor(uint32_t commandId, ByteStream& writer);
  int Dispatch(const MsgHeader& header, const std::vector<uint8_t>& message);
  void ReportHistory(int flags, const HistoryRanges& ranges);
  // Sleeps on the process clock in short slices; returns early once the
  // session is closing.
  void PauseUnlessClosing(uint32_t ms);
  // Waits between steps: the steps that receive wait on the socket in
  // their receive and go straight on; the others pause on the wake event.
  void YieldBetweenSteps();

  std::mutex wakeMutex_;
  std::condition_variable wake_;
  // An eventfd that WakeWorker writes and the socket wait watches.
  int wakeFd_ = -1;
};

}  // namespace qznet
