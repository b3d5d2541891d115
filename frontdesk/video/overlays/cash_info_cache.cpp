/*
 * Keeps the overlay channels of each store in one map, mirrors that map in Cashinfo.db, and uses
 * it to ask for trades and to judge the ones that arrive. AddArea, UpdateArea, QueryAreas, Rebuild
 * and OnAreaInfo call FollowSignedInUser before they touch the map, so a change of account swaps
 * the map first. Changes then go out through Save, while AddArea and QueryAreas also restart the
 * rebuild timer. Rebuild and OnAreaInfo share OverlayStoreShownIn, which ties a window to a store
 * through the serial of the channel it plays. The methods take no lock.
 */
#include "video/overlays/cash_info_cache.h"

#include <hublet/hublet.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/app_context.h"
#include "base/helpers/app_paths.h"
#include "ui/utf16_header.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// These 16 characters take 32 bytes in UTF-16, half of the 64-byte header. Changing the text makes
// Load move existing files aside.
constexpr char16_t kCashHeaderText[] = u"Cash Version 1.6";
constexpr size_t kCashHeaderBytes = 64;

std::filesystem::path CashFilePath(const std::wstring& folder) {
  return std::filesystem::path(vexbase::WideToUtf8(folder)) / "Cashinfo.db";
}

// A file that is not ours is moved aside, not deleted: its bytes stay for
// whoever wants to look, and the cache starts empty.
void SetForeignCashFileAside(const std::filesystem::path& path) {
  std::filesystem::path aside = path;
  aside += ".foreign";
  // The error_code overload keeps a failed rename from throwing; the failure only ends up in the
  // debug text.
  std::error_code failed;
  std::filesystem::rename(path, aside, failed);
  vexbase::OutputDebugText("Cashinfo.db has no cash header; kept as " + aside.string() +
                           (failed ? " failed: " + failed.message() : std::string()) + "\n");
}

bool CashUserHasRight() {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(CashInfoCache::kCashOverlayRight);
}

// Leaves the store out of the comparison, so it may only be used within the list of a single
// store, as UpdateArea does.
bool SameCashChannel(const DeviceAreaInfo& a, const DeviceAreaInfo& b) {
  return a.dwDeviceAutoId == b.dwDeviceAutoId && a.dwChannelId == b.dwChannelId;
}

}  // namespace

// The object is never deleted, so it stays usable while other statics are destroyed at exit.
CashInfoCache* CashInfoCache::GetInstance() {
  static CashInfoCache* cache = new CashInfoCache();
  return cache;
}

void ResetCashInfoCache() { CashInfoCache::GetInstance()->Reset(); }

DeviceAreaInfo CashAreaOf(uint32_t storeId, int32_t deviceAutoId, int32_t channelId) {
  // Zeroed first because Save writes the whole record to disk byte for byte.
  DeviceAreaInfo record{};
  record.dwStoreId = storeId;
  record.dwDeviceAutoId = deviceAutoId;
  record.dwChannelId = channelId;
  return record;
}

void CashInfoCache::Reset() {
  channels_.clear();
  // With loaded_ false the next FollowSignedInUser reads a file again, even if the same account
  // signs in.
  loaded_ = false;
  active_ = 0;
  folder_.clear();
}

