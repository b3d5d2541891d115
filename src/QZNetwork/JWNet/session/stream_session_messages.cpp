// What a stream session says and how it answers: the request builders, the
// handlers of every answer and notification, the dispatch of a received
// message and the shared send step.
#include "codec/frame_messages.h"
#include "stream_session_base.h"
#include "mediakit/vex_log.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
constexpr const char* kLoginVersion = "1.17.08.3101";
constexpr const char* kPlatform = "Windows";
// Upper bound passed to TakeTalkSlice for one message to a stream server; the direct link uses the
// smaller bound below.
constexpr uint32_t kServerTalkSlice = 16384;
constexpr uint32_t kDirectTalkSlice = 8192;
constexpr uint32_t kHasCardOption = 0x04;
constexpr uint32_t kPrivateModelFlag = 0x20;

// A builder's result: a message that did not fit refuses the send.
int Built(uint32_t size) { return size == 0 ? -1 : static_cast<int>(size); }

// The handler runs after the whole body has decoded, so it does not see a half-filled record. Its
// own result is dropped: a refused login still counts as kRecvHandled here, and the refusal
// travels through the session's flags.
template <typename Record, typename Handler>
int DecodeAndHandle(ByteStream& reader, Handler handle) {
  Record record;
  if (!DecodeBody(reader, record)) return CStreamSessionBase::kRecvDecodeFailed;
  handle(record);
  return CStreamSessionBase::kRecvHandled;
}
}  // namespace

uint32_t CStreamSessionBase::LoginOptions() { return kind_ == kControl ? 0x08 : 0; }

// The local address and port are read from the socket, so the connection must be up before this is
// built.
int CStreamSessionBase::BuildMsgLoginRequest(ByteStream& writer) {
  ClientLoginRequest m;
  m.mask = 0x07;
  m.options = LoginOptions();
  m.userName = userName_;
  m.deviceId = key_.deviceId;
  m.token = token_;
  m.version = VersionFromText(kLoginVersion);
  m.channel = key_.channel;
  m.linkWord = key_.linkWord;
  m.localEndpoint.address = socket_.LocalAddress();
  m.localEndpoint.port = socket_.LocalPort();
  m.platform = kPlatform;
  return Built(BuildMessage(writer, m));
}

int CStreamSessionBase::BuildMsgC2DClientLoginRequest(ByteStream& writer) {
  C2DClientLoginRequest m;
  m.mask = 0x01;
  m.deviceId = key_.deviceId;
  return Built(BuildMessage(writer, m));
}

// Serves as both data carrier and keep-alive. With no OEM data queued the mask stays as
// constructed and the message is still built, which is what SendSessionData relies on when the
// keep-alive falls due.
int CStreamSessionBase::BuildMsgStatusReport(ByteStream& writer) {
  C2SStatusReport m;
  if (auto data = requests_.TakeOemData()) {
    m.mask = 0x01;
    m.deviceData = std::move(*data);
  }
  return Built(BuildMessage(writer, m));
}

int CStreamSessionBase::BuildMsgC2DStatusReportResponse(ByteStream& writer) {
  C2DStatusReportRes m;
  if (auto data = requests_.TakeOemData()) {
    m.mask = 0x01;
    m.deviceData = std::move(*data);
  }
  return Built(BuildMessage(writer, m));
}

// Returns 0 when no action is queued, which means nothing to send, as opposed to the -1 from
// Built. A zero parameter is left out and its mask bit 0x02 stays clear.
int CStreamSessionBase::BuildMsgClientActionNofity(ByteStream& writer) {
  const auto action = requests_.TakeAction();
  if (!action) return 0;
  ClientActionNofity m;
  m.mask = 0x01;
  m.actionCode = static_cast<uint32_t>(action->code);
  m.deviceId = key_.deviceId;
  m.channel = key_.channel;
  if (action->parameter != 0) {
    m.mask |= 0x02;
    m.actionParameter = static_cast<uint32_t>(action->parameter);
  }
  return Built(BuildMessage(writer, m));
}

