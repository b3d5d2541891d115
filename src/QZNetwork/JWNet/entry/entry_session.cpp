/*
 * Finds the stream server of a device channel by asking the entry servers. AddQuery files a query
 * with the token SetToken stored; the worker's passes refresh the server list, take in UDP answers
 * and send due requests, and after a time limit ask the servers over TCP in turn. An accepted
 * answer ends the query and goes to the entry sink, while progress goes to the host's callback.
 * lock_ guards the tables shared with callers; the receive and send buffers are the worker's own,
 * and both callbacks are called without the lock.
 */
#include "entry_session.h"

#include <cstring>
#include <vector>

#include "net_settings.h"
#include "codec/field_codec.h"
#include "codec/msg_header.h"
#include "codec/padded_device_id.h"
#include "codec/scramble.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;
using VEX_Common_Player::vex_tick_count;

namespace {
constexpr int kMaxTcpReads = 16;

// Takes the channel the server names, which may differ from the one asked; the callers check it
// against their tables or the asked key.
DcKey KeyOfResponse(const MsgClientQueryDeviceResponse& response) {
  DcKey key;
  key.deviceId = response.deviceId;
  key.channel = response.channel;
  key.linkWord = response.linkWord;
  return key;
}

// "query stream server for device(%s-%d-%d)" followed by the outcome.
std::string ChannelNotice(const DcKey& key, const char* outcome) {
  return "query stream server for device(" + key.DeviceText() + "-" + std::to_string(key.channel) + "-" +
         std::to_string(key.linkWord) + ")" + outcome;
}
}  // namespace

// Spaces the requests to one server wider as the query ages: 1000 ms apart up to an age of 3000,
// 2000 ms up to 6000, then 3000 ms. A server last asked 1500 ms ago is due at age 2500, but not at
// age 4000.
bool EntrySession::MaySendUdp(uint32_t sinceLastSend, uint32_t queryAge) {
  if (sinceLastSend < 1000) return false;
  if (queryAge > 6000) return sinceLastSend >= 3000;
  if (queryAge > 3000) return sinceLastSend >= 2000;
  return true;
}

EntrySession::EntrySession()
    : listUrl_(NetSettings::Load().entryListBaseUrl + kListPath), config_(NetSettings::Load().entryListKey) {}

EntrySession::~EntrySession() {
  // The flag falls before the wake, so a worker leaving its wait sees it and ends its loop. The
  // sockets close only after stop(), because the worker uses them.
  running_ = false;
  passWake_.Set();
  stop();
  udp_.Close();
  tcp_.Close();
}

int EntrySession::Init(IQZRemoteCameraCallback* netSink, IEntrySink* entrySink, const std::string& localFolder,
                       const char* listBaseUrl) {
  if (!netSink || !entrySink) {
    VEX_ERROR("Failed, entrySink(%p), netSink(%p)!", static_cast<void*>(entrySink), static_cast<void*>(netSink));
    return -1;
  }
  // The sinks, the folder, the URL and the socket are all set before start(), since the worker
  // reads them without a lock.
  netSink_ = netSink;
  entrySink_ = entrySink;
  localFolder_ = localFolder;
  if (listBaseUrl && *listBaseUrl) listUrl_ = std::string(listBaseUrl) + kListPath;
  if (udp_.Open(false) != 0) {
    VEX_ERROR("Socket open failed!");
    return -2;
  }
  // Set before start(): a worker that found it false would leave its loop at once.
  running_ = true;
  if (!start(131072, nullptr)) {
    running_ = false;
    VEX_ERROR("Thread start failed!");
    return -3;
  }
  return 0;
}

// Ends the worker but keeps the tables and the open sockets; closing those is left to the
// destructor.
int EntrySession::Final() {
  running_ = false;
  passWake_.Set();
  stop();
  VEX_INFO("EntrySession::Final-->End!");
  return 0;
}

// Has to come before the query, as QueryFromTheList refuses a channel without a token. A pending
// query works with the copy it took, so a new token counts from the next AddQuery on.
void EntrySession::SetToken(const DcKey& key, const std::string& userName, const TokenBlob& token, uint32_t group) {
  vex_AutoMutex guard(&lock_);
  TokenRecord& record = tokens_[key];
  record.group = group;
  record.userName = userName;
  record.token = token;
}

