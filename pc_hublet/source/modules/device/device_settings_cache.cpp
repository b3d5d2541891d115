/*
 * Reads and writes camera settings one request at a time per channel and answers the client from
 * cached answers where it can. GetDeviceSetting merges the cache into the view, queues the types
 * still missing and sends the first; OnGetDeviceSettingRsp caches the answer and sends the next.
 * Writes run the same way through SetDeviceSetting and OnSetDeviceSettingRsp, and a successful
 * write also updates the cached answers. Queues, cache and activity times are shared under m_lock,
 * while notifications are collected there and delivered after it is released.
 */
#include "modules/device/device_settings_cache.h"

#include <apigate/apigate.h>
#include <corekit/log_file.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>

#include <cstring>

#include "hublet/wm_hub_ids.h"
#include "modules/device/device_setting_kinds.h"

namespace {

constexpr int kSettingsChannel = 3;
constexpr int64_t kStaleSeconds = 9;

// The serial number is left out on purpose of the comparison: some requests carry a device id in
// achDeviceSn and must still match.
bool SameChannel(const SdkDeviceSettingParam& a, const SdkDeviceSettingParam& b) {
  return a.dwStoreId == b.dwStoreId && a.dwDeviceAutoId == b.dwDeviceAutoId && a.dwChannelId == b.dwChannelId;
}

bool SameRequest(const SdkDeviceSettingParam& a, const SdkDeviceSettingParam& b) {
  return SameChannel(a, b) && a.emType == b.emType;
}

bool ViewChannel(const DeviceSettingView& view, const SdkDeviceSettingParam& record) {
  return view.dwStoreId == record.dwStoreId && view.dwDeviceAutoId == record.dwDeviceAutoId &&
         view.dwChannelId == record.dwChannelId;
}

// The request every read of the view starts from.
SdkDeviceSettingParam RequestOf(const DeviceSettingView& view) {
  SdkDeviceSettingParam request{};
  request.dwStoreId = view.dwStoreId;
  request.dwDeviceAutoId = view.dwDeviceAutoId;
  request.dwChannelId = view.dwChannelId;
  request.dwBAutoId = view.dwBAutoId;
  std::memcpy(request.achDeviceSn, view.achDeviceSn, sizeof(request.achDeviceSn));
  request.byReserved = view.byOptionA;
  request.bSetFmixRule = view.byOptionB;
  request.wAlgType = static_cast<int16_t>(view.wOption);
  return request;
}

DeviceSettingView ViewOfAnswer(const SdkDeviceSettingParam& answer) {
  DeviceSettingView view{};
  view.dwStoreId = answer.dwStoreId;
  view.dwDeviceAutoId = answer.dwDeviceAutoId;
  view.dwChannelId = answer.dwChannelId;
  view.dwBAutoId = answer.dwBAutoId;
  view.byOptionA = answer.byReserved;
  view.byOptionB = answer.bSetFmixRule;
  view.wOption = static_cast<uint16_t>(answer.wAlgType);
  // The kind follows the answer's type, not the view that asked: a 47 queued for kind 13 comes
  // back as a view of kind 14.
  view.nKind = answer.emType == 0 ? 1 : SettingKindOfType(answer.emType);
  return view;
}

void SetSubParameter(SdkDeviceSettingParam* request, int32_t value) {
  std::memcpy(request->abValues + kSettingSubParamOffset, &value, sizeof(value));
}

}  // namespace

// The lock is held by pointer and must outlive the cache.
CDeviceSettingsCache::CDeviceSettingsCache(lMutex* deviceLock, NotifySink notify, DeviceIdLookup deviceId)
    : m_lock(deviceLock), m_notify(std::move(notify)), m_deviceId(std::move(deviceId)) {}

int64_t CDeviceSettingsCache::NowSeconds() { return static_cast<int64_t>(vexbase::Clock().MonotonicMs() / 1000); }

