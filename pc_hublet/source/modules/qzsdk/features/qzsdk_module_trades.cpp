// Point-of-sale trades over the video: the trades of the POS machines bound
// to a playing window, asked for ten seconds of its recording at a time (or
// by cursor while it shows live video), kept in the registry's trade cache,
// and playback jumps to the time of a trade or of a scan-code record.
#include <apigate/cash_overlay_api.h>
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// SendTradeInfo steps through a recording by this many seconds per call, and it is also the length
// of each time range it asks for.
constexpr int32_t kTradeWindowSeconds = 10;
constexpr int kTradeRecordSource = 3;
constexpr int kTradeUnknownChannel = 0;
constexpr int32_t kTradeNumberQueryWindow = 1;
constexpr int32_t kTradeNumberQueryMode = 1;
constexpr int32_t kTradeNumberPageSize = 10;
// The modes whose trades the client's overlay shows as they arrive.
constexpr int32_t kTradeShownModes[] = {0, 1};
constexpr int32_t kTradeClosingModeWithPaging = 3;

// Null until the module set exists or while it has no device object, so callers check the result
// before they use it.
HubletDevice* TradeDevices() { return CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr; }

// The manager's OnMessage is called directly with the given pointers, not with copies; with no
// main manager the message is dropped.
void TellTradeClient(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CHubletManager* manager = GetMainManager()) manager->OnMessage(static_cast<int>(message), wParam, lParam);
}

// Taking the field as an array reference lets N bound the write, so a short field gets a cut but
// terminated text. The time is the machine's local time: on a UTC+8 machine, 0 gives "1970-01-01
// 08:00:00".
template <size_t N>
void FormatTradeTime(int64_t seconds, char (&out)[N]) {
  const time_t value = static_cast<time_t>(seconds);
  std::tm local{};
  localtime_r(&value, &local);
  std::snprintf(out, N, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
}

// The POS machines bound to the record's camera channel, each once, in
// order, joined by ",".
std::string TradeMachineIds(const PlayWndInfo& record) {
  HubletDevice* devices = TradeDevices();
  // An empty text also results when no machine matches; SendTradeInfo turns both cases into -1.
  if (!devices) return std::string();
  std::vector<PosBindInfo> machines;
  devices->GetPosMachines(record.nStoreId, &machines, 0, false);
  // The channel id comes from the store registry by the device serial, because the record's own
  // nChannelIndex is the stream's channel, which can come from the token.
  const int channelId = CStoreRegistry::GetInstance()->GetChannelIdByKey(vexbase::FieldText(record.achDeviceSn));
  std::vector<int32_t> ids;
  for (const PosBindInfo& machine : machines) {
    // Both the camera and its channel must match. Matching machines 7, 9, 7 give "7,9".
    if (machine.nCameraDeviceId != record.nDeviceAutoId || machine.nChannelId != channelId) continue;
    if (std::find(ids.begin(), ids.end(), machine.nPosDeviceId) == ids.end()) ids.push_back(machine.nPosDeviceId);
  }
  std::string joined;
  for (const int32_t id : ids) {
    if (!joined.empty()) joined += ',';
    joined += std::to_string(id);
  }
  return joined;
}

bool IsShownTradeMode(int32_t mode) {
  return std::find(std::begin(kTradeShownModes), std::end(kTradeShownModes), mode) != std::end(kTradeShownModes);
}

}  // namespace

// The three handlers work on one list: the first drops the window's old trades when a new list
// begins, the second caches one trade, and the third tells the client that the list has ended.
void CQzSdk::RegisterTradeEvents() {
  RegisterEvent(SDKMSG_GET_TRADE_LIST, &CQzSdk::OnGetTradeListRsp);
  RegisterEvent(SDKMSG_GET_TRADE_LIST2, &CQzSdk::OnGetTradeListItem);
  RegisterEvent(SDKMSG_GET_TRADE_LIST3, &CQzSdk::OnGetTradeListFin);
}

int CQzSdk::GetTradeList(const SdkTradeListParam* query, const char* storeIds) {
  return Sdk_Get_Trade_List(query, storeIds);
}

