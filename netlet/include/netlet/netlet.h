#pragma once
// netlet, the record-download and message-server client: its 17 exports and
// the fixed records that travel through them and through its notifications.
// Every record here is plain (numbers and fixed arrays) with the byte layout
// the host and the list file rely on; sizes and offsets are asserted.
#include <cstddef>
#include <cstdint>
#include <vector>

#define NETLET_API __attribute__((visibility("default")))

#pragma pack(push, 4)
struct ServerKey {
  int32_t emType;  // 1 record query, 2 record download, 3 push message, 0 compose worker
  char achDeviceSn[128];
  char achSn[64];  // the device serial sent as "sn"
  uint32_t dwAutoID;
  uint32_t dwChannel;
  uint32_t dwQueryKind;
  char achSecondText[128];  // carried, never compared
};
static_assert(sizeof(ServerKey) == 336);

struct NetServerParam {
  uint32_t dwReserved;
  ServerKey key;
  char achIP[32];
  uint16_t wPort;
  char achUserName[64];
  char achToken[514];
};
static_assert(sizeof(NetServerParam) == 952);
static_assert(offsetof(NetServerParam, achIP) == 340 && offsetof(NetServerParam, wPort) == 372);
static_assert(offsetof(NetServerParam, achUserName) == 374 && offsetof(NetServerParam, achToken) == 438);

struct NetResult {
  uint32_t dwErrID;
  uint32_t dwQueryKind;
  char achReserved[132];
};
static_assert(sizeof(NetResult) == 140);

struct NetLoginResponse {
  int32_t nErrno;
  ServerKey key;
  char achReason[512];
  char achIP[32];
  uint16_t wPort;
  uint8_t reserved[2];
};
static_assert(sizeof(NetLoginResponse) == 888);
static_assert(offsetof(NetLoginResponse, achIP) == 852 && offsetof(NetLoginResponse, wPort) == 884);
#pragma pack(pop)

struct RecordQueryParam {
  ServerKey key;
  int64_t s_tm;
  int64_t e_tm;
  char achLabel[32];
};
static_assert(sizeof(RecordQueryParam) == 384 && offsetof(RecordQueryParam, s_tm) == 336);

// One recorded file of a query answer (notifications 2221 and 2222).
struct RecordSegment {
  ServerKey key;
  uint32_t reserved1;
  char achRecordID[772];
  char achLabel[260];
  char achRecordName[260];
  uint64_t dwFileSize;  // bytes; its high half was a field left 0
  int64_t tStart;
  int64_t tEnd;
};
static_assert(sizeof(RecordSegment) == 1656 && offsetof(RecordSegment, achRecordID) == 340);
static_assert(offsetof(RecordSegment, dwFileSize) == 1632 && offsetof(RecordSegment, tStart) == 1640);

struct MediaIndexEntry {
  uint32_t kind;  // 0 audio, 1 video
  uint8_t keyFrame;
  uint8_t reserved[3];
  int32_t frameIndex;
  uint32_t zero;
  uint64_t offset;
  uint32_t size;
  uint32_t timestamp;
};
static_assert(sizeof(MediaIndexEntry) == 32 && offsetof(MediaIndexEntry, offset) == 16);

