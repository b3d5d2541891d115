/*
 * Holds the cached channel records by store id, mirrors them to keliu.db and passes flow answers
 * on to the windows playing them. LoadCache has to run before a change, because AddChannel and
 * RemoveChannel write the whole map back and would otherwise replace the records still in the
 * file. Adding a channel or starting a cached one asks for the flow at once and starts the timer.
 * The answers arrive later in OnFlowMessage, which looks the playing windows up afresh. Reset
 * returns everything to the state before the first load.
 */
#include "base/stores/keliu_logic.h"

#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "base/helpers/app_paths.h"

namespace {

// Each unit is split low byte first, so 'K' (0x004B) becomes 4B 00. The bytes after the text stay
// zero and give KeliuHeaderMatches its terminator.
std::string KeliuHeaderBytes() {
  std::string header(CKeliuLogic::kHeaderBytes, '\0');
  const std::u16string text = CKeliuLogic::kHeader;
  for (size_t k = 0; k < text.size(); ++k) {
    header[2 * k] = static_cast<char>(text[k] & 0xFF);
    header[2 * k + 1] = static_cast<char>(text[k] >> 8);
  }
  return header;
}

// The header as a NUL-terminated UTF-16LE text.
bool KeliuHeaderMatches(const char* bytes) {
  const std::u16string wanted = CKeliuLogic::kHeader;
  for (size_t k = 0; 2 * k + 1 < CKeliuLogic::kHeaderBytes; ++k) {
    const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * k]) |
                                                (static_cast<uint8_t>(bytes[2 * k + 1]) << 8));
    // The text has 17 units, so bytes 34 and 35 must be zero. Bytes 36 to 63 are not compared.
    if (k == wanted.size()) return unit == 0;
    if (unit != wanted[k]) return false;
  }
  return false;
}

// The store id is left out because the callers compare within the list of a single store.
bool KeliuSameChannel(const DeviceAreaInfo& a, const DeviceAreaInfo& b) {
  return a.dwDeviceAutoId == b.dwDeviceAutoId && a.dwChannelId == b.dwChannelId;
}

// The window that plays a cached channel, when one does.
bool KeliuPlayingWindow(const DeviceAreaInfo& record, PlayWndInfo* info) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return false;
  // Cleared first, so a field the player does not fill reads as zero.
  std::memset(info, 0, sizeof(*info));
  return player->GetChannelPlayState(static_cast<int>(record.dwStoreId), static_cast<int>(record.dwDeviceAutoId),
                                     static_cast<int>(record.dwChannelId), info) != em_NoPlay;
}

}  // namespace

CKeliuLogic* CKeliuLogic::GetInstance() {
  // Never deleted, so no destructor runs at process exit.
  static CKeliuLogic* logic = new CKeliuLogic();
  return logic;
}

std::string CKeliuLogic::CachePath() { return vexbase::WideToUtf8(GetUserDataPath()) + "keliu.db"; }

void CKeliuLogic::LoadCache() {
  const std::string path = CachePath();
  // The path contains the user folder, so another account gives another path and forces a new
  // read.
  if (loaded_ && path == loadedPath_) return;
  // Marked before the file is opened: a missing or foreign file also counts as loaded, with an
  // empty cache, and is not tried again for this path.
  loaded_ = 1;
  loadedPath_ = path;
  channels_.clear();
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  std::ifstream file(path, std::ios::binary);
  char header[kHeaderBytes];
  if (!file.read(header, sizeof(header)) || !KeliuHeaderMatches(header)) {
    file.close();
    std::filesystem::remove(path, error);
    return;
  }
  DeviceAreaInfo record;
  while (file.read(reinterpret_cast<char*>(&record), sizeof(record))) channels_[record.dwStoreId].push_back(record);
}

bool CKeliuLogic::SaveCache() {
  const std::string folder = vexbase::WideToUtf8(GetUserDataPath());
  if (!vexbase::EnsureFolder(folder)) return false;
  std::string bytes(KeliuHeaderBytes().data(), kHeaderBytes);
  // The records go out as they lie in memory, which is why the size of DeviceAreaInfo must not
  // change. Two records make a file of 64 + 2 * 1776 = 3616 bytes.
  for (const DeviceAreaInfo& record : AllRecords()) bytes.append(reinterpret_cast<const char*>(&record), sizeof(record));
  return vexbase::ReplaceFileContents(folder + "keliu.db", bytes);
}