// Returns 0 when nothing plays in the window and -1 when no POS machine is bound to its camera
// channel; neither case sends a query. Live video leaves both time fields empty, so only the
// cursor text tells how far the window has got.
int CQzSdk::SendTradeInfo(HWND window) {
  PlayWndInfo record{};
  if (GetHwndPlayState(window, &record) == em_NoPlay) return 0;
  const uint32_t key = WindowKey(window);
  SdkTradeListParam request{};
  if (record.emState == em_Playback) {
    PosWindowEntry entry{};
    // The stored cursor counts seconds from the play time it was saved with. Once the window plays
    // from another time, the two differ and the steps start again at 0.
    int32_t cursor = GetPosWindow(key, &entry) && entry.playStart == record.llPlayTime ? entry.cursor : 0;
    FormatTradeTime(record.llPlayTime + cursor, request.achStartTime);
    cursor += kTradeWindowSeconds;
    FormatTradeTime(record.llPlayTime + cursor, request.achEndTime);
    // The end of this range is saved as the start of the next. With a play time of 1000, the first
    // call asks for 1000 to 1010 and saves 10; the second asks for 1010 to 1020 and saves 20.
    SetPosWindow(record.llPlayTime, key, cursor, record.nStoreId);
  }
  request.nKey = static_cast<int32_t>(key);
  request.nStoreId = record.nStoreId;
  request.nCallerValue = record.nPropertyId;
  vexbase::CopyToField(registry_->Trades().FirstTradeText(key), request.achCursor, sizeof(request.achCursor));
  const std::string machines = TradeMachineIds(record);
  if (machines.empty()) return -1;
  vexbase::CopyToField(machines, request.achDeviceIds, sizeof(request.achDeviceIds));
  return Sdk_Get_Trade_List(&request, nullptr);
}

bool CQzSdk::GetPosWindow(uint32_t window, PosWindowEntry* out) const { return posWindows_.Find(window, out); }

void CQzSdk::SetPosWindow(int64_t playTime, uint32_t window, int32_t cursor, int32_t storeId) {
  // Zero is the play time of live video, which has no position to keep, so an existing entry stays
  // as it is.
  if (playTime == 0) return;
  posWindows_.Set(PosWindowEntry{window, playTime, cursor, storeId});
}

// Asks for the first page only, ten trades at most, without a store or machine. Mode 1 is among
// the modes OnGetTradeListFin reports to the client.
int CQzSdk::SendQueryTradeList(std::string tradeNum) {
  QZSDK_LOG(Info, "[SendQueryTradeList] query trade list; TradeNum=%s", tradeNum.c_str());
  SdkTradeListParam request{};
  request.nKey = kTradeNumberQueryWindow;
  request.nMode = kTradeNumberQueryMode;
  request.nPage = 1;
  request.nCount = kTradeNumberPageSize;
  vexbase::CopyToField(tradeNum, request.achTradeNo, sizeof(request.achTradeNo));
  return Sdk_Get_Trade_List(&request, nullptr);
}

// The result is 1 whatever the lookup gives, so a caller has to look at the trade itself.
int CQzSdk::GetTradeInfo(const char* tradeNo, TradeInfo* out) {
  if (out) *out = registry_->Trades().FindTradeByNumber(tradeNo);
  return 1;
}

// SendPosTradePlay stores the trade number under the same window key. The trade is written to out
// in either case, and 1 is returned only if its case text is not empty.
int CQzSdk::GetTradeInfoByKey(HWND window, TradeInfo* out) {
  const std::string number = registry_->Trades().TakeTradePlay(WindowKey(window));
  const TradeInfo trade = registry_->Trades().FindTradeByNumber(number.c_str());
  if (out) *out = trade;
  return trade.achCaseText[0] != '\0' ? 1 : 0;
}

int CQzSdk::GetUnboundTrades(std::vector<TradeInfo>* out) {
  if (out) *out = registry_->Trades().GetUnboundTrades();
  return 1;
}

int CQzSdk::GetWindowTrades(HWND window, std::vector<TradeInfo>* out) {
  if (out) *out = registry_->Trades().GetTradesOfWindow(WindowKey(window));
  return 0;
}

int CQzSdk::ClearTrades(HWND window) {
  registry_->Trades().RemoveTrades(WindowKey(window));
  return 0;
}

// Resolves the camera channel to its serial, since the seek works by serial. A channel that can't
// be resolved is reported to the client by message, with the window as the last argument, while
// the call returns 0.
int CQzSdk::SendPosTradePlay(int storeId, int deviceAutoId, int channelId, HWND window, int timestamp,
                             const char* tradeNo) {
  QZSDK_LOG(Info, "[SendPosTradePlay] start play trade; DeviceAutoID=%d, ChannelID=%d, timestamp=%d", deviceAutoId,
            channelId, timestamp);
  SdkChannelInfo channel{};
  HubletDevice* devices = TradeDevices();
  if (!devices || !devices->GetDeviceInfo(storeId, deviceAutoId, channelId, &channel)) {
    TellTradeClient(WM_HUB_PLAY_FAILED, kTradeUnknownChannel, reinterpret_cast<LPARAM>(window));
    return 0;
  }
  // The number is stored before the seek starts, so GetTradeInfoByKey can already find it for this
  // window when playback begins. Without a number, playback still starts but no trade is tied to
  // it.
  if (tradeNo && *tradeNo) {
    registry_->Trades().MarkTradePlayed(tradeNo);
    registry_->Trades().AddTradePlay(tradeNo, WindowKey(window));
  }
  return SeekAndPlayInSource(vexbase::FieldText(channel.achSerial), window, timestamp, kTradeRecordSource, 0);
}

