/*
 * Runs one server session as a message loop. Public calls, timer ticks and socket events are put
 * into three queues, and the session thread takes one message per pass and handles it, so protocol
 * steps do not overlap. A login leads to the pending query or download, keepalive timers watch the
 * connection, and results leave through Notify. A session created with port 0 is a worker for URL
 * downloads: it has no server connection, its calls act at once instead of being queued, and
 * StartCompose turns it into a queue-driven session.
 */
#include "server_proc.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

#include <InterruptBudget.h>
#include <corekit/log_file.h>
#include <vexor/base/clock.h>
#include <vexor/base/debug_output.h>

#include "wire/frame_reader.h"
#include "net_text.h"
#include "wire/push_message_parser.h"
#include "records/record_query.h"
#include "server_manager.h"
#include "session_blocks.h"

namespace netlet {
namespace {

constexpr int kServerChannel = kSessionLogChannel;
constexpr char kPushLoginCommand[] = "client_login_pushmessage_req";
constexpr char kRecordLoginCommand[] = "client_login_download_req";

// Serialises the timer window procedure against a session that unlinks its
// window while another thread dispatches a tick to it.
std::mutex g_windowLinks;

}  // namespace

CServerProc::CServerProc(uint32_t address, uint16_t port)
    : CThread("netlet session"), urlBudget_(std::make_unique<VEX_Common_HLS::InterruptBudget>()) {
  // The window exists to receive WM_TIMER. Its ticks arrive while the thread that created it
  // dispatches messages; without a window SetTimer does nothing and no timeout fires.
  window_ = CreateWindowExW(0, L"Static", L"CServerProc", WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window_) {
    // The lock covers both links, so a message that arrives in between waits until previousProc_
    // is set as well.
    std::lock_guard<std::mutex> guard(g_windowLinks);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previousProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CServerProc::TimerWindowProc)));
  }
  session_.SetServer(address, port);
  worker_ = port == 0;
  // A worker starts no thread here, because it has no server whose messages it could wait for.
  if (port != 0) Start();
}

// The order matters: the work flag and the abort end a pass that is busy or blocked in a URL read,
// the window is unlinked so that no tick reaches this object, and the join comes while the members
// still exist.
CServerProc::~CServerProc() {
  work_ = false;
  urlBudget_->abort();
  if (window_) {
    {
      std::lock_guard<std::mutex> guard(g_windowLinks);
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    }
    // A window can be destroyed only by the thread that created it. From another thread WM_CLOSE
    // is posted instead, and as the session is unlinked by then, DefWindowProcW destroys the
    // window on its own thread.
    if (!DestroyWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
  }
  StopAndJoin();
}

// A tick becomes a queued request whose id is the timer id, so the timeout is handled on the
// session thread. It is posted under the lock, which keeps the session from being unlinked
// meanwhile. The previous procedure is called after the lock is released, since it may send
// further messages to this window and the mutex is not recursive.
LRESULT CALLBACK CServerProc::TimerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_windowLinks);
    auto* session = reinterpret_cast<CServerProc*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (session && msg == WM_TIMER) {
      session->PostRequest(static_cast<int>(wParam));
      return 0;
    }
    previous = session ? session->previousProc_ : nullptr;
  }
  return previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CServerProc::SetParam(const ServerKey& key, const std::string& token) {
  std::lock_guard<std::mutex> guard(queueLock_);
  key_ = key;
  token_ = token;
  session_.SetKey(key);
}

void CServerProc::LoginMsgServer(uint32_t address, uint16_t port) {
  // The block carries the struct to HandleRequest, where FromBlock must name the same type.
  PostRequest(kReqLoginPush, Block(PushServerAddress{address, port}));
}

void CServerProc::QueryRecord(const RecordQueryParam& query) { PostRequest(kReqQueryRecord, Block(query)); }

int CServerProc::StartDownload(const ::DownloadRecord& record, bool force) {
  if (worker_) return StartUrlDownload(record, force);
  // The force flag travels as one byte behind the record, so the handler gets the whole message
  // and not just a record.
  PostRequest(kReqDownload, Block(record) + std::string(1, force ? '\1' : '\0'));
  work_ = true;
  return 0;
}

