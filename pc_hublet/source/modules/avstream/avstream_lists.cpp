// The record lists: device records through the record server (with the day
// completed by continuation queries) and GB28181 records cut into hours.
#include <apigate/apigate.h>
#include <apigate/device_records.h>
#include <apigate/gb28181_api.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hub/module_set.h"
#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"
#include "modules/avstream/avstream_module.h"
#include "modules/avstream/avstream_records.h"

namespace {

// Asks for record lists, gathers the answers in m_segments and tells the client when a list is
// finished or failed. A device query goes to the web API for a node, then to that node's record
// server, whose records arrive one by one until OnQueryRecordFin either asks for the rest of the
// day or ends the list. A GB28181 query is answered by recordings that are cut into pieces, and
// then by a closing response. m_listQueries and m_clipQueries count what is still awaited; answers
// that come when nothing is awaited are dropped, so each path that ends a list must count it down.
constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kDayLastSecond = 86399;
// Serves two tests in ContinueDay: how near the day's end a list may stop, and how far a new
// continuation must get beyond the previous one.
constexpr int64_t kContinueMargin = 300;
constexpr int64_t kGbPieceSeconds = 3600;

// 23:59:59 of the local day that holds `seconds`.
int64_t LocalDayEnd(int64_t seconds) {
  std::tm local{};
  // Returning the input makes the gap to the day's end zero for a record's own end time, so
  // ContinueDay asks for nothing more.
  if (!avstream::LocalTimeOf(seconds, &local)) return seconds;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Lets mktime work out whether daylight saving holds at midnight; on a day the clocks change,
  // the flag of the given time may not fit it.
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local)) + kDayLastSecond;
}

bool IsClipPurpose(uint32_t purpose) {
  return purpose == avstream::kPurposeEventClip || purpose == avstream::kPurposeCashClip;
}

}  // namespace

// A null query or an unknown device returns 0 with nothing sent, counted or cleared.
int CAVStream::QueryRecordList(RecordQueryParam* query) {
  if (!query) return 0;
  FollowAccount();
  AV_LOG(Info, "[QueryRecordList] achDeviceSn=%s, dwAutoID=%d, dwChannel=%d, tStart=%" PRId64 ", tEnd=%" PRId64 ",",
         avstream::TextOf(query->key.achDeviceSn).c_str(), static_cast<int>(query->key.dwAutoID),
         static_cast<int>(query->key.dwChannel), query->s_tm, query->e_tm);
  SdkChannelInfo device;
  if (!avstream::LookUpDevice(query->key.achDeviceSn, &device)) return 0;
  if (device.nDeviceTypeId == avstream::kGbDeviceType) {
    m_segments.clear();
    query->key.dwQueryKind = avstream::kPurposeGbList;
    // Counted before the request goes out, because the answer handlers ignore what comes while no
    // query is outstanding.
    ++m_listQueries;
    return Sdk_GB28181_QueryRecord(query);
  }
  // Forgets the previous continuation, so that asking for the same day again can be continued from
  // the same second.
  m_lastContinuation = RecordQueryParam{};
  m_segments.clear();
  if (IsClipPurpose(query->key.dwQueryKind))
    ++m_clipQueries;
  else
    ++m_listQueries;
  return Sdk_Query_Record(query);
}

void CAVStream::SortSegments() {
  // ContinueDay relies on this order to find the earliest and the latest start at the two ends of
  // the list.
  std::stable_sort(m_segments.begin(), m_segments.end(),
                   [](const RecordSegment& a, const RecordSegment& b) { return a.tStart < b.tStart; });
}

// Sends the end of a device list that holds segments.
void CAVStream::EndDeviceList(const SdkResult* result) {
  // The test keeps the count from dropping below zero.
  if (m_listQueries > 0) --m_listQueries;
  SortSegments();
  avstream::NotifyClient(WM_HUB_RECORD_QUERY_FIN, nullptr, result);
}

