// The recordings of a GB28181 channel: the timeline pairs or the files of a
// time range, and the download address of one recording.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <vexor/base/json_number.h>

#include "apigate/gb28181_api.h"
#include "core/interface_classes.h"
#include "core/text_helpers.h"
#include "netlet/netlet.h"
#include "requests/gb28181/gb28181_commands.h"
#include "vexor/base/text.h"

namespace gb28181req {
namespace {

constexpr char kGbRecordTimePattern[] = "%d-%d-%dT%d:%d:%d";
constexpr int64_t kGbResumeLeadMs = 2000;
constexpr int32_t kGbDownloadTail = 1800;

int64_t GbRecordTime(const Json::Value& value) {
  return LocalTimeFromText(value.isString() ? value.asString() : std::string(), kGbRecordTimePattern);
}

// The size of a file entry in bytes: "s" (decimal, possibly with a
// fraction) times its unit "u" ("B", "KB", "MB", "GB"); 0 for another unit
// or a size that is negative, not a number or past 64 bits.
int64_t GbSegmentBytes(const Json::Value& element) {
  const Json::Value& unit = Member(element, "u");
  const std::string name = unit.isString() ? unit.asString() : std::string();
  double factor = 0;
  if (name == "B") factor = 1;
  if (name == "KB") factor = 1024.0;
  if (name == "MB") factor = 1024.0 * 1024;
  if (name == "GB") factor = 1024.0 * 1024 * 1024;
  const Json::Value& size = Member(element, "s");
  double amount = 0;
  if (size.isString()) {
    amount = std::strtod(size.asString().substr(0, 63).c_str(), nullptr);
  } else if (size.isNumeric()) {
    amount = size.asDouble();
  }
  const double bytes = amount * factor;
  if (bytes < 0) return 0;
  return vexbase::JsonNumberAs<int64_t>(bytes).value_or(0);
}

// The list of a query answer; nullptr (code 3) when it holds nothing.
const Json::Value* GbRecordList(const Json::Value& root) {
  const Json::Value& list = Member(Member(root, "data"), "list");
  return list.isArray() && !list.empty() ? &list : nullptr;
}

// Reads the list of a query answer and sends one entry a list element,
// made by `make`, after the whole list was read; the mapped code, 3 for an
// empty or missing list.
template <typename Entry, typename Make>
int ParseRecordListResponse(CGB28181Interface& self, RecordQueryParam& query, const char* parserTag,
                            const std::string& answer, Make make) {
  Json::Value root;
  const GbAnswer read = ReadGbAnswer(parserTag, answer, root);
  if (read.mappedCode != 0) return read.mappedCode;
  const Json::Value* list = GbRecordList(root);
  if (list == nullptr) return kSdkCodeUnknownServiceCode;
  std::vector<Entry> entries;
  for (const Json::Value& element : *list) entries.push_back(make(element));
  for (Entry& entry : entries) {
    self.Notify(SDKMSG_GB28181_QUERY_RECORD_ITEM, &query, &entry, sizeof(query), sizeof(entry));
  }
  return 0;
}

SdkTimelinePair GbTimelinePair(const Json::Value& element) {
  return {static_cast<int32_t>(GbRecordTime(Member(element, "b"))),
          static_cast<int32_t>(GbRecordTime(Member(element, "e")))};
}

// A zeroed segment with its times and the size text 512 bytes into
// achRecordID.
RecordSegment GbFileSegment(const Json::Value& element) {
  RecordSegment segment{};
  segment.tStart = GbRecordTime(Member(element, "b"));
  segment.tEnd = GbRecordTime(Member(element, "e"));
  std::snprintf(segment.achRecordID + kGbSegmentSizeTextOffset, sizeof(segment.achRecordID) - kGbSegmentSizeTextOffset,
                "%lld", static_cast<long long>(GbSegmentBytes(element)));
  return segment;
}

}  // namespace

void OnQueryRecordReq(CGB28181Interface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnQueryRecordReq]";
  RecordQueryParam query{};
  if (param1 != nullptr) std::memcpy(&query, param1, sizeof(query));
  RequestUrl url = ServiceUrl("/gb28181/device/bitmap_query");
  AddSerial(url, query.key.achSn, sizeof(query.key.achSn));
  url.Key("channel_id", static_cast<int32_t>(query.key.dwChannel))
      .Key("start_time", static_cast<int32_t>(query.s_tm))
      .Key("end_time", static_cast<int32_t>(query.e_tm));
  SdkResult result{};
  std::string answer;
  if (SendOrMarkFailure(Get(kTag, url.Text()), answer, result)) {
    result.nCode = query.key.dwQueryKind != 0
                       ? ParseRecordListResponse<RecordSegment>(self, query, "[ParseQueryDownloadResponse]", answer,
                                                                GbFileSegment)
                       : ParseRecordListResponse<SdkTimelinePair>(self, query, "[ParseQueryRecordResponse]", answer,
                                                                  GbTimelinePair);
  }
  result.nExtra = static_cast<int32_t>(query.key.dwQueryKind);
  vexbase::CopyToField(FieldText(query.key.achDeviceSn, sizeof(query.key.achDeviceSn)), result.achReserved,
                       sizeof(result.achReserved));
  self.Notify(SDKMSG_GB28181_QUERY_RECORD, &result, &query, sizeof(result), sizeof(query));
}

void OnDownloadRecordReq(CGB28181Interface& self, void* param1, void* param2) {
  static constexpr char kTag[] = "[OnDownloadRecordReq]";
  DownloadRecord record{};
  if (param1 != nullptr) std::memcpy(&record, param1, sizeof(record));
  const bool restart = param2 != nullptr && *static_cast<const uint8_t*>(param2) != 0;

  GB28181Session previous{};
  vexbase::CopyToField(FieldText(record.key.achSn, sizeof(record.key.achSn)), previous.achSn, sizeof(previous.achSn));
  previous.dwChannelId = static_cast<int32_t>(record.key.dwChannel);
  previous.nRate = 1;
  previous.tStart = 1;
  CloseVideo(previous);

  // A download that starts again resumes two seconds before the furthest
  // frame it saved.
  int64_t start = record.s_tm;
  if (record.dwDownSize > static_cast<uint64_t>(kGbResumeLeadMs)) {
    start += static_cast<int64_t>((record.dwDownSize - kGbResumeLeadMs) / 1000);
  }
  RequestUrl url = ServiceUrl("/gb28181/device/download");
  url.Key("start_time", static_cast<int32_t>(start)).Key("end_time", static_cast<int32_t>(record.e_tm + kGbDownloadTail));
  AddSerial(url, record.key.achSn, sizeof(record.key.achSn));
  url.Key("channel_id", static_cast<int32_t>(record.key.dwChannel)).Key("client_id", ClientId());
  DebugPrintf("%s%s", kTag, MaskCredentials(url.Text()).c_str());
  SdkResult result{};
  std::string answer;
  if (SendOrMarkFailure(Get(kTag, url.Text()), answer, result)) {
    // The stream address goes into achGroupName, the keep-alive into
    // achFileName, where the record-stream module takes it from.
    result.nCode = ReadStreamAddress("[ParseDownloadRecordResponse]", answer, record.achGroupName,
                                     sizeof(record.achGroupName), record.achFileName, sizeof(record.achFileName));
  }
  result.nExtra = restart ? 1 : 0;
  self.Notify(SDKMSG_GB28181_DOWNLOAD_RECORD, &result, &record, sizeof(result), sizeof(record));
}

}  // namespace gb28181req
