#pragma once
// The GB28181 requests (request group 13): play, close, heartbeat, speed and
// PTZ of a stream, the record timeline and files of a channel, the download
// address of a recording, the transport protocol (device-setting types 40
// and 41, through Sdk_Get_Device_Setting and Sdk_Set_Device_Setting) and the
// loss-rate watch of a running stream. Plays start through
// Sdk_Get_Device_Token (a channel of device type 28181, a mode other than
// 0), PTZ through Sdk_Player_Control. Every export copies its record, so the
// caller may free it at once; each returns 0 when posted, -1 when the
// manager cannot be created or the record is null.
#include <cstdint>

#include "apigate/export.h"
#include "apigate/gb28181_session.h"

// The record client's query and download records (netlet/netlet.h), which
// these requests read and answer with whole.
struct RecordQueryParam;
struct DownloadRecord;

enum Gb28181MessageId : int {
  // SdkResult {nCode, nExtra = the play mode, 6 as 1}; the GB28181Session
  // with iSerialIndex, achUrl and achKeepAliveUrl.
  SDKMSG_GET_DEVICE_TOKEN3 = 2395,
  // SdkResult {nCode, nExtra = query kind, achReserved = the device serial};
  // the RecordQueryParam. Comes after the entries.
  SDKMSG_GB28181_QUERY_RECORD = 2396,
  // The RecordQueryParam; a SdkTimelinePair (kind 0) or a RecordSegment.
  SDKMSG_GB28181_QUERY_RECORD_ITEM = 2397,
  // SdkResult {nCode, nExtra = restart flag}; the DownloadRecord with the
  // stream address in achGroupName and the keep-alive in achFileName.
  SDKMSG_GB28181_DOWNLOAD_RECORD = 2398,
  // SdkResult {nCode, nExtra = 1 when the service warns of loss}; the
  // GB28181Session.
  SDKMSG_GB28181_LOSS_RATE = 2399,
  // As SDKMSG_GET_DEVICE_TOKEN3 for a speed change.
  SDKMSG_GB28181_SPEED = 2400,
};

// One span of the timeline (query kind 0), seconds since 1970.
struct SdkTimelinePair {
  int32_t begin;
  int32_t end;
};
static_assert(sizeof(SdkTimelinePair) == 8);

// Offset of the file size text (decimal bytes) in a GB28181 file entry's
// achRecordID.
inline constexpr size_t kGbSegmentSizeTextOffset = 512;

extern "C" {

APIGATE_API int Sdk_GB28181_CloseVideo(const GB28181Session* session);
// hPlayWnd not 0 keeps the stream alive; 0 lets it go.
APIGATE_API int Sdk_GB28181_CloseHeart(const GB28181Session* session);
// nRate 0 or 1: normal playback; 2 and more: the download stream at speed
// 2^(nRate - 1). The stream it replaces is closed first.
APIGATE_API int Sdk_GB28181_Speed(const GB28181Session* session);
APIGATE_API int Sdk_GB28181_QueryRecord(const RecordQueryParam* query);
APIGATE_API int Sdk_GB28181_DownloadRecord(const DownloadRecord* record, bool restart);
APIGATE_API int Sdk_GB28181_LossRate(const GB28181Session* session);

}  // extern "C"
