#pragma once
// What the record-stream module's parts share: the fields of the record
// client's records under the names this module gives them, the device and
// store lookups, the file names it forms and the client's notifications.
#include <apigate/gb28181_session.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>

#include <corekit/log_file.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include <netlet/netlet.h>

#include "hublet/hublet_avstream.h"

inline constexpr int kAvLogChannel = 5;
#define AV_LOG(level, ...) LogFile::GetInstance()->Write##level##Log("avstream", __LINE__, kAvLogChannel, __VA_ARGS__)

namespace avstream {

inline constexpr int kGbDeviceType = 28181;
inline constexpr int kTextBytes = 260;
// A segment's record id ends where its show name starts: the record
// client carries both in one field.
inline constexpr size_t kSegmentRecordIdBytes = 512;

// Record-server connection kinds and query purposes.
inline constexpr int32_t kKindQuery = 1;
inline constexpr int32_t kKindDownload = 2;
inline constexpr uint32_t kPurposeTimeline = 0;
inline constexpr uint32_t kPurposeGbList = 1;
inline constexpr uint32_t kPurposeEventClip = 2;
inline constexpr uint32_t kPurposeEventCloud = 3;
inline constexpr uint32_t kPurposeCashClip = 4;
inline constexpr uint32_t kPurposeCashCloud = 5;

inline char* ShowNameOf(RecordSegment& segment) { return segment.achRecordID + kSegmentRecordIdBytes; }
inline const char* ShowNameOf(const RecordSegment& segment) { return segment.achRecordID + kSegmentRecordIdBytes; }
std::string SegmentRecordId(const RecordSegment& segment);
template <size_t N>
std::string TextOf(const char (&field)[N]);

// Keys are equal in everything but the label.
bool SameKey(const RecordSessionKey& a, const RecordSessionKey& b);
// The same device channel: the same key, or the same device fields.
bool SameChannel(const RecordSessionKey& a, const RecordSessionKey& b);

// The device of a serial in the registry, into a zeroed record.
bool LookUpDevice(const char* deviceSn, SdkChannelInfo* out);
bool IsGbTask(const DownloadRecord& task);
// The store's name; empty when the store is not known.
std::string StoreNameOf(int32_t storeId);
// The device record's name, cut to its first 120 bytes beyond 128.
std::string DeviceNameOf(const SdkChannelInfo& device);

// Wall time on the process clock (tests move it by hand).
int64_t NowSeconds();
bool LocalTimeOf(int64_t seconds, std::tm* out);
// "YYYYMMDDhhmmss".
std::string TimeDigits(const std::tm& local);
// A name formed from store, device, label or record texts as one safe path
// component: no separator or control character, never "." or "..".
std::string SafeFileName(std::string_view name);

void CopyText(std::string_view text, char* field, size_t capacity);
// The configuration module's record folder when the task names none.
void FillSaveFolder(DownloadRecord& task);
// A size the service gives as a signed 32-bit number, over both words of
// the task's size field.
inline void SetSignedSize(DownloadRecord& task, int32_t size) {
  task.dwFileSize = static_cast<uint64_t>(static_cast<int64_t>(size));
}

// The server record of a connection: key, node and login token ("pc").
NetServerParam ServerOf(const RecordSessionKey& key, const char* ip, uint16_t port, const char* token);

SdkResult NewResult(int32_t code, int32_t extra = 0);
// Sent to the client's window (synchronous; pointers valid during the send).
int NotifyClient(int msg, const void* wParam, const void* lParam);
void CloseGbDownloadSession(const DownloadRecord& task);
// Asks the main module for the details of a clip's trade: the first 32
// bytes of the trade text and the record id.
void AskTradeInfo(const char* tradeText, const char* recordId);

template <size_t N>
std::string TextOf(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field, length);
}

}  // namespace avstream
