/*
 * Encodes the login requests for a stream server and for a device, and decodes the two responses
 * and the offline notice. BuildMessage begins the message, encodes the body and lets FinishMessage
 * patch the length. The decoders return the reader's ok state, which tells only that the body
 * could be read, not that the login was accepted: that is in result.
 */
#include "codec/login_messages.h"

#include "codec/body_codec.h"
#include "codec/msg_header.h"

namespace qznet {

void EncodeBody(ByteStream& s, const ClientLoginRequest& m) {
  WriteBodyStart(s, m.mask, m.options);
  // The mask is sent as given and alone decides which groups follow, so a field filled in without
  // its bit is not sent.
  if (m.mask & 0x01) {
    s.WriteText(m.userName);
    WriteDeviceId(s, m.deviceId);
    WriteToken(s, m.token);
    WriteVersion(s, m.version);
    s.WriteU8(m.channel);
    s.WriteU16(m.linkWord);
  }
  if (m.mask & 0x02) WriteEndpoint(s, m.localEndpoint);
  if (m.mask & 0x04) s.WriteText(m.platform);
}

void EncodeBody(ByteStream& s, const C2DClientLoginRequest& m) {
  WriteBodyStart(s, m.mask, m.options);
  if (m.mask & 0x01) WriteDeviceId(s, m.deviceId);
}

bool DecodeBody(ByteStream& s, ClientLoginResponse& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) {
    m.text = s.ReadText();
    m.deviceId = ReadDeviceId(s);
    m.channel = s.ReadU8();
    m.linkWord = s.ReadU16();
    m.result = ReadCodedText(s);
    m.g01Value = s.ReadU32();
  }
  if (HasGroup(s, m.mask, 0x02)) {
    // Kept packed as received: 0x21 means video codec 2 and audio codec 1.
    m.codecs = s.ReadU8();
    m.g02Byte = s.ReadU8();
  }
  if (HasGroup(s, m.mask, 0x04)) m.g04Byte = s.ReadU8();
  if (HasGroup(s, m.mask, 0x08)) {
    m.audioChannels = s.ReadU16();
    m.audioSampleRate = s.ReadU32();
    m.audioBitsPerSample = s.ReadU16();
  }
  if (HasGroup(s, m.mask, 0x10)) m.statusFlags = s.ReadU32();
  return s.Ok();
}

bool DecodeBody(ByteStream& s, ClientOfflineNotify& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) {
    m.text = s.ReadText();
    m.deviceId = ReadDeviceId(s);
    m.channel = s.ReadU8();
    m.linkWord = s.ReadU16();
  }
  return s.Ok();
}

bool DecodeBody(ByteStream& s, D2CClientLoginResponse& m) {
  ReadBodyStart(s, m.mask, m.options);
  if (HasGroup(s, m.mask, 0x01)) {
    m.deviceId = ReadDeviceId(s);
    m.result = ReadCodedText(s);
  }
  if (HasGroup(s, m.mask, 0x02)) {
    m.codecs = s.ReadU8();
    m.g02Byte = s.ReadU8();
  }
  // The audio format sits in group 0x04 here but in 0x08 of ClientLoginResponse, so the two
  // decoders cannot share their group tests.
  if (HasGroup(s, m.mask, 0x04)) {
    m.audioChannels = s.ReadU16();
    m.audioSampleRate = s.ReadU32();
    m.audioBitsPerSample = s.ReadU16();
  }
  return s.Ok();
}

uint32_t BuildMessage(ByteStream& s, const ClientLoginRequest& m) {
  BeginMessage(s, CID_ClientLoginRequest);
  EncodeBody(s, m);
  return FinishMessage(s);
}

uint32_t BuildMessage(ByteStream& s, const C2DClientLoginRequest& m) {
  BeginMessage(s, CID_C2DClientLoginRequest);
  EncodeBody(s, m);
  return FinishMessage(s);
}

}  // namespace qznet
