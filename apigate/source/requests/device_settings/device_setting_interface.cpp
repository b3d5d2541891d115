// Dispatch of request group 2 and its two setting dispatchers: each
// request runs on a fresh instance, works on a private copy of its record
// and reports exactly once, with the copy as the extra record.
#include <cstring>

#include "core/interface_classes.h"
#include "core/request_codes.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/device_settings/device_setting_handlers.h"
#include "requests/device_settings/device_setting_table.h"
#include "requests/web_request.h"
#include "requests/widgets/widget_params.h"

namespace {

// The message id in a row is the one FailureResultId looks up, so it must match the id the row's
// handler passes when it reports.
constexpr CommandRow<CDeviceSettingInterface> kDeviceSettingCommands[] = {
    {devicesettingcmd::kScreenshotDevice, &OnScreenshotDeviceReq, SDKMSG_SCREENSHOT_DEVICE},
    {devicesettingcmd::kGetDeviceSetting, &OnGetDeviceSettingReq, SDKMSG_GET_DEVICE_SETTING},
    {devicesettingcmd::kSetDeviceSetting, &OnSetDeviceSettingReq, SDKMSG_SET_DEVICE_SETTING},
};

constexpr char kPostTimeout[] = "Post timeout!";

// Both pointers refer to locals of the calling handler and are valid only until that handler
// returns.
void Report(CDeviceSettingInterface& self, int resultId, SdkResult& result, SdkDeviceSettingParam& record) {
  self.Notify(resultId, &result, &record, sizeof(result), sizeof(record));
}

// The settings whose send-failure line joins the name with a comma.
bool CommaAfterName(uint32_t type) { return (type >= 1 && type <= 6) || (type >= 10 && type <= 16); }

// Sends a device-command write and returns its code.
int32_t RunCommandWrite(CDeviceSettingInterface& self, const SettingRow& row, SdkDeviceSettingParam& record,
                        SdkResult& result) {
  // The caller tests only writeWord, so a row that has a command word must have a writeData
  // function as well.
  const std::string data = row.writeData(record);
  const std::string body = BuildDeviceSetCmd(CommandSerial(self), row.writeWord, data, row.writeSub, record);
  const std::string tag = std::string("[") + row.name + "]";
  // The channel name's data is already URL-encoded for the body, so it is decoded here to keep the
  // log readable.
  if (record.emType == emSettingOSDChannelName) {
    WEB_LOG_INFO("[emSettingOSDChannelName] cmd=%s", UrlDecode(data).c_str());
  } else {
    LogRequestLine(tag.c_str(), body);
  }
  std::string answer;
  // The last argument turns off the general timeout line, because the line below names the setting
  // instead.
  if (!PostDeviceCommand(tag.c_str(), body, answer, false, false)) {
    WEB_LOG_ERROR("[OnSetDeviceSettingReq] %s%sRequest to send timeout, please check whether the network is normal.",
                  row.name, CommaAfterName(record.emType) ? "," : " ");
    // The size includes the closing NUL, so 14 bytes are copied and achReserved must hold at least
    // that many.
    std::memcpy(result.achReserved, kPostTimeout, sizeof(kPostTimeout));
    return kSettingCodePostTimeout;
  }
  // A refused or unreadable answer gives the row's own failure code, so the caller can tell it
  // from a timeout.
  return ParseDeviceSettingResponse(row.writeWord, answer) ? 0 : row.writeFailure;
}

}  // namespace

int CDeviceSettingInterface::Dispatch(int command, void* param1, void* param2) {
  // The return value below is the same whatever the command or its outcome; results reach the
  // caller through the handlers' reports.
  RunCommandRow(kDeviceSettingCommands, command, *this, param1, param2);
  return 1;
}

int CDeviceSettingInterface::FailureResultId(int command) const {
  return FailureResultIdOf(kDeviceSettingCommands, command);
}

int CommandSerial(const CDeviceSettingInterface& self) { return self.Sequence(); }