void CServerProc::SetWaiting(const ::DownloadRecord& record, bool force) {
  if (worker_) {
    const std::string id = FieldText(record.achRecordID);
    // An empty id must not match the empty current id of an idle session.
    if (force || (!id.empty() && id == SharedCurrent())) {
      // The running record's id is read before the stop: under force it is this record that goes
      // back to waiting, whichever record was passed in.
      const std::string current = SharedCurrent();
      if (StopUrlRun() && !current.empty()) CServerManager::Instance().List().SetWaiting(current);
    } else {
      CServerManager::Instance().List().SetWaiting(id);
    }
    return;
  }
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    // Cleared on the caller's thread, so work in progress can see it before the pause request gets
    // its turn in the queue. Pausing some other record leaves the flag alone.
    if (force || FieldText(record.achRecordID) == sharedRecordId_) work_ = false;
  }
  PostRequest(kReqPause, Block(record));
}

void CServerProc::SetDustbin(const ::DownloadRecord& record) {
  const std::string id = FieldText(record.achRecordID);
  bool current = false;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    current = !id.empty() && id == sharedRecordId_;
    // The comparison and the flag change share one lock, so the current record cannot change
    // between them.
    if (current && !worker_) work_ = false;
  }
  // Any other record of this server is only a list entry: it goes to the
  // dustbin at once. Queued, it would wait behind a composition that holds
  // the session for its whole pass, the user's delete seemingly ignored.
  if (current && !worker_) {
    PostRequest(kReqDustbin, Block(record));
    return;
  }
  if (current) StopUrlRun();
  CServerManager::Instance().List().SetDustbin(id);
}

void CServerProc::StartCompose(const ::DownloadRecord& record) {
  // Run chooses its path by worker_, so this must be set before Start; otherwise the new thread
  // would enter the URL download. The request may be posted before the thread exists, as the queue
  // holds it until the first pass.
  worker_ = false;
  work_ = true;
  PostRequest(kReqCompose, Block(record));
  Start();
}

void CServerProc::StopServer() {
  if (worker_) {
    // The id is read before the run is stopped, so the interrupted record can be put back to
    // waiting afterwards.
    const std::string current = SharedCurrent();
    if (StopUrlRun() && !current.empty()) CServerManager::Instance().List().SetWaiting(current);
    return;
  }
  // A composition in progress holds the thread until it ends: cancelled
  // through the work flag, it stops before its next frame, so the caller
  // (the GUI thread at logout) is not held for the rest of the pass. A
  // record cut off in its watermark pass keeps its composing state and its
  // side files: the client composes it again at its next start.
  work_ = false;
  PostRequest(kReqStop);
  // The thread ends once the stop request has been handled.
  Stop(true);
}

// Queue 0 holds requests and timer ticks and is served before socket events. One wake-up is enough
// because the session thread is the single consumer.
void CServerProc::PostRequest(int id, std::string block) {
  Message message;
  message.request = id;
  message.block = std::move(block);
  std::lock_guard<std::mutex> guard(queueLock_);
  queues_[0].push_back(std::move(message));
  queued_.notify_one();
}

// Taking and releasing the lock closes a gap: without it the wake-up could fall between TakeNext's
// look at the stop flag and its sleep, and the thread would sleep on with the flag set.
void CServerProc::WakeToStop() {
  { std::lock_guard<std::mutex> guard(queueLock_); }
  queued_.notify_one();
}

void CServerProc::PostSocketEvent(const SocketEvent& event, const void* data) {
  Message message;
  message.isEvent = true;
  message.event = event;
  // The bytes are copied because the event is handled later, on the session thread, after this
  // call has returned to the socket side.
  if (data && event.length) message.data.assign(static_cast<const char*>(data), event.length);
  std::lock_guard<std::mutex> guard(queueLock_);
  // A lost connection is handled after the frames that came before it.
  queues_[event.kind == kSocketMedia || event.kind == kSocketLost ? 2 : 1].push_back(std::move(message));
  queued_.notify_one();
}