bool EntrySession::AddQuery(const DcKey& key, uint32_t purpose, uint32_t first, uint32_t second, uint32_t third) {
  const std::string text = key.Text();
  VEX_INFO("DC(%s) AddQuery", text.c_str());
  Notice(&key, play_state::kEntryConfigStart);
  const Asked asked{purpose, first, second, third};
  // True here means only that the query is kept until the first list fetch has ended. If that
  // fetch ends between the count and the hold, the hold is refused and QueryFromTheList reads the
  // count afresh.
  if (config_.GetGroupCount() == 0 && HoldUntilTheListIsFetched(key, asked)) return true;
  return QueryFromTheList(key, asked);
}

bool EntrySession::QueryFromTheList(const DcKey& key, const Asked& asked) {
  const std::string text = key.Text();
  const size_t groupCount = config_.GetGroupCount();
  if (groupCount == 0) {
    Notice(&key, play_state::kEntryConfigNoGroup);
    VEX_WARNING("EntrySession::AddQuery-->Get entry config faild!");
    return false;
  }
  EndpointSet group;
  // The group follows from the device identifier and the group count. A negative index leaves the
  // set empty and so ends like a group without servers.
  const int64_t index = EntryGroupIndex(key.deviceId, static_cast<uint32_t>(groupCount));
  if (index >= 0) config_.GetGroup(static_cast<uint32_t>(index), &group);
  if (group.empty()) {
    Notice(&key, play_state::kEntryConfigNoEntry);
    VEX_WARNING("EntrySession::AddQuery-->Get entry servers num faild!");
    return false;
  }
  Notice(&key, play_state::kEntryConfigReady);
  Notice(&key, play_state::kQueryingDevice);
  // Taken only now, so that the notices above reach the host without the lock held.
  vex_AutoMutex guard(&lock_);
  const auto token = tokens_.find(key);
  if (token == tokens_.end()) {
    VEX_WARNING("EntrySession::AddQuery-->DC(%s), token is not found!", text.c_str());
    return false;
  }
  // One query per channel: asking again overwrites the purpose and arguments but keeps
  // createdTick, so the TCP fallback still counts from the first ask.
  auto [entry, created] = queries_.try_emplace(key);
  QueryRecord& record = entry->second;
  if (created) record.createdTick = vex_tick_count();
  record.userName = token->second.userName;
  record.token = token->second.token;
  record.purpose = asked.purpose;
  record.first = asked.first;
  record.second = asked.second;
  record.third = asked.third;
  EndpointStatsMap& stats = endpoints_[key];
  // A server already listed keeps its send count and times, so repeating a query does not grant it
  // new sends.
  for (const EntryEndpoint& endpoint : group) stats.try_emplace(endpoint);
  // Lets the worker send the first requests without sitting out the rest of its pause.
  passWake_.Set();
  return true;
}

void EntrySession::ut_thread_function() {
  while (running_) {
    RunPass();
    passWake_.WaitMs(kPassPauseMs);
  }
}

// Holds one query per channel, a later one replacing the earlier. False once the first fetch has
// ended, even if it brought no list, so a query is not held for good.
bool EntrySession::HoldUntilTheListIsFetched(const DcKey& key, const Asked& asked) {
  vex_AutoMutex guard(&lock_);
  if (listFetched_) return false;
  heldForList_[key] = asked;
  return true;
}

void EntrySession::AskTheHeldQueries() {
  std::map<DcKey, Asked> held;
  {
    vex_AutoMutex guard(&lock_);
    // Flag and swap share one locked step: a query either gets into this batch or finds the flag
    // set and goes straight on, so none is stranded in the map.
    listFetched_ = true;
    held.swap(heldForList_);
  }
  for (const auto& [key, asked] : held) QueryFromTheList(key, asked);
}

void EntrySession::RunPass() {
  // Called on every pass, but the guard time keeps it from downloading on each. When it does
  // download, answers and requests wait until it returns.
  if (config_.UpdateConfig(listUrl_, localFolder_, true) && !firstLoadReported_) {
    firstLoadReported_ = true;
    Notice(nullptr, play_state::kEntryConfigFirstLoad);
  }
  // Runs even when the first update failed; the held queries then end with the notice that there
  // is no group. The flag can be read without the lock because only this thread sets it.
  if (!listFetched_) AskTheHeldQueries();
  // Answers are taken in before requests go out, so a query answered meanwhile is not sent again.
  // The bound keeps a steady stream of datagrams from holding up the queries.
  for (int reads = 0; reads < kMaxUdpReadsPerPass && RecvMessage(); ++reads) {
  }
  ProcessQueries();
}

