/*
 * Keeps per-channel settings in memory and mirrors them to one binary file per account. Load fills
 * the entries from the file, the getters look an entry up by key, and the setters change or create
 * an entry and rewrite the whole file at once. The vector owns the entries while the map holds
 * plain pointers to them, so both must be cleared together. Load, Get and Set take the mutex;
 * Find, ReadFile and Save rely on their caller holding it.
 */
#include "modules/device/dev_rate_setting.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <vexor/base/folders.h>

#include "hub/folders.h"
#include "modules/device/device_log.h"

namespace {

// The header is a 30-character version text padded with zero bytes to 32.
constexpr size_t kHeaderBytes = 32;
// A version 3.0 record is the five 4-byte numbers without the 128-byte key: 148 - 128 = 20.
constexpr size_t kV3RecordBytes = 20;
constexpr const char* kHeaderV3 = "Device Sub Setting Version 3.0";
constexpr const char* kHeaderV4 = "Device Sub Setting Version 4.0";
constexpr const char* kFileName = "devsubsetting.db";

// Holds the mutex for the length of a scope, so that each early return releases it. Copying is
// deleted because a copy would unlock a second time.
class Locked {
 public:
  explicit Locked(lMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~Locked() { m_mutex.Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  lMutex& m_mutex;
};

// Lowest byte first, whatever the machine's own order: the bytes 2C 01 00 00 give 300.
uint32_t ReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// With a key, bytes must hold a full 148-byte record; without one, the numbers start at once, 20
// bytes suffice and the key stays empty.
DeviceSubSetting Decode(const unsigned char* bytes, bool withKey) {
  DeviceSubSetting entry{};
  const unsigned char* numbers = bytes;
  if (withKey) {
    std::memcpy(entry.key, bytes, sizeof(entry.key));
    entry.key[sizeof(entry.key) - 1] = '\0';  // a full-width key never runs past its field
    numbers = bytes + sizeof(entry.key);
  }
  entry.deviceAutoId = ReadU32(numbers);
  entry.channelId = ReadU32(numbers + 4);
  entry.rateType = static_cast<int32_t>(ReadU32(numbers + 8));
  entry.wndRatio = static_cast<int32_t>(ReadU32(numbers + 12));
  entry.ptzSpeed = static_cast<int32_t>(ReadU32(numbers + 16));
  return entry;
}

// Writes 148 bytes to out, at the offsets the struct's static_asserts pin down. Changing the
// layout here needs the same change in Decode and a new header version, or files already on disk
// would be misread.
void Encode(const DeviceSubSetting& entry, unsigned char* out) {
  std::memcpy(out, entry.key, sizeof(entry.key));
  PutU32(out + 128, entry.deviceAutoId);
  PutU32(out + 132, entry.channelId);
  PutU32(out + 136, static_cast<uint32_t>(entry.rateType));
  PutU32(out + 140, static_cast<uint32_t>(entry.wndRatio));
  PutU32(out + 144, static_cast<uint32_t>(entry.ptzSpeed));
}

}  // namespace

CDevRateSetting* CDevRateSetting::GetInstance() {
  // The instance is never deleted, so it stays usable while other static objects are being
  // destroyed.
  static CDevRateSetting* instance = new CDevRateSetting;
  return instance;
}

void CDevRateSetting::Load() {
  Locked lock(m_mutex);
  const std::string folder = GetUserFolder();
  if (m_loaded && folder == m_folder) return;
  // Set before the folder and file are tried: a failure leaves the store empty and is not retried
  // until the account's folder changes.
  m_loaded = true;
  m_folder = folder;
  m_entries.clear();
  m_byKey.clear();
  if (!vexbase::EnsureFolder(folder)) return;
  ReadFile(folder + kFileName);
}

void CDevRateSetting::ReadFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  char header[kHeaderBytes + 1] = {};
  if (std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes) {
    // Closed before the removal, since Windows refuses to delete a file that is open this way. A
    // file too short for a header, or with an unknown one, is discarded.
    std::fclose(file);
    std::remove(path.c_str());
    return;
  }
  const bool v4 = std::strcmp(header, kHeaderV4) == 0;
  if (!v4 && std::strcmp(header, kHeaderV3) != 0) {
    std::fclose(file);
    std::remove(path.c_str());
    return;
  }
  const size_t size = v4 ? sizeof(DeviceSubSetting) : kV3RecordBytes;
  unsigned char record[sizeof(DeviceSubSetting)];
  // A cut-off record at the end of the file fails the size test and is ignored.
  while (std::fread(record, 1, size, file) == size) {
    auto entry = std::make_unique<DeviceSubSetting>(Decode(record, v4));
    // The pointer is taken before the entry moves into the vector. It stays valid when the vector
    // grows, because only the unique_ptr moves and not the entry itself.
    if (entry->key[0] != '\0') m_byKey.emplace(entry->key, entry.get());  // the first of a key wins
    m_entries.push_back(std::move(entry));
  }
  std::fclose(file);
}

DeviceSubSetting* CDevRateSetting::Find(const char* key) {
  auto found = m_byKey.find(key);
  return found != m_byKey.end() ? found->second : nullptr;
}

// One lookup serves the three getters; the member pointer picks the field. On failure out is left
// untouched, so a caller's default survives.
bool CDevRateSetting::Get(const char* key, int32_t DeviceSubSetting::*field, int* out) {
  if (!key || !out) return false;
  Locked lock(m_mutex);
  DeviceSubSetting* entry = Find(key);
  if (!entry) return false;
  *out = entry->*field;
  return true;
}

bool CDevRateSetting::GetRateType(const char* key, int* out) { return Get(key, &DeviceSubSetting::rateType, out); }
bool CDevRateSetting::GetWndRatio(const char* key, int* out) { return Get(key, &DeviceSubSetting::wndRatio, out); }
bool CDevRateSetting::GetPtzSpeed(const char* key, int* out) { return Get(key, &DeviceSubSetting::ptzSpeed, out); }

void CDevRateSetting::Set(const SdkChannelInfo* channel, int32_t DeviceSubSetting::*field, int value) {
  if (!channel) return;
  Locked lock(m_mutex);
  char key[sizeof(DeviceSubSetting::key)] = {};
  // Copies at most 127 bytes into a zeroed buffer, so the key always ends in a terminator.
  std::memcpy(key, channel->achSerial, sizeof(key) - 1);
  DeviceSubSetting* entry = key[0] != '\0' ? Find(key) : nullptr;
  if (entry) {
    // An unchanged value costs no disk write.
    if (entry->*field == value) return;
    entry->*field = value;
  } else {
    auto created = std::make_unique<DeviceSubSetting>();
    *created = DeviceSubSetting{};
    created->deviceAutoId = static_cast<uint32_t>(channel->nDeviceAutoId);
    created->channelId = static_cast<uint32_t>(channel->nChannelId);
    // Once an entry exists, GetPtzSpeed answers from it, so a channel that only had its rate type
    // set must already hold 3 here. The chosen field is written afterwards, so that a new speed
    // replaces this default.
    created->ptzSpeed = 3;
    (*created).*field = value;
    if (key[0] != '\0') {
      std::memcpy(created->key, key, sizeof(key));
      m_byKey.emplace(created->key, created.get());
    }
    m_entries.push_back(std::move(created));
  }
  Save();
}

void CDevRateSetting::SetRateType(const SdkChannelInfo* channel, int value) { Set(channel, &DeviceSubSetting::rateType, value); }
void CDevRateSetting::SetWndRatio(const SdkChannelInfo* channel, int value) { Set(channel, &DeviceSubSetting::wndRatio, value); }
void CDevRateSetting::SetPtzSpeed(const SdkChannelInfo* channel, int value) { Set(channel, &DeviceSubSetting::ptzSpeed, value); }

void CDevRateSetting::Save() {
  // The file of the account whose folder was loaded; before any load, the
  // signed-in account's.
  const std::string folder = m_loaded ? m_folder : GetUserFolder();
  if (!vexbase::EnsureFolder(folder)) return;
  // The whole file is built in memory first and then swapped in by a single call. Entries read
  // from any older format come out as version 4.0.
  std::string bytes;
  if (!m_entries.empty()) {
    char header[kHeaderBytes] = {};
    std::memcpy(header, kHeaderV4, std::strlen(kHeaderV4));
    bytes.append(header, sizeof(header));
    for (const auto& entry : m_entries) {
      // The entries of a version 3.0 file name no channel's key: no lookup
      // finds them, and the first save leaves them out.
      if (entry->key[0] == '\0') continue;
      unsigned char record[sizeof(DeviceSubSetting)];
      Encode(*entry, record);
      bytes.append(reinterpret_cast<const char*>(record), sizeof(record));
    }
  }
  // A failed write (a full disk) keeps the previous settings on the disk.
  const std::string path = folder + kFileName;
  if (!vexbase::ReplaceFileContents(path, bytes)) {
    DEVICE_LOG_ERROR("[CDevRateSetting::Save] %s was not written (%s); it keeps its previous settings", path.c_str(),
                     std::strerror(errno));
  }
}