// Sends one slice per call, so a long talk is spread over several passes of the send step. The
// true argument goes with the endMarker branch below; the direct-link builder passes false and has
// no such branch.
int CStreamSessionBase::BuildMsgC2SUserDataNotify(ByteStream& writer) {
  const auto slice = requests_.TakeTalkSlice(kServerTalkSlice, true);
  if (!slice) return 0;
  C2SUserDataNotify m;
  m.mask = 0x01;
  m.userName = userName_;
  m.deviceId = key_.deviceId;
  m.channel = key_.channel;
  m.linkWord = key_.linkWord;
  m.sequence = slice->sequence;
  // The end of a talk is a message without data: the option is set, the total is 0 and mask bit
  // 0x02 stays clear. Data slices set that bit and carry total and offset, which place the bytes
  // within the talk.
  if (slice->endMarker) {
    m.options = kEndOfTalk;
    m.total = 0;
  } else {
    m.mask |= 0x02;
    m.total = slice->total;
    m.offset = slice->offset;
    m.data = slice->bytes;
  }
  return Built(BuildMessage(writer, m));
}

// The base has no such message; 0 tells the sender there is nothing to send. A kind that needs it
// overrides this.
int CStreamSessionBase::BuildMsgTSDataQuery(ByteStream& /*writer*/) { return 0; }

int CStreamSessionBase::BuildMsgTSDataRequest(ByteStream& /*writer*/) { return 0; }

int CStreamSessionBase::BuildMsgNvrHistoryListQuery(ByteStream& writer) {
  const auto query = requests_.TakeHistoryQuery();
  if (!query) return 0;
  C2SNVRHistoryListQuery m;
  m.mask = 0x07;
  m.deviceId = key_.deviceId;
  m.channel = key_.channel;
  m.linkWord = key_.linkWord;
  m.startTime = query->start;
  m.endTime = query->end;
  m.queryKind = query->kind;
  // The book is told once a query has really been taken from the queue; the early return above
  // keeps it from counting a send that has no query behind it.
  history_.OnSent();
  return Built(BuildMessage(writer, m));
}

// Unlike BuildMsgClientActionNofity, this builds a message even with nothing queued, and one
// message can carry an action and a talk slice together. The mask shows what is inside: 0x01 alone
// for an empty one, 0x01 | 0x02 | 0x10 | 0x04 = 0x17 for an action with a nonzero parameter plus a
// slice.
int CStreamSessionBase::BuildMsgC2DActionNofity(ByteStream& writer) {
  C2DActionNotify m;
  m.mask = 0x01;
  m.options = 0x02 | 0x04;
  m.g01Byte = 1;
  m.linkWord = key_.linkWord;
  m.channel = key_.channel;
  if (const auto action = requests_.TakeAction()) {
    m.mask |= 0x02;
    m.actionCode = static_cast<uint32_t>(action->code);
    m.actionChannel = key_.channel;
    if (action->parameter != 0) {
      m.mask |= 0x10;
      m.actionParameter = static_cast<uint32_t>(action->parameter);
    }
  }
  if (const auto slice = requests_.TakeTalkSlice(kDirectTalkSlice, false)) {
    m.mask |= 0x04;
    m.userName = userName_;
    m.sequence = slice->sequence;
    m.total = slice->total;
    m.offset = slice->offset;
    m.data = slice->bytes;
  }
  return Built(BuildMessage(writer, m));
}

// Reports the off state as well as the on state, so the host also learns when the mode ends. It
// keeps no previous value, so repeated reports of the same state are passed on.
void CStreamSessionBase::ReportPrivateModel(uint32_t statusFlags) {
  if (statusFlags & kPrivateModelFlag) {
    Report(play_state::kPrivateModeOn);
  } else {
    Report(play_state::kPrivateModeOff);
  }
}

void CStreamSessionBase::ReportCard(uint32_t options) {
  Report((options & kHasCardOption) ? play_state::kCardPresent : play_state::kNoCard);
}

