// Writers of what a stream server or, on the direct link, a device sends.
#include "cloudsim/stream/stream_messages.h"

namespace cloudsim::stream {

namespace {
// The mask announces which groups of fields follow. Callers must set its bits to match what they
// write afterwards, or the peer reads the later fields from the wrong place.
WireWriter Start(uint32_t command, uint32_t mask, uint32_t options) {
  WireWriter writer(command);
  writer.U32(mask);
  writer.U32(options);
  return writer;
}

// The cast keeps the bits of a negative code: -5 travels as 0xFFFFFFFB and is -5 again once read
// as a signed 32-bit number.
void CodedText(WireWriter& writer, int32_t code, const std::string& text) {
  writer.U32(static_cast<uint32_t>(code));
  writer.Text(text);
}

void AudioFormat(WireWriter& writer, const LoginAnswer& answer) {
  writer.U16(answer.audioChannels);
  writer.U32(answer.sampleRate);
  writer.U16(answer.bitsPerSample);
}

// Video takes the high four bits and audio the low four, so video 5 with audio 2 gives 0x52. Each
// codec number has to be below 16 to fit.
uint8_t CodecByte(const LoginAnswer& answer) {
  return static_cast<uint8_t>((answer.videoCodec << 4) | (answer.audioCodec & 0x0F));
}

constexpr uint32_t kTfCardOption = 0x04;
}  // namespace

// This message has a mask but no options word, so it writes its own head and does not use Start.
// The length of the public value travels in one byte, so the value must stay within 255 bytes.
Bytes BuildKeyResponse(const Bytes& publicValue, uint16_t keyLength, int32_t errorCode, const std::string& errorText) {
  WireWriter writer(kKeyExchangeCommand);
  writer.U32(0x03);
  writer.U8(static_cast<uint8_t>(publicValue.size()));
  writer.Raw(publicValue);
  writer.U16(keyLength);
  CodedText(writer, errorCode, errorText);
  writer.U16(0);
  return writer.Finish();
}

Bytes BuildLoginResponse(const LoginAnswer& answer) {
  const bool accepted = answer.result == 0;
  // The mask and the block at the end follow the same flag. A refusal announces 0x01 and stops
  // before the codecs, audio format and status flags; an accepted login announces 0x1F and carries
  // them.
  const uint32_t mask = accepted ? 0x1F : 0x01;
  const uint32_t options = accepted && answer.hasTfCard ? kTfCardOption : 0;
  WireWriter writer = Start(kLoginResponseCommand, mask, options);
  writer.Text("");
  writer.DeviceId(answer.deviceId);
  writer.U8(answer.channel);
  writer.U16(answer.linkWord);
  CodedText(writer, answer.result, answer.text);
  writer.U32(0);
  if (accepted) {
    writer.U8(CodecByte(answer));
    writer.U8(0);
    writer.U8(0);
    AudioFormat(writer, answer);
    writer.U32(answer.statusFlags);
  }
  return writer.Finish();
}

Bytes BuildOfflineNotify(const Bytes& deviceId, uint8_t channel, uint16_t linkWord) {
  WireWriter writer = Start(kOfflineNotifyCommand, 0x01, 0);
  writer.Text("");
  writer.DeviceId(deviceId);
  writer.U8(channel);
  writer.U16(linkWord);
  return writer.Finish();
}

Bytes BuildStatusAnswer(const Bytes& deviceData, uint32_t statusFlags) {
  // The data's bit and its fields hang on the same emptiness test, so they cannot disagree: 0x13
  // with data, 0x11 without.
  const uint32_t mask = 0x01 | 0x10 | (deviceData.empty() ? 0 : 0x02);
  WireWriter writer = Start(kStatusReportAnswerCommand, mask, 0);
  writer.U16(0);
  if (!deviceData.empty()) {
    // The length field has 16 bits, so deviceData must not exceed 65535 bytes.
    writer.U16(static_cast<uint16_t>(deviceData.size()));
    writer.Raw(deviceData);
  }
  writer.U32(statusFlags);
  return writer.Finish();
}

Bytes BuildUserDataAnswer(uint32_t result) {
  WireWriter writer = Start(kUserDataAnswerCommand, 0x01, 0);
  writer.U32(result);
  return writer.Finish();
}

Bytes BuildOtherUserData(const std::string& sender, const std::string& text, uint32_t sequence) {
  WireWriter writer = Start(kOtherUserDataCommand, 0x01 | 0x04, 0);
  writer.Text(sender);
  // The device id, channel and link word carry nothing here, but their places are still filled so
  // that the sequence and the text land where the reader looks for them.
  writer.DeviceId({});
  writer.U8(0);
  writer.U16(0);
  writer.U32(sequence);
  writer.U32(0);
  writer.Text(text);
  return writer.Finish();
}

namespace {
constexpr uint32_t kAudioFlag = 0x01;
constexpr uint32_t kKeyFlag = 0x02;

// The two flags are independent bits: an audio frame gives 0x01, a key picture 0x02, any other
// picture 0.
uint32_t FrameOptions(const FrameHead& head) { return (head.audio ? kAudioFlag : 0) | (head.key ? kKeyFlag : 0); }

void Codecs(WireWriter& writer, const FrameHead& head) {
  writer.U8(head.videoCodec);
  writer.U8(head.audioCodec);
  writer.U8(0);
}

// Shared by the piece messages of the stream and of the direct link. The offset places the piece
// within the frame and head.size gives the whole frame's size, so a receiver can assemble pieces
// in whatever order they come. Timestamp, size and avSequence stand behind the data, not before
// it.
void PieceHead(WireWriter& writer, const FrameHead& head, uint32_t offset, const uint8_t* data, size_t length) {
  writer.U8(0);
  writer.U16(0);
  writer.U32(head.frameSequence);
  writer.U32(offset);
  writer.U32(static_cast<uint32_t>(length));
  writer.Raw(data, length);
  writer.U32(head.timestamp);
  writer.U32(head.size);
  writer.U32(head.avSequence);
}
}  // namespace

Bytes BuildFrameInfo(const FrameHead& head, const Bytes& inlineData) {
  // Inline data and the absolute time are optional, each with its own bit; absoluteSeconds 0 means
  // that no such time is sent. A frame with inline data and no absolute time gets 0x10D, one with
  // neither gets 0x109.
  const uint32_t mask = 0x01 | 0x08 | 0x100 | (inlineData.empty() ? 0 : 0x04) | (head.absoluteSeconds != 0 ? 0x200 : 0);
  WireWriter writer = Start(kFrameInfoCommand, mask, FrameOptions(head));
  writer.U8(0);
  writer.U16(0);
  writer.U32(head.frameSequence);
  writer.U32(head.timestamp);
  writer.U32(head.size);
  if (!inlineData.empty()) {
    writer.U32(static_cast<uint32_t>(inlineData.size()));
    writer.Raw(inlineData);
  }
  writer.U32(head.avSequence);
  Codecs(writer, head);
  // The absolute time comes last, so leaving it out moves no other field.
  if (head.absoluteSeconds != 0) writer.U32(head.absoluteSeconds);
  return writer.Finish();
}

Bytes BuildFrameData(const FrameHead& head, uint32_t offset, const uint8_t* data, size_t length) {
  WireWriter writer = Start(kFrameDataCommand, 0x01 | 0x02 | 0x04 | 0x08 | 0x100, FrameOptions(head));
  PieceHead(writer, head, offset, data, length);
  Codecs(writer, head);
  return writer.Finish();
}

Bytes BuildDeviceFrameData(const FrameHead& head, uint32_t offset, const uint8_t* data, size_t length) {
  // Without the codec bytes that BuildFrameData appends, the 0x100 bit has to stay out as well.
  WireWriter writer = Start(kDeviceFrameDataCommand, 0x01 | 0x02 | 0x04 | 0x08, FrameOptions(head));
  PieceHead(writer, head, offset, data, length);
  return writer.Finish();
}

Bytes BuildRecordInfo(uint32_t options, uint32_t recordStart, uint32_t recordEnd) {
  WireWriter writer = Start(kRecordInfoCommand, 0x02, options);
  writer.U32(recordStart);
  writer.U32(recordEnd);
  return writer.Finish();
}

Bytes BuildRecordData(const Bytes& data) {
  WireWriter writer = Start(kRecordDataCommand, 0x01 | 0x02, 0);
  // The fields up to the length have the same widths as in PieceHead, with sequence and offset
  // left at 0.
  writer.U8(0);
  writer.U16(0);
  writer.U32(0);
  writer.U32(0);
  writer.U32(static_cast<uint32_t>(data.size()));
  writer.Raw(data);
  return writer.Finish();
}

Bytes BuildHistoryBitmap(const Bytes& deviceId, uint8_t channel, uint16_t linkWord) {
  constexpr size_t kBitmapBytes = 540;
  WireWriter writer = Start(kHistoryBitmapCommand, 0x01 | 0x02, 0);
  writer.DeviceId(deviceId);
  writer.U8(channel);
  writer.U16(linkWord);
  writer.U16(2);
  writer.U32(1);
  writer.U8(0);
  // Sets all 4320 bits of the bitmap, whichever device and channel the answer is for.
  writer.Raw(Bytes(kBitmapBytes, 0xFF));
  writer.U32(2);
  writer.U8(1);
  return writer.Finish();
}

Bytes BuildHistoryList(const HistoryQuery& query, const std::vector<TimeSpan>& spans, bool more) {
  WireWriter writer = Start(kHistoryListCommand, 0x0F, 0);
  writer.DeviceId(query.deviceId);
  writer.U8(query.channel);
  writer.U16(query.linkWord);
  writer.U32(query.startTime);
  writer.U32(query.endTime);
  // The count goes ahead of the pairs, so the reader knows where they end. An empty list sends 0
  // and no pairs.
  writer.U32(static_cast<uint32_t>(spans.size()));
  for (const TimeSpan& span : spans) {
    writer.U32(span.first);
    writer.U32(span.second);
  }
  // The top bit alone tells the reader that the list goes on after this message.
  writer.U32(more ? 0x80000000u : 0);
  writer.U8(query.kind);
  return writer.Finish();
}

Bytes BuildDeviceLoginResponse(const LoginAnswer& answer) {
  const bool accepted = answer.result == 0;
  const uint32_t options = accepted && answer.hasTfCard ? kTfCardOption : 0;
  // The layout differs from BuildLoginResponse: no leading text, channel or link word, one zero
  // byte after the codecs instead of two, and no status flags, hence the mask 0x07 on success.
  WireWriter writer = Start(kDeviceLoginResponseCommand, accepted ? 0x07 : 0x01, options);
  writer.DeviceId(answer.deviceId);
  CodedText(writer, answer.result, answer.text);
  if (accepted) {
    writer.U8(CodecByte(answer));
    writer.U8(0);
    AudioFormat(writer, answer);
  }
  return writer.Finish();
}

Bytes BuildDeviceStatusReport(uint32_t statusFlags, const Bytes& deviceData) {
  // Data has the bit 0x20 here and follows the flags, whereas BuildStatusAnswer uses 0x02 and puts
  // the data before them.
  WireWriter writer = Start(kDeviceStatusReportCommand, 0x01 | (deviceData.empty() ? 0 : 0x20), 0);
  writer.U32(statusFlags);
  if (!deviceData.empty()) {
    writer.U16(static_cast<uint16_t>(deviceData.size()));
    writer.Raw(deviceData);
  }
  return writer.Finish();
}

}  // namespace cloudsim::stream
