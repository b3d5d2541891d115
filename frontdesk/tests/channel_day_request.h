#pragma once
// The record-download dialog's request for one channel's day, as the
// playback page's launcher builds it: the query head (query type 1, the
// channel's serial and device id text, the device and channel ids) of a
// channel the device module knows, the names and the day.
#include <hublet/hublet.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "playback/downloads/record_download_dlg.h"

inline RecordDownloadRequest ChannelDayRequest(int storeId, int deviceId, int channelId, const std::wstring& deviceName,
                                               const std::wstring& storeName, const LocalSystemTime& day) {
  RecordDownloadRequest request;
  SdkChannelInfo channel{};
  if (HubletDevice* devices = GetDevicePtr()) devices->GetDeviceInfo(storeId, deviceId, channelId, &channel);
  const int32_t queryType = 1;
  std::memcpy(request.header.bytes, &queryType, sizeof(queryType));
  std::memcpy(request.header.bytes + 4, channel.achSerial, strnlen(channel.achSerial, sizeof(channel.achSerial)));
  std::memcpy(request.header.bytes + 132, channel.achDeviceId,
              std::min<size_t>(63, strnlen(channel.achDeviceId, sizeof(channel.achDeviceId))));
  // The record server counts the channel from 0.
  const uint32_t ids[2] = {static_cast<uint32_t>(deviceId), static_cast<uint32_t>(channelId - 1)};
  std::memcpy(request.header.bytes + 196, ids, sizeof(ids));
  request.deviceName = deviceName;
  request.storeName = storeName;
  request.day = day;
  return request;
}