// Drops a queue whose answers have stopped coming, which for writes is what ends the busy state.
// With the last activity at 100 seconds, a call at 109 keeps the queue and one at 110 clears it.
// Zero means no activity yet and just starts the time.
void CDeviceSettingsCache::StaleCheck(int64_t* lastActivity, bool isRead) {
  const int64_t now = NowSeconds();
  if (*lastActivity == 0) {
    *lastActivity = now;
  } else if (now - *lastActivity > kStaleSeconds) {
    *lastActivity = now;
    if (isRead) {
      m_pending.clear();
    } else {
      m_writes.clear();
    }
  }
}

CDeviceSettingsCache::Merge CDeviceSettingsCache::MergeCachedSettings(DeviceSettingView* view, bool refresh) {
  Merge merge;
  if (refresh) {
    // A refresh forgets the answers of all channels, not just the view's.
    m_answers.clear();
    return merge;
  }
  if (view->nKind == 7) return merge;
  // Answers are applied in order of arrival, so a newer one of the same type overrides an older
  // one.
  for (const SdkDeviceSettingParam& answer : m_answers) {
    if (!ViewChannel(*view, answer) || !SettingBelongsToView(*view, answer.emType)) continue;
    MergeSettingAnswer(view, answer);
    merge.merged = true;
  }
  merge.complete = IsSettingKindComplete(*view);
  // A kind 12 or 14 view that is already complete is reported even if no cached answer contributed
  // to it.
  if (merge.complete && (view->nKind == 12 || view->nKind == 14)) merge.merged = true;
  return merge;
}

void CDeviceSettingsCache::QueueMissing(const DeviceSettingView& view) {
  SdkDeviceSettingParam base = RequestOf(view);
  if (view.nKind == 11 || view.nKind == 15) {
    const std::string deviceId = m_deviceId(view.dwStoreId, view.dwDeviceAutoId, view.dwChannelId);
    // Zeroed first, so that no tail of the serial number remains behind a shorter id.
    std::memset(base.achDeviceSn, 0, sizeof(base.achDeviceSn));
    vexbase::CopyToField(deviceId, base.achDeviceSn, sizeof(base.achDeviceSn));
  }
  for (const QueuedSetting& queued : MissingSettings(view)) {
    SdkDeviceSettingParam request = base;
    request.emType = queued.type;
    if (queued.type == 40) SetSubParameter(&request, 1);
    if (queued.type == 41) SetSubParameter(&request, 2);
    if (queued.type == 38) {
      // The area the client drew is the slot's value of the view.
      const SettingSlot* slot = SettingSlotOf(38);
      // Type 38 keeps its flag behind the values, so the area starts right at the slot's offset.
      std::memcpy(request.abValues + kSettingAreaOffset, view.abSection + slot->offset, kSettingAreaBytes);
    }
    if (queued.front) {
      m_pending.push_front(request);
    } else {
      m_pending.push_back(request);
    }
  }
}

// The pointer leads into m_pending, so it holds only while the lock is kept and the queue is
// unchanged.
const SdkDeviceSettingParam* CDeviceSettingsCache::FirstPendingOf(const SdkDeviceSettingParam& channel) const {
  for (const SdkDeviceSettingParam& entry : m_pending) {
    if (SameChannel(entry, channel)) return &entry;
  }
  return nullptr;
}

// Returns the result of the read it sent, or 0 when nothing had to be sent. A partly filled view
// is reported at once and the rest follows with later answers.
int CDeviceSettingsCache::GetDeviceSetting(const DeviceSettingView& asked, bool refresh) {
  std::vector<Outgoing> out;
  int sent = 0;
  {
    vex_AutoLock hold(m_lock);
    StaleCheck(&m_lastRead, true);
    DeviceSettingView view = asked;
    const Merge merge = MergeCachedSettings(&view, refresh);
    if (merge.merged) out.push_back({WM_HUB_DEVICE_SETTING_RSP, view, {}, {}, 1});
    if (!merge.complete) {
      // Reads still queued for any channel are given up; their late answers find no entry and are
      // ignored.
      m_pending.clear();
      QueueMissing(view);
      const SdkDeviceSettingParam key = RequestOf(view);
      // The entry stays queued after sending, and its answer removes it.
      if (const SdkDeviceSettingParam* first = FirstPendingOf(key)) sent = SendRead(*first);
    }
  }
  Flush(&out);
  return sent;
}