namespace {

// The second of the last queue line, one for every session of the process.
std::atomic<int64_t> g_lastQueueLineSecond{0};

// At most one line every 2 s tells how long the three queues are.
void WriteQueueLine(size_t requests, size_t answers, size_t media) {
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  int64_t last = g_lastQueueLineSecond.load();
  // With the last line at second 100, second 102 stays silent and 103 writes. A clock set back
  // (now below last) writes at once instead of staying silent until it catches up. Of several
  // sessions that read the same last value, the exchange lets one through.
  if ((now >= last && now - last <= 2) || !g_lastQueueLineSecond.compare_exchange_strong(last, now)) return;
  char line[96];
  std::snprintf(line, sizeof line, "req [%d], ack: [%d], data: [%d]", static_cast<int>(requests),
                static_cast<int>(answers), static_cast<int>(media));
  vexbase::OutputDebugText(line);
}

}  // namespace

// Takes one message, from the first queue that is not empty: requests, then answers, then media.
// With 5 media frames and 1 answer waiting, the answer goes first. False means that the thread was
// woken to stop with nothing queued.
bool CServerProc::TakeNext(Message* message) {
  std::unique_lock<std::mutex> guard(queueLock_);
  auto pending = [this] { return !queues_[0].empty() || !queues_[1].empty() || !queues_[2].empty(); };
  // Every request, timer tick and socket event arrives through the queues,
  // so an empty pass has nothing to look at until one is posted.
  queued_.wait(guard, [&] { return pending() || StopRequested(); });
  if (pending()) WriteQueueLine(queues_[0].size(), queues_[1].size(), queues_[2].size());
  for (auto& queue : queues_) {
    if (queue.empty()) continue;
    *message = std::move(queue.front());
    queue.pop_front();
    return true;
  }
  return false;
}

// One message per pass. False, returned for kReqStop, ends the thread; a pass without a message
// returns true and leaves the ending to the stop flag that CThread checks after it.
bool CServerProc::Run() {
  if (worker_) return doUrlDownload();
  Message message;
  if (!TakeNext(&message)) return true;
  if (message.isEvent) {
    HandleEvent(message);
    return true;
  }
  HandleRequest(message);
  return message.request != kReqStop;
}

void CServerProc::HandleEvent(const Message& message) {
  switch (message.event.kind) {
    // The kind has already decided the queue; from here on the message id alone decides the
    // handler.
    case kSocketText:
    case kSocketMedia:
      RouteText(message.event, message.data);
      break;
    case kSocketConnected:
      // A connection is not yet a login: the login frame goes out now, and its answer comes back
      // later as a text event.
      if (!session_.SendLoginFrame()) {
        LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kServerChannel, "[SendLoginFrame] send failed");
      }
      break;
    case kSocketConnectFailed:
      OnConnectFailed();
      break;
    case kSocketLost:
      OnConnectionLost();
      break;
    default:
      break;
  }
}

// Timer ids and request ids share this one switch, so their values must stay distinct.
void CServerProc::HandleRequest(const Message& message) {
  switch (message.request) {
    case kReqLoginPush: OnLoginPush(FromBlock<PushServerAddress>(message.block)); break;
    case kReqQueryRecord: OnQueryRecord(FromBlock<RecordQueryParam>(message.block)); break;
    case kReqDownload: OnDownloadRequest(message); break;
    case kReqPause: OnPause(FromBlock<::DownloadRecord>(message.block)); break;
    case kReqDustbin: OnDustbin(FromBlock<::DownloadRecord>(message.block)); break;
    case kReqCompose: OnComposeRequest(FromBlock<::DownloadRecord>(message.block)); break;
    case kReqStop:
      if (downloading_) {
        // The flag is cleared before the stop, as in KeepAliveLoss, so the download no longer
        // counts as running while it is being ended.
        downloading_ = false;
        StopDownloadRecord(kStopWaiting, false, true);
      }
      session_.SessionClose();
      // Emptied after the connection is closed, so messages left over from it are not handled.
      for (auto& queue : queues_) {
        std::lock_guard<std::mutex> guard(queueLock_);
        queue.clear();
      }
      break;
    case kTimerPushLogin: OnPushLoginTimeout(); break;
    case kTimerKeepAliveAnswer: OnKeepAliveAnswerTimer(); break;
    case kTimerKeepAlive: OnKeepAliveTimer(); break;
    case kTimerQueryRecord: OnQueryTimeout(); break;
    case kTimerDownloadStart: OnDownloadStartTimeout(); break;
    case kTimerDownloadTick: OnDownloadTick(); break;
    default: break;
  }
}