void EntrySession::ProcessQueries() {
  std::map<DcKey, QueryRecord> pending;
  {
    vex_AutoMutex guard(&lock_);
    // The pass works on copies, so the lock is free while a TCP attempt connects and waits, and
    // RemoveQuery can erase entries during the walk.
    pending = queries_;
  }
  for (const auto& [key, record] : pending) {
    const uint32_t now = vex_tick_count();
    if (record.answeredTick != 0 && now - record.answeredTick < kAnsweredHoldMs) continue;
    EndpointStatsMap endpoints;
    {
      vex_AutoMutex guard(&lock_);
      const auto found = endpoints_.find(key);
      if (found != endpoints_.end()) endpoints = found->second;
    }
    for (const auto& [endpoint, stats] : endpoints) {
      // A server that has had its kMaxUdpSends requests gets no more over UDP; the query then
      // waits for an answer or the TCP fallback.
      if (stats.sendCount < kMaxUdpSends) SendMsgClientQueryDeviceRequest(key, record, endpoint);
    }
    if (now - record.createdTick > kTcpFallbackMs) Switch2TCP(key, record, endpoints);
  }
}

int EntrySession::SendMsgClientQueryDeviceRequest(const DcKey& key, const QueryRecord& record,
                                                  const EntryEndpoint& endpoint) {
  vex_AutoMutex guard(&lock_);
  EndpointStats& stats = endpoints_[key][endpoint];
  const uint32_t now = vex_tick_count();
  if (!MaySendUdp(now - stats.lastSendTick, now - record.createdTick)) return -1;
  const uint32_t size = BuildMsgClientQueryDeviceRequest(key, record, endpoint);
  // Scrambling changes sendBuffer_ in place, so every send builds the message anew. The TCP path
  // sends the same message unscrambled.
  if (size == 0 || ScrambleDatagram(sendBuffer_, size) != 0) return -1;
  if (udp_.SendTo(sendBuffer_, size, endpoint.address, endpoint.port) <= 0) return -1;
  // Counted only once the socket took the datagram: a failed send uses up none of the allowed ones
  // and is tried again on a later pass. ApplyUdpAnswer relies on this count to know that the
  // server was asked.
  stats.sendCount += 1;
  stats.lastSendTick = now;
  if (stats.firstSendTick == 0) stats.firstSendTick = now;
  return 0;
}

uint32_t EntrySession::BuildMsgClientQueryDeviceRequest(const DcKey& key, const QueryRecord& record,
                                                        const EntryEndpoint& endpoint) {
  MsgClientQueryDeviceRequest request;
  request.mask = 0x1B;
  // Purpose 1 is RemoteCamera's kPurposePlayback; the option is set only when the third argument
  // is zero as well.
  if (record.purpose == 1 && record.third == 0) request.options = 0x01;
  request.userName = record.userName;
  request.version = LibraryVersion();
  request.deviceId = key.deviceId;
  request.channel = key.channel;
  request.linkWord = key.linkWord;
  request.token = record.token;
  // The message names the server it goes to, so it has to be built separately for each endpoint.
  request.entryAddress = endpoint.address;
  ByteStream writer(sendBuffer_, sizeof(sendBuffer_));
  sendSize_ = BuildMessage(writer, request);
  VEX_INFO("EntrySession::BuildMsgClientQueryDeviceRequest-->DC(%s), MsgSize(%u)!", key.Text().c_str(),
           static_cast<unsigned>(sendSize_));
  return static_cast<uint32_t>(sendSize_);
}

void EntrySession::Switch2TCP(const DcKey& key, const QueryRecord& record, const EndpointStatsMap& endpoints) {
  if (record.answeredTick != 0) {
    RemoveQuery(key);
    return;
  }
  const std::string text = key.Text();
  VEX_INFO("DC(%s) Udp query timeout,so try with tcp connect now", text.c_str());
  // One server at a time, with the worker busy meanwhile. A result of 0 ends the query; a refused,
  // missing or faulty answer moves on to the next server.
  for (const auto& [endpoint, stats] : endpoints) {
    VEX_INFO("DC(%s) try to tcp connect now", text.c_str());
    if (!SendTcpMsgClientQueryDeviceRequest(key, record, endpoint)) continue;
    VEX_INFO("SendTcpMsgClientQueryDeviceRequest OK");
    const int received = RecvTcpMessage(key);
    tcp_.Close();
    if (received == 0) {
      VEX_INFO("RecvTcpMessage OK");
      return;
    }
  }
  // Removed before the result is delivered, so a new query that the sink files from its callback
  // is not erased with the old one.
  RemoveQuery(key);
  VEX_WARNING("DC(%s) Sorry,Cann't Connect to all online Status Server by Tcp,Please check the network", text.c_str());
  Deliver(false, key, MsgClientQueryDeviceResponse(), record);
  // Unguarded, so a fresh list is fetched at once, however recent the last fetch was.
  config_.UpdateConfig(listUrl_, localFolder_, false);
}