void CDeviceSettingsCache::OnGetDeviceSettingRsp(const SdkResult* result, const SdkDeviceSettingParam* answer) {
  if (result == nullptr || answer == nullptr) return;
  std::vector<Outgoing> out;
  {
    vex_AutoLock hold(m_lock);
    m_lastRead = NowSeconds();
    const size_t before = m_pending.size();
    std::erase_if(m_pending, [&](const SdkDeviceSettingParam& entry) { return SameRequest(entry, *answer); });
    // An answer that nobody waits for is dropped. Type 31 leaves the queue but is neither cached
    // nor reported here.
    if (m_pending.size() == before || answer->emType == 31) return;
    // A failed read is not cached, yet it has left the queue, so the chain goes on to the next
    // type.
    if (result->nCode == 0) m_answers.push_back(*answer);
    DeviceSettingView view = ViewOfAnswer(*answer);
    const Merge merge = MergeCachedSettings(&view, false);
    bool sentNext = false;
    if (const SdkDeviceSettingParam* next = FirstPendingOf(*answer)) {
      SendRead(*next);
      sentNext = true;
    }
    if (merge.merged) {
      out.push_back({WM_HUB_DEVICE_SETTING_RSP, view, {}, {}, 1});
    } else if (!sentNext) {
      // Reports 0 only when no values were found and no read is left that might still bring some.
      out.push_back({WM_HUB_DEVICE_SETTING_RSP, view, {}, {}, 0});
    }
  }
  Flush(&out);
}

// Returns 0 when the write has to wait for an earlier one of its channel, otherwise the result of
// sending it.
int CDeviceSettingsCache::SetDeviceSetting(const SdkDeviceSettingParam* record) {
  if (record == nullptr) return -1;
  vex_AutoLock hold(m_lock);
  StaleCheck(&m_lastWrite, false);
  bool busy = false;
  for (auto it = m_writes.begin(); it != m_writes.end();) {
    if (!SameChannel(*it, *record)) {
      ++it;
      continue;
    }
    busy = true;
    // A newer write of the same type replaces the waiting one, so outdated values are not sent
    // after it.
    it = SameRequest(*it, *record) ? m_writes.erase(it) : std::next(it);
  }
  // The record is queued even when it is sent at once, which makes later writes of the channel
  // wait. Types 32 and 33 stay out and hold up nothing.
  if (record->emType != 32 && record->emType != 33) m_writes.push_front(*record);
  if (busy) return 0;
  SdkDeviceSettingParam request = *record;
  if (request.emType == 40 || request.emType == 41 || request.emType == 48) {
    const std::string deviceId = m_deviceId(request.dwStoreId, request.dwDeviceAutoId, request.dwChannelId);
    // If no id is known, the record keeps its own serial number.
    if (!deviceId.empty()) {
      std::memset(request.achDeviceSn, 0, sizeof(request.achDeviceSn));
      vexbase::CopyToField(deviceId, request.achDeviceSn, sizeof(request.achDeviceSn));
    }
  }
  return SendWrite(request);
}