void CServerProc::RouteText(const SocketEvent& event, const std::string& text) {
  switch (event.msgId) {
    case NET_EVT_LOGIN_DOWNLOAD_ACK: OnLoginAnswer(event); break;
    case NET_EVT_KEEPALIVE_ACK:
      // The answer ends the wait and starts the pause before the next keepalive, which closes the
      // cycle that OnKeepAliveTimer begins.
      KillTimer(kTimerKeepAliveAnswer);
      SetTimer(kTimerKeepAlive, kKeepAliveMs);
      break;
    case NET_EVT_QUERY_RECORD_ACK: OnQueryAnswer(text); break;
    case NET_EVT_PUSH_MESSAGE: OnPushMessage(text); break;
    case NET_EVT_LOGIN_PUSH_ACK: OnPushLoginAnswer(event, text); break;
    case NET_EVT_START_DOWNLOAD_ACK: OnStartAnswer(event, text); break;
    case NET_EVT_DOWNLOAD_START: OnDownloadStartNtf(text); break;
    case NET_EVT_DOWNLOAD_FAIL: OnDownloadFail(); break;
    case NET_EVT_DOWNLOAD_FINISH: OnDownloadFinish(); break;
    case NET_EVT_H264_FRAME: OnDownloadVideoData(false, event, text); break;
    case NET_EVT_H265_FRAME: OnDownloadVideoData(true, event, text); break;
    case NET_EVT_AUDIO_FRAME: OnDownloadAudioData(event, text); break;
    case NET_EVT_IFRAME_INFO: OnIFrameInfoNtf(event, text); break;
    // Frames still queued belong to the download the server has stopped.
    case NET_EVT_STOP_DOWNLOAD_ACK: DropMedia(); break;
    default: break;
  }
}

void CServerProc::Notify(int id, const void* data, int dataSize, const void* extra, int extraSize) {
  CServerManager::Instance().Notify(id, data, extra, dataSize, extraSize);
}

// Setting a timer id that is already running restarts it. A timer repeats until it is killed,
// which is why one-time timeouts kill their own timer first.
void CServerProc::SetTimer(int id, uint32_t ms) {
  if (window_) ::SetTimer(window_, static_cast<UINT_PTR>(id), ms, nullptr);
}

void CServerProc::KillTimer(int id) {
  if (window_) ::KillTimer(window_, static_cast<UINT_PTR>(id));
}

void CServerProc::LoginRecordServer() {
  LoginParam login;
  login.serial = CServerManager::Instance().NextSerial();
  login.command = kRecordLoginCommand;
  // At most 255 bytes of the token are sent; a longer one is cut.
  login.token = token_.substr(0, 255);
  if (!session_.SessionLogin(login)) {
    ReportLoginFailure(kNetConnectNotStarted, "SessionLogin Failed!");
    return;
  }
  awaitingLogin_ = session_.State() == kConnecting;
}

void CServerProc::OnLoginAnswer(const SocketEvent& event) {
  awaitingLogin_ = false;
  session_.SetState(event.error == 0 ? kLoggedIn : kNotConnected);
  NetLoginResponse response{};
  response.nErrno = event.error;
  CopyText(response.achIP, FormatIPv4(event.localIp));
  response.wPort = event.localPort;
  OnLogin(response);
}

// Continues what was waiting for the login: a query for kind 1, the current record's download for
// kind 2. An empty device text in query_ means that no query is waiting, which is the state a
// failed login or a timeout leaves behind. The client gets the login response in either case, and
// keepalives start on success alone.
void CServerProc::OnLogin(NetLoginResponse& response) {
  response.key = key_;
  Notify(NET_NTF_LOGIN_DOWNLOAD_RSP, &response, sizeof response);
  if (response.nErrno != 0) {
    session_.SessionClose();
    ReportLoginFailure(kNetLoginFailed, "Login Server Failed!");
    return;
  }
  if (key_.emType == 1 && query_.key.achDeviceSn[0] != '\0') SendQuery();
  if (key_.emType == 2 && !currentRecordId_.empty()) DownloadRecord(currentRecordId_);
  SetTimer(kTimerKeepAlive, kKeepAliveMs);
}

