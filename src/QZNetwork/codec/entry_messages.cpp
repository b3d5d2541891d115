/*
 * Writes the entry-server query and reads its answer as a mask followed by optional field groups.
 * Groups and fields carry no names on the wire, so their order here is the format and must not
 * change.
 */
#include "codec/entry_messages.h"

#include "codec/body_codec.h"
#include "codec/msg_header.h"

namespace qznet {

void EncodeBody(ByteStream& s, const MsgClientQueryDeviceRequest& m) {
  WriteBodyStart(s, m.mask, m.options);
  if (m.mask & 0x01) s.WriteText(m.userName);
  if (m.mask & 0x02) WriteVersion(s, m.version);
  if (m.mask & 0x04) WriteEndpoint(s, m.endpoint);
  if (m.mask & 0x08) {
    WriteDeviceId(s, m.deviceId);
    s.WriteU8(m.channel);
    s.WriteU16(m.linkWord);
    WriteToken(s, m.token);
  }
  if (m.mask & 0x10) s.WriteU32(m.entryAddress);
}

// On false, m may be partly filled, so use it only after a true result.
bool DecodeBody(ByteStream& s, MsgClientQueryDeviceResponse& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) {
    m.text = s.ReadText();
    m.error = ReadCodedText(s);
    m.g01Value = s.ReadU16();
  }
  if (HasGroup(s, m.mask, 0x02)) m.publicAddress = ReadEndpoint(s);
  if (HasGroup(s, m.mask, 0x04)) {
    m.deviceId = ReadDeviceId(s);
    m.channel = s.ReadU8();
    m.linkWord = s.ReadU16();
    m.streamServer = ReadEndpoint(s);
    m.streamToken = ReadToken(s);
  }
  if (HasGroup(s, m.mask, 0x08)) {
    m.entryCount = s.ReadU8();
    // entries has room for 5. Clearing ok keeps the loop below from running, though entryCount
    // retains the refused value.
    if (m.entryCount > kMaxEntryServersInAnswer) s.SetOk(false);
    for (size_t i = 0; s.Ok() && i < m.entryCount; ++i) m.entries[i] = ReadEndpoint(s);
  }
  if (HasGroup(s, m.mask, 0x100)) {
    std::string text = s.ReadText();
    // A text of 128 characters or more becomes empty without failing the message.
    m.g100Text = text.size() < 128 ? text : std::string();
  }
  return s.Ok();
}

uint32_t BuildMessage(ByteStream& s, const MsgClientQueryDeviceRequest& m) {
  BeginMessage(s, CID_ClientQueryDeviceRequest);
  EncodeBody(s, m);
  return FinishMessage(s);
}

}  // namespace qznet
