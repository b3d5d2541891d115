#pragma once
// The entry session finds the stream server of a device channel: it asks
// every entry server of the device's group over UDP, resends on a schedule,
// falls back to TCP one server after another when UDP has not answered
// within a second, and hands the answer to its IEntrySink. Progress goes to
// the host as play-state notices.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "entry_config_parser.h"
#include "entry_types.h"
#include "JWNet/play_states.h"
#include "Network/tcp_client_socket.h"
#include "Network/udp_client_socket.h"
#include "mediakit/vex_event.h"
#include "mediakit/vex_mutex.h"
#include "mediakit/vex_thread.h"
#include "qznetwork/qz_network.h"

namespace qznet {

class EntrySession : public VEX_Common_Player::vex_thread {
 public:
  static constexpr uint32_t kPassPauseMs = 30;
  static constexpr uint32_t kTcpFallbackMs = 1000;
  static constexpr uint32_t kAnsweredHoldMs = 30000;
  static constexpr uint32_t kMaxUdpSends = 6;
  // Datagrams one pass reads at most: every server of a group answers each
  // query, and reading one a pass made the answers to many queries asked at
  // once (a page of cells) queue up a pass each.
  static constexpr int kMaxUdpReadsPerPass = 256;
  // How long a TCP fallback waits for one server's answer.
  static constexpr uint32_t kTcpAnswerWaitMs = 3000;
  static constexpr const char* kListPath = "/device_status_info.dat";

  EntrySession();
  ~EntrySession() override;

  int Init(IQZRemoteCameraCallback* netSink, IEntrySink* entrySink, const std::string& localFolder,
           const char* listBaseUrl);
  int Final();
  void SetToken(const DcKey& key, const std::string& userName, const TokenBlob& token, uint32_t group);
  bool AddQuery(const DcKey& key, uint32_t purpose, uint32_t first, uint32_t second, uint32_t third);

  const std::string& ListUrl() const { return listUrl_; }

  void ut_thread_function() override;

  // One pass of the thread's work.
  void RunPass();

  // The resend schedule of one entry server: at least 1 s between datagrams,
  // 2 s once the query is older than 3 s, 3 s once it is older than 6 s.
  static bool MaySendUdp(uint32_t sinceLastSend, uint32_t queryAge);

 private:
  struct Asked {
    uint32_t purpose;
    uint32_t first;
    uint32_t second;
    uint32_t third;
  };
  // A query asked before the first fetch of the list has ended (a play at
  // start-up, with no list kept from before) waits for it; false once it
  // has ended, loaded or not.
  bool HoldUntilTheListIsFetched(const DcKey& key, const Asked& asked);
  // After the first fetch: the held queries are asked, each now answered
  // from the list or refused as without one.
  void AskTheHeldQueries();
  // The query sent to the device's group of the list; false (with the
  // notice saying why) without a group or a token.
  bool QueryFromTheList(const DcKey& key, const Asked& asked);
  void ProcessQueries();
  int SendMsgClientQueryDeviceRequest(const DcKey& key, const QueryRecord& record, const EntryEndpoint& endpoint);
  uint32_t BuildMsgClientQueryDeviceRequest(const DcKey& key, const QueryRecord& record,
                                            const EntryEndpoint& endpoint);
  void Switch2TCP(const DcKey& key, const QueryRecord& record, const EndpointStatsMap& endpoints);
  bool SendTcpMsgClientQueryDeviceRequest(const DcKey& key, const QueryRecord& record, const EntryEndpoint& endpoint);
  // Handles one waiting datagram; false when none was waiting.
  bool RecvMessage();
  int RecvTcpMessage(const DcKey& asked);
  enum class UdpOutcome { Dropped, Failed, Late, Accepted };
  UdpOutcome ApplyUdpAnswer(const EntryEndpoint& sender, const DcKey& key, const MsgClientQueryDeviceResponse& response,
                            QueryRecord* accepted);
  int OnMsgClientQueryDeviceResponse(const EntryEndpoint& sender, const MsgClientQueryDeviceResponse& response);
  int OnTcpMsgClientQueryDeviceResponse(const DcKey& asked, const MsgClientQueryDeviceResponse& response);
  void RemoveQuery(const DcKey& key);
  void Notice(const DcKey* key, int32_t code, const std::string& text);
  void Notice(const DcKey* key, const PlayStateText& state) { Notice(key, state.code, state.text); }
  void Deliver(bool found, const DcKey& key, const MsgClientQueryDeviceResponse& response, const QueryRecord& record);

  std::atomic<bool> running_{false};
  // A new query ends the pause between passes, so it is sent at once.
  VEX_Common_Player::vex_CEvent passWake_;
  CUDPClientSocket udp_;
  CTCPClientSocket tcp_;
  IQZRemoteCameraCallback* netSink_ = nullptr;
  IEntrySink* entrySink_ = nullptr;
  VEX_Common_Player::vex_CMutex lock_;
  std::map<DcKey, QueryRecord> queries_;
  std::map<DcKey, EndpointStatsMap> endpoints_;
  std::map<DcKey, TokenRecord> tokens_;
  std::string listUrl_;
  std::string localFolder_;
  EntryConfigParser config_;
  uint8_t sendBuffer_[kEntryMessageBytes] = {};
  size_t sendSize_ = 0;
  uint8_t recvBuffer_[kEntryMessageBytes] = {};
  size_t recvSize_ = 0;
  bool firstLoadReported_ = false;
  std::atomic<bool> listFetched_{false};
  std::map<DcKey, Asked> heldForList_;  // under lock_
};

}  // namespace qznet