// The failure of a login or connect, reported as the server kind expects.
void CServerProc::ReportLoginFailure(uint32_t code, const char* text) {
  awaitingLogin_ = false;
  if (key_.emType == 1) {
    const NetResult result = MakeResult(code, query_.key.dwQueryKind, text);
    // The query goes out with the failure so the client can match the two. It is cleared
    // afterwards, so that a later login does not send it again.
    Notify(NET_NTF_QUERY_RECORD_RSP, &result, sizeof result, &query_, sizeof query_);
    query_ = RecordQueryParam{};
  } else if (key_.emType == 2) {
    if (currentRecordId_.empty()) return;
    const NetResult result = MakeResult(code, 0, text);
    Notify(NET_NTF_DOWNLOAD_START_RSP, &result, sizeof result);
    downloading_ = false;
    // SetFailed needs the id, so the current record is cleared after it.
    CServerManager::Instance().List().SetFailed(currentRecordId_, false);
    SetCurrent("");
  } else if (key_.emType == 3) {
    KillTimer(kTimerPushLogin);
    const NetResult result = MakeResult(code, 0, text);
    Notify(NET_NTF_LOGIN_MSG_SERVER_RSP, &result, sizeof result);
  }
}

void CServerProc::OnConnectFailed() {
  session_.SetState(kNotConnected);
  NetLoginResponse response{};
  response.nErrno = 1;
  CopyText(response.achIP, "0.0.0.0");
  response.key = key_;
  Notify(NET_NTF_LOGIN_DOWNLOAD_RSP, &response, sizeof response);
  session_.SessionClose();
  ReportLoginFailure(kNetLoginFailed, "Login Server Failed!");
}

// The peer closed the connection or sent what can never be a frame: the
// session ends it at once, as a lost keepalive would a minute later.
void CServerProc::OnConnectionLost() {
  // A loss before the login answer is a failed login. After it, both keepalive timers are stopped
  // first, so that a later tick does not report the same loss again.
  if (awaitingLogin_) {
    session_.SetState(kNotConnected);
    session_.SessionClose();
    ReportLoginFailure(kNetLoginFailed, "Login Server Failed!");
    return;
  }
  KillTimer(kTimerKeepAlive);
  KillTimer(kTimerKeepAliveAnswer);
  KeepAliveLoss();
}

void CServerProc::OnLoginPush(const PushServerAddress& server) {
  // A push login that is under way or done makes a further request a no-op, so repeated calls do
  // not open a second connection.
  if (session_.State() == kConnecting || session_.State() == kLoggedIn) return;
  session_.SetServer(server.address, server.port);
  LoginParam login;
  login.serial = CServerManager::Instance().NextSerial();
  login.command = kPushLoginCommand;
  login.token = token_.substr(0, 255);
  if (!session_.SessionLogin(login)) {
    const NetResult result = MakeResult(kNetConnectNotStarted, 0, "SessionLogin Failed!");
    Notify(NET_NTF_LOGIN_MSG_SERVER_RSP, &result, sizeof result);
    return;
  }
  awaitingLogin_ = true;
  // One timer covers both the connecting and the wait for the answer.
  SetTimer(kTimerPushLogin, kPushLoginTimeoutMs);
}

void CServerProc::OnPushLoginAnswer(const SocketEvent& event, const std::string& text) {
  awaitingLogin_ = false;
  KillTimer(kTimerPushLogin);
  NetResult result{};
  if (text.empty()) {
    result = MakeResult(kNetNoText, 0, "has no data");
  } else {
    TextMessage message;
    ReadTextMessage(text.data(), text.size(), &message);
    result = MakeResult(event.error != 0 ? kNetServerError : kNetOk, 0, message.reason.c_str());
  }
  // Keepalives start on kNetOk alone. On a server error the client is told before the connection
  // is closed.
  if (result.dwErrID == kNetOk) SetTimer(kTimerKeepAlive, kKeepAliveMs);
  Notify(NET_NTF_LOGIN_MSG_SERVER_RSP, &result, sizeof result);
  if (result.dwErrID == kNetServerError) session_.SessionClose();
}