// Handles the web API's answer that names the node to ask. On success the query stays counted,
// since its records are still to come; on refusal the purpose decides between ending the list,
// reporting a failure and the cloud fallback.
int CAVStream::OnSdkQueryRecordRsp(void* data, void* extra) {
  FollowAccount();
  const auto* result = static_cast<const SdkResult*>(data);
  const auto* node = static_cast<const SdkRecordNodeInfo*>(extra);
  if (!result) return 0;
  RecordQueryParam query{};
  // Without a node the query stays zeroed; both places that use it below require the node.
  if (node) std::memcpy(&query, node->stQuery, sizeof(query));
  const uint32_t purpose = static_cast<uint32_t>(result->nExtra);
  const bool clip = IsClipPurpose(purpose);
  if (clip ? m_clipQueries == 0 : !QueryOutstanding()) return 0;  // an earlier account's query
  if (result->nCode == 0 && node) {
    NetServerParam server = avstream::ServerOf(query.key, node->achIP, node->wPort, node->achToken);
    // A query that could not be started brings no records, so a list query is closed here with a
    // failure.
    if (NetletLink().Net_Query_Record(&server, &query) != 0 && !clip) {
      if (m_listQueries > 0) --m_listQueries;
      const SdkResult failed = avstream::NewResult(1);
      avstream::NotifyClient(WM_HUB_RECORD_QUERY_FAILED, &failed, nullptr);
    }
    AV_LOG(Info, "[OnSdkQueryRecordRsp] achIP=%s, wPort=%d", avstream::TextOf(node->achIP).c_str(), node->wPort);
    return 0;
  }
  // A refusal while segments are held, as when a continuation of the day is refused, must not lose
  // them: the list ends as finished with what it has.
  if (result->nCode != 0 && purpose == avstream::kPurposeTimeline && !m_segments.empty()) {
    AV_LOG(Info, "[OnSdkQueryRecordRsp] record file list is not empty; dwErrID=%d, achReserved=%s", result->nCode,
           avstream::TextOf(result->achReserved).c_str());
    EndDeviceList(nullptr);
    return 0;
  }
  AV_LOG(Info, "[OnSdkQueryRecordRsp] dwErrID=%d, achReserved=%s", result->nCode,
         avstream::TextOf(result->achReserved).c_str());
  if (purpose == avstream::kPurposeTimeline) {
    if (m_listQueries > 0) --m_listQueries;
    const SdkResult failed = avstream::NewResult(1, 0);
    avstream::NotifyClient(WM_HUB_RECORD_QUERY_FAILED, &failed, nullptr);
  } else if (clip && node) {
    StartCloudFallback(query);
  }
  return 0;
}

int CAVStream::OnQueryRecordRsp(void* data, void* extra) {
  FollowAccount();
  auto* result = static_cast<NetResult*>(data);
  const auto* query = static_cast<const RecordQueryParam*>(extra);
  // Success needs no action here: the records come through OnQueryRecordNtf and the end through
  // OnQueryRecordFin.
  if (!result || result->dwErrID == 0) return 0;
  AV_LOG(Info, "[OnQueryRecordRsp] dwErrID=%d, achReserved=%s", static_cast<int>(result->dwErrID),
         avstream::TextOf(result->achReserved).c_str());
  const uint32_t purpose = result->dwQueryKind;
  if (purpose == avstream::kPurposeTimeline) {
    if (!QueryOutstanding()) return 0;
    if (m_segments.empty()) {
      if (m_listQueries > 0) --m_listQueries;
      avstream::NotifyClient(WM_HUB_RECORD_QUERY_FAILED, result, nullptr);
      return 0;
    }
    AV_LOG(Info, "[OnQueryRecordRsp] record file list is not empty; dwErrID=%d, achReserved=%s",
           static_cast<int>(result->dwErrID), avstream::TextOf(result->achReserved).c_str());
    // The client gets the finished list together with the error that cut it short.
    EndDeviceList(reinterpret_cast<const SdkResult*>(result));
  } else if (IsClipPurpose(purpose) && query && m_clipQueries > 0) {
    StartCloudFallback(*query);
  }
  return 0;
}

int CAVStream::OnQueryRecordNtf(void* data, void*) {
  FollowAccount();
  const auto* segment = static_cast<const RecordSegment*>(data);
  if (!segment || !QueryOutstanding()) return 0;
  AV_LOG(Debug, "[OnQueryRecordNtf] achRecordID=%s", avstream::SegmentRecordId(*segment).c_str());
  // A record of size zero is left out of the list.
  if (segment->dwFileSize == 0) return 0;
  AddDeviceSegment(*segment);
  return 0;
}

