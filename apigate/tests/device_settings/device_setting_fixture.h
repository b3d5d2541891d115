#pragma once
// End-to-end fixture of the device-setting requests: the store fixture's
// simulator (small world, plain http on loopback) and signed-in session,
// with helpers that post one read or write and wait for its result, and
// that read back what reached the device-command relay.
#include <regex>
#include <string>
#include <vector>

#include "apigate/device_setting_records.h"
#include "stores/store_fixture.h"

inline constexpr int kMiddleware = 15;
inline constexpr int kStatgin = 21;
inline constexpr char kRelayPath[] = "/middleware/device/set";

class DeviceSettingFixture : public StoreFixture {
 protected:
  static constexpr int kStore = 301;
  static constexpr int kDevice = 7003;  // four channels, world camera "K3-X"

  static SdkDeviceSettingParam Record(uint32_t type, int channel = 2, int device = kDevice) {
    SdkDeviceSettingParam record{};
    record.dwStoreId = kStore;
    record.dwDeviceAutoId = device;
    record.dwChannelId = channel;
    record.emType = type;
    return record;
  }

  struct Outcome {
    SdkResult result{};
    SdkDeviceSettingParam record{};
  };

  // Posts the record and waits for the result of `resultId`.
  Outcome Run(int resultId, const SdkDeviceSettingParam& record) {
    const size_t before = OfId(host_.Notices(), resultId).size();
    EXPECT_EQ(resultId == SDKMSG_GET_DEVICE_SETTING ? Sdk_Get_Device_Setting(&record) : Sdk_Set_Device_Setting(&record),
              0);
    EXPECT_TRUE(vextest::WaitUntil([&] { return OfId(host_.Notices(), resultId).size() > before; }))
        << "no result for type " << record.emType;
    const std::vector<RecordedNotice> notices = OfId(host_.Notices(), resultId);
    Outcome outcome;
    if (notices.size() <= before) return outcome;
    outcome.result = notices.back().Result();
    outcome.record = Record<SdkDeviceSettingParam>(notices.back().extra);
    return outcome;
  }
  Outcome Read(const SdkDeviceSettingParam& record) { return Run(SDKMSG_GET_DEVICE_SETTING, record); }
  Outcome Write(const SdkDeviceSettingParam& record) { return Run(SDKMSG_SET_DEVICE_SETTING, record); }
  using StoreFixture::Record;

  // The bodies that reached the relay, oldest first, their serials replaced
  // by "S" (each serial is the number of the request that carried it).
  std::vector<std::string> RelayBodies() {
    std::vector<std::string> bodies;
    static const std::regex kSerial("\"serial\":\"[0-9]+\"");
    for (const cloudsim::JournalEntry& e : Sent(kMiddleware, kRelayPath)) {
      bodies.push_back(std::regex_replace(e.request.body, kSerial, "\"serial\":\"S\""));
    }
    return bodies;
  }

  // The relay command the way every body of channel 2 of the device starts.
  static std::string Head(const std::string& word, int sub = 0, int channel = 1) {
    return "cmd={\"serial\":\"S\",\"cmd\":\"" + word + "\",\"data\":{\"channel\":" + std::to_string(channel) +
           ",\"device_id\":7003,\"sub_channel\":" + std::to_string(sub);
  }
  static std::string Body(const std::string& word, const std::string& data = "", int sub = 0) {
    return Head(word, sub) + data + ",\"from\":\"web\"}}";
  }

  void ScriptRelay(const std::string& answer) {
    sim_->Script(cloudsim::RouteKey{kMiddleware, "POST", kRelayPath},
                 cloudsim::Answer::Text(200, answer, "application/json"), 1);
  }
};

template <size_t N>
void SetText(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}