// The connection is closed as well, so that a later login request can
// connect again instead of being ignored while the session looks busy.
void CServerProc::OnPushLoginTimeout() {
  awaitingLogin_ = false;
  KillTimer(kTimerPushLogin);
  session_.SessionClose();
  const NetResult result = MakeResult(kNetTimeout, 0, "PushMsg Req Timeout!");
  Notify(NET_NTF_LOGIN_MSG_SERVER_RSP, &result, sizeof result);
}

void CServerProc::OnQueryRecord(const RecordQueryParam& query) {
  // Stored before the login is tried: when the session is not logged in, OnLogin sends the query
  // from here once the login succeeds.
  query_ = query;
  if (session_.State() == kLoggedIn) {
    SendQuery();
    return;
  }
  LoginRecordServer();
}

void CServerProc::SendQuery() {
  char data[512];
  // The serial text has no quotes in the format, so JsonString has to supply them along with the
  // escaping.
  std::snprintf(data, sizeof data, "{\"sn\":%s,\"device_id\":%d,\"channel\":%d,\"s_tm\":%lld,\"e_tm\":%lld}",
                JsonString(FieldText(query_.key.achSn)).c_str(), static_cast<int32_t>(query_.key.dwAutoID),
                static_cast<int32_t>(query_.key.dwChannel), static_cast<long long>(query_.s_tm),
                static_cast<long long>(query_.e_tm));
  const std::string frame = BuildRequest(CServerManager::Instance().NextSerial(), "query_record_req", data);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kServerChannel,
                                       "[OnQueryRecordReq] query record; request=query_record_req, data=%s", data);
  if (!session_.SessionSend(kTagQueryRecord, frame)) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kServerChannel,
                                          "[OnQueryRecordReq] send query record failed; request=query_record_req, "
                                          "data=%s",
                                          data);
  }
  // Set even when the send failed, so that the client still gets an outcome, as a timeout.
  SetTimer(kTimerQueryRecord, kQueryTimeoutMs);
}

// A query connection lives for one answer: it is closed when the answer
// ends or does not come, so no idle record-server connection stays behind
// (the next query logs in again).
void CServerProc::CloseQueryConnection() {
  KillTimer(kTimerKeepAlive);
  KillTimer(kTimerKeepAliveAnswer);
  session_.SessionClose();
}

void CServerProc::OnQueryTimeout() {
  KillTimer(kTimerQueryRecord);
  // An answer that came in time and waits behind this request is the
  // query's outcome (see OnDownloadStartTimeout).
  if (AnswerQueued(NET_EVT_QUERY_RECORD_ACK)) return;
  CloseQueryConnection();
  const NetResult result = MakeResult(kNetTimeout, query_.key.dwQueryKind, "Query Record Req Timeout!");
  Notify(NET_NTF_QUERY_RECORD_RSP, &result, sizeof result, &query_, sizeof query_);
  query_ = RecordQueryParam{};
}

// On failure the queued media is dropped and the client gets the error with its query. On success
// a query of kind 0 first gets one notice per segment, and then, as for the other kinds, a final
// notice that carries the last segment.
void CServerProc::OnQueryAnswer(const std::string& text) {
  KillTimer(kTimerQueryRecord);
  const QueryAnswer answer = ReadQueryAnswer(text, query_, key_);
  if (answer.code != kNetOk) {
    DropMedia();
    session_.SessionClose();
    const NetResult result = MakeResult(answer.code, query_.key.dwQueryKind, answer.text.c_str());
    Notify(NET_NTF_QUERY_RECORD_RSP, &result, sizeof result, &query_, sizeof query_);
    return;
  }
  if (query_.key.dwQueryKind == 0) {
    for (const RecordSegment& segment : answer.segments) Notify(NET_NTF_QUERY_RECORD_NTF, &segment, sizeof segment);
  }
  // This relies on kNetOk coming with at least one segment, as back() on an empty list is
  // undefined.
  const RecordSegment last = answer.segments.back();
  CloseQueryConnection();
  Notify(NET_NTF_QUERY_RECORD_FIN, &last, sizeof last);
}