// The headers are queued before loginOk_ is set, so whoever sees LoggedIn() return true comes
// after that attempt. A failure to queue them is logged and does not undo the login.
void CStreamSessionBase::AcceptLogin(const MediaDescription& media) {
  if (!PushMediaHeaders(media, buffer_.get())) VEX_WARNING("%s media headers were not queued", KindName(kind_));
  vex_AutoMutex guard(&stateLock_);
  loginOk_ = true;
}

// A refusal sets loginRefused_ before the host is told, and returns without touching loginOk_ or
// the buffer. On success the host hears of the login, the card and the private mode first, and the
// session counts as logged in last.
int CStreamSessionBase::OnMsgLoginResponse(const ClientLoginResponse& message) {
  // An answer without its result group is no acceptance.
  const int32_t result = (message.mask & 0x01) ? message.result.code : -1;
  if (result != 0) {
    {
      vex_AutoMutex guard(&stateLock_);
      loginRefused_ = true;
    }
    const PlayState refusal = LoginRefusal(result);
    VEX_ERROR("DC(%s), %s login refused, result %d", key_.Text().c_str(), KindName(kind_), result);
    Report(refusal.code, refusal.text);
    return 0;
  }
  Report(play_state::kStreamLoginSucceeded);
  const MediaDescription media = DescribeMedia(message);
  ReportCard(message.options);
  ReportPrivateModel(message.statusFlags);
  AcceptLogin(media);
  return 1;
}

// The device's counterpart of OnMsgLoginResponse, with the same rule that a missing result group
// is no acceptance. A refusal here is reported with one fixed state and leaves loginRefused_ as it
// was.
int CStreamSessionBase::OnMsgD2CClientLoginResponse(const D2CClientLoginResponse& message) {
  if (!(message.mask & 0x01) || message.result.code != 0) {
    Report(play_state::kDeviceLoginFailed);
    return 0;
  }
  Report(play_state::kDeviceLoginSucceeded);
  ReportCard(message.options);
  // This answer carries no status flags; a later device report tells.
  Report(play_state::kPrivateModeOff);
  AcceptLogin(DescribeMedia(message));
  return 1;
}

int CStreamSessionBase::OnMsgStatusReportResponse(const C2SStatusReportRes& message) {
  if ((message.mask & 0x02) && callback_) {
    // The callback gets a pointer to a local copy, so nothing it writes there reaches channel_.
    // The data pointer belongs to the decoded message and is good for the duration of the call; a
    // host that needs the bytes later must copy them.
    DeviceChannel channel = channel_;
    callback_->OnUserDataNotify(&channel, message.deviceData.data(), static_cast<int32_t>(message.deviceData.size()));
  }
  if (message.mask & 0x10) ReportPrivateModel(message.statusFlags);
  return 1;
}

// Carries the same two items as OnMsgStatusReportResponse under other mask bits: status flags are
// 0x01 here and 0x10 there, device data 0x20 here and 0x02 there. The two handlers can't share
// their tests.
int CStreamSessionBase::OnMsgD2CStatusReport(const D2CStatusReport& message) {
  if (message.mask & 0x01) ReportPrivateModel(message.statusFlags);
  if ((message.mask & 0x20) && callback_) {
    DeviceChannel channel = channel_;
    callback_->OnUserDataNotify(&channel, message.deviceData.data(), static_cast<int32_t>(message.deviceData.size()));
  }
  return 1;
}

// Both strings live in the decoded message, so the pointers end with the callback.
int CStreamSessionBase::OnMsgS2COtherUserDataNotify(const S2COtherUserDataNotify& message) {
  if ((message.mask & 0x01) && callback_) {
    DeviceChannel channel = channel_;
    callback_->OnOtherUserData(&channel, message.userName.c_str(), message.text.c_str());
  }
  return 1;
}

int CStreamSessionBase::OnMsgS2CUserDataResponse(const S2CUserDataNotifyRes& message) {
  VEX_INFO("DC(%s), user data answer %d", key_.Text().c_str(), message.result);
  if ((message.mask & 0x01) && message.result == 1) Report(play_state::kOtherUserSendsData);
  return 1;
}