struct DownloadRecord {
  uint32_t nRecordKind;  // 0 single record, 1 part of a custom download
  uint32_t fileIndex;
  uint32_t fileCount;
  int32_t dwGroupStart;
  uint32_t dwReserved;
  ServerKey key;
  int32_t emRecordState;
  char achRecordID[512];
  char achGroupName[512];
  char achShowName[260];
  char achFileName[260];
  char achRecordName[260];
  char achSavePath[2048];
  uint32_t reserved1;
  uint64_t dwFileSize;
  int32_t nOverlayWidth;
  int32_t nOverlayHeight;
  int32_t nDeviceType;
  int32_t nAudioCodec;
  int32_t nChannels;
  int32_t nPCMBitSize;
  int32_t nSampleRate;
  uint32_t reserved2;
  int64_t s_tm;
  int64_t e_tm;
  int64_t tListTime;
  int64_t tDoneTime;
  uint64_t dwDownSize;
  int32_t nTickBytes;
  uint32_t start_i_timestamp;
  uint32_t start_rtp_video_timestamp;
  uint32_t start_rtp_audio_timestamp;
  MediaIndexEntry lastAudioEntry;
  MediaIndexEntry lastVideoEntry;
  int32_t nTickCount;
  uint32_t dwReserved2;
  int32_t bitrate;
  uint32_t reserved3;
};
static_assert(sizeof(DownloadRecord) == 4392);
static_assert(offsetof(DownloadRecord, key) == 20 && offsetof(DownloadRecord, emRecordState) == 356);
static_assert(offsetof(DownloadRecord, achRecordID) == 360 && offsetof(DownloadRecord, achGroupName) == 872);
static_assert(offsetof(DownloadRecord, achShowName) == 1384 && offsetof(DownloadRecord, achFileName) == 1644);
static_assert(offsetof(DownloadRecord, achRecordName) == 1904 && offsetof(DownloadRecord, achSavePath) == 2164);
static_assert(offsetof(DownloadRecord, dwFileSize) == 4216 && offsetof(DownloadRecord, nOverlayWidth) == 4224);
static_assert(offsetof(DownloadRecord, nAudioCodec) == 4236 && offsetof(DownloadRecord, nSampleRate) == 4248);
static_assert(offsetof(DownloadRecord, s_tm) == 4256 && offsetof(DownloadRecord, tDoneTime) == 4280);
static_assert(offsetof(DownloadRecord, dwDownSize) == 4288 && offsetof(DownloadRecord, nTickBytes) == 4296);
static_assert(offsetof(DownloadRecord, start_i_timestamp) == 4300);
static_assert(offsetof(DownloadRecord, lastAudioEntry) == 4312 && offsetof(DownloadRecord, lastVideoEntry) == 4344);
static_assert(offsetof(DownloadRecord, nTickCount) == 4376 && offsetof(DownloadRecord, bitrate) == 4384);

struct PushMessage {
  uint32_t dwMsgId;
  int32_t nKind;  // 0: nothing recognised
  char achMsgId[32];
  int32_t nWidgetId;
  int32_t nType;
  int32_t nSubType;
  uint32_t reserved1;
  char achTime[32];
  char achPrimary[1024];
  char achText[1024];
  int32_t nStoreId;
  int32_t nDeviceAutoId;
  int32_t nChannelId;
  char achGroupName[128];
  char achAlias[376];
  int32_t nRelationId;
  int32_t nImageCount;
  uint8_t reserved2[8];
  char achDetail[256];
};
static_assert(sizeof(PushMessage) == 2924);
static_assert(offsetof(PushMessage, achTime) == 56 && offsetof(PushMessage, achPrimary) == 88);
static_assert(offsetof(PushMessage, nStoreId) == 2136 && offsetof(PushMessage, achGroupName) == 2148);
static_assert(offsetof(PushMessage, nRelationId) == 2652 && offsetof(PushMessage, achDetail) == 2668);

// Detail block of push kind 5 and 6.
struct PushArriveDetail5 {
  char achMark[64];
  int32_t nArriveNum;
  int32_t nUserId;
};
struct PushArriveDetail6 {
  int32_t nArriveNum;
  uint8_t reserved[32];
  char achUserId[32];
};
// Detail block of push kind 8 (an alarm of sub-type 3 whose text is the
// building alarm's document): the building address, the alarm's own
// message id, the alarm code and the alarm kind (the document's
// "message_source" number).
struct PushAlarmDetail8 {
  int32_t nAddress;
  int32_t nMessageId;
  int32_t nCode;
  int32_t nKind;
};

// Record states.
enum DownloadRecordState : int32_t {
  kRecordNew = 0,
  kRecordWaiting = 1,
  kRecordDownloading = 2,
  kRecordFailed = 3,
  kRecordFinished = 4,
  kRecordDustbin = 5,
  kRecordComposing = 6,
  kRecordComposeFailed = 7,
};