// On success the connection stays open for RecvTcpMessage, and Switch2TCP closes it; on failure it
// is closed here.
bool EntrySession::SendTcpMsgClientQueryDeviceRequest(const DcKey& key, const QueryRecord& record,
                                                      const EntryEndpoint& endpoint) {
  const uint32_t size = BuildMsgClientQueryDeviceRequest(key, record, endpoint);
  const std::string server = endpoint.Text();
  if (size == 0) return false;
  if (tcp_.Connect2(endpoint.address, endpoint.port) != en_tcp_sts_connected) {
    VEX_WARNING("Not Connect to Status_Server(%s)", server.c_str());
    tcp_.Close();
    return false;
  }
  VEX_INFO("Connect to Status_Server(%s) OK", server.c_str());
  size_t sent = 0;
  // A stream socket may take only part of the message, so sending goes on from where the last call
  // stopped.
  while (sent < size) {
    const int result = tcp_.Send(sendBuffer_ + sent, size - sent);
    if (result <= 0) {
      VEX_WARNING("SendMessage to Status_Server(%s) failed", server.c_str());
      tcp_.Close();
      return false;
    }
    sent += static_cast<size_t>(result);
  }
  VEX_INFO("SendMessage to Status_Server(%s) OK", server.c_str());
  return true;
}

// TCP is a byte stream: the answer may come in pieces, so reading goes on
// until the header's total length is in, each wait bounded.
int EntrySession::RecvTcpMessage(const DcKey& asked) {
  recvSize_ = 0;
  size_t expected = kMsgHeaderSize;
  for (int read = 0; read < kMaxTcpReads && recvSize_ < expected; ++read) {
    const int result = tcp_.Recv(recvBuffer_ + recvSize_, sizeof(recvBuffer_) - recvSize_, kTcpAnswerWaitMs * 1000);
    if (result <= 0) break;
    recvSize_ += static_cast<size_t>(result);
    if (recvSize_ >= 2) {
      // The first two bytes hold the total length, low byte first: 0x2C 0x01 gives 44 + 256 = 300.
      // A length below the header's size is raised to it, so a tiny value does not end the reading
      // before the header is in.
      expected = static_cast<size_t>(recvBuffer_[0] | (recvBuffer_[1] << 8));
      if (expected < kMsgHeaderSize) expected = kMsgHeaderSize;
    }
  }
  if (recvSize_ < kMsgHeaderSize) return -1;
  ByteStream reader(static_cast<const uint8_t*>(recvBuffer_), recvSize_);
  const MsgHeader header = ReadMsgHeader(reader);
  if (!HasMatchingLength(recvBuffer_, recvSize_)) {
    VEX_WARNING("EntrySession::RecvMessage-->Incorrect data!");
    return -1;
  }
  if (header.commandId != CID_ClientQueryDeviceResponse) return -1;
  MsgClientQueryDeviceResponse response;
  if (!DecodeBody(reader, response)) return -1;
  return OnTcpMsgClientQueryDeviceResponse(asked, response);
}

// False means only that nothing was received. A datagram that is damaged or of another kind
// returns true, so the loop in RunPass goes on to the next one.
bool EntrySession::RecvMessage() {
  uint32_t address = 0;
  uint16_t port = 0;
  const int received = udp_.RecvFrom(recvBuffer_, sizeof(recvBuffer_), &address, &port);
  if (received <= 0) return false;
  recvSize_ = static_cast<size_t>(received);
  if (UnscrambleDatagram(recvBuffer_, recvSize_) != 0) {
    VEX_WARNING("EntrySession::RecvMessage-->Decrypt udp message faild!");
    return true;
  }
  ByteStream reader(static_cast<const uint8_t*>(recvBuffer_), recvSize_);
  const MsgHeader header = ReadMsgHeader(reader);
  if (!HasMatchingLength(recvBuffer_, recvSize_)) {
    VEX_WARNING("EntrySession::RecvMessage-->Incorrect data!");
    return true;
  }
  if (header.commandId != CID_ClientQueryDeviceResponse) return true;
  MsgClientQueryDeviceResponse response;
  if (!DecodeBody(reader, response)) {
    VEX_WARNING("EntrySession::RecvMessage-->Incorrect data!");
    return true;
  }
  EntryEndpoint sender;
  sender.address = address;
  sender.port = port;
  OnMsgClientQueryDeviceResponse(sender, response);
  return true;
}

