/*
 * Helpers the record-stream module calls to compare record keys, look up devices and stores, form
 * names and folders, and reach the client's window. They keep no state of their own. Lookups go
 * through the module set and answer empty, false or 0 when a module is absent, so callers need no
 * module tests. Text from fixed-size fields is read with a bound and written back by CopyText with
 * the field's capacity.
 */
#include "modules/avstream/avstream_records.h"

#include <apigate/cash_records.h>

#include <cstdio>
#include <cstring>

#include "activity/act_report.h"
#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "vexor/base/clock.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"

namespace avstream {

// The read is bounded at byte 512 because the show name begins there in the same field; an id of
// full length would otherwise run on into it.
std::string SegmentRecordId(const RecordSegment& segment) {
  return vexbase::FieldText(segment.achRecordID, kSegmentRecordIdBytes);
}

// Stricter than SameChannel: a query key (kind 1) and a download key (kind 2) of one device share
// the channel but are different keys.
bool SameKey(const RecordSessionKey& a, const RecordSessionKey& b) {
  return a.emType == b.emType && SameChannel(a, b) && a.dwQueryKind == b.dwQueryKind;
}

// The serials are compared as text, so bytes left behind a terminator do not make two equal
// channels differ.
bool SameChannel(const RecordSessionKey& a, const RecordSessionKey& b) {
  return TextOf(a.achDeviceSn) == TextOf(b.achDeviceSn) && TextOf(a.achSn) == TextOf(b.achSn) &&
         a.dwAutoID == b.dwAutoID && a.dwChannel == b.dwChannel;
}

bool LookUpDevice(const char* deviceSn, SdkChannelInfo* out) {
  *out = SdkChannelInfo{};
  CModuleSet* modules = CModuleSet::Existing();
  HubletDevice* device = modules ? modules->GetDevice() : nullptr;
  return device && device->GetDeviceInfoBySn(deviceSn, out) != 0;
}

bool IsGbTask(const DownloadRecord& task) { return task.nDeviceType == kGbDeviceType; }

// Empty covers three cases alike: no module set, no main module, or a store the main module does
// not find.
std::string StoreNameOf(int32_t storeId) {
  CModuleSet* modules = CModuleSet::Existing();
  HubletMain* main = modules ? modules->GetMain() : nullptr;
  SdkStoreInfo store{};
  if (!main || main->GetStoreInfo(storeId, &store) == 0) return std::string();
  return TextOf(store.achStoreName);
}

std::string DeviceNameOf(const SdkChannelInfo& device) {
  std::string name = TextOf(device.achAlias);
  // A name of 128 bytes stays whole, while one of 129 is cut to 120.
  if (name.size() > 128) name.resize(120);
  return name;
}

int64_t NowSeconds() { return vexbase::Clock().WallTimeMs() / 1000; }

bool LocalTimeOf(int64_t seconds, std::tm* out) {
  const time_t when = static_cast<time_t>(seconds);
  return localtime_r(&when, out) != nullptr;
}

std::string TimeDigits(const std::tm& local) {
  char text[32];
  // tm counts years from 1900 and months from 0, hence the two additions: 5 March 2024, 07:08:09
  // gives 20240305070809.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string SafeFileName(std::string_view name) {
  std::string spaceless;
  for (char c : name)
    if (c != ' ') spaceless.push_back(c);
  // Spaces go first so they do not use up the length; then 259 bytes are kept, one short of the
  // 260-byte field, for the terminator.
  if (spaceless.size() >= kTextBytes) spaceless.resize(kTextBytes - 1);
  return vexbase::MakeSafeComponent(spaceless);
}

void CopyText(std::string_view text, char* field, size_t capacity) { vexbase::CopyToField(text, field, capacity); }

void FillSaveFolder(DownloadRecord& task) {
  if (task.achSavePath[0] != '\0') return;
  CModuleSet* modules = CModuleSet::Existing();
  HubletCfg* config = modules ? modules->GetConfig() : nullptr;
  if (!config) return;
  // The record client joins folder and file name as they are.
  std::string folder = config->GetRecordSavePath();
  // Without the slash, folder /rec and file a.mp4 would be joined as /reca.mp4.
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  vexbase::EnsureFolder(folder);
  CopyText(folder, task.achSavePath, sizeof(task.achSavePath));
}

NetServerParam ServerOf(const RecordSessionKey& key, const char* ip, uint16_t port, const char* token) {
  NetServerParam server{};
  server.key = key;
  if (ip) CopyText(ip, server.achIP, sizeof(server.achIP));
  server.wPort = port;
  CopyText("pc", server.achUserName, sizeof(server.achUserName));
  if (token) CopyText(token, server.achToken, sizeof(server.achToken));
  return server;
}

SdkResult NewResult(int32_t code, int32_t extra) {
  SdkResult result{};
  result.nCode = code;
  result.nExtra = extra;
  return result;
}

int NotifyClient(int msg, const void* wParam, const void* lParam) {
  CHubletManager* manager = GetMainManager();
  // Without a manager the message is dropped and the answer is 0.
  return manager ? manager->OnMessage(msg, reinterpret_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(lParam)) : 0;
}

void CloseGbDownloadSession(const DownloadRecord& task) {
  CActReport::GetInstance()->CloseGbSession(task.key.achDeviceSn, true);
}

void AskTradeInfo(const char* tradeText, const char* recordId) {
  SdkTradeInfoParam trade{};
  // Copies a fixed number of bytes without looking for a terminator, so tradeText must point at
  // that many readable bytes. The last byte of the zeroed field stays 0 and ends the text.
  std::memcpy(trade.achTradeId, tradeText, sizeof(trade.achTradeId) - 1);
  CopyText(recordId, trade.achOriginalTradeNo, sizeof(trade.achOriginalTradeNo));
  trade.nKey = 1;
  CModuleSet* modules = CModuleSet::Existing();
  if (HubletMain* main = modules ? modules->GetMain() : nullptr) main->GetTradeInfo(&trade);
}

}  // namespace avstream