void OnGetDeviceSettingReq(CDeviceSettingInterface& self, void* param1, void*) {
  SdkDeviceSettingParam record = CopyOrZero<SdkDeviceSettingParam>(param1);
  SdkResult result{};
  const SettingRow* row = FindSettingRow(record.emType);
  // A type without a read (8, 18, anything above 49) sends nothing and
  // reports success with the record as posted.
  if (row != nullptr && row->read != nullptr) {
    // Starts as false so that an exception thrown by the read ends in the row's failure code, just
    // like a read that returns false.
    bool read = false;
    try {
      read = row->read(self, record, row->readSub);
    } catch (const std::exception& error) {
      WEB_LOG_ERROR("[OnGetDeviceSettingReq] exception code=%s", error.what());
    }
    result.nCode = read ? 0 : row->readFailure;
  }
  if (result.nCode != 0) {
    WEB_LOG_ERROR("[OnGetDeviceSettingReq] dwDeviceAutoId=%d, dwChannelId=%d, emType=%d, dwErrID=%d",
                  record.dwDeviceAutoId, record.dwChannelId, static_cast<int>(record.emType), result.nCode);
  }
  // The copy is sent after a failure too, and may then hold the fields that were read before the
  // read stopped.
  Report(self, SDKMSG_GET_DEVICE_SETTING, result, record);
}

void OnSetDeviceSettingReq(CDeviceSettingInterface& self, void* param1, void*) {
  SdkDeviceSettingParam record = CopyOrZero<SdkDeviceSettingParam>(param1);
  LogRequestLine("[OnSetDeviceSettingReq]", GetMiddlewareDeviceSetUrl());
  SdkResult result{};
  const SettingRow* row = FindSettingRow(record.emType);
  try {
    // The command word is tested first, so a row with both kinds of write would use the device
    // command and ignore its own handler.
    if (row != nullptr && row->writeWord != nullptr) {
      result.nCode = RunCommandWrite(self, *row, record, result);
    } else if (row != nullptr && row->write != nullptr) {
      result.nCode = row->write(self, record);
    }
    // Any other type (the version, 46, among them) sends nothing; 0 stands.
  } catch (const std::exception& error) {
    WEB_LOG_ERROR("[OnSetDeviceSettingReq] exception code=%s", error.what());
    // A row whose handler returns its own codes may have 0 as writeFailure. The fallback code
    // keeps an exception from being reported with that 0.
    result.nCode = row != nullptr && row->writeFailure != 0 ? row->writeFailure : kSdkCodeUnparsableAnswer;
  }
  if (result.nCode != 0) {
    WEB_LOG_ERROR("[OnSetDeviceSettingReq] dwDeviceAutoId=%d, dwChannelId=%d, emType=%d, dwErrID=%d",
                  record.dwDeviceAutoId, record.dwChannelId, static_cast<int>(record.emType), result.nCode);
  }
  // Placed after the try block so that a normal end and a caught exception both come through this
  // single report.
  Report(self, SDKMSG_SET_DEVICE_SETTING, result, record);
}

bool RunRelayRead(CDeviceSettingInterface& self, SdkDeviceSettingParam& record, const RelayRead& read, bool subChannel,
                  std::string_view word) {
  // A caller passes its own word when the command depends on the request; an empty one selects the
  // word fixed in the description.
  if (word.empty()) word = read.word;
  const std::string body = BuildDeviceGetCmd(CommandSerial(self), word, subChannel, record);
  std::string answer;
  if (!PostDeviceCommand(read.handlerTag, body, answer, read.oneLine)) return false;
  RelayAnswer relay;
  if (!ReadRelayAnswer(read.parserTag, answer, read.envelope, relay, read.parseFailError)) return false;
  // The reader keeps a reference into relay, which is why relay is declared first and outlives it.
  DataReader data(read.parserTag, relay.Data());
  const bool filled = read.readData(data, record);
  // Both tests are needed: readData may reject values that have the right type, while Ok() catches
  // a type mismatch that readData did not pass on. Fields already written to the record stay in
  // either case.
  return filled && data.Ok();
}
