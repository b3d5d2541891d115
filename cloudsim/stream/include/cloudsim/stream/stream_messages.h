#pragma once
// The bodies a stream server (or, on the direct link, a device) reads and
// writes: field mask, options word, then the groups in ascending bit order.
// Parsers return nothing for a body that breaks a limit; builders return the
// whole message, header included.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cloudsim/stream/stream_wire.h"

namespace cloudsim::stream {

// Login options of the client.
constexpr uint32_t kLoginRecorded = 0x01;
constexpr uint32_t kLoginListOnly = 0x04;
constexpr uint32_t kLoginControl = 0x08;

struct KeyRequest {
  Bytes modulus;      // least significant byte first
  Bytes publicValue;  // least significant byte first
  uint16_t marker = 0;
};

struct LoginRequest {
  uint32_t options = 0;
  uint32_t mask = 0;
  std::string userName;
  Bytes deviceId;
  Bytes token;
  std::string version;  // eight characters
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  WireEndpoint local;
  std::string platform;
};

struct ActionNotify {
  uint32_t code = 0;
  Bytes deviceId;
  uint8_t channel = 0;
  uint32_t parameter = 0;
};

struct UserDataPiece {
  uint32_t options = 0;  // 0x01: the end of the talk stream
  std::string userName;
  Bytes deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  uint32_t sequence = 0;
  uint32_t total = 0;
  bool hasData = false;
  uint32_t offset = 0;
  Bytes data;
  std::string text;
};

struct RecordQuery {
  uint32_t options = 0;
  Bytes deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  uint32_t startTime = 0;
  bool hasDataSource = false;
  uint8_t dataSource = 0;
};

struct HistoryQuery {
  Bytes deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  uint32_t startTime = 0;
  uint32_t endTime = 0;
  uint8_t kind = 0;
};

std::optional<KeyRequest> ParseKeyRequest(const Bytes& message);
std::optional<LoginRequest> ParseLoginRequest(const Bytes& message);
// The device data of a status report (empty for a keep-alive).
std::optional<Bytes> ParseStatusReport(const Bytes& message);
std::optional<ActionNotify> ParseActionNotify(const Bytes& message);
std::optional<UserDataPiece> ParseUserData(const Bytes& message);
std::optional<RecordQuery> ParseRecordQuery(const Bytes& message);
std::optional<HistoryQuery> ParseHistoryQuery(const Bytes& message);

Bytes BuildKeyResponse(const Bytes& publicValue, uint16_t keyLength, int32_t errorCode, const std::string& errorText);

struct LoginAnswer {
  Bytes deviceId;
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  int32_t result = 0;
  std::string text;
  bool hasTfCard = false;
  uint8_t videoCodec = 0;  // 0 H.264, 1 H.265 (high 4 bits of the codec byte)
  uint8_t audioCodec = 1;  // 0 AAC, 1 G.711 A-law, 2 G.711 mu-law (low 4 bits)
  uint16_t audioChannels = 1;
  uint32_t sampleRate = 8000;
  uint16_t bitsPerSample = 16;
  uint32_t statusFlags = 0;  // 0x20: the private model is open
};
// A refusal (result other than 0) carries only the first group.
Bytes BuildLoginResponse(const LoginAnswer& answer);
Bytes BuildOfflineNotify(const Bytes& deviceId, uint8_t channel, uint16_t linkWord);
Bytes BuildStatusAnswer(const Bytes& deviceData, uint32_t statusFlags);
Bytes BuildUserDataAnswer(uint32_t result);
Bytes BuildOtherUserData(const std::string& sender, const std::string& text, uint32_t sequence);

// Codec bytes of frame messages.
constexpr uint8_t kFrameVideoH264 = 1;
constexpr uint8_t kFrameVideoH265 = 2;
constexpr uint8_t kFrameAudioAac = 1;
constexpr uint8_t kFrameAudioG711A = 2;

struct FrameHead {
  bool audio = false;
  bool key = false;
  uint32_t frameSequence = 0;
  uint32_t avSequence = 0;
  uint32_t timestamp = 0;
  uint32_t size = 0;
  uint8_t videoCodec = 0;
  uint8_t audioCodec = 0;
  uint32_t absoluteSeconds = 0;  // the recorded frame's wall-clock time; 0: none sent
};
// The description of a frame; `inlineData` (at most 16384 bytes) rides in
// it when not empty.
Bytes BuildFrameInfo(const FrameHead& head, const Bytes& inlineData);
// One piece of a frame at `offset`, carrying the frame's description too.
Bytes BuildFrameData(const FrameHead& head, uint32_t offset, const uint8_t* data, size_t length);
// A piece of a frame on the direct link.
Bytes BuildDeviceFrameData(const FrameHead& head, uint32_t offset, const uint8_t* data, size_t length);

Bytes BuildRecordInfo(uint32_t options, uint32_t recordStart, uint32_t recordEnd);
// A piece of recorded data and a bitmap of recorded periods: clients read
// both and act on neither.
Bytes BuildRecordData(const Bytes& data);
// One entry of kind 0 (with its 540-byte bitmap, every bit set) and one of
// kind 1 (no bitmap).
Bytes BuildHistoryBitmap(const Bytes& deviceId, uint8_t channel, uint16_t linkWord);

using TimeSpan = std::pair<uint32_t, uint32_t>;
// `more` sets the continuation word's top bit (another answer follows).
Bytes BuildHistoryList(const HistoryQuery& query, const std::vector<TimeSpan>& spans, bool more);

// The direct link (no key exchange, device-side messages).
std::optional<Bytes> ParseDeviceLoginRequest(const Bytes& message);  // the device id
std::optional<Bytes> ParseDeviceStatusAnswer(const Bytes& message);  // its device data
struct DeviceAction {
  uint8_t channel = 0;
  uint16_t linkWord = 0;
  bool hasAction = false;
  uint32_t code = 0;
  uint32_t parameter = 0;
  bool hasTalk = false;
  UserDataPiece talk;  // user name, sequence, total, offset, data
};
std::optional<DeviceAction> ParseDeviceAction(const Bytes& message);
Bytes BuildDeviceLoginResponse(const LoginAnswer& answer);
Bytes BuildDeviceStatusReport(uint32_t statusFlags, const Bytes& deviceData);

}  // namespace cloudsim::stream
