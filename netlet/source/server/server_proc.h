#pragma once
// One server session: a worker thread that handles requests (priority 0),
// text answers (1) and media (2) in that order, timers on a hidden window of
// the thread that created the session (their expiries become priority-0
// requests), the login to record and push-message servers, the keepalive
// cycle and pushed messages.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <vexor/win32/windows.h>

#include "cthread.h"
#include "session.h"
#include "records/side_files.h"
#include "socket_event.h"

namespace VEX_Common_HLS {
class InterruptBudget;
}

namespace netlet {

enum SessionRequest : int {
  kReqLoginPush = 2187,
  kReqQueryRecord = 2190,
  kReqDownload = 2191,
  kReqPause = 2192,
  kReqDustbin = 2193,
  kReqStop = 2195,
  kReqCompose = 2196,
  kTimerPushLogin = 2199,
  kTimerKeepAliveAnswer = 2200,
  kTimerKeepAlive = 2201,
  kTimerQueryRecord = 2202,
  kTimerDownloadStart = 2203,
  kTimerDownloadTick = 2204,
};

// How StopDownloadRecord leaves the record.
enum StopResult : int { kStopWaiting = 1, kStopFailed = 3, kStopFinished = 4, kStopDustbin = 5 };

constexpr uint32_t kPushLoginTimeoutMs = 10000;
constexpr uint32_t kKeepAliveMs = 30000;
constexpr uint32_t kQueryTimeoutMs = 10000;
constexpr uint32_t kDownloadStartTimeoutMs = 10000;
constexpr uint32_t kDownloadTickMs = 1000;
constexpr uint32_t kComposeWaitMs = 2000;

struct UrlFrame;
class CUrlReader;

// Where a push-message login connects, carried with its request.
struct PushServerAddress {
  uint32_t address;
  uint16_t port;
};

class CServerProc final : public CThread {
 public:
  CServerProc(uint32_t address, uint16_t port);
  ~CServerProc() override;

  void SetParam(const ServerKey& key, const std::string& token);
  // The address is the one the service names for this login; a session
  // whose connection has ended connects there, so a server that moved is
  // found again.
  void LoginMsgServer(uint32_t address, uint16_t port);
  void QueryRecord(const RecordQueryParam& query);
  int StartDownload(const ::DownloadRecord& record, bool force);
  // A session without a port is a worker that reads the record from the
  // URL in its token (a cloud file or a GB28181 stream) on a thread of its
  // own: 0 started, 1 already running, 2 no thread.
  //
  // Pause and dustbin: a running download or composition of that record
  // is cancelled at once (the work flag), then stopped on the session; a
  // worker's blocking read is aborted and its thread joined first.
  void SetWaiting(const ::DownloadRecord& record, bool force);
  void SetDustbin(const ::DownloadRecord& record);
  // Composes a downloaded record from its side files on this session.
  void StartCompose(const ::DownloadRecord& record);
  // Closes the connection and ends the thread (waiting for it).
  void StopServer();
  // From the socket engine: a copy of the event and its data is queued.
  void PostSocketEvent(const SocketEvent& event, const void* data);
  void PostRequest(int id, std::string block = {});

  bool Run() override;
  // One download by URL, start to end; always false (the thread ends).
  bool doUrlDownload();

 private:
  void WakeToStop() override;

  struct Message {
    bool isEvent = false;
    int request = 0;
    std::string block;
    SocketEvent event;
    std::string data;
  };
  bool TakeNext(Message* message);
  void HandleEvent(const Message& message);
  void HandleRequest(const Message& message);
  void RouteText(const SocketEvent& event, const std::string& text);

  void OnLoginAnswer(const SocketEvent& event);
  void OnLogin(NetLoginResponse& response);
  void ReportLoginFailure(uint32_t code, const char* text);
  void OnConnectFailed();
  void OnConnectionLost();
  void OnLoginPush(const PushServerAddress& server);
  void OnPushLoginAnswer(const SocketEvent& event, const std::string& text);
  void OnPushLoginTimeout();
  void OnQueryRecord(const RecordQueryParam& query);
  void SendQuery();
  void OnQueryTimeout();
  void CloseQueryConnection();
  void OnQueryAnswer(const std::string& text);
  // Drops the media still waiting (priority 2).
  void DropMedia();
  // True while an answer of that message id waits in the answers' queue.
  bool AnswerQueued(int msgId);
  // Download control and the frame writers (server_proc_download.cpp).
  void OnDownloadRequest(const Message& message);
  void DownloadRecord(const std::string& id);
  void OnStartAnswer(const SocketEvent& event, const std::string& text);
  void OnDownloadStartNtf(const std::string& text);
  void OnIFrameInfoNtf(const SocketEvent& event, const std::string& data);
  void OnDownloadFail();
  void OnDownloadStartTimeout();
  void FailOnUnwrittenFrame();
  void OnDownloadTick();
  int StopDownloadRecord(int result, bool restart, bool close);
  void SendStopDownload();
  void OnDownloadVideoData(bool hevc, const SocketEvent& event, const std::string& frame);
  void OnDownloadAudioData(const SocketEvent& event, const std::string& frame);
  void OnPause(const ::DownloadRecord& record);
  void OnDustbin(const ::DownloadRecord& record);
  void SetCurrent(const std::string& id);
  void CloseSideFiles();
  // The compose drivers (server_proc_compose.cpp).
  void OnDownloadFinish();
  void OnComposeRequest(const ::DownloadRecord& record);
  // Download by URL (server_proc_url.cpp).
  int StartUrlDownload(const ::DownloadRecord& record, bool force);
  // Cancels the run, aborts its blocking call and joins the thread; true
  // when the run had not reported an outcome of its own.
  bool StopUrlRun();
  std::string SharedCurrent();
  bool OpenUrl(CUrlReader* reader, const ::DownloadRecord& copy);
  void WriteVideoFile(::DownloadRecord* record, const UrlFrame& frame);
  void WriteAudioFile(::DownloadRecord* record, const UrlFrame& frame);
  int ComposeUrlRecord(::DownloadRecord* record, bool hasAudio);
  void EndUrlRun(int result, bool restart);
  void OnPushMessage(const std::string& text);
  void SendKeepAlive();
  void OnKeepAliveTimer();
  void OnKeepAliveAnswerTimer();
  void KeepAliveLoss();
  void LoginRecordServer();

  void SetTimer(int id, uint32_t ms);
  void KillTimer(int id);
  void Notify(int id, const void* data, int dataSize, const void* extra = nullptr, int extraSize = 0);
  static LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  WNDPROC previousProc_ = nullptr;
  ServerKey key_{};
  std::string token_;
  CSession session_;
  RecordQueryParam query_{};
  std::string currentRecordId_;
  bool downloading_ = false;
  // Cleared from other threads to cancel a composition between frames.
  std::atomic<bool> work_{false};
  // A session without a port: its thread reads a URL.
  std::atomic<bool> worker_{false};
  // The run reported its own outcome (failed, finished, compose failed).
  std::atomic<bool> urlConcluded_{false};
  // Bounds the worker's blocking opens and reads; aborted to stop it.
  std::unique_ptr<VEX_Common_HLS::InterruptBudget> urlBudget_;
  SideStream video_;
  SideStream audio_;
  bool dataReceived_ = false;
  // A connect or login is under way: a lost connection is its failure.
  bool awaitingLogin_ = false;
  uint32_t lastPushId_ = 0;

  std::mutex queueLock_;
  std::condition_variable queued_;
  std::deque<Message> queues_[3];
  std::string sharedRecordId_;  // the current record id, for other threads (under queueLock_)
};

}  // namespace netlet
