/*
 * Holds two independent stores: a table from camera to audio device, mirrored in a file of
 * fixed-size records, and clip lists per device that live only in memory. SetAudioDevice and
 * GetAudioDevice first go through FollowSignedInUser, which reloads when the user folder has
 * changed; the clip methods skip that check and see whatever the last Reset left. The mutex covers
 * the clip lists alone, so the table, folder and flags rely on being used from one thread.
 */
#include "playback/tymbr_cache.h"

#include <vexor/base/text.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/helpers/app_paths.h"
#include "ui/utf16_header.h"

namespace {

constexpr char16_t kTymbrHeaderText[] = u"Tymbr Version 3.0";
constexpr size_t kTymbrHeaderBytes = 64;
constexpr size_t kTymbrFieldBytes = 128;
constexpr size_t kTymbrRecordBytes = 2 * kTymbrFieldBytes;

std::filesystem::path TymbrFilePath(const std::wstring& folder) {
  return std::filesystem::path(vexbase::WideToUtf8(folder)) / "tymbr.db";
}

// Both ends of a clip count as part of it, in whole seconds. With 100-200 stored, a clip 201-300
// touches because 201 - 1 == 200, and 200-300 touches by sharing second 200, but 202-300 does not.
bool ClipsTouch(const SdkTymbrAudioItem& stored, const SdkTymbrAudioItem& clip) {
  return clip.start_time - 1 == stored.end_time || clip.end_time + 1 == stored.start_time ||
         std::max(stored.start_time, clip.start_time) <= std::min(stored.end_time, clip.end_time);
}

bool SameClipId(const SdkTymbrAudioItem& a, const SdkTymbrAudioItem& b) {
  return vexbase::FieldText(a.id) == vexbase::FieldText(b.id);
}

void SortClipsByStart(std::vector<SdkTymbrAudioItem>& clips) {
  // A stable sort keeps clips with equal starts in the order they were added.
  std::stable_sort(clips.begin(), clips.end(),
                   [](const SdkTymbrAudioItem& a, const SdkTymbrAudioItem& b) { return a.start_time < b.start_time; });
}

}  // namespace

TymbrCache::TymbrCache() { Load(); }

void TymbrCache::FollowSignedInUser() {
  // The folder stands for the account. loaded_ is tested as well because Reset leaves folder_
  // empty, and the next table call must read the file even for the same user.
  if (loaded_ && GetUserDataPath() == folder_) return;
  Reset();
  Load();
}

void TymbrCache::Reset() {
  table_.clear();
  written_ = false;
  loaded_ = false;
  folder_.clear();
  std::lock_guard<std::mutex> hold(audioLock_);
  audio_.clear();
}

void TymbrCache::Load() {
  // After a successful Save memory is at least as new as the file, so it is not read again until
  // Reset clears the flag. Load does not empty table_ itself.
  if (written_) return;
  folder_ = GetUserDataPath();
  // Set before the file is looked at, so a missing or unreadable file also counts as loaded and is
  // not tried again on each lookup.
  loaded_ = true;
  const std::filesystem::path path = TymbrFilePath(folder_);
  std::error_code failed;
  if (!std::filesystem::exists(path, failed)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  char header[kTymbrHeaderBytes];
  in.read(header, sizeof(header));
  if (in.gcount() != static_cast<std::streamsize>(sizeof(header)) ||
      !Utf16HeaderMatches(header, sizeof(header), kTymbrHeaderText)) {
    // Closed before removal, since some systems refuse to delete a file that is still open.
    in.close();
    std::filesystem::remove(path, failed);
    return;
  }
  char record[kTymbrRecordBytes];
  // A short read ends the loop: a file of 64 + 256 + 100 bytes yields one record and drops the
  // tail. If a camera serial occurs twice, the later record wins.
  while (in.read(record, sizeof(record)) && in.gcount() == static_cast<std::streamsize>(sizeof(record))) {
    table_[vexbase::FieldText(record, kTymbrFieldBytes)] = vexbase::FieldText(record + kTymbrFieldBytes, kTymbrFieldBytes);
  }
}

void TymbrCache::Save() {
  // Writes to the folder the table was read from, not to the current user's, so one account's
  // bindings can't land in another's file. On any failure written_ stays as it was.
  const std::filesystem::path folder = vexbase::WideToUtf8(folder_);
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (!std::filesystem::is_directory(folder, failed)) return;
  const std::filesystem::path path = TymbrFilePath(folder_);
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  bool whole = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return;
    char header[kTymbrHeaderBytes];
    PutUtf16Header(header, sizeof(header), kTymbrHeaderText);
    out.write(header, sizeof(header));
    for (const auto& [camera, audio] : table_) {
      if (!out) break;
      char record[kTymbrRecordBytes] = {};
      vexbase::CopyToField(camera, record, kTymbrFieldBytes);
      vexbase::CopyToField(audio, record + kTymbrFieldBytes, kTymbrFieldBytes);
      out.write(record, sizeof(record));
    }
    out.flush();
    // Read after the flush, so a full disk shows up here. The enclosing block then closes the
    // stream before the file is renamed or removed.
    whole = static_cast<bool>(out);
  }
  if (!whole) {
    std::filesystem::remove(temporary, failed);
    return;
  }
  std::filesystem::rename(temporary, path, failed);
  if (failed) {
    std::filesystem::remove(temporary, failed);
    return;
  }
  written_ = true;
}