void CDeviceSettingsCache::OnSetDeviceSettingRsp(const SdkResult* result, const SdkDeviceSettingParam* written) {
  if (result == nullptr || written == nullptr) return;
  std::vector<Outgoing> out;
  {
    vex_AutoLock hold(m_lock);
    m_lastWrite = NowSeconds();
    SdkDeviceSettingParam record = *written;
    for (auto it = m_writes.begin(); it != m_writes.end(); ++it) {
      if (SameRequest(*it, record)) {
        m_writes.erase(it);
        break;
      }
    }
    if (result->nCode != 0) {
      // The client is shown what the camera keeps: the cached answer of the
      // written type, wherever it sits among the channel's answers.
      for (const SdkDeviceSettingParam& cached : m_answers) {
        if (SameChannel(cached, record) && cached.emType == record.emType) {
          record = cached;
          break;
        }
      }
      // The result still carries the failure code; only the record was exchanged.
      out.push_back({WM_HUB_SET_DEVICE_SETTING_RSP, {}, *result, record, 0});
    } else {
      out.push_back({WM_HUB_SET_DEVICE_SETTING_RSP, {}, *result, record, 0});
      const int mode = StorageModeWord(record);
      for (SdkDeviceSettingParam& cached : m_answers) {
        if (SameChannel(cached, record) && WriteUpdatesCached(record.emType, cached.emType, mode)) {
          // One write may refresh several answers: a 42 with mode word 3 updates the cached 42, 43
          // and 44.
          std::memcpy(cached.abValues, record.abValues, sizeof(cached.abValues));
        }
      }
    }
    // New records are put at the front, so the channel's most recent waiting write goes next.
    for (const SdkDeviceSettingParam& queued : m_writes) {
      if (!SameChannel(queued, record)) continue;
      const SdkDeviceSettingParam next = queued;
      SendWrite(next);
      break;
    }
    LogFile::GetInstance()->WriteInfoLog(
        __FILE__, __LINE__, kSettingsChannel,
        "[OnSetDeviceSettingRsp] dwErrID = %d, achReserved = %.132s, dwStoreId = %d, dwDeviceAutoId = %d, "
        "dwChannelId = %d",
        result->nCode, result->achReserved, record.dwStoreId, record.dwDeviceAutoId, record.dwChannelId);
  }
  Flush(&out);
}

// Called with m_lock held, so the observer runs under it too, before the request goes out.
int CDeviceSettingsCache::SendRead(const SdkDeviceSettingParam& request) {
  if (m_observer) m_observer(false, request);
  return Sdk_Get_Device_Setting(&request);
}

int CDeviceSettingsCache::SendWrite(const SdkDeviceSettingParam& request) {
  if (m_observer) m_observer(true, request);
  return Sdk_Set_Device_Setting(&request);
}

// Must run without the lock. The sink receives pointers into the list, so it has to copy what it
// needs after the call returns.
void CDeviceSettingsCache::Flush(std::vector<Outgoing>* out) {
  for (Outgoing& item : *out) {
    if (item.id == WM_HUB_DEVICE_SETTING_RSP) {
      m_notify(item.id, reinterpret_cast<uintptr_t>(&item.view), item.lParam);
    } else {
      m_notify(item.id, reinterpret_cast<uintptr_t>(&item.result), reinterpret_cast<uintptr_t>(&item.record));
    }
  }
}

int CDeviceSettingsCache::InFlightType(int storeId, int deviceAutoId, int channelId) {
  vex_AutoLock hold(m_lock);
  SdkDeviceSettingParam key{};
  key.dwStoreId = storeId;
  key.dwDeviceAutoId = deviceAutoId;
  key.dwChannelId = channelId;
  const SdkDeviceSettingParam* first = FirstPendingOf(key);
  // A sent read keeps its place until answered, so the channel's first entry is the one under way.
  // Type 0 is valid, hence -1 for none.
  return first == nullptr ? -1 : first->emType;
}

size_t CDeviceSettingsCache::PendingCount() {
  vex_AutoLock hold(m_lock);
  return m_pending.size();
}

size_t CDeviceSettingsCache::CachedCount() {
  vex_AutoLock hold(m_lock);
  return m_answers.size();
}

// Zeroed times make the next request start counting afresh. Read answers that arrive afterwards
// match no entry and are ignored.
void CDeviceSettingsCache::Clear() {
  vex_AutoLock hold(m_lock);
  m_answers.clear();
  m_pending.clear();
  m_writes.clear();
  m_lastRead = 0;
  m_lastWrite = 0;
}