void CashInfoCache::Load() {
  const std::wstring folder = GetUserDataPath();
  if (loaded_ && folder == folder_) return;
  Reset();
  // Set before the checks below, so a missing right, a missing file or a foreign one also counts
  // as loaded and is not tried again until Reset or a change of folder.
  loaded_ = true;
  folder_ = folder;
  if (!CashUserHasRight()) return;
  const std::filesystem::path path = CashFilePath(folder_);
  std::error_code failed;
  if (!std::filesystem::exists(path, failed)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  char header[kCashHeaderBytes];
  in.read(header, sizeof(header));
  // A file shorter than 64 bytes fails the count and is treated like one with the wrong text.
  if (in.gcount() != static_cast<std::streamsize>(sizeof(header)) ||
      !Utf16HeaderMatches(header, sizeof(header), kCashHeaderText)) {
    // Windows normally refuses to rename a file that is still open, so the stream is closed first.
    in.close();
    SetForeignCashFileAside(path);
    return;
  }
  DeviceAreaInfo record{};
  // A partial read sets the fail state and ends the loop. A file of 3716 bytes (64 + 2 * 1776 +
  // 100) yields two records, and the last 100 bytes are ignored.
  while (in.read(reinterpret_cast<char*>(&record), sizeof(record)) &&
         in.gcount() == static_cast<std::streamsize>(sizeof(record))) {
    channels_[record.dwStoreId].push_back(record);
  }
}

// Writes to folder_, the folder the map was read from, not to the current user's path. Callers
// therefore run FollowSignedInUser first.
void CashInfoCache::Save() {
  const std::filesystem::path folder = vexbase::WideToUtf8(folder_);
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (!std::filesystem::is_directory(folder, failed)) return;
  const std::filesystem::path path = CashFilePath(folder_);
  std::filesystem::path temporary = path;
  // The temporary file sits beside the target, so the rename stays on one volume and never has to
  // copy.
  temporary += ".tmp";
  bool whole = false;
  {
    // The inner block closes the stream before the rename below, which needs the file closed on
    // Windows.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return;
    char header[kCashHeaderBytes];
    PutUtf16Header(header, sizeof(header), kCashHeaderText);
    out.write(header, sizeof(header));
    for (const auto& [store, records] : channels_) {
      for (const DeviceAreaInfo& record : records) out.write(reinterpret_cast<const char*>(&record), sizeof(record));
    }
    out.flush();
    // Stream errors stick, so this one test after the flush covers the header and every record.
    whole = static_cast<bool>(out);
  }
  if (whole) std::filesystem::rename(temporary, path, failed);
  if (!whole || failed) {
    vexbase::OutputDebugText("Cashinfo.db could not be written; the last whole file stays\n");
    std::filesystem::remove(temporary, failed);
  }
}

bool CashInfoCache::HasChannel(uint32_t storeId, int32_t deviceAutoId, int32_t channelId) const {
  auto store = channels_.find(storeId);
  if (store == channels_.end()) return false;
  // Looks the store up with find rather than operator[], so a query never adds an empty store to
  // the map.
  return std::any_of(store->second.begin(), store->second.end(), [&](const DeviceAreaInfo& record) {
    return static_cast<int32_t>(record.dwDeviceAutoId) == deviceAutoId &&
           static_cast<int32_t>(record.dwChannelId) == channelId;
  });
}

void CashInfoCache::StartRebuildTimer() {
  AppContext* context = GetAppContext();
  // Setting a timer with the same window and id replaces the old one, so repeated calls do not
  // stack timers. They do restart the period: a call 7 s into it moves the next tick to 17 s.
  if (context && context->hMainWnd) ::SetTimer(context->hMainWnd, kRebuildTimer, kRebuildPeriodMs, nullptr);
  active_ = 1;
}

void CashInfoCache::FollowSignedInUser() {
  if (!loaded_ || GetUserDataPath() != folder_) Load();
}

void CashInfoCache::AddArea(DeviceAreaInfo record) {
  // Must come before the duplicate test, since it may replace the whole map.
  FollowSignedInUser();
  if (!HasChannel(record.dwStoreId, record.dwDeviceAutoId, record.dwChannelId))
    channels_[record.dwStoreId].push_back(record);
  Save();
  StartRebuildTimer();
}

// Takes the channel with the record's store, device and channel ids out of the map; the record
// itself is not stored. The file is rewritten even when nothing matched.
void CashInfoCache::UpdateArea(DeviceAreaInfo record) {
  FollowSignedInUser();
  auto store = channels_.find(record.dwStoreId);
  if (store != channels_.end()) {
    auto& records = store->second;
    auto same = std::find_if(records.begin(), records.end(),
                             [&](const DeviceAreaInfo& kept) { return SameCashChannel(kept, record); });
    if (same != records.end()) records.erase(same);
    // An emptied store is removed, because OnAreaInfo takes the mere presence of a store in the
    // map as having overlay channels.
    if (records.empty()) channels_.erase(store);
  }
  Save();
}

void CashInfoCache::QueryAreas(DeviceAreaInfo record) {
  FollowSignedInUser();
  if (!HasChannel(record.dwStoreId, record.dwDeviceAutoId, record.dwChannelId)) return;
  // Asks for all client cells, not just the given channel; restarting the timer afterwards puts
  // the next tick a full period later.
  Rebuild();
  StartRebuildTimer();
}

std::vector<HWND> CashInfoCache::ClientCells() {
  std::vector<HWND> cells;
  auto add = [&](HWND window) {
    // A window listed by both pages is kept once, so Rebuild asks for its trades once per pass.
    if (window && std::find(cells.begin(), cells.end(), window) == cells.end()) cells.push_back(window);
  };
  if (VideoPlayController* controller = VideoPlayController::GetInstance())
    for (HWND window : controller->CellWindows()) add(window);
  if (ReplayWndList* replay = ReplayWndList::GetInstance())
    for (HWND window : replay->windows) add(window);
  return cells;
}

// The store of the overlay channel a window shows, matched by the
// channel's serial: one channel shown in several cells is found in each.
uint32_t CashInfoCache::OverlayStoreShownIn(HWND window, uint32_t onlyStore) const {
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* devices = GetDevicePtr();
  if (!player || !devices || !window) return 0;
  PlayWndInfo shown{};
  player->GetHwndPlayState(window, &shown);
  if (shown.emState != em_RVC && shown.emState != em_Playback) return 0;
  const std::string serial = vexbase::FieldText(shown.achDeviceSn);
  // An empty serial would match any channel whose own serial field is empty.
  if (serial.empty()) return 0;
  for (const auto& [storeId, records] : channels_) {
    if (onlyStore != 0 && storeId != onlyStore) continue;
    for (const DeviceAreaInfo& record : records) {
      SdkChannelInfo channel{};
      if (devices->GetDeviceInfo(static_cast<int>(storeId), record.dwDeviceAutoId, record.dwChannelId, &channel) != 0 &&
          vexbase::FieldText(channel.achSerial) == serial)
        return storeId;
    }
  }
  return 0;
}

void CashInfoCache::Rebuild() {
  if (!CashUserHasRight()) return;
  FollowSignedInUser();
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  for (const HWND cell : ClientCells()) {
    const uint32_t storeId = OverlayStoreShownIn(cell, 0);
    if (storeId == 0) continue;
    // An answer of -1 leads to a bind request for the cell's store. The cell is not asked again in
    // this pass; that waits for the next Rebuild.
    if (player->SendTradeInfo(cell) == -1) {
      if (HubletDevice* device = GetDevicePtr()) device->RequestPosBind(static_cast<int>(storeId));
    }
  }
}

// The trade names its window: it goes there when that cell shows one of
// the store's overlay channels, or when that window plays the store back
// (a playback dialog's own query).
int CashInfoCache::OnAreaInfo(TradeInfo trade) {
  FollowSignedInUser();
  // The sign is tested before the cast, since -1 would otherwise become store 4294967295.
  if (trade.nStoreId <= 0 || channels_.find(static_cast<uint32_t>(trade.nStoreId)) == channels_.end()) return 0;
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return 0;
  const HWND own = VexHandleFromValue(static_cast<uint32_t>(trade.nKey));
  if (!own) return 0;
  const std::vector<HWND> cells = ClientCells();
  // A client cell qualifies only if it shows an overlay channel of the trade's own store; another
  // store's channel in that cell does not count.
  if (std::find(cells.begin(), cells.end(), own) != cells.end() &&
      OverlayStoreShownIn(own, static_cast<uint32_t>(trade.nStoreId)) != 0)
    return 1;
  // Reached by windows outside the client cells too, so here playback of the same store is enough,
  // whichever channel it is.
  PlayWndInfo ownPlay{};
  player->GetHwndPlayState(own, &ownPlay);
  return ownPlay.emState == em_Playback && ownPlay.nStoreId == trade.nStoreId ? 1 : 0;
}

// Returns -1 without a business layer, and turns null store ids into an empty string before the
// call.
int CashRangeQuery::Send(const char* storeIds) const {
  HubletMain* main = GetMainPtr();
  if (!main) return -1;
  return main->StatisticsCashOverlay(storeIds ? storeIds : "", nKind, nStartTime, nDayCount);
}

void CashRangeQuery::SendAnalysis(const char* storeIds) const {
  if (HubletMain* main = GetMainPtr()) main->AnalysisCashOverlay(storeIds ? storeIds : "", nKind, nStartTime, nDayCount);
}