void TymbrCache::SetAudioDevice(const std::string& cameraSerial, const std::string& audioSerial) {
  FollowSignedInUser();
  table_[cameraSerial] = audioSerial;
  Save();
}

// Uses find rather than operator[], which would add an empty binding that the next Save would
// write out.
std::string TymbrCache::GetAudioDevice(const std::string& cameraSerial) {
  FollowSignedInUser();
  const auto found = table_.find(cameraSerial);
  return found == table_.end() ? std::string() : found->second;
}

void TymbrCache::MergeAudio(const std::string& deviceSerial, const std::vector<SdkTymbrAudioItem>& clips) {
  std::lock_guard<std::mutex> hold(audioLock_);
  const auto stored = audio_.find(deviceSerial);
  if (stored == audio_.end()) {
    std::vector<SdkTymbrAudioItem> sorted = clips;
    SortClipsByStart(sorted);
    audio_.emplace(deviceSerial, std::move(sorted));
    return;
  }
  // `before` stays unchanged during the loop while changes gather in `result`. Additions go to the
  // end and sorting waits until last, so index i means the same clip in both lists.
  const std::vector<SdkTymbrAudioItem>& before = stored->second;
  std::vector<SdkTymbrAudioItem> result = before;
  bool appended = false;
  for (const SdkTymbrAudioItem& clip : clips) {
    bool merged = false;
    for (size_t i = 0; i < before.size() && !merged; ++i) {
      if (!SameClipId(before[i], clip)) continue;
      SdkTymbrAudioItem& target = result[i];
      // The url is refreshed on a stored clip with the same id even when the spans don't touch;
      // the search then goes on to the next one.
      std::memcpy(target.url, clip.url, sizeof(target.url));
      if (!ClipsTouch(before[i], clip)) continue;
      if (target.start_time > clip.start_time) {
        target.start_time = clip.start_time;
        // The size goes with the earlier start. Stored 100-200 and a clip 90-150 become 90-200
        // with the clip's size; a clip 150-250 gives 100-250 and keeps the stored size.
        target.file_size = clip.file_size;
      }
      target.end_time = std::max(target.end_time, clip.end_time);
      merged = true;
    }
    if (!merged) {
      result.push_back(clip);
      appended = true;
    }
  }
  if (appended) SortClipsByStart(result);
  stored->second = std::move(result);
}

int TymbrCache::GetAudio(const std::string& deviceSerial, std::vector<SdkTymbrAudioItem>& out) {
  std::lock_guard<std::mutex> hold(audioLock_);
  out.clear();
  const auto stored = audio_.find(deviceSerial);
  if (stored != audio_.end()) out = stored->second;
  return static_cast<int>(out.size());
}

int TymbrCache::GetAudioInRange(const std::string& deviceSerial, std::vector<SdkTymbrAudioItem>& out, uint32_t from,
                                uint32_t to) {
  std::lock_guard<std::mutex> hold(audioLock_);
  out.clear();
  const auto stored = audio_.find(deviceSerial);
  if (stored == audio_.end()) return 0;
  for (const SdkTymbrAudioItem& clip : stored->second) {
    const auto start = static_cast<uint32_t>(clip.start_time);
    const auto end = static_cast<uint32_t>(clip.end_time);
    // The strict comparison drops mere contact: for a range 200-300 a clip 100-200 gives 200 < 200
    // and is left out, while 100-201 is taken. A clip whose start equals its end is never
    // returned.
    if (std::max(from, start) < std::min(end, to)) out.push_back(clip);
  }
  return static_cast<int>(out.size());
}

void TymbrCache::ClearAudio(const std::string& deviceSerial) {
  std::lock_guard<std::mutex> hold(audioLock_);
  if (deviceSerial.empty()) {
    audio_.clear();
  } else {
    audio_[deviceSerial].clear();
  }
}

TymbrCache& GetTymbrCache() {
  static TymbrCache cache;
  return cache;
}

void ResetTymbrCache() { GetTymbrCache().Reset(); }