// The caller gives the serial, so no channel lookup is needed, and the limit is passed on to the
// seek, where the other two playback calls pass 0. A null serial becomes an empty one.
int CQzSdk::SendPosTradePlayLimit(const char* sn, HWND window, int timestamp, int limit) {
  const std::string serial = sn ? sn : "";
  QZSDK_LOG(Info, "[SendPosTradePlayLimit] start play trade limit; sn=%s timestamp=%d hwnd=%u ", serial.c_str(),
            timestamp, WindowKey(window));
  return SeekAndPlayInSource(serial, window, timestamp, kTradeRecordSource, limit);
}

// Same path as SendPosTradePlay, but with a 64-bit time and no trade marked or tied to the window.
int CQzSdk::StartPlayBack_ScanCode(int storeId, int deviceAutoId, int channelId, HWND window, int64_t timestamp) {
  QZSDK_LOG(Info, "[StartPlayBack_ScanCode] start play back; deviceId=%d timestamp=%lld hwnd=%u ", deviceAutoId,
            static_cast<long long>(timestamp), WindowKey(window));
  SdkChannelInfo channel{};
  HubletDevice* devices = TradeDevices();
  if (!devices || !devices->GetDeviceInfo(storeId, deviceAutoId, channelId, &channel)) {
    TellTradeClient(WM_HUB_PLAY_FAILED, kTradeUnknownChannel, reinterpret_cast<LPARAM>(window));
    return 0;
  }
  return SeekAndPlayInSource(vexbase::FieldText(channel.achSerial), window, timestamp, kTradeRecordSource, 0);
}

// A first answer for a window (the query's last caller value 0) replaces
// the window's trades; a continued one adds to them.
int CQzSdk::OnGetTradeListRsp(void* data, void* extra) {
  const auto* result = static_cast<const SdkResult*>(data);
  const auto* query = static_cast<const SdkTradeListParam*>(extra);
  if (!result || !query) return 0;
  // A failed query leaves the cached trades untouched and tells the client which window key it was
  // for.
  if (result->nCode != 0) {
    TellTradeClient(WM_HUB_TRADE_LIST_FAILED, static_cast<WPARAM>(result->nExtra), static_cast<LPARAM>(query->nKey));
    return 0;
  }
  if (query->anCallerValues[3] == 0) registry_->Trades().RemoveTrades(static_cast<uint32_t>(query->nKey));
  return 0;
}

// The trade's window goes with it, so an overlay shows only its own
// window's trades.
int CQzSdk::OnGetTradeListItem(void* data, void* extra) {
  const auto* result = static_cast<const SdkResult*>(data);
  auto* trade = static_cast<TradeInfo*>(extra);
  if (!result || !trade) return 0;
  // The trade is cached before the client is told, so the client finds it there when the message
  // arrives. Trades of other modes are cached without a message.
  registry_->Trades().AddTrade(*trade);
  if (IsShownTradeMode(result->nExtra))
    TellTradeClient(WM_HUB_TRADE_LIST_NTF, reinterpret_cast<WPARAM>(trade), static_cast<LPARAM>(trade->nKey));
  return 0;
}

// The closing result of a successful list holds its mode as the code;
// only the client's own modes are told, the paged one with its paging.
int CQzSdk::OnGetTradeListFin(void* data, void* extra) {
  auto* result = static_cast<SdkResult*>(data);
  if (!result) return 0;
  // Mode 0 gets no closing message, though its trades are announced one by one; mode 3 is the
  // reverse.
  const int32_t mode = result->nCode;
  if (mode == kTradeNumberQueryMode || mode == 2) {
    TellTradeClient(WM_HUB_TRADE_LIST_FIN, reinterpret_cast<WPARAM>(result), 0);
  } else if (mode == kTradeClosingModeWithPaging) {
    TellTradeClient(WM_HUB_TRADE_LIST_FIN, reinterpret_cast<WPARAM>(result), reinterpret_cast<LPARAM>(extra));
  }
  return 0;
}
