// The POS request option: URLs and bodies from a device-setting request and
// a trade-list request, and the parsers of the device and binding lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apigate/apigate.h"
#include "core/main_manager.h"
#include "requests/reports/pos_option.h"

namespace {

// Lays out the two binary requests by byte offset and compares the URLs and bodies the option
// builds from them, then feeds the parsers literal answers. The device setting is stored in the
// option during SetUp and serves the later builders, and also supplies the store id of parsed
// devices. The trade query is instead passed on each call, and its mode decides which fields are
// sent. Integers are copied in the host's byte order, and memcpy makes any offset usable whatever
// its alignment.
void PutInt(uint8_t* bytes, size_t offset, int32_t value) { std::memcpy(bytes + offset, &value, sizeof(value)); }
// Copies no terminator, so the buffer must be zeroed beforehand and the text must end before the
// next field. A shorter text written over a longer one would keep the old tail.
void PutText(uint8_t* bytes, size_t offset, const char* text) { std::memcpy(bytes + offset, text, std::strlen(text)); }

class ApigateReportPos : public ::testing::Test {
 protected:
  void SetUp() override {
    CMainManager* manager = CMainManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    manager->AddDomain(kServicePos, "https://pos.test");
    // The trade page is built on this second address, the other requests on the POS one.
    manager->AddDomain(16, "https://standard.test");
    manager->SetToken("tok");
    uint8_t setting[kDeviceSettingBytes] = {};
    PutInt(setting, 0, 41);    // store
    PutInt(setting, 4, 5001);  // camera device
    PutInt(setting, 8, 3);     // channel
    PutInt(setting, 144, 32);  // type
    PutInt(setting, 152, 77);  // POS device
    // The buffer ends with SetUp, so the tests rely on the option holding these values itself.
    option_.SetSetting(setting);
  }
  void TearDown() override { Sdk_Free(); }

  PosOption option_;
};

}  // namespace

TEST_F(ApigateReportPos, UrlsAndBindingBodies) {
  std::string url, body;
  option_.BuildPosMachineUrl(&url);
  EXPECT_EQ(url, "https://pos.test/store/device/all?token=tok&av=1&platform=pc&store_id=41");
  // Whole strings are compared, so parameter order counts: here platform precedes av, while
  // unbinding sends av=2 before platform. The two bodies also place channel_id and pos_device_id
  // in opposite order.
  option_.BuildBindPosCameraUrl(&url, &body);
  EXPECT_EQ(url, "https://pos.test/user/store/device/binding/add?token=tok&platform=pc&av=1");
  EXPECT_EQ(body, "&store_id=41&camera_device_id=5001&pos_device_id=77&channel_id=3");
  option_.BuildUnbindPosCameraUrl(&url, &body);
  EXPECT_EQ(url, "https://pos.test/user/store/device/binding/destroy?token=tok&av=2&platform=pc");
  EXPECT_EQ(body, "&store_id=41&camera_device_id=5001&channel_id=3&pos_device_id=77");
  // Unlike the device list, this URL carries no store id although the setting holds 41.
  option_.BuildPosCameraBindUrl(&url);
  EXPECT_EQ(url, "https://pos.test/store/device/binding/all?token=tok&av=1&platform=pc");
  EXPECT_EQ(option_.SettingType(), 32);
}

TEST_F(ApigateReportPos, TradePageBodyByMode) {
  // One buffer serves all three modes; only the mode at offset 12 changes between calls. Fields a
  // mode does not use stay filled, which shows that they are left out of its body.
  uint8_t query[kTradeListRequestBytes] = {};
  PutInt(query, 4, 41);
  PutInt(query, 16, 2);
  PutInt(query, 20, 50);
  PutText(query, 40, "T-100&page=9");
  PutText(query, 168, "2024-01-01 00:00:00");
  PutText(query, 232, "2024-01-02 00:00:00");
  PutText(query, 296, "7,8");
  std::string url, body;
  // Mode 1 searches by trade number: store, devices and times are set but not sent.
  PutInt(query, 12, 1);
  option_.BuildTradePageUrl(query, &url, &body);
  EXPECT_EQ(url, "https://standard.test/pos/trade/page?token=tok&av=1&platform=pc");
  // The user's trade number stays one value.
  EXPECT_EQ(body, "&trade_no=T-100%26page%3D9&count=50&page=2");
  // Mode 2 filters by store, devices and period and drops the trade number. Spaces in the times
  // become %20, while colons and the comma in "7,8" stay as they are.
  PutInt(query, 12, 2);
  option_.BuildTradePageUrl(query, &url, &body);
  EXPECT_EQ(body,
            "&store_ids=41&device_ids=7,8&sort=asc&count=50&page=2&start_time=2024-01-01%2000:00:00"
            "&end_time=2024-01-02%2000:00:00");
  PutInt(query, 12, 3);
  // A marker text: a mode other than 1 and 2 must leave the caller's body alone, not clear it.
  body = "caller's";
  option_.BuildTradePageUrl(query, &url, &body);
  EXPECT_EQ(body, "caller's");
}