void CAVStream::AddDeviceSegment(const RecordSegment& received) {
  SdkChannelInfo device;
  if (!avstream::LookUpDevice(received.key.achDeviceSn, &device)) {
    AV_LOG(Info, "[OnQueryRecordNtf] vctDeviceList failed, achRecordID=%s, achDeviceSn=%s",
           avstream::SegmentRecordId(received).c_str(), avstream::TextOf(received.key.achDeviceSn).c_str());
    return;
  }
  RecordSegment segment = received;
  const std::string recordId = avstream::SegmentRecordId(segment);
  std::memset(avstream::ShowNameOf(segment), 0, avstream::kTextBytes);
  DownloadRecord scratch = FreshDownloadRecord();
  // Stores the record's state in the download list with the segment, as it is at this moment;
  // later changes do not reach this copy.
  segment.reserved1 = static_cast<uint32_t>(NetletLink().Net_RecordDownloadState(recordId.c_str(), &scratch));
  std::tm local{};
  avstream::LocalTimeOf(segment.tStart, &local);
  const std::string name = avstream::SafeFileName(avstream::StoreNameOf(device.nStoreId) +
                                                  avstream::DeviceNameOf(device) + "-" +
                                                  avstream::TimeDigits(local) + ".mp4");
  avstream::CopyText(name, avstream::ShowNameOf(segment), avstream::kTextBytes);
  avstream::CopyText(name, segment.achLabel, sizeof(segment.achLabel));
  // Segments are told apart by their start second alone, so a record sent again by a continuation
  // is not listed twice; the first one received stays.
  const bool known = std::any_of(m_segments.begin(), m_segments.end(),
                                 [&](const RecordSegment& held) { return held.tStart == segment.tStart; });
  if (!known) m_segments.push_back(segment);
}

int CAVStream::OnQueryRecordFin(void* data, void*) {
  FollowAccount();
  const auto* last = static_cast<const RecordSegment*>(data);
  if (!last) return 0;
  // A clip query shares this end notification but has its own count, and goes on to the device
  // clip without touching the list's end.
  if (IsClipPurpose(last->key.dwQueryKind)) {
    if (m_clipQueries == 0) return 0;
    --m_clipQueries;
    StartDeviceClip(*last);
    return 0;
  }
  if (!QueryOutstanding()) return 0;
  AV_LOG(Info, "[OnQueryRecordFin] size=%d", static_cast<int>(m_segments.size()));
  if (m_segments.empty()) {
    if (m_listQueries > 0) --m_listQueries;
    const SdkResult empty = avstream::NewResult(kNetEmptyList);
    avstream::NotifyClient(WM_HUB_RECORD_QUERY_FAILED, &empty, nullptr);
    return 0;
  }
  SortSegments();
  // The sort above must come first, and the list must not be empty. When a continuation was sent
  // the count stays as it is, so the new records are still accepted and this method runs again at
  // their end.
  if (ContinueDay()) return 0;
  EndDeviceList(nullptr);
  return 0;
}

// The record server lists a limited number of records: the rest of the day
// of the last one is asked for again, unless it is (nearly) complete or the
// same continuation was just sent.
bool CAVStream::ContinueDay() {
  const RecordSegment& first = m_segments.front();
  const RecordSegment& last = m_segments.back();
  const int64_t dayEnd = LocalDayEnd(last.tEnd);
  // Only a list that lies within one day is continued. If the first record ended at 23:50:00 the
  // day before, the difference is 86999 and the list stays as it is.
  if (dayEnd - first.tEnd >= kDaySeconds) return false;
  // A last record that ends at 23:54:59 leaves exactly 300 s and counts as complete; one that ends
  // at 12:00:00 leads to a query from 12:00:01 to 23:59:59.
  if (dayEnd - last.tEnd <= kContinueMargin) return false;
  RecordQueryParam next{};
  next.key = last.key;
  next.s_tm = last.tEnd + 1;
  next.e_tm = dayEnd;
  // Stops a server that brings nothing new from being asked for ever. After a continuation from
  // 12:00:01, one from 12:04:00 is only 239 s further and is not sent.
  if (avstream::SameKey(next.key, m_lastContinuation.key) && next.s_tm - m_lastContinuation.s_tm < kContinueMargin)
    return false;
  m_lastContinuation = next;
  // If the request cannot be sent, the caller ends the list with the segments it holds.
  if (Sdk_Query_Record(&next) != 0) return false;
  return true;
}

int CAVStream::OnGB28181QueryRecordRsp(void* data, void*) {
  FollowAccount();
  const auto* result = static_cast<const SdkResult*>(data);
  if (!result || result->nExtra == 0 || !QueryOutstanding()) return 0;
  // Needs no test for zero, as an answer without an outstanding query has returned above.
  --m_listQueries;
  if (result->nCode == 0) {
    avstream::NotifyClient(WM_HUB_RECORD_QUERY_FIN, nullptr, nullptr);
  } else {
    const SdkResult failed = avstream::NewResult(kNetEmptyList, 1);
    avstream::NotifyClient(WM_HUB_RECORD_QUERY_FAILED, &failed, nullptr);
  }
  return 0;
}

