// Readers of what a client sends to a stream server or, on the direct link,
// to a device.
#include "cloudsim/stream/stream_messages.h"

namespace cloudsim::stream {

namespace {
// Upper bounds for lengths that the peer states itself, checked before that many bytes are read.
constexpr size_t kMaxKeyBytes = 64;
constexpr size_t kMaxDeviceData = 8192;
constexpr size_t kMaxDirectTalkBytes = 8192;

// Positions a reader after the header of a message of `command` whose
// length prefix matches its size; reads the mask and, unless told not to,
// the options word.
struct Body {
  WireReader reader;
  uint32_t mask = 0;
  uint32_t options = 0;
  bool ok = false;

  Body(const Bytes& message, uint32_t command, bool withOptions = true) : reader(message) {
    const uint16_t total = reader.U16();
    const uint32_t id = reader.U32();
    mask = reader.U32();
    if (withOptions) options = reader.U32();
    // The length prefix counts the whole message, itself included: a message of 20 bytes has to
    // begin with 14 00.
    ok = reader.ok() && total == message.size() && id == command;
  }
  bool Has(uint32_t bit) const { return (mask & bit) != 0; }
  // Parsers read all their blocks first and ask here once at the end, so a failure on the way must
  // stay recorded in the reader. Bytes left over behind the last known block do not make a body
  // fail.
  bool Done() const { return ok && reader.ok(); }
};

// A two-byte length and then the bytes. A length equal to `limit` still passes, one more fails the
// reader.
Bytes ShortData(WireReader& reader, size_t limit) {
  const size_t length = reader.U16();
  if (length > limit) {
    reader.Fail();
    return {};
  }
  return reader.Raw(length);
}

// A status report and a device's status answer: optional device data only.
std::optional<Bytes> ParseDeviceData(const Bytes& message, uint32_t command) {
  Body body(message, command);
  Bytes data;
  // Without this bit the result is present but empty; nullopt is kept for a malformed message.
  if (body.Has(0x01)) data = ShortData(body.reader, kMaxDeviceData);
  if (!body.Done()) return std::nullopt;
  return data;
}
}  // namespace

// The one request here without an options word, so its first block follows the mask directly.
std::optional<KeyRequest> ParseKeyRequest(const Bytes& message) {
  Body body(message, kKeyExchangeCommand, false);
  KeyRequest request;
  if (body.Has(0x01)) {
    for (Bytes* value : {&request.modulus, &request.publicValue}) {
      const size_t length = body.reader.U8();
      // A length of 0 or above the bound reads no bytes and leaves the value empty without failing
      // the body. ServerKeyExchange::Answer refuses a request with an empty value.
      if (length >= 1 && length <= kMaxKeyBytes) *value = body.reader.Raw(length);
    }
  }
  if (body.Has(0x02)) request.marker = body.reader.U16();
  if (!body.Done()) return std::nullopt;
  return request;
}

// The blocks follow each other in rising order of their mask bits, here as in the other parsers,
// so the order of these ifs is the wire layout and must not change.
std::optional<LoginRequest> ParseLoginRequest(const Bytes& message) {
  Body body(message, kLoginRequestCommand);
  LoginRequest request;
  // Kept so that the caller can tell a block that was not sent from one whose fields are zero or
  // empty.
  request.mask = body.mask;
  request.options = body.options;
  if (body.Has(0x01)) {
    request.userName = body.reader.Text();
    request.deviceId = body.reader.DeviceId();
    request.token = body.reader.Token();
    const Bytes version = body.reader.Raw(8);
    // Takes over all eight bytes as they come, zero bytes included.
    request.version.assign(version.begin(), version.end());
    request.channel = body.reader.U8();
    request.linkWord = body.reader.U16();
  }
  if (body.Has(0x02)) request.local = body.reader.Endpoint();
  if (body.Has(0x04)) request.platform = body.reader.Text();
  if (!body.Done()) return std::nullopt;
  return request;
}

std::optional<Bytes> ParseStatusReport(const Bytes& message) { return ParseDeviceData(message, kStatusReportCommand); }

std::optional<ActionNotify> ParseActionNotify(const Bytes& message) {
  Body body(message, kActionNotifyCommand);
  ActionNotify action;
  if (body.Has(0x01)) {
    action.code = body.reader.U32();
    action.deviceId = body.reader.DeviceId();
    action.channel = body.reader.U8();
  }
  if (body.Has(0x02)) action.parameter = body.reader.U32();
  // The contents of this block and the next two are not used. They are still read, so that the
  // reader passes over everything the mask announces before Done is asked.
  if (body.Has(0x04)) body.reader.Raw(1);
  if (body.Has(0x08)) body.reader.Raw(2);
  if (body.Has(0x10)) body.reader.Raw(4);
  if (!body.Done()) return std::nullopt;
  return action;
}

namespace {
// offset, length and the bytes; a piece past its total or above the limit
// breaks the body.
void ReadTalkBytes(WireReader& reader, UserDataPiece& piece, size_t limit) {
  piece.hasData = true;
  piece.offset = reader.U32();
  const uint32_t length = reader.U32();
  // Added in 64 bits, because offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and pass.
  // With a total of 1000, offset 900 takes a length of 100 but not 101.
  if (length > limit || static_cast<uint64_t>(piece.offset) + length > piece.total) {
    reader.Fail();
    return;
  }
  piece.data = reader.Raw(length);
}
}  // namespace

// One piece of a longer transfer: `sequence` and `total` come with the first block, offset and
// bytes with the second. ReadTalkBytes checks against `total`, so the first block has to be read
// before it.
std::optional<UserDataPiece> ParseUserData(const Bytes& message) {
  Body body(message, kUserDataCommand);
  UserDataPiece piece;
  piece.options = body.options;
  if (body.Has(0x01)) {
    piece.userName = body.reader.Text();
    piece.deviceId = body.reader.DeviceId();
    piece.channel = body.reader.U8();
    piece.linkWord = body.reader.U16();
    piece.sequence = body.reader.U32();
    piece.total = body.reader.U32();
  }
  if (body.Has(0x02)) ReadTalkBytes(body.reader, piece, kMaxDataBytes);
  if (body.Has(0x04)) piece.text = body.reader.Text();
  if (!body.Done()) return std::nullopt;
  return piece;
}

std::optional<RecordQuery> ParseRecordQuery(const Bytes& message) {
  Body body(message, kRecordQueryCommand);
  RecordQuery query;
  query.options = body.options;
  if (body.Has(0x01)) {
    query.deviceId = body.reader.DeviceId();
    query.channel = body.reader.U8();
    query.linkWord = body.reader.U16();
    query.startTime = body.reader.U32();
  }
  // Not used, but it lies in front of the data source and has to be stepped over.
  if (body.Has(0x02)) body.reader.U8();
  if (body.Has(0x04)) {
    // Tells a data source of 0 that was sent from none at all.
    query.hasDataSource = true;
    query.dataSource = body.reader.U8();
  }
  if (!body.Done()) return std::nullopt;
  return query;
}

std::optional<HistoryQuery> ParseHistoryQuery(const Bytes& message) {
  Body body(message, kHistoryQueryCommand);
  HistoryQuery query;
  if (body.Has(0x01)) {
    query.deviceId = body.reader.DeviceId();
    query.channel = body.reader.U8();
    query.linkWord = body.reader.U16();
  }
  // The time range is a block of its own; without it both times keep their defaults.
  if (body.Has(0x02)) {
    query.startTime = body.reader.U32();
    query.endTime = body.reader.U32();
  }
  if (body.Has(0x04)) query.kind = body.reader.U8();
  if (!body.Done()) return std::nullopt;
  return query;
}

std::optional<Bytes> ParseDeviceLoginRequest(const Bytes& message) {
  Body body(message, kDeviceLoginRequestCommand);
  Bytes deviceId;
  // As with the device data, a missing block gives an empty id and not nullopt.
  if (body.Has(0x01)) deviceId = body.reader.DeviceId();
  if (!body.Done()) return std::nullopt;
  return deviceId;
}

std::optional<Bytes> ParseDeviceStatusAnswer(const Bytes& message) {
  return ParseDeviceData(message, kDeviceStatusAnswerCommand);
}

// The direct link's counterpart of ParseActionNotify and ParseUserData: one message can carry an
// action, a piece of talk or both, and hasAction and hasTalk say which were there.
std::optional<DeviceAction> ParseDeviceAction(const Bytes& message) {
  Body body(message, kDeviceActionCommand);
  DeviceAction action;
  if (body.Has(0x01)) {
    body.reader.U8();
    action.linkWord = body.reader.U16();
    action.channel = body.reader.U8();
  }
  if (body.Has(0x02)) {
    action.hasAction = true;
    action.code = body.reader.U32();
    body.reader.U8();
  }
  if (body.Has(0x04)) {
    action.hasTalk = true;
    action.talk.userName = body.reader.Text();
    action.talk.sequence = body.reader.U32();
    action.talk.total = body.reader.U32();
    // Needs `total` from the line above, and allows less per piece than ParseUserData does.
    ReadTalkBytes(body.reader, action.talk, kMaxDirectTalkBytes);
  }
  // Skipped to reach the parameter behind it.
  if (body.Has(0x08)) body.reader.U16();
  if (body.Has(0x10)) action.parameter = body.reader.U32();
  if (body.Has(0x20)) body.reader.U8();
  if (body.Has(0x40)) body.reader.Raw(2);
  if (body.Has(0x80)) body.reader.Raw(4);
  if (!body.Done()) return std::nullopt;
  return action;
}

}  // namespace cloudsim::stream