TEST_F(ApigateReportPos, DeviceListParsing) {
  // Longer than the alias field holds, so 255 of the 300 characters are expected back.
  const std::string alias(300, 'a');
  EXPECT_EQ(option_.ParsePosMachineResponse(
                R"({"code":0,"data":{"devices":[{"device_auto_id":"12ab","device_id":"P1","alias":")" + alias +
                R"(","oem_auto_id":"o","last_update_time":"2024-01-01","first_access_time":"2023-01-01"}]}})"),
            0);
  // Fatal on a mismatch, because the reference below needs an element to bind to.
  ASSERT_EQ(option_.devices.size(), 1u);
  const PosMachineInfo& device = option_.devices[0];
  // The answer names no store; 41 comes from the setting given in SetUp.
  EXPECT_EQ(device.nStoreId, 41);
  // Reading stops at the first non-digit, so "12ab" gives 12.
  EXPECT_EQ(device.nDeviceAutoId, 12);
  EXPECT_STREQ(device.achDeviceId, "P1");
  EXPECT_EQ(std::string(device.achAlias), alias.substr(0, 255));
  EXPECT_STREQ(device.achFirstAccessTime, "2023-01-01");

  PosOption empty;
  EXPECT_EQ(empty.ParsePosMachineResponse(R"({"code":0,"data":{"devices":[]}})"), 0);
  EXPECT_TRUE(empty.devices.empty());
  // The service's code is passed through and its device is ignored, so a refusal cannot look like
  // a partial list.
  EXPECT_EQ(empty.ParsePosMachineResponse(R"({"code":307001,"data":{"devices":[{"device_id":"x"}]}})"), 307001);
  EXPECT_TRUE(empty.devices.empty());
  EXPECT_EQ(empty.ParsePosMachineResponse("<html>"), -1);
  // Well-formed JSON that is not an object fails like text that is no JSON at all.
  EXPECT_EQ(empty.ParsePosMachineResponse("[1]"), -1);
  EXPECT_EQ(PosOption::ParseResultCode(R"({"code":"5"})"), 5);
  EXPECT_EQ(PosOption::ParseResultCode("nope"), -1);
}

TEST_F(ApigateReportPos, BindingListParsing) {
  EXPECT_EQ(option_.ParsePosCameraBindResponse(
                R"({"code":0,"data":[{"bindings":[{"store_id":"41","id":"2","b_auto_id":"3","user_id":"4",)"
                R"("camera_device_id":"5001","channel_id":" 3","pos_device_id":"-77","create_time":"c",)"
                R"("last_update_time":"u"}]}]})"),
            0);
  ASSERT_EQ(option_.bindings.size(), 1u);
  const PosBindInfo& binding = option_.bindings[0];
  EXPECT_EQ(binding.nStoreId, 41);
  EXPECT_EQ(binding.nBAutoId, 3);
  EXPECT_EQ(binding.nCameraDeviceId, 5001);
  // Leading blanks are skipped, so " 3" reads as 3, and the next value shows that a minus sign is
  // kept.
  EXPECT_EQ(binding.nChannelId, 3);
  EXPECT_EQ(binding.nPosDeviceId, -77);
  EXPECT_STREQ(binding.achLastUpdateTime, "u");

  PosOption other;
  // An empty list is a success with no bindings, distinct from the -1 of a broken answer.
  EXPECT_EQ(other.ParsePosCameraBindResponse(R"({"code":0,"data":[]})"), 0);
  EXPECT_TRUE(other.bindings.empty());
  // A binding of the wrong kind reads as zeros rather than failing.
  EXPECT_EQ(other.ParsePosCameraBindResponse(R"({"code":0,"data":[{"bindings":[5]}]})"), 0);
  EXPECT_EQ(other.bindings.size(), 1u);
  EXPECT_EQ(other.bindings[0].nStoreId, 0);
}
