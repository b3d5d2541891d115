/*
 * Backs the end-to-end tests with recorders and a simulated entry world on loopback. The recorders
 * append under a mutex and hand out copies, so a test can poll them while another thread still
 * reports. EntryWorld starts its entry servers before it publishes the list, because the list
 * carries the port each server reports. KeyOf and TokenOf build the key and login token that a
 * query takes.
 */
#include "entry_fixture.h"

#include <cstring>

#include "codec/padded_device_id.h"
#include "cloudsim/world.h"

namespace qznet::testing {

void RecordingCameraCallback::OnPlaystateChange(DeviceChannel* channel, int32_t code, const char* message) {
  std::lock_guard lock(mutex_);
  // A null channel or message is recorded as empty text. The serial is copied, so the notice does
  // not depend on the channel afterwards.
  notices_.push_back(Notice{channel ? std::string(channel->serial) : std::string(), code, message ? message : ""});
}

std::vector<Notice> RecordingCameraCallback::Notices() {
  std::lock_guard lock(mutex_);
  return notices_;
}

std::vector<int> RecordingCameraCallback::Codes() {
  std::vector<int> codes;
  for (const Notice& notice : Notices()) codes.push_back(notice.code);
  return codes;
}

bool RecordingCameraCallback::Has(int code, const std::string& text) {
  // Must not lock mutex_ here: Notices() takes it, and a std::mutex cannot be locked twice by one
  // thread.
  for (const Notice& notice : Notices()) {
    if (notice.code == code && notice.text == text) return true;
  }
  return false;
}

void RecordingEntrySink::OnQueryDevcie(bool found, const DcKey& key, const MsgClientQueryDeviceResponse& response,
                                       uint32_t purpose, uint32_t first, uint32_t second, uint32_t third) {
  std::lock_guard lock(mutex_);
  results_.push_back(QueryResult{found, key, response, purpose, first, second, third});
}

std::vector<QueryResult> RecordingEntrySink::Results() {
  std::lock_guard lock(mutex_);
  return results_;
}

EntryWorld::EntryWorld(int count, uint16_t streamPort) {
  cloudsim::World world;
  cloudsim::Device device;
  device.serial = std::string("\x01\x02\x03", 3);  // identifier kSerial
  world.devices.push_back(device);
  const auto directory =
      cloudsim::entry::DirectoryFromWorld(world, cloudsim::entry::LoopbackEndpoint(streamPort));
  for (int i = 0; i < count; ++i) {
    servers.push_back(std::make_unique<cloudsim::entry::EntryServer>(directory));
    servers.back()->Start();
  }
  list.Start();
  list.SetList(ListJson());
}

std::string EntryWorld::ListJson() const {
  std::vector<cloudsim::entry::ListEntry> group;
  // The middle field, the domain, stays empty so that the ip is used.
  for (const auto& server : servers) group.push_back({"127.0.0.1", "", server->Port()});
  return cloudsim::entry::ListJson({group});
}

DcKey KeyOf(const std::string& serial, uint8_t channel, uint16_t linkWord) {
  PaddedDeviceId id;
  id.FromText(serial);
  DcKey key;
  id.ToDeviceId(&key.deviceId);
  key.channel = channel;
  key.linkWord = linkWord;
  return key;
}

TokenBlob TokenOf(const std::string& text) {
  TokenBlob token;
  token.length = static_cast<uint16_t>(text.size());
  std::memcpy(token.bytes, text.data(), text.size());
  return token;
}

}  // namespace qznet::testing