// A lost connection waits behind the frames that came before it; it is not
// media, and the session must still learn of it.
void CServerProc::DropMedia() {
  std::lock_guard<std::mutex> guard(queueLock_);
  auto& media = queues_[2];
  media.erase(std::remove_if(media.begin(), media.end(),
                             [](const Message& message) { return !(message.isEvent && message.event.kind == kSocketLost); }),
              media.end());
}

// Looks without taking the answer out: a timeout handler that finds one gives way to it, and a
// later pass handles it.
bool CServerProc::AnswerQueued(int msgId) {
  std::lock_guard<std::mutex> guard(queueLock_);
  return std::any_of(queues_[1].begin(), queues_[1].end(),
                     [msgId](const Message& message) { return message.isEvent && message.event.msgId == msgId; });
}

void CServerProc::OnPushMessage(const std::string& text) {
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // Ids are wall-clock seconds, pushed up when needed so that they keep rising: with the last id
  // at 1000, a message in second 1000 gets 1001, and one in second 1001 gets 1002. A clock set
  // back continues from the last id in the same way.
  const uint32_t id = static_cast<uint32_t>(now) > lastPushId_ ? static_cast<uint32_t>(now) : lastPushId_ + 1;
  const time_t seconds = static_cast<time_t>(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  PushMessage message{};
  if (!ParsePushMessage(text.data(), text.size(), id, local, &message)) return;
  // Moved on only after a successful parse, so an unreadable message uses up no id.
  lastPushId_ = id;
  const NetResult result = MakeResult(kNetOk, 0, "");
  Notify(NET_NTF_PUSH_MESSAGE, &result, sizeof result, &message, sizeof message);
}

void CServerProc::SendKeepAlive() {
  const char* command =
      key_.emType == 3 ? "client_keepalive_pushmessage_req" : "client_keepalive_download_req";
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kServerChannel, "[SendKeepAlive] Send hert bag; request=%s",
                                       command);
  // A failed send is logged and nothing more; the answer timer that the callers set next finds the
  // loss.
  if (!session_.SessionSend(kTagKeepAlive, BuildRequest(CServerManager::Instance().NextSerial(), command, ""))) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kServerChannel,
                                          "[SendKeepAlive] Send hert bag failed; request=%s", command);
  }
}

// The pause is over: one request goes out, and the same interval now runs as the deadline for its
// answer.
void CServerProc::OnKeepAliveTimer() {
  KillTimer(kTimerKeepAlive);
  SendKeepAlive();
  SetTimer(kTimerKeepAliveAnswer, kKeepAliveMs);
}

void CServerProc::OnKeepAliveAnswerTimer() {
  // Data received since the last check proves the connection alive even without an answer, as
  // during a busy download, so another request goes out instead of a loss. The flag is cleared
  // below, so the next interval needs new data or an answer of its own.
  if (dataReceived_) {
    KillTimer(kTimerKeepAlive);
    SendKeepAlive();
    SetTimer(kTimerKeepAliveAnswer, kKeepAliveMs);
  } else {
    KillTimer(kTimerKeepAliveAnswer);
    KeepAliveLoss();
  }
  dataReceived_ = false;
}

// A running download is ended as failed through StopDownloadRecord; without one, the query timer
// is stopped and the connection closed here, so no query timeout follows the loss. The client is
// told of the loss in both cases, with the session's key.
void CServerProc::KeepAliveLoss() {
  if (downloading_) {
    KillTimer(kTimerDownloadStart);
    downloading_ = false;
    StopDownloadRecord(kStopFailed, true, true);
  } else {
    KillTimer(kTimerQueryRecord);
    session_.SessionClose();
  }
  Notify(NET_NTF_KEEPALIVE_FAILED, &key_, sizeof key_);
}

}  // namespace netlet