std::vector<DeviceAreaInfo> CKeliuLogic::AllRecords() const {
  std::vector<DeviceAreaInfo> all;
  for (const auto& [store, records] : channels_) all.insert(all.end(), records.begin(), records.end());
  return all;
}

size_t CKeliuLogic::ChannelCount() const { return AllRecords().size(); }

int CKeliuLogic::HasAreas(int storeId, int deviceId, int channelId) {
  const auto store = channels_.find(static_cast<uint32_t>(storeId));
  if (store == channels_.end()) return 0;
  DeviceAreaInfo key{};
  key.dwDeviceAutoId = static_cast<uint32_t>(deviceId);
  key.dwChannelId = static_cast<uint32_t>(channelId);
  return std::any_of(store->second.begin(), store->second.end(),
                     [&](const DeviceAreaInfo& r) { return KeliuSameChannel(r, key); })
             ? 1
             : 0;
}

// A channel that is already cached keeps its old record, area data included; to replace it, remove
// it first. The save, the request and the timer start follow in either case.
void CKeliuLogic::AddChannel(DeviceAreaInfo record) {
  std::vector<DeviceAreaInfo>& list = channels_[record.dwStoreId];
  if (std::none_of(list.begin(), list.end(), [&](const DeviceAreaInfo& r) { return KeliuSameChannel(r, record); }))
    list.push_back(record);
  SaveCache();
  RequestFlowMessages();
  StartTimerOnce();
}

void CKeliuLogic::RemoveChannel(DeviceAreaInfo record) {
  const auto store = channels_.find(record.dwStoreId);
  if (store != channels_.end()) {
    auto& list = store->second;
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const DeviceAreaInfo& r) { return KeliuSameChannel(r, record); });
    if (found != list.end()) list.erase(found);
    // A store without channels leaves the map, so lookups by store id end early. The reference to
    // its list is dead after this line.
    if (list.empty()) channels_.erase(store);
  }
  SaveCache();
}

void CKeliuLogic::QueryAreas(int storeId, int deviceId, int channelId) {
  if (!HasAreas(storeId, deviceId, channelId)) return;
  RequestFlowMessages();
  StartTimerOnce();
}

// Without a main window the flag stays 0, so a later call tries again.
void CKeliuLogic::StartTimerOnce() {
  if (timerStarted_) return;
  AppContext* context = GetAppContext();
  if (!context || !context->hMainWnd) return;
  ::SetTimer(context->hMainWnd, kFlowTimer, kFlowPeriodMs, nullptr);
  timerStarted_ = 1;
}

// The store id comes from the playing window, and each is asked once: three playing channels in
// stores 7, 7 and 9 give one request for 7 and 9. With nothing playing, no request goes out.
void CKeliuLogic::RequestFlowMessages() {
  std::vector<int> storeIds;
  for (const DeviceAreaInfo& record : AllRecords()) {
    PlayWndInfo info;
    if (!KeliuPlayingWindow(record, &info)) continue;
    if (std::find(storeIds.begin(), storeIds.end(), info.nStoreId) == storeIds.end()) storeIds.push_back(info.nStoreId);
  }
  HubletMain* main = GetMainPtr();
  if (!storeIds.empty() && main) main->GetKeliuMsg(storeIds);
}

void CKeliuLogic::OnFlowMessage(SdkKeliuDailyInfo record) {
  const auto store = channels_.find(static_cast<uint32_t>(record.store_id));
  if (store == channels_.end()) return;
  // A copy, because SendMessageW runs the window's handler before it returns, and a handler that
  // changes the cache would otherwise invalidate this loop.
  const std::vector<DeviceAreaInfo> list = store->second;
  for (const DeviceAreaInfo& cached : list) {
    PlayWndInfo info;
    // The channel may have stopped or moved to another window since the request. The message
    // carries the address of the local record, so a receiver must copy what it wants to keep.
    if (!KeliuPlayingWindow(cached, &info) || info.nStoreId != record.store_id || !info.hWnd) continue;
    ::SendMessageW(VexHandleFromValue(info.hWnd), WM_UI_CELL_DRAW_AREA, reinterpret_cast<WPARAM>(&record), 0);
  }
}

void CKeliuLogic::Reset() {
  AppContext* context = GetAppContext();
  // The timer belongs to the main window, so it can be killed only while that window exists. The
  // fields below are cleared regardless, and the next LoadCache reads the file even for the same
  // account.
  if (timerStarted_ && context && context->hMainWnd) ::KillTimer(context->hMainWnd, kFlowTimer);
  timerStarted_ = 0;
  loaded_ = 0;
  loadedPath_.clear();
  channels_.clear();
}