int EntrySession::OnMsgClientQueryDeviceResponse(const EntryEndpoint& sender,
                                                 const MsgClientQueryDeviceResponse& response) {
  const std::string from = sender.Text();
  VEX_INFO("OnMsgClientQueryDeviceResponse from %s", from.c_str());
  if (response.mask & 0x02) VEX_INFO("client's public ip is %s", response.publicAddress.Text().c_str());
  const DcKey key = KeyOfResponse(response);
  QueryRecord accepted;
  const UdpOutcome outcome = ApplyUdpAnswer(sender, key, response, &accepted);
  // Neither case reaches the host or the sink: a dropped answer matches no request, and a late one
  // finds its query already gone.
  if (outcome == UdpOutcome::Dropped || outcome == UdpOutcome::Late) return outcome == UdpOutcome::Late ? 0 : -1;
  if (outcome == UdpOutcome::Accepted) {
    Notice(&key, play_state::kChannelQuerySucceeded, ChannelNotice(key, " with udp success"));
    Deliver(true, key, response, accepted);
    return 0;
  }
  Notice(&key, play_state::kChannelQueryFailed, ChannelNotice(key, " with udp failed"));
  // A failed answer leaves the query in the table, so another server or the TCP fallback can still
  // answer it. The sink gets an empty record here, not the query's own purpose and arguments.
  Deliver(false, key, response, QueryRecord());
  return -1;
}

// The table work of a UDP answer, under the lock.
EntrySession::UdpOutcome EntrySession::ApplyUdpAnswer(const EntryEndpoint& sender, const DcKey& key,
                                                      const MsgClientQueryDeviceResponse& response,
                                                      QueryRecord* accepted) {
  vex_AutoMutex guard(&lock_);
  // Only a server this session asked for the channel may answer for it;
  // anything else could hand the camera a stream server of its choosing.
  const auto asked = endpoints_.find(key);
  if (asked == endpoints_.end()) {
    VEX_WARNING("OnMsgClientQueryDeviceResponse from %s: no query for it, dropped", sender.Text().c_str());
    return UdpOutcome::Dropped;
  }
  const auto stats = asked->second.find(sender);
  // Being listed is not enough: a server that has not been sent a request yet has nothing to
  // answer.
  if (stats == asked->second.end() || stats->second.sendCount == 0) {
    VEX_WARNING("OnMsgClientQueryDeviceResponse from %s: server was not asked, dropped", sender.Text().c_str());
    return UdpOutcome::Dropped;
  }
  if (!(response.mask & 0x04)) {
    VEX_WARNING("OnMsgClientQueryDeviceResponse Invalid");
    return UdpOutcome::Failed;
  }
  const std::string text = key.Text();
  VEX_INFO("EntrySession::OnMsgClientQueryDeviceResponse-->%s, StreamServ(%s)!", text.c_str(),
           response.streamServer.Text().c_str());
  if (response.error.code != 0) {
    VEX_WARNING("query device(%s) failed,errcode(%d),error_info(%s)", text.c_str(), response.error.code,
                response.error.text.c_str());
    return UdpOutcome::Failed;
  }
  const uint32_t now = vex_tick_count();
  stats->second.lastReplyTick = now;
  stats->second.replyCount += 1;
  if (stats->second.firstReplyTick == 0) stats->second.firstReplyTick = now;
  // The servers named in the answer replace the channel's own. stats points into the old map,
  // which dies with fresh at the end of this block, so it must not be used below. The new servers
  // matter only if the query stays open, since accepting the answer erases the channel's
  // endpoints.
  if ((response.mask & 0x08) && response.entryCount > 0) {
    EndpointStatsMap fresh;
    for (size_t i = 0; i < response.entryCount; ++i) fresh.try_emplace(response.entries[i]);
    asked->second.swap(fresh);
  }
  if (!response.streamServer.IsValid()) {
    VEX_WARNING("query stream server for device(%s).but stream server's ip and port invalid", text.c_str());
    return UdpOutcome::Failed;
  }
  const auto pending = queries_.find(key);
  if (pending == queries_.end()) return UdpOutcome::Late;
  // The record is copied out before RemoveQuery erases it, because the caller delivers it after
  // the lock is released.
  pending->second.answeredTick = now;
  *accepted = pending->second;
  RemoveQuery(key);
  return UdpOutcome::Accepted;
}