// Sets a flag and reports; the connection is not closed here. The flag goes first, so it is
// already set when the host's callback runs.
int CStreamSessionBase::OnMsgClientOfflineNotify(const ClientOfflineNotify& /*message*/) {
  forceOffline_ = true;
  Report(play_state::kForcedOffline);
  return 1;
}

// The base ignores frame messages; the kinds that receive this form of media override the handler
// they need. An ignored message is still decoded, so a malformed one ends the loop all the same.
int CStreamSessionBase::OnMsgFrameInfoNofity(const S2CFrameInfoNofity& /*message*/) { return 0; }

int CStreamSessionBase::OnMsgFrameDataResponse(const C2SFrameDataResponse& /*message*/) { return 0; }

int CStreamSessionBase::OnMsgTSDataInfoNofity(const S2CTSDataInfoNofity& /*message*/) { return 0; }

int CStreamSessionBase::OnMsgD2CStreamFrameDataResponse(const D2CStreamFrameDataResponse& /*message*/) { return 0; }

// Turns the periods into start/end pairs and leaves the rest to the book, which gets the query
// kind and the continuation value along with them. The host is reached through the lambda, not
// directly from here.
int CStreamSessionBase::OnMsgNvrHistoryListNotify(const S2CNVRHistoryListNotify& message) {
  HistoryRanges ranges;
  ranges.reserve(message.periods.size());
  for (const NvrRecordPeriod& period : message.periods) ranges.emplace_back(period.startTime, period.endTime);
  history_.OnAnswer(message.queryKind, message.continuation, ranges,
                    [this](int flags, const HistoryRanges& list) { ReportHistory(flags, list); });
  return 1;
}

// Decodes one received message by its command and calls the matching handler on the worker thread.
// The return value is what the main loop judges: kRecvDecodeFailed closes the connection,
// kRecvHandled lets it go on.
int CStreamSessionBase::Dispatch(const MsgHeader& header, const std::vector<uint8_t>& message) {
  ByteStream reader(static_cast<const uint8_t*>(message.data()), message.size());
  // The header is already known from the parameter; reading it again moves the reader past it, so
  // that DecodeBody starts at the body.
  ReadMsgHeader(reader);
  switch (header.commandId) {
    case CID_ExchangeKeyResponse:
      // The key exchange takes the whole message, header included, instead of the advanced reader.
      // A response it rejects is treated like one that does not decode.
      return keys_.OnResponse(message.data(), message.size()) ? kRecvHandled : kRecvDecodeFailed;
    case CID_ClientLoginResponse:
      return DecodeAndHandle<ClientLoginResponse>(reader, [this](const auto& m) { OnMsgLoginResponse(m); });
    case CID_ClientOfflineNotify:
      return DecodeAndHandle<ClientOfflineNotify>(reader, [this](const auto& m) { OnMsgClientOfflineNotify(m); });
    case CID_C2SStatusReportRes:
      return DecodeAndHandle<C2SStatusReportRes>(reader, [this](const auto& m) { OnMsgStatusReportResponse(m); });
    case CID_S2CFrameInfoNofity:
      return DecodeAndHandle<S2CFrameInfoNofity>(reader, [this](const auto& m) { OnMsgFrameInfoNofity(m); });
    case CID_C2SFrameDataResponse:
      return DecodeAndHandle<C2SFrameDataResponse>(reader, [this](const auto& m) { OnMsgFrameDataResponse(m); });
    case CID_S2CUserDataNotifyRes:
      return DecodeAndHandle<S2CUserDataNotifyRes>(reader, [this](const auto& m) { OnMsgS2CUserDataResponse(m); });
    case CID_S2COtherUserDataNotify:
      return DecodeAndHandle<S2COtherUserDataNotify>(reader,
                                                     [this](const auto& m) { OnMsgS2COtherUserDataNotify(m); });
    case CID_S2CTSDataInfoNofity:
      return DecodeAndHandle<S2CTSDataInfoNofity>(reader, [this](const auto& m) { OnMsgTSDataInfoNofity(m); });
    case CID_S2CTSDataResponse:
      // Decoded and then dropped: no handler acts on it, but a body that does not decode still
      // ends the loop.
      return DecodeAndHandle<S2CTSDataResponse>(reader, [](const auto&) {});
    case CID_S2CHistoryDataBitmapNofity:
      return DecodeAndHandle<S2CHistoryDataBitmapNofity>(reader, [](const auto&) {});
    case CID_S2CNVRHistoryListNotify:
      return DecodeAndHandle<S2CNVRHistoryListNotify>(reader,
                                                      [this](const auto& m) { OnMsgNvrHistoryListNotify(m); });
    case CID_D2CClientLoginResponse:
      return DecodeAndHandle<D2CClientLoginResponse>(reader,
                                                     [this](const auto& m) { OnMsgD2CClientLoginResponse(m); });
    case CID_D2CStatusReport:
      return DecodeAndHandle<D2CStatusReport>(reader, [this](const auto& m) { OnMsgD2CStatusReport(m); });
    case CID_D2CStreamFrameDataResponse:
      return DecodeAndHandle<D2CStreamFrameDataResponse>(
          reader, [this](const auto& m) { OnMsgD2CStreamFrameDataResponse(m); });
    default:
      VEX_WARNING("recv unknow message!");
      // An unknown command counts as handled, so a peer that sends a newer message type does not
      // cost the session its connection.
      return kRecvHandled;
  }
}