// Notification ids (the host's notification space 2207-2236).
enum NetNotifyId : int32_t {
  NET_NTF_DOWNLOAD_LIST_LOADED = 2207,
  NET_NTF_ADD_DOWN_RECORD = 2208,
  NET_NTF_UPDATE_DOWNING_RECORD = 2209,
  NET_NTF_REDOWNLOAD_RECORD = 2210,
  NET_NTF_DUSTBIN_DOWNLOAD_RECORD = 2211,
  NET_NTF_DOWNLOAD_RECORD_FIN = 2212,
  NET_NTF_DOWNLOAD_RECORD_COMPOSE = 2213,
  NET_NTF_REDUCTION_DOWN_RECORD = 2214,
  NET_NTF_REMOVE_DOWN_RECORD = 2215,
  NET_NTF_LOGIN_DOWNLOAD_RSP = 2217,
  NET_NTF_KEEPALIVE_FAILED = 2219,
  NET_NTF_QUERY_RECORD_RSP = 2220,
  NET_NTF_QUERY_RECORD_NTF = 2221,
  NET_NTF_QUERY_RECORD_FIN = 2222,
  NET_NTF_DOWNLOAD_START_RSP = 2224,
  NET_NTF_DOWNLOAD_PROGRESS = 2232,
  NET_NTF_PUSH_MESSAGE = 2234,
  NET_NTF_LOGIN_MSG_SERVER_RSP = 2236,
};

// Result codes of NetResult::dwErrID.
enum NetErrorCode : uint32_t {
  kNetOk = 0,
  kNetConnectNotStarted = 2,
  kNetLoginFailed = 3,
  kNetEmptyList = 4,
  kNetNoText = 5,
  kNetServerError = 6,
  kNetNotInList = 7,
  kNetFileNotOpened = 8,
  kNetTimeout = 9,
  // A downloaded frame could not be written to its file (a full disk).
  kNetFileNotWritten = 10,
};

extern "C" {
// Called synchronously on netlet's threads; the records are valid only
// during the call, and the callback must not wait for a netlet thread.
typedef void (*NetNotifyProc)(int32_t msgId, void* data, void* extra, int32_t dataSize, int32_t extraSize);

NETLET_API int Net_SetNotify(NetNotifyProc callback);
NETLET_API bool Net_SetUserDirPath(const char* folder, bool watermark);
NETLET_API int Net_Query_Record(NetServerParam* server, RecordQueryParam* query);
NETLET_API int Net_GetDownloadRecord(const char* id, DownloadRecord* out);
NETLET_API int Net_GetDownloadFileList(std::vector<DownloadRecord>* list);
NETLET_API int Net_RecordDownloadState(const char* id, DownloadRecord* out);
NETLET_API int Net_Start_Download_Record(DownloadRecord* record, bool force, NetServerParam* server);
NETLET_API int Net_Add_Download_Record(DownloadRecord* record);
NETLET_API int Init_Custom_Download_Record(DownloadRecord* record);
NETLET_API int Net_Set_Download_Record(DownloadRecord* record);
NETLET_API int Net_Pause_Download_Record(const char* id, bool force);
NETLET_API int Net_Start_Compose_Record(DownloadRecord* record);
NETLET_API int Net_Remove_Download_Record(const char* id);
NETLET_API int Net_Dustbin_Download_Record(const char* id);
NETLET_API int Net_Reduction_Download_Record(const char* id);
// Marks a waiting record failed (its start could not be asked for); 0 when
// it was waiting, else -1 (a record a session runs is the session's to end).
NETLET_API int Net_Fail_Download_Record(const char* id);
NETLET_API int Net_Login_Msg_Server(NetServerParam* server);
NETLET_API int Net_Free();
}

// A freshly initialised record (state 0, G.711 A-law mono 16-bit 8 kHz,
// both frame indexes -1, every other byte 0).
inline DownloadRecord FreshDownloadRecord() {
  DownloadRecord record{};
  record.nAudioCodec = 1;
  record.nChannels = 1;
  record.nPCMBitSize = 16;
  record.nSampleRate = 8000;
  record.lastAudioEntry.frameIndex = -1;
  record.lastVideoEntry.frameIndex = -1;
  return record;
}