int CAVStream::OnGB28181QueryRecordNtf(void* data, void* extra) {
  FollowAccount();
  const auto* query = static_cast<const RecordQueryParam*>(data);
  const auto* item = static_cast<const RecordSegment*>(extra);
  // The query comes in the first argument and the recording in the second, the reverse of what the
  // parameter names suggest.
  if (!query || !item || query->key.dwQueryKind == 0 || !QueryOutstanding()) return 0;
  AddGbPieces(*query, *item);
  return 0;
}

// One GB28181 recording becomes pieces of an hour, each sized by its share.
void CAVStream::AddGbPieces(const RecordQueryParam& query, const RecordSegment& item) {
  SdkChannelInfo device;
  if (!avstream::LookUpDevice(query.key.achDeviceSn, &device)) {
    AV_LOG(Info, "[OnGB28181QueryRecordNtf] vctDeviceList failed, achDeviceSn=%s",
           avstream::TextOf(query.key.achDeviceSn).c_str());
    return;
  }
  SdkStoreInfo store{};
  CModuleSet* modules = CModuleSet::Existing();
  HubletMain* main = modules ? modules->GetMain() : nullptr;
  // Without the store's name no piece can be named, so the whole recording is left out.
  if (!main || main->GetStoreInfo(device.nStoreId, &store) == 0) {
    AV_LOG(Info, "[OnGB28181QueryRecordNtf] GetStoreInfoByID failed, achDeviceSn=%s",
           avstream::TextOf(query.key.achDeviceSn).c_str());
    return;
  }
  const std::string base = avstream::TextOf(store.achStoreName) + avstream::DeviceNameOf(device);
  // The item's show name field carries the recording's size as decimal text here. The extra zero
  // byte ends the text even if it fills the field.
  char sizeText[avstream::kTextBytes + 1] = {};
  std::memcpy(sizeText, avstream::ShowNameOf(item), avstream::kTextBytes);
  const int64_t total = std::strtoll(sizeText, nullptr, 10);
  const int64_t span = item.tEnd - item.tStart;
  // Keeps the shares below from dividing by zero.
  if (span <= 0) return;
  // A recording of 9000 s with a total of 900 gives pieces of 3600, 3600 and 1800 s, sized 360,
  // 360 and 180.
  for (int64_t start = item.tStart; start < item.tEnd; start += kGbPieceSeconds) {
    const bool full = start + kGbPieceSeconds <= item.tEnd;
    RecordSegment piece{};
    piece.key = query.key;
    piece.key.dwQueryKind = avstream::kPurposeTimeline;
    piece.tStart = start;
    // A full piece ends one second before the next one starts, so from 0 it runs to 3599; the
    // remainder ends with the recording.
    piece.tEnd = full ? start + kGbPieceSeconds - 1 : item.tEnd;
    // Multiplying before dividing keeps the fraction until the end; the result is rounded down, so
    // the pieces may add up to slightly less than the total.
    piece.dwFileSize = static_cast<uint32_t>(full ? total * kGbPieceSeconds / span : total * (item.tEnd - start) / span);
    std::tm local{};
    // If the start has no local time, the piece is still listed, but without name, id or download
    // state.
    if (avstream::LocalTimeOf(start, &local)) {
      const std::string digits = avstream::TimeDigits(local);
      const std::string name = avstream::SafeFileName(base + "-" + digits + ".mp4");
      avstream::CopyText(name, avstream::ShowNameOf(piece), avstream::kTextBytes);
      avstream::CopyText(name, piece.achLabel, sizeof(piece.achLabel));
      avstream::CopyText(digits, piece.achRecordName, sizeof(piece.achRecordName));
      char recordId[avstream::kSegmentRecordIdBytes];
      // Built only from the serial number, the two device numbers and the start time, so a
      // repeated query gives the same id and finds the state of an earlier download.
      std::snprintf(recordId, sizeof recordId, "%s#%d@%d&%s", avstream::TextOf(query.key.achDeviceSn).c_str(),
                    static_cast<int>(query.key.dwAutoID), static_cast<int>(query.key.dwChannel), digits.c_str());
      avstream::CopyText(recordId, piece.achRecordID, avstream::kSegmentRecordIdBytes);
      DownloadRecord scratch = FreshDownloadRecord();
      piece.reserved1 = static_cast<uint32_t>(NetletLink().Net_RecordDownloadState(recordId, &scratch));
    }
    m_segments.push_back(piece);
  }
}