// The connection carried one query, so its answer belongs to the channel
// asked; an answer naming another channel is not taken.
int EntrySession::OnTcpMsgClientQueryDeviceResponse(const DcKey& asked, const MsgClientQueryDeviceResponse& response) {
  const DcKey key = asked;
  const std::string text = key.Text();
  bool valid = false;
  if (!(response.mask & 0x04)) {
    VEX_WARNING("status server return invalid MsgClientQueryDeviceResponse message");
  } else if (!(KeyOfResponse(response) == asked)) {
    VEX_WARNING("status server answered for DC(%s), not for the DC(%s) asked", KeyOfResponse(response).Text().c_str(),
                text.c_str());
  } else if (response.error.code != 0) {
    Notice(&key, play_state::kEntryQueryError,
           "errorcode from entry :  errcode=" + std::to_string(response.error.code) +
               " description=" + response.error.text);
    VEX_WARNING("query stream server for device(%s).but errcode(%d) from status server", text.c_str(),
                response.error.code);
  } else {
    VEX_INFO("query stream server for dc(%s).stream_server_ip(%s) !", text.c_str(),
             response.streamServer.Text().c_str());
    // Over TCP the new servers are only reported; the channel's endpoint table stays as it is.
    if ((response.mask & 0x08) && response.entryCount > 0) Notice(&key, play_state::kNewEntryServers);
    valid = response.streamServer.IsValid();
    if (!valid) {
      VEX_WARNING("query stream server for device(%s).but stream server's ip and port invalid", text.c_str());
    }
  }
  if (valid) {
    QueryRecord copy;
    bool pending = false;
    {
      // Looks up, copies and removes the query in one locked step, so its answer is delivered
      // once; the notice and the delivery follow outside the lock.
      vex_AutoMutex guard(&lock_);
      const auto found = queries_.find(key);
      if (found != queries_.end()) {
        found->second.answeredTick = vex_tick_count();
        copy = found->second;
        pending = true;
        RemoveQuery(key);
      }
    }
    // The query is already finished, so nothing is reported, and 0 keeps Switch2TCP from asking
    // further servers.
    if (!pending) return 0;
    Notice(&key, play_state::kChannelQuerySucceeded, ChannelNotice(key, " success"));
    Deliver(true, key, response, copy);
    return 0;
  }
  // Reported for each server that answers badly. The -1 then sends Switch2TCP to the next one, so
  // a success can still follow this failure.
  Notice(&key, play_state::kChannelQueryFailed, ChannelNotice(key, " with tcp failed"));
  Deliver(false, key, response, QueryRecord());
  return -1;
}

// Takes lock_ although both answer handlers already hold it, so the mutex has to allow re-entry by
// its owner. Queries and endpoints go together: the next query for the channel starts with new
// send counts, and further UDP answers to the old one are dropped.
void EntrySession::RemoveQuery(const DcKey& key) {
  vex_AutoMutex guard(&lock_);
  endpoints_.erase(key);
  queries_.erase(key);
}

void EntrySession::Notice(const DcKey* key, int32_t code, const std::string& text) {
  if (!netSink_) return;
  // A null key, as for the first-load notice, gives an empty channel record. The record is a
  // local, so the pointer is good only during the callback.
  DeviceChannel channel = ToDeviceChannel(key);
  netSink_->OnPlaystateChange(&channel, code, text.c_str());
}

// Runs on the worker thread, so a slow sink holds up the other queries. The record's values hand
// the caller's purpose and arguments back unchanged.
void EntrySession::Deliver(bool found, const DcKey& key, const MsgClientQueryDeviceResponse& response,
                           const QueryRecord& record) {
  if (!entrySink_) return;
  entrySink_->OnQueryDevcie(found, key, response, record.purpose, record.first, record.second, record.third);
}

}  // namespace qznet
