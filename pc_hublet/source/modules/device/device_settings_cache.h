#pragma once
// The device-settings cache of the device module. A read of one kind of one
// channel becomes a sequence of single-type reads, sent one after another
// per channel; every successful answer is kept, so the next opening of the
// same kind is answered locally; the client gets the merged view after each
// answer. Writes wait in a per-channel queue, so one write per channel is
// in flight; a successful write refreshes the cached answers it changed.
//
// Every operation runs under the device lock it is given. Notifications go
// out after the lock has been released, so a client handler may call back
// into the device module.
#include <apigate/sdk_result.h>
#include <corekit/mutex.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "hublet/device_setting_records.h"

class CDeviceSettingsCache {
 public:
  // Sends one notification to the client (id, wParam, lParam).
  using NotifySink = std::function<void(int, uintptr_t, uintptr_t)>;
  // The channel's device id text, empty when the channel is not registered.
  using DeviceIdLookup = std::function<std::string(int storeId, int deviceAutoId, int channelId)>;

  CDeviceSettingsCache(lMutex* deviceLock, NotifySink notify, DeviceIdLookup deviceId);

  int GetDeviceSetting(const DeviceSettingView& view, bool refresh);
  int SetDeviceSetting(const SdkDeviceSettingParam* record);
  void OnGetDeviceSettingRsp(const SdkResult* result, const SdkDeviceSettingParam* answer);
  void OnSetDeviceSettingRsp(const SdkResult* result, const SdkDeviceSettingParam* written);

  // Sends one single-type read or write to the web-API client; the result
  // of the export.
  int SendRead(const SdkDeviceSettingParam& request);
  int SendWrite(const SdkDeviceSettingParam& request);
  // Sees every read and write sent (for the tests of the sequences); set
  // before the module is used.
  using SendObserver = std::function<void(bool write, const SdkDeviceSettingParam& sent)>;
  void SetSendObserver(SendObserver observer) { m_observer = std::move(observer); }

  // The type of the read in flight for a channel, -1 when none (the first
  // pending entry of the channel); and the number of pending reads.
  int InFlightType(int storeId, int deviceAutoId, int channelId);
  size_t PendingCount();
  size_t CachedCount();
  // Forgets every answer, queued read and write of the account that goes.
  void Clear();

 private:
  struct Merge {
    bool merged = false;
    bool complete = false;
  };
  struct Outgoing {
    int id;
    DeviceSettingView view;
    SdkResult result;
    SdkDeviceSettingParam record;
    uintptr_t lParam;
  };

  Merge MergeCachedSettings(DeviceSettingView* view, bool refresh);
  void StaleCheck(int64_t* lastActivity, bool isRead);
  void QueueMissing(const DeviceSettingView& view);
  const SdkDeviceSettingParam* FirstPendingOf(const SdkDeviceSettingParam& channel) const;
  void Flush(std::vector<Outgoing>* out);
  static int64_t NowSeconds();

  lMutex* m_lock;
  NotifySink m_notify;
  DeviceIdLookup m_deviceId;
  SendObserver m_observer;
  std::vector<SdkDeviceSettingParam> m_answers;
  std::deque<SdkDeviceSettingParam> m_pending;
  std::list<SdkDeviceSettingParam> m_writes;  // newest in front
  int64_t m_lastRead = 0;
  int64_t m_lastWrite = 0;
};
