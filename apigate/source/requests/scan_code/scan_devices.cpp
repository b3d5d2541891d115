// The scan-code setting of camera channels on the base service: write one,
// read one, and the channels of a store.
#include <cstdlib>
#include <string>
#include <vector>

#include "requests/scan_code/scan_commands.h"
#include "requests/scan_code/scan_steps.h"

namespace scandevices {

// A decimal text of the posted setting record; 0 when it holds none.
int64_t Decimal(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace scandevices

// The write reports nothing, taken or not: the switch the user set stays as
// shown, and the next reading of the channel shows what the service holds.
void OnSetScanCodeDeviceReq(CScanCodeOverlayInterface&, void* param1, void*) {
  const OptionItem item = param1 != nullptr ? *static_cast<const OptionItem*>(param1) : OptionItem{};
  RequestUrl url = scansteps::ScanUrl(kServiceBase, "/device/set_setting");
  url.Key("device_auto_id", scandevices::Decimal(item.device_auto_id))
      .Key("channel_id", scandevices::Decimal(item.channel_id))
      .Key("scan_code_setting", scandevices::Decimal(item.scan_code_setting));
  std::string answer;
  SendRequest(WebCall::Get("[OnSetScanCodeDeviceReq]", url.Text()), answer);
}

void OnGetScanCodeDeviceParamReq(CScanCodeOverlayInterface& self, void* param1, void* param2) {
  RequestUrl url = scansteps::ScanUrl(kServiceBase, "/device/get_setting");
  url.Key("device_auto_id", scansteps::IntOf(param1)).Key("channel_id", scansteps::IntOf(param2));
  SdkResult result{};
  OptionItem item;
  Json::Value root;
  if (!scansteps::Exchange(WebCall::Get("[OnGetScanCodeDeviceParamReq]", url.Text()),
                           "[ParseScanCodeDeviceParamJsonStr]", result, root)) {
    return;
  }
  if (const Json::Value* data = scansteps::Typed(Member(root, "data"), Json::objectValue, result)) {
    item.device_auto_id = scansteps::Text(*data, "device_auto_id");
    item.channel_id = scansteps::Text(*data, "channel_id");
    item.device_name = scansteps::Text(*data, "device_name");
    item.scan_code_setting = scansteps::Text(*data, "scan_code_setting");
  }
  scansteps::Send(self, SDKMSG_SCAN_CODE_DEVICE_GET, result, &item, sizeof(item));
}

void OnSetScanCodeGetDeviceListReq(CScanCodeOverlayInterface& self, void* param1, void*) {
  RequestUrl url = scansteps::ScanUrl(kServiceBase, "/device/store_devices_with_settings");
  url.Key("store_id", scansteps::IntOf(param1)).Key("scan_code_setting", 1);
  SdkResult result{};
  std::vector<OptionItem> channels;
  Json::Value root;
  if (!scansteps::Exchange(WebCall::Get("[OnSetScanCodeGetDeviceListReq]", url.Text()),
                           "[ParseScanCodeGetDeviceListJsonStr]", result, root)) {
    return;
  }
  if (const Json::Value* data = scansteps::Typed(Member(root, "data"), Json::arrayValue, result)) {
    for (Json::ArrayIndex i = 0; i < scansteps::Bounded(*data, scansteps::kMaxChannels); ++i) {
      OptionItem channel;
      channel.device_auto_id = scansteps::Text((*data)[i], "device_auto_id");
      channel.channel_id = scansteps::Text((*data)[i], "channel_id");
      channel.device_name = scansteps::Text((*data)[i], "device_name");
      channels.push_back(std::move(channel));
    }
  }
  scansteps::Send(self, SDKMSG_SCAN_CODE_GET_DEVICE_LIST, result, &channels, sizeof(channels));
}
