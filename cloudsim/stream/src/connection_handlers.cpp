// The connection's answers to what the client sends.
#include <algorithm>

#include "cloudsim/entry/list_cipher.h"
#include "playback_speed.h"
#include "stream_connection.h"
#include "vexor/base/clock.h"

namespace cloudsim::stream {

namespace {
// Added to the clip position of live frames, so a picture at clip time 0 leaves with timestamp
// 1000.
constexpr uint32_t kLiveTimestampBaseMs = 1000;
constexpr uint32_t kRecordFound = 0x01;
constexpr uint32_t kEndOfTalk = 0x01;
// A client cuts talk audio into pieces of at most this size; a larger total
// is refused rather than allocated.
constexpr uint32_t kMaxTalkPiece = 131072;
constexpr uint32_t kUnknownCommand = 0x030400FF;
constexpr int32_t kKeyRequestRefused = -1;
constexpr int32_t kUnknownDevice = -1;
constexpr uint32_t kDeviceAudioOnAction = 8;
constexpr uint32_t kDeviceAudioOffAction = 9;

uint64_t NowMs() { return vexbase::Clock().MonotonicMs(); }

std::string RefusalText(int32_t result) { return result == 0 ? "" : "login refused (" + std::to_string(result) + ")"; }

// Both ends count, so a span that ends exactly at `start` or begins exactly at `end` is still
// listed. The lookup in OnRecordQuery is stricter and leaves out a span's last second.
bool Overlaps(const TimeSpan& span, uint32_t start, uint32_t end) { return span.second >= start && span.first <= end; }
}  // namespace

// Unscrambles, records and routes one message. False comes back when a Send failed, when a login
// cannot be decoded, or when something other than the exchange arrives before the keys are set.
// Other undecodable messages are passed over with true, except a key request, which gets a
// refusal.
bool StreamConnection::Dispatch(Bytes message) {
  // Taken before the handlers run, because the exchange itself sets keyed_ and its own message
  // must be recorded as unscrambled.
  const bool scrambled = keyed_;
  if (keyed_) UnscrambleStream(message, exchange_.Key().data(), state_.config.keyLength);
  Header header;
  ReadHeader(message, &header);
  // Recorded ahead of the routing, so messages that are then ignored or turned down appear in the
  // list too.
  state_.Append(state_.messages, MessageRecord{id_, header.command, scrambled, message.size(), NowMs()});
  if (state_.config.directDevice) {
    switch (header.command) {
      case kDeviceLoginRequestCommand: return OnDeviceLogin(message);
      case kDeviceStatusAnswerCommand: return OnDeviceStatusAnswer(message);
      case kDeviceActionCommand: return OnDeviceAction(message);
      default: return true;
    }
  }
  if (header.command == kKeyExchangeCommand) return OnKeyExchange(message);
  // The server insists on the exchange before anything else.
  if (!keyed_) return false;
  switch (header.command) {
    case kLoginRequestCommand: return OnLogin(message);
    case kStatusReportCommand: return OnStatusReport(message);
    case kActionNotifyCommand: return OnAction(message);
    case kUserDataCommand: return OnUserData(message);
    case kRecordQueryCommand: return OnRecordQuery(message);
    case kHistoryQueryCommand: return OnHistoryQuery(message);
    default: return true;
  }
}

bool StreamConnection::OnKeyExchange(const Bytes& message) {
  const StreamSwitches switches = state_.CurrentSwitches();
  // A second exchange on a keyed connection is ignored without an answer, and the key in use stays
  // as it is.
  if (keyed_ || switches.silentKeyExchange) return true;
  const std::optional<KeyRequest> request = ParseKeyRequest(message);
  std::string error;
  if (!request || !exchange_.Answer(*request, &error)) {
    return Send(BuildKeyResponse({}, 0, kKeyRequestRefused, request ? error : "undecodable request"));
  }
  // keyed_ stays false on this path, so the client may send another exchange, while any other
  // command makes Dispatch return false.
  if (switches.keyExchangeError != 0)
    return Send(BuildKeyResponse({}, 0, switches.keyExchangeError, "key exchange refused"));
  state_.keyExchanges += 1;
  if (!Send(BuildKeyResponse(exchange_.PublicValue(), state_.config.keyLength, 0, ""))) return false;
  // Set only after the answer went to Send, since the client needs the public value in that answer
  // before it can scramble. Dispatch unscrambles from the next message on.
  keyed_ = true;
  return true;
}

bool StreamConnection::OnLogin(const Bytes& message) {
  if (state_.CurrentSwitches().silentLogin) return true;
  const std::optional<LoginRequest> request = ParseLoginRequest(message);
  // An undecodable login gives false. A repeated login on a logged-in connection is dropped
  // without an answer and gives true.
  if (!request || loggedIn_) return request.has_value();
  const int32_t result = state_.Admit(id_, *request, &channel_);
  state_.Append(state_.logins, LoginRecord{id_, *request, result});
  LoginAnswer answer;
  answer.deviceId = request->deviceId;
  answer.channel = request->channel;
  answer.linkWord = request->linkWord;
  answer.result = result;
  answer.text = RefusalText(result);
  answer.hasTfCard = channel_ && channel_->hasTfCard;
  answer.videoCodec = state_.config.media.codec == VideoCodec::kH265 ? 1 : 0;
  answer.statusFlags = StatusFlags();
  if (!Send(BuildLoginResponse(answer))) return false;
  // A refused client has its answer but loggedIn_ stays false, so the connection remains usable
  // and a further login is judged afresh.
  if (result != 0) return true;
  loggedIn_ = true;
  login_ = *request;
  if (state_.CurrentSwitches().extraMessages) {
    WireWriter unknown(kUnknownCommand);
    unknown.U32(0);
    unknown.U32(0);
    if (!Send(unknown.Finish())) return false;
  }
  // Only a login with none of these options starts the pump here; a recorded one waits for the
  // start time in OnRecordQuery. Select has to come before Start, which looks for its first
  // picture in the selected clip.
  if ((login_.options & (kLoginRecorded | kLoginListOnly | kLoginControl)) == 0) {
    if (login_.linkWord == kSubStreamLinkWord && !state_.config.subMedia.empty()) pump_.Select(state_.config.subMedia);
    pump_.Start(NowMs(), 0, kLiveTimestampBaseMs);
  }
  return true;
}

bool StreamConnection::OnStatusReport(const Bytes& message) {
  const std::optional<Bytes> data = ParseStatusReport(message);
  if (!data) return true;
  state_.ReceiveStatus(*data);
  if (!loggedIn_) return true;
  // A playback plays on at the speed asked for, and the device says so.
  if (const std::optional<SpeedCommand> speed = ParseSpeedCommand(*data); speed && (login_.options & kLoginRecorded)) {
    // This path does not call TakeDeviceData, so device data that is queued stays there for a
    // later status answer.
    pump_.SetSpeed(NowMs(), speed->exponent);
    return Send(BuildStatusAnswer(SpeedAnswer(*speed), StatusFlags()));
  }
  return Send(BuildStatusAnswer(state_.TakeDeviceData().value_or(Bytes{}), StatusFlags()));
}

bool StreamConnection::OnAction(const Bytes& message) {
  const std::optional<ActionNotify> action = ParseActionNotify(message);
  if (!action) return true;
  state_.Append(state_.actions, ActionRecord{id_, *action});
  if (action->code == kDeviceAudioOnAction) audioOn_ = true;
  // Without audioOnRequest the off action is recorded but changes nothing, as audio then flows for
  // the whole login.
  if (action->code == kDeviceAudioOffAction && state_.config.audioOnRequest) audioOn_ = false;
  return true;
}

// Gathers pieces by sequence number until their bytes add up to the announced total. With a total
// of 3000, a piece of 2000 bytes at offset 0 leaves filled at 2000 and waits; 1000 bytes at offset
// 2000 bring it to 3000 and the record is appended. Pieces may come in any order.
void StreamConnection::CollectTalk(const UserDataPiece& piece) {
  if ((piece.options & kEndOfTalk) && !piece.hasData) {
    state_.Append(state_.talk, TalkRecord{id_, piece.sequence, piece.userName, {}, true});
    return;
  }
  if (!piece.hasData || piece.data.empty() || piece.total == 0 || piece.total > kMaxTalkPiece) return;
  TalkAssembly& assembly = talk_[piece.sequence];
  // A new entry holds no bytes and total is not 0 here, so its buffer is made on the first piece.
  // A piece that announces a different total also lands here and discards what was gathered for
  // that sequence.
  if (assembly.data.size() != piece.total) assembly = TalkAssembly{0, {}, Bytes(piece.total)};
  // A repeated offset is dropped; counting it twice would let filled reach the total while bytes
  // are still absent.
  if (!assembly.offsets.insert(piece.offset).second) return;
  std::copy(piece.data.begin(), piece.data.end(), assembly.data.begin() + piece.offset);
  assembly.filled += piece.data.size();
  if (assembly.filled < assembly.data.size()) return;
  state_.Append(state_.talk, TalkRecord{id_, piece.sequence, piece.userName, std::move(assembly.data), false});
  // The buffer was moved out above, so the entry goes too, and a later piece with this sequence
  // number begins a new assembly.
  talk_.erase(piece.sequence);
}

bool StreamConnection::OnUserData(const Bytes& message) {
  const std::optional<UserDataPiece> piece = ParseUserData(message);
  if (!piece) return true;
  CollectTalk(*piece);
  // Each decodable piece is answered, including one that CollectTalk left out.
  return Send(BuildUserDataAnswer(state_.CurrentSwitches().userDataResult));
}

bool StreamConnection::OnRecordQuery(const Bytes& message) {
  const std::optional<RecordQuery> query = ParseRecordQuery(message);
  if (!query) return true;
  state_.Append(state_.recordQueries, RecordQueryRecord{id_, *query});
  if (!loggedIn_ || !(login_.options & kLoginRecorded) || !channel_) return true;
  const auto& spans = channel_->cardRecords;
  // The end is exclusive: a span from 1000 to 1060 matches 1059 but not 1060.
  const auto span = std::find_if(spans.begin(), spans.end(), [&](const TimeSpan& each) {
    return each.first <= query->startTime && query->startTime < each.second;
  });
  if (span == spans.end()) {
    // A query that finds nothing also ends the playback that was running.
    pump_.Stop();
    return Send(BuildRecordInfo(0, 0, 0));
  }
  // The clip stands in for the whole record, repeated from the span's start. With a 10000 ms clip,
  // a span from 1000 to 1060 and a query for 1025, positionMs is 25000, clipOffset 5000, the
  // timestamp base 20000 and remainingMs 35000. A frame at clip position 5000 then carries
  // timestamp 25000, its distance from the span's start.
  const uint64_t positionMs = static_cast<uint64_t>(query->startTime - span->first) * 1000;
  // At least 1, because the remainder below cannot be taken by zero.
  const uint32_t duration = std::max<uint32_t>(1, state_.config.media.durationMs);
  const uint32_t clipOffset = static_cast<uint32_t>(positionMs % duration);
  const uint64_t remainingMs = static_cast<uint64_t>(span->second - query->startTime) * 1000;
  pump_.Start(NowMs(), clipOffset, static_cast<uint32_t>(positionMs - clipOffset), remainingMs, span->first);
  if (!Send(BuildRecordInfo(kRecordFound, span->first, span->second))) return false;
  if (!state_.CurrentSwitches().extraMessages) return true;
  return Send(BuildRecordData(Bytes(64, 0x11))) &&
         Send(BuildHistoryBitmap(login_.deviceId, login_.channel, login_.linkWord));
}

bool StreamConnection::OnHistoryQuery(const Bytes& message) {
  const std::optional<HistoryQuery> query = ParseHistoryQuery(message);
  if (!query) return true;
  state_.Append(state_.historyQueries, HistoryQueryRecord{id_, *query});
  const StreamSwitches switches = state_.CurrentSwitches();
  if (!loggedIn_ || !channel_ || switches.silentHistory) return true;
  const auto& source = query->kind == 2 ? channel_->recorderRecords : channel_->cardRecords;
  std::vector<TimeSpan> found;
  for (const TimeSpan& span : source)
    if (Overlaps(span, query->startTime, query->endTime)) found.push_back(span);
  // A count of 0 would never move `at` forward, and the loop below would not end.
  const size_t perAnswer = std::clamp<size_t>(switches.historyPerAnswer, 1, 128);
  size_t at = 0;
  // Runs at least once, so a query without matches still gets an empty answer. For 300 spans at
  // 128 each, the answers hold 128, 128 and 44, and only the last says that nothing follows.
  do {
    const size_t count = std::min(perAnswer, found.size() - at);
    const std::vector<TimeSpan> part(found.begin() + static_cast<long>(at), found.begin() + static_cast<long>(at + count));
    at += count;
    if (!Send(BuildHistoryList(*query, part, at < found.size()))) return false;
  } while (at < found.size());
  return true;
}

// The direct link's login carries just a device identifier, so the channel comes from the device
// found, or is 0. It does not go through Admit, and there are no options to weigh: success leads
// straight to live media.
bool StreamConnection::OnDeviceLogin(const Bytes& message) {
  const std::optional<Bytes> deviceId = ParseDeviceLoginRequest(message);
  if (!deviceId || loggedIn_) return deviceId.has_value();
  const StreamSwitches switches = state_.CurrentSwitches();
  if (switches.silentLogin) return true;
  channel_ = state_.FindDevice(entry::Base64(*deviceId));
  LoginRequest request;
  request.deviceId = *deviceId;
  request.channel = channel_ ? channel_->channel : 0;
  int32_t result = switches.loginResult;
  // A result set by the switches takes precedence; an offline device is refused just like an
  // unknown one.
  if (result == 0 && (!channel_ || !channel_->online)) result = kUnknownDevice;
  state_.Append(state_.logins, LoginRecord{id_, request, result});
  LoginAnswer answer;
  answer.deviceId = *deviceId;
  answer.result = result;
  answer.text = RefusalText(result);
  answer.hasTfCard = channel_ && channel_->hasTfCard;
  answer.videoCodec = state_.config.media.codec == VideoCodec::kH265 ? 1 : 0;
  if (!Send(BuildDeviceLoginResponse(answer))) return false;
  if (result != 0) return true;
  loggedIn_ = true;
  login_ = request;
  // The client gets flags and queued device data unasked here, before the pump is started.
  if (!Send(BuildDeviceStatusReport(StatusFlags(), state_.TakeDeviceData().value_or(Bytes{})))) return false;
  pump_.Start(NowMs(), 0, kLiveTimestampBaseMs);
  return true;
}

bool StreamConnection::OnDeviceStatusAnswer(const Bytes& message) {
  const std::optional<Bytes> data = ParseDeviceStatusAnswer(message);
  if (!data) return true;
  state_.ReceiveStatus(*data);
  return true;
}

bool StreamConnection::OnDeviceAction(const Bytes& message) {
  const std::optional<DeviceAction> action = ParseDeviceAction(message);
  if (!action) return true;
  if (action->hasAction) {
    // Rebuilt as an ActionNotify so that both links fill the same list; the identifier is taken
    // from the login.
    ActionNotify notify;
    notify.code = action->code;
    notify.deviceId = login_.deviceId;
    notify.channel = action->channel;
    notify.parameter = action->parameter;
    state_.Append(state_.actions, ActionRecord{id_, notify});
  }
  // One message may hold an action and a talk piece, so both are checked.
  if (action->hasTalk) CollectTalk(action->talk);
  return true;
}

}  // namespace cloudsim::stream
