/*
 * Turns query messages into structs and back, and scrambles datagrams in place. Parsing and
 * building both follow the field mask, visiting the groups from the lowest bit up, so the order of
 * the statements is the wire layout. Scrambling works on a finished message and relies on its
 * 14-byte header of length, command, mask and options.
 */
#include "cloudsim/entry/entry_wire.h"

#include <arpa/inet.h>

#include "cloudsim/field_reader.h"

namespace cloudsim::entry {

namespace {

void Put(std::vector<uint8_t>& out, uint64_t value, size_t bytes) {
  // Low byte first: 0x04020001 in four bytes goes out as 01 00 02 04.
  for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void PutEndpoint(std::vector<uint8_t>& out, const WireEndpoint& endpoint) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&endpoint.address);
  out.insert(out.end(), bytes, bytes + 4);
  Put(out, endpoint.port, 2);
}

}  // namespace

std::optional<QueryRequest> ParseQueryRequest(const uint8_t* data, size_t length) {
  FieldReader reader(data, length);
  const size_t total = reader.Number(2);
  const uint32_t command = static_cast<uint32_t>(reader.Number(4));
  if (!reader.ok() || total != length || command != kQueryRequestCommand) return std::nullopt;
  QueryRequest request;
  request.mask = static_cast<uint32_t>(reader.Number(4));
  request.options = static_cast<uint32_t>(reader.Number(4));
  if (request.mask & 0x01) request.userName = reader.Text();
  if (request.mask & 0x02) {
    const std::vector<uint8_t> version = reader.Bytes(8);
    request.version.assign(version.begin(), version.end());
  }
  // The group is read only to move past it, so that the next group starts at the right byte.
  if (request.mask & 0x04) reader.Bytes(6);
  if (request.mask & 0x08) {
    const size_t idLength = reader.Number(1);
    if (idLength > 21) return std::nullopt;
    request.deviceId = reader.Bytes(idLength);
    request.channel = static_cast<uint8_t>(reader.Number(1));
    request.linkWord = static_cast<uint16_t>(reader.Number(2));
    const size_t tokenLength = reader.Number(2);
    if (tokenLength > 256) return std::nullopt;
    request.token = reader.Bytes(tokenLength);
  }
  if (request.mask & 0x10) {
    const std::vector<uint8_t> address = reader.Bytes(4);
    if (address.size() == 4) request.entryAddress = address[0] | address[1] << 8 | address[2] << 16 | address[3] << 24;
  }
  if (!reader.ok()) return std::nullopt;
  return request;
}

std::vector<uint8_t> BuildQueryResponse(const QueryResponse& response) {
  uint32_t mask = 0x01 | 0x02;
  if (response.withChannel) mask |= 0x04;
  if (!response.newEntryServers.empty()) mask |= 0x08;
  std::vector<uint8_t> out;
  // Holds the place of the length, which is known only once all groups are written.
  Put(out, 0, 2);
  Put(out, kQueryResponseCommand, 4);
  Put(out, mask, 4);
  Put(out, 0, 4);
  PutText(out, "");
  Put(out, static_cast<uint32_t>(response.errorCode), 4);
  PutText(out, response.errorText);
  Put(out, 0, 2);
  PutEndpoint(out, response.publicAddress);
  if (mask & 0x04) {
    Put(out, response.deviceId.size(), 1);
    out.insert(out.end(), response.deviceId.begin(), response.deviceId.end());
    Put(out, response.channel, 1);
    Put(out, response.linkWord, 2);
    PutEndpoint(out, response.streamServer);
    Put(out, response.streamToken.size(), 2);
    out.insert(out.end(), response.streamToken.begin(), response.streamToken.end());
  }
  if (mask & 0x08) {
    Put(out, response.newEntryServers.size(), 1);
    for (const WireEndpoint& endpoint : response.newEntryServers) PutEndpoint(out, endpoint);
  }
  // Unscrambling keeps just three bits of byte 1, so the length of a scrambled message survives
  // only below 2048 bytes.
  out[0] = static_cast<uint8_t>(out.size());
  out[1] = static_cast<uint8_t>(out.size() >> 8);
  return out;
}

bool UnscrambleDatagram(std::vector<uint8_t>& datagram) {
  if (datagram.size() < 2 || datagram[1] < 8 || datagram[1] > 15) return true;
  if (datagram.size() < 14) return false;
  // Byte 13 is the top byte of the options word and carries the random start value. With 0x5A the
  // chain starts at 0x5B, so a first byte of 0x73 decodes to 0x28.
  uint8_t chain = datagram[13] | 1;
  for (size_t i = 0; i < datagram.size(); ++i) {
    if (i == 1 || i == 13) continue;
    const uint8_t scrambled = datagram[i];
    datagram[i] = scrambled ^ chain;
    // The next byte was mixed with this one's scrambled form, so that is kept and not the decoded
    // value.
    chain = scrambled;
  }
  datagram[1] &= 0x07;
  datagram[13] = 0;
  return true;
}

void ScrambleDatagram(std::vector<uint8_t>& datagram, uint8_t randomByte) {
  // A shorter message has no byte 13 to hold the start value, so it goes out plain and unflagged.
  if (datagram.size() < 14) return;
  datagram[13] = randomByte;
  uint8_t chain = randomByte | 1;
  for (size_t i = 0; i < datagram.size(); ++i) {
    if (i == 1 || i == 13) continue;
    chain ^= datagram[i];
    datagram[i] = chain;
  }
  datagram[1] |= 0x08;
}

WireEndpoint LoopbackEndpoint(uint16_t port) {
  WireEndpoint endpoint;
  endpoint.address = htonl(INADDR_LOOPBACK);
  endpoint.port = port;
  return endpoint;
}

}  // namespace cloudsim::entry