// Runs in a fixed order: unsent bytes, status report, action, talk, history query. Any result
// other than kSendDone returns at once, and the later queues wait for the next pass. With nothing
// to send the result is kSendDone.
int CStreamSessionBase::SendSessionData() {
  // The rest of a partly sent message must leave first: starting another one now would put its
  // bytes in the middle of the old message and the peer would lose the message boundaries.
  if (sender_.Pending()) {
    const int flushed = FlushPendingSend();
    if (flushed == kSendError) return kSendError;
    if (sender_.Pending()) return kSendInProgress;
  }
  // OEM data goes out at once inside a status report, which also restarts the keep-alive time.
  // Without data the report is due after more than 30000 ms: with a last tick of 100000, not yet
  // at 130000 but at 130001.
  if (requests_.HasOemData() || Now() - lastStatusReportTick_ > kKeepAliveMs) {
    const int sent = SendRequest(CID_C2SStatusReport);
    if (sent != kSendDone) return sent;
    lastStatusReportTick_ = Now();
  }
  if (requests_.HasAction()) {
    const int sent = SendRequest(CID_ClientActionNofity);
    if (sent != kSendDone) return sent;
  }
  if (requests_.HasTalk()) {
    const int sent = SendRequest(CID_C2SUserDataNotify);
    if (sent != kSendDone) return sent;
  }
  if (requests_.HasHistoryQuery()) return SendRequest(CID_C2SNVRHistoryListQuery);
  return kSendDone;
}

// Queues first and wakes second; the other way round the worker could look, find nothing and go
// back to waiting on its socket. A result of 0 means the queue did not take the data.
int CStreamSessionBase::PushOemData(const void* data, uint32_t length) {
  const bool queued = requests_.PushOemData(data, length);
  WakeWorker();
  return queued ? 1 : 0;
}

int CStreamSessionBase::PushAudioData(const void* data, uint32_t length) {
  requests_.PushAudioData(data, length);
  WakeWorker();
  return 1;
}

int CStreamSessionBase::PushActionData(int32_t code, int32_t parameter, int32_t third) {
  requests_.PushAction(code, parameter, third);
  WakeWorker();
  return 1;
}

int CStreamSessionBase::PushPuHistoryQuery(uint32_t start, uint32_t end) {
  // The book must know of the query before it is queued: the worker may take it at once, and
  // OnSent would otherwise reach the book ahead of OnQuery.
  history_.OnQuery();
  requests_.PushHistoryQueries(start, end);
  WakeWorker();
  return 1;
}

}  // namespace qznet
